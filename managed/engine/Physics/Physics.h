#pragma once

// The managed face of the 3D physics module ("VezozEngine.PhysicsModule.dll"):
// the component classes scripts add and find, and the records the engine
// fills for the collision messages. The members of the components come with
// the module's script API; the engine reaches them through the internal-call
// lists of their classes. The rigid body's managed class is the core
// module's (CoreModulePeers.h).

#include <cstdint>
#include <limits>

#include "managed/engine/Math/Rect.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Physics/HitRecords.h"
#include "managed/engine/Scripting/CoreModulePeers.h"
#include "managed/engine/Scripting/GameObject.h"

namespace VezozEngine
{
    inline constexpr const char* kPhysicsModuleAssembly = "VezozEngine.PhysicsModule.dll";

    // How a query treats trigger colliders; the engine reads the value.
    enum class QueryTriggerInteraction : int32_t
    {
        UseGlobal = 0,
        Ignore = 1,
        Collide = 2,
    };

    class Collider : public Component
    {
        MRT_CLASS(Collider, Component)
    public:
        void set_enabled(bool value);
        mrt::Ref<Rigidbody> get_attachedRigidbody();
        // The point itself inside or on the collider, else its closest point.
        Vector3 ClosestPoint(Vector3 position);

        static void Bind(mrt::ClassBuilder<Collider>& c);
    };

    class BoxCollider final : public Collider
    {
        MRT_CLASS(BoxCollider, Collider)
    };

    // Listed by the module's class table; no such component exists in this
    // system, so the classes carry no members.
    class CapsuleCollider final : public Collider
    {
        MRT_CLASS(CapsuleCollider, Collider)
    };

    class SphereCollider final : public Collider
    {
        MRT_CLASS(SphereCollider, Collider)
    };

    class MeshCollider final : public Collider
    {
        MRT_CLASS(MeshCollider, Collider)
    public:
        bool get_convex();

        static void Bind(mrt::ClassBuilder<MeshCollider>& c);
    };

    // The capsule collider that moves a character; its members come with the
    // character controller.
    class CharacterController final : public Collider
    {
        MRT_CLASS(CharacterController, Collider)
    };

    // One 3D physics world, by its handle.
    struct PhysicsScene
    {
        int32_t m_Handle = 0;

        mrt::Ref<mrt::String> ToString() const;
        int32_t GetHashCode() const { return m_Handle; }
        bool Equals(const mrt::Ref<mrt::Object>& other) const;
        bool Equals(const PhysicsScene& other) const { return m_Handle == other.m_Handle; }

        // A direction whose length is not above the smallest float answers
        // no hit without asking the engine; the others are normalised.
        bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                     QueryTriggerInteraction queryTriggerInteraction) const;
        // The hit record is zeroed first.
        bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                     QueryTriggerInteraction queryTriggerInteraction) const;
        int32_t Raycast(Vector3 origin, Vector3 direction, const mrt::Ref<mrt::Array<RaycastHit>>& raycastHits, float maxDistance,
                        int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction) const;

        static void Bind(mrt::ClassBuilder<PhysicsScene>& c);
    };
    static_assert(sizeof(PhysicsScene) == 4, "the engine's layout");

    // Ray queries on the default 3D physics scene.
    class Physics final : public mrt::Object
    {
        MRT_CLASS(Physics, mrt::Object)
    public:
        // Every layer but layer 2.
        static constexpr int32_t kDefaultRaycastLayers = -5;
        static constexpr float kInfinity = std::numeric_limits<float>::infinity();
        using Hits = mrt::Ref<mrt::Array<RaycastHit>>;

        static PhysicsScene get_defaultPhysicsScene();

        static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                            QueryTriggerInteraction queryTriggerInteraction);
        static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask);
        static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance);
        static bool Raycast(Vector3 origin, Vector3 direction);
        static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                            QueryTriggerInteraction queryTriggerInteraction);
        static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask);
        static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance);
        static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo);
        static bool Raycast(Ray ray, float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction);
        static bool Raycast(Ray ray, float maxDistance, int32_t layerMask);
        static bool Raycast(Ray ray, float maxDistance);
        static bool Raycast(Ray ray);
        static bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                            QueryTriggerInteraction queryTriggerInteraction);
        static bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask);
        static bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance);
        static bool Raycast(Ray ray, RaycastHit& hitInfo);

        static Hits RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                               QueryTriggerInteraction queryTriggerInteraction);
        static Hits RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask);
        static Hits RaycastAll(Vector3 origin, Vector3 direction, float maxDistance);
        static Hits RaycastAll(Vector3 origin, Vector3 direction);
        static Hits RaycastAll(Ray ray, float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction);
        static Hits RaycastAll(Ray ray, float maxDistance, int32_t layerMask);
        static Hits RaycastAll(Ray ray, float maxDistance);
        static Hits RaycastAll(Ray ray);

        static int32_t RaycastNonAlloc(Ray ray, const Hits& results, float maxDistance, int32_t layerMask,
                                       QueryTriggerInteraction queryTriggerInteraction);
        static int32_t RaycastNonAlloc(Ray ray, const Hits& results, float maxDistance, int32_t layerMask);
        static int32_t RaycastNonAlloc(Ray ray, const Hits& results, float maxDistance);
        static int32_t RaycastNonAlloc(Ray ray, const Hits& results);
        static int32_t RaycastNonAlloc(Vector3 origin, Vector3 direction, const Hits& results, float maxDistance, int32_t layerMask,
                                       QueryTriggerInteraction queryTriggerInteraction);
        static int32_t RaycastNonAlloc(Vector3 origin, Vector3 direction, const Hits& results, float maxDistance, int32_t layerMask);
        static int32_t RaycastNonAlloc(Vector3 origin, Vector3 direction, const Hits& results, float maxDistance);
        static int32_t RaycastNonAlloc(Vector3 origin, Vector3 direction, const Hits& results);

        static void Bind(mrt::ClassBuilder<Physics>& c);
    };

    // One contact of a collision as its receiver sees it; 36 bytes, written
    // by the engine.
    struct ContactPoint
    {
        Vector3 m_Point = Vector3(0.0f, 0.0f, 0.0f);
        Vector3 m_Normal = Vector3(0.0f, 0.0f, 0.0f);
        int32_t m_ThisColliderInstanceID = 0;
        int32_t m_OtherColliderInstanceID = 0;
        float m_Separation = 0.0f;

        static void Bind(mrt::ClassBuilder<ContactPoint>& c);
    };
    static_assert(sizeof(ContactPoint) == 36, "the engine's layout");

    // The argument of the collision messages, filled by the engine.
    class Collision final : public mrt::Object
    {
        MRT_CLASS(Collision, mrt::Object)
    public:
        Vector3 m_Impulse = Vector3(0.0f, 0.0f, 0.0f);
        Vector3 m_RelativeVelocity = Vector3(0.0f, 0.0f, 0.0f);
        mrt::Ref<Rigidbody> m_Rigidbody;
        mrt::Ref<Collider> m_Collider;
        int32_t m_ContactCount = 0;
        // Exactly one of the two is set: the reused array when the settings
        // reuse collision callbacks.
        mrt::Ref<mrt::Array<ContactPoint>> m_ReusedContacts;
        mrt::Ref<mrt::Array<ContactPoint>> m_LegacyContacts;

        static void Bind(mrt::ClassBuilder<Collision>& c);
    };

    class CharacterController;

    // What a character controller's move hit, filled by the engine.
    class ControllerColliderHit final : public mrt::Object
    {
        MRT_CLASS(ControllerColliderHit, mrt::Object)
    public:
        mrt::Ref<CharacterController> get_controller() const { return m_Controller; }
        mrt::Ref<Collider> get_collider() const { return m_Collider; }
        Vector3 get_point() const { return m_Point; }
        Vector3 get_normal() const { return m_Normal; }
        Vector3 get_moveDirection() const { return m_MoveDirection; }
        float get_moveLength() const { return m_MoveLength; }

        mrt::Ref<CharacterController> m_Controller;
        mrt::Ref<Collider> m_Collider;
        Vector3 m_Point = Vector3(0.0f, 0.0f, 0.0f);
        Vector3 m_Normal = Vector3(0.0f, 0.0f, 0.0f);
        Vector3 m_MoveDirection = Vector3(0.0f, 0.0f, 0.0f);
        float m_MoveLength = 0.0f;
        int32_t m_Push = 0;

        static void Bind(mrt::ClassBuilder<ControllerColliderHit>& c);
    };

    void RegisterPhysicsModuleClasses(mrt::Assembly& physicsModule);
}
