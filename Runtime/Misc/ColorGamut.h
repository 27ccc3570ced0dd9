#pragma once

// The colour gamut the rendering surfaces show: the first of the player
// settings' "m_ColorGamuts" that the device supports, worked out at most once
// per frame.

#include <cstdint>

enum ColorGamutValue : int32_t
{
    kColorGamutSRGB = 0,
    kColorGamutDisplayP3 = 3,
};

// Copies the settings' list into the module cache; the cached gamut becomes
// its first entry (0 for an empty list or settings not yet loaded).
void CacheColorGamuts();
// The first supported entry of the loaded settings' list; 0 when none is or
// when the settings are not loaded.
int32_t FindSupportedColorGamut();
int32_t GetActiveColorGamut();

// Whether the player renders to wide-colour surfaces (the wide gamut is
// supported only then); none answers false.
void SetWideColorSurfacesQuery(bool (*query)());
bool IsColorGamutSupported(int32_t gamut);
// Empties the cache and forgets the frame it was computed for.
void ResetColorGamutCache();
