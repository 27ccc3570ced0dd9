#pragma once

// The UI test world with scripted fingers, as the player gets them: a window
// of 320 x 256 points on a screen of 640 x 512 pixels; the window back end
// (without a window system) hands the feeder's fingers to the view, the
// input step publishes them, and the canvases batch onto a recording device.

#include <memory>
#include <string>

#include "Platform/AppShell/InputScript.h"
#include "Platform/AppShell/Views.h"
#include "Platform/AppShell/WindowBackend.h"
#include "PlatformDependent/iPhonePlayer/IosPlayer.h"
#include "PlatformDependent/iPhonePlayer/IosPlayerInput.h"
#include "PlatformDependent/iPhonePlayer/ScreenBridge.h"
#include "PlatformDependent/iPhonePlayer/Tests/EngineTouchView.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "managed/ui/Tests/UiTestWorld.h"

namespace UiTest
{
    class FingerWorld : public UiTestWorld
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

        // Times from the feeder's start.
        void Feed(const std::string& script) { ASSERT_TRUE(feeder.Load(script)) << feeder.GetErrors().front(); }
        // The window's points of a screen pixel (from the bottom left).
        static std::string PointsOf(float px, float py)
        {
            return std::to_string(px / 2.0f) + " " + std::to_string((512.0f - py) / 2.0f);
        }
        // One player frame: the scripted input, the input step, the
        // behaviours (the event system's module reads the published
        // touches) and the canvases' update.
        void RunFrame(float dt = 0.1f)
        {
            backend.DeliverScriptedInput(nullptr);
            IosPlayerUpdateInput();
            ::UI::UpdateCanvasRectTransformsHook();
            PumpFrame(dt);
            ::UI::UpdateCanvasesHook();
        }

        RecordingGfxDevice device;
        GfxDevice* previousDevice = nullptr;
        bool madeInput = false;
        appshell::Size previousBounds;
        std::unique_ptr<appshell::Window> window;
        EngineTouchView view{appshell::Rect{{0, 0}, {320, 256}}};
        appshell::WindowBackend backend;
        appshell::InputFeeder feeder;
    };
}
