/*
 * Gives engine buffers their Metal memory and orders CPU access against GPU access. Creating a
 * buffer stores only its description; UpdateBuffer runs Initialize, which sets up a scratch pool
 * and fills the first range. CPU writes then go through BeginWrite, a copy and EndWrite, and
 * BeginWrite may move the buffer to another range. GPU copies leave their command buffer in
 * lastWriter, which the compute-data calls wait on before touching the bytes. Draws read the base
 * record rather than the storage, so SyncRecord has to follow a change of range.
 */
#include "Runtime/GfxDevice/metal/MetalBuffers.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"

#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalCommon.h"
#include "Runtime/Logging/LogSystem.h"

namespace MetalBuffersFile
{
    // The compute buffers of the device by id; emptied as their storage goes.
    typedef std::map<uint32_t, BufferMetal*, std::less<uint32_t>, stl_allocator<std::pair<const uint32_t, BufferMetal*>, kMemGfxDeviceId>>
        ComputeBufferMap;
    // Allocated on first use and not freed, so a buffer destroyed late in shutdown still finds a
    // live map.
    ComputeBufferMap& ComputeBuffers()
    {
        static ComputeBufferMap* map = new ComputeBufferMap();
        return *map;
    }

    // A buffer with both the vertex and the index target counts in both totals; one with neither
    // counts in none.
    void CountUpload(uint32_t target, uint64_t bytes)
    {
        metal::BufferUploadStats& stats = metal::GetBufferUploadStats();
        if ((target & kGfxBufferTargetVertex) != 0)
        {
            ++stats.vertexUploads;
            stats.vertexBytes += bytes;
        }
        if ((target & kGfxBufferTargetIndex) != 0)
        {
            ++stats.indexUploads;
            stats.indexBytes += bytes;
        }
    }
    // A GPU copy between the ranges of two buffers: from the source's range
    // start plus its offset into the destination's data plus its offset.
    void BlitBufferBytes(MetalCommandState& command, BufferMetal& s, uint64_t sourceOffset, BufferMetal& d, uint64_t destinationOffset,
                         uint64_t size)
    {
        // A buffer that was created but not yet filled has no Metal buffer, and the copy is
        // dropped.
        if (s.storage.buffer == nullptr || d.storage.buffer == nullptr)
            return;
        mtl::BlitCommandEncoder* blit = command.GetBlitEncoder();
        if (blit == nullptr)
            return;
        // Only the destination's dataOffset is added here. To copy data, the caller includes the
        // source's: between two compute buffers CopyBuffer passes 4 and 0, which reads at range +
        // 4 and writes at range + 4. Passing 0 as the source offset reads the counter instead.
        blit->copyFromBuffer(s.storage.buffer, s.storage.offset + sourceOffset, d.storage.buffer,
                             d.storage.offset + d.dataOffset + destinationOffset, size);
        // A Metal command buffer takes one open encoder at a time, so this one is closed before
        // anything else is encoded.
        blit->endEncoding();
        d.MarkGpuWrite(command.commandBuffer);
    }
}

using namespace MetalBuffersFile;

namespace metal
{
    BufferUploadStats& GetBufferUploadStats()
    {
        static BufferUploadStats stats;
        return stats;
    }

    BufferMetal* FindComputeBuffer(uint32_t bufferId)
    {
        auto found = ComputeBuffers().find(bufferId);
        return found != ComputeBuffers().end() ? found->second : nullptr;
    }

    // Drops the entries only; the buffers are not deleted, and their later ReleaseStorage copes
    // with finding no entry.
    void ForgetComputeBuffers()
    {
        ComputeBuffers().clear();
    }

    // Works in up to three steps: commit the writer if it is still being recorded, wait until it
    // has completed, then flush the current recording if the pending flag is still set. A null
    // writer means there is nothing to wait for.
    void WaitForGpuWrite(BufferMetal& buffer, mtl::CommandBuffer* writer)
    {
        GfxDeviceMetal* device = GetMetalDevice();
        if (writer == nullptr || device == nullptr)
            return;
        MetalCommandState& command = device->GetCommandState();
        // A status below committed is taken to mean the device's current command buffer. Waiting
        // on it without the commit would never return.
        if (writer->status() < mtl::CommandBufferStatusCommitted)
        {
            if (command.inRenderPass)
                device->EndCurrentRenderPass(true);
            // Cleared here so that the last block does not commit and wait a second time.
            buffer.pendingGpuWrite = false;
            command.CommitCommandBuffer(kMetalCommitNoWait);
            command.EnsureCommandBuffer();
        }
        // Completed and failed command buffers rank above scheduled, so neither is waited on.
        if (writer->status() <= mtl::CommandBufferStatusScheduled)
            writer->waitUntilCompleted();
        // Still set when the writer had been committed before this call; the commands recorded
        // since then are committed and waited for as well.
        if (buffer.pendingGpuWrite)
        {
            if (command.inRenderPass)
                device->EndCurrentRenderPass(true);
            command.CommitCommandBuffer(kMetalCommitWaitCompleted);
            command.EnsureCommandBuffer();
            buffer.pendingGpuWrite = false;
        }
    }

    void WaitForGpuWriter(BufferMetal& buffer)
    {
        // The reference is dropped only after the wait, because it keeps the command buffer alive
        // during it.
        WaitForGpuWrite(buffer, buffer.lastWriter);
        Release(buffer.lastWriter);
    }
}

BufferMetal::~BufferMetal()
{
    ReleaseStorage();
}

// Used by the destructor and at the start of Initialize, so it has to leave the object ready for
// reuse. desc is kept: Initialize reads it next, and the map lookup below needs its id.
void BufferMetal::ReleaseStorage()
{
    metal::Release(storage.buffer);
    storage.storageMode = 0;
    storage.contents = nullptr;
    storage.offset = storage.size = 0;
    storage.frameIndex = 0;
    writeOffset = writeSize = -1;
    metal::Release(lastWriter);
    metal::Release(counterWriter);
    dataOffset = 0;
    // Comes after the storage fields and dataOffset are reset, so the record's offsets return to 0
    // with them.
    SyncRecord();
    DeleteGfxDeviceObject(scratch);
    // After teardown no device keeps a map to leave.
    if (IsCompute() && GetMetalDevice() != nullptr)
    {
        auto found = ComputeBuffers().find(desc.bufferID);
        // Initialize overwrites the entry of an id already in use, so the entry may belong to a
        // newer buffer and must then stay.
        if (found != ComputeBuffers().end() && found->second == this)
            ComputeBuffers().erase(found);
    }
}

// The label sits on the Metal buffer, not on this object, so it has to be applied again whenever
// the storage changes.
void BufferMetal::ApplyLabel()
{
    if (storage.buffer != nullptr && !name.empty())
        storage.buffer->setLabel(name.c_str());
}

// WaitForGpuWrite uses both values: the reference says which command buffer to wait for, the flag
// whether the current recording may need flushing too.
void BufferMetal::MarkGpuWrite(mtl::CommandBuffer* current)
{
    pendingGpuWrite = true;
    metal::Assign(lastWriter, current);
}

// Earlier contents are discarded first. With external set, no pool is made and the storage stays
// empty until a range is supplied.
void BufferMetal::Initialize(const void* data, bool external)
{
    ReleaseStorage();
    ownsStorage = !external;
    uint64_t n = desc.size;
    // One byte keeps the allocation valid. An external buffer may stay at size 0, as it allocates
    // nothing here.
    if (n == 0 && ownsStorage)
    {
        PrintConsole("Metal: buffer with 0 size was requested\n");
        n = 1;
    }
    const bool compute = IsCompute();
    hasCounter = (desc.target & kMetalCounterBufferTargets) != 0;
    // Usage 1, for example, renames, while usages 0 and 4 keep a single range unless the buffer is
    // a compute buffer.
    renames = ownsStorage && (compute || (desc.usage != 0 && desc.usage != 4));
    if (compute)
    {
        // A 256-byte compute buffer takes 260 bytes, with the counter at 0 and the data at 4.
        dataOffset = 4;
        n += 4;
    }
    if (ownsStorage)
    {
        const int32_t kind = compute ? MetalScratchBuffer::kKindComputeBuffer
                                     : desc.usage == 4 ? MetalScratchBuffer::kKindWriteCombined : MetalScratchBuffer::kKindBuffer;
        scratch = NewGfxDeviceObject<MetalScratchBuffer>(GetMetalDeviceObject(), nullptr, kind, (uint32_t)n, renames ? 16u : 1u,
                                                         renames ? 4u : 1u);
        // A renaming buffer with data is normally skipped, because BeginWrite finds no storage and
        // allocates the first range itself. Others need their range now, as BeginWrite does not
        // allocate for them.
        if (data == nullptr || !renames || desc.usage == 4)
            scratch->Allocate((uint32_t)n, &storage, 1);
        if (data != nullptr)
        {
            uint8_t* p = BeginWrite(0, n);
            if (p != nullptr)
            {
                // The counter starts at zero; the caller's data does not include it.
                if (compute)
                    std::memset(p, 0, 4);
                if (desc.size != 0)
                    std::memcpy(p + dataOffset, data, desc.size);
            }
            EndWrite();
        }
    }
    indexFormat = (desc.target & kGfxBufferTargetIndex) != 0 && desc.stride == 4 ? 4 : 0;
    // Needed even after BeginWrite, since the direct allocation above fills storage without
    // updating the record.
    SyncRecord();
    if (compute)
    {
        char label[32];
        std::snprintf(label, sizeof(label), "Compute_%d", (int)desc.bufferID);
        name = label;
        ApplyLabel();
        if (!ownsStorage && storage.buffer != nullptr && storage.storageMode != mtl::StorageModePrivate && storage.contents != nullptr)
            std::memset(storage.contents + storage.offset, 0, storage.size);
        // With a repeated id, the buffer initialized last is the one FindComputeBuffer returns.
        if (GetMetalDevice() != nullptr)
            ComputeBuffers()[desc.bufferID] = this;
    }
}

// Changes the storage only; the caller must call SyncRecord afterwards, or draws keep using the
// old range.
void BufferMetal::TakeRange(const MetalScratchRef& range)
{
    metal::Assign(storage.buffer, range.buffer);
    storage.storageMode = range.storageMode;
    storage.contents = range.contents;
    storage.offset = range.offset;
    storage.size = range.size;
    storage.frameIndex = range.frameIndex;
}

// Offsets count from the start of the range, hidden counter included. Callers pair this with
// EndWrite, which stamps the current frame so that the next write knows the range is in use.
uint8_t* BufferMetal::BeginWrite(uint64_t offset, uint64_t size)
{
    if (size == 0)
    {
        // Size 0 means up to the end: for 100 data bytes behind a counter, offset 4 gives 104 - 4
        // = 100.
        const uint64_t whole = ownsStorage && scratch != nullptr ? desc.size + dataOffset : storage.size;
        size = whole > offset ? whole - offset : 0;
    }
    // Written or drawn from in a frame the GPU has not finished.
    const int32_t lastFrame = std::max(storage.frameIndex, lastUseFrame);
    // An equal frame counts as still in use: last used in 7 with 7 completed moves the buffer,
    // with 8 completed it is written in place. A missing buffer also leads here, for the first
    // allocation.
    if (renames && ownsStorage && scratch != nullptr && (storage.buffer == nullptr || lastFrame >= metal::CompletedFrame()))
    {
        // The GPU may still read the range: write into a new one, keeping the contents.
        mtl::Buffer* oldBuffer = storage.buffer;
        // TakeRange drops the storage's reference, yet the old bytes are still read by the copy
        // below.
        if (oldBuffer != nullptr)
            oldBuffer->retain();
        const uint8_t* oldContents = storage.contents != nullptr ? storage.contents + storage.offset : nullptr;
        const uint32_t oldSize = storage.size;
        const uint32_t total = (uint32_t)(desc.size != 0 ? desc.size + dataOffset : 1 + dataOffset);
        scratch->FrameUpdate();
        MetalScratchRef fresh;
        scratch->Allocate(total, &fresh, 1);
        TakeRange(fresh);
        // The whole range is copied, even for a 4-byte counter write, so bytes the caller does not
        // write keep their values. Private storage has no bytes the CPU could copy.
        if (storage.storageMode != mtl::StorageModePrivate && oldContents != nullptr && storage.contents != nullptr)
            std::memcpy(storage.contents + storage.offset, oldContents, std::min(oldSize, storage.size));
        if (oldBuffer != nullptr)
            oldBuffer->release();
        ApplyLabel();
        SyncRecord();
    }
    writeOffset = (int64_t)offset;
    writeSize = (int64_t)size;
    // Null tells the caller to skip its copy; the callers here still call EndWrite.
    if (storage.contents == nullptr)
        return nullptr;
    return storage.contents + storage.offset + offset;
}

// ---------------------------------------------------------------------------
// The device's buffer operations.

GfxBuffer* GfxDeviceMetal::CreateBuffer(const GfxBufferDesc* desc)
{
    // The storage is allocated with 32-bit sizes, compute buffers with a
    // 4-byte counter in front.
    if (desc == nullptr || RefuseBufferSize("Metal", *desc, 0xFFFFFFFFu - 4))
        return nullptr;
    // No memory yet: until UpdateBuffer runs, scratch is null and UpdateBufferReallocate writes
    // nothing.
    BufferMetal* buffer = NewGfxDeviceObject<BufferMetal>();
    buffer->desc = *desc;
    // The id is the key in the compute map; without one of their own, such buffers would replace
    // each other under 0.
    if ((desc->target & kMetalComputeBufferTargets) != 0 && desc->bufferID == 0)
        buffer->desc.bufferID = AllocateBufferID();
    return reinterpret_cast<GfxBuffer*>(buffer);
}

// Makes two objects: the scratch memory, handed out through outHandle, and an external buffer
// without a pool.
GfxBuffer* GfxDeviceMetal::CreateScratchBuffer(GfxScratchBufferHandle** outHandle, uint32_t, int32_t target, uint32_t)
{
    MetalDynamicVBOScratchMemory* memory = NewGfxDeviceObject<MetalDynamicVBOScratchMemory>(GetFrameScratch());
    if (outHandle != nullptr)
        *outHandle = memory;
    BufferMetal* buffer = NewGfxDeviceObject<BufferMetal>();
    buffer->desc.size = 0;
    buffer->desc.target = uint32_t(target);
    buffer->desc.usage = 1;
    buffer->desc.secondUsage = 1;
    buffer->Initialize(nullptr, true);
    // A fresh scratch memory has no range yet: the buffer stays empty until
    // its first preparation.
    return reinterpret_cast<GfxBuffer*>(buffer);
}

// Rebuilds the storage from nothing. Null data still allocates for a buffer that owns its storage
// but leaves an external one alone; real data turns an external buffer into an owning one.
void GfxDeviceMetal::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t)
{
    if (buffer == nullptr)
        return;
    BufferMetal& b = *AsBufferMetal(buffer);
    if (data != nullptr || b.ownsStorage)
        b.Initialize(data, false);
    if (data != nullptr)
    {
        CountUpload(b.desc.target, b.desc.size);
        MutableFrameStats().uploadedBytes += b.desc.size;
    }
}

// Unlike UpdateBuffer, keeps the pool and overwrites the data through BeginWrite, so a compute
// buffer's counter survives.
void GfxDeviceMetal::UpdateBufferReallocate(GfxBuffer* buffer, const void* data, uint32_t)
{
    if (buffer == nullptr)
        return;
    BufferMetal& b = *AsBufferMetal(buffer);
    if (data != nullptr && b.scratch != nullptr)
    {
        if (uint8_t* p = b.BeginWrite(b.dataOffset, b.desc.size))
            std::memcpy(p, data, b.desc.size);
        b.EndWrite();
    }
    CountUpload(b.desc.target, b.desc.size);
}

void* GfxDeviceMetal::BeginBufferWrite(GfxBuffer* buffer, uint32_t offset, uint32_t size)
{
    return buffer != nullptr ? AsBufferMetal(buffer)->BeginWrite(offset, size) : nullptr;
}

void GfxDeviceMetal::EndBufferWrite(GfxBuffer* buffer, uint32_t bytesWritten)
{
    if (buffer == nullptr)
        return;
    BufferMetal& b = *AsBufferMetal(buffer);
    b.EndWrite();
    CountUpload(b.desc.target, bytesWritten);
}

void GfxDeviceMetal::DeleteBuffer(GfxBuffer* buffer)
{
    BufferMetal* b = AsBufferMetal(buffer);
    DeleteGfxDeviceObject(b);
}

void GfxDeviceMetal::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (buffer == nullptr)
        return;
    BufferMetal& b = *AsBufferMetal(buffer);
    if (name != nullptr)
        b.name = name;
    b.ApplyLabel();
}

// Valid for the current contents only, because a later CPU write may rename the buffer into other
// memory.
void* GfxDeviceMetal::GetNativeBufferPointer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return nullptr;
    BufferMetal& b = *AsBufferMetal(buffer);
    // The outside user may hand it to the GPU this frame.
    b.storage.frameIndex = metal::CurrentFrame();
    return b.storage.buffer;
}

void GfxDeviceMetal::SetComputeBufferData(GfxBuffer* buffer, const void* data, uint32_t size, uint32_t offset)
{
    if (buffer == nullptr || data == nullptr)
        return;
    BufferMetal& b = *AsBufferMetal(buffer);
    // Both writers must finish first: renaming copies the old range on the CPU, counter included,
    // and would miss bytes the GPU has yet to write.
    metal::WaitForGpuWriter(b);
    metal::WaitForGpuWrite(b, b.counterWriter);
    metal::Release(b.counterWriter);
    if (uint8_t* p = b.BeginWrite(offset + b.dataOffset, size))
        std::memcpy(p, data, size);
    b.EndWrite();
}

void GfxDeviceMetal::GetComputeBufferData(GfxBuffer* buffer, void* destination, uint32_t size, uint32_t offset)
{
    if (buffer == nullptr || destination == nullptr)
        return;
    BufferMetal& b = *AsBufferMetal(buffer);
    metal::WaitForGpuWriter(b);
    if (b.storage.contents == nullptr)
        return;
    const uint64_t data = b.storage.size > b.dataOffset ? b.storage.size - b.dataOffset : 0;
    // An offset past the data copies nothing.
    const uint64_t available = data > offset ? data - offset : 0;
    // With a 260-byte range and a 4-byte counter, reading 64 bytes at offset 240 copies 256 - 240
    // = 16; the rest of the destination is untouched.
    std::memcpy(destination, b.storage.contents + b.storage.offset + b.dataOffset + offset, std::min<uint64_t>(size, available));
}

void GfxDeviceMetal::SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value)
{
    if (buffer == nullptr || !AsBufferMetal(buffer)->hasCounter)
        return;
    BufferMetal& b = *AsBufferMetal(buffer);
    metal::WaitForGpuWrite(b, b.counterWriter);
    metal::Release(b.counterWriter);
    // The counter occupies the first four bytes of the range, so dataOffset is not added.
    if (uint8_t* p = b.BeginWrite(0, 4))
        std::memcpy(p, &value, 4);
    b.EndWrite();
}

void GfxDeviceMetal::CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t destinationOffset)
{
    if (source == nullptr || destination == nullptr)
        return;
    // The blit needs its own encoder, which cannot be opened while the render pass has one.
    EndCurrentRenderPass(true);
    BlitBufferBytes(m_Command, *AsBufferMetal(source), 0, *AsBufferMetal(destination), destinationOffset, 4);
}

void GfxDeviceMetal::CopyBuffer(GfxBuffer* source, GfxBuffer* destination)
{
    if (source == nullptr || destination == nullptr)
        return;
    BufferMetal& s = *AsBufferMetal(source);
    BufferMetal& d = *AsBufferMetal(destination);
    if (m_Command.renderEncoder != nullptr)
        m_Command.EndRenderEncoder();
    // No more than the destination holds.
    BlitBufferBytes(m_Command, s, s.dataOffset, d, 0, std::min(s.desc.size, d.desc.size));
}
