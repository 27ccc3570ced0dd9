#pragma once

// The managed face of the 2D physics module ("VezozEngine.Physics2DModule.dll"):
// contact filters with their consistency rules, scene handles with their ray
// casts, the static queries on the default scene with their overloads'
// defaults, and the records the engine fills (hits, contacts, collisions).
// The queries themselves run in the engine.

#include <cstdint>
#include <limits>

#include "managed/engine/Math/Rect.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Physics/HitRecords.h"
#include "managed/engine/Physics2D/Collider2D.h"

namespace VezozEngine
{
    inline constexpr const char* kPhysics2DModuleAssembly = "VezozEngine.Physics2DModule.dll";
    // Every layer but layer 2 (the one ray casts ignore).
    inline constexpr int32_t kDefaultRaycastLayers2D = -5;

    // Which colliders a query may report; 28 bytes, read by the engine.
    struct ContactFilter2D
    {
        bool useTriggers = false;
        bool useLayerMask = false;
        bool useDepth = false;
        // Read only by the engine's query; false in every filter built here.
        bool useOutsideDepth = false;
        bool useNormalAngle = false;
        bool useOutsideNormalAngle = false;
        int32_t layerMask = 0;
        float minDepth = 0.0f;
        float maxDepth = 0.0f;
        float minNormalAngle = 0.0f;
        float maxNormalAngle = 0.0f;

        static constexpr float kNormalAngleUpperLimit = 359.9999f;

        // Infinite or undefined depths to the float range, angles into
        // 0 .. 359.9999, each pair in order.
        void CheckConsistency();
        void SetLayerMask(int32_t mask);
        void SetDepth(float minimum, float maximum);
        // Triggers as the settings' query switch says, the mask and the depth range.
        static ContactFilter2D CreateLegacyFilter(int32_t mask, float minimum, float maximum);

        static void Bind(mrt::ClassBuilder<ContactFilter2D>& c);
    };
    static_assert(sizeof(ContactFilter2D) == 28, "the engine's layout");

    // One 2D physics world, by its handle.
    struct PhysicsScene2D
    {
        int32_t m_Handle = 0;

        mrt::Ref<mrt::String> ToString() const;
        int32_t GetHashCode() const { return m_Handle; }
        bool Equals(const mrt::Ref<mrt::Object>& other) const;
        bool Equals(const PhysicsScene2D& other) const { return m_Handle == other.m_Handle; }

        RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask) const;
        // The closest hit; an all-zero record when nothing is hit.
        RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, ContactFilter2D contactFilter) const;
        // Hits nearest first into the array; the number written.
        int32_t Raycast(Vector2 origin, Vector2 direction, float distance, ContactFilter2D contactFilter,
                        const mrt::Ref<mrt::Array<RaycastHit2D>>& results) const;
        int32_t GetRayIntersection(Ray ray, float distance, const mrt::Ref<mrt::Array<RaycastHit2D>>& results, int32_t layerMask) const;

        static void Bind(mrt::ClassBuilder<PhysicsScene2D>& c);
    };
    static_assert(sizeof(PhysicsScene2D) == 4, "the engine's layout");

    // The queries on the default scene.
    class Physics2D final : public mrt::Object
    {
        MRT_CLASS(Physics2D, mrt::Object)
    public:
        static constexpr float kInfinity = std::numeric_limits<float>::infinity();

        static bool get_queriesHitTriggers();
        static PhysicsScene2D get_defaultPhysicsScene();

        static RaycastHit2D Raycast(Vector2 origin, Vector2 direction);
        static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance);
        static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask);
        static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth);
        static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask, float minDepth, float maxDepth);
        static int32_t Raycast(Vector2 origin, Vector2 direction, ContactFilter2D contactFilter, const mrt::Ref<mrt::Array<RaycastHit2D>>& results);
        static int32_t Raycast(Vector2 origin, Vector2 direction, ContactFilter2D contactFilter, const mrt::Ref<mrt::Array<RaycastHit2D>>& results,
                               float distance);

        static mrt::Ref<mrt::Array<RaycastHit2D>> GetRayIntersectionAll(Ray ray);
        static mrt::Ref<mrt::Array<RaycastHit2D>> GetRayIntersectionAll(Ray ray, float distance);
        static mrt::Ref<mrt::Array<RaycastHit2D>> GetRayIntersectionAll(Ray ray, float distance, int32_t layerMask);
        static int32_t GetRayIntersectionNonAlloc(Ray ray, const mrt::Ref<mrt::Array<RaycastHit2D>>& results);
        static int32_t GetRayIntersectionNonAlloc(Ray ray, const mrt::Ref<mrt::Array<RaycastHit2D>>& results, float distance);
        static int32_t GetRayIntersectionNonAlloc(Ray ray, const mrt::Ref<mrt::Array<RaycastHit2D>>& results, float distance, int32_t layerMask);

        static void Bind(mrt::ClassBuilder<Physics2D>& c);
    };

    // One point of a 2D contact as the engine hands it to a collision
    // message; 56 bytes.
    struct ContactPoint2D
    {
        Vector2 m_Point = Vector2(0.0f, 0.0f);
        Vector2 m_Normal = Vector2(0.0f, 0.0f);
        Vector2 m_RelativeVelocity = Vector2(0.0f, 0.0f);
        float m_Separation = 0.0f;
        float m_NormalImpulse = 0.0f;
        float m_TangentImpulse = 0.0f;
        int32_t m_Collider = 0;
        int32_t m_OtherCollider = 0;
        int32_t m_Rigidbody = 0;
        int32_t m_OtherRigidbody = 0;
        int32_t m_Enabled = 0;

        static void Bind(mrt::ClassBuilder<ContactPoint2D>& c);
    };
    static_assert(sizeof(ContactPoint2D) == 56, "the engine's layout");

    // The argument of the 2D collision messages, filled by the engine.
    class Collision2D final : public mrt::Object
    {
        MRT_CLASS(Collision2D, mrt::Object)
    public:
        int32_t m_Collider = 0;
        int32_t m_OtherCollider = 0;
        int32_t m_Rigidbody = 0;
        int32_t m_OtherRigidbody = 0;
        Vector2 m_RelativeVelocity = Vector2(0.0f, 0.0f);
        int32_t m_Enabled = 0;
        int32_t m_ContactCount = 0;
        // Exactly one of the two is set: the reused array when the settings
        // reuse collision callbacks.
        mrt::Ref<mrt::Array<ContactPoint2D>> m_ReusedContacts;
        mrt::Ref<mrt::Array<ContactPoint2D>> m_LegacyContacts;

        static void Bind(mrt::ClassBuilder<Collision2D>& c);
    };

    // The 2D settings' job options; 64 bytes.
    struct PhysicsJobOptions2D
    {
        bool m_UseMultithreading = false;
        bool m_UseConsistencySorting = false;
        int32_t m_Counts[15] = {};

        static void Bind(mrt::ClassBuilder<PhysicsJobOptions2D>& c);
    };
    static_assert(sizeof(PhysicsJobOptions2D) == 64, "the engine's layout");

    void RegisterPhysics2DModuleClasses(mrt::Assembly& physics2DModule);
}
