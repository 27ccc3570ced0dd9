/*
 * Answers ray, overlap and closest-point queries against the physics scene and resolves particle
 * collisions with colliders. The scene queries in PhysicsQuery fetch the scene, synchronise
 * transforms, then run a kit query whose filter picks shapes and whose callback converts hits into
 * engine form. The particle code instead gathers candidate shapes once per batch, then sweeps each
 * particle against that short list. Its forces are only recorded during the collision pass; they
 * take effect when ApplyParticleForces is given the list afterwards.
 */
#include "Runtime/Dynamics/PhysicsQuery.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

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
    // The two filter bits make the kit call CastFilter's preFilter and postFilter. Without them
    // the layer, trigger and start-inside rules would be skipped silently.
    constexpr uint32_t kRayQueryFlags =
        kit3d::kQueryStatic | kit3d::kQueryDynamic | kit3d::kQueryPrefilter | kit3d::kQueryPostfilter;
    // A touch buffer of this many kit hits per batch.
    constexpr uint32_t kTouchBatch = 128;

    // The backface setting is read on each call, so a change takes effect with the next query.
    // With no manager, the mesh-both-sides flag stays off.
    uint32_t RayHitFlags()
    {
        const PhysicsManager* manager = GetPhysicsManagerPtr();
        return kRayHitFlags | (manager != nullptr && manager->m_QueriesHitBackfaces ? kit3d::kHitMeshBothSides : 0u);
    }

    // The scene of a handle, transforms synchronised; null for none.
    PhysicsSceneData* QueryScene(PhysicsSceneHandle handle)
    {
        // The handle is checked before the sync, so a query on a missing scene returns without
        // synchronising anything.
        PhysicsSceneData* scene = PhysicsManager::GetPhysicsScene(handle);
        if (scene == nullptr || scene->m_KitScene == nullptr)
            return nullptr;
        // Transforms moved since the last sync must reach the kit before the query runs, or it
        // would test shapes at their old poses.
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
        // The array is held by reference and appended to, so it must outlive the callback and
        // keeps whatever it already held.
        explicit QueryAllHits(dynamic_array<RaycastHit>& out) : HitCallback(m_Buffer, kTouchBatch), m_Out(out) {}
        bool processTouches(const kit3d::RaycastHit* buffer, uint32_t count) override
        {
            Append(buffer, count);
            // True asks the kit for further batches; this collector has no upper limit.
            return true;
        }
        void finalizeQuery() override
        {
            // Touches still in the base's buffer at the end are converted here. The count is then
            // zeroed so that the same touches cannot be taken a second time.
            Append(touches, nbTouches);
            nbTouches = 0;
        }

    private:
        void Append(const kit3d::RaycastHit* buffer, uint32_t count)
        {
            for (uint32_t i = 0; i < count; ++i)
            {
                RaycastHit hit;
                // Kit hits are converted at once because m_Buffer is reused for the next batch.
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
        // The caller owns the output array, which must have room for capacity hits. Entries from
        // Count() onwards are left untouched.
        QueryHitsIntoBuffer(RaycastHit* out, int32_t capacity) : HitCallback(m_Buffer, kTouchBatch), m_Out(out), m_Capacity(capacity)
        {
        }
        bool processTouches(const kit3d::RaycastHit* buffer, uint32_t count) override { return Append(buffer, count); }
        void finalizeQuery() override
        {
            // The return value can be ignored here: Append checks the capacity itself, so a late
            // batch cannot write past the end.
            Append(touches, nbTouches);
            nbTouches = 0;
        }
        int32_t Count() const { return m_Count; }

    private:
        bool Append(const kit3d::RaycastHit* buffer, uint32_t count)
        {
            // With a capacity of 200 and two full batches, the first stores 128 and returns true;
            // the second stores 72, reaches 200 and returns false, which ends the query. A batch
            // that fills the array exactly also returns false.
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
            // Shapes without a collider in userData are passed over. The cast to OverlapHit holds
            // only while this filter is used with overlap queries.
            if (hit.shape != nullptr && hit.shape->userData != nullptr)
                m_Receiver.OnOverlap(*static_cast<Collider*>(hit.shape->userData), static_cast<const kit3d::OverlapHit&>(hit));
            // Rejecting the shape after reporting it keeps the hit buffer empty, so the number of
            // overlaps is not bound by the buffer's size.
            return kit3d::QueryHitType::kNone;
        }

    private:
        OverlapReceiver& m_Receiver;
    };
}

// Turns the per-call trigger choice into a yes or no: 1 excludes triggers, 2 includes them, and
// any other value follows the manager's setting. With no manager that last case excludes them.
bool ResolveHitTriggers(int32_t triggerInteraction)
{
    if (triggerInteraction == 1)
        return false;
    if (triggerInteraction == 2)
        return true;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr && manager->m_QueriesHitTriggers;
}

// Each test can only reject; a shape that passes them all gets m_Kind, which decides whether the
// query treats it as a block or a touch.
kit3d::QueryHitType CastFilter::preFilter(const kit3d::FilterData& filterData, const kit3d::Shape* shape,
                                          const kit3d::RigidActor* actor, uint32_t& hitFlags)
{
    (void)hitFlags;
    if (m_SkipActor != nullptr && actor == m_SkipActor)
        return kit3d::QueryHitType::kNone;
    // Trigger shapes are dropped here unless the caller, through ResolveHitTriggers, asked for
    // them.
    if ((shape->getFlags() & kit3d::kShapeTrigger) != 0 && !m_HitTriggers)
        return kit3d::QueryHitType::kNone;
    // A non-null userData on an actor is taken to be its Rigidbody. An actor without one passes
    // this test, since there is no body whose detection could be off.
    if (actor != nullptr && actor->userData != nullptr && !static_cast<const Rigidbody*>(actor->userData)->GetDetectCollisions())
        return kit3d::QueryHitType::kNone;
    const kit3d::FilterData shapeData = shape->getQueryFilterData();
    if (PhysicsManager::GetIgnoreCollision(filterData, shapeData))
        return kit3d::QueryHitType::kNone;
    // The low five bits of word0 select the mask bit. For word0 = 37, 37 & 31 is 5, so the shape
    // passes only if bit 5 (value 32) is set in the mask. The unsigned cast and 1u keep bit 31
    // usable.
    if ((static_cast<uint32_t>(m_LayerMask) & (1u << (shapeData.word0 & 31))) == 0)
        return kit3d::QueryHitType::kNone;
    return m_Kind;
}

// Drops hits at distance zero, that is, shapes the ray already starts in. The cast needs a hit
// that carries a distance, so overlap queries must override this method or leave the post-filter
// flag off.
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
        // The kit is given a finite length: infinity becomes the largest float. Other values pass
        // through unchanged, negative ones included.
        if (maxDistance == std::numeric_limits<float>::infinity())
            return std::numeric_limits<float>::max();
        return maxDistance;
    }

    // Fills every field of the result, so a reused hit keeps nothing from an earlier query. The
    // collider is stored as an instance ID, with 0 when the shape carries none.
    void ConvertRaycastHit(const kit3d::RaycastHit& kitHit, RaycastHit& hit)
    {
        const Collider* collider = kitHit.shape != nullptr ? static_cast<const Collider*>(kitHit.shape->userData) : nullptr;
        hit.collider = collider != nullptr ? collider->GetInstanceID() : 0;
        hit.point = EngineVector(kitHit.position);
        hit.normal = EngineVector(kitHit.normal);
        hit.distance = kitHit.distance;
        // Stays -1 for every shape that is not a triangle mesh, and for a mesh whose reported face
        // is out of range.
        hit.faceIndex = -1;
        if (kitHit.shape != nullptr && kitHit.shape->getGeometryType() == kit3d::GeometryType::kTriangleMesh)
        {
            const kit3d::TriangleMesh* mesh = kitHit.shape->getGeometry().triangles.triangleMesh;
            // The kit numbers triangles in its own order, so the remap table is needed to get back
            // to the index in the source mesh. The range test comes first because the face index
            // is used to read that table.
            if (mesh != nullptr && kitHit.faceIndex < mesh->getNbTriangles())
                hit.faceIndex = static_cast<int32_t>(mesh->getTrianglesRemap()[kitHit.faceIndex]);
        }
        hit.u = kitHit.u;
        hit.v = kitHit.v;
    }

    // Answers only whether something is in the way. The any-hit flag lets the kit stop at the
    // first accepted shape, which need not be the nearest one.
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

    // Finds the nearest hit: marking shapes as blocks makes the kit keep just the closest in
    // buffer.block. When the result is false, hit is left as the caller passed it.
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
        // Touches do not stop the ray, so shapes behind the first one are reported too. With
        // kCastBlock here the callback would receive no touches.
        CastFilter filter(kCastTouch, layerMask, ResolveHitTriggers(triggerInteraction));
        kit3d::QueryFilterData data;
        data.flags = kRayQueryFlags;
        // Hits are gathered in temporary memory and copied over after the query, so the caller's
        // array is not touched while the kit is running.
        dynamic_array<RaycastHit> collected(kMemTempAlloc);
        collected.reserve(kTouchBatch);
        QueryAllHits callback(collected);
        scene->m_KitScene->raycast(KitVector(ray.origin), KitVector(ray.direction), ClampDistance(maxDistance), callback,
                                   RayHitFlags(), data, &filter);
        // Appends without clearing and without sorting; a caller that needs the hits by distance
        // must sort them.
        for (const RaycastHit& hit : collected)
            hits.push_back(hit);
    }

    int32_t RaycastNonAlloc(PhysicsSceneHandle handle, const Ray& ray, RaycastHit* hits, int32_t capacity,
                            int32_t layerMask, int32_t triggerInteraction, float maxDistance)
    {
        // Returns before the scene is fetched, so an empty buffer costs no sync and hits may then
        // be null.
        if (capacity <= 0)
            return 0;
        PhysicsSceneData* scene = QueryScene(handle);
        if (scene == nullptr)
            return 0;
        CastFilter filter(kCastTouch, layerMask, ResolveHitTriggers(triggerInteraction));
        kit3d::QueryFilterData data;
        data.flags = kRayQueryFlags;
        QueryHitsIntoBuffer callback(hits, capacity);
        // When there are more hits than room, those kept are the first the kit reports, not
        // necessarily the nearest.
        scene->m_KitScene->raycast(KitVector(ray.origin), KitVector(ray.direction), ClampDistance(maxDistance), callback,
                                   RayHitFlags(), data, &filter);
        return callback.Count();
    }

    // The box is given by half extents, so a box 2 units wide has 1 on that axis. The receiver is
    // called from inside overlap() and the function itself returns nothing.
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
        // One slot is enough because the collector accepts no hit into the buffer.
        kit3d::HitBuffer<kit3d::OverlapHit, 1> buffer;
        kit3d::BoxGeometry box;
        box.halfExtents = KitVector(halfExtents);
        kit3d::Pose pose;
        pose.p = KitVector(centre);
        pose.q = kit3d::Quat{rotation.x, rotation.y, rotation.z, rotation.w};
        scene->m_KitScene->overlap(kit3d::Geometry::Box(box), pose, buffer, data, &collector);
    }
}

// Returns the given point itself whenever no answer can be computed: unsupported type, no shape or
// no transform. Only the unsupported type is logged, so a caller cannot tell the other cases from
// a point inside the collider.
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
    // Must come before the transform and the shape's geometry are read, so that both describe the
    // same state.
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
        // The centre is in local space, so it is scaled along the local axes first and rotated
        // afterwards. With a non-uniform scale, the reverse order would place the box elsewhere.
        offset = RotateVectorByQuat(rotation, Vector3f(centre.x * scale.x, centre.y * scale.y, centre.z * scale.z));
    }
    kit3d::Pose pose;
    // The shape may need a different rotation from the transform's, so it gets its own value; the
    // offset above keeps the plain transform rotation.
    const Quaternionf shapeRotation = ClosestPointRotation(rotation);
    pose.q = kit3d::Quat{shapeRotation.x, shapeRotation.y, shapeRotation.z, shapeRotation.w};
    pose.p = KitVector(transform->GetPosition() + offset);
    kit3d::Vec3 closest;
    const float squared = kit3d::GeometryQuery::pointDistance(KitVector(point), m_Shape->getGeometry(), pose, &closest);
    // For a box reaching from -1 to 1 at the origin, the point (3, 0, 0) gives a squared distance
    // of 4 and the result (1, 0, 0). The point (0.5, 0, 0) gives 0 and comes back unchanged,
    // without closest being read.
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
    // One reservation for the old and new hits together avoids repeated growth while they are
    // appended.
    hits.reserve(hits.size() + found.size());
    for (const RaycastHit& hit : found)
        hits.push_back(hit);
}

// Looks the collider up by ID rather than by pointer, so a hit whose collider has since been
// destroyed gives null. An ID that now belongs to another kind of object is rejected by the type
// test.
GameObject* PhysXRaycast::GetHitGameObject(const RaycastHit& hit)
{
    Object* object = hit.collider != 0 ? FindObjectInRegistry(hit.collider) : nullptr;
    if (object == nullptr || !object->Is<Collider>())
        return nullptr;
    Collider* collider = static_cast<Collider*>(object);
    // The body's object wins over the collider's own, so hits on several child colliders of one
    // body all give the same object.
    if (Rigidbody* body = collider->GetAttachedRigidbody())
        return body->GetGameObjectPtr();
    return collider->GetGameObjectPtr();
}

// Particle collisions -----------------------------------------------------------

namespace
{
    // Around particle boxes and candidate bounds.
    constexpr float kParticleQueryMargin = 1e-5f;

    // Borrowed kit pointers plus the world pose and bounds worked out from them. Candidates live
    // only for one call, because the pose goes stale as soon as the actor moves.
    struct ParticleCandidate
    {
        kit3d::RigidActor* actor = nullptr;
        kit3d::Shape* shape = nullptr;
        kit3d::Pose pose;
        kit3d::Bounds3 bounds;
    };

    kit3d::Bounds3 GrownBounds(kit3d::Bounds3 bounds, float by)
    {
        bounds.minimum = kit3d::Vec3{bounds.minimum.x - by, bounds.minimum.y - by, bounds.minimum.z - by};
        bounds.maximum = kit3d::Vec3{bounds.maximum.x + by, bounds.maximum.y + by, bounds.maximum.z + by};
        return bounds;
    }

    // Bounds that merely share a face count as touching: a box ending at x = 1 and one starting at
    // x = 1 give true.
    bool ParticleBoundsTouch(const kit3d::Bounds3& a, const kit3d::Bounds3& b)
    {
        return a.minimum.x <= b.maximum.x && b.minimum.x <= a.maximum.x && a.minimum.y <= b.maximum.y &&
               b.minimum.y <= a.maximum.y && a.minimum.z <= b.maximum.z && b.minimum.z <= a.maximum.z;
    }

    // The segment box of one lane, grown by its radius.
    kit3d::Bounds3 LaneBounds(const Vector3f& from, const Vector3f& to, float radius)
    {
        kit3d::Bounds3 bounds;
        // Min and max are taken per axis because a particle can move either way. From x = 2 to x =
        // -1 with radius 0.5, the box spans -1.5 to 2.5.
        bounds.minimum = kit3d::Vec3{std::min(from.x, to.x) - radius, std::min(from.y, to.y) - radius, std::min(from.z, to.z) - radius};
        bounds.maximum = kit3d::Vec3{std::max(from.x, to.x) + radius, std::max(from.y, to.y) + radius, std::max(from.z, to.z) + radius};
        return bounds;
    }

    // Serves both block types, which share the field names read here. All lanes count, so a lane
    // that is skipped later can only make the box larger.
    template<class Block>
    kit3d::Bounds3 BlockBounds(const Block& block, int lanes)
    {
        kit3d::Bounds3 bounds;
        // Starting with the box inside out lets the first lane replace both corners. With zero
        // lanes the box stays inverted and touches no ordinary box.
        bounds.minimum = kit3d::Vec3{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
        bounds.maximum = kit3d::Vec3{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
        for (int l = 0; l < lanes; ++l)
        {
            const kit3d::Bounds3 lane = LaneBounds(Vector3f(block.previousX[l], block.previousY[l], block.previousZ[l]),
                                                   Vector3f(block.currentX[l], block.currentY[l], block.currentZ[l]), block.radii[l]);
            bounds.minimum = kit3d::Vec3{std::min(bounds.minimum.x, lane.minimum.x), std::min(bounds.minimum.y, lane.minimum.y),
                                         std::min(bounds.minimum.z, lane.minimum.z)};
            bounds.maximum = kit3d::Vec3{std::max(bounds.maximum.x, lane.maximum.x), std::max(bounds.maximum.y, lane.maximum.y),
                                         std::max(bounds.maximum.z, lane.maximum.z)};
        }
        return bounds;
    }

    // Collects candidate shapes in its pre-filter and keeps no hit, so no
    // narrow phase runs; a full list drops further candidates.
    class CollectBroadphaseTerrain : public CastFilter
    {
    public:
        CollectBroadphaseTerrain(int32_t layerMask, int capacity, std::vector<ParticleCandidate>& out)
            : CastFilter(kCastTouch, layerMask, ResolveHitTriggers(0)), m_Capacity(capacity), m_Out(out)
        {
        }
        kit3d::QueryHitType preFilter(const kit3d::FilterData& filterData, const kit3d::Shape* shape, const kit3d::RigidActor* actor,
                                      uint32_t& hitFlags) override
        {
            // The filter runs before the capacity test, so rejected shapes use up no place in the
            // list.
            if (CastFilter::preFilter(filterData, shape, actor, hitFlags) != kit3d::QueryHitType::kNone &&
                static_cast<int>(m_Out.size()) < m_Capacity)
            {
                ParticleCandidate candidate;
                // Only the pointers are stored here; pose and bounds are filled in by the caller
                // once the overlap has finished.
                candidate.actor = const_cast<kit3d::RigidActor*>(actor);
                candidate.shape = const_cast<kit3d::Shape*>(shape);
                m_Out.push_back(candidate);
            }
            return kit3d::QueryHitType::kNone;
        }

    private:
        int m_Capacity;
        std::vector<ParticleCandidate>& m_Out;
    };

    struct ParticleSweepResult
    {
        Collider* collider = nullptr;
        Vector3f point;
        Vector3f normal;
    };

    // The closest accepted hit of one particle's shrunken sphere.
    bool SweepParticleClosest(const Vector3f& from, const Vector3f& to, float radius, const Vector3f& direction,
                              const std::vector<ParticleCandidate>& candidates, ParticleSweepResult& result)
    {
        // The sphere is shrunk by a skin and the sweep lengthened by the same amount. For radius 1
        // the skin is 0.151, the swept sphere 0.849, and a path of 2 is swept over 2.151. The
        // lower limit keeps the sphere's size positive for particles of radius zero.
        const float skin = 0.151f * radius;
        const float sphere = std::max(radius - skin, 1e-6f);
        const float length = Magnitude(to - from) + skin;
        const kit3d::Bounds3 segment = LaneBounds(from, to, radius);
        float best = std::numeric_limits<float>::infinity();
        bool found = false;
        for (const ParticleCandidate& candidate : candidates)
        {
            // The cheap box test uses the full radius and spares the sweep for candidates nowhere
            // near this particle.
            if (!ParticleBoundsTouch(candidate.bounds, segment))
                continue;
            kit3d::RaycastHit hit;
            if (!kit3d::GeometryQuery::sweepSphere(KitVector(from), sphere, KitVector(direction), length,
                                                   candidate.shape->getGeometry(), candidate.pose, hit))
                continue;
            kit3d::Vec3 normal = hit.normal;
            // If the sweep gives no usable normal, one is built pointing from the centre of the
            // candidate's bounds to the hit. When the two nearly coincide there is no direction to
            // take, so +Z is used.
            if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z))
            {
                const kit3d::Vec3 centre{(candidate.bounds.minimum.x + candidate.bounds.maximum.x) * 0.5f,
                                         (candidate.bounds.minimum.y + candidate.bounds.maximum.y) * 0.5f,
                                         (candidate.bounds.minimum.z + candidate.bounds.maximum.z) * 0.5f};
                const Vector3f away(hit.position.x - centre.x, hit.position.y - centre.y, hit.position.z - centre.z);
                const float l = Magnitude(away);
                normal = l > 1e-5f ? KitVector(away / l) : kit3d::Vec3{0, 0, 1};
            }
            // Taking the skin off again gives the travel at which the full-size particle would
            // touch head-on. For radius 1 and a sweep distance of 1.0, d is 0.849. It goes
            // negative when the contact lies within the skin at the start.
            const float d = hit.distance - skin;
            if (d >= best)
                continue;
            auto* collider = static_cast<Collider*>(candidate.shape->userData);
            // A rejected collider leaves best unchanged, so a trigger in front does not hide the
            // solid shape behind it.
            if (collider == nullptr || (collider->SupportsIsTrigger() && collider->GetIsTrigger()))
                continue;
            result.collider = collider;
            result.normal = EngineVector(normal);
            if (hit.distance > 0.0f)
            {
                // This is the particle's centre at contact, not the spot on the surface.
                result.point = from + direction * d;
                best = d;
                found = true;
                continue;
            }
            // Started inside: the place of contact, the normal as found.
            result.point = EngineVector(hit.position);
            found = true;
            // Nothing can be nearer than a shape the particle starts in, so this result replaces
            // any found before and the search ends.
            break;
        }
        return found;
    }
}

// Appends to hits and forces without clearing them. Transforms are not synchronised here, so the
// collision is tested against the scene as the last sync left it.
void PhysXRaycast::ParticleWorldCollision(int sceneHandle, const float step[4], const ParticleWorldCollisionBlock* blocks, int blockCount,
                                          int particleLimit, const ParticleCollisionParams& params,
                                          dynamic_array<ParticleCollisionHit>& hits, dynamic_array<ParticleCollisionForce>& forces)
{
    PhysicsSceneData* scene = PhysicsManager::GetPhysicsScene(sceneHandle);
    // The block checks must precede the first read of blocks[0]. A shape limit of zero or less
    // means no collision at all.
    if (scene == nullptr || scene->m_KitScene == nullptr || params.maxCollisionShapes <= 0 || blocks == nullptr || blockCount <= 0)
        return;
    float largest = 0.0f;
    kit3d::Bounds3 batch = BlockBounds(blocks[0], 4);
    for (int b = 0; b < blockCount; ++b)
    {
        const kit3d::Bounds3 bounds = BlockBounds(blocks[b], 4);
        batch.minimum = kit3d::Vec3{std::min(batch.minimum.x, bounds.minimum.x), std::min(batch.minimum.y, bounds.minimum.y),
                                    std::min(batch.minimum.z, bounds.minimum.z)};
        batch.maximum = kit3d::Vec3{std::max(batch.maximum.x, bounds.maximum.x), std::max(batch.maximum.y, bounds.maximum.y),
                                    std::max(batch.maximum.z, bounds.maximum.z)};
        for (float r : blocks[b].radii)
            largest = std::max(largest, r);
    }
    // The margin gives the query box some thickness even when all the particles are at rest in one
    // plane with radius zero.
    batch = GrownBounds(batch, kParticleQueryMargin);
    std::vector<ParticleCandidate> candidates;
    CollectBroadphaseTerrain collector(static_cast<int32_t>(params.collidesWith), params.maxCollisionShapes, candidates);
    kit3d::QueryFilterData data;
    // Static shapes are always considered, dynamic ones on request. The post-filter stays off,
    // since CastFilter's version expects a ray hit.
    data.flags = kit3d::kQueryStatic | kit3d::kQueryPrefilter | (params.collidesWithDynamic != 0 ? kit3d::kQueryDynamic : 0u);
    kit3d::HitBuffer<kit3d::OverlapHit> buffer;
    kit3d::BoxGeometry box;
    box.halfExtents = kit3d::Vec3{(batch.maximum.x - batch.minimum.x) * 0.5f, (batch.maximum.y - batch.minimum.y) * 0.5f,
                                  (batch.maximum.z - batch.minimum.z) * 0.5f};
    kit3d::Pose centre;
    centre.p = kit3d::Vec3{(batch.maximum.x + batch.minimum.x) * 0.5f, (batch.maximum.y + batch.minimum.y) * 0.5f,
                           (batch.maximum.z + batch.minimum.z) * 0.5f};
    // One overlap serves the whole batch. Its results arrive in candidates through the pre-filter,
    // and buffer is not read.
    scene->m_KitScene->overlap(kit3d::Geometry::Box(box), centre, buffer, data, &collector);
    if (candidates.empty())
        return;
    for (ParticleCandidate& candidate : candidates)
    {
        // The shape's local pose is relative to its actor, so the actor's pose goes first. Doing
        // this once per candidate saves repeating it for every particle.
        candidate.pose = kit3d::Multiply(candidate.actor->getGlobalPose(), candidate.shape->getLocalPose());
        candidate.bounds = GrownBounds(kit3d::GeometryQuery::getWorldBounds(candidate.shape->getGeometry(), candidate.pose),
                                       kParticleQueryMargin);
    }
    // Without a step array the time step is 0, which still reports hits but rules out forces
    // below.
    const float timeStep = step != nullptr ? step[0] : 0.0f;
    for (int b = 0; b < blockCount; ++b)
    {
        const ParticleWorldCollisionBlock& block = blocks[b];
        const kit3d::Bounds3 swept = BlockBounds(block, 4);
        bool touches = false;
        for (const ParticleCandidate& candidate : candidates)
            touches = touches || ParticleBoundsTouch(candidate.bounds, swept);
        // A block whose swept box meets no candidate skips all four lanes.
        if (!touches)
            continue;
        for (int l = 0; l < 4; ++l)
        {
            if (block.indices[l] >= particleLimit)
                continue;
            const Vector3f from(block.previousX[l], block.previousY[l], block.previousZ[l]);
            const Vector3f to(block.currentX[l], block.currentY[l], block.currentZ[l]);
            const Vector3f path = to - from;
            const float length = Magnitude(path);
            // Dividing by a length near zero would give a wild direction. The zero vector leaves a
            // resting particle's contact point at its start when the hit distance is positive.
            const Vector3f direction = length > 1e-6f ? path / length : Vector3f(0.0f, 0.0f, 0.0f);
            ParticleSweepResult result;
            if (!SweepParticleClosest(from, to, block.radii[l], direction, candidates, result))
                continue;
            Rigidbody* body = result.collider->GetAttachedRigidbody();
            ParticleCollisionHit hit;
            hit.particleIndex = block.indices[l];
            hit.start[0] = from.x, hit.start[1] = from.y, hit.start[2] = from.z;
            hit.direction[0] = direction.x, hit.direction[1] = direction.y, hit.direction[2] = direction.z;
            hit.normal[0] = result.normal.x, hit.normal[1] = result.normal.y, hit.normal[2] = result.normal.z;
            hit.position[0] = result.point.x, hit.position[1] = result.point.y, hit.position[2] = result.point.z;
            hit.colliderInstanceID = result.collider->GetInstanceID();
            // Without a body the collider's ID is repeated, so two equal IDs mean that no
            // rigidbody was hit.
            hit.bodyInstanceID = body != nullptr ? body->GetInstanceID() : result.collider->GetInstanceID();
            hits.push_back(hit);
            // The hit is already recorded at this point; only the force is skipped. Writing the
            // tests as "not greater than zero" also turns away NaN.
            if (!IsPlayMode() || body == nullptr || body->GetIsKinematic() || !(params.colliderForce > 0.0f) || !(timeStep > 0.0f))
                continue;
            const Vector3f velocity = path / timeStep;
            const float speed = Magnitude(velocity);
            const Vector3f unit = speed > 0.0f ? velocity / speed : Vector3f(0.0f, 0.0f, 0.0f);
            float magnitude = params.colliderForce;
            // A head-on hit keeps the full force, one at 60 degrees to the normal keeps half, and
            // a particle moving away from the surface gives none.
            if (params.multiplyColliderForceByCollisionAngle != 0)
                magnitude *= std::max(0.0f, -Dot(unit, result.normal));
            if (params.multiplyColliderForceByParticleSpeed != 0)
                magnitude *= speed;
            if (params.multiplyColliderForceByParticleSize != 0)
                magnitude *= 4.1887903f * block.radii[l] * block.radii[l] * block.radii[l];
            ParticleCollisionForce force;
            const Vector3f push = unit * magnitude;
            force.force[0] = push.x, force.force[1] = push.y, force.force[2] = push.z;
            force.point[0] = result.point.x, force.point[1] = result.point.y, force.point[2] = result.point.z;
            // The body is kept as a plain pointer, so the list must be applied while that body
            // still exists.
            force.rigidbody = body;
            forces.push_back(force);
        }
    }
}

// Changes bodies, so it is kept apart from the collision pass, which only reads the scene and
// fills the list.
void PhysXRaycast::ApplyParticleForces(const dynamic_array<ParticleCollisionForce>& forces)
{
    for (const ParticleCollisionForce& force : forces)
    {
        auto* body = static_cast<Rigidbody*>(force.rigidbody);
        if (body == nullptr || (force.force[0] == 0.0f && force.force[1] == 0.0f && force.force[2] == 0.0f))
            continue;
        if (PhysicsManager* manager = GetPhysicsManagerPtr())
        {
            // Pending jobs must finish before a body is changed, and the sync then brings its pose
            // up to date. Both come after the zero-force test, so empty entries do not trigger
            // them.
            manager->CompletePendingJobs();
            manager->AutoSyncTransforms();
        }
        // Tested again because the body may have become kinematic since the force was recorded.
        if (body->GetIsKinematic())
            continue;
        // The kit pushes through the centre of mass (no force at a point).
        body->AddForce(Vector3f(force.force[0], force.force[1], force.force[2]), 0);
    }
}

// Marks each lane 1 if its particle meets one of the given colliders and 0 otherwise. The
// colliders come from the caller's list instead of a scene query, so no layer or trigger filter
// applies.
void PhysXRaycast::ParticleColliderOverlap(ParticleColliderTestBlock* blocks, int blockCount, Vezoz::Component* const* colliders,
                                           int colliderCount)
{
    if (blocks == nullptr || blockCount <= 0)
        return;
    std::vector<ParticleCandidate> candidates;
    kit3d::Bounds3 batch = BlockBounds(blocks[0], 4);
    for (int b = 1; b < blockCount; ++b)
    {
        const kit3d::Bounds3 bounds = BlockBounds(blocks[b], 4);
        batch.minimum = kit3d::Vec3{std::min(batch.minimum.x, bounds.minimum.x), std::min(batch.minimum.y, bounds.minimum.y),
                                    std::min(batch.minimum.z, bounds.minimum.z)};
        batch.maximum = kit3d::Vec3{std::max(batch.maximum.x, bounds.maximum.x), std::max(batch.maximum.y, bounds.maximum.y),
                                    std::max(batch.maximum.z, bounds.maximum.z)};
    }
    batch = GrownBounds(batch, kParticleQueryMargin);
    for (int c = 0; c < colliderCount; ++c)
    {
        Vezoz::Component* component = colliders[c];
        if (component == nullptr || !component->Is<Collider>())
            continue;
        auto* collider = static_cast<Collider*>(component);
        kit3d::Shape* shape = collider->GetShape();
        GameObject* go = collider->GetGameObjectPtr();
        // A shape needs an actor for its world pose, and colliders on inactive objects are left
        // out. Skipped entries simply count as not touched.
        if (shape == nullptr || shape->getActor() == nullptr || go == nullptr || !go->IsActiveInHierarchy())
            continue;
        ParticleCandidate candidate;
        candidate.actor = shape->getActor();
        candidate.shape = shape;
        candidate.pose = kit3d::Multiply(candidate.actor->getGlobalPose(), shape->getLocalPose());
        candidate.bounds = GrownBounds(kit3d::GeometryQuery::getWorldBounds(shape->getGeometry(), candidate.pose), kParticleQueryMargin);
        // Colliders outside the bounds of the whole batch are dropped here, which shortens the
        // list every lane has to walk.
        if (ParticleBoundsTouch(candidate.bounds, batch))
            candidates.push_back(candidate);
    }
    for (int b = 0; b < blockCount; ++b)
    {
        ParticleColliderTestBlock& block = blocks[b];
        const kit3d::Bounds3 swept = BlockBounds(block, 4);
        bool touches = false;
        for (const ParticleCandidate& candidate : candidates)
            touches = touches || ParticleBoundsTouch(candidate.bounds, swept);
        for (int l = 0; l < 4; ++l)
        {
            // Cleared before any skip, so no result from an earlier call survives, even when the
            // candidate list is empty.
            block.results[l] = 0;
            if (!touches)
                continue;
            const Vector3f from(block.previousX[l], block.previousY[l], block.previousZ[l]);
            const Vector3f to(block.currentX[l], block.currentY[l], block.currentZ[l]);
            const float length = Magnitude(to - from);
            // A resting particle has no direction of its own, so up stands in as a unit vector.
            // With a length near zero the sweep then amounts to an overlap test at the particle's
            // position.
            const Vector3f direction = length > 1e-6f ? (to - from) / length : Vector3f(0.0f, 1.0f, 0.0f);
            const kit3d::Bounds3 segment = LaneBounds(from, to, block.radii[l]);
            for (const ParticleCandidate& candidate : candidates)
            {
                kit3d::RaycastHit hit;
                if (ParticleBoundsTouch(candidate.bounds, segment) &&
                    kit3d::GeometryQuery::sweepSphere(KitVector(from), block.radii[l], KitVector(direction), length,
                                                      candidate.shape->getGeometry(), candidate.pose, hit))
                {
                    block.results[l] = 1;
                    // One contact settles the lane, so the remaining candidates need no sweep.
                    break;
                }
            }
        }
    }
}
