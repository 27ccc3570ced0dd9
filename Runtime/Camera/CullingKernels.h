#pragma once

// The inner loops of renderer culling: filters that compact an index list in
// place (keeping order) or build one from a block of renderers, by the
// renderer's scene node, its world box and the culling parameters. Pure
// functions: many run at once, one block per job.

#include <cmath>
#include <cstdint>

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"

struct CullIndexList
{
    int32_t* indices = nullptr;
    int32_t count = 0;
};

// What the shadow filters read of the camera's shadow set-up.
struct ShadowCasterFilter
{
    const float* layerShadowDistances = nullptr;
    uint32_t layerMask = 0xFFFFFFFFu;
    bool excludeLightmapped = false;
    bool sphericalDistances = false;
    Vector3f cameraPosition = Vector3f(0, 0, 0);
    Vector3f cameraPlaneNormal = Vector3f(0, 0, 1);
    float cameraPlaneDistance = 0.0f;
};

// A single plane, or a sphere when spherical is set.
struct ShadowDistanceRecord
{
    Plane plane;
    Vector3f center = Vector3f(0, 0, 0);
    float radius = 0.0f;
    float radiusSquared = 0.0f;
    bool spherical = false;
};

inline uint32_t GetNodeShadowCastingMode(const RendererSceneNode& node) { return node.bits >> kSceneNodeShadowCastingShift; }

bool IsNodeCullable(const RendererSceneNode& node, const RendererCullingParameters& parameters);
bool PassesLayerCullDistance(const RendererSceneNode& node, const AABB& box, const RendererCullingParameters& parameters);
bool IsNodeVisibleByLayer(const RendererSceneNode& node, const AABB& box, const RendererCullingParameters& parameters);
void FilterByLayerCullDistance(const RendererCullingParameters& parameters, const RendererSceneNode* nodes,
                               const AABB* boxes, CullIndexList& list);
void FilterByNodeAndLayerDistance(const RendererCullingParameters& parameters, const RendererSceneNode* nodes,
                                  const AABB* boxes, CullIndexList& list);
// Also drops shadows-only renderers.
void FilterViewNodes(const RendererCullingParameters& parameters, const RendererSceneNode* nodes, const AABB* boxes,
                     CullIndexList& list);
void CollectCullableNodes(const RendererCullingParameters& parameters, const RendererSceneNode* nodes, int32_t first,
                          int32_t end, CullIndexList& out);
// Keeps the nodes whose flag byte is set; appends the others to `second`.
void SplitByNodeFlag(const RendererSceneNode* nodes, CullIndexList& list, CullIndexList& second);
void FilterByOptimizedPlanes(const PlanesFourWide* groups, int32_t paddedCount, const AABB* boxes, CullIndexList& list);
// Builds the list from [first, end) against the parameters' planes (at most
// 12), with the layer cull mode of the parameters.
void CullNodesAgainstPlanes(CullIndexList& out, const RendererCullingParameters& parameters,
                            const RendererSceneNode* nodes, const AABB* boxes, int32_t first, int32_t end);
bool IsShadowCasterCandidate(const ShadowCasterFilter& filter, const RendererSceneNode& node, const AABB& box);
void FilterShadowCasters(CullIndexList& list, const RendererSceneNode* nodes, const AABB* boxes,
                         const ShadowCasterFilter& filter);
void FilterShadowCastersInSphere(CullIndexList& list, const RendererSceneNode* nodes, const AABB* boxes,
                                 const ShadowCasterFilter& filter, const Vector3f& center, float radius);
void FilterShadowCastersInFrustum(CullIndexList& list, const RendererSceneNode* nodes, const AABB* boxes,
                                  const ShadowCasterFilter& filter, const Plane planes[6]);
MinMaxAABB ComputeBoundsUnion(const AABB* boxes, const CullIndexList& list);
bool IsBoxWithinShadowDistance(const ShadowDistanceRecord& record, const AABB& box);

// d + n.c + |n|.e >= 0: the box is not wholly behind the plane (touching
// from inside passes).
inline bool BoxPassesPlane(const Plane& plane, const AABB& box)
{
    const Vector3f& n = plane.normal;
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    return plane.distance + n.x * c.x + n.y * c.y + n.z * c.z +
               (std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z) >=
           0.0f;
}
