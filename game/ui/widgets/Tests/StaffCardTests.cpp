/*
 * Checks the staff card, which shows an employee or an applicant with skills, level, salary, face
 * and fire button. The fixture wires a complete card with its own settings and a sprite lookup
 * whose results each test can control, then runs one frame so that the card's start-up happens
 * before a test begins. Tests pass a member or applicant to the card and read back the texts,
 * sprites and active states. The shake test also watches the set of shaking transforms in
 * TimedRoutines, which is shared beyond the card and must be empty again at the end.
 */
#include <gtest/gtest.h>

#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/TimedRoutines.h"
#include "game/model/data/ExperienceLevels.h"
#include "game/model/staff/Character.h"
#include "game/ui/widgets/StaffCard.h"
#include "game/ui/widgets/Tests/GameWidgetTestSupport.h"

namespace StaffCardTestsFile
{
    using namespace WidgetTest;
    using namespace GameWidgetTest;
    using Game::StaffCard;
    using TallowinCommonCore::LogLevel;

    class StaffCardTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            RegisterTestClasses();
            WidgetFixture::SetUp();
            mrt::Ref<VE::GameObject> go = UiObject("Card");
            card = go->AddComponent<StaffCard>();
            config = mrt::New<Game::GameConfig>();
            // With 0.2 s per shake and a pure red highlight, the signalling test can step past the
            // end of the shake and tell the highlight from the text's own colour.
            config->ShakeSeconds = 0.2f;
            config->InsufficientFundsColour = VE::Color(1, 0, 0, 1);
            card->assets = config;
            sprites = mrt::New<SpritesById>();
            sprites->make = [] { return NewSprite(); };
            card->sprites = sprites;
            card->contentRoot = UiObject("Content", go);
            card->nameText = Text("Name", go);
            card->levelText = Text("Level", go);
            card->skillOneText = Text("SkillOne", go);
            // Has to be set before the frame at the end of SetUp, since that is when the card
            // takes note of the colour it later restores.
            card->skillOneText->set_Color(VE::Color(0.2f, 0.4f, 0.6f, 1));
            card->skillTwoText = Text("SkillTwo", go);
            card->skillThreeText = Text("SkillThree", go);
            card->skillFourText = Text("SkillFour", go);
            card->salaryCaptionText = Text("SalaryCaption", go);
            card->salaryAmountText = Text("Salary", go);
            card->portraitImage = UiObject("Portrait", go)->AddComponent<VUI::Image>();
            card->silhouetteImage = UiObject("Silhouette", go)->AddComponent<Game::VectorImage>();
            card->fireButton = ButtonObject("Fire")->AddComponent<Game::ButtonWidget>();
            // The start-up message remembers the skill colours.
            TimedFrame(0.0);
        }
        mrt::Ref<MTX_CanvasText> Text(const char* name, const mrt::Ref<VE::GameObject>& parent)
        {
            return UiObject(name, parent)->AddComponent<MTX_CanvasText>();
        }
        // The four skills are fractions that the card shows as points out of 500. 0.999 gives
        // 499.5 and so tells flooring from rounding, and the rating 0.2 gives level 1 as floor(0.2
        // x 5). Each call returns a new member without experience or a level scale.
        mrt::Ref<Game::Character> Member()
        {
            auto c = mrt::New<Game::Character>();
            c->name = mrt::Str("Ada Quill");
            c->designSkill = 0.6;
            c->techSkill = 0.25;
            c->researchSkill = 0.1;
            c->speedSkill = 0.999;
            c->experienceRating = 0.2;
            return c;
        }
        // Takes the text base type, so that it accepts the card's text fields without a cast.
        static std::string S(const mrt::Ref<VezozEngine::TextMesh::MTX_TextBase>& t) { return mrt::ToUtf8(t->get_Text()); }

        mrt::Ref<StaffCard> card;
        mrt::Ref<Game::GameConfig> config;
        mrt::Ref<SpritesById> sprites;
    };

    TEST_F(StaffCardTest, ShowsSkillsAsFlooredPointsAndTheLevelFromItsValueOrTheProjectPair)
    {
        card->ShowCharacter(Member(), nullptr);
        EXPECT_EQ(S(card->skillOneText), "300");
        EXPECT_EQ(S(card->skillTwoText), "125");
        EXPECT_EQ(S(card->skillThreeText), "50");
        EXPECT_EQ(S(card->skillFourText), "499");
        const std::string level = S(card->levelText);
        // Only the end of the text is compared, because the level may have a caption in front of
        // it.
        EXPECT_EQ(level.back(), '1') << level;
        EXPECT_EQ(S(card->nameText), "Ada Quill");

        // The pair stands for 3 + 2.5 = 5.5 and shows 5. Were the 0.9 beside it used as a rating
        // instead, floor(4.5) would show 4, so the last digit tells which source won.
        card->SetValues(mrt::Str("P"), Game::ProjectLevelPair{3, 250}, 0.9, 0, 0, 0, 0);
        EXPECT_EQ(S(card->levelText).back(), '5') << "3 + 250 / 100, floored";
    }

    // A member who has gained experience shows the level the game's own level
    // scale reads from it, not the hiring rating; the card's scale, when set,
    // reads it in place of the member's.
    TEST_F(StaffCardTest, AMemberWithExperienceShowsItsLevelOnTheLevelScale)
    {
        const auto scale = mrt::New<Game::ExperienceLevels>();
        struct Case
        {
            double level;
            const char* shown;
        };
        for (const Case c : {Case{7.5, "7"}, Case{2.0, "2"}, Case{12.25, "12"}})
        {
            SCOPED_TRACE(c.level);
            auto member = Member();
            member->experienceLevels = scale;
            // Works backwards from the wanted level: the scale gives the experience needed for
            // 7.5, and the card must turn that experience back into a level and floor it to 7.
            member->SetExperience(scale->GetThresholdAt(c.level));
            card->ShowCharacter(member, nullptr);
            const std::string text = S(card->levelText);
            // Compares as many trailing characters as the expected number has, so 12 is matched by
            // both digits and not by the 2 alone.
            EXPECT_EQ(text.substr(text.size() - std::string(c.shown).size()), c.shown) << text;
            const auto pair = StaffCard::ProjectLevelOf(*member, scale.Get());
            ASSERT_TRUE(pair.HasValue());
            // Compared before flooring: the pair has to carry the fraction of the level too, not
            // just the whole number on the card.
            EXPECT_DOUBLE_EQ(pair.Value().Level(), scale->GetFractionalLevel(member->experience));
        }
        // The card's own scale in place of the member's; none at all: the rating.
        auto member = Member();
        // This member has no scale of its own, so the 9 can only come from the card's. Once that
        // is taken away, the same experience cannot be read and the level falls back to the
        // rating.
        member->SetExperience(scale->GetThresholdAt(9));
        card->levels = scale;
        card->ShowCharacter(member, nullptr);
        EXPECT_EQ(S(card->levelText).substr(S(card->levelText).size() - 1), "9");
        card->levels = nullptr;
        card->ShowCharacter(member, nullptr);
        EXPECT_EQ(S(card->levelText).back(), '1') << "floor(0.2 x 5) without a scale";
    }

    TEST_F(StaffCardTest, TheFireButtonShowsOnlyWithACallbackAndOnlyTheLastCallbackFires)
    {
        card->ShowCharacter(Member(), nullptr);
        EXPECT_FALSE(card->fireButton->get_gameObject()->get_activeSelf());

        std::vector<std::string> fired;
        auto first = Member();
        first->name = mrt::Str("first");
        card->ShowCharacter(first, StaffCard::FireAction::FromCallable([&](mrt::Ref<Game::Character> c) { fired.push_back("a:" + mrt::ToUtf8(c->name)); }));
        EXPECT_TRUE(card->fireButton->get_gameObject()->get_activeSelf());
        auto second = Member();
        second->name = mrt::Str("second");
        // Showing the second member replaces both the member and the callback. An entry starting
        // with "a:" would mean that callbacks pile up, and "b:first" that the card kept the old
        // member.
        card->ShowCharacter(second, StaffCard::FireAction::FromCallable([&](mrt::Ref<Game::Character> c) { fired.push_back("b:" + mrt::ToUtf8(c->name)); }));
        card->OnFireClicked();
        EXPECT_EQ(fired, std::vector<std::string>{"b:second"});
    }

    // A card copied into the running game finds no sprite lookup (or no face
    // of the member's look): it still shows the member, with the fire button
    // as the callback says, on the generic face it came with.
    TEST_F(StaffCardTest, WithoutAFaceThePortraitKeepsTheCardsGenericFaceAndTheFireButtonFollowsTheCallback)
    {
        const mrt::Ref<VE::Sprite> generic = NewSprite();
        // Set after the start-up frame, so the card can only have picked up its generic face
        // during a later ShowCharacter call. It must do so before overwriting the image, or there
        // would be nothing to go back to.
        card->portraitImage->set_sprite(generic);
        struct Case
        {
            const char* what;
            bool lookup;
            bool withCallback;
        };
        // The fire button is checked along with the face because a missing lookup must not cut
        // ShowCharacter short before the name and the button are set.
        for (const Case c : {Case{"no lookup", false, true}, Case{"no lookup, no callback", false, false}, Case{"a lookup without faces", true, true}})
        {
            SCOPED_TRACE(c.what);
            sprites->make = [] { return mrt::Ref<VE::Sprite>(); };
            card->sprites = c.lookup ? mrt::Ref<Game::ISpriteLookup>(sprites) : nullptr;
            const auto onFire = c.withCallback ? StaffCard::FireAction::FromCallable([](mrt::Ref<Game::Character>) {}) : nullptr;
            card->ShowCharacter(Member(), onFire);
            EXPECT_EQ(card->portraitImage->get_sprite().Get(), generic.Get());
            EXPECT_EQ(card->fireButton->get_gameObject()->get_activeSelf(), c.withCallback);
            EXPECT_EQ(S(card->nameText), "Ada Quill");
        }
        // A face found later replaces it; a member without one gets the generic face back.
        sprites->make = [] { return NewSprite(); };
        card->sprites = sprites;
        card->ShowCharacter(Member(), nullptr);
        EXPECT_NE(card->portraitImage->get_sprite().Get(), generic.Get());
        // The image holds a found face at this point. Merely leaving it alone would show the
        // previous member's face, so the card has to put the generic one back.
        card->sprites = nullptr;
        card->ShowCharacter(Member(), nullptr);
        EXPECT_EQ(card->portraitImage->get_sprite().Get(), generic.Get());
    }

    TEST_F(StaffCardTest, AnApplicantShowsTheSilhouetteOfItsKindAndNoFireButton)
    {
        auto applicant = mrt::New<Game::ApplicantRecord>();
        applicant->name = mrt::Str("Applicant");
        applicant->skillOne = 0.5;
        std::vector<mrt::Ref<VE::Sprite>> shown;
        // Kind 1 gets the first silhouette and kind 2 another one; 7 stands for an unlisted kind
        // and must share the sprite of kind 2.
        for (int32_t kind : {1, 2, 7})
        {
            applicant->silhouetteKind = kind;
            card->ShowApplicant(applicant);
            EXPECT_FALSE(card->portraitImage->get_gameObject()->get_activeSelf());
            EXPECT_TRUE(card->silhouetteImage->get_gameObject()->get_activeSelf());
            EXPECT_FALSE(card->fireButton->get_gameObject()->get_activeSelf());
            shown.push_back(card->silhouetteImage->get_sprite());
        }
        EXPECT_EQ(shown[0], sprites->sprites[mrt::Utf16ToUtf8(StaffCard::kFirstSilhouette)]);
        EXPECT_NE(shown[0], shown[1]);
        EXPECT_EQ(shown[1], shown[2]);
        EXPECT_EQ(S(card->skillOneText), "250");
    }

    // The second signal comes at 0.05 s, while the first shake is running, and the text may be red
    // at that moment. The colour to restore must therefore be the one remembered at start-up;
    // reading it from the text when signalled could make red permanent.
    TEST_F(StaffCardTest, SignallingTwiceShakesOnceAndTheColourComesBackAfterEachBlink)
    {
        card->ShowCharacter(Member(), nullptr);
        card->SignalSkillOne();
        EXPECT_EQ(card->skillOneText->get_Color().r, 1.0f) << "highlighted";
        EXPECT_EQ(Game::TimedRoutines::ShakingTransforms()->Count(), 1);
        TimedFrame(0.05);
        card->SignalSkillOne();
        EXPECT_EQ(Game::TimedRoutines::ShakingTransforms()->Count(), 1) << "one shake at a time";
        // Another 0.4 s, which outlasts the 0.2 s shake whether it is counted from the first
        // signal or from the second.
        for (int i = 0; i < 40; ++i)
            TimedFrame(0.01);
        const VE::Color c = card->skillOneText->get_Color();
        EXPECT_FLOAT_EQ(c.r, 0.2f);
        EXPECT_FLOAT_EQ(c.g, 0.4f);
        EXPECT_EQ(Game::TimedRoutines::ShakingTransforms()->Count(), 0);
    }

    // The amount is filled in first, so that a cleared or rewritten text would be noticed. A null
    // character must give exactly one error and leave that text as it was.
    TEST_F(StaffCardTest, SalaryWithoutACharacterIsLoggedAndChangesNothing)
    {
        card->SetSalary(1500);
        const std::string amount = S(card->salaryAmountText);
        EXPECT_FALSE(amount.empty());
        card->ShowSalary(nullptr);
        EXPECT_EQ(Count(LogLevel::Error), 1);
        EXPECT_EQ(S(card->salaryAmountText), amount);
    }
}
