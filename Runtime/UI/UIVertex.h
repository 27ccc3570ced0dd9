#pragma once

// The UI's vertex: the managed value layout that generated UI geometry is
// handed out in.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

struct UIVertex
{
    Vector3f position;
    Vector3f normal = Vector3f(0.0f, 0.0f, -1.0f);
    Vector4f tangent = Vector4f(1.0f, 0.0f, 0.0f, -1.0f);
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    Vector2f uv0;
    Vector2f uv1;
    Vector2f uv2;
    Vector2f uv3;
};
static_assert(sizeof(UIVertex) == 76, "a UI vertex is 76 bytes");
