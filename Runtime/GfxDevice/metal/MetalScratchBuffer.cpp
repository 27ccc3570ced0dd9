/*
 * Hands out short-lived GPU memory by advancing an offset through pooled Metal buffers. Allocate
 * uses the current buffer for one frame; when the frame changes or space runs out, AcquireBuffer
 * queues it as in flight and reuses the oldest finished one, or creates another. FrameUpdate
 * measures how many buffers a frame takes, derives the pool's target size and trims idle entries.
 * Reuse rests on comparing an entry's last frame with the completed frame. The dynamic vertex
 * buffer memory at the end is a client that keeps the latest range alive.
 */
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/MetalBuffers.h"
#include "Runtime/GfxDevice/metal/MetalCommon.h"
#include "Runtime/Utilities/EngineVersion.h"

namespace
{
    constexpr mtl::ResourceOptions kHeapBufferOptions = mtl::ResourceStorageModePrivate;
    constexpr uint32_t kPurgeableVolatile = 3;

    // Returns the value itself when it already is a power of two: 5 gives 8, 8 gives 8, and 0
    // gives 1.
    uint32_t NextPowerOfTwo(uint32_t v)
    {
        uint32_t p = 1;
        while (p < v)
            p <<= 1;
        return p;
    }

    // Private storage has no CPU address, so null stands for a buffer that can be written by the
    // GPU alone.
    uint8_t* ContentsOf(mtl::Buffer* buffer)
    {
        return buffer->storageMode() == mtl::StorageModePrivate ? nullptr : static_cast<uint8_t*>(buffer->contents());
    }
}

ScratchPoolEntry::ScratchPoolEntry(int32_t k, mtl::Buffer* b) : kind(k)
{
    TakeBuffer(b);
}

ScratchPoolEntry::~ScratchPoolEntry()
{
    metal::Release(buffer);
}

// Takes over the caller's reference without retaining, and gives up the one to the old buffer. A
// null buffer yields length 0, which Allocate later recognises as having no room.
void ScratchPoolEntry::TakeBuffer(mtl::Buffer* b)
{
    metal::Release(buffer);
    buffer = b; // the new buffer's creation reference
    usedBytes = 0;
    length = b != nullptr ? static_cast<uint32_t>(b->length()) : 0;
    contents = b != nullptr ? ContentsOf(b) : nullptr;
}

MetalScratchRef::~MetalScratchRef()
{
    metal::Release(buffer);
}

void ReleaseRetiredScratchEntries(RetiredScratchEntries& entries, bool all)
{
    // Outside a full release, the list is walked on every tenth frame. An entry goes once its last
    // frame lies before the completed one, that is, when the GPU can no longer be using it.
    if (!all && metal::CurrentFrame() % 10 != 0)
        return;
    const int32_t completed = metal::CompletedFrame();
    for (auto it = entries.begin(); it != entries.end();)
    {
        if (all || (*it)->lastUseFrame < completed)
        {
            DeleteGfxDeviceObject(*it);
            it = entries.erase(it);
        }
        else
            ++it;
    }
}

MetalScratchBuffer::MetalScratchBuffer(mtl::Device* device, RetiredScratchEntries* retired, int32_t kind,
                                       uint32_t bufferSize, uint32_t maxBuffers, uint32_t minKeep)
    : m_Device(device), m_Retired(retired), m_Kind(kind), m_BufferSize(bufferSize), m_MaxBuffers(maxBuffers),
      m_MinKeep(minKeep), m_WindowStart(GetTimeSinceStartup()), m_HeapSize(bufferSize)
{
    // No buffer is created yet; this gives the trimming counters their start values. The first one
    // comes with the first Allocate.
    Reset();
}

MetalScratchBuffer::~MetalScratchBuffer()
{
    Reset();
}

void MetalScratchBuffer::FreeEntry(ScratchPoolEntry* entry)
{
    DeleteGfxDeviceObject(entry);
}

// Returns the CPU address of the range, or null both on failure and for private storage. Users of
// a private pool therefore have to take the buffer and offset from `ref`.
uint8_t* MetalScratchBuffer::Allocate(uint32_t size, MetalScratchRef* ref, uint32_t alignment)
{
    ScopedMutexLock lock(m_Mutex);
    // Rounds the used size up to the alignment: 100 used bytes with an alignment of 64 give offset
    // 128. An alignment of 0 packs ranges back to back.
    auto alignedOffset = [&]() -> uint32_t {
        uint32_t offset = m_Current != nullptr ? m_Current->usedBytes : 0;
        if (alignment != 0)
            offset = (offset + alignment - 1) / alignment * alignment;
        return offset;
    };
    uint32_t offset = alignedOffset();
    // lastUseFrame is set when a buffer is acquired, so a buffer from an earlier frame is not
    // appended to; the completion test can then go by a single frame number. The sum is made in 64
    // bits so that a large size cannot wrap and seem to fit.
    if (m_Current == nullptr || m_Current->lastUseFrame != metal::CurrentFrame() ||
        static_cast<uint64_t>(m_Current->length) < static_cast<uint64_t>(offset) + size)
    {
        AcquireBuffer(size);
        // The current buffer may have changed, so the offset has to be worked out again before the
        // second check.
        offset = alignedOffset();
    }
    if (m_Current == nullptr || static_cast<uint64_t>(m_Current->length) < static_cast<uint64_t>(offset) + size)
        return nullptr;
    if (ref != nullptr)
    {
        // A reference that holds this buffer already keeps its count.
        if (ref->buffer != m_Current->buffer)
            metal::Assign(ref->buffer, m_Current->buffer);
        ref->storageMode = m_Current->buffer->storageMode();
        ref->contents = m_Current->contents;
        ref->offset = offset;
        ref->size = size;
        ref->frameIndex = metal::CurrentFrame();
    }
    m_Current->usedBytes = offset + size;
    return m_Current->contents != nullptr ? m_Current->contents + offset : nullptr;
}

// Called with m_Mutex held. The old buffer joins the back of the queue, which keeps the oldest at
// the front, the one most likely to be finished.
void MetalScratchBuffer::AcquireBuffer(uint32_t minSize)
{
    if (m_Current != nullptr)
        m_InFlight.push_back(m_Current);
    m_Current = nullptr;

    ScratchPoolEntry* taken = nullptr;
    // Below the target count the pool grows rather than reusing. A target of 0 means that no
    // average exists yet, and reuse is then allowed.
    if (m_TargetCount == 0 || m_InFlight.size() >= static_cast<size_t>(m_TargetCount))
    {
        if (!m_InFlight.empty() && m_InFlight.front()->lastUseFrame < metal::CompletedFrame())
        {
            taken = m_InFlight.front();
            m_InFlight.pop_front();
            taken->usedBytes = 0;
            // A finished entry that is too small stays in `taken`: it goes back to the front if
            // the pool may still grow, or has its buffer replaced if the pool is full.
            if (taken->length >= minSize)
                m_Current = taken;
        }
    }
    if (m_Current == nullptr)
    {
        if (m_InFlight.size() < m_MaxBuffers)
        {
            if (taken != nullptr)
                m_InFlight.push_front(taken);
            m_Current = NewGfxDeviceObject<ScratchPoolEntry>(m_Kind, NewMetalBuffer(minSize));
        }
        else
        {
            if (taken == nullptr)
            {
                taken = m_InFlight.front();
                m_InFlight.pop_front();
            }
            // Work already encoded keeps the old buffer alive.
            taken->TakeBuffer(NewMetalBuffer(minSize));
            m_Current = taken;
        }
    }
    m_Current->usedBytes = 0;
    m_Current->lastUseFrame = metal::CurrentFrame();
    ++m_AcquisitionsThisFrame;
}

mtl::Buffer* MetalScratchBuffer::NewMetalBuffer(uint32_t minSize)
{
    // Ordinary requests share one size, so buffers can be exchanged for each other. With a buffer
    // size of 65536, a request for 70000 gets 131072.
    const uint32_t size = minSize <= m_BufferSize ? m_BufferSize : NextPowerOfTwo(minSize);
    mtl::Buffer* buffer = nullptr;
    if (m_Kind == kKindHeap && GetGraphicsCaps().metal.hasHeaps)
    {
        if (m_Heap == nullptr)
        {
            mtl::HeapDescriptor descriptor;
            descriptor.storageMode = mtl::StorageModePrivate;
            descriptor.size = m_Device->heapBufferSizeAndAlignWithLength(m_HeapSize, kHeapBufferOptions).size;
            m_Heap = m_Device->newHeapWithDescriptor(descriptor);
            if (m_Heap != nullptr)
            {
                m_Heap->setPurgeableState(kPurgeableVolatile);
                char label[64];
                std::snprintf(label, sizeof(label), "HeapScratchBuffer%d", m_Kind);
                m_Heap->setLabel(label);
            }
        }
        // A heap that is missing or has no room left gives no buffer, and the device then creates
        // an ordinary one below.
        if (m_Heap != nullptr)
            buffer = m_Heap->newBufferWithLength(size, kHeapBufferOptions);
    }
    if (buffer == nullptr)
        buffer = m_Device->newBufferWithLength(size, m_Kind == kKindWriteCombined ? (mtl::ResourceOptions)mtl::ResourceCPUCacheModeWriteCombined : (mtl::ResourceOptions)0);
    ++m_CreatedCount;
    if (buffer != nullptr)
    {
        char label[64];
        std::snprintf(label, sizeof(label), "ScratchBuffer%d_%i", m_Kind, m_CreatedCount);
        buffer->setLabel(label);
    }
    return buffer;
}

void MetalScratchBuffer::FrameUpdate()
{
    const int32_t frame = metal::CurrentFrame();
    if (m_LastFrameSeen == frame)
        return;
    m_LastFrameSeen = frame;
    const double now = GetTimeSinceStartup();
    // The counts restart after ten seconds so that the average follows recent load. The last
    // average and target stay in force until a frame with acquisitions computes new ones.
    if (now - m_WindowStart >= 10.0)
    {
        m_WindowStart = now;
        m_FramesInWindow = 0;
        m_AcquisitionsInWindow = 0;
    }
    if (m_AcquisitionsThisFrame != 0)
    {
        ++m_FramesInWindow;
        m_AcquisitionsInWindow += m_AcquisitionsThisFrame;
        m_AcquisitionsThisFrame = 0;
        // Rounds to the nearest whole number: 5 acquisitions over 2 frames give 3, and so a target
        // of 9. Frames without acquisitions are not counted and do not pull the average down.
        m_AverageAcquisitions = static_cast<int32_t>(std::floor(static_cast<float>(m_AcquisitionsInWindow) / static_cast<float>(m_FramesInWindow) + 0.5f));
        m_TargetCount = 3 * m_AverageAcquisitions;
    }
    // Has to run before the lock below, because it takes the same mutex itself.
    TrimScratchPool();
    ScopedMutexLock lock(m_Mutex);
    while (!m_AliasingList.empty())
    {
        mtl::Buffer* buffer = m_AliasingList.front();
        m_AliasingList.pop_front();
        // The buffer's heap memory may be reused from here on; the reference taken in
        // MarkForAliasing is then given back.
        buffer->makeAliasable();
        buffer->release();
    }
}

void MetalScratchBuffer::TrimScratchPool()
{
    // The work is done on every sixtieth call; the others just count.
    if (m_TrimCounter++ != 59)
        return;
    const int32_t completed = metal::CompletedFrame();
    uint32_t idle = 0;
    for (const ScratchPoolEntry* entry : m_InFlight)
        if (entry->lastUseFrame < completed)
            ++idle;
    m_MinIdleSeen = std::min(m_MinIdleSeen, idle);
    if (m_MinIdleSeen >= 2)
    {
        ScopedMutexLock lock(m_Mutex);
        // Frees about a third of the idle entries, and at least one, so the pool shrinks
        // gradually: 2 idle free 1, and 10 idle free 3. The loop stops sooner if the pool is down
        // to m_MinKeep or to the target count.
        uint32_t toFree = std::max<uint32_t>(1, (m_MinIdleSeen - 1) / 3);
        size_t n = m_InFlight.size();
        for (auto it = m_InFlight.begin(); it != m_InFlight.end() && toFree > 0;)
        {
            if (n <= m_MinKeep || (m_TargetCount != 0 && n <= static_cast<size_t>(m_TargetCount)))
                break;
            if ((*it)->lastUseFrame < completed)
            {
                FreeEntry(*it);
                it = m_InFlight.erase(it);
                --n;
                --toFree;
            }
            else
                ++it;
        }
    }
    m_MinIdleSeen = m_MaxBuffers;
    m_TrimCounter = 0;
}

// Queues the buffer for the next FrameUpdate instead of aliasing it at once. The reference taken
// here keeps it alive until then, and a buffer already queued is not retained twice. Returns false
// for buffers that do not come from a heap.
bool MetalScratchBuffer::MarkForAliasing(const MetalScratchRef& ref)
{
    if (!GetGraphicsCaps().metal.hasHeaps || ref.buffer == nullptr || ref.buffer->heap() == nullptr)
        return false;
    ScopedMutexLock lock(m_Mutex);
    if (std::find(m_AliasingList.begin(), m_AliasingList.end(), ref.buffer) == m_AliasingList.end())
    {
        ref.buffer->retain();
        m_AliasingList.push_back(ref.buffer);
    }
    return true;
}

void MetalScratchBuffer::Reset()
{
    for (ScratchPoolEntry* entry : m_InFlight)
        FreeEntry(entry);
    m_InFlight.clear();
    for (mtl::Buffer* buffer : m_AliasingList)
        buffer->release();
    m_AliasingList.clear();
    if (m_Current != nullptr)
    {
        // The current buffer may still be in use by the GPU. With a retired list it is handed over
        // for ReleaseRetiredScratchEntries to free later; without one it is freed here.
        if (m_Current->lastUseFrame < metal::CompletedFrame() || m_Retired == nullptr)
            FreeEntry(m_Current);
        else
            m_Retired->push_back(m_Current);
        m_Current = nullptr;
    }
    metal::Release(m_Heap);
    m_MinIdleSeen = m_MaxBuffers;
    m_TrimCounter = 0;
}

MetalDynamicVBOScratchMemory::~MetalDynamicVBOScratchMemory()
{
    metal::Release(m_Retained);
}

// Ranges are aligned to 64 bytes. The chunk gets a plain pointer that m_Retained keeps alive, so
// it must not be relied on after the next call, which releases that reference.
void MetalDynamicVBOScratchMemory::Allocate(DynamicVBOScratchChunk& chunk, uint32_t size)
{
    m_LastSize = size;
    metal::Release(m_Retained);
    m_Pool.Allocate(size, &m_Last, 64);
    metal::Assign(m_Retained, m_Last.buffer);
    chunk.buffer = m_Retained;
    chunk.storageMode = m_Last.storageMode;
    chunk.contents = m_Last.contents;
    chunk.offset = m_Last.offset;
    chunk.size = m_Last.size;
    chunk.frameIndex = m_Last.frameIndex;
}

// Makes the buffer refer to a fresh scratch range instead of memory of its own. A null buffer
// still allocates, leaving the range in m_Last. The size is set before SyncRecord, so that the
// record is brought up to date with it.
void MetalDynamicVBOScratchMemory::Prepare(GfxBuffer* buffer, uint32_t size)
{
    DynamicVBOScratchChunk chunk;
    Allocate(chunk, size);
    if (buffer == nullptr)
        return;
    BufferMetal& b = *AsBufferMetal(buffer);
    b.TakeRange(m_Last);
    b.desc.size = m_Last.size;
    b.SyncRecord();
}
