#pragma once

// The UI test world with scripted fingers, as the player gets them: a window
// of 320 x 256 points on a screen of 640 x 512 pixels; the window back end
// (without a window system) hands the feeder's fingers to the view, the
// input step publishes them, and the canvases batch onto a recording device.

#include <string>

#include "PlatformDependent/iPhonePlayer/Tests/ScriptedFingers.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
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
            screen.width = 640;
            screen.height = 512;
            fingers.SetUp();
        }
        void TearDown() override
        {
            fingers.TearDown();
            UiTestWorld::TearDown();
            SetGfxDevice(previousDevice);
        }

        // Times from the feeder's start.
        void Feed(const std::string& script) { fingers.Feed(script); }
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
            fingers.Deliver();
            ::UI::UpdateCanvasRectTransformsHook();
            PumpFrame(dt);
            ::UI::UpdateCanvasesHook();
        }

        RecordingGfxDevice device;
        GfxDevice* previousDevice = nullptr;
        ScriptedFingers fingers{320, 256};
    };
}
