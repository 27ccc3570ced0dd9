/*
 * Decides which renderer nodes survive culling and keeps their indices in a CullIndexList.
 * CullNodesAgainstPlanes and CollectCullableNodes fill a list from a node range; the filters then
 * shrink a list in place through Compact, so they can be chained and keep its order. Nodes and
 * boxes are parallel arrays read with the same index. The layer, LOD and distance rules live in
 * small shared predicates, so the block kernel and the list filters agree on them.
 */
#include "Runtime/Camera/CullingKernels.h"

#include <cmath>

#include "Runtime/Graphics/RenderNode.h"

namespace
{
    // Wholly outside one of the four planes: -(n.c) - d > |n|.e.
    inline bool OutsideAnyOfFour(const PlanesFourWide& g, const AABB& box)
    {
        const Vector3f& c = box.m_Center;
        const Vector3f& e = box.m_Extent;
        // The reach is the box's half-size along the plane normal. For normal (1, 0, 0), distance
        // 0 and x extent 2, a centre at x = -3 is outside because 3 > 2, while one at -2 just
        // touches and stays. All four lanes are tested, so padding lanes must hold planes that
        // reject nothing extra.
        for (int i = 0; i < 4; ++i)
        {
            const float dist = g.normalX[i] * c.x + g.normalY[i] * c.y + g.normalZ[i] * c.z + g.distance[i];
            const float reach = std::fabs(g.normalX[i]) * e.x + std::fabs(g.normalY[i]) * e.y + std::fabs(g.normalZ[i]) * e.z;
            if (-dist > reach)
                return true;
        }
        return false;
    }

    template<int GroupCount>
    inline bool PassesGroups(const PlanesFourWide* groups, const AABB& box)
    {
        for (int g = 0; g < GroupCount; ++g)
            if (OutsideAnyOfFour(groups[g], box))
                return false;
        return true;
    }

    // The table entry serves directly as the plane's distance term, and 0 gets no special
    // treatment, unlike in the spherical test.
    inline bool PassesPlanarLayer(const RendererCullingParameters& p, int32_t layer, const AABB& box)
    {
        return BoxPassesPlane(Plane(p.cameraPlaneNormal, p.layerCullDistances[layer & 31]), box);
    }

    // Measures to the box centre and ignores its extent: with a distance of 50, a centre 60 away
    // is culled (3600 > 2500) even if the box reaches closer. A distance of 0 means no limit.
    inline bool BeyondSphericalLayer(const RendererCullingParameters& p, int32_t layer, const AABB& box)
    {
        const float d = p.layerCullDistances[layer & 31];
        return d != 0.0f && SqrMagnitude(box.m_Center - p.position) > d * d;
    }

    // One specialisation per plane-group count and layer mode, so the inner
    // loop carries no branch on them.
    template<int GroupCount, int Mode>
    void CullBlock(CullIndexList& out, const RendererCullingParameters& p, const PlanesFourWide* groups,
                   const RendererSceneNode* nodes, const AABB* boxes, int32_t first, int32_t end)
    {
        int32_t count = 0;
        for (int32_t i = first; i < end; ++i)
        {
            const RendererSceneNode& node = nodes[i];
            if (!IsNodeCullable(node, p))
                continue;
            const AABB& box = boxes[i];
            if (Mode == kLayerCullPlanar && !PassesPlanarLayer(p, node.layer, box))
                continue;
            if (Mode == kLayerCullSpherical && BeyondSphericalLayer(p, node.layer, box))
                continue;
            if (!PassesGroups<GroupCount>(groups, box))
                continue;
            // Indices are written from slot 0, replacing what the list held, so it needs room for
            // end - first entries.
            out.indices[count++] = i;
        }
        out.count = count;
    }

    template<int GroupCount>
    void CullBlockByMode(CullIndexList& out, const RendererCullingParameters& p, const PlanesFourWide* groups,
                         const RendererSceneNode* nodes, const AABB* boxes, int32_t first, int32_t end)
    {
        switch (p.layerCullType)
        {
            case kLayerCullNone: CullBlock<GroupCount, kLayerCullNone>(out, p, groups, nodes, boxes, first, end); break;
            case kLayerCullPlanar: CullBlock<GroupCount, kLayerCullPlanar>(out, p, groups, nodes, boxes, first, end); break;
            case kLayerCullSpherical:
                CullBlock<GroupCount, kLayerCullSpherical>(out, p, groups, nodes, boxes, first, end);
                break;
            default: break;
        }
    }

    // Tests the box in the renderer's own orientation, which fits tighter than the world box. A
    // cube of half-size 1 turned 45 degrees about y has a reach of 1 along its own z axis, where
    // its world box would have 2. It reads through node.renderer, which must not be null.
    bool LocalBoxPassesPlanes(const RendererSceneNode& node, const Plane planes[6])
    {
        const RendererData& data = node.renderer->GetRendererData();
        const Matrix4x4f& m = data.localToWorld;
        const Vector3f c = m.MultiplyPoint3(data.localAABB.m_Center);
        const Vector3f x = m.GetAxisX() * data.localAABB.m_Extent.x;
        const Vector3f y = m.GetAxisY() * data.localAABB.m_Extent.y;
        const Vector3f z = m.GetAxisZ() * data.localAABB.m_Extent.z;
        for (int i = 0; i < 6; ++i)
        {
            const Vector3f& n = planes[i].normal;
            const float reach = std::fabs(Dot(n, x)) + std::fabs(Dot(n, y)) + std::fabs(Dot(n, z));
            if (-Dot(n, c) - planes[i].distance > reach)
                return false;
        }
        return true;
    }
}

bool IsNodeCullable(const RendererSceneNode& node, const RendererCullingParameters& p)
{
    if ((p.cullingMask & (1u << (node.layer & 31))) == 0)
        return false;
    if ((node.scene & p.sceneMask) == 0 || node.renderer == nullptr || (node.bits & kSceneNodeRemovalPending) != 0)
        return false;
    // Group 0 stands for no LOD group, so such nodes skip the table. For the others a missing
    // table hides the node, and one shared bit is enough to show it: an entry of 0x02 passes a
    // lodMask of 0x03 but not 0x01.
    const uint32_t group = node.bits & kSceneNodeLODGroupMask;
    if (group == 0)
        return true;
    if (p.lodVisibility == nullptr)
        return false;
    const uint8_t* table = p.lodVisibility[uint16_t(node.lodGroupEntry)];
    return table != nullptr && (table[group] & node.lodMask) != 0;
}

// Run-time counterpart of the Mode branches in CullBlock; a new layer mode has to be added in
// both.
bool PassesLayerCullDistance(const RendererSceneNode& node, const AABB& box, const RendererCullingParameters& p)
{
    if (p.layerCullType == kLayerCullSpherical)
        return !BeyondSphericalLayer(p, node.layer, box);
    if (p.layerCullType == kLayerCullPlanar)
        return PassesPlanarLayer(p, node.layer, box);
    return true;
}

bool IsNodeVisibleByLayer(const RendererSceneNode& node, const AABB& box, const RendererCullingParameters& p)
{
    return IsNodeCullable(node, p) && PassesLayerCullDistance(node, box, p);
}

namespace
{
    // Keeps the accepted entries in order: 4, 7, 9 without 7 becomes 4, 9 with count 2. The write
    // position cannot pass the read position, so no unread entry is lost. keep is called once per
    // entry, which SplitByNodeFlag needs because its callback has a side effect.
    template<class Keep>
    void Compact(CullIndexList& list, Keep keep)
    {
        int32_t count = 0;
        for (int32_t i = 0; i < list.count; ++i)
        {
            const int32_t index = list.indices[i];
            if (keep(index))
                list.indices[count++] = index;
        }
        list.count = count;
    }
}

void FilterByLayerCullDistance(const RendererCullingParameters& p, const RendererSceneNode* nodes, const AABB* boxes,
                               CullIndexList& list)
{
    Compact(list, [&](int32_t i) { return PassesLayerCullDistance(nodes[i], boxes[i], p); });
}

void FilterByNodeAndLayerDistance(const RendererCullingParameters& p, const RendererSceneNode* nodes, const AABB* boxes,
                                  CullIndexList& list)
{
    Compact(list, [&](int32_t i) { return IsNodeVisibleByLayer(nodes[i], boxes[i], p); });
}

void FilterViewNodes(const RendererCullingParameters& p, const RendererSceneNode* nodes, const AABB* boxes,
                     CullIndexList& list)
{
    // CollectCullableNodes leaves out shadow casting mode 3 as well, so the two tests have to stay
    // in step.
    Compact(list, [&](int32_t i) { return IsNodeVisibleByLayer(nodes[i], boxes[i], p) && GetNodeShadowCastingMode(nodes[i]) != 3; });
}

// No box is tested here, neither for planes nor for layer distance; a later filter has to do that.
void CollectCullableNodes(const RendererCullingParameters& p, const RendererSceneNode* nodes, int32_t first,
                          int32_t end, CullIndexList& out)
{
    int32_t count = 0;
    for (int32_t i = first; i < end; ++i)
        if (GetNodeShadowCastingMode(nodes[i]) != 3 && IsNodeCullable(nodes[i], p))
            out.indices[count++] = i;
    out.count = count;
}

void SplitByNodeFlag(const RendererSceneNode* nodes, CullIndexList& list, CullIndexList& second)
{
    Compact(list, [&](int32_t i) {
        if (nodes[i].dynamicOccludee != 0)
            return true;
        // Appends after whatever second already holds, so its count must be set beforehand. It
        // must be a different list from the one being compacted.
        second.indices[second.count++] = i;
        return false;
    });
}

void FilterByOptimizedPlanes(const PlanesFourWide* groups, int32_t paddedCount, const AABB* boxes, CullIndexList& list)
{
    // Expects the padded count, a multiple of four: 8 gives two groups. A count of 0 gives no
    // groups and keeps every entry.
    const int32_t groupCount = paddedCount / 4;
    Compact(list, [&](int32_t i) {
        for (int32_t g = 0; g < groupCount; ++g)
            if (OutsideAnyOfFour(groups[g], boxes[i]))
                return false;
        return true;
    });
}

void CullNodesAgainstPlanes(CullIndexList& out, const RendererCullingParameters& p, const RendererSceneNode* nodes,
                            const AABB* boxes, int32_t first, int32_t end)
{
    const int32_t planeCount = p.cullingPlaneCount < kMaxCullingPlanes ? p.cullingPlaneCount : kMaxCullingPlanes;
    // With no planes the function returns before writing, so out keeps the contents and count it
    // came with.
    if (planeCount <= 0)
        return;
    PlanesFourWide groups[3];
    PreparePlanesFourWide(p.cullingPlanes, planeCount, groups);
    // The template argument is the plane count divided by four, rounded up, so 6 planes use two
    // groups. It must match what was prepared above, since CullBlock reads that many groups.
    if (planeCount <= 4)
        CullBlockByMode<1>(out, p, groups, nodes, boxes, first, end);
    else if (planeCount <= 8)
        CullBlockByMode<2>(out, p, groups, nodes, boxes, first, end);
    else
        CullBlockByMode<3>(out, p, groups, nodes, boxes, first, end);
}

bool IsShadowCasterCandidate(const ShadowCasterFilter& f, const RendererSceneNode& node, const AABB& box)
{
    // True when neither bit 30 nor bit 31 is set, so one comparison covers both.
    if (node.bits < 0x40000000u)
        return false;
    // A lightmapped caster carries a lightmap index; 0xFFFF is none.
    if (f.excludeLightmapped && node.renderer != nullptr && node.renderer->GetRendererData().lightmapIndex != 0xFFFF)
        return false;
    if ((f.layerMask & (1u << (node.layer & 31))) == 0)
        return false;
    // No table or an entry of 0 means the layer has no shadow distance limit.
    const float d = f.layerShadowDistances != nullptr ? f.layerShadowDistances[node.layer & 31] : 0.0f;
    if (d == 0.0f)
        return true;
    if (f.sphericalDistances)
        return SqrMagnitude(box.m_Center - f.cameraPosition) <= d * d;
    // Unlike the layer cull distances, these are relative to the camera, so the plane's own
    // distance is added.
    return BoxPassesPlane(Plane(f.cameraPlaneNormal, d + f.cameraPlaneDistance), box);
}

void FilterShadowCasters(CullIndexList& list, const RendererSceneNode* nodes, const AABB* boxes,
                         const ShadowCasterFilter& filter)
{
    Compact(list, [&](int32_t i) { return IsShadowCasterCandidate(filter, nodes[i], boxes[i]); });
}

void FilterShadowCastersInSphere(CullIndexList& list, const RendererSceneNode* nodes, const AABB* boxes,
                                 const ShadowCasterFilter& filter, const Vector3f& center, float radius)
{
    Compact(list, [&](int32_t i) {
        // Strictly less: with radius 5, a box whose nearest point is exactly 5 away is dropped.
        return IsShadowCasterCandidate(filter, nodes[i], boxes[i]) && SqrDistanceToAABB(center, boxes[i]) < radius * radius;
    });
}

void FilterShadowCastersInFrustum(CullIndexList& list, const RendererSceneNode* nodes, const AABB* boxes,
                                  const ShadowCasterFilter& filter, const Plane planes[6])
{
    PlanesFourWide groups[2];
    PreparePlanesFourWide(planes, 6, groups);
    Compact(list, [&](int32_t i) {
        // The tests run from cheap to costly. The oriented box comes last because it needs the
        // renderer's matrix, and it removes casters whose looser world box still passed. Six
        // planes fill two groups of four.
        return IsShadowCasterCandidate(filter, nodes[i], boxes[i]) && PassesGroups<2>(groups, boxes[i]) &&
               LocalBoxPassesPlanes(nodes[i], planes);
    });
}

MinMaxAABB ComputeBoundsUnion(const AABB* boxes, const CullIndexList& list)
{
    // An empty list returns this as default-constructed, so callers have to allow for bounds that
    // enclose no box.
    MinMaxAABB bounds;
    for (int32_t i = 0; i < list.count; ++i)
    {
        const AABB& box = boxes[list.indices[i]];
        bounds.Encapsulate(box.GetMin());
        bounds.Encapsulate(box.GetMax());
    }
    return bounds;
}

bool IsBoxWithinShadowDistance(const ShadowDistanceRecord& record, const AABB& box)
{
    if (!record.spherical)
        return BoxPassesPlane(record.plane, box);
    // A centre inside the sphere settles it early; otherwise the nearest point of the box decides.
    // With radius 10, a centre 12 away along x and an x extent of 3, the nearest point is 9 away
    // and 81 <= 100 passes.
    if (SqrMagnitude(box.m_Center - record.center) < record.radiusSquared)
        return true;
    return SqrDistanceToAABB(record.center, box) <= record.radius * record.radius;
}
