#include "Runtime/Dynamics/PhysicsQuery.h"

#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsSceneData.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    // Position, normal, distance and u-v; both mesh sides on request.
    constexpr uint32_t kRayHitFlags = kit3d::kHitPosition | kit3d::kHitNormal | kit3d::kHitDistance | kit3d::kHitUv;
    constexpr uint32_t kRayQueryFlags =
        kit3d::kQueryStatic | kit3d::kQueryDynamic | kit3d::kQueryPrefilter | kit3d::kQueryPostfilter;
    // A touch buffer of this many kit hits per batch.
    constexpr uint32_t kTouchBatch = 128;

    uint32_t RayHitFlags()
    {
        const PhysicsManager* manager = GetPhysicsManagerPtr();
        return kRayHitFlags | (manager != nullptr && manager->m_QueriesHitBackfaces ? kit3d::kHitMeshBothSides : 0u);
    }

    // The scene of a handle, transforms synchronised; null for none.
    PhysicsSceneData* QueryScene(PhysicsSceneHandle handle)
    {
        PhysicsSceneData* scene = PhysicsManager::GetPhysicsScene(handle);
        if (scene == nullptr || scene->m_KitScene == nullptr)
            return nullptr;
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
            manager->AutoSyncTransforms();
        return scene;
    }

    kit3d::Vec3 KitVector(const Vector3f& v) { return kit3d::Vec3{v.x, v.y, v.z}; }
    Vector3f EngineVector(const kit3d::Vec3& v) { return Vector3f(v.x, v.y, v.z); }

    // Converts every batch into a growable array.
    class QueryAllHits : public kit3d::HitCallback<kit3d::RaycastHit>
    {
    public:
        explicit QueryAllHits(dynamic_array<RaycastHit>& out) : HitCallback(m_Buffer, kTouchBatch), m_Out(out) {}
        bool processTouches(const kit3d::RaycastHit* buffer, uint32_t count) override
        {
            Append(buffer, count);
            return true;
        }
        void finalizeQuery() override
        {
            Append(touches, nbTouches);
            nbTouches = 0;
        }

    private:
        void Append(const kit3d::RaycastHit* buffer, uint32_t count)
        {
            for (uint32_t i = 0; i < count; ++i)
            {
                RaycastHit hit;
                PhysicsQuery::ConvertRaycastHit(buffer[i], hit);
                m_Out.push_back(hit);
            }
        }
        kit3d::RaycastHit m_Buffer[kTouchBatch];
        dynamic_array<RaycastHit>& m_Out;
    };

    // Converts touches into a caller's array until it is full, then stops.
    class QueryHitsIntoBuffer : public kit3d::HitCallback<kit3d::RaycastHit>
    {
    public:
        QueryHitsIntoBuffer(RaycastHit* out, int32_t capacity) : HitCallback(m_Buffer, kTouchBatch), m_Out(out), m_Capacity(capacity)
        {
        }
        bool processTouches(const kit3d::RaycastHit* buffer, uint32_t count) override { return Append(buffer, count); }
        void finalizeQuery() override
        {
            Append(touches, nbTouches);
            nbTouches = 0;
        }
        int32_t Count() const { return m_Count; }

    private:
        bool Append(const kit3d::RaycastHit* buffer, uint32_t count)
        {
            for (uint32_t i = 0; i < count && m_Count < m_Capacity; ++i)
                PhysicsQuery::ConvertRaycastHit(buffer[i], m_Out[m_Count++]);
            return m_Count < m_Capacity;
        }
        kit3d::RaycastHit m_Buffer[kTouchBatch];
        RaycastHit* m_Out;
        int32_t m_Capacity;
        int32_t m_Count = 0;
    };

    // Hands each overlapping shape to the receiver in the post-filter and keeps none.
    class PostFilteredUserCollector : public CastFilter
    {
    public:
        PostFilteredUserCollector(int32_t layerMask, bool hitTriggers, OverlapReceiver& receiver)
            : CastFilter(kCastTouch, layerMask, hitTriggers), m_Receiver(receiver)
        {
        }
        kit3d::QueryHitType postFilter(const kit3d::FilterData&, const kit3d::QueryHit& hit) override
        {
            if (hit.shape != nullptr && hit.shape->userData != nullptr)
                m_Receiver.OnOverlap(*static_cast<Collider*>(hit.shape->userData), static_cast<const kit3d::OverlapHit&>(hit));
            return kit3d::QueryHitType::kNone;
        }

    private:
        OverlapReceiver& m_Receiver;
    };
}

bool ResolveHitTriggers(int32_t triggerInteraction)
{
    if (triggerInteraction == 1)
        return false;
    if (triggerInteraction == 2)
        return true;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr && manager->m_QueriesHitTriggers;
}

kit3d::QueryHitType CastFilter::preFilter(const kit3d::FilterData& filterData, const kit3d::Shape* shape,
                                          const kit3d::RigidActor* actor, uint32_t& hitFlags)
{
    (void)hitFlags;
    if (m_SkipActor != nullptr && actor == m_SkipActor)
        return kit3d::QueryHitType::kNone;
    if ((shape->getFlags() & kit3d::kShapeTrigger) != 0 && !m_HitTriggers)
        return kit3d::QueryHitType::kNone;
    if (actor != nullptr && actor->userData != nullptr && !static_cast<const Rigidbody*>(actor->userData)->GetDetectCollisions())
        return kit3d::QueryHitType::kNone;
    const kit3d::FilterData shapeData = shape->getQueryFilterData();
    if (PhysicsManager::GetIgnoreCollision(filterData, shapeData))
        return kit3d::QueryHitType::kNone;
    if ((static_cast<uint32_t>(m_LayerMask) & (1u << (shapeData.word0 & 31))) == 0)
        return kit3d::QueryHitType::kNone;
    return m_Kind;
}

kit3d::QueryHitType CastFilter::postFilter(const kit3d::FilterData&, const kit3d::QueryHit& hit)
{
    if (static_cast<const kit3d::RaycastHit&>(hit).distance <= 0.0f)
        return kit3d::QueryHitType::kNone;
    return m_Kind;
}

namespace PhysicsQuery
{
    float ClampDistance(float maxDistance)
    {
        if (maxDistance == std::numeric_limits<float>::infinity())
            return std::numeric_limits<float>::max();
        return maxDistance;
    }

    void ConvertRaycastHit(const kit3d::RaycastHit& kitHit, RaycastHit& hit)
    {
        const Collider* collider = kitHit.shape != nullptr ? static_cast<const Collider*>(kitHit.shape->userData) : nullptr;
        hit.collider = collider != nullptr ? collider->GetInstanceID() : 0;
        hit.point = EngineVector(kitHit.position);
        hit.normal = EngineVector(kitHit.normal);
        hit.distance = kitHit.distance;
        hit.faceIndex = -1;
        if (kitHit.shape != nullptr && kitHit.shape->getGeometryType() == kit3d::GeometryType::kTriangleMesh)
        {
            const kit3d::TriangleMesh* mesh = kitHit.shape->getGeometry().triangles.triangleMesh;
            if (mesh != nullptr && kitHit.faceIndex < mesh->getNbTriangles())
                hit.faceIndex = static_cast<int32_t>(mesh->getTrianglesRemap()[kitHit.faceIndex]);
        }
        hit.u = kitHit.u;
        hit.v = kitHit.v;
    }

    bool RaycastTest(PhysicsSceneHandle handle, const Ray& ray, int32_t layerMask, int32_t triggerInteraction,
                     float maxDistance)
    {
        PhysicsSceneData* scene = QueryScene(handle);
        if (scene == nullptr)
            return false;
        CastFilter filter(kCastBlock, layerMask, ResolveHitTriggers(triggerInteraction));
        kit3d::QueryFilterData data;
        data.flags = kRayQueryFlags | kit3d::kQueryAnyHit;
        kit3d::HitBuffer<kit3d::RaycastHit> buffer;
        scene->m_KitScene->raycast(KitVector(ray.origin), KitVector(ray.direction), ClampDistance(maxDistance), buffer, 0,
                                   data, &filter);
        return buffer.hasBlock;
    }

    bool Raycast(PhysicsSceneHandle handle, const Ray& ray, RaycastHit& hit, int32_t layerMask, int32_t triggerInteraction,
                 float maxDistance)
    {
        PhysicsSceneData* scene = QueryScene(handle);
        if (scene == nullptr)
            return false;
        CastFilter filter(kCastBlock, layerMask, ResolveHitTriggers(triggerInteraction));
        kit3d::QueryFilterData data;
        data.flags = kRayQueryFlags;
        kit3d::HitBuffer<kit3d::RaycastHit> buffer;
        scene->m_KitScene->raycast(KitVector(ray.origin), KitVector(ray.direction), ClampDistance(maxDistance), buffer,
                                   RayHitFlags(), data, &filter);
        if (!buffer.hasBlock)
            return false;
        ConvertRaycastHit(buffer.block, hit);
        return true;
    }

    void RaycastAll(PhysicsSceneHandle handle, const Ray& ray, int32_t layerMask, int32_t triggerInteraction,
                    float maxDistance, dynamic_array<RaycastHit>& hits)
    {
        PhysicsSceneData* scene = QueryScene(handle);
        if (scene == nullptr)
            return;
        CastFilter filter(kCastTouch, layerMask, ResolveHitTriggers(triggerInteraction));
        kit3d::QueryFilterData data;
        data.flags = kRayQueryFlags;
        dynamic_array<RaycastHit> collected(kMemTempAlloc);
        collected.reserve(kTouchBatch);
        QueryAllHits callback(collected);
        scene->m_KitScene->raycast(KitVector(ray.origin), KitVector(ray.direction), ClampDistance(maxDistance), callback,
                                   RayHitFlags(), data, &filter);
        for (const RaycastHit& hit : collected)
            hits.push_back(hit);
    }

    int32_t RaycastNonAlloc(PhysicsSceneHandle handle, const Ray& ray, RaycastHit* hits, int32_t capacity,
                            int32_t layerMask, int32_t triggerInteraction, float maxDistance)
    {
        if (capacity <= 0)
            return 0;
        PhysicsSceneData* scene = QueryScene(handle);
        if (scene == nullptr)
            return 0;
        CastFilter filter(kCastTouch, layerMask, ResolveHitTriggers(triggerInteraction));
        kit3d::QueryFilterData data;
        data.flags = kRayQueryFlags;
        QueryHitsIntoBuffer callback(hits, capacity);
        scene->m_KitScene->raycast(KitVector(ray.origin), KitVector(ray.direction), ClampDistance(maxDistance), callback,
                                   RayHitFlags(), data, &filter);
        return callback.Count();
    }

    void OverlapBoxToCallback(PhysicsSceneHandle handle, const Vector3f& centre, const Vector3f& halfExtents,
                              const Quaternionf& rotation, int32_t layerMask, int32_t triggerInteraction,
                              OverlapReceiver& receiver)
    {
        PhysicsSceneData* scene = QueryScene(handle);
        if (scene == nullptr)
            return;
        PostFilteredUserCollector collector(layerMask, ResolveHitTriggers(triggerInteraction), receiver);
        kit3d::QueryFilterData data;
        // No pre-filter stage: every overlapping shape reaches the post-filter.
        data.flags = kit3d::kQueryStatic | kit3d::kQueryDynamic | kit3d::kQueryPostfilter;
        kit3d::HitBuffer<kit3d::OverlapHit, 1> buffer;
        kit3d::BoxGeometry box;
        box.halfExtents = KitVector(halfExtents);
        kit3d::Pose pose;
        pose.p = KitVector(centre);
        pose.q = kit3d::Quat{rotation.x, rotation.y, rotation.z, rotation.w};
        scene->m_KitScene->overlap(kit3d::Geometry::Box(box), pose, buffer, data, &collector);
    }
}

Vector3f Collider::ClosestPoint(const Vector3f& point)
{
    if (!SupportsClosestPoint())
    {
        WarningStringWithInstanceID(
            "Physics.ClosestPoint can only be used with a BoxCollider, SphereCollider, CapsuleCollider and a convex MeshCollider.",
            GetInstanceID());
        return point;
    }
    if (m_Shape == nullptr)
        return point;
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->AutoSyncTransforms();
    Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return point;
    const Quaternionf rotation = transform->GetRotation();
    Vector3f offset(0.0f, 0.0f, 0.0f);
    if (Is<BoxCollider>())
    {
        const Vector3f scale = transform->GetWorldScaleLossy();
        const Vector3f& centre = static_cast<const BoxCollider*>(this)->GetCenter();
        offset = RotateVectorByQuat(rotation, Vector3f(centre.x * scale.x, centre.y * scale.y, centre.z * scale.z));
    }
    kit3d::Pose pose;
    const Quaternionf shapeRotation = ClosestPointRotation(rotation);
    pose.q = kit3d::Quat{shapeRotation.x, shapeRotation.y, shapeRotation.z, shapeRotation.w};
    pose.p = KitVector(transform->GetPosition() + offset);
    kit3d::Vec3 closest;
    const float squared = kit3d::GeometryQuery::pointDistance(KitVector(point), m_Shape->getGeometry(), pose, &closest);
    return squared > 0.0f ? EngineVector(closest) : point;
}

bool PhysXRaycast::Raycast(int sceneHandle, const Ray& ray, uint32_t layerMask, int32_t triggerInteraction, RaycastHit& hit,
                           float maxDistance)
{
    return PhysicsQuery::Raycast(sceneHandle, ray, hit, static_cast<int32_t>(layerMask), triggerInteraction, maxDistance);
}

void PhysXRaycast::RaycastAll(int sceneHandle, const Ray& ray, uint32_t layerMask, int32_t triggerInteraction,
                              dynamic_array<RaycastHit>& hits, float maxDistance)
{
    dynamic_array<RaycastHit> found(kMemTempAlloc);
    PhysicsQuery::RaycastAll(sceneHandle, ray, static_cast<int32_t>(layerMask), triggerInteraction, maxDistance, found);
    hits.reserve(hits.size() + found.size());
    for (const RaycastHit& hit : found)
        hits.push_back(hit);
}

GameObject* PhysXRaycast::GetHitGameObject(const RaycastHit& hit)
{
    Object* object = hit.collider != 0 ? FindObjectInRegistry(hit.collider) : nullptr;
    if (object == nullptr || !object->Is<Collider>())
        return nullptr;
    Collider* collider = static_cast<Collider*>(object);
    if (Rigidbody* body = collider->GetAttachedRigidbody())
        return body->GetGameObjectPtr();
    return collider->GetGameObjectPtr();
}
