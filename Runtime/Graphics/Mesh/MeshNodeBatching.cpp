/*
 * Draws a run of mesh render nodes in as few device calls as the nodes allow. DrawMeshNodeRun
 * walks the batch's records in order: an instanced batch is drawn through its layout or node by
 * node, while other records are gathered into static runs, drawn as ranges of shared buffers, or
 * dynamic runs, whose vertices are first moved to world space. PrepareItem resolves a record
 * before the other helpers use it. For dynamic runs GetBatchSource decides whether the CPU can
 * read the mesh, and jobs fill the shared chunk from a BatchJobSet that FinishBatchJobs frees.
 */
#include "Runtime/Graphics/Mesh/MeshNodeBatching.h"

#include <algorithm>

#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GeometryJobTable.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxGeometryTypes.h"
#include "Runtime/GfxDevice/RenderNodeBatching.h"
#include "Runtime/GfxDevice/SerializedSubProgram.h"
#include "Runtime/Graphics/InstancedRenderNodes.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/TransformVertices.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/EngineVersion.h"

namespace
{
// One record resolved to its node, mesh data and sub-mesh. The pointers are borrowed from the
// queue and the mesh, so an item must not outlive them. subMesh and buffers count only after
// PrepareItem returned true; data is set earlier, which lets DrawMeshNodeRun tell an empty mesh
// from another failure.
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
    // A sub-mesh number past the end is clamped to the last one: with 3 sub-meshes, a record
    // asking for 5 draws number 2. The empty test above keeps size() - 1 from wrapping around.
    const uint32_t last = uint32_t(item.data->geometry->subMeshes.size() - 1);
    item.subMeshIndex = record.SubMesh() < last ? record.SubMesh() : last;
    item.subMesh = &item.data->geometry->subMeshes[item.subMeshIndex];
    item.buffers = MeshDrawBuffers();
    return item.data->PrepareDraw(item.buffers, channels, 0, false);
}

// The sense is inverted: the bit being clear means static, so flags 0 and 1 are statically batched
// and 2 and 3 are not.
bool IsStaticallyBatched(const RenderNode& node) { return (node.meshDrawFlags & 2u) == 0; }
bool MayBatch(const RenderNode& node) { return (node.meshDrawFlags & 1u) != 0; }
// The batch is drawn with one winding: the first node's.
bool IsMirrored(const RenderNode& node) { return (node.rendererData.transformType & kOddNegativeScaleTransformType) != 0; }
// The dynamic batch reads vertices from the mesh's own geometry and nowhere else, so a node with
// an additional, replacement or extra stream would lose that data and is kept out.
bool HasSecondGeometry(const MeshRenderData& data)
{
    return data.additionalGeometry != nullptr || data.replacementVertexBuffer != nullptr || data.extraVertexStream != nullptr;
}
// The requested channels the mesh really has. A run ends where this changes, since one draw uses
// the first item's vertex declaration for the whole run.
uint32_t AvailableChannels(const RunItem& item, uint32_t requested)
{
    return item.data->geometry->vertexData.GetChannelMask() & requested;
}
// Allows a strip the most extra indices BatchedIndexCount can add: two for the join and one to
// make an odd count even. A 5-index strip counts as 8 here, and 5 + 1 + 2 = 8 are written when it
// joins.
uint32_t IndicesWithStripJoin(const SubMesh& sm) { return sm.indexCount + (sm.topology == kMeshTopologyTriangleStrip ? 3u : 0u); }

// Where the batch transform reads a mesh's vertices: one interleaved stream
// that starts with a float position, then a float normal and a float tangent
// when the mesh has them; the rest of each vertex is copied unchanged, so
// the batch keeps the mesh's own vertex layout and declaration.
struct BatchSource
{
    const uint8_t* vertices = nullptr;
    uint32_t stride = 0;
    // Bytes at the start of each vertex that the transform rewrites: 12 for a position alone, 24
    // with a normal, 28 with a tangent but no normal, 40 with both.
    uint32_t headerBytes = 0;
    uint32_t transformFlags = 0;
};

// On failure out is left untouched. DrawDynamicBatch and DrawDynamicBatchByMesh ignore the result,
// which holds because their items have already passed this test in MayDynamicBatch; a new caller
// has to keep that order.
bool GetBatchSource(const RunItem& item, BatchSource& out)
{
    const MeshGeometryData& g = *item.data->geometry;
    const VertexData& vd = g.vertexData;
    // Indices must be 16-bit because the batch code reads them through uint16_t pointers, and a
    // single stream is needed because each vertex is read at one stride.
    if (vd.GetDataPtr() == nullptr || g.indexFormat != kMeshIndexFormat16 || item.buffers.streamCount != 1)
        return false;
    for (uint32_t c = 0; c < kVertexChannelCount; ++c)
        if ((vd.GetChannelMask() & (1u << c)) != 0 && vd.GetChannel(c).stream != 0)
            return false;
    const ChannelInfo& position = vd.GetChannel(kVertexChannelPosition);
    if ((vd.GetChannelMask() & 1u) == 0 || position.offset != 0 || position.format != kVertexFormatFloat32 || position.GetDimension() != 3)
        return false;
    // header is the offset where the next attribute has to start. After the position it is 12, so
    // a normal must sit at 12 and moves it to 24; a tangent must then sit at 24 and moves it to
    // 40. A gap or another order fails the offset test.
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
    // What follows the header must be whole 4-byte units: stride 48 with a 40-byte header leaves 8
    // and passes, stride 42 leaves 2 and fails. Testing stride < header first keeps the
    // subtraction from wrapping.
    if (stride < header || (stride - header) % 4 != 0)
        return false;
    // The batch reads the sub-mesh's indices and vertices on the CPU: both
    // ranges must lie inside the mesh's own bytes (else the node draws alone).
    const SubMesh& sm = *item.subMesh;
    // The ends are summed in 64 bits so that large values cannot wrap and slip under the limit. An
    // index is 2 bytes, so firstByte 600 with 300 indices ends at byte 1200.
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

// Compares layouts, not meshes, so different meshes can share a batch. The batch is written with
// one stride and drawn with the first item's declaration; a channel at another offset or in
// another format would be misread in the later nodes.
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
    // The tests short-circuit, with GetBatchSource, which walks the channels, left to the end;
    // source is filled for the test alone and dropped. Line strips are refused because repeated
    // indices cannot hide the segment between two of them, as they can for triangles. A triangle
    // strip counts one index more for the one that may pad it to an even length.
    return allowed && item.buffers.streams[0].buffer != nullptr && !HasSecondGeometry(*item.data) &&
           sm.topology != kMeshTopologyLineStrip &&
           sm.indexCount + (sm.topology == kMeshTopologyTriangleStrip ? 1u : 0u) < kDynamicBatchMaxIndices && MayBatch(*item.node) &&
           PassesDynamicBatchingTest(FactsOf(item), requested) && GetBatchSource(item, source);
}

// Passes on the clamped sub-mesh index from PrepareItem, not the record's own. A node without a
// callback draws nothing, though the world matrix has still been changed.
void DrawAlone(GfxDevice& device, const RenderNodeQueue& queue, const RunItem& item, int32_t channels)
{
    device.SetWorldMatrixAndType(item.node->rendererData.localToWorld, item.node->rendererData.transformType);
    if (item.node->drawCallback != nullptr)
        item.node->drawCallback(queue, item.nodeIndex, channels, item.subMeshIndex);
}

// Needs at least one item. The first item's matrix, index buffer, streams and declaration serve
// the whole run, which relies on DrawMeshNodeRun gathering only nodes with the same
// meshBatchingID, topology, first vertex buffer and channels.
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
    // The topology comes from ranges[0], not from the sub-mesh, because BuildStaticBatchRanges is
    // given both the original and the triangulated indices to build from.
    device.DrawBuffers(first.buffers.indexBuffer, ranges[0].topology, first.buffers.streams, int32_t(first.buffers.streamCount),
                       ranges.data(), int32_t(ranges.size()), first.buffers.vertexDeclaration);
}

// One node of a dynamic-batch job: where its indices and vertices come from
// and where in the batch they go.
struct BatchJobNode
{
    Matrix4x4f matrix;
    const uint16_t* indices = nullptr;
    const uint8_t* vertices = nullptr;
    uint32_t indexCount = 0;
    // Added to each source index: the node's first vertex in the batch less
    // the first vertex of its source range.
    int32_t indexOffset = 0;
    uint32_t vertexCount = 0;
    uint32_t sourceStride = 0;
    uint32_t headerBytes = 0;
    uint32_t transformFlags = 0;
    // A strip with indices after one that had some joins the batch through
    // a degenerate pair: the batch's previous index, then the node's first.
    bool joinStrip = false;
    uint16_t previousIndex = 0;
};

// The nodes one job transforms; a job's vertices and indices follow the
// previous job's in the batch.
struct BatchJob
{
    int32_t topology = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexStride = 0;
    uint32_t nodeCount = 0;
    // A fixed array, so DrawDynamicBatch must open a new job once nodeCount reaches this size.
    BatchJobNode nodes[kDynamicBatchJobMaxNodes];
};

// Everything the jobs of one batch read, freed when the last job has run.
struct BatchJobSet
{
    dynamic_array<BatchJob> jobs{kMemTempJobAlloc};
    // Where each job writes: the caller's, which outlives the jobs (the draw
    // waits for them).
    const GfxDynamicGeometrySubJob* parts = nullptr;
    // One reference per mesh for as long as the jobs read it.
    dynamic_array<MeshGeometryData*> retained{kMemTempJobAlloc};
};

// Indices as the batch holds them: strips made even and joined, quads as
// triangles.
uint32_t BatchedIndexCount(int32_t topology, uint32_t count, bool joinStrip)
{
    // This has to equal what RunBatchJob writes, because it sizes the job's part of the chunk. A
    // joined strip of 5 gives 5 + 1 + 2 = 8; one of 6 that comes first stays 6.
    if (topology == kMeshTopologyTriangleStrip)
        return count + (count & 1u) + (joinStrip ? 2u : 0u);
    // Each four indices become two triangles: 8 give 12. A remainder is dropped, so 10 give 12 as
    // well, matching the q + 4 test in RunBatchJob.
    if (topology == kMeshTopologyQuads)
        return count / 4 * 6;
    return count;
}

// Writes one job's nodes back to back into its own part of the chunk. The set is only read and no
// two jobs share a part, so the jobs need no lock between them.
void RunBatchJob(void* userData, uint32_t index)
{
    BatchJobSet& set = *static_cast<BatchJobSet*>(userData);
    const BatchJob& job = set.jobs[index];
    const GfxDynamicGeometrySubJob& part = set.parts[index];
    if (part.vertexData == nullptr || part.indexData == nullptr)
        return;
    uint16_t* out = reinterpret_cast<uint16_t*>(part.indexData);
    uint8_t* vertices = part.vertexData;
    for (uint32_t n = 0; n < job.nodeCount; ++n)
    {
        const BatchJobNode& node = job.nodes[n];
        const uint16_t* in = node.indices;
        if (job.topology == kMeshTopologyQuads)
        {
            for (uint32_t q = 0; q + 4 <= node.indexCount; q += 4)
            {
                // Splits the quad along its first diagonal. Indices 0, 1, 2, 3 with indexOffset
                // 100 come out as 100, 101, 102 and 100, 102, 103, which keeps the winding.
                const uint16_t t[6] = {in[q], in[q + 1], in[q + 2], in[q], in[q + 2], in[q + 3]};
                for (uint16_t i : t)
                    *out++ = uint16_t(i + node.indexOffset);
            }
        }
        else
        {
            // Repeating the last index and the coming first one makes triangles without area, so
            // nothing shows between the strips. A strip ending in 6, 7 followed by one starting 8,
            // 9 is written as 6, 7, 7, 8, 8, 9.
            if (node.joinStrip)
            {
                *out++ = node.previousIndex;
                *out++ = uint16_t(in[0] + node.indexOffset);
            }
            for (uint32_t i = 0; i < node.indexCount; ++i)
                *out++ = uint16_t(in[i] + node.indexOffset);
            // An odd strip gets its last index twice. Triangles in a strip alternate their
            // winding, so the next strip must start at an even position or it would face the wrong
            // way. An odd count means at least one index was written, so out[-1] exists.
            if (job.topology == kMeshTopologyTriangleStrip && (node.indexCount & 1u) != 0)
            {
                *out = out[-1];
                ++out;
            }
        }
        // With stride 32 and a 24-byte header, 8 bytes per vertex are copied as they are. With
        // nothing left over, the extra source is null.
        const uint32_t extra = node.sourceStride - node.headerBytes;
        TransformVertices(vertices, node.matrix, node.vertexCount, node.vertices, node.sourceStride,
                          extra != 0 ? node.vertices + node.headerBytes : nullptr, node.sourceStride, extra, node.transformFlags, 0);
        // The output moves by the job's stride while the source uses the node's own;
        // SameBatchSource has made the two equal.
        vertices += uint64_t(node.vertexCount) * job.vertexStride;
    }
}

// Gives back the one reference DrawDynamicBatch took per mesh, then frees the set, so userData is
// dead afterwards. The parts array belongs to the caller and is not freed here.
void FinishBatchJobs(void* userData)
{
    BatchJobSet* set = static_cast<BatchJobSet*>(userData);
    for (MeshGeometryData* geometry : set->retained)
        geometry->Release();
    delete set;
}

// Splits kDynamicBatchMaxIndices among the workers but never goes below
// kDynamicBatchMinJobVertices, so many threads do not lead to tiny jobs. A missing queue or a
// count below one is taken as one worker, which also avoids dividing by zero. The budget is tested
// before a node is added, so a job can overshoot it: with a budget of 1000, a job at 990 still
// takes a node of 500.
uint32_t JobVertexBudget()
{
    const JobQueue* queue = GetJobQueue();
    const uint32_t workers = queue != nullptr ? uint32_t(std::max(queue->GetThreadCount(), 1)) : 1u;
    return std::max(kDynamicBatchMaxIndices / workers, kDynamicBatchMinJobVertices);
}

// The batch through the device's own dynamic batching, one mesh at a time;
// the client sends each mesh's vertices and indices as copies.
void DrawDynamicBatchByMesh(GfxDevice& device, const RunItem* items, size_t count, const BatchSource& layout)
{
    const RunItem& first = items[0];
    GfxDynamicBatchSetup setup;
    setup.stride = layout.stride;
    setup.declaration = first.buffers.vertexDeclaration;
    setup.topology = first.subMesh->topology;
    for (size_t i = 0; i < count; ++i)
    {
        // Both capacities are totalled before the first mesh is sent, because BeginDynamicBatching
        // receives them in the setup.
        setup.vertexCapacity += items[i].subMesh->vertexCount;
        setup.indexCapacity += IndicesWithStripJoin(*items[i].subMesh);
    }
    device.BeginDynamicBatching(&setup);
    for (size_t i = 0; i < count; ++i)
    {
        const RunItem& item = items[i];
        const SubMesh& sm = *item.subMesh;
        BatchSource source;
        GetBatchSource(item, source);
        const uint32_t extra = source.stride - source.headerBytes;
        GfxDynamicBatchMesh mesh;
        mesh.transform = &TransformVertices;
        mesh.matrix = &item.node->rendererData.localToWorld;
        // The pointer already skips to the sub-mesh's first vertex, while the indices still count
        // from baseVertex. That is why firstVertex is handed over as well.
        mesh.vertices = source.vertices + uint64_t(sm.baseVertex + sm.firstVertex) * source.stride;
        mesh.sourceStride = source.stride;
        mesh.extraSource = extra != 0 ? mesh.vertices + source.headerBytes : nullptr;
        mesh.extraStride = source.stride;
        mesh.extraBytes = extra;
        mesh.transformFlags = source.transformFlags;
        mesh.firstVertex = sm.firstVertex;
        mesh.vertexCount = sm.vertexCount;
        mesh.indices = reinterpret_cast<const uint16_t*>(item.data->geometry->indexBuffer.data() + sm.firstByte);
        mesh.indexCount = sm.indexCount;
        device.DynamicBatchMesh(&mesh);
    }
    GfxDynamicBatchEnd end;
    // The vertices arrive in world space, so of the transform type only the mirroring bit still
    // matters. The first node can speak for all because a run never mixes mirrored and unmirrored
    // nodes.
    end.transformType = int32_t(first.node->rendererData.transformType & kOddNegativeScaleTransformType);
    device.EndDynamicBatching(&end);
}

// Transforms the nodes' vertices into world space and copies their indices
// into one chunk of the shared dynamic geometry on job threads, then draws
// the chunk once.
void DrawDynamicBatch(GfxDevice& device, const RunItem* items, size_t count)
{
    const RunItem& first = items[0];
    BatchSource layout;
    GetBatchSource(first, layout);
    // A client feeding a render thread only records the reservation of the
    // shared geometry and the scheduling of the jobs: what the jobs would
    // write is not known on the calling thread, and the jobs would outlive
    // the records they read.
    if (FeedsRenderThread(device))
    {
        DrawDynamicBatchByMesh(device, items, count, layout);
        return;
    }
    const int32_t topology = first.subMesh->topology;
    const uint32_t budget = JobVertexBudget();

    // From scheduling on, the set belongs to the jobs, and FinishBatchJobs may delete it at any
    // moment. It must be complete before then and not be touched afterwards.
    BatchJobSet* set = new BatchJobSet();
    dynamic_array<GfxDynamicGeometrySubJob> parts(kMemTempAlloc);
    uint32_t vertices = 0;
    uint32_t indices = 0;
    // -1 means that no index has been written yet, so the first strip with indices is not joined
    // to anything.
    int32_t previousLast = -1;
    for (size_t i = 0; i < count; ++i)
    {
        const RunItem& item = items[i];
        const SubMesh& sm = *item.subMesh;
        // A strip joins the last index written before it; one without
        // indices writes nothing, not even the join.
        const bool joinStrip = topology == kMeshTopologyTriangleStrip && sm.indexCount != 0 && previousLast >= 0;
        const uint32_t written = BatchedIndexCount(topology, sm.indexCount, joinStrip);
        // A new job starts when there is none, when the current one has no free node slot, or when
        // its vertices have reached the budget. The empty test comes first so that back() is not
        // called on an empty array. jobs and parts grow together, since RunBatchJob uses one index
        // for both.
        if (set->jobs.empty() || set->jobs.back().nodeCount == kDynamicBatchJobMaxNodes ||
            parts.back().vertexCount >= budget)
        {
            set->jobs.emplace_back();
            set->jobs.back().topology = topology;
            set->jobs.back().firstVertex = vertices;
            set->jobs.back().vertexStride = layout.stride;
            parts.emplace_back();
            parts.back().vertexStride = layout.stride;
            parts.back().indexSize = 2;
        }
        BatchJob& job = set->jobs.back();
        GfxDynamicGeometrySubJob& part = parts.back();
        BatchSource source;
        GetBatchSource(item, source);
        MeshGeometryData* geometry = item.data->geometry;
        // A mesh used by several nodes is retained once, which matches the single Release per
        // entry in FinishBatchJobs.
        if (std::find(set->retained.begin(), set->retained.end(), geometry) == set->retained.end())
        {
            geometry->AddRef();
            set->retained.push_back(geometry);
        }
        BatchJobNode& node = job.nodes[job.nodeCount++];
        node.matrix = item.node->rendererData.localToWorld;
        node.indices = reinterpret_cast<const uint16_t*>(geometry->indexBuffer.data() + sm.firstByte);
        node.vertices = source.vertices + uint64_t(sm.baseVertex + sm.firstVertex) * source.stride;
        node.indexCount = sm.indexCount;
        // Only the sub-mesh's vertex range is copied, so its indices are rebased. With 100
        // vertices already in the batch and firstVertex 20 the offset is 80, and source index 25
        // becomes 105, the sixth vertex of this node. The offset can be negative: the first node
        // here would get -20.
        node.indexOffset = int32_t(vertices) - int32_t(sm.firstVertex);
        node.vertexCount = sm.vertexCount;
        node.sourceStride = source.stride;
        node.headerBytes = source.headerBytes;
        node.transformFlags = source.transformFlags;
        node.joinStrip = joinStrip;
        // While previousLast is still -1 this holds 65535, but joinStrip is then false and the
        // value is not read.
        node.previousIndex = uint16_t(previousLast);
        // A node without indices leaves the value alone, so the next strip joins the last one that
        // wrote something. The padding of an odd strip repeats this same index, so it needs no
        // special case.
        if (sm.indexCount != 0)
            previousLast = int32_t(node.indices[sm.indexCount - 1]) + node.indexOffset;
        // written already includes the join and the padding. If it differed from what RunBatchJob
        // emits, the parts would overlap or leave stale indices between them.
        part.vertexCount += sm.vertexCount;
        part.indexCount += written;
        vertices += sm.vertexCount;
        indices += written;
    }

    GfxDynamicGeometryJobs jobs;
    jobs.vertexBuffer = AcquireDynamicGeometryChunk(device, kGeometryBufferVertex, vertices, layout.stride);
    jobs.indexBuffer = AcquireDynamicGeometryChunk(device, kGeometryBufferIndex, indices, 2);
    jobs.jobId = GetGeometryJobTable().AllocateJobId(true);
    jobs.jobFunction = RunBatchJob;
    jobs.combineFunction = FinishBatchJobs;
    jobs.userData = set;
    // The address is taken only after the loop, because emplace_back can move the array while it
    // grows.
    set->parts = parts.data();
    jobs.subJobs = parts.data();
    jobs.subJobCount = uint32_t(parts.size());
    const double start = GetTimeSinceStartup();
    const uint32_t meshes = uint32_t(count);
    // Jobs are scheduled from the main thread; elsewhere the batch is
    // written at once.
    if (CurrentThread::IsMainThread())
        device.ScheduleDynamicGeometryJobs(&jobs);
    else
        GetGeometryJobTable().ScheduleForEachJobs(device, jobs, false);
    // The table maps the chunk before the jobs start; without it they write
    // nothing and there is nothing to draw.
    if (parts[0].vertexData == nullptr || parts[0].indexData == nullptr)
    {
        // The jobs still run and read parts, a local of this function, so the return has to wait
        // for their fence.
        int32_t fence = jobs.jobId;
        device.SyncGeometryJob(&fence);
        return;
    }

    GfxDrawRange range;
    // RunBatchJob has already turned quads into triangles, so the range is drawn as triangles;
    // other topologies keep their own.
    range.topology = topology == kMeshTopologyQuads ? int32_t(kPrimitiveTriangles) : topology;
    range.indexCount = indices;
    range.vertexCount = vertices;
    GfxGeometryJobDraw draw;
    draw.vertexBuffer = jobs.vertexBuffer;
    draw.stride = layout.stride;
    draw.indexBuffer = jobs.indexBuffer;
    draw.topology = range.topology;
    draw.jobFence = jobs.jobId;
    draw.ranges = &range;
    draw.rangeCount = 1;
    draw.declaration = first.buffers.vertexDeclaration;
    // The matrices were applied by the jobs, so the world matrix is identity; applying a node's
    // matrix here would transform the vertices twice.
    device.SetWorldMatrixAndType(Matrix4x4f::identity, int32_t(first.node->rendererData.transformType & kOddNegativeScaleTransformType));
    device.DrawBuffersWithGeometryJob(&draw);
    device.AddDynamicBatchStats(meshes, start, range.topology, indices, vertices);
}

// The draw state of an instanced run of mesh nodes: the node's buffers and
// its sub-mesh's range.
bool PrepareInstancedMeshNode(const RenderNodeQueue& queue, uint32_t nodeIndex, int32_t channels, uint32_t subMesh, InstancedDrawSetup& out,
                              void*)
{
    const MeshRenderData* data = static_cast<const MeshRenderData*>(queue.GetNodes()[nodeIndex].perTypeData);
    if (data == nullptr)
        return false;
    MeshDrawBuffers buffers;
    if (!PrepareSubMeshDraw(GetGfxDevice(), *data, uint32_t(channels), subMesh, buffers, out.range))
        return false;
    out.indexBuffer = buffers.indexBuffer;
    // At most 4 streams are passed on, and streamCount is cut to match so that it covers only
    // filled entries.
    out.streamCount = int32_t(std::min<uint32_t>(buffers.streamCount, 4));
    for (int32_t s = 0; s < out.streamCount; ++s)
        out.streams[s] = buffers.streams[s];
    out.declaration = buffers.vertexDeclaration;
    return true;
}
}

void DrawMeshNodeRun(const RenderNodeQueue& queue, const RenderNodeBatch& batch, int32_t channels)
{
    GfxDevice& device = GetGfxDevice();
    if (batch.instancedState != nullptr && batch.count != 0)
    {
        const InstancedPropertyState& state = *batch.instancedState;
        InstanceSourceData units;
        if (state.layout != nullptr)
            LayOutInstanceUnits(state.layout->builtinMask, units);
        // The instanced path is taken only when the units the layout needs per instance agree with
        // the records the batch holds per draw. Without a layout, units is not filled in and the
        // first test keeps it from being compared.
        if (state.layout != nullptr && units.unitsPerInstance == state.recordsPerDraw)
        {
            DrawInstancedRenderNodes(*state.layout, queue, batch.records, batch.count, channels, PrepareInstancedMeshNode, nullptr);
            return;
        }
        // Draw records without their per-instance records: each alone.
        const uint32_t step = state.recordsPerDraw != 0 ? state.recordsPerDraw : 1u;
        // The first record of each group names the node to draw: with 3 records per draw and 9
        // records, numbers 0, 3 and 6 are drawn. A recordsPerDraw of 0 counts as 1, otherwise i
        // would never advance.
        for (uint32_t i = 0; i < batch.count; i += step)
        {
            const RenderNode& node = queue.GetNodes()[batch.records[i].NodeIndex()];
            device.SetWorldMatrixAndType(node.rendererData.localToWorld, node.rendererData.transformType);
            DrawMeshNode(queue, batch.records[i].NodeIndex(), channels, batch.records[i].SubMesh());
        }
        return;
    }
    if (batch.count != 0)
    {
        const RenderNode& first = queue.GetNodes()[batch.records[0].NodeIndex()];
        const uint32_t subMesh = batch.records[0].SubMesh();
        // The sheet wants the sub-mesh relative to the node's first: sub-mesh 6 with firstSubMesh
        // 4 gives 2. A node with no sub-mesh count of its own passes the number as it is. The
        // first record's properties apply to the whole batch.
        ApplyRenderNodePropertySheet(device, first, first.rendererData.subMeshCount != 0 ? subMesh - first.rendererData.firstSubMesh : subMesh);
    }
    const uint32_t requested = ExtendRequestedChannels(uint32_t(channels));
    const bool dynamicAllowed = batch.flags != nullptr && batch.flags[kBatchFlagDynamicBatching] != 0;
    dynamic_array<RunItem> run(kMemTempAlloc);
    uint32_t i = 0;
    // The inner loops advance i as well. When one breaks, i stays on the record it refused, which
    // is then prepared again here and starts the next run or is skipped.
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
            // The index limit is tested only when a node is added, so a single sub-mesh above
            // kStaticBatchMaxIndices is still drawn, as a run of one.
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
            // The flag is passed as true because the first item could not have started the run
            // without dynamicAllowed. Vertex buffers and meshBatchingID are not compared, as the
            // geometry is copied; what must agree is the layout, the topology, the channels and
            // the mirroring.
            if (IsStaticallyBatched(*next.node) || next.subMesh->topology != item.subMesh->topology ||
                !MayDynamicBatch(next, requested, true) || nextVertices > kDynamicBatchMaxVertices ||
                nextIndices > kDynamicBatchMaxIndices || AvailableChannels(next, requested) != available || !SameBatchSource(item, next) ||
                IsMirrored(*next.node) != IsMirrored(*item.node))
                break;
            vertices = nextVertices;
            indices = nextIndices;
            run.push_back(next);
        }
        // A single node would gain nothing from being transformed on the CPU, so it is drawn as it
        // stands. A run whose vertices or indices sum to zero draws nothing. A longer run is cut
        // at kDynamicBatchMaxNodes, so one node more than the limit gives a full batch and a batch
        // of one.
        if (run.size() == 1)
            DrawAlone(device, queue, item, channels);
        else if (vertices != 0 && indices != 0)
            for (size_t first = 0; first < run.size(); first += kDynamicBatchMaxNodes)
                DrawDynamicBatch(device, run.data() + first, std::min<size_t>(kDynamicBatchMaxNodes, run.size() - first));
    }
}
