#pragma once

// Writes of the device's built-in shader values by name, for the lighting
// code; each marks the built-in block changed. Unknown names write nothing.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class GfxDevice;

void SetBuiltinVector(GfxDevice& device, const char* name, const Vector4f& value);
// Binds a texture id of the given dimension to a built-in texture slot.
void SetBuiltinTexture(GfxDevice& device, const char* name, int32_t textureId, int32_t dimension);
// The matrix slot, marked changed; null for an unknown name.
Matrix4x4f* GetBuiltinMatrix(GfxDevice& device, const char* name);
// The current value, zero for an unknown name.
Vector4f GetBuiltinVector(const GfxDevice& device, const char* name);
