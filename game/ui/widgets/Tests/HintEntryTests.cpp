/*
 * Builds a hint entry by hand and checks which variant a record shows, which colour its category
 * gets and how long the info bubble stays open. SetUp wires the text, sprites, variants and bubble
 * into the entry, and the tests then feed it records or taps. Time moves only through frames
 * stepped by hand, so the timing tests count frames of 0.05 s instead of waiting.
 */
#include <gtest/gtest.h>

#include "game/ui/pages/PageTexts.h"
#include "game/ui/widgets/HintEntry.h"
#include "game/ui/widgets/Tests/GameWidgetTestSupport.h"
#include "managed/engine/Application/Time.h"
#include "game/ui/widgets/IconWidget.h"
#include "managed/engine/UI/UIModule.h"

namespace HintEntryTestsFile
{
    using namespace WidgetTest;
    using namespace GameWidgetTest;
    using Game::HintEntry;
    using Game::HintEntryRecord;
    using TallowinCommonCore::LogLevel;
    namespace Texts = Game::PageTexts;

    class HintEntryTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            RegisterTestClasses();
            WidgetFixture::SetUp();
            const mrt::Ref<VE::GameObject> go = UiObject("Hint Entry");
            entry = go->AddComponent<HintEntry>();
            entry->text = UiObject("Text", go)->AddComponent<MTX_CanvasText>();
            sprites = mrt::New<SpritesById>();
            sprites->make = [] { return NewSprite(); };
            entry->assets = sprites;
            entry->iconVariant = Widget("Icon", true);
            entry->badgeVariantA = UiObject("BadgeA", go)->AddComponent<Game::IconWidget>();
            entry->badgeVariantB = UiObject("BadgeB", go)->AddComponent<Game::IconWidget>();
            entry->categoryVariant = Widget("Category");
            const mrt::Ref<VE::GameObject> bubble = UiObject("Bubble", go);
            bubble->AddComponent<VE::CanvasGroup>();
            entry->infoBubble = bubble->AddComponent<Game::FadingWidget>();
            entry->infoBubble->Awake();
            entry->infoButton = Widget("Info");
            // The engine starts it on the next frame.
            TimedFrame(0.05);
        }
        void TearDown() override
        {
            // The time scale is static and one test sets it to 0, so it is put back to 1 here
            // before the next fixture steps frames.
            VE::Time::set_timeScale(1.0f);
            WidgetFixture::TearDown();
        }
        // Needs entry to exist already, as the new button is placed under its transform. The icon
        // flag adds a child image for the variant that shows a picture.
        mrt::Ref<Game::ButtonWidget> Widget(const char* name, bool icon = false)
        {
            const mrt::Ref<VE::GameObject> go = ButtonObject(name);
            go->get_transform()->SetParent(entry->get_transform(), false);
            if (icon)
                UiObject("Picture", go)->AddComponent<VUI::Image>();
            return go->AddComponent<Game::ButtonWidget>();
        }
        // The default category is one the entry knows, so records made without a category log no
        // error.
        static mrt::Ref<HintEntryRecord> Record(const char16_t* kind, const char* category = "design")
        {
            auto r = mrt::New<HintEntryRecord>();
            r->kind = mrt::Str(kind);
            r->text = mrt::Str("Hire a second designer");
            r->pictureName = mrt::Str("staff");
            r->category = mrt::Str(category);
            return r;
        }
        bool BubbleShown() { return entry->infoBubble->get_gameObject()->get_activeSelf(); }
        void Seconds(double s)
        {
            // Adding 0.5 rounds to the nearest whole frame, so a quotient a hair under a whole
            // number loses none: 1.9 / 0.05 gives 38 frames, 0.2 gives 4.
            for (int i = 0, n = static_cast<int>(s / 0.05 + 0.5); i < n; ++i)
                TimedFrame(0.05);
        }
        // The order is icon, badge A, badge B, category; the expected lists in the tests follow
        // it.
        std::vector<bool> Shown()
        {
            return {entry->iconVariant->get_gameObject()->get_activeSelf(), entry->badgeVariantA->get_gameObject()->get_activeSelf(),
                    entry->badgeVariantB->get_gameObject()->get_activeSelf(), entry->categoryVariant->get_gameObject()->get_activeSelf()};
        }
        mrt::Ref<HintEntry> entry;
        mrt::Ref<SpritesById> sprites;
    };

    TEST_F(HintEntryTest, EachKindShowsItsOwnVariantOnly)
    {
        struct Case
        {
            const char16_t* kind;
            std::vector<bool> shown;
        };
        for (const Case& c : {Case{Texts::kHintKindCategory, {false, false, false, true}}, Case{Texts::kHintKindPicture, {true, false, false, false}},
                              Case{Texts::kHintKindBadgeA, {false, true, false, false}}, Case{Texts::kHintKindBadgeB, {false, false, true, false}}})
        {
            entry->SetRecord(Record(c.kind));
            EXPECT_EQ(Shown(), c.shown) << mrt::ToUtf8(mrt::Str(c.kind));
        }
        // The last case of the loop left badge B showing, which is why the third flag is still
        // true here.
        entry->SetRecord(Record(u"unknown"));
        EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true, false})) << "an unknown kind leaves the variants";
        EXPECT_EQ(mrt::ToUtf8(entry->text->get_Text()), "Hire a second designer");
        entry->SetRecord(Record(Texts::kHintKindPicture));
        // SpritesById keeps what it made under the id it was asked for, so the same pointer means
        // the entry asked for "hint_picture_" followed by the record's pictureName, "staff".
        EXPECT_EQ(entry->iconVariant->GetIconSprite().Get(), sprites->sprites["hint_picture_staff"].Get());
    }

    TEST_F(HintEntryTest, AnUnknownCategoryIsATableErrorAndGetsTheDefaultColour)
    {
        entry->SetRecord(Record(Texts::kHintKindCategory, "design"));
        const VE::Color design = entry->categoryVariant->get_label()->get_Color();
        EXPECT_EQ(Count(LogLevel::Error), 0);
        entry->SetRecord(Record(Texts::kHintKindCategory, "weather"));
        EXPECT_EQ(Count(LogLevel::Error), 1);
        const VE::Color other = entry->categoryVariant->get_label()->get_Color();
        // The blue channel is enough to tell the two colours apart. With channels no higher than
        // 1, a sum of 3 can only be 1 + 1 + 1, plain white.
        EXPECT_NE(design.b, other.b);
        EXPECT_EQ(other.r + other.g + other.b, 3.0f);
        // A null record is an error too; the count runs on from the one above, hence 2.
        entry->Fill(nullptr);
        EXPECT_EQ(Count(LogLevel::Error), 2);
    }

    TEST_F(HintEntryTest, TwoTapsASecondApartGiveOneBubbleClosedThreeSecondsAfterTheFirst)
    {
        entry->infoButton->InvokeClick();
        EXPECT_TRUE(BubbleShown());
        Seconds(1.0);
        // The button lock is static, shared by all buttons; it is lifted so that it cannot swallow
        // the second tap.
        Game::ButtonWidget::set_IsLocked(false);
        entry->infoButton->InvokeClick();
        // Now 2.9 s after the first tap, and 3.1 s after the next step. Had the second tap
        // restarted the timer, the bubble would stay open until 4 s.
        Seconds(1.9);
        EXPECT_TRUE(BubbleShown());
        Seconds(0.2);
        EXPECT_FALSE(BubbleShown()) << "3 s after the first tap";
        EXPECT_EQ(entry->infoRoutine, 0);
    }

    TEST_F(HintEntryTest, APausedGameKeepsTheBubbleOpenUntilTimeRunsAgain)
    {
        entry->ShowInfo();
        VE::Time::set_timeScale(0.0f);
        // A hundred frames pass, well over the bubble's three seconds, but at scale 0 none of them
        // counts towards closing it.
        Seconds(5.0);
        EXPECT_TRUE(BubbleShown());
        VE::Time::set_timeScale(1.0f);
        Seconds(3.1);
        EXPECT_FALSE(BubbleShown());
    }

    TEST_F(HintEntryTest, DisablingTheEntryClosesTheBubbleSoTheNextTapOpensItAgain)
    {
        entry->ShowInfo();
        entry->get_gameObject()->SetActive(false);
        EXPECT_FALSE(BubbleShown());
        EXPECT_EQ(entry->infoRoutine, 0);
        entry->get_gameObject()->SetActive(true);
        // This second separates the two timers: the first would run out 3 s after the first
        // showing, the new one 4 s after it.
        Seconds(1.0);
        entry->ShowInfo();
        EXPECT_TRUE(BubbleShown());
        // At 3.5 s from the first showing the old timer would have fired, while the new bubble is
        // 2.5 s old. The last step takes it to 3.1 s and closes it.
        Seconds(2.5);
        EXPECT_TRUE(BubbleShown()) << "the old timer does not close the new bubble";
        Seconds(0.6);
        EXPECT_FALSE(BubbleShown());
    }
}
