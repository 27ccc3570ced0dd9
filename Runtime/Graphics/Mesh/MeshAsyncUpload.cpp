/*
 * Reads a mesh's vertex bytes from a stream file in the background and turns them, with a copy of
 * its indices, into device buffers the mesh adopts. FillAsyncUpload describes the work in a pooled
 * record, Queue checks path and range and passes it to the upload manager, OnRead starts
 * PrepareJob, OnUpload fills the buffers, and FinishAsyncUpload waits and moves the handles into
 * the mesh. Mesh and pipeline each hold a reference to the record; its atomic status and the
 * pool's semaphore tell the waiter when preparation has ended. A blocking read and the release
 * helpers for skinning buffers sit beside this path.
 */
#include "Runtime/Graphics/Mesh/MeshAsyncUpload.h"

#include <cstring>

#include "Runtime/File/FileFunctions.h"
#include "Runtime/File/PlayerData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexLayout.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
struct MeshAsyncUploadPool
{
    Mutex mutex;
    // Guarded by the mutex. Records in here have a count of 0 and have been through Reset or are
    // freshly built.
    dynamic_array<MeshAsyncUpload*> free{kMemGfxDevice};
    // Signalled once per finished preparation or failed read.
    CappedSemaphore done{1};
};
MeshAsyncUploadPool* s_UploadPool = nullptr;

MeshAsyncUploadPool& Pool()
{
    if (s_UploadPool == nullptr)
        CreateMeshAsyncUploadPool();
    return *s_UploadPool;
}

// Gives back the pipeline's reference, the one Queue adds. It goes at whichever end the upload
// reaches: refusal in Queue, a failed read in OnRead, or the end of OnUpload.
void DropReference(MeshAsyncUpload* upload)
{
    MeshAsyncUpload::Release(upload);
}

// A stored stream path may name a file under the data folder or inside a
// mounted archive; absolute local paths and ".." would reach any file.
bool ResolveStreamPath(const core::string& stored, core::string& resolved)
{
    if (stored.empty() || stored[0] == '/' || stored[0] == '\\')
        return false;
    size_t start = 0;
    // Walks the path segment by segment, with either slash as separator. "a/../b" gives "a", then
    // the two characters from 2 to 4, and is refused; "a..b" is one four-character segment and
    // passes. Without a further separator, end becomes the size and start moves past it, which
    // ends the loop.
    while (start <= stored.size())
    {
        size_t end = stored.find_first_of("/\\", start);
        if (end == core::string::npos)
            end = stored.size();
        if (end - start == 2 && stored[start] == '.' && stored[start + 1] == '.')
            return false;
        start = end + 1;
    }
    if (IsAbsoluteFilePath(stored))
        resolved = stored;
    else
        resolved = AppendPathName(GetApplicationDataPath(), stored);
    return true;
}

// Whether the stream range can be read: resolved in the data folder, long
// enough for the vertex bytes and inside the file. A refused one is reported;
// a missing file is left to the caller's failure.
bool CheckStreamSource(const core::string& path, uint32_t offset, uint32_t size, uint64_t needed, core::string& resolved)
{
    // Widened before the addition, so a large offset cannot wrap round: 0xFFFFFFF0 + 0x20 gives
    // 0x100000010 and fails the length test, where 32 bits would give 0x10 and pass.
    const uint64_t end = uint64_t(offset) + size;
    const char* refusal = nullptr;
    bool readable = false;
    if (!ResolveStreamPath(path, resolved))
        refusal = "the path leaves the data folder";
    else if (size < needed)
        refusal = "the range is shorter than the vertex data";
    else if (IsFileCreated(resolved))
    {
        readable = end <= GetFileLength(resolved);
        if (!readable)
            refusal = "the range ends beyond the file";
    }
    if (refusal != nullptr)
        ErrorString(FormatString("Refused to stream mesh data from '%s' (offset %u, size %u): %s.", path.c_str(), offset,
                                 size, refusal));
    return readable;
}

void PrepareJob(void* userData)
{
    MeshAsyncUpload& upload = *static_cast<MeshAsyncUpload*>(userData);
    // With equal layouts convertedData is the read buffer itself and no copy is needed. Otherwise
    // only the channels present in both layouts are carried over.
    if (upload.layoutsDiffer)
        CopyVertexChannels(upload.vertexCount, upload.fileLayout.GetChannelMask() & upload.deviceLayout.GetChannelMask(),
                           upload.fileLayout, upload.readBuffer, upload.deviceLayout, upload.convertedData);
    if (upload.collision != nullptr && upload.mesh != nullptr)
        upload.mesh->PrebakeCollisionMeshFromBytes(upload.convertedData);
    GfxDevice* device = GetMeshRealDevice();
    if (device != nullptr)
    {
        // Only creates the buffers; their contents follow in OnUpload. A stream without channels
        // keeps a null slot, which the later steps take as nothing to fill. Without a device all
        // slots stay null and the upload still counts as done.
        for (uint32_t s = 0; s < kVertexStreamCount; ++s)
        {
            const VertexStream& stream = upload.deviceLayout.GetStream(s);
            if (stream.channelMask == 0 || upload.vertexCount == 0)
                continue;
            GfxBufferDesc desc;
            // The count is widened before multiplying, so the product is formed in 64 bits: 1000
            // vertices at a stride of 40 make 40000 bytes.
            desc.size = uint64_t(upload.vertexCount) * stream.stride;
            desc.target = kGfxBufferTargetVertex;
            desc.usage = upload.usage;
            desc.secondUsage = upload.secondUsage;
            desc.stride = stream.stride;
            upload.streamBuffers[s] = device->CreateBuffer(&desc);
            upload.streamStrides[s] = stream.stride;
        }
        if (upload.indexCount != 0)
        {
            GfxBufferDesc desc;
            desc.size = uint64_t(upload.indexCount) * upload.indexSize;
            desc.target = kGfxBufferTargetIndex;
            desc.usage = upload.usage;
            desc.secondUsage = upload.secondUsage;
            desc.stride = upload.indexSize;
            upload.indexBuffer = device->CreateBuffer(&desc);
        }
    }
    // Stored after all buffer handles are written: the release pairs with the acquire load in
    // Wait, so a waiter that sees this status sees the handles too. It must also come before the
    // signal, or a woken waiter could still read pending and go back to sleep.
    upload.status.store(kMeshAsyncUploadDone, std::memory_order_release);
    Pool().done.Signal();
}

// Stage 0 is handled as a failed read: the status is set, a waiter is woken and the pipeline's
// reference dropped. Other stages record the staging pointers and run PrepareJob, as a job whose
// fence is returned when there is a queue, or right here with an empty fence.
JobFence OnRead(int32_t stage, const AsyncUploadArgs& args)
{
    MeshAsyncUpload* upload = static_cast<MeshAsyncUpload*>(args.userData);
    if (stage == 0)
    {
        upload->status.store(kMeshAsyncUploadFailed, std::memory_order_release);
        Pool().done.Signal();
        DropReference(upload);
        return JobFence();
    }
    upload->readBuffer = args.staging;
    upload->convertedData = upload->layoutsDiffer ? args.extra : args.staging;
    if (JobQueue* jobs = GetJobQueue())
        return jobs->ScheduleJob(&PrepareJob, upload, JobFence(), kJobScheduleQueued);
    PrepareJob(upload);
    return JobFence();
}

int32_t OnUpload(GfxDevice& device, const AsyncUploadArgs& args)
{
    MeshAsyncUpload* upload = static_cast<MeshAsyncUpload*>(args.userData);
    for (uint32_t s = 0; s < kVertexStreamCount; ++s)
    {
        // Null when the stream has no channels or PrepareJob got no buffer for it.
        if (upload->streamBuffers[s] == nullptr)
            continue;
        device.UpdateBuffer(upload->streamBuffers[s], upload->convertedData + upload->deviceLayout.GetStream(s).offset, 0);
        device.SetBufferName(upload->streamBuffers[s], upload->bufferName.c_str());
    }
    if (upload->indexBuffer != nullptr)
    {
        device.UpdateBuffer(upload->indexBuffer, upload->indexData, 0);
        device.SetBufferName(upload->indexBuffer, upload->bufferName.c_str());
    }
    // The private index copy has served its purpose once the device has been given it. The
    // reference goes last, because the drop may reset the record and put it back in the pool,
    // after which it must not be touched.
    upload->indexBytes.clear_dealloc();
    upload->indexData = nullptr;
    DropReference(upload);
    return kAsyncUploadDone;
}
}

MeshAsyncUpload::MeshAsyncUpload() : path(kMemGfxDevice), fileLayout(kMemGfxDevice), deviceLayout(kMemGfxDevice),
    indexBytes(kMemGfxDevice), bufferName(kMemGfxDevice)
{
}

// Returns a record to its empty state so that nothing leaks into its next use. The count is left
// alone, since FillAsyncUpload resets a record that its caller already holds. Device buffers are
// forgotten, not deleted: FinishAsyncUpload copies their pointers into the mesh before it drops
// its reference.
void MeshAsyncUpload::Reset()
{
    path.clear();
    offset = size = 0;
    // Swapping hands the old layouts to the locals, which free them on return.
    VertexData emptyFile(kMemGfxDevice), emptyDevice(kMemGfxDevice);
    fileLayout.Swap(emptyFile);
    deviceLayout.Swap(emptyDevice);
    vertexCount = indexCount = 0;
    indexSize = 2;
    usage = secondUsage = 0;
    layoutsDiffer = false;
    readBuffer = convertedData = nullptr;
    for (uint32_t s = 0; s < kVertexStreamCount; ++s)
    {
        streamBuffers[s] = nullptr;
        streamStrides[s] = 0;
    }
    indexBuffer = nullptr;
    indexData = nullptr;
    keepIndexBytes = false;
    indexBytes.clear_dealloc();
    mesh = nullptr;
    collision = nullptr;
    bufferName.clear();
    handle = AsyncUploadHandle();
    status.store(kMeshAsyncUploadPending, std::memory_order_relaxed);
}

// Does nothing when the pool exists, so an early explicit call and the first use through Pool can
// both occur. The 32 records are a starting stock, not a limit.
void CreateMeshAsyncUploadPool()
{
    if (s_UploadPool != nullptr)
        return;
    s_UploadPool = new MeshAsyncUploadPool();
    for (int i = 0; i < 32; ++i)
        s_UploadPool->free.push_back(new MeshAsyncUpload());
}

// Deletes only records that are back on the free list, so every upload has to be released before
// this is called.
void DestroyMeshAsyncUploadPool()
{
    if (s_UploadPool == nullptr)
        return;
    for (MeshAsyncUpload* upload : s_UploadPool->free)
        delete upload;
    delete s_UploadPool;
    s_UploadPool = nullptr;
}

MeshAsyncUpload* MeshAsyncUpload::Acquire()
{
    MeshAsyncUploadPool& pool = Pool();
    MeshAsyncUpload* upload = nullptr;
    {
        ScopedMutexLock lock(pool.mutex);
        if (!pool.free.empty())
        {
            upload = pool.free.back();
            pool.free.pop_back();
        }
    }
    // An empty pool does not block the caller. The extra record joins the free list on release, so
    // the stock grows to the peak: 40 held at once leave 40 free afterwards.
    if (upload == nullptr)
        upload = new MeshAsyncUpload();
    upload->refCount.store(1, std::memory_order_release);
    return upload;
}

void MeshAsyncUpload::Release(MeshAsyncUpload* upload)
{
    if (upload == nullptr || upload->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Reset runs before the record is pushed, while no one else can reach it; once on the list
    // another thread may acquire it at any moment.
    upload->Reset();
    MeshAsyncUploadPool& pool = Pool();
    ScopedMutexLock lock(pool.mutex);
    pool.free.push_back(upload);
}

void MeshAsyncUpload::Queue(MeshAsyncUpload& upload)
{
    // The caller keeps its own reference beside this one. That keeps the record valid when the
    // handle is written below, even if the pipeline has already finished and dropped its share.
    upload.refCount.fetch_add(1, std::memory_order_acq_rel);
    upload.status.store(kMeshAsyncUploadPending, std::memory_order_release);
    upload.layoutsDiffer = !VertexData::LayoutEquals(upload.fileLayout, upload.deviceLayout);
    // The path and range come from the asset file: check them before a read
    // is issued or staging space is taken.
    core::string resolved(kMemTempAlloc);
    if (!CheckStreamSource(upload.path, upload.offset, upload.size, upload.fileLayout.GetDataSize(), resolved))
    {
        // No signal is needed here, because Wait reads the status before it sleeps.
        upload.status.store(kMeshAsyncUploadFailed, std::memory_order_release);
        DropReference(&upload);
        return;
    }
    AsyncUploadCallbacks callbacks;
    callbacks.read = &OnRead;
    callbacks.upload = &OnUpload;
    callbacks.userData = &upload;
    // Room for the converted vertices is requested only when a conversion will run; otherwise the
    // bytes go to the device from the buffer they were read into.
    const uint32_t extra = upload.layoutsDiffer ? uint32_t(upload.deviceLayout.GetDataSize()) : 0;
    upload.handle = GetAsyncUploadManager().QueueUpload(resolved.c_str(), upload.offset, upload.size, extra, callbacks);
}

// First has the device sync an upload that is still under way, then sleeps until the status leaves
// pending. The semaphore is shared by all uploads, so a wake-up may belong to another one, and the
// status is tested again each time.
int32_t MeshAsyncUpload::Wait(MeshAsyncUpload& upload)
{
    AsyncUploadManager& manager = GetAsyncUploadManager();
    if (upload.handle.command != nullptr && !manager.IsComplete(upload.handle))
        if (GfxDevice* device = GetGfxDevicePtr())
            device->SyncAsyncUpload(upload.handle, GetCurrentAsyncUploadSettings());
    while (upload.status.load(std::memory_order_acquire) == kMeshAsyncUploadPending)
        Pool().done.Wait();
    return upload.status.load(std::memory_order_acquire);
}

// ---------------------------------------------------------------------------
// The mesh's side

void Mesh::FillAsyncUpload(MeshAsyncUpload& upload)
{
    upload.Reset();
    upload.path = m_StreamData.path;
    upload.offset = m_StreamData.offset;
    upload.size = m_StreamData.size;
    upload.usage = (m_DirtyFlags & kMeshDynamic) != 0 ? kGfxBufferUsageDynamic : kGfxBufferUsageStatic;
    upload.secondUsage = (m_DirtyFlags & kMeshSecondUsage) != 0 ? 1 : 0;
    const VertexData& stored = m_Geometry->vertexData;
    upload.vertexCount = stored.GetVertexCount();
    VertexData::CopyLayout(stored, upload.fileLayout);
    upload.fileLayout.UpdateStreams();
    VertexChannelFormats formats;
    uint32_t changed = 0;
    GetSupportedVertexFormats(GetGraphicsCaps(), stored, formats, changed);
    // The device layout starts as the file's and takes new formats only for channels the device
    // cannot use as stored. Queue compares the two to decide whether PrepareJob has to convert.
    VertexData::CopyLayout(upload.fileLayout, upload.deviceLayout);
    upload.deviceLayout.UpdateLayout(stored.GetVertexCount(), changed, 0, GetVertexStreamLayout(stored.GetChannelMask()),
                                     formats);
    upload.indexSize = m_Geometry->GetIndexSize();
    // The record works from its own copy of the indices, so FinishAsyncUpload may clear the mesh's
    // buffer. The data pointer has to be taken after this copy: 600 bytes at an index size of 2
    // give a count of 300.
    upload.indexBytes = m_Geometry->indexBuffer;
    upload.indexCount = uint32_t(upload.indexBytes.size() / upload.indexSize);
    upload.indexData = upload.indexBytes.data();
    upload.keepIndexBytes = m_KeepIndices;
    upload.bufferName = GetName();
    // A plain pointer without a reference: PrepareJob calls into the mesh, which must therefore
    // stay alive until Wait has returned.
    upload.mesh = this;
    upload.collision = &m_CollisionMesh;
}

bool Mesh::ReadStreamedDataNow()
{
    // The block may be shared with readers, so the bytes are written to a private copy.
    UnshareGeometry();
    VertexData& vd = m_Geometry->vertexData;
    core::string resolved(kMemTempAlloc);
    bool read = CheckStreamSource(m_StreamData.path, m_StreamData.offset, m_StreamData.size, vd.GetDataSize(), resolved);
    if (read)
    {
        // Memory is taken only after the range check, which also ensures the range covers the
        // layout's data size read below. A failed read frees it again, so no partly filled
        // vertices remain.
        vd.AllocateData();
        read = vd.GetDataSize() == 0 || ReadFromFile(resolved, vd.GetDataPtr(), m_StreamData.offset, vd.GetDataSize());
        if (!read)
            vd.FreeData();
    }
    if (!read)
        ErrorStringWithInstanceID("Failed loading async data for mesh", GetInstanceID());
    // From here on the mesh is one of its own bytes (or of none).
    m_StreamData = StreamingInfo();
    return read;
}

void Mesh::PrebakeCollisionMeshFromBytes(uint8_t* vertexBytes)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr || vertexBytes == nullptr || (m_MeshUsageFlags & (kMeshUsageBakeTriangles | kMeshUsageBakeConvex)) == 0)
        return;
    VertexData& vd = m_Geometry->vertexData;
    // Vertex data that already has bytes is left as it is. Otherwise the upload's memory is lent
    // just for the cooking and taken away again before returning, because the mesh does not own
    // it.
    if (vd.GetDataPtr() != nullptr)
        return;
    vd.BorrowData(vertexBytes);
    physics->PrebakeCollisionMesh(*this);
    vd.BorrowData(nullptr);
}

// Needs a queued upload in m_AsyncUpload and blocks until it has ended. After a failed read the
// record's slots are null, so the mesh ends up with empty buffer entries and no vertex format.
void Mesh::FinishAsyncUpload()
{
    MeshAsyncUpload* upload = m_AsyncUpload;
    const int32_t status = MeshAsyncUpload::Wait(*upload);
    UnshareGpuBuffers();
    MeshGpuBuffers& buffers = *m_GpuBuffers;
    if (status == kMeshAsyncUploadDone)
    {
        MeshVertexFormatManager* manager = GetMeshVertexFormatManager();
        VertexChannelsInfo channels;
        std::memcpy(channels.channels, m_Geometry->vertexData.GetChannels(), sizeof(channels.channels));
        buffers.vertexFormat = manager != nullptr ? manager->GetVertexLayout(channels) : nullptr;
    }
    else
    {
        ErrorStringWithInstanceID("Failed loading async data for mesh", GetInstanceID());
        buffers.vertexFormat = nullptr;
    }
    for (uint32_t s = 0; s < kVertexStreamCount; ++s)
    {
        buffers.streams[s] = MeshBufferEntry();
        buffers.streams[s].buffer = upload->streamBuffers[s];
        buffers.streams[s].stride = upload->streamBuffers[s] != nullptr ? upload->streamStrides[s] : 0;
    }
    buffers.indexBuffer = MeshBufferEntry();
    buffers.indexBuffer.buffer = upload->indexBuffer;
    // Cleared after a failure as well, so the mesh is not left marked for a rebuild. The usage
    // bits survive: 0x07 becomes 0x04, which is kMeshDynamic.
    m_DirtyFlags &= uint8_t(~(kMeshDirtyVertices | kMeshDirtyIndices));
    // The main-memory indices go only if scripts cannot read the mesh, nothing asks to keep them
    // and there are no bone weights. Unsharing first leaves the block held by other readers
    // intact.
    if (!m_IsReadable && !m_KeepIndices && !HasBoneWeights())
    {
        UnshareGeometry();
        m_Geometry->indexBuffer.clear_dealloc();
    }
    // Must follow the copying above, since dropping the last reference resets the record and its
    // buffer slots.
    MeshAsyncUpload::Release(upload);
    m_AsyncUpload = nullptr;
}

// ---------------------------------------------------------------------------
// Skinning buffers

void ReleaseBlendShapeBuffer(GfxBuffer*& slot)
{
    if (slot != nullptr)
        if (GfxDevice* device = GetGfxDevicePtr())
            device->DeleteBuffer(slot);
    slot = nullptr;
}

void ReleaseSkinInfluenceBuffers(GfxBuffer* (&slots)[3])
{
    for (GfxBuffer*& slot : slots)
        ReleaseBlendShapeBuffer(slot);
}

// Prefers the real device and falls back to the current one. Both may be null, so callers test the
// result, as PrepareJob does.
GfxDevice* GetMeshRealDevice()
{
    GfxDevice* real = GetRealGfxDevicePtr();
    return real != nullptr ? real : GetGfxDevicePtr();
}
