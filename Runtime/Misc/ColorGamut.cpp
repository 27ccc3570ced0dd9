/*
 * Chooses the active colour gamut: the first supported one in the player settings' list, or sRGB
 * when there is none. The choice is remembered by frame count, and a reset drops it along with the
 * copied list. Display P3 depends on a query that has to be registered from outside.
 */
#include "Runtime/Misc/ColorGamut.h"

#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace
{
    // The copy of the settings' list; destroyed at exit.
    dynamic_array<int32_t> s_CachedGamuts(kMemDynamicArray);
    int32_t s_ActiveGamut = kColorGamutSRGB;
    int32_t s_ActiveGamutFrame = -1;
    bool (*s_WideColorSurfaces)() = nullptr;
}

void SetWideColorSurfacesQuery(bool (*query)()) { s_WideColorSurfaces = query; }

bool IsColorGamutSupported(int32_t gamut)
{
    if (gamut == kColorGamutSRGB)
        return true;
    // Until a query is registered, Display P3 counts as unsupported.
    return gamut == kColorGamutDisplayP3 && s_WideColorSurfaces != nullptr && s_WideColorSurfaces();
}

void CacheColorGamuts()
{
    s_CachedGamuts.clear();
    if (const PlayerSettings* settings = GetPlayerSettingsIfLoaded())
        for (int32_t gamut : settings->m_ColorGamuts)
            s_CachedGamuts.push_back(gamut);
    s_ActiveGamut = s_CachedGamuts.empty() ? kColorGamutSRGB : s_CachedGamuts[0];
}

int32_t FindSupportedColorGamut()
{
    const PlayerSettings* settings = GetPlayerSettingsIfLoaded();
    if (settings == nullptr)
        return kColorGamutSRGB;
    for (int32_t gamut : settings->m_ColorGamuts)
        if (IsColorGamutSupported(gamut))
            return gamut;
    return kColorGamutSRGB;
}

int32_t GetActiveColorGamut()
{
    if (s_CachedGamuts.empty())
        CacheColorGamuts();
    const TimeManager* time = GetTimeManagerPtr();
    const int32_t key = time != nullptr ? static_cast<int32_t>(time->GetFrameCount()) : -1;
    // With Display P3 and sRGB listed but no wide colour surfaces, the first call in frame 12
    // settles on sRGB; later calls in that frame return it without running the query again.
    if (key == s_ActiveGamutFrame)
        return s_ActiveGamut;
    s_ActiveGamut = FindSupportedColorGamut();
    s_ActiveGamutFrame = key;
    return s_ActiveGamut;
}

void ResetColorGamutCache()
{
    s_CachedGamuts.clear();
    s_ActiveGamut = kColorGamutSRGB;
    s_ActiveGamutFrame = -1;
}
