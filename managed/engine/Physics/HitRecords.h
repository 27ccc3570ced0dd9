#pragma once

// The hit records that the 3D and 2D physics queries return. The physics
// modules register them with their own classes; until those land the
// records hold only the common part of a hit.

#include <cstdint>

#include "managed/engine/Math/Vector.h"

namespace VezozEngine
{
    struct RaycastHit
    {
        Vector3 m_Point;
        Vector3 m_Normal;
        float m_Distance;
        // Instance id of the collider hit; 0 for none.
        int32_t m_Collider;
    };

    struct RaycastHit2D
    {
        Vector2 m_Point;
        Vector2 m_Normal;
        float m_Distance;
        // Instance id of the collider hit; 0 for none.
        int32_t m_Collider;
    };
}
