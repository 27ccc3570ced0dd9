#pragma once

// What a 3D ray cast reports, in the 44-byte layout scripts read: the point,
// the surface normal, the source triangle of a mesh (-1 for other shapes),
// the distance along the ray, the barycentric coordinates on the triangle and
// the instance id of the collider hit (0 for none). Kept with the module
// interfaces so that engine code outside the physics module can hold one.

#include <cstdint>

#include "Runtime/Math/Vector3.h"

struct RaycastHit
{
    Vector3f point;
    Vector3f normal;
    int32_t faceIndex = -1;
    float distance = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    int32_t collider = 0;
};
static_assert(sizeof(RaycastHit) == 44, "the scripts' layout");
