#include "Runtime/Graphics/Mesh/MeshNodeBatching.h"

#include <algorithm>

#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxGeometryTypes.h"
#include "Runtime/GfxDevice/RenderNodeBatching.h"
#include "Runtime/GfxDevice/SerializedSubProgram.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/TransformVertices.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace
{
struct RunItem
{
    const RenderNode* node = nullptr;
    uint32_t nodeIndex = 0;
    uint32_t subMeshIndex = 0;
    const MeshRenderData* data = nullptr;
    const SubMesh* subMesh = nullptr;
    MeshDrawBuffers buffers;
};

// Fills the item; false for a node without a mesh, without sub-meshes or
// whose draw cannot be prepared.
bool PrepareItem(const RenderNodeQueue& queue, const BatchRecord& record, uint32_t channels, RunItem& item)
{
    item.nodeIndex = record.NodeIndex();
    item.node = &queue.GetNodes()[item.nodeIndex];
    item.data = static_cast<const MeshRenderData*>(item.node->perTypeData);
    if (item.data == nullptr || item.data->geometry == nullptr || item.data->geometry->subMeshes.empty())
        return false;
    const uint32_t last = uint32_t(item.data->geometry->subMeshes.size() - 1);
    item.subMeshIndex = record.SubMesh() < last ? record.SubMesh() : last;
    item.subMesh = &item.data->geometry->subMeshes[item.subMeshIndex];
    item.buffers = MeshDrawBuffers();
    return item.data->PrepareDraw(item.buffers, channels, 0, false);
}

bool IsStaticallyBatched(const RenderNode& node) { return (node.meshDrawFlags & 2u) == 0; }
bool MayBatch(const RenderNode& node) { return (node.meshDrawFlags & 1u) != 0; }
// The batch is drawn with one winding: the first node's.
bool IsMirrored(const RenderNode& node) { return (node.rendererData.transformType & kOddNegativeScaleTransformType) != 0; }
bool HasSecondGeometry(const MeshRenderData& data)
{
    return data.additionalGeometry != nullptr || data.replacementVertexBuffer != nullptr || data.extraVertexStream != nullptr;
}
uint32_t AvailableChannels(const RunItem& item, uint32_t requested)
{
    return item.data->geometry->vertexData.GetChannelMask() & requested;
}
uint32_t IndicesWithStripJoin(const SubMesh& sm) { return sm.indexCount + (sm.topology == kMeshTopologyTriangleStrip ? 3u : 0u); }

// Where the batch transform reads a mesh's vertices: one interleaved stream
// that starts with a float position, then a float normal and a float tangent
// when the mesh has them; the rest of each vertex is copied unchanged, so
// the batch keeps the mesh's own vertex layout and declaration.
struct BatchSource
{
    const uint8_t* vertices = nullptr;
    uint32_t stride = 0;
    uint32_t headerBytes = 0;
    uint32_t transformFlags = 0;
};

bool GetBatchSource(const RunItem& item, BatchSource& out)
{
    const MeshGeometryData& g = *item.data->geometry;
    const VertexData& vd = g.vertexData;
    if (vd.GetDataPtr() == nullptr || g.indexFormat != kMeshIndexFormat16 || item.buffers.streamCount != 1)
        return false;
    for (uint32_t c = 0; c < kVertexChannelCount; ++c)
        if ((vd.GetChannelMask() & (1u << c)) != 0 && vd.GetChannel(c).stream != 0)
            return false;
    const ChannelInfo& position = vd.GetChannel(kVertexChannelPosition);
    if ((vd.GetChannelMask() & 1u) == 0 || position.offset != 0 || position.format != kVertexFormatFloat32 || position.GetDimension() != 3)
        return false;
    uint32_t header = 12;
    uint32_t flags = 0;
    const ChannelInfo& normal = vd.GetChannel(kVertexChannelNormal);
    if ((vd.GetChannelMask() & (1u << kVertexChannelNormal)) != 0)
    {
        if (normal.offset != header || normal.format != kVertexFormatFloat32 || normal.GetDimension() != 3)
            return false;
        header += 12;
        flags |= kTransformNormal | kTransformSourceHasNormal;
    }
    const ChannelInfo& tangent = vd.GetChannel(kVertexChannelTangent);
    if ((vd.GetChannelMask() & (1u << kVertexChannelTangent)) != 0)
    {
        if (tangent.offset != header || tangent.format != kVertexFormatFloat32 || tangent.GetDimension() != 4)
            return false;
        header += 16;
        flags |= kTransformTangent;
    }
    const uint32_t stride = vd.GetStream(0).stride;
    if (stride < header || (stride - header) % 4 != 0)
        return false;
    // The batch reads the sub-mesh's indices and vertices on the CPU: both
    // ranges must lie inside the mesh's own bytes (else the node draws alone).
    const SubMesh& sm = *item.subMesh;
    const uint64_t indexEnd = (uint64_t)sm.firstByte + 2ull * sm.indexCount;
    const uint64_t vertexEnd = (uint64_t)vd.GetStream(0).offset + ((uint64_t)sm.baseVertex + sm.firstVertex + sm.vertexCount) * stride;
    if (indexEnd > g.indexBuffer.size() || vertexEnd > vd.GetDataSize())
        return false;
    // The strided kernels take no source-normal flag: they know the layout.
    if ((flags & kTransformTangent) == 0 || (flags & kTransformNormal) != 0)
        flags &= ~uint32_t(kTransformSourceHasNormal);
    out.vertices = vd.GetDataPtr() + vd.GetStream(0).offset;
    out.stride = stride;
    out.headerBytes = header;
    out.transformFlags = flags;
    return true;
}

bool SameBatchSource(const RunItem& a, const RunItem& b)
{
    BatchSource x, y;
    if (!GetBatchSource(a, x) || !GetBatchSource(b, y))
        return false;
    if (x.stride != y.stride || x.headerBytes != y.headerBytes)
        return false;
    const VertexData& va = a.data->geometry->vertexData;
    const VertexData& vb = b.data->geometry->vertexData;
    if (va.GetChannelMask() != vb.GetChannelMask())
        return false;
    for (uint32_t c = 0; c < kVertexChannelCount; ++c)
    {
        const ChannelInfo& p = va.GetChannel(c);
        const ChannelInfo& q = vb.GetChannel(c);
        if (p.offset != q.offset || p.format != q.format || p.GetDimension() != q.GetDimension())
            return false;
    }
    return true;
}

DynamicBatchMeshFacts FactsOf(const RunItem& item)
{
    const MeshGeometryData& g = *item.data->geometry;
    DynamicBatchMeshFacts facts;
    facts.hasIndexData = !g.indexBuffer.empty();
    facts.hasVertexData = g.vertexData.GetDataPtr() != nullptr;
    facts.meshVertexCount = g.vertexData.GetVertexCount();
    facts.subMeshVertexCount = item.subMesh->vertexCount;
    return facts;
}

// The tests of drawing a node alone rather than batching it dynamically.
bool MayDynamicBatch(const RunItem& item, uint32_t requested, bool allowed)
{
    const SubMesh& sm = *item.subMesh;
    BatchSource source;
    return allowed && item.buffers.streams[0].buffer != nullptr && !HasSecondGeometry(*item.data) &&
           sm.topology != kMeshTopologyLineStrip &&
           sm.indexCount + (sm.topology == kMeshTopologyTriangleStrip ? 1u : 0u) < kDynamicBatchMaxIndices && MayBatch(*item.node) &&
           PassesDynamicBatchingTest(FactsOf(item), requested) && GetBatchSource(item, source);
}

void DrawAlone(GfxDevice& device, const RenderNodeQueue& queue, const RunItem& item, int32_t channels)
{
    device.SetWorldMatrixAndType(item.node->rendererData.localToWorld, item.node->rendererData.transformType);
    if (item.node->drawCallback != nullptr)
        item.node->drawCallback(queue, item.nodeIndex, channels, item.subMeshIndex);
}

void DrawStaticBatch(GfxDevice& device, const dynamic_array<RunItem>& items)
{
    const bool tessellation = device.IsShaderActive(kShaderStageHull) || device.IsShaderActive(kShaderStageDomain);
    dynamic_array<StaticBatchSubMesh> subMeshes(items.size(), kMemTempAlloc);
    for (size_t i = 0; i < items.size(); ++i)
    {
        const SubMesh& sm = *items[i].subMesh;
        StaticBatchSubMesh& s = subMeshes[i];
        s.topology = sm.topology;
        s.firstIndexByte = sm.firstByte;
        s.indexCount = sm.indexCount;
        s.triangulatedFirstIndexByte = sm.convertedFirstByte;
        s.triangulatedIndexCount = sm.convertedIndexCount;
        s.baseVertex = sm.baseVertex;
        s.firstVertex = sm.firstVertex;
        s.vertexCount = sm.vertexCount;
    }
    dynamic_array<GfxDrawRange> ranges(kMemTempAlloc);
    BuildStaticBatchRanges(subMeshes.data(), int32_t(subMeshes.size()), tessellation, ranges);
    const RunItem& first = items.front();
    device.SetWorldMatrixAndType(first.node->rendererData.localToWorld, first.node->rendererData.transformType);
    device.DrawBuffers(first.buffers.indexBuffer, ranges[0].topology, first.buffers.streams, int32_t(first.buffers.streamCount),
                       ranges.data(), int32_t(ranges.size()), first.buffers.vertexDeclaration);
}

void DrawDynamicBatch(GfxDevice& device, const RunItem* items, size_t count)
{
    uint32_t vertices = 0;
    uint32_t indices = 0;
    for (size_t i = 0; i < count; ++i)
    {
        vertices += items[i].subMesh->vertexCount;
        indices += IndicesWithStripJoin(*items[i].subMesh);
    }
    const RunItem& first = items[0];
    BatchSource layout;
    GetBatchSource(first, layout);
    GfxDynamicBatchSetup setup;
    setup.stride = layout.stride;
    setup.declaration = first.buffers.vertexDeclaration;
    setup.vertexCapacity = vertices;
    setup.indexCapacity = indices;
    setup.topology = first.subMesh->topology;
    device.BeginDynamicBatching(&setup);
    for (size_t i = 0; i < count; ++i)
    {
        const RunItem& item = items[i];
        BatchSource source;
        GetBatchSource(item, source);
        const SubMesh& sm = *item.subMesh;
        const uint32_t firstVertex = sm.baseVertex + sm.firstVertex;
        GfxDynamicBatchMesh mesh;
        mesh.transform = &TransformVertices;
        mesh.matrix = &item.node->rendererData.localToWorld;
        mesh.vertices = source.vertices + uint64_t(firstVertex) * source.stride;
        mesh.sourceStride = source.stride;
        mesh.extraSource = source.stride > source.headerBytes ? mesh.vertices + source.headerBytes : nullptr;
        mesh.extraStride = source.stride;
        mesh.extraBytes = source.stride - source.headerBytes;
        mesh.transformFlags = source.transformFlags;
        mesh.firstVertex = sm.firstVertex;
        mesh.vertexCount = sm.vertexCount;
        mesh.indices = reinterpret_cast<const uint16_t*>(item.data->geometry->indexBuffer.data() + sm.firstByte);
        mesh.indexCount = sm.indexCount;
        device.DynamicBatchMesh(&mesh);
    }
    GfxDynamicBatchEnd end;
    end.transformType = int32_t(first.node->rendererData.transformType & kOddNegativeScaleTransformType);
    device.EndDynamicBatching(&end);
}
}

void DrawMeshNodeRun(const RenderNodeQueue& queue, const RenderNodeBatch& batch, int32_t channels)
{
    GfxDevice& device = GetGfxDevice();
    if (batch.instancedState != nullptr)
    {
        // Each draw record is followed by its per-instance records.
        const uint32_t step = batch.instancedState->recordsPerDraw != 0 ? batch.instancedState->recordsPerDraw : 1u;
        for (uint32_t i = 0; i < batch.count; i += step)
        {
            const RenderNode& node = queue.GetNodes()[batch.records[i].NodeIndex()];
            device.SetWorldMatrixAndType(node.rendererData.localToWorld, node.rendererData.transformType);
            DrawMeshNode(queue, batch.records[i].NodeIndex(), channels, batch.records[i].SubMesh());
        }
        return;
    }
    const uint32_t requested = ExtendRequestedChannels(uint32_t(channels));
    const bool dynamicAllowed = batch.flags != nullptr && batch.flags[kBatchFlagDynamicBatching] != 0;
    dynamic_array<RunItem> run(kMemTempAlloc);
    uint32_t i = 0;
    while (i < batch.count)
    {
        RunItem item;
        if (!PrepareItem(queue, batch.records[i], requested, item))
        {
            ++i;
            continue;
        }
        ++i;
        const uint32_t available = AvailableChannels(item, requested);
        if (IsStaticallyBatched(*item.node))
        {
            run.clear();
            run.push_back(item);
            uint32_t summed = IndicesWithStripJoin(*item.subMesh);
            for (; i < batch.count; ++i)
            {
                RunItem next;
                if (!PrepareItem(queue, batch.records[i], requested, next) || !IsStaticallyBatched(*next.node) ||
                    next.node->meshBatchingID != item.node->meshBatchingID || next.subMesh->topology != item.subMesh->topology ||
                    next.buffers.streams[0].buffer != item.buffers.streams[0].buffer || AvailableChannels(next, requested) != available ||
                    summed + IndicesWithStripJoin(*next.subMesh) > kStaticBatchMaxIndices)
                    break;
                summed += IndicesWithStripJoin(*next.subMesh);
                run.push_back(next);
            }
            DrawStaticBatch(device, run);
            continue;
        }
        if (!MayDynamicBatch(item, requested, dynamicAllowed))
        {
            DrawAlone(device, queue, item, channels);
            continue;
        }
        run.clear();
        run.push_back(item);
        uint32_t vertices = item.subMesh->vertexCount;
        uint32_t indices = IndicesWithStripJoin(*item.subMesh);
        for (; i < batch.count; ++i)
        {
            RunItem next;
            if (!PrepareItem(queue, batch.records[i], requested, next))
            {
                // A mesh without sub-meshes is passed over; any other failure ends the run.
                if (next.data != nullptr && next.data->geometry != nullptr && next.data->geometry->subMeshes.empty())
                    continue;
                break;
            }
            const uint32_t nextVertices = vertices + next.subMesh->vertexCount;
            const uint32_t nextIndices = indices + IndicesWithStripJoin(*next.subMesh);
            if (IsStaticallyBatched(*next.node) || next.subMesh->topology != item.subMesh->topology ||
                !MayDynamicBatch(next, requested, true) || nextVertices > kDynamicBatchMaxVertices ||
                nextIndices > kDynamicBatchMaxIndices || AvailableChannels(next, requested) != available || !SameBatchSource(item, next) ||
                IsMirrored(*next.node) != IsMirrored(*item.node))
                break;
            vertices = nextVertices;
            indices = nextIndices;
            run.push_back(next);
        }
        if (run.size() == 1)
            DrawAlone(device, queue, item, channels);
        else if (vertices != 0 && indices != 0)
            for (size_t first = 0; first < run.size(); first += kDynamicBatchMaxNodes)
                DrawDynamicBatch(device, run.data() + first, std::min<size_t>(kDynamicBatchMaxNodes, run.size() - first));
    }
}
