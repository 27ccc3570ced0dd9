/*
 * Adjusts render target setups and sample counts to what display surfaces accept. Load and store
 * actions are rewritten in place in the caller's setup, with a warning per kind of action, while
 * sample counts are clamped whether they come from a quality level or a default.
 */
#include "PlatformDependent/iPhonePlayer/DisplaySurfaceRules.h"

#include <algorithm>
#include <atomic>

#include "Runtime/GfxDevice/RenderPasses.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
    // One flag per message: 0 colour load, 1 colour store, 2 depth load, 3 depth store. They last
    // for the whole process.
    std::atomic<bool> s_Reported[4];

    void ReportOnce(int which, const char* message)
    {
        // The exchange returns the old value, so only one of several racing threads sees false and
        // logs.
        if (!s_Reported[which].exchange(true))
            WarningString(message);
    }

    bool Memoryless(const RenderSurfaceBase* surface)
    {
        return surface != nullptr && (surface->flags & kSurfaceCreateMemoryless) != 0;
    }
}

void IosPlayerApplyMemorylessActions(RenderTargetSetup& setup)
{
    // The second bound keeps an oversized colorCount from running past the fixed arrays.
    for (uint32_t i = 0; i < setup.colorCount && i < (uint32_t)kMaxSupportedRenderTargets; ++i)
    {
        if (!Memoryless(setup.color[i]))
            continue;
        if (setup.colorLoadAction[i] == kRenderBufferLoadLoad)
        {
            ReportOnce(0, "Ignoring color surface load action as it is memoryless");
            setup.colorLoadAction[i] = kRenderBufferLoadDontCare;
        }
        if (setup.colorStoreAction[i] == kRenderBufferStoreStore)
        {
            ReportOnce(1, "Ignoring color surface store action as it is memoryless");
            setup.colorStoreAction[i] = kRenderBufferStoreDontCare;
        }
    }
    if (!Memoryless(setup.depth))
        return;
    if (setup.depthLoadAction == kRenderBufferLoadLoad)
    {
        ReportOnce(2, "Ignoring depth surface load action as it is memoryless");
        setup.depthLoadAction = kRenderBufferLoadDontCare;
    }
    if (setup.depthStoreAction == kRenderBufferStoreStore)
    {
        ReportOnce(3, "Ignoring depth surface store action as it is memoryless");
        setup.depthStoreAction = kRenderBufferStoreDontCare;
    }
}

int32_t IosPlayerSamplesForAntiAliasing(int32_t antiAliasing)
{
    return antiAliasing <= 0 ? 1 : std::min(antiAliasing, 4);
}

int32_t IosPlayerAntiAliasingFromQuality(const QualitySettings* settings, int32_t defaultValue)
{
    const QualitySetting* current = settings != nullptr ? settings->FindCurrent() : nullptr;
    // The default is clamped as well: a default of 8 without a current level gives 4 samples.
    return IosPlayerSamplesForAntiAliasing(current != nullptr ? current->antiAliasing : defaultValue);
}
