#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/AppShell/Clock.h"
#include "Platform/AppShell/InputScript.h"
#include "Platform/AppShell/Views.h"
#include "Platform/AppShell/WindowBackend.h"
#include "PlatformDependent/iPhonePlayer/IosPlayer.h"
#include "PlatformDependent/iPhonePlayer/IosPlayerInput.h"
#include "PlatformDependent/iPhonePlayer/ScreenBridge.h"
#include "PlatformDependent/iPhonePlayer/TouchTable.h"
#include "PlatformDependent/iPhonePlayer/Tests/EngineTouchView.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "managed/ui/Controls/Button.h"
#include "managed/ui/Controls/Toggle.h"
#include "managed/ui/Core/GraphicRaycaster.h"
#include "managed/ui/Core/Image.h"
#include "managed/ui/EventSystems/EventSystem.h"
#include "managed/ui/EventSystems/StandaloneInputModule.h"
#include "managed/ui/Tests/UiTestWorld.h"

namespace TapEndToEndTestsFile
{
    using namespace UiTest;
    using State = VUI::Selectable::SelectionState;

    // Taps scripted for the feeder reach the UI the way the player's go: the
    // window back end (without a window system) hands them to the view,
    // the input step publishes them, and each frame runs the behaviours (the
    // event system's module reads the published touches) and the canvases'
    // update. A window of 320 x 256 points on a screen of 640 x 512 pixels;
    // an overlay canvas with its graphic raycaster and an event system with
    // a standalone input module.
    class TapEndToEnd : public UiTestWorld
    {
    protected:
        void SetUp() override
        {
            UiTestWorld::SetUp();
            previousDevice = SetGfxDevice(&device);
            madeInput = GetInputManagerPtr() == nullptr;
            if (madeInput)
                CreateInputManager();
            IosPlayerSetScreenSize(640, 512, 3);
            screen.width = 640;
            screen.height = 512;
            previousBounds = appshell::GetMainScreen().GetBoundsSize();
            appshell::GetMainScreen().SetBoundsSize({320, 256});
            window = std::make_unique<appshell::Window>(appshell::GetMainScreen());
            window->AddSubview(&view);
            backend.Attach(window.get());
            backend.SetInputFeeder(&feeder);
            GetInputManager().ResetInputAxes();
            GetInputManager().InputEndFrame();
            IosPlayerInitInput();
            GetInputEventQueue().Clear();

            canvas = NewCanvas("Canvas");
            canvas->get_gameObject()->AddComponent<VUI::GraphicRaycaster>();
            mrt::Ref<VE::GameObject> events = NewGameObject("EventSystem");
            system = events->AddComponent<VUI::EventSystem>();
            events->AddComponent<VUI::StandaloneInputModule>();
        }
        void TearDown() override
        {
            IosPlayerShutdownInput();
            GetInputEventQueue().Clear();
            backend.Attach(nullptr);
            view.RemoveFromSuperview();
            window.reset();
            appshell::GetMainScreen().SetBoundsSize(previousBounds);
            UiTestWorld::TearDown();
            if (madeInput)
                DestroyInputManager();
            SetGfxDevice(previousDevice);
        }

        // An image on the canvas at (x, y) to (x + w, y + h) in screen pixels.
        mrt::Ref<VE::GameObject> Panel(const char* name, float x, float y, float w, float h,
                                       const mrt::Ref<VE::Transform>& parent = nullptr)
        {
            mrt::Ref<VUI::Image> image = NewGraphic<VUI::Image>(name, parent ? parent : canvas->get_transform(), w, h);
            mrt::Cast<VE::RectTransform>(image->get_transform())->set_anchoredPosition(VE::Vector2(x, y));
            return image->get_gameObject();
        }

        // One tap at a screen pixel: down in the first frame, up two frames
        // later; the selection state shown by the control after each frame.
        std::vector<State> Tap(float px, float py, const mrt::Ref<VUI::Selectable>& watched = nullptr)
        {
            // Points from the top-left corner, half the pixels.
            const std::string at = std::to_string(px / 2.0f) + " " + std::to_string((512.0f - py) / 2.0f);
            const double now = 0.05;
            EXPECT_TRUE(feeder.Load(std::to_string(now) + " finger down 1 " + at + "\n" + std::to_string(now + 0.2) + " finger up 1 " + at + "\n"));
            std::vector<State> states;
            for (int frame = 0; frame < 5; ++frame)
            {
                RunFrame();
                if (watched)
                    states.push_back(watched->get_currentSelectionState());
            }
            return states;
        }

        void RunFrame()
        {
            backend.DeliverScriptedInput(nullptr);
            IosPlayerUpdateInput();
            ::UI::UpdateCanvasRectTransformsHook();
            PumpFrame(0.1f);
            ::UI::UpdateCanvasesHook();
        }

        // Headless: the canvases batch onto a recording device.
        RecordingGfxDevice device;
        GfxDevice* previousDevice = nullptr;
        mrt::Ref<VE::Canvas> canvas;
        mrt::Ref<VUI::EventSystem> system;
        bool madeInput = false;
        appshell::Size previousBounds;
        std::unique_ptr<appshell::Window> window;
        EngineTouchView view{appshell::Rect{{0, 0}, {320, 256}}};
        appshell::WindowBackend backend;
        appshell::InputFeeder feeder;
    };

    // A tap on a button under its label clicks it once; the button shows
    // pressed while the finger is down and highlighted after it (the press
    // selected it); a tap on empty space clicks nothing.
    TEST_F(TapEndToEnd, ATapOnAButtonUnderItsLabelClicksItOnce)
    {
        mrt::Ref<VE::GameObject> go = Panel("Button", 40, 40, 200, 100);
        mrt::Ref<VUI::Button> button = go->AddComponent<VUI::Button>();
        NewGraphic("Label", go->get_transform(), 100, 40)->get_rectTransform()->set_anchoredPosition(VE::Vector2(50, 30));
        int clicks = 0;
        button->get_onClick()->AddListener(VE::Events::EventCallback<>::FromCallable([&clicks] { ++clicks; }));
        RunFrame();

        const std::vector<State> states = Tap(140, 90, button);
        EXPECT_EQ(clicks, 1);
        ASSERT_EQ(states.size(), 5u);
        EXPECT_EQ(states[1], State::Pressed) << "the finger is down";
        EXPECT_EQ(states[2], State::Pressed) << "the finger is still down";
        EXPECT_EQ(states[4], State::Highlighted) << "after the tap";
        EXPECT_EQ(system->get_currentSelectedGameObject(), go);

        Tap(400, 400);
        EXPECT_EQ(clicks, 1) << "a tap outside every graphic";
    }

    // A tap on a toggle of a group of three moves the on state to it, one
    // event per toggle that changed.
    TEST_F(TapEndToEnd, ATapOnAToggleOfAGroupMovesTheOnStateToIt)
    {
        mrt::Ref<VUI::ToggleGroup> group = NewGameObject("Group")->AddComponent<VUI::ToggleGroup>();
        std::vector<std::string> events;
        std::vector<mrt::Ref<VUI::Toggle>> toggles;
        for (int i = 0; i < 3; ++i)
        {
            const std::string name(1, char('A' + i));
            mrt::Ref<VUI::Toggle> toggle = Panel(name.c_str(), 40.0f + 120.0f * i, 200, 100, 50)->AddComponent<VUI::Toggle>();
            toggle->set_isOn(i == 0);
            toggle->set_group(group);
            toggle->onValueChanged->AddListener(
                VE::Events::EventCallback<bool>::FromCallable([&events, name](bool on) { events.push_back(name + (on ? "=on" : "=off")); }));
            toggles.push_back(toggle);
        }
        RunFrame();
        events.clear();

        Tap(40 + 120 + 50, 225);
        EXPECT_EQ(events, (std::vector<std::string>{"A=off", "B=on"}));
        EXPECT_FALSE(toggles[0]->get_isOn());
        EXPECT_TRUE(toggles[1]->get_isOn());
        EXPECT_FALSE(toggles[2]->get_isOn());

        events.clear();
        Tap(400, 400);
        EXPECT_TRUE(events.empty()) << "a tap outside every graphic";
        EXPECT_TRUE(toggles[1]->get_isOn());
    }
}
