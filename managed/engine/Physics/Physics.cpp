#include "managed/engine/Physics/Physics.h"

#include <cstring>

#include "managed/engine/Math/BoxedValue.h"
#include "managed/engine/Object.h"
#include "managed/engine/SharedInternals/VezozString.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Collider.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/MeshCollider.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/PhysicsScene.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Physics.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    namespace
    {
        // The smallest positive float: shorter directions ask nothing.
        constexpr float kMinimumDirectionLength = 1.4e-45f;
        constexpr int32_t kDefaultLayers = Physics::kDefaultRaycastLayers;

        bool UsableDirection(const Vector3& direction, Ray& ray, const Vector3& origin)
        {
            const float length = direction.get_magnitude();
            if (!(length > kMinimumDirectionLength))
                return false;
            ray.m_Origin = origin;
            ray.m_Direction = direction / length;
            return true;
        }
    }

    // RaycastHit ---------------------------------------------------------------

    mrt::Ref<Collider> RaycastHit::get_collider() const { return mrt::As<Collider>(Object::FindObjectFromInstanceID(m_Collider)); }

    mrt::Ref<Rigidbody> RaycastHit::get_rigidbody() const
    {
        mrt::Ref<Collider> collider = get_collider();
        return Object::op_Implicit(collider) ? collider->get_attachedRigidbody() : nullptr;
    }

    mrt::Ref<Transform> RaycastHit::get_transform() const
    {
        if (mrt::Ref<Rigidbody> body = get_rigidbody(); Object::op_Implicit(body))
            return body->get_transform();
        if (mrt::Ref<Collider> collider = get_collider(); Object::op_Implicit(collider))
            return collider->get_transform();
        return nullptr;
    }

    void RaycastHit::Bind(mrt::ClassBuilder<RaycastHit>& c)
    {
        c.Field("m_Point", &RaycastHit::m_Point).Private();
        c.Field("m_Normal", &RaycastHit::m_Normal).Private();
        c.Field("m_FaceID", &RaycastHit::m_FaceID).Private();
        c.Field("m_Distance", &RaycastHit::m_Distance).Private();
        c.Field("m_UV", &RaycastHit::m_UV).Private();
        c.Field("m_Collider", &RaycastHit::m_Collider).Private();
        c.Method("get_point", &RaycastHit::get_point);
        c.Method("get_normal", &RaycastHit::get_normal);
        c.Method("get_distance", &RaycastHit::get_distance);
        c.Method("get_collider", &RaycastHit::get_collider);
        c.Method("get_rigidbody", &RaycastHit::get_rigidbody);
        c.Method("get_transform", &RaycastHit::get_transform);
    }

    // Components ---------------------------------------------------------------

    void Collider::set_enabled(bool value) { icall::Collider::set_enabled(this, value); }

    mrt::Ref<Rigidbody> Collider::get_attachedRigidbody()
    {
        return mrt::As<Rigidbody>(mrt::Ref<mrt::Object>(icall::Collider::get_attachedRigidbody(this)));
    }

    Vector3 Collider::ClosestPoint(Vector3 position)
    {
        Vector3 result(0.0f, 0.0f, 0.0f);
        icall::Collider::ClosestPoint_Injected(this, &position, &result);
        return result;
    }

    void Collider::Bind(mrt::ClassBuilder<Collider>& c)
    {
        c.Method("set_enabled", &Collider::set_enabled, {"value"});
        c.Method("get_attachedRigidbody", &Collider::get_attachedRigidbody);
        c.Method("ClosestPoint", &Collider::ClosestPoint, {"position"});
    }

    bool MeshCollider::get_convex() { return icall::MeshCollider::get_convex(this); }

    void MeshCollider::Bind(mrt::ClassBuilder<MeshCollider>& c) { c.Method("get_convex", &MeshCollider::get_convex); }

    // PhysicsScene -------------------------------------------------------------

    mrt::Ref<mrt::String> PhysicsScene::ToString() const { return VezozString::Format(u"({0})", {m_Handle}); }

    bool PhysicsScene::Equals(const mrt::Ref<mrt::Object>& other) const
    {
        const PhysicsScene* scene = AsBoxed<PhysicsScene>(other);
        return scene != nullptr && scene->m_Handle == m_Handle;
    }

    bool PhysicsScene::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                               QueryTriggerInteraction queryTriggerInteraction) const
    {
        Ray ray;
        if (!UsableDirection(direction, ray, origin))
            return false;
        return icall::PhysicsScene::Internal_RaycastTest_Injected(this, &ray, maxDistance, layerMask,
                                                                  static_cast<int32_t>(queryTriggerInteraction));
    }

    bool PhysicsScene::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                               QueryTriggerInteraction queryTriggerInteraction) const
    {
        hitInfo = RaycastHit();
        Ray ray;
        if (!UsableDirection(direction, ray, origin))
            return false;
        return icall::PhysicsScene::Internal_Raycast_Injected(this, &ray, maxDistance, &hitInfo, layerMask,
                                                              static_cast<int32_t>(queryTriggerInteraction));
    }

    int32_t PhysicsScene::Raycast(Vector3 origin, Vector3 direction, const mrt::Ref<mrt::Array<RaycastHit>>& raycastHits,
                                  float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction) const
    {
        Ray ray;
        if (!UsableDirection(direction, ray, origin))
            return 0;
        return icall::PhysicsScene::Internal_RaycastNonAlloc_Injected(this, &ray, raycastHits.Get(), maxDistance, layerMask,
                                                                      static_cast<int32_t>(queryTriggerInteraction));
    }

    void PhysicsScene::Bind(mrt::ClassBuilder<PhysicsScene>& c)
    {
        using Hits = const mrt::Ref<mrt::Array<RaycastHit>>&;
        using Qti = QueryTriggerInteraction;
        c.Field("m_Handle", &PhysicsScene::m_Handle).Private();
        c.Method("ToString", &PhysicsScene::ToString);
        c.Method("GetHashCode", &PhysicsScene::GetHashCode);
        c.Method("Equals", static_cast<bool (PhysicsScene::*)(const mrt::Ref<mrt::Object>&) const>(&PhysicsScene::Equals), {"other"});
        c.Method("Equals", static_cast<bool (PhysicsScene::*)(const PhysicsScene&) const>(&PhysicsScene::Equals), {"other"});
        c.Method("Raycast", static_cast<bool (PhysicsScene::*)(Vector3, Vector3, float, int32_t, Qti) const>(&PhysicsScene::Raycast),
                 {"origin", "direction", "maxDistance", "layerMask", "queryTriggerInteraction"});
        c.Method("Raycast", static_cast<bool (PhysicsScene::*)(Vector3, Vector3, RaycastHit&, float, int32_t, Qti) const>(&PhysicsScene::Raycast),
                 {"origin", "direction", "hitInfo", "maxDistance", "layerMask", "queryTriggerInteraction"});
        c.Method("Raycast", static_cast<int32_t (PhysicsScene::*)(Vector3, Vector3, Hits, float, int32_t, Qti) const>(&PhysicsScene::Raycast),
                 {"origin", "direction", "raycastHits", "maxDistance", "layerMask", "queryTriggerInteraction"});
    }

    // Physics ------------------------------------------------------------------

    PhysicsScene Physics::get_defaultPhysicsScene()
    {
        PhysicsScene scene;
        icall::Physics::get_defaultPhysicsScene_Injected(&scene);
        return scene;
    }

    bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask, QueryTriggerInteraction interaction)
    {
        return get_defaultPhysicsScene().Raycast(origin, direction, maxDistance, layerMask, interaction);
    }
    bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask)
    {
        return Raycast(origin, direction, maxDistance, layerMask, QueryTriggerInteraction::UseGlobal);
    }
    bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance) { return Raycast(origin, direction, maxDistance, kDefaultLayers); }
    bool Physics::Raycast(Vector3 origin, Vector3 direction) { return Raycast(origin, direction, kInfinity); }

    bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                          QueryTriggerInteraction interaction)
    {
        return get_defaultPhysicsScene().Raycast(origin, direction, hitInfo, maxDistance, layerMask, interaction);
    }
    bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask)
    {
        return Raycast(origin, direction, hitInfo, maxDistance, layerMask, QueryTriggerInteraction::UseGlobal);
    }
    bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance)
    {
        return Raycast(origin, direction, hitInfo, maxDistance, kDefaultLayers);
    }
    bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo) { return Raycast(origin, direction, hitInfo, kInfinity); }

    bool Physics::Raycast(Ray ray, float maxDistance, int32_t layerMask, QueryTriggerInteraction interaction)
    {
        return Raycast(ray.m_Origin, ray.m_Direction, maxDistance, layerMask, interaction);
    }
    bool Physics::Raycast(Ray ray, float maxDistance, int32_t layerMask)
    {
        return Raycast(ray, maxDistance, layerMask, QueryTriggerInteraction::UseGlobal);
    }
    bool Physics::Raycast(Ray ray, float maxDistance) { return Raycast(ray, maxDistance, kDefaultLayers); }
    bool Physics::Raycast(Ray ray) { return Raycast(ray, kInfinity); }

    bool Physics::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask, QueryTriggerInteraction interaction)
    {
        return Raycast(ray.m_Origin, ray.m_Direction, hitInfo, maxDistance, layerMask, interaction);
    }
    bool Physics::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask)
    {
        return Raycast(ray, hitInfo, maxDistance, layerMask, QueryTriggerInteraction::UseGlobal);
    }
    bool Physics::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance) { return Raycast(ray, hitInfo, maxDistance, kDefaultLayers); }
    bool Physics::Raycast(Ray ray, RaycastHit& hitInfo) { return Raycast(ray, hitInfo, kInfinity); }

    Physics::Hits Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                                      QueryTriggerInteraction interaction)
    {
        Ray ray;
        if (!UsableDirection(direction, ray, origin))
            return mrt::Array<RaycastHit>::New(0);
        const PhysicsScene scene = get_defaultPhysicsScene();
        return mrt::As<mrt::Array<RaycastHit>>(
            icall::Physics::Internal_RaycastAll_Injected(&scene, &ray, maxDistance, layerMask, static_cast<int32_t>(interaction)));
    }
    Physics::Hits Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask)
    {
        return RaycastAll(origin, direction, maxDistance, layerMask, QueryTriggerInteraction::UseGlobal);
    }
    Physics::Hits Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance)
    {
        return RaycastAll(origin, direction, maxDistance, kDefaultLayers);
    }
    Physics::Hits Physics::RaycastAll(Vector3 origin, Vector3 direction) { return RaycastAll(origin, direction, kInfinity); }
    Physics::Hits Physics::RaycastAll(Ray ray, float maxDistance, int32_t layerMask, QueryTriggerInteraction interaction)
    {
        return RaycastAll(ray.m_Origin, ray.m_Direction, maxDistance, layerMask, interaction);
    }
    Physics::Hits Physics::RaycastAll(Ray ray, float maxDistance, int32_t layerMask)
    {
        return RaycastAll(ray, maxDistance, layerMask, QueryTriggerInteraction::UseGlobal);
    }
    Physics::Hits Physics::RaycastAll(Ray ray, float maxDistance) { return RaycastAll(ray, maxDistance, kDefaultLayers); }
    Physics::Hits Physics::RaycastAll(Ray ray) { return RaycastAll(ray, kInfinity); }

    int32_t Physics::RaycastNonAlloc(Ray ray, const Hits& results, float maxDistance, int32_t layerMask, QueryTriggerInteraction interaction)
    {
        return get_defaultPhysicsScene().Raycast(ray.m_Origin, ray.m_Direction, results, maxDistance, layerMask, interaction);
    }
    int32_t Physics::RaycastNonAlloc(Ray ray, const Hits& results, float maxDistance, int32_t layerMask)
    {
        return RaycastNonAlloc(ray, results, maxDistance, layerMask, QueryTriggerInteraction::UseGlobal);
    }
    int32_t Physics::RaycastNonAlloc(Ray ray, const Hits& results, float maxDistance)
    {
        return RaycastNonAlloc(ray, results, maxDistance, kDefaultLayers);
    }
    int32_t Physics::RaycastNonAlloc(Ray ray, const Hits& results) { return RaycastNonAlloc(ray, results, kInfinity); }
    int32_t Physics::RaycastNonAlloc(Vector3 origin, Vector3 direction, const Hits& results, float maxDistance, int32_t layerMask,
                                     QueryTriggerInteraction interaction)
    {
        return get_defaultPhysicsScene().Raycast(origin, direction, results, maxDistance, layerMask, interaction);
    }
    int32_t Physics::RaycastNonAlloc(Vector3 origin, Vector3 direction, const Hits& results, float maxDistance, int32_t layerMask)
    {
        return RaycastNonAlloc(origin, direction, results, maxDistance, layerMask, QueryTriggerInteraction::UseGlobal);
    }
    int32_t Physics::RaycastNonAlloc(Vector3 origin, Vector3 direction, const Hits& results, float maxDistance)
    {
        return RaycastNonAlloc(origin, direction, results, maxDistance, kDefaultLayers);
    }
    int32_t Physics::RaycastNonAlloc(Vector3 origin, Vector3 direction, const Hits& results)
    {
        return RaycastNonAlloc(origin, direction, results, kInfinity);
    }

    void Physics::Bind(mrt::ClassBuilder<Physics>& c)
    {
        using HitsIn = const Hits&;
        using Qti = QueryTriggerInteraction;
        using V = Vector3;
        c.Method("get_defaultPhysicsScene", &Physics::get_defaultPhysicsScene);
        c.Method("Raycast", static_cast<bool (*)(V, V, float, int32_t, Qti)>(&Physics::Raycast),
                 {"origin", "direction", "maxDistance", "layerMask", "queryTriggerInteraction"});
        c.Method("Raycast", static_cast<bool (*)(V, V, float, int32_t)>(&Physics::Raycast), {"origin", "direction", "maxDistance", "layerMask"});
        c.Method("Raycast", static_cast<bool (*)(V, V, float)>(&Physics::Raycast), {"origin", "direction", "maxDistance"});
        c.Method("Raycast", static_cast<bool (*)(V, V)>(&Physics::Raycast), {"origin", "direction"});
        c.Method("Raycast", static_cast<bool (*)(V, V, RaycastHit&, float, int32_t, Qti)>(&Physics::Raycast),
                 {"origin", "direction", "hitInfo", "maxDistance", "layerMask", "queryTriggerInteraction"});
        c.Method("Raycast", static_cast<bool (*)(V, V, RaycastHit&, float, int32_t)>(&Physics::Raycast),
                 {"origin", "direction", "hitInfo", "maxDistance", "layerMask"});
        c.Method("Raycast", static_cast<bool (*)(V, V, RaycastHit&, float)>(&Physics::Raycast), {"origin", "direction", "hitInfo", "maxDistance"});
        c.Method("Raycast", static_cast<bool (*)(V, V, RaycastHit&)>(&Physics::Raycast), {"origin", "direction", "hitInfo"});
        c.Method("Raycast", static_cast<bool (*)(Ray, float, int32_t, Qti)>(&Physics::Raycast),
                 {"ray", "maxDistance", "layerMask", "queryTriggerInteraction"});
        c.Method("Raycast", static_cast<bool (*)(Ray, float, int32_t)>(&Physics::Raycast), {"ray", "maxDistance", "layerMask"});
        c.Method("Raycast", static_cast<bool (*)(Ray, float)>(&Physics::Raycast), {"ray", "maxDistance"});
        c.Method("Raycast", static_cast<bool (*)(Ray)>(&Physics::Raycast), {"ray"});
        c.Method("Raycast", static_cast<bool (*)(Ray, RaycastHit&, float, int32_t, Qti)>(&Physics::Raycast),
                 {"ray", "hitInfo", "maxDistance", "layerMask", "queryTriggerInteraction"});
        c.Method("Raycast", static_cast<bool (*)(Ray, RaycastHit&, float, int32_t)>(&Physics::Raycast), {"ray", "hitInfo", "maxDistance", "layerMask"});
        c.Method("Raycast", static_cast<bool (*)(Ray, RaycastHit&, float)>(&Physics::Raycast), {"ray", "hitInfo", "maxDistance"});
        c.Method("Raycast", static_cast<bool (*)(Ray, RaycastHit&)>(&Physics::Raycast), {"ray", "hitInfo"});
        c.Method("RaycastAll", static_cast<Hits (*)(V, V, float, int32_t, Qti)>(&Physics::RaycastAll),
                 {"origin", "direction", "maxDistance", "layerMask", "queryTriggerInteraction"});
        c.Method("RaycastAll", static_cast<Hits (*)(V, V, float, int32_t)>(&Physics::RaycastAll), {"origin", "direction", "maxDistance", "layerMask"});
        c.Method("RaycastAll", static_cast<Hits (*)(V, V, float)>(&Physics::RaycastAll), {"origin", "direction", "maxDistance"});
        c.Method("RaycastAll", static_cast<Hits (*)(V, V)>(&Physics::RaycastAll), {"origin", "direction"});
        c.Method("RaycastAll", static_cast<Hits (*)(Ray, float, int32_t, Qti)>(&Physics::RaycastAll),
                 {"ray", "maxDistance", "layerMask", "queryTriggerInteraction"});
        c.Method("RaycastAll", static_cast<Hits (*)(Ray, float, int32_t)>(&Physics::RaycastAll), {"ray", "maxDistance", "layerMask"});
        c.Method("RaycastAll", static_cast<Hits (*)(Ray, float)>(&Physics::RaycastAll), {"ray", "maxDistance"});
        c.Method("RaycastAll", static_cast<Hits (*)(Ray)>(&Physics::RaycastAll), {"ray"});
        c.Method("RaycastNonAlloc", static_cast<int32_t (*)(Ray, HitsIn, float, int32_t, Qti)>(&Physics::RaycastNonAlloc),
                 {"ray", "results", "maxDistance", "layerMask", "queryTriggerInteraction"});
        c.Method("RaycastNonAlloc", static_cast<int32_t (*)(Ray, HitsIn, float, int32_t)>(&Physics::RaycastNonAlloc),
                 {"ray", "results", "maxDistance", "layerMask"});
        c.Method("RaycastNonAlloc", static_cast<int32_t (*)(Ray, HitsIn, float)>(&Physics::RaycastNonAlloc), {"ray", "results", "maxDistance"});
        c.Method("RaycastNonAlloc", static_cast<int32_t (*)(Ray, HitsIn)>(&Physics::RaycastNonAlloc), {"ray", "results"});
        c.Method("RaycastNonAlloc", static_cast<int32_t (*)(V, V, HitsIn, float, int32_t, Qti)>(&Physics::RaycastNonAlloc),
                 {"origin", "direction", "results", "maxDistance", "layerMask", "queryTriggerInteraction"});
        c.Method("RaycastNonAlloc", static_cast<int32_t (*)(V, V, HitsIn, float, int32_t)>(&Physics::RaycastNonAlloc),
                 {"origin", "direction", "results", "maxDistance", "layerMask"});
        c.Method("RaycastNonAlloc", static_cast<int32_t (*)(V, V, HitsIn, float)>(&Physics::RaycastNonAlloc),
                 {"origin", "direction", "results", "maxDistance"});
        c.Method("RaycastNonAlloc", static_cast<int32_t (*)(V, V, HitsIn)>(&Physics::RaycastNonAlloc), {"origin", "direction", "results"});
    }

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

    void ControllerColliderHit::Bind(mrt::ClassBuilder<ControllerColliderHit>& c)
    {
        c.Field("m_Controller", &ControllerColliderHit::m_Controller).Private();
        c.Field("m_Collider", &ControllerColliderHit::m_Collider).Private();
        c.Field("m_Point", &ControllerColliderHit::m_Point).Private();
        c.Field("m_Normal", &ControllerColliderHit::m_Normal).Private();
        c.Field("m_MoveDirection", &ControllerColliderHit::m_MoveDirection).Private();
        c.Field("m_MoveLength", &ControllerColliderHit::m_MoveLength).Private();
        c.Field("m_Push", &ControllerColliderHit::m_Push).Private();
        c.Method("get_controller", &ControllerColliderHit::get_controller);
        c.Method("get_collider", &ControllerColliderHit::get_collider);
        c.Method("get_point", &ControllerColliderHit::get_point);
        c.Method("get_normal", &ControllerColliderHit::get_normal);
        c.Method("get_moveDirection", &ControllerColliderHit::get_moveDirection);
        c.Method("get_moveLength", &ControllerColliderHit::get_moveLength);
    }

    void RegisterPhysicsModuleClasses(mrt::Assembly& physicsModule)
    {
        physicsModule.Register<Collider>("VezozEngine", "Collider");
        physicsModule.Register<BoxCollider>("VezozEngine", "BoxCollider");
        physicsModule.Register<CapsuleCollider>("VezozEngine", "CapsuleCollider");
        physicsModule.Register<SphereCollider>("VezozEngine", "SphereCollider");
        physicsModule.Register<MeshCollider>("VezozEngine", "MeshCollider");
        physicsModule.Register<CharacterController>("VezozEngine", "CharacterController");
        physicsModule.Register<Collision>("VezozEngine", "Collision");
        physicsModule.Register<ContactPoint>("VezozEngine", "ContactPoint");
        physicsModule.Register<ControllerColliderHit>("VezozEngine", "ControllerColliderHit");
        physicsModule.Register<QueryTriggerInteraction>("VezozEngine", "QueryTriggerInteraction");
        physicsModule.Register<PhysicsScene>("VezozEngine", "PhysicsScene");
        physicsModule.Register<RaycastHit>("VezozEngine", "RaycastHit");
        physicsModule.Register<Physics>("VezozEngine", "Physics");
        // Arrays the engine makes of contacts are the typed arrays managed
        // code reads.
        mrt::TypeOf<mrt::Array<ContactPoint>>::Get();
        mrt::TypeOf<mrt::Array<RaycastHit>>::Get();
    }
}
