#pragma once

// The "_HDR" decode values of a texture by its usage mode: what a shader
// multiplies a sample by to undo the texture's encoding.

#include <cstdint>

#include "Runtime/Math/Vector4.h"

// The linear flag: the player's colour space is linear and the texture holds
// sRGB data.
Vector4f GetTextureDecodeValues(int32_t usageMode, bool linear);

// The decode values scaled by an intensity given in gamma space; colorSpace
// 1 is the linear player colour space.
Vector4f GetTextureDecodeValuesForIntensity(int32_t usageMode, bool linear, int32_t colorSpace, float intensity);
