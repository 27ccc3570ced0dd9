#include "Classes/RecordingEngineCalls.h"

#include <algorithm>

#include "PlatformDependent/iPhonePlayer/ScreenBridge.h"
#include "Runtime/Misc/BuildSettings.h"

namespace
{
    RecordingEngineCalls s_Calls;

    void Record(const char* name)
    {
        s_Calls.calls.push_back(name);
    }
}

RecordingEngineCalls& GetRecordingEngineCalls()
{
    return s_Calls;
}

void ResetRecordingEngineCalls()
{
    s_Calls = RecordingEngineCalls();
}

int IosPlayerMapRenderingApis(const int32_t* renderers, int count, int max, int* apis)
{
    int n = 0;
    for (int i = 0; i < count && n < max; ++i)
    {
        switch (renderers[i])
        {
            case 16: apis[n++] = 4; break;
            case 11: apis[n++] = 3; break;
            case 8: apis[n++] = 2; break;
            default: break;
        }
    }
    if (n == 0 && max > 0)
    {
        apis[0] = 2;
        n = 1;
    }
    return n;
}

int IosPlayerGetRenderingApis(int max, int* apis)
{
    const BuildSettings* settings = GetBuildSettingsIfLoaded();
    if (settings == nullptr)
        return IosPlayerMapRenderingApis(nullptr, 0, max, apis);
    return IosPlayerMapRenderingApis(settings->m_GraphicsAPIs.data(), (int)settings->m_GraphicsAPIs.size(), max, apis);
}

int32_t IosPlayerGetAntiAliasing(int32_t defaultValue)
{
    const int32_t v = s_Calls.antiAliasing > 0 ? s_Calls.antiAliasing : defaultValue;
    return std::clamp(v, 1, 4);
}

bool IosPlayerDisableDepthAndStencil() { return s_Calls.disableDepthAndStencil; }
bool IosPlayerIsLinearColorSpace() { return s_Calls.linearColorSpace; }
bool IosPlayerIsWideColorGamut() { return s_Calls.wideColorGamut; }
bool IosPlayerUseMemorylessDepth() { return s_Calls.memorylessDepth; }
bool IosPlayerMetalFramebufferOnly() { return s_Calls.metalFramebufferOnly; }

void IosPlayerRecreateRenderingSurface(const void*, const void*)
{
    Record("IosPlayerRecreateRenderingSurface");
}

void IosPlayerOrientationChanged()
{
    Record("IosPlayerOrientationChanged");
}

bool IosPlayerIsAutorotating()
{
    return IosPlayerIsAutorotationRequested();
}

bool IosPlayerAutorotationChanged()
{
    return IosPlayerHaveEnabledOrientationsChanged();
}

void IosPlayerTouchesBegan(const std::vector<appshell::Touch>&) { ++s_Calls.touchEvents[0]; }
void IosPlayerTouchesMoved(const std::vector<appshell::Touch>&) { ++s_Calls.touchEvents[1]; }
void IosPlayerTouchesEnded(const std::vector<appshell::Touch>&) { ++s_Calls.touchEvents[2]; }
void IosPlayerTouchesCancelled(const std::vector<appshell::Touch>&) { ++s_Calls.touchEvents[3]; }
