#pragma once

// VezozEngine.ScreenCapture: asks the engine for a screenshot. The engine
// only records the request; the frame code takes and stores the picture
// later and logs its own failures.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine
{
    class ScreenCapture final : public mrt::Object
    {
        MRT_CLASS(ScreenCapture, mrt::Object)
    public:
        enum class StereoScreenCaptureMode : int32_t
        {
            LeftEye = 1,
            RightEye = 2,
            BothEyes = 3,
        };

        static void CaptureScreenshot(mrt::Ref<mrt::String> filename, int32_t superSize, StereoScreenCaptureMode stereoCaptureMode);
        static void CaptureScreenshot(mrt::Ref<mrt::String> filename, int32_t superSize)
        {
            CaptureScreenshot(std::move(filename), superSize, StereoScreenCaptureMode::LeftEye);
        }
    };
}
