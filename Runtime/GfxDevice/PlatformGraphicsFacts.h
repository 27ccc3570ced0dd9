#pragma once

// What the graphics devices ask of the platform: the system version and
// memory figures their capabilities are sized by, and whether the display
// shows wide colour. The player's platform layer answers
// (PlatformDependent/iPhonePlayer/PlatformEvents.cpp, RenderSurfaceBridge.cpp).

#include <cstdint>

// major * 10000 + minor * 100 + patch of a system version text.
int32_t OSVersionNumberFromText(const char* version);
// The physical memory raised to a power of two, divided by 4.
int32_t GraphicsMemoryEstimateForPhysicalMB(int32_t physicalMB);
// Whether the main display is set up for the wide colour gamut.
bool IosPlayerIsWideColorGamutActive();
