/*
 * Answers the shell's questions about rendering settings from one global record, which callers
 * fill in through its accessor. The two autorotation answers come from the screen bridge instead.
 */
#include "Classes/RecordingEngineCalls.h"

#include <algorithm>

#include "PlatformDependent/iPhonePlayer/ScreenBridge.h"

namespace
{
    RecordingEngineCalls s_Calls;
}

RecordingEngineCalls& GetRecordingEngineCalls()
{
    return s_Calls;
}

void ResetRecordingEngineCalls()
{
    // Assigns over the same object, so references handed out earlier stay valid and see the
    // defaults again.
    s_Calls = RecordingEngineCalls();
}

int32_t IosPlayerGetAntiAliasing(int32_t defaultValue)
{
    const int32_t v = s_Calls.antiAliasing > 0 ? s_Calls.antiAliasing : defaultValue;
    // The default is clamped too: a setting of 0 with a default of 8 gives 4, and with a default
    // of 0 gives 1.
    return std::clamp(v, 1, 4);
}

bool IosPlayerDisableDepthAndStencil() { return s_Calls.disableDepthAndStencil; }
bool IosPlayerIsLinearColorSpace() { return s_Calls.linearColorSpace; }
bool IosPlayerIsWideColorGamut() { return s_Calls.wideColorGamut; }
bool IosPlayerUseMemorylessDepth() { return s_Calls.memorylessDepth; }
bool IosPlayerMetalFramebufferOnly() { return s_Calls.metalFramebufferOnly; }

bool IosPlayerIsAutorotating()
{
    return IosPlayerIsAutorotationRequested();
}

bool IosPlayerAutorotationChanged()
{
    return IosPlayerHaveEnabledOrientationsChanged();
}
