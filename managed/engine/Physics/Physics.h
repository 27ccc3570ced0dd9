#pragma once

// The managed face of the 3D physics module ("VezozEngine.PhysicsModule.dll"):
// the component classes scripts add and find, and the records the engine
// fills for the collision messages. The members of the components come with
// the module's script API; the engine reaches them through the internal-call
// lists of their classes. The rigid body's managed class is the core
// module's (CoreModulePeers.h).

#include <cstdint>

#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/CoreModulePeers.h"
#include "managed/engine/Scripting/GameObject.h"

namespace VezozEngine
{
    inline constexpr const char* kPhysicsModuleAssembly = "VezozEngine.PhysicsModule.dll";

    class Collider : public Component
    {
        MRT_CLASS(Collider, Component)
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

    // What a character controller's move hit (filled with the controller).
    class ControllerColliderHit final : public mrt::Object
    {
        MRT_CLASS(ControllerColliderHit, mrt::Object)
    };

    void RegisterPhysicsModuleClasses(mrt::Assembly& physicsModule);
}
