/*
 * Checks three small UI components on objects that the shared widget fixture builds. The scroller
 * test calls Update by hand after one timed frame, so each step uses a known frame time and
 * positions can be worked out exactly. The button test calls Awake itself, while the tint test
 * lets activation and a frame start the component.
 */
#include <gtest/gtest.h>

#include "game/foundation/ui/SmallWidgets.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"

namespace SmallWidgetsTestsFile
{
    using namespace WidgetTest;
    using Game::AutoScroller;
    using Game::DualLabelButton;

    class SmallWidgetsTest : public WidgetFixture
    {
    };

    TEST_F(SmallWidgetsTest, AnAutoScrollerMovesBySpeedTimesFrameTimeAndJumpsBackPastItsHeight)
    {
        mrt::Ref<VE::GameObject> go = UiObject("Credits");
        mrt::Ref<AutoScroller> scroller = go->AddComponent<AutoScroller>();
        // The lines below go through target, so it has to be cached before size and position are
        // set.
        scroller->CacheTarget();
        scroller->target->set_sizeDelta(VE::Vector2(100.0f, 30.0f));
        scroller->target->set_anchoredPosition(VE::Vector2(0.0f, 5.0f));
        scroller->speed = 100.0f;
        // The position at this moment, y = 5, is the one the later restarts return to, so it must
        // be set beforehand.
        scroller->RememberStart();
        TimedFrame(0.1);
        const float before = scroller->target->get_anchoredPosition().y;
        scroller->Update();
        EXPECT_FLOAT_EQ(scroller->target->get_anchoredPosition().y, before + 100.0f * 0.1f);
        // 15 + 10 = 25, then 35 > 30: back to the start in the same frame.
        scroller->Update();
        EXPECT_EQ(scroller->target->get_anchoredPosition().y, 5.0f);
        // Below 0 it restarts before moving.
        scroller->target->set_anchoredPosition(VE::Vector2(0.0f, -40.0f));
        // The restart puts y at 5 and this frame's step of 100 * 0.1 = 10 still follows, giving
        // 15.
        scroller->Update();
        EXPECT_FLOAT_EQ(scroller->target->get_anchoredPosition().y, 15.0f);
    }

    TEST_F(SmallWidgetsTest, ADualLabelButtonRepeatsItsTextAndSwapsItsLabelForTheAlternate)
    {
        mrt::Ref<VE::GameObject> go = ButtonObject("Dual");
        mrt::Ref<DualLabelButton> button = go->AddComponent<DualLabelButton>();
        button->Awake();
        button->secondLabel = UiObject("Second", go)->AddComponent<MTX_CanvasText>();
        button->alternateObject = UiObject("Alternate", go);
        button->SetText(mrt::Str("Start"));
        EXPECT_EQ(mrt::ToUtf8(button->get_label()->get_Text()), "Start");
        EXPECT_EQ(mrt::ToUtf8(button->secondLabel->get_Text()), "Start");
        // The main label is hidden by disabling its component, the alternate by deactivating its
        // whole object.
        button->SetAlternate(true);
        EXPECT_FALSE(button->get_label()->get_enabled());
        EXPECT_TRUE(button->alternateObject->get_activeSelf());
        button->SetAlternate(false);
        EXPECT_TRUE(button->get_label()->get_enabled());
        EXPECT_FALSE(button->alternateObject->get_activeSelf());
    }

    TEST_F(SmallWidgetsTest, AConfigColorGraphicTakesTheSettingsColourAtStart)
    {
        mrt::Ref<VE::GameObject> go = UiObject("Tinted");
        // Kept inactive until config is assigned, so that the component does not start without its
        // settings.
        go->SetActive(false);
        mrt::Ref<VUI::Image> image = go->AddComponent<VUI::Image>();
        mrt::Ref<Game::ConfigColorGraphic> tint = go->AddComponent<Game::ConfigColorGraphic>();
        tint->config = mrt::New<Game::GameConfig>();
        tint->config->TintColorA = VE::Color(0.2f, 0.4f, 0.6f, 1.0f);
        go->SetActive(true);
        Frame(0.0f);
        EXPECT_EQ(image->get_color(), VE::Color(0.2f, 0.4f, 0.6f, 1.0f));
        // The test never assigns graphic; the component finds the image on its own object.
        EXPECT_EQ(tint->graphic.Get(), image.Get());
    }
}
