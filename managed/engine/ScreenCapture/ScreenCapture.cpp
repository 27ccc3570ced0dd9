/*
 * Hands a script's screenshot request to the engine's internal call, passing the file name as a
 * raw string pointer and the stereo mode as its number.
 */
#include "managed/engine/ScreenCapture/ScreenCapture.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/ScreenCapture.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    void ScreenCapture::CaptureScreenshot(mrt::Ref<mrt::String> filename, int32_t superSize, StereoScreenCaptureMode stereoCaptureMode)
    {
        icall::ScreenCapture::CaptureScreenshot(filename.Get(), superSize, static_cast<int32_t>(stereoCaptureMode));
    }
}
