/*
 * Orders render objects for the deferred opaque lists and tells two draw-state keys apart.
 * SortRenderObjectsJob hands its range to SortRenderObjects, which runs std::sort with
 * CompareDeferredOrder. The comparator reaches through nodeIndex into the node array, so the nodes
 * must stay unchanged until the sort returns. The state-key functions stand apart from the sort
 * and return the first difference they find as a reason code.
 */
#include "Runtime/Camera/RenderLoops/RenderObjectSorting.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/RenderNode.h"

namespace
{
    // Keeps the sign bit and the top seven exponent bits, so positive distances fall into coarse
    // buckets: 2.0 up to just below 8.0 gives 0x40, 1.0 gives 0x3F. Within a bucket the later keys
    // decide, which lets draws with shared state group.
    uint32_t SortDistanceHighByte(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return bits >> 24;
    }
}

uint32_t RenderNodeLightmapWord(const RenderNode& node)
{
    // Lightmap 2 with realtime lightmap 1 gives 0x00010002, so the realtime index dominates the
    // order.
    return uint32_t(node.rendererData.lightmapIndex) | (uint32_t(node.rendererData.dynamicLightmapIndex) << 16);
}

bool CompareDeferredOrder(bool frontToBack, const RenderNode* nodes, const RenderObjectData& a, const RenderObjectData& b)
{
    if (a.sortingKey != b.sortingKey)
        return a.sortingKey < b.sortingKey;
    if (a.queue != b.queue)
        return a.queue < b.queue;
    const RenderNode& na = nodes[a.nodeIndex];
    const RenderNode& nb = nodes[b.nodeIndex];
    const bool batchedA = na.rendererData.subMeshCount != 0;
    const bool batchedB = nb.rendererData.subMeshCount != 0;
    if (batchedA && batchedB)
    {
        // One static batch draws its parts in sub-mesh order, wherever they are.
        if (a.sortKey != b.sortKey)
            return a.sortKey < b.sortKey;
        // Compared as signed, so an ID with its top bit set sorts ahead of small ones.
        if (na.meshBatchingID != nb.meshBatchingID)
            return int32_t(na.meshBatchingID) < int32_t(nb.meshBatchingID);
        return na.rendererData.firstSubMesh < nb.rendererData.firstSubMesh;
    }
    if (batchedA != batchedB)
        return batchedA;
    if (frontToBack)
    {
        const uint32_t da = SortDistanceHighByte(a.sortDistance);
        const uint32_t db = SortDistanceHighByte(b.sortDistance);
        if (da != db)
            return da < db;
    }
    const uint32_t la = RenderNodeLightmapWord(na);
    const uint32_t lb = RenderNodeLightmapWord(nb);
    if (la != lb)
        return la < lb;
    if (a.sortKey != b.sortKey)
        return a.sortKey < b.sortKey;
    if (a.meshKey != b.meshKey)
        return a.meshKey > b.meshKey;
    return a.sortDistance > b.sortDistance;
}

bool ComparePrePassOrder(bool frontToBack, const RenderNode* nodes, const RenderObjectData& a, const RenderObjectData& b)
{
    return CompareDeferredOrder(frontToBack, nodes, a, b);
}

void SortRenderObjects(RenderObjectData* first, RenderObjectData* last, bool frontToBack, const RenderNode* nodes)
{
    std::sort(first, last, [frontToBack, nodes](const RenderObjectData& a, const RenderObjectData& b) {
        return CompareDeferredOrder(frontToBack, nodes, a, b);
    });
}

void SortRenderObjectsJob(SortRenderObjectsJobData* data)
{
    SortRenderObjects(data->first, data->last, data->frontToBack, data->nodes);
    // Freed last, because the sort takes its arguments from data.
    FreeWithLabel(data, kMemTempJobAlloc);
}

int32_t CompareStateKey(const StateKey& key, const StateKey& last)
{
    if (key.material != last.material)
        return kStateKeyMaterial;
    if (key.pass != last.pass)
        return kStateKeyPass;
    if (key.flags == last.flags)
        return key.lightmap == last.lightmap ? kStateKeySame : kStateKeyLightmap;
    // The lightmap is not looked at once the flags differ. Bit 15 wins if bit 17 changed too; a
    // changed LOD-fade bit alone gives kStateKeyOther.
    const uint32_t changed = key.flags ^ last.flags;
    if ((changed & kStateKeyOddNegativeScale) != 0)
        return kStateKeyScaleSign;
    if ((changed & (1u << 17)) != 0)
        return kStateKeyFlag17;
    return kStateKeyOther;
}

int32_t CompareStateKeyWithStencil(const StateKey& key, const StateKey& last)
{
    const int32_t change = CompareStateKey(key, last);
    if (change != kStateKeySame)
        return change;
    // 0x88 against 0x84 leaves 0x0C, a layer bit; 0xC0 against 0x80 leaves 0x40, so
    // kStateKeyOther.
    const int32_t stencilChange = key.stencilRef ^ last.stencilRef;
    if (stencilChange == 0)
        return kStateKeySame;
    return (stencilChange & 0xF) != 0 ? kStateKeyStencilLayer : kStateKeyOther;
}
