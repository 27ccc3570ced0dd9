/*
 * Drives button widgets through clicks, the click lock, text, icons and the pulse and shake
 * animations, advancing time frame by frame. NewWidget adds a widget and calls Awake by hand,
 * while the tests of hidden widgets add the component themselves to decide when, or whether, it
 * wakes. The lock is static and shared by the widgets, so the fixture clears it before and after
 * each test. Errors are checked through the log the fixture collects.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/foundation/ui/ButtonWidget.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "managed/engine/Application/Time.h"

namespace ButtonWidgetTestsFile
{
    using namespace WidgetTest;
    using Game::ButtonWidget;
    using TallowinCommonCore::LogLevel;

    // Counts its text hook, as a derived button would see it.
    class HookedButton final : public ButtonWidget
    {
        // The class has to be registered with the runtime before NewWidget can add it to an
        // object; SetUp does that.
        MRT_CLASS(HookedButton, ButtonWidget)
    public:
        std::vector<std::string> hooked;

    protected:
        void OnTextSet(const mrt::Ref<mrt::String>& text) override { hooked.push_back(mrt::ToUtf8(text)); }
    };

    class ButtonWidgetTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            // The initialiser of a static local runs once in the process, so the class is
            // registered a single time although SetUp runs before each test.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<HookedButton>("GameTests", "HookedButton");
                return true;
            }();
            (void)s_Registered;
            WidgetFixture::SetUp();
            // A lock left over from an earlier test would swallow this test's clicks.
            ButtonWidget::set_IsLocked(false);
        }
        void TearDown() override
        {
            ButtonWidget::set_IsLocked(false);
            WidgetFixture::TearDown();
        }
        template<class W = ButtonWidget>
        mrt::Ref<W> NewWidget(const char* name = "Button")
        {
            mrt::Ref<W> widget = ButtonObject(name)->template AddComponent<W>();
            widget->Awake();
            return widget;
        }
        // The handler holds the counter by reference, so the counter must live as long as the
        // widget can still be clicked.
        mrt::Ref<ButtonWidget::Handler> Counter(int& count)
        {
            return ButtonWidget::Handler::FromCallable([&count]() { ++count; });
        }
        // Advances in frames of 0.05 s, so Wait(0.4) runs eight. The bound is slightly above zero
        // because repeated subtraction can leave a tiny remainder, which would otherwise add a
        // frame.
        void Wait(double seconds)
        {
            for (double left = seconds; left > 1e-9; left -= 0.05)
                TimedFrame(0.05);
        }
    };

    TEST_F(ButtonWidgetTest, ABindingReplacesTheOneBeforeAndRunsBeforeClicked)
    {
        mrt::Ref<ButtonWidget> widget = NewWidget();
        ASSERT_TRUE(widget->get_button());
        EXPECT_TRUE(widget->get_label());
        int first = 0, second = 0;
        std::vector<std::string> order;
        widget->BindClick(Counter(first));
        widget->BindClick(ButtonWidget::Handler::FromCallable([&]() {
            ++second;
            order.push_back("handler");
        }));
        widget->Clicked = ButtonWidget::ClickedCallback::FromCallable([&]() { order.push_back("clicked"); });
        widget->InvokeClick();
        // The first handler was replaced before the click, so its counter stays at zero.
        EXPECT_EQ(first, 0);
        EXPECT_EQ(second, 1);
        EXPECT_EQ(order, (std::vector<std::string>{"handler", "clicked"}));
        // The widget itself never locks.
        EXPECT_FALSE(ButtonWidget::get_IsLocked());
        EXPECT_EQ(widget->get_button()->get_navigation().get_mode(), VUI::Navigation::Mode::None);
    }

    TEST_F(ButtonWidgetTest, ANullHandlerLogsOneErrorAndLeavesNoListener)
    {
        mrt::Ref<ButtonWidget> widget = NewWidget();
        int count = 0;
        widget->BindClick(Counter(count));
        // Binding null still drops the counter bound before it, so the click finds nothing to run.
        widget->BindClick(nullptr);
        widget->InvokeClick();
        EXPECT_EQ(count, 0);
        // Has to be an ASSERT: the next line reads the last log entry, which must exist.
        ASSERT_EQ(Count(LogLevel::Error), 1);
        EXPECT_EQ(logged.back().text, ButtonWidget::kNullHandlerError);
    }

    TEST_F(ButtonWidgetTest, TheLockCoversEveryWidgetForItsTimeAndUnlocksOnFalse)
    {
        mrt::Ref<ButtonWidget> a = NewWidget("A");
        mrt::Ref<ButtonWidget> b = NewWidget("B");
        int clicks = 0, locked = 0;
        a->BindClick(Counter(clicks));
        b->BindClick(Counter(clicks));
        // The action runs within the call itself. The lock it leaves covers both widgets, though
        // neither of them made the call.
        ButtonWidget::InvokeLocked(mrt::Action<>::FromCallable([&]() { ++locked; }));
        EXPECT_EQ(locked, 1);
        EXPECT_TRUE(ButtonWidget::get_IsLocked());
        a->InvokeClick();
        b->InvokeClick();
        Wait(0.4);
        b->InvokeClick();
        EXPECT_EQ(clicks, 0) << "within the 0.5 s lock";
        // Brings the total to 0.55 s, just past the lock's 0.5 s.
        Wait(0.15);
        EXPECT_FALSE(ButtonWidget::get_IsLocked());
        a->InvokeClick();
        // One, not four: the three clicks refused during the lock are dropped, not kept for later.
        EXPECT_EQ(clicks, 1);

        ButtonWidget::set_IsLocked(true);
        b->InvokeClick();
        // Clearing the lock by hand works at once, with no frame in between: the click before it
        // is refused and the one after it counts, taking the total from 1 to 2.
        ButtonWidget::set_IsLocked(false);
        b->InvokeClick();
        EXPECT_EQ(clicks, 2);

        // A null action still locks (the framework warns of it).
        ButtonWidget::InvokeLocked(nullptr);
        EXPECT_TRUE(ButtonWidget::get_IsLocked());
    }

    TEST_F(ButtonWidgetTest, ASwitchedOffWidgetStillTakesClicksAndTellsTheHandler)
    {
        mrt::Ref<ButtonWidget> widget = NewWidget();
        std::vector<bool> seen;
        widget->BindClick(ButtonWidget::Handler::FromCallable([&]() { seen.push_back(widget->IsInteractable()); }));
        widget->SetInteractable(false);
        // SetInteractable leaves the engine's button interactable, so the click still arrives and
        // the handler can ask the widget for its state.
        EXPECT_TRUE(widget->get_button()->get_interactable());
        widget->InvokeClick();
        widget->SetInteractable(true);
        widget->InvokeClick();
        EXPECT_EQ(seen, (std::vector<bool>{false, true}));

        // Without a button: not interactable, and switching changes nothing.
        mrt::Ref<ButtonWidget> bare = UiObject("Bare")->AddComponent<ButtonWidget>();
        bare->Awake();
        bare->SetInteractable(true);
        EXPECT_FALSE(bare->IsInteractable());
        // Without a button a click throws, whereas setting the colour below only logs an error.
        EXPECT_THROW(bare->InvokeClick(), mrt::Thrown<mrt::NullReferenceException>);
        bare->SetNormalColor(1, 0, 0, 1);
        EXPECT_EQ(logged.back().text, ButtonWidget::kNoButtonError);
    }

    TEST_F(ButtonWidgetTest, SetTextGoesThroughTheSetterAndTheHookOnce)
    {
        mrt::Ref<HookedButton> widget = NewWidget<HookedButton>();
        widget->SetText(mrt::Str("Hire"));
        EXPECT_EQ(mrt::ToUtf8(widget->get_label()->get_Text()), "Hire");
        widget->SetTextOnly(mrt::Str("Fire"));
        EXPECT_EQ(mrt::ToUtf8(widget->get_label()->get_Text()), "Fire");
        // Both calls change the label, but only SetText runs the hook, so "Fire" is missing here.
        EXPECT_EQ(widget->hooked, (std::vector<std::string>{"Hire"}));
    }

    TEST_F(ButtonWidgetTest, APulseSwellsAndEndsAtExactlyOne)
    {
        mrt::Ref<ButtonWidget> widget = NewWidget();
        widget->Pulse();
        float largest = 0.0f;
        // Ten frames of 0.05 s give the pulse half a second to finish. The largest x scale is kept
        // because the peak may fall in any of these frames.
        for (int frame = 0; frame < 10; ++frame)
        {
            TimedFrame(0.05);
            VE::Vector3 s = widget->get_rect()->get_localScale();
            largest = std::max(largest, s.x);
            EXPECT_EQ(s.z, 1.0f);
        }
        EXPECT_GT(largest, 1.05f);
        VE::Vector3 end = widget->get_rect()->get_localScale();
        // Compared exactly, without a tolerance: a pulse that stopped at 1.001 would leave the
        // button slightly too large, so it has to land on the end value itself.
        EXPECT_EQ(end.x, 1.0f);
        EXPECT_EQ(end.y, 1.0f);
        EXPECT_EQ(end.z, 1.0f);
    }

    TEST_F(ButtonWidgetTest, IconsAreTheChildrensAndAShakeSwingsAndComesBack)
    {
        // Built by hand instead of with NewWidget, so that the icon child exists before the widget
        // is added and woken.
        mrt::Ref<VE::GameObject> go = ButtonObject("Button");
        mrt::Ref<VUI::Image> icon = UiObject("Icon", go)->AddComponent<VUI::Image>();
        mrt::Ref<ButtonWidget> widget = go->AddComponent<ButtonWidget>();
        widget->Awake();
        // The button's own image is its face, not its icon.
        EXPECT_EQ(widget->get_iconImage().Get(), icon.Get());
        mrt::Ref<VE::Sprite> sprite = NewSprite();
        widget->SetIconSprite(sprite);
        EXPECT_EQ(widget->GetIconSprite().Get(), sprite.Get());
        widget->HideIcons();
        // Hiding switches off the image component.
        EXPECT_FALSE(icon->get_enabled());

        // Starting away from zero shows that the shake swings about the widget's own position and
        // returns there, not to the origin.
        widget->SetAnchoredPosition(30.0f, 40.0f);
        widget->Shake();
        float farthest = 0.0f;
        // Frames off the quarter points, where the two swings cross zero.
        for (int frame = 0; frame < 12; ++frame)
        {
            TimedFrame(0.03);
            // Measures the distance from the resting x of 30 to either side: an x of 24 or 36 both
            // count as 6, enough to pass the limit of 5 below.
            farthest = std::max(farthest, std::abs(widget->get_rect()->get_anchoredPosition().x - 30.0f));
        }
        EXPECT_GT(farthest, 5.0f);
        EXPECT_EQ(widget->get_rect()->get_anchoredPosition().x, 30.0f);
        EXPECT_EQ(widget->get_rect()->get_anchoredPosition().y, 40.0f);
    }

    // The filled look hides the caption and shows the filled object; its
    // picture, placed before the icon and found with the hidden parts, is
    // never taken for the icon.
    TEST_F(ButtonWidgetTest, TheFilledLookSwapsTheCaptionForItsObjectWhoseFaceIsNoIcon)
    {
        mrt::Ref<VE::GameObject> go = ButtonObject("Platform");
        // Hidden before the widget is added, and Awake is not called in this test, so the widget
        // has to find its icon and label without it.
        go->SetActive(false);
        mrt::Ref<VE::GameObject> filled = UiObject("Filled", go);
        filled->AddComponent<VUI::Image>();
        filled->SetActive(false);
        mrt::Ref<VUI::Image> icon = UiObject("Icon", go)->AddComponent<VUI::Image>();
        mrt::Ref<ButtonWidget> widget = go->AddComponent<ButtonWidget>();
        // Set before the icon is asked for: a search that simply took the first child image would
        // return this object's picture.
        widget->filledObject = filled;
        EXPECT_EQ(widget->get_iconImage().Get(), icon.Get());
        widget->SetFilled(true);
        EXPECT_FALSE(widget->get_label()->get_enabled());
        // Reads the object's own switch, since its parent stays hidden throughout and it is
        // therefore not active in the scene.
        EXPECT_TRUE(filled->get_activeSelf());
        widget->SetFilled(false);
        EXPECT_TRUE(widget->get_label()->get_enabled());
        EXPECT_FALSE(filled->get_activeSelf());
    }

    // A widget whose object was never active has had no Awake (a list row's
    // buy button hidden from its first fill): binding it, clicking it, its
    // text and its icon still reach its own parts, and once it is shown and
    // wakes, the bound handler is the one that answers.
    TEST_F(ButtonWidgetTest, AWidgetNeverActiveFindsItsPartsWhenFirstBound)
    {
        // Covers both ways of being inactive, through the object's own switch and through its
        // parent's. Each pass builds its own row, widget and counter.
        for (const bool hiddenParent : {false, true})
        {
            SCOPED_TRACE(hiddenParent ? "under a hidden row" : "hidden itself");
            mrt::Ref<VE::GameObject> row = UiObject("Row");
            mrt::Ref<VE::GameObject> go = ButtonObject("Buy");
            go->get_transform()->SetParent(row->get_transform(), false);
            mrt::Ref<VUI::Image> icon = UiObject("Icon", go)->AddComponent<VUI::Image>();
            (hiddenParent ? row : go)->SetActive(false);
            // Added while the object is already inactive, so no Awake has run by the time
            // BindClick is called.
            mrt::Ref<ButtonWidget> widget = go->AddComponent<ButtonWidget>();
            int clicks = 0;
            widget->BindClick(Counter(clicks));
            widget->InvokeClick();
            EXPECT_EQ(clicks, 1);
            // No error may be logged: the bind has to find the button, not report it as missing.
            EXPECT_EQ(Count(LogLevel::Error), 0);
            ASSERT_TRUE(widget->get_button());
            // It has to be the very button on the widget's own object, not merely some button.
            EXPECT_EQ(widget->get_button().Get(), go->GetComponent<VUI::Button>().Get());
            EXPECT_EQ(widget->get_iconImage().Get(), icon.Get());
            widget->SetText(mrt::Str("Buy"));
            EXPECT_EQ(mrt::ToUtf8(widget->get_label()->get_Text()), "Buy");

            (hiddenParent ? row : go)->SetActive(true);
            // Waking late must neither lose the handler bound earlier nor bind it a second time:
            // the next click takes the count from 1 to 2, not to 3.
            widget->Awake();
            widget->InvokeClick();
            EXPECT_EQ(clicks, 2);
        }
    }
}
