/*
 * Checks a staff card's load gauge, how it fills itself from a staff member, and what it does when
 * there is no company. The fixture builds the card by hand: it puts a percent pattern into the
 * localization table, makes a director with an empty staff list, and links texts, images and child
 * widgets to the card. The tests change the load, the member or the company, call the card, and
 * read the result back from those linked objects. The localization table is static state, so the
 * fixture resets it before and after each test.
 */
#include <gtest/gtest.h>

#include "game/foundation/core/TextFormat.h"
#include "game/flow/AppRoot.h"
#include "game/model/staff/Character.h"
#include "game/ui/widgets/StaffStatsCard.h"
#include "game/ui/widgets/Tests/GameWidgetTestSupport.h"
#include "managed/common-framework/Localization/LocaData.h"
#include "managed/common-framework/Localization/Localization.h"

namespace StaffStatsCardTestsFile
{
    using namespace WidgetTest;
    using namespace GameWidgetTest;
    using Game::StaffStatsCard;
    using TallowinCommonCore::LogLevel;

    class StaffStatsCardTest : public WidgetFixture
    {
    protected:
        // The order matters. The test classes are registered before the base fixture starts, and
        // the percent entry goes in after the reset, so that it lands in the table the test will
        // use.
        void SetUp() override
        {
            RegisterTestClasses();
            WidgetFixture::SetUp();
            TallowinCommonCore::Localization::ResetForTests();
            auto entry = mrt::New<TallowinCommonCore::LocaEntry>();
            // The number replaces {0}, so 125 becomes "125%", the text the load test expects.
            entry->Text = mrt::Str("{0}%");
            TallowinCommonCore::Localization::get_CurrentTable()->Set(mrt::Str(Game::TextFormat::kPercentKey), entry);

            director = mrt::New<OneCompanyDirector>();
            director->company->staff = mrt::New<mrt::List<mrt::Ref<Game::Character>>>();
            sprites = mrt::New<SpritesById>();
            sprites->make = [] { return NewSprite(); };

            mrt::Ref<VE::GameObject> go = UiObject("Stats");
            card = go->AddComponent<StaffStatsCard>();
            card->director = director;
            card->nameText = Text("Name", go);
            card->skillOneText = Text("SkillOne", go);
            card->skillTwoText = Text("SkillTwo", go);
            card->loadText = Text("Load", go);
            card->loadGauge = UiObject("Gauge", go)->AddComponent<VUI::Image>();
            card->portrait = UiObject("Portrait", go)->AddComponent<Game::PortraitWidget>();
            card->portrait->director = director;
            mrt::Ref<VE::GameObject> tagObject = UiObject("Tag", go);
            // The text child exists before the tag view wakes. The fixture never assigns the
            // view's nameText, yet a test reads it, so the view has to find this child itself.
            UiObject("TagName", tagObject)->AddComponent<MTX_CanvasText>();
            card->figureTag = tagObject->AddComponent<Game::CharacterTagView>();
            card->figureTag->Awake();
            mrt::Ref<VE::GameObject> faceObject = UiObject("Face", go);
            card->face = faceObject->AddComponent<Game::StaffFaceWidget>();
            card->face->assets = sprites;
            card->face->faceImage = faceObject->AddComponent<VUI::Image>();
            card->face->specialtyBadge = UiObject("Badge", faceObject);
            card->face->specialtyIcon = UiObject("Specialty", card->face->specialtyBadge)->AddComponent<Game::VectorImage>();
        }
        void TearDown() override
        {
            // The percent entry must not carry over into a later test.
            TallowinCommonCore::Localization::ResetForTests();
            WidgetFixture::TearDown();
        }
        mrt::Ref<MTX_CanvasText> Text(const char* name, const mrt::Ref<VE::GameObject>& parent)
        {
            return UiObject(name, parent)->AddComponent<MTX_CanvasText>();
        }
        // Converts to UTF-8 so that EXPECT_EQ compares characters with a plain literal.
        static std::string S(const mrt::Ref<VezozEngine::TextMesh::MTX_TextBase>& t) { return mrt::ToUtf8(t->get_Text()); }

        mrt::Ref<OneCompanyDirector> director;
        mrt::Ref<SpritesById> sprites;
        mrt::Ref<StaffStatsCard> card;
    };

    // The fill stops at 1 while text and colour go on. The values fit a red share of (load - 1) /
    // 0.5 held between 0 and 1: 1.25 gives 0.5, 0.4 gives 0 and 2.0 gives 1.
    TEST_F(StaffStatsCardTest, TheLoadGaugeIsFullAndHalfwayRedAt125AndGreenWith40Percent)
    {
        card->SetLoad(1.25);
        EXPECT_EQ(card->loadGauge->get_fillAmount(), 1.0f);
        VE::Color c = card->loadGauge->get_color();
        EXPECT_FLOAT_EQ(c.r, 0.5f);
        EXPECT_FLOAT_EQ(c.g, 0.5f);
        EXPECT_EQ(S(card->loadText), "125%");

        card->SetLoad(0.4);
        EXPECT_FLOAT_EQ(card->loadGauge->get_fillAmount(), 0.4f);
        c = card->loadGauge->get_color();
        EXPECT_EQ(c.r, 0.0f);
        EXPECT_EQ(c.g, 1.0f);
        // The formatter takes whole percent, so a load of 0.4 has to come out as Percent(40).
        EXPECT_EQ(S(card->loadText), mrt::ToUtf8(Game::TextFormat::Percent(40)));
        card->SetLoad(2.0);
        EXPECT_EQ(card->loadGauge->get_color().r, 1.0f) << "fully red from 150 %";
    }

    // Skills are fractions shown times 500: 0.5 becomes 250 and 0.3 becomes 150. The member joins
    // the director's staff list before Show is called.
    TEST_F(StaffStatsCardTest, ShowFindsTheMemberByIdAndFillsNameFaceSkillsAndTag)
    {
        auto member = mrt::New<Game::Character>();
        member->id = mrt::Str("m7");
        member->name = mrt::Str("Ada Quill");
        member->designSkill = 0.5;
        member->techSkill = 0.3;
        // The number picks the face sprite by name: 4 leads to "face_4".
        member->condition->appearanceA = 4;
        member->condition->SpecialtyId = mrt::Str("item_sound");
        director->company->staff->Add(member);

        card->Show(member);
        EXPECT_EQ(S(card->nameText), "Ada Quill");
        EXPECT_EQ(S(card->skillOneText), "250");
        EXPECT_EQ(S(card->skillTwoText), "150");
        EXPECT_EQ(card->face->faceImage->get_sprite(), sprites->sprites["face_4"]);
        EXPECT_TRUE(card->face->specialtyBadge->get_activeSelf());
        EXPECT_EQ(card->face->specialtyIcon->get_sprite(), sprites->sprites["item_sound"]);
        EXPECT_EQ(mrt::ToUtf8(card->figureTag->nameText->get_Text()), "Ada Quill");

        member->condition->SpecialtyId = nullptr;
        // Refresh takes no member, so the card has to remember whom Show was given. The badge was
        // visible a moment ago and must now hide.
        card->Refresh();
        EXPECT_FALSE(card->face->specialtyBadge->get_activeSelf());
    }

    TEST_F(StaffStatsCardTest, WithoutACompanyRefreshLogsOneErrorAndChangesNothing)
    {
        director->company = nullptr;
        // A marker text: finding it unchanged after Refresh shows that the name was not
        // overwritten.
        card->nameText->set_Text(mrt::Str("kept"));
        card->Refresh();
        EXPECT_EQ(Count(LogLevel::Error), 1);
        EXPECT_EQ(S(card->nameText), "kept");
    }
}
