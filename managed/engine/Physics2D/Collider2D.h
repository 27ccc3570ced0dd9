#pragma once

// The managed faces of the engine's 2D physics components: the point test
// every collider answers and the polygon's path setters (each forwards to an
// internal call on the native collider; a null or destroyed one raises
// NullReferenceException there), and the rigid body, which scripts add and
// find but whose settings live in the engine.

#include <cstdint>

#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/GameObject.h"

namespace VezozEngine
{
    class Collider2D : public Behaviour
    {
        MRT_CLASS(Collider2D, Behaviour)
    public:
        // Whether the world point lies inside one of the collider's shapes
        // (edges included); false while the collider has no shapes.
        bool OverlapPoint(Vector2 point);

        static void Bind(mrt::ClassBuilder<Collider2D>& c);
    };

    class CircleCollider2D final : public Collider2D
    {
        MRT_CLASS(CircleCollider2D, Collider2D)
    };

    class PolygonCollider2D final : public Collider2D
    {
        MRT_CLASS(PolygonCollider2D, Collider2D)
    public:
        // Every path replaced by one; a null or empty array changes nothing.
        void set_points(const mrt::Ref<mrt::Array<Vector2>>& value);
        void set_pathCount(int32_t value);
        // ArgumentOutOfRangeException for a negative index, before the
        // engine is asked.
        void SetPath(int32_t index, const mrt::Ref<mrt::Array<Vector2>>& points);

        static void Bind(mrt::ClassBuilder<PolygonCollider2D>& c);
    };

    class Rigidbody2D final : public Component
    {
        MRT_CLASS(Rigidbody2D, Component)
    };
}
