#include "managed/engine/Physics/Physics.h"

namespace VezozEngine
{
    void ContactPoint::Bind(mrt::ClassBuilder<ContactPoint>& c)
    {
        c.Field("m_Point", &ContactPoint::m_Point).Private();
        c.Field("m_Normal", &ContactPoint::m_Normal).Private();
        c.Field("m_ThisColliderInstanceID", &ContactPoint::m_ThisColliderInstanceID).Private();
        c.Field("m_OtherColliderInstanceID", &ContactPoint::m_OtherColliderInstanceID).Private();
        c.Field("m_Separation", &ContactPoint::m_Separation).Private();
    }

    void Collision::Bind(mrt::ClassBuilder<Collision>& c)
    {
        c.Field("m_Impulse", &Collision::m_Impulse).Private();
        c.Field("m_RelativeVelocity", &Collision::m_RelativeVelocity).Private();
        c.Field("m_Rigidbody", &Collision::m_Rigidbody).Private();
        c.Field("m_Collider", &Collision::m_Collider).Private();
        c.Field("m_ContactCount", &Collision::m_ContactCount).Private();
        c.Field("m_ReusedContacts", &Collision::m_ReusedContacts).Private();
        c.Field("m_LegacyContacts", &Collision::m_LegacyContacts).Private();
    }

    void RegisterPhysicsModuleClasses(mrt::Assembly& physicsModule)
    {
        physicsModule.Register<Collider>("VezozEngine", "Collider");
        physicsModule.Register<BoxCollider>("VezozEngine", "BoxCollider");
        physicsModule.Register<CapsuleCollider>("VezozEngine", "CapsuleCollider");
        physicsModule.Register<SphereCollider>("VezozEngine", "SphereCollider");
        physicsModule.Register<MeshCollider>("VezozEngine", "MeshCollider");
        physicsModule.Register<Collision>("VezozEngine", "Collision");
        physicsModule.Register<ContactPoint>("VezozEngine", "ContactPoint");
        physicsModule.Register<ControllerColliderHit>("VezozEngine", "ControllerColliderHit");
        // Arrays the engine makes of contacts are the typed arrays managed
        // code reads.
        mrt::TypeOf<mrt::Array<ContactPoint>>::Get();
    }
}
