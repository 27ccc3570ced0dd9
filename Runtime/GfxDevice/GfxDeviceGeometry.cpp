// The geometry services every device shares, built on the device's own
// buffer operations: quad index buffers, default vertex streams, dynamic
// batching, the geometry-job entries and compute skinning.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJobTable.h"
#include "Runtime/GfxDevice/GfxBufferTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxGeometryTypes.h"
#include "Runtime/GfxDevice/GpuRecordingPool.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImmediateModeRecorder.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/EngineVersion.h"

namespace
{
// The most quads that 16-bit indices can address: 0x4000 * 4 = 65536 vertices, so the highest
// index is 65535.
const uint32_t kMaxQuads16 = 0x4000;
// 0x4000 quads * 6 indices * 2 bytes = 196608.
const uint32_t kQuadIndexBytes16 = 0x30000;

std::atomic<GfxBuiltinComputeShaderLoader> s_ComputeLoader{nullptr};

// Splits quad q, whose corners are vertices 4q to 4q+3, into the triangles (0, 1, 2) and (0, 2,
// 3). Quad 1 gives 4, 5, 6, 4, 6, 7. The caller keeps 4 * quads within the range of T; otherwise
// the casts would wrap.
template<typename T>
void FillQuadIndices(T* indices, uint32_t quads)
{
    for (uint32_t q = 0; q < quads; ++q)
    {
        const T b = T(4 * q);
        T* t = indices + 6 * q;
        t[0] = b;
        t[1] = T(b + 1);
        t[2] = T(b + 2);
        t[3] = b;
        t[4] = T(b + 2);
        t[5] = T(b + 3);
    }
}

// One vertex of each default stream kind.
const uint8_t kDefaultStream0Vertex[16] = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
// Seven floats, matching the 28-byte stride of kind 1.
const float kDefaultStream1Vertex[7] = {0.0f, 0.0f, -1.0f, 1.0f, 0.0f, 0.0f, -1.0f};

// Must equal the size of the matching template vertex above, because CreateDefaultStream copies
// this many bytes from it.
uint32_t DefaultStreamStride(int32_t kind)
{
    return kind == 1 ? 28 : 16;
}

// Rounds up: 5 gives 8, 8 stays 8, and both 0 and 1 give 1.
uint32_t NextPowerOfTwo(uint32_t n)
{
    uint32_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// Without a job queue, the job table is told not to run the jobs asynchronously.
bool AsynchronousGeometryJobs()
{
    return GetJobQueue() != nullptr;
}

// Resolves a name once and keeps the id in the caller's variable, where -1 marks it as not yet
// looked up.
int32_t PropertyId(int32_t& cached, const char* name)
{
    if (cached == -1)
        cached = GetPropertyNameId(name);
    return cached;
}
}

// Puts the record and its matrices in one block, so a single free releases both. At least one
// matrix is allocated and constructed, so with 0 bones the pointer is still valid while boneCount
// stays 0.
SkinPoseData* SkinPoseData::Create(uint32_t boneCount)
{
    // Rounded up to a multiple of 64, so the matrices start on the same 64-byte alignment as the
    // block: a 72-byte record would put them at offset 128.
    const size_t header = (sizeof(SkinPoseData) + 63) & ~size_t(63);
    uint8_t* block = static_cast<uint8_t*>(AllocateWithLabel(header + size_t(std::max(boneCount, 1u)) * sizeof(Matrix4x4f), kMemTempJobAlloc, 64));
    SkinPoseData* pose = new (block) SkinPoseData();
    pose->matrices = reinterpret_cast<Matrix4x4f*>(block + header);
    for (uint32_t b = 0; b < std::max(boneCount, 1u); ++b)
        new (&pose->matrices[b]) Matrix4x4f();
    pose->boneCount = boneCount;
    return pose;
}

// Call this before reading the matrices, as both upload methods below do.
void SkinPoseData::Complete() { SyncFence(fence); }

void SkinPoseData::Release()
{
    // The acquire-release decrement makes what other holders wrote visible to the one that
    // destroys the record.
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Work behind the fence may still be using the matrices, so the wait comes before the block is
    // freed.
    SyncFence(fence);
    this->~SkinPoseData();
    FreeWithLabel(this, kMemTempJobAlloc);
}

// A device without transform-feedback skinning has nothing to upload into,
// but the reference it was handed is still its to drop.
void GfxDevice::UpdateSkinPoseBuffer(GPUSkinPoseBuffer*, SkinPoseData* pose)
{
    if (pose == nullptr)
        return;
    pose->Complete();
    pose->Release();
}

// Takes over the caller's reference and drops it even when there is no buffer to fill. The fence
// is waited on first, so the upload reads finished matrices.
void GfxDevice::UpdateSkinBonePosesCompute(GfxBuffer* buffer, SkinPoseData* pose)
{
    if (pose == nullptr)
        return;
    pose->Complete();
    if (buffer != nullptr && pose->matrices != nullptr)
        UpdateBuffer(buffer, pose->matrices, 0);
    pose->Release();
}

void SetGfxBuiltinComputeShaderLoader(GfxBuiltinComputeShaderLoader loader)
{
    s_ComputeLoader.store(loader);
}

// Quads.

GfxBuffer* GfxDevice::GetQuadsIndexBuffer(uint32_t quads)
{
    // The quad count also settles the index width: up to 0x4000 quads the caller gets 16-bit
    // indices, above that 32-bit ones, and the draw must use the same width.
    if (quads <= kMaxQuads16)
    {
        if (m_QuadIndices16 == nullptr)
        {
            // Filled once for the largest 16-bit count, so smaller requests share this buffer and
            // it never has to grow.
            std::vector<uint16_t> indices(kMaxQuads16 * 6);
            FillQuadIndices(indices.data(), kMaxQuads16);
            GfxBufferDesc desc;
            desc.size = kQuadIndexBytes16;
            desc.target = kGfxBufferTargetIndex;
            desc.stride = 2;
            m_QuadIndices16 = CreateBuffer(&desc);
            if (m_QuadIndices16 != nullptr)
                UpdateBuffer(m_QuadIndices16, indices.data(), kQuadIndexBytes16);
        }
        return m_QuadIndices16;
    }
    // Null tells the caller that this many quads cannot be drawn in one go here.
    if (!GetGraphicsCaps().has32BitIndexBuffers)
        return nullptr;
    if (m_QuadIndices32 != nullptr && m_QuadCapacity32 >= quads)
        return m_QuadIndices32;
    // Growing replaces the buffer, so a pointer returned earlier must not be kept across a larger
    // request. After 20000 quads, a request for 30000 deletes the old buffer, while one for 18000
    // reuses it.
    if (m_QuadIndices32 != nullptr)
        DeleteBuffer(m_QuadIndices32);
    std::vector<uint32_t> indices(size_t(quads) * 6);
    FillQuadIndices(indices.data(), quads);
    GfxBufferDesc desc;
    // Six 4-byte indices per quad: 20000 quads take 480000 bytes.
    desc.size = quads * 24;
    desc.target = kGfxBufferTargetIndex;
    desc.stride = 4;
    m_QuadIndices32 = CreateBuffer(&desc);
    if (m_QuadIndices32 != nullptr)
        UpdateBuffer(m_QuadIndices32, indices.data(), desc.size);
    // Recorded even if creation failed; the null test above is what makes the next call try again.
    m_QuadCapacity32 = quads;
    return m_QuadIndices32;
}

// Default streams.

GfxBuffer* GfxDevice::GetDefaultVertexBuffer(int32_t streamKind, uint32_t vertexCount, uint32_t* outStride)
{
    // A kind other than 1 is treated as 0, which keeps the array index within the two streams.
    const int32_t kind = streamKind == 1 ? 1 : 0;
    // With a stride of zero, each vertex of the draw reads the same element, so one vertex is
    // enough and vertexCount does not matter.
    if (GetGraphicsCaps().hasZeroStrideVertexStreams)
    {
        if (outStride != nullptr)
            *outStride = 0;
        if (m_DefaultStreams[kind] == nullptr)
            CreateDefaultStream(kind, 1);
        return m_DefaultStreams[kind];
    }
    const uint32_t stride = DefaultStreamStride(kind);
    const uint32_t n = std::max(vertexCount, 1u);
    if (outStride != nullptr)
        *outStride = stride;
    if (m_DefaultStreams[kind] != nullptr && m_DefaultStreamVertices[kind] >= n)
        return m_DefaultStreams[kind];
    // Rounding up saves rebuilding for small increases: a request for 100 vertices makes 128, and
    // a later one for 120 reuses them.
    CreateDefaultStream(kind, NextPowerOfTwo(n));
    return m_DefaultStreams[kind];
}

// Replaces the stream of this kind with one holding the given number of identical vertices. The
// old buffer is deleted first, so pointers to it become invalid.
void GfxDevice::CreateDefaultStream(int32_t kind, uint32_t vertices)
{
    if (m_DefaultStreams[kind] != nullptr)
        DeleteBuffer(m_DefaultStreams[kind]);
    const uint32_t stride = DefaultStreamStride(kind);
    std::vector<uint8_t> bytes(size_t(stride) * vertices);
    for (uint32_t v = 0; v < vertices; ++v)
        std::memcpy(bytes.data() + size_t(v) * stride, kind == 1 ? static_cast<const void*>(kDefaultStream1Vertex) : kDefaultStream0Vertex,
                    stride);
    GfxBufferDesc desc;
    desc.size = stride * vertices;
    desc.target = kGfxBufferTargetVertex;
    desc.usage = kGfxBufferUsageStatic;
    desc.stride = stride;
    m_DefaultStreams[kind] = CreateBuffer(&desc);
    if (m_DefaultStreams[kind] != nullptr)
        UpdateBuffer(m_DefaultStreams[kind], bytes.data(), desc.size);
    // A failed creation counts as 0 vertices, so the next request builds the stream again.
    m_DefaultStreamVertices[kind] = m_DefaultStreams[kind] != nullptr ? vertices : 0;
}

// Starts both kinds with one vertex, which is all that zero-stride streams need; otherwise
// GetDefaultVertexBuffer grows them on demand.
void GfxDevice::CreateDefaultVertexBuffers()
{
    CreateDefaultStream(0, 1);
    CreateDefaultStream(1, 1);
}

// Has to run while the device can still delete buffers. Pointers and counts are reset as well, so
// a second call finds nothing to delete and a later request builds the buffers anew.
void GfxDevice::ReleaseSharedBuffers()
{
    delete m_Immediate;
    m_Immediate = nullptr;
    for (int kind = 0; kind < 2; ++kind)
    {
        if (m_DefaultStreams[kind] != nullptr)
            DeleteBuffer(m_DefaultStreams[kind]);
        m_DefaultStreams[kind] = nullptr;
        m_DefaultStreamVertices[kind] = 0;
    }
    if (m_QuadIndices16 != nullptr)
        DeleteBuffer(m_QuadIndices16);
    if (m_QuadIndices32 != nullptr)
        DeleteBuffer(m_QuadIndices32);
    m_QuadIndices16 = nullptr;
    m_QuadIndices32 = nullptr;
    m_QuadCapacity32 = 0;
}

// Immediate mode.

ImmediateModeRecorder& GfxDevice::GetImmediateModeRecorder()
{
    // Made on first use and kept until ReleaseSharedBuffers. The immediate calls below share this
    // one recorder, so what one of them sets is there for the next.
    if (m_Immediate == nullptr)
        m_Immediate = new ImmediateModeRecorder(*this);
    return *m_Immediate;
}

void GfxDevice::ImmediateVertex(float x, float y, float z)
{
    GetImmediateModeRecorder().Vertex(x, y, z);
}

void GfxDevice::ImmediateNormal(float x, float y, float z)
{
    GetImmediateModeRecorder().Normal(x, y, z);
}

void GfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    GetImmediateModeRecorder().Color(r, g, b, a);
}

void GfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    GetImmediateModeRecorder().TexCoordAll(x, y, z);
}

void GfxDevice::ImmediateTexCoord(int32_t unit, float x, float y, float z)
{
    GetImmediateModeRecorder().TexCoord(unit, x, y, z);
}

void GfxDevice::ImmediateBegin(int32_t primitiveKind, uint32_t channelMask)
{
    GetImmediateModeRecorder().Begin(primitiveKind, channelMask, false);
}

void GfxDevice::ImmediateEnd()
{
    GetImmediateModeRecorder().End();
}

// Dynamic batching.

void GfxDevice::BeginDynamicBatching(const GfxDynamicBatchSetup* setup)
{
    GfxDynamicBatchState& batch = m_DynamicBatch;
    // Clears what an earlier batch left. The batch stays inactive until a chunk has been obtained,
    // so after a null setup or a failed request the mesh and end calls do nothing.
    batch = GfxDynamicBatchState();
    if (setup == nullptr)
        return;
    batch.startTicks = GetTimeSinceStartup();
    batch.valueA = setup->valueA;
    batch.valueB = setup->valueB;
    batch.vertexCapacity = setup->vertexCapacity;
    // Quads are stored as triangles, six indices for four: a capacity of 400 becomes 600. The
    // division comes first, so an incomplete quad at the end is dropped.
    batch.indexCapacity = setup->topology == kPrimitiveQuads ? setup->indexCapacity / 4 * 6 : setup->indexCapacity;
    batch.topology = setup->topology;
    batch.stride = setup->stride;
    batch.declaration = setup->declaration;
    DynamicVBOChunk chunk;
    // The chunk is requested as triangles, but batch.topology stays quads, which tells
    // DynamicBatchMesh to convert the indices.
    const int32_t asked = setup->topology == kPrimitiveQuads ? int32_t(kPrimitiveTriangles) : setup->topology;
    if (!GetDynamicVBO().GetChunk(setup->stride, setup->vertexCapacity, uint32_t(batch.indexCapacity), asked, chunk))
        return;
    batch.vertexWrite = chunk.vertexPointer;
    batch.indexWrite = chunk.indexPointer;
    batch.active = 1;
}

// Appends one mesh to the open chunk: converts quads, checks the room, rebases the indices, and
// has the mesh's own function write the transformed vertices. Write positions and counts advance
// at the end, so a mesh that is left out changes nothing.
void GfxDevice::DynamicBatchMesh(const GfxDynamicBatchMesh* mesh)
{
    GfxDynamicBatchState& batch = m_DynamicBatch;
    if (batch.active == 0 || mesh == nullptr)
        return;
    const uint16_t* source = mesh->indices;
    uint32_t count = mesh->indexCount;
    std::vector<uint16_t> triangles;
    if (batch.topology == kPrimitiveQuads)
    {
        // Sized in whole quads, so up to three leftover indices are ignored.
        triangles.resize(count / 4 * 6);
        for (uint32_t q = 0; q < count / 4; ++q)
        {
            const uint16_t* s = source + 4 * q;
            uint16_t* t = triangles.data() + 6 * q;
            t[0] = s[0]; t[1] = s[1]; t[2] = s[2];
            t[3] = s[0]; t[4] = s[2]; t[5] = s[3];
        }
        source = triangles.data();
        count = uint32_t(triangles.size());
    }
    // Needed for strips alone, and not for the first mesh or an empty one, since the join repeats
    // an index from each side.
    const bool join = batch.topology == 1 && batch.indicesWritten > 0 && count > 0;
    // The join costs two indices after an even count and three after an odd one: with 5 already
    // written, a strip of 4 needs 7.
    const uint64_t needed = count + (join ? 2 + (batch.indicesWritten & 1) : 0);
    // A mesh that would not fit the chunk taken at the start is left out
    // rather than written past its end.
    if (batch.verticesWritten + mesh->vertexCount > batch.vertexCapacity || batch.indicesWritten + needed > batch.indexCapacity)
        return;
    // Moves indices from the mesh's own numbering to its place in the chunk. With 100 vertices
    // written and a firstVertex of 20, the offset is 80 and index 25 becomes 105. For the first
    // mesh it may be negative.
    const int32_t offset = int32_t(batch.verticesWritten) - int32_t(mesh->firstVertex);
    uint16_t* out = batch.indexWrite;
    uint32_t written = 0;
    if (join)
    {
        // Strips join through degenerate triangles: an odd strip before is
        // padded by its last index, then the last index and the new first one
        // repeat.
        const uint16_t last = out[-1];
        // Padding makes the new strip begin at an even position, which preserves its winding: 5
        // written, plus one pad and two joining indices, puts its first index at position 8.
        if ((batch.indicesWritten & 1) != 0)
            out[written++] = last;
        out[written++] = last;
        out[written++] = uint16_t(source[0] + offset);
    }
    for (uint32_t i = 0; i < count; ++i)
        out[written++] = uint16_t(source[i] + offset);
    if (mesh->transform != nullptr && mesh->matrix != nullptr && mesh->vertices != nullptr && mesh->vertexCount > 0)
        mesh->transform(batch.vertexWrite, *mesh->matrix, mesh->vertexCount, mesh->vertices, mesh->sourceStride, mesh->extraSource,
                        mesh->extraStride, mesh->extraBytes, mesh->transformFlags, mesh->constant);
    // indexWrite counts 16-bit elements while vertexWrite counts bytes, hence the stride in the
    // next step.
    batch.indexWrite += written;
    batch.vertexWrite += uint64_t(mesh->vertexCount) * batch.stride;
    batch.indicesWritten += written;
    batch.verticesWritten += mesh->vertexCount;
    batch.meshes += 1;
}

// Turns the number of written indices into primitives for the statistics. Twelve triangle indices
// give 4, and a strip of 8 gives 6, including the degenerate triangles that join meshes. Strips
// too short for a primitive give 0 instead of wrapping below zero, and so does an unknown
// topology.
uint32_t CountBatchPrimitives(int32_t topology, uint64_t n)
{
    switch (topology)
    {
        case 0: return uint32_t(n / 3);
        case 1: return n < 2 ? 0 : uint32_t(n - 2);
        // Quads are written as triangles.
        case 2: return uint32_t(n / 3);
        case 3: return uint32_t(n / 2);
        case 4: return n == 0 ? 0 : uint32_t(n - 1);
        case 5: return uint32_t(n);
        default: return 0;
    }
}

void GfxDevice::AddDynamicBatchStats(uint64_t meshes, double startTime, int32_t topology, uint64_t indices, uint64_t vertices)
{
    FrameStats& stats = MutableFrameStats();
    stats.dynamicBatches += 1;
    stats.dynamicBatchedMeshes += int32_t(meshes);
    // The elapsed time is scaled by 1e9 before it is cut to an integer: a difference of 0.002 adds
    // 2000000.
    stats.dynamicBatchingTicks += uint64_t((GetTimeSinceStartup() - startTime) * 1e9);
    stats.dynamicBatchedPrimitives += CountBatchPrimitives(topology, indices);
    stats.dynamicBatchedVertices += vertices;
}

// Closes the batch and draws it with a single call. It does nothing if BeginDynamicBatching got no
// chunk.
void GfxDevice::EndDynamicBatching(const GfxDynamicBatchEnd* end)
{
    GfxDynamicBatchState& batch = m_DynamicBatch;
    if (batch.active == 0)
        return;
    DynamicVBO& vbo = GetDynamicVBO();
    // Reports how much of the reserved chunk was really filled; this comes before the draw.
    vbo.ReleaseChunk(uint32_t(batch.verticesWritten), uint32_t(batch.indicesWritten));
    // The vertices were already transformed by each mesh's own matrix while batching, so the world
    // matrix must be identity or they would be transformed twice.
    SetWorldMatrixAndType(Matrix4x4f::identity, end != nullptr ? end->transformType : 0);
    vbo.DrawChunk(batch.declaration);
    AddDynamicBatchStats(batch.meshes, batch.startTicks, batch.topology, batch.indicesWritten, batch.verticesWritten);
    // A second end call returns early instead of drawing the chunk again.
    batch.active = 0;
    batch.indexWrite = nullptr;
    batch.vertexWrite = nullptr;
}

// Geometry jobs.

// Scheduling belongs to the main thread, or to the render thread that runs
// what a threaded client recorded there.
static bool MaySchedule()
{
    return CurrentThread::IsMainThread() || IsRealGfxDeviceOwnerThread();
}

void GfxDevice::ScheduleGeometryJobs(GfxGeometryJobFunc* jobFunction, GfxGeometryJobData* jobData, int32_t count)
{
    // A call from another thread is dropped without notice, and its jobs never run.
    if (!MaySchedule())
        return;
    // The fence of each returned job is kept, which is how EndGeometryJobFrame knows what to wait
    // for.
    for (int32_t id : GetGeometryJobTable().ScheduleBufferJobs(*this, jobFunction, jobData, count, AsynchronousGeometryJobs()))
        KeepGeometryJobFence(id);
}

// Copies the fence out of the table, so the wait at the end of the frame does not look the entry
// up again. An inactive entry or an empty fence leaves nothing to wait for.
void GfxDevice::KeepGeometryJobFence(int32_t jobId)
{
    const GeometryJobEntry entry = GetGeometryJobTable().GetEntry(jobId);
    if (entry.active != 0 && !entry.fence.IsEmpty())
        m_GeometryJobFences.push_back(entry.fence);
}

void GfxDevice::EndGeometryJobFrame()
{
    // Runs from the newest fence to the oldest; testing before decrementing keeps the unsigned
    // index from passing below 0. After the waits the list is emptied for the next frame.
    for (size_t i = m_GeometryJobFences.size(); i-- > 0;)
        SyncFence(m_GeometryJobFences[i]);
    m_GeometryJobFences.clear();
    // This body runs on the real device (a client records or forwards it).
    if (GpuRecordingPool* recordings = GetGpuRecordingPool())
        recordings->RetireFinished(*this);
}

void GfxDevice::ScheduleDynamicGeometryJobs(const GfxDynamicGeometryJobs* jobs)
{
    if (jobs == nullptr || !MaySchedule())
        return;
    GetGeometryJobTable().ScheduleForEachJobs(*this, *jobs, AsynchronousGeometryJobs());
    // Follows the scheduling call, so that the table's entry for this id is the one just
    // scheduled.
    KeepGeometryJobFence(jobs->jobId);
}

void GfxDevice::SyncGeometryJob(int32_t* fence)
{
    // -1 and 0x7FFFFFFF both mean no job: both double to -2 in 32 bits.
    if (fence == nullptr || int32_t(uint32_t(*fence) * 2u) == -2)
        return;
    // Once synced, the caller's id is turned into a value meaning no job: 5 | 0x7FFFFFFF is
    // 0x7FFFFFFF. Syncing the same variable again then returns early.
    GetGeometryJobTable().SyncJob(*this, *fence);
    *fence |= 0x7FFFFFFF;
}

void GfxDevice::DrawBuffersWithGeometryJob(const GfxGeometryJobDraw* draw)
{
    if (draw == nullptr)
        return;
    // The draw is const, so the id is synced through a local copy and the caller's value stays
    // unchanged. The sync comes before the buffers are resolved and drawn from, because the job
    // may still be writing to them.
    int32_t fence = draw->jobFence;
    SyncGeometryJob(&fence);
    GfxVertexStream streams[2];
    streams[0].buffer = ResolveGeometryBufferRef(draw->vertexBuffer).buffer;
    streams[0].stride = draw->stride;
    int32_t streamCount = 1;
    if (draw->needsDefaultStream)
    {
        uint32_t needed = 0;
        for (int32_t i = 0; i < draw->rangeCount; ++i)
        {
            const GfxDrawRange& r = draw->ranges[i];
            needed = std::max(needed, r.baseVertex + r.firstVertex + r.vertexCount);
        }
        streams[1].buffer = GetDefaultVertexBuffer(0, needed, &streams[1].stride);
        streamCount = 2;
    }
    GfxBuffer* indexBuffer = ResolveGeometryBufferRef(draw->indexBuffer).buffer;
    const uint64_t vertexOffset = GetGeometryBufferRefOffset(draw->vertexBuffer);
    const uint64_t indexOffset = GetGeometryBufferRefOffset(draw->indexBuffer);
    // With both buffers starting at offset 0, the caller's ranges are already right and need no
    // copy.
    if (vertexOffset == 0 && indexOffset == 0)
    {
        DrawBuffers(indexBuffer, draw->topology, streams, streamCount, draw->ranges, draw->rangeCount, draw->declaration);
        return;
    }
    // The ranges count from the start of the shared buffers' chunks.
    std::vector<GfxDrawRange> ranges(draw->ranges, draw->ranges + draw->rangeCount);
    // Converts the byte offset into whole vertices: offset 4800 with a stride of 48 shifts by 100.
    // A stride of 0 would divide by zero, so it gives no shift.
    const uint32_t vertexShift = draw->stride != 0 ? uint32_t(vertexOffset / draw->stride) : 0;
    for (GfxDrawRange& r : ranges)
    {
        // An indexed draw adds baseVertex to each index, so the shift goes there; without indices,
        // the first vertex itself has to move. The index offset needs no conversion, since
        // firstIndexByte also counts bytes.
        if (indexBuffer != nullptr)
            r.baseVertex += vertexShift;
        else
            r.firstVertex += vertexShift;
        r.firstIndexByte += uint32_t(indexOffset);
    }
    DrawBuffers(indexBuffer, draw->topology, streams, streamCount, ranges.data(), draw->rangeCount, draw->declaration);
}

void GfxDevice::CompleteAllGeometryJobs()
{
    GetGeometryJobTable().CompleteAll(*this);
}

// Compute skinning and blend shapes.

void GfxDevice::SkinOnGPUCompute(const GPUSkinningInfo* info)
{
    if (info == nullptr)
        return;
    // Loaded on first use and kept. While no loader is installed or it returns null, the call does
    // nothing and the next one tries again.
    if (m_SkinningKernels == nullptr)
    {
        GfxBuiltinComputeShaderLoader loader = s_ComputeLoader.load();
        m_SkinningKernels = loader != nullptr ? loader("Internal-Skinning.compute") : nullptr;
        if (m_SkinningKernels == nullptr)
            return;
    }
    const uint32_t flags = info->channelFlags;
    // Bit 0 must be set, while bits 1 and 2 are optional; other combinations are ignored.
    if (flags != 1 && flags != 3 && flags != 5 && flags != 7)
        return;
    GfxComputeKernels& shader = *m_SkinningKernels;
    shader.SetInt(PropertyId(m_SkinningNames[4], "g_VertCount"), int32_t(info->vertexCount));
    // Kernels come in groups of four, chosen by half the bone count, and the two optional channel
    // bits pick one within the group. One bone with flags 1 gives kernel 0, two bones with flags 3
    // give 5, and four bones with flags 7 give 11.
    const int32_t kernel = int32_t(info->bonesPerVertex / 2) * 4 + int32_t((flags / 2) & 3);
    shader.SetBuffer(kernel, PropertyId(m_SkinningNames[0], "g_mBones"), info->bones);
    shader.SetBuffer(kernel, PropertyId(m_SkinningNames[1], "g_SourceVBO"), info->sourceVertices);
    shader.SetBuffer(kernel, PropertyId(m_SkinningNames[2], "g_SourceSkin"), info->sourceSkin);
    shader.SetBuffer(kernel, PropertyId(m_SkinningNames[3], "g_MeshVertsOut"), info->output);
    // One group per 64 vertices, rounded up so that a partial group is still processed: 64
    // vertices take 1 group and 65 take 2.
    shader.Dispatch(*this, kernel, int32_t((info->vertexCount + 63) / 64), 1, 1);
}

// Loads its kernels on demand in the same way as SkinOnGPUCompute. The vertices are bound as one
// buffer for both input and output, so the shape's weighted contribution is applied in place.
void GfxDevice::ApplyBlendShapesCompute(const GPUBlendShapeInfo* info)
{
    if (info == nullptr)
        return;
    if (m_BlendShapeKernels == nullptr)
    {
        GfxBuiltinComputeShaderLoader loader = s_ComputeLoader.load();
        m_BlendShapeKernels = loader != nullptr ? loader("Internal-BlendShape.compute") : nullptr;
        if (m_BlendShapeKernels == nullptr)
            return;
    }
    const uint32_t flags = info->channelFlags;
    // The same channel combinations as for skinning, and an empty range is turned away before
    // anything is bound.
    if ((flags != 1 && flags != 3 && flags != 5 && flags != 7) || info->vertexCount == 0)
        return;
    GfxComputeKernels& shader = *m_BlendShapeKernels;
    shader.SetInt(PropertyId(m_BlendShapeNames[2], "g_FirstVert"), int32_t(info->firstVertex));
    shader.SetInt(PropertyId(m_BlendShapeNames[3], "g_VertCount"), int32_t(info->vertexCount));
    shader.SetFloat(PropertyId(m_BlendShapeNames[4], "g_Weight"), info->weight);
    // Flags 7 select kernel 2, flags 3 select kernel 1, and flags 1 and 5 both select kernel 0.
    const int32_t kernel = (flags & 6) == 6 ? 2 : (flags & 2) != 0 ? 1 : 0;
    shader.SetBuffer(kernel, PropertyId(m_BlendShapeNames[0], "inOutMeshVertices"), info->vertices);
    shader.SetBuffer(kernel, PropertyId(m_BlendShapeNames[1], "inBlendShapeVertices"), info->blendShapes);
    shader.Dispatch(*this, kernel, int32_t((info->vertexCount + 63) / 64), 1, 1);
}
