#pragma once

// Colour services: HTML-style colour strings, colour temperature and the
// project's active colour space.

#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/CoreString.h"

// "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or one of the known colour names
// (any letter case). The result is set to opaque white first, so it holds
// opaque white whenever false is returned.
bool ParseHtmlColor(const core::string& text, ColorRGBA32* result);

// Linear colour of a correlated colour temperature in kelvin (held to
// [1000, 40000]); alpha 1.
ColorRGBAf ColorTemperatureToRGB(float kelvin);

// The player settings' "m_ActiveColorSpace", or -1 while the player-settings
// manager is not loaded.
int GetActiveColorSpace();

// The player settings install the query of their loaded colour space here
// (null when unloaded); it answers false while no manager is loaded.
typedef bool (*ActiveColorSpaceQuery)(int* colorSpace);
void SetActiveColorSpaceQuery(ActiveColorSpaceQuery query);
