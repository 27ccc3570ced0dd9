#pragma once

// The hit records that the 3D and 2D physics queries return; the physics
// modules register them with their own classes.

#include <cstdint>

#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/engine/Math/Vector.h"

namespace VezozEngine
{
    class Collider;
    class Rigidbody;
    class Transform;

    // What a 3D ray cast found, in the physics module's 44-byte layout.
    struct RaycastHit
    {
        Vector3 m_Point = Vector3(0.0f, 0.0f, 0.0f);
        Vector3 m_Normal = Vector3(0.0f, 0.0f, 0.0f);
        // The mesh triangle hit; not read here.
        uint32_t m_FaceID = 0;
        float m_Distance = 0.0f;
        Vector2 m_UV = Vector2(0.0f, 0.0f);
        // Instance id of the collider hit; 0 for none.
        int32_t m_Collider = 0;

        RaycastHit() = default;
        RaycastHit(Vector3 point, Vector3 normal, float distance, int32_t collider)
            : m_Point(point), m_Normal(normal), m_Distance(distance), m_Collider(collider)
        {
        }

        Vector3 get_point() const { return m_Point; }
        Vector3 get_normal() const { return m_Normal; }
        float get_distance() const { return m_Distance; }
        // The collider of the id, null for none, a destroyed one or another kind.
        mrt::Ref<Collider> get_collider() const;
        // The collider's body, null without a live collider.
        mrt::Ref<Rigidbody> get_rigidbody() const;
        // The body's transform, else the collider's, else null.
        mrt::Ref<Transform> get_transform() const;

        static void Bind(mrt::ClassBuilder<RaycastHit>& c);
    };
    static_assert(sizeof(RaycastHit) == 44, "the engine's layout");

    class Collider2D;

    // What a 2D query found, in the 2D physics module's 36-byte layout.
    struct RaycastHit2D
    {
        // For ray casts the hit point.
        Vector2 m_Centroid = Vector2(0.0f, 0.0f);
        Vector2 m_Point = Vector2(0.0f, 0.0f);
        Vector2 m_Normal = Vector2(0.0f, 0.0f);
        float m_Distance = 0.0f;
        // Of the cast's length at the hit.
        float m_Fraction = 0.0f;
        // Instance id of the collider hit; 0 for none.
        int32_t m_Collider = 0;

        RaycastHit2D() = default;
        RaycastHit2D(Vector2 point, Vector2 normal, float distance, int32_t collider)
            : m_Centroid(point), m_Point(point), m_Normal(normal), m_Distance(distance), m_Collider(collider)
        {
        }

        Vector2 get_point() const { return m_Point; }
        Vector2 get_normal() const { return m_Normal; }
        float get_distance() const { return m_Distance; }
        // The collider of the id, null for none or for an object of another kind.
        mrt::Ref<Collider2D> get_collider() const;

        static void Bind(mrt::ClassBuilder<RaycastHit2D>& c);
    };
    static_assert(sizeof(RaycastHit2D) == 36, "the engine's layout");
}
