#pragma once

// Scene queries of the 3D physics world: ray casts (any hit, closest hit,
// all hits, hits into a caller's buffer) and the box overlap of the module
// interface. Every query selects shapes with one filter, CastFilter, which
// applies the layer mask, the trigger setting, the bodies' detect-collisions
// flag and the colliders' ignore pairs; a hit at distance 0 (a ray that
// starts inside a shape) is dropped.

#include <cstdint>

#include "Platform/Physics3D/Kit3D.h"
#include "Runtime/BaseClasses/RaycastHit.h"
#include "Runtime/Dynamics/Public/PhysicsSceneHandle.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/DynamicArray.h"

class Collider;
class PhysicsSceneData;

// The kit's closest-hit and any-hit answer, and the all-hits one.
constexpr kit3d::QueryHitType kCastBlock = kit3d::QueryHitType::kBlock;
constexpr kit3d::QueryHitType kCastTouch = kit3d::QueryHitType::kTouch;

// 0 follows the manager's queries-hit-triggers setting (as does any value
// outside 0..2), 1 ignores triggers, 2 reports them.
bool ResolveHitTriggers(int32_t triggerInteraction);

class CastFilter : public kit3d::QueryFilterCallback
{
public:
    CastFilter(kit3d::QueryHitType kind, int32_t layerMask, bool hitTriggers)
        : m_Kind(kind), m_LayerMask(layerMask), m_HitTriggers(hitTriggers)
    {
    }
    kit3d::QueryHitType preFilter(const kit3d::FilterData& filterData, const kit3d::Shape* shape,
                                  const kit3d::RigidActor* actor, uint32_t& hitFlags) override;
    // Ray hits only: one at distance 0 or less is dropped.
    kit3d::QueryHitType postFilter(const kit3d::FilterData& filterData, const kit3d::QueryHit& hit) override;

protected:
    kit3d::QueryHitType m_Kind;
    const kit3d::RigidActor* m_SkipActor = nullptr;
    int32_t m_LayerMask;
    bool m_HitTriggers;
};

// What the box overlap hands each overlapping shape to.
class OverlapReceiver
{
public:
    virtual ~OverlapReceiver() {}
    virtual void OnOverlap(Collider& collider, const kit3d::OverlapHit& hit) = 0;
};

namespace PhysicsQuery
{
    // A distance of +infinity counts as the largest float.
    float ClampDistance(float maxDistance);
    // The hit record of a kit hit.
    void ConvertRaycastHit(const kit3d::RaycastHit& kitHit, RaycastHit& hit);

    bool RaycastTest(PhysicsSceneHandle scene, const Ray& ray, int32_t layerMask, int32_t triggerInteraction,
                     float maxDistance);
    // The closest hit; the output is left alone without one.
    bool Raycast(PhysicsSceneHandle scene, const Ray& ray, RaycastHit& hit, int32_t layerMask,
                 int32_t triggerInteraction, float maxDistance);
    // Every hit, one per shape, in the order the kit finds them (appended).
    void RaycastAll(PhysicsSceneHandle scene, const Ray& ray, int32_t layerMask, int32_t triggerInteraction,
                    float maxDistance, dynamic_array<RaycastHit>& hits);
    // At most the buffer's capacity of hits; the query stops when it is full.
    int32_t RaycastNonAlloc(PhysicsSceneHandle scene, const Ray& ray, RaycastHit* hits, int32_t capacity,
                            int32_t layerMask, int32_t triggerInteraction, float maxDistance);
    void OverlapBoxToCallback(PhysicsSceneHandle scene, const Vector3f& centre, const Vector3f& halfExtents,
                              const Quaternionf& rotation, int32_t layerMask, int32_t triggerInteraction,
                              OverlapReceiver& receiver);
}
