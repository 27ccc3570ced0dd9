/*
 * Checks the small HUD widgets (counter, fade group, pop text, count-up number, kind row) by
 * building each on a bare UI object and driving it by hand. The tests assign a widget's public
 * fields, call its methods, step simulated time with fixed frames, and then read back the text,
 * colours, alpha, scale or active state. The fixtures build on one another, so shared helpers sit
 * in the base and each derived SetUp runs the base one first. Errors are observed through the
 * fixture's log, which several tests expect to stay empty. Static state such as AppRoot's flag and
 * Config outlives a test, so whoever changes it puts it back.
 */
#include <gtest/gtest.h>

#include <map>

#include "game/foundation/core/GameConfig.h"
#include "game/flow/AppRoot.h"
#include "game/ui/widgets/FadeGroup.h"
#include "game/ui/widgets/HudCounter.h"
#include "game/ui/widgets/Tests/GameWidgetTestSupport.h"
#include "game/ui/widgets/TextWidgets.h"
#include "managed/engine/Animation/AnimationModule.h"
#include "managed/engine/Application/Time.h"

namespace SmallWidgetsTestsFile
{
    using namespace WidgetTest;
    using namespace GameWidgetTest;
    using TallowinCommonCore::LogLevel;

    class SmallWidgetsTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            RegisterTestClasses();
            WidgetFixture::SetUp();
        }
        mrt::Ref<MTX_CanvasText> Text(const char* name, const mrt::Ref<VE::GameObject>& parent)
        {
            return UiObject(name, parent)->AddComponent<MTX_CanvasText>();
        }
        // With the default dt, n counts hundredths of a second: Frames(50) advances 0.5 s. The
        // timings in the tests below are sums of such calls.
        void Frames(int n, double dt = 0.01)
        {
            for (int i = 0; i < n; ++i)
                TimedFrame(dt);
        }
        static std::string S(const mrt::Ref<MTX_CanvasText>& t) { return mrt::ToUtf8(t->get_Text()); }
    };

    // HudCounter

    class HudCounterTest : public SmallWidgetsTest
    {
    protected:
        // Order matters here: the CanvasGroup is on the object before the counter wakes, since no
        // test assigns canvasGroup and the counter has to find it itself. The text and its colour
        // are in place before Start, so that RestoreColour has this colour to return to.
        void SetUp() override
        {
            SmallWidgetsTest::SetUp();
            mrt::Ref<VE::GameObject> go = UiObject("Counter");
            go->AddComponent<VE::CanvasGroup>();
            counter = go->AddComponent<Game::HudCounter>();
            counter->Awake();
            counter->numberText = Text("Number", go);
            counter->numberText->set_Color(VE::Color(0.1f, 0.2f, 0.3f, 1.0f));
            counter->infoButton = ButtonObject("Info")->AddComponent<Game::ButtonWidget>();
            counter->infoPopup = UiObject("Popup", go);
            counter->Start();
        }
        mrt::Ref<Game::HudCounter> counter;
    };

    // The popup's duration is bracketed between 1.45 s and 1.55 s. The second tap comes at 0.5 s;
    // had it restarted the wait, the popup would still be showing at 1.55 s.
    TEST_F(HudCounterTest, TwoTapsShowThePopupOnceAndItHidesAfterTheFirstTapsDuration)
    {
        EXPECT_FALSE(counter->infoPopup->get_activeSelf());
        counter->OnInfoClicked();
        EXPECT_TRUE(counter->infoPopup->get_activeSelf());
        Frames(50);
        counter->OnInfoClicked();
        Frames(95);
        EXPECT_TRUE(counter->infoPopup->get_activeSelf()) << "1.45 s after the first tap";
        Frames(10);
        EXPECT_FALSE(counter->infoPopup->get_activeSelf()) << "1.55 s after the first tap";
        // Runs on to 2.15 s, past the moment when a wait begun by the second tap at 0.5 s would
        // have ended.
        Frames(60);
        EXPECT_FALSE(counter->infoPopup->get_activeSelf()) << "the second tap scheduled nothing";
    }

    // The hide is still waiting when the whole counter object, popup included, is destroyed. The
    // 200 frames make 2 s, longer than the popup's display time, so the moment of the hide passes
    // and must log nothing.
    TEST_F(HudCounterTest, ThePendingHideLeavesADestroyedPopupAlone)
    {
        counter->ShowInfo();
        VE::Object::DestroyImmediate(counter->get_gameObject());
        Frames(200);
        EXPECT_TRUE(logged.empty());
    }

    // Its animator plays the bump where a screen shows it; without one it
    // rests, so that the headless player evaluates no pose nobody sees.
    TEST_F(HudCounterTest, TheAnimatorRestsWhereNoScreenShowsTheCounter)
    {
        for (const bool unseen : {false, true})
        {
            const mrt::Ref<VE::GameObject> go = UiObject("Animated counter");
            const mrt::Ref<Game::HudCounter> animated = go->AddComponent<Game::HudCounter>();
            animated->numberText = Text("Number", go);
            animated->animator = go->AddComponent<VE::Animator>();
            // Start is what reads this flag, so it is set only around that call. It is static, and
            // leaving it true would change every later test that starts a counter.
            Game::AppRoot::ScreensUnseen = unseen;
            animated->Start();
            Game::AppRoot::ScreensUnseen = false;
            EXPECT_EQ(animated->animator->get_enabled(), !unseen) << (unseen ? "without a screen" : "on a screen");
            // Bump is called with the animator enabled and with it disabled; the call has to get
            // through in both states.
            animated->Bump();
        }
    }

    TEST_F(HudCounterTest, ValuesColoursAndShownState)
    {
        counter->SetValue(-12);
        EXPECT_EQ(S(mrt::Cast<MTX_CanvasText>(counter->numberText)), "-12");
        // The colour the glyphs are drawn in, not the graphic's.
        counter->SetColour(VE::Color(1, 0, 0, 1));
        EXPECT_FLOAT_EQ(counter->numberText->get_Color().r, 1.0f);
        // Blue tells the colours apart: the red set above has 0 there, while the colour given in
        // SetUp has 0.3.
        counter->RestoreColour();
        EXPECT_FLOAT_EQ(counter->numberText->get_Color().b, 0.3f);
        // The fixture puts no Animator on the counter, so this covers a bump without one.
        counter->Bump();

        // The fade is cut off after 0.05 s. SetShown has to stop it as well as set the alpha, or a
        // fade still running would go on writing alpha during the next 30 frames.
        counter->FadeTo(0.0f);
        Frames(5);
        counter->SetShown(false);
        Frames(30);
        EXPECT_EQ(counter->canvasGroup->get_alpha(), 0.0f) << "the fade was stopped";
        EXPECT_FALSE(counter->canvasGroup->get_blocksRaycasts());
        counter->SetShown(true);
        EXPECT_EQ(counter->canvasGroup->get_alpha(), 1.0f);
        EXPECT_TRUE(counter->canvasGroup->get_blocksRaycasts());
    }

    // FadeGroup

    TEST_F(SmallWidgetsTest, AFadeGroupFadesOnlyWhenTheCallerRunsTheEnumerator)
    {
        mrt::Ref<VE::GameObject> go = UiObject("Fade");
        mrt::Ref<Game::FadeGroup> fade = go->AddComponent<Game::FadeGroup>();
        fade->group = go->AddComponent<VE::CanvasGroup>();
        fade->group->set_alpha(0.3f);
        fade->fadeSeconds = 0.5f;
        fade->visibleAlpha = 0.8f;
        // FadeIn only hands back the enumerator. Nothing starts it as a coroutine, so the ten
        // frames that follow leave the alpha at 0.3 until the loop calls MoveNext.
        mrt::Ref<mrt::IEnumerator> in = fade->FadeIn();
        Frames(10);
        EXPECT_FLOAT_EQ(fade->get_Alpha(), 0.3f) << "not started";
        int steps = 0;
        while (in->MoveNext())
        {
            ++steps;
            TimedFrame(0.01);
        }
        // 0.5 s in frames of 0.01 s gives 50 steps. The margin of one allows for rounding in the
        // summed time at the last step.
        EXPECT_NEAR(steps, 50, 1);
        EXPECT_FLOAT_EQ(fade->get_Alpha(), 0.8f);
        mrt::Ref<mrt::IEnumerator> out = fade->FadeOut();
        // One MoveNext is enough to lower the alpha; no further frame is run in between.
        out->MoveNext();
        EXPECT_LT(fade->get_Alpha(), 0.8f);
    }

    TEST_F(SmallWidgetsTest, ThePlatformObjectKeepsItsStateWithoutASourceAndIsHiddenWithOneOnThisPlatform)
    {
        mrt::Ref<Game::FadeGroup> fade = UiObject("Fade")->AddComponent<Game::FadeGroup>();
        fade->platformObject = UiObject("PlatformOnly");
        fade->Start();
        EXPECT_TRUE(fade->platformObject->get_activeSelf());
        fade->visibilitySource = mrt::New<Game::VisibilitySource>();
        fade->Start();
        EXPECT_FALSE(fade->platformObject->get_activeSelf());
        // Switched on by hand so that the event has something to change: a group that followed the
        // source would hide the object on the false sent next.
        fade->platformObject->SetActive(true);
        fade->visibilitySource->VisibilityChanged.Invoke(false);
        EXPECT_TRUE(fade->platformObject->get_activeSelf()) << "this platform does not follow the source";
    }

    // Text and number widgets

    TEST_F(SmallWidgetsTest, ASecondPopWhileOneRunsIsIgnoredAndThePopEndsAtScaleOne)
    {
        mrt::Ref<VE::GameObject> go = UiObject("Pop");
        mrt::Ref<Game::PopText> pop = go->AddComponent<Game::PopText>();
        pop->firstText = Text("First", go);
        pop->secondText = Text("Second", go);
        // An even run from 2 to 1 over 0.2 s loses 0.05 per 0.01 s frame, so the tolerance of 0.11
        // leaves room for about two frames. For the pop from 3 at the end the loss is 0.1 per
        // frame, hence 0.21 there.
        pop->Pop(2.0f, 0.2f);
        // The coroutine's first step runs at once, one frame's way from the start.
        EXPECT_NEAR(pop->secondText->get_transform()->get_localScale().x, 2.0f, 0.11f);
        Frames(5);
        const float midway = pop->secondText->get_transform()->get_localScale().x;
        EXPECT_LT(midway, 2.0f);
        // Comes 0.05 s into the first pop. An accepted call would move the scale up towards 3 at
        // once, so an unchanged scale shows that it was dropped and not queued.
        pop->Pop(3.0f, 0.2f);
        EXPECT_EQ(pop->secondText->get_transform()->get_localScale().x, midway) << "ignored";
        // Brings the total to 0.35 s, well past the 0.2 s of the pop. The end value is compared
        // exactly, so the last step must set 1 and not merely come near it.
        Frames(30);
        EXPECT_EQ(pop->secondText->get_transform()->get_localScale().x, 1.0f);
        EXPECT_FALSE(pop->IsPopping());
        pop->Pop(3.0f, 0.2f);
        EXPECT_NEAR(pop->secondText->get_transform()->get_localScale().x, 3.0f, 0.21f) << "a new pop after the end";
    }

    class CountUpTest : public SmallWidgetsTest
    {
    protected:
        void SetUp() override
        {
            SmallWidgetsTest::SetUp();
            mrt::Ref<VE::GameObject> go = UiObject("Count");
            number = go->AddComponent<Game::CountUpNumber>();
            number->numberObject = UiObject("Number", go);
            text = Text("Digits", number->numberObject);
            number->numberText = text;
            // A marker no count can produce, so that a test can tell whether the widget wrote to
            // the text at all.
            text->set_Text(mrt::Str("untouched"));
        }
        mrt::Ref<Game::CountUpNumber> number;
        mrt::Ref<MTX_CanvasText> text;
    };

    // Waits 1.2 s, long enough for a count to get past its delay and write digits; the marker text
    // from SetUp must survive.
    TEST_F(CountUpTest, CountingToZeroHidesTheNumberAndStartsNothing)
    {
        number->CountTo(0);
        EXPECT_FALSE(number->numberObject->get_activeSelf());
        Frames(120);
        EXPECT_EQ(S(text), "untouched");
    }

    // The text is sampled at 0 s, 0.2 s, 0.65 s and 1.25 s. The first two must read 0, the third
    // must lie strictly between start and end, and the last must read 8, which is 7.6 rounded.
    // Changing the widget's delay or duration may push a sample out of its phase.
    TEST_F(CountUpTest, CountsFromZeroAfterTheDelayAndEndsOnTheRoundedValue)
    {
        number->CountTo(7.6);
        EXPECT_TRUE(number->numberObject->get_activeSelf());
        EXPECT_EQ(S(text), "0");
        Frames(20);
        EXPECT_EQ(S(text), "0") << "still in the delay";
        Frames(45);
        const std::string midway = S(text);
        EXPECT_NE(midway, "0");
        EXPECT_NE(midway, "8");
        Frames(60);
        EXPECT_EQ(S(text), "8");
    }

    TEST_F(CountUpTest, SetNumberRoundsHalvesToEven)
    {
        struct Case
        {
            double value;
            const char* shown;
            bool active;
        };
        // 2.5 is the telling case, as rounding halves away from zero would give 3; -1.5 rules out
        // rounding halves upwards, which would give -1. Zero still writes its text but hides the
        // object, while a negative value stays visible.
        for (Case c : {Case{2.5, "2", true}, {3.5, "4", true}, {-1.5, "-2", true}, {0.0, "0", false}})
        {
            number->SetNumber(c.value);
            EXPECT_EQ(S(text), c.shown) << c.value;
            EXPECT_EQ(number->numberObject->get_activeSelf(), c.active) << c.value;
        }
    }

    TEST_F(SmallWidgetsTest, AKindRowShowsTheSpriteOfItsKind)
    {
        mrt::Ref<VE::GameObject> go = UiObject("Row");
        mrt::Ref<Game::KindRow> row = go->AddComponent<Game::KindRow>();
        row->icon = UiObject("Icon", go)->AddComponent<VUI::Image>();
        auto sprites = mrt::New<SpritesById>();
        sprites->make = [] { return NewSprite(); };
        row->sprites = sprites;
        // Reads the sprite the lookup stored under that name, so it is asked only after SetKind
        // has made the row request it.
        auto sprite = [&](const char16_t* name) { return sprites->sprites[mrt::Utf16ToUtf8(name)]; };

        struct Case
        {
            int32_t kind;
            const char16_t* name;
        };
        // Kinds 4 and 5 have sprites of their own, 0 and 6 switch the icon off, and other numbers
        // such as 1 and 9 fall back to the default sprite.
        for (Case c : {Case{4, Game::KindRow::kKindFourSprite}, {5, Game::KindRow::kKindFiveSprite}, {0, nullptr}, {6, nullptr},
                       {1, Game::KindRow::kDefaultSprite}, {9, Game::KindRow::kDefaultSprite}})
        {
            row->SetKind(c.kind);
            EXPECT_EQ(row->icon->get_enabled(), c.name != nullptr) << c.kind;
            if (c.name)
            {
                EXPECT_EQ(row->icon->get_sprite(), sprite(c.name)) << c.kind;
            }
        }
        EXPECT_NE(sprite(Game::KindRow::kKindFourSprite), sprite(Game::KindRow::kKindFiveSprite));
        EXPECT_TRUE(logged.empty());

        sprites->make = [] { return mrt::Ref<VE::Sprite>(); };
        // Kind 2 uses the default sprite, which kinds 1 and 9 have already stored. Without
        // clearing, the lookup could answer with that one and the missing sprite would not show
        // up.
        sprites->sprites.clear();
        row->SetKind(2);
        EXPECT_FALSE(row->icon->get_enabled());
        EXPECT_EQ(Count(LogLevel::Error), 1) << "a missing sprite name";
    }

    // With the game's settings running, the row's icon is the settings' kind
    // icon of its kind, whatever the row's own lookup holds.
    TEST_F(SmallWidgetsTest, AKindRowTakesTheSettingsKindIconWhileTheSettingsRun)
    {
        const mrt::Ref<VE::GameObject> holder = NewGameObject("GameConfig");
        // The object stays inactive while the component is added and its sprite list filled, so
        // the settings wake only at SetActive(true), with the icons already there.
        holder->SetActive(false);
        const mrt::Ref<Game::GameConfig> settings = holder->AddComponent<Game::GameConfig>();
        std::map<std::string, mrt::Ref<VE::Sprite>> icons;
        for (const char16_t* name : Game::GameConfig::kKindIcons)
        {
            mrt::Ref<VE::Sprite> icon = NewSprite();
            icon->set_name(mrt::Str(name));
            settings->NamedSpritesB->Add(icon);
            icons[mrt::Utf16ToUtf8(name)] = icon;
        }
        holder->SetActive(true);
        const mrt::Ref<Game::GameConfig> saved = Game::AppRoot::Get()->Config;
        Game::AppRoot::Get()->Config = settings;

        mrt::Ref<VE::GameObject> go = UiObject("Row");
        mrt::Ref<Game::KindRow> row = go->AddComponent<Game::KindRow>();
        row->icon = UiObject("Icon", go)->AddComponent<VUI::Image>();
        auto sprites = mrt::New<SpritesById>();
        sprites->make = [] { return NewSprite(); };
        row->sprites = sprites;
        // The same fallback as with the row's own lookup: 4 and 5 have their own icons, while 1
        // and 9 share the game icon.
        const std::pair<int32_t, const char*> cases[] = {{4, "kind_icon_contract"}, {5, "kind_icon_engine"}, {1, "kind_icon_game"}, {9, "kind_icon_game"}};
        for (const auto& [kind, name] : cases)
        {
            row->SetKind(kind);
            EXPECT_EQ(row->icon->get_sprite().Get(), icons[name].Get()) << kind;
            EXPECT_TRUE(row->icon->get_enabled()) << kind;
        }
        row->SetKind(0);
        EXPECT_FALSE(row->icon->get_enabled()) << "kind 0 shows no icon";
        EXPECT_TRUE(sprites->sprites.empty()) << "the row's own lookup is not asked";
        EXPECT_TRUE(logged.empty());
        // Restored before the holder is destroyed, so that AppRoot does not go on holding settings
        // whose object is gone.
        Game::AppRoot::Get()->Config = saved;
        // The settings serve the running screens no longer.
        VE::Object::DestroyImmediate(holder);
        EXPECT_FALSE(Game::GameConfig::Current());
    }
}
