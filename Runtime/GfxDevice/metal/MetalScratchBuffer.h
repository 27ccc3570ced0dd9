#pragma once

// Pools of Metal buffers for memory the CPU writes once a frame and the GPU
// reads once: aligned ranges are bumped out of the current buffer, and a
// buffer is reused only once the GPU has finished the frame that last used
// it. Pools aim at three times the average buffers a frame needs and trim
// idle ones. Kind 5 draws GPU-only buffers from a heap where heaps exist.

#include <cstdint>
#include <deque>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/Threads/Mutex.h"

namespace mtl
{
    class Buffer;
    class Device;
    class Heap;
}

struct ScratchPoolEntry
{
    ScratchPoolEntry(int32_t kind, mtl::Buffer* buffer);
    ~ScratchPoolEntry();
    ScratchPoolEntry(const ScratchPoolEntry&) = delete;
    ScratchPoolEntry& operator=(const ScratchPoolEntry&) = delete;
    // Takes a new buffer (strong), releasing the one it had.
    void TakeBuffer(mtl::Buffer* buffer);

    int32_t kind;
    mtl::Buffer* buffer = nullptr;
    int32_t lastUseFrame = 0;
    uint32_t usedBytes = 0;
    uint32_t length = 0;
    uint8_t* contents = nullptr;
};

struct MetalScratchRef
{
    MetalScratchRef() = default;
    ~MetalScratchRef();
    MetalScratchRef(const MetalScratchRef&) = delete;
    MetalScratchRef& operator=(const MetalScratchRef&) = delete;

    mtl::Buffer* buffer = nullptr; // strong
    uint64_t storageMode = 0;
    uint8_t* contents = nullptr;
    uint32_t offset = 0;
    uint32_t size = 0;
    int32_t frameIndex = 0;
};

// Entries whose pool went while the GPU might still read them.
typedef std::deque<ScratchPoolEntry*> RetiredScratchEntries;
// At every frame end with all false (then only on frames that are multiples
// of 10), at shutdown with all true.
void ReleaseRetiredScratchEntries(RetiredScratchEntries& entries, bool all);

class MetalScratchBuffer
{
public:
    enum Kind : int32_t
    {
        kKindDevice = 0,
        kKindBuffer = 1,
        kKindComputeBuffer = 4,
        kKindHeap = 5,
        kKindWriteCombined = 6,
    };

    MetalScratchBuffer(mtl::Device* device, RetiredScratchEntries* retired, int32_t kind, uint32_t bufferSize,
                       uint32_t maxBuffers, uint32_t minKeep);
    ~MetalScratchBuffer();
    MetalScratchBuffer(const MetalScratchBuffer&) = delete;
    MetalScratchBuffer& operator=(const MetalScratchBuffer&) = delete;

    // The CPU address of the range (contents + offset; meaningful for
    // CPU-visible storage only), or null when it cannot be served.
    uint8_t* Allocate(uint32_t size, MetalScratchRef* ref, uint32_t alignment);
    void FrameUpdate();
    // True when the range's buffer came from the heap and will be made
    // aliasable at the next frame update.
    bool MarkForAliasing(const MetalScratchRef& ref);
    void Reset();
    void SetHeapSize(uint32_t size) { m_HeapSize = size; }

    // For tests and statistics.
    int32_t GetKind() const { return m_Kind; }
    int32_t GetTargetCount() const { return m_TargetCount; }
    size_t GetInFlightCount() const { return m_InFlight.size(); }
    const ScratchPoolEntry* GetCurrent() const { return m_Current; }
    mtl::Heap* GetHeap() const { return m_Heap; }

private:
    void AcquireBuffer(uint32_t minSize);
    mtl::Buffer* NewMetalBuffer(uint32_t minSize);
    void TrimScratchPool();
    static void FreeEntry(ScratchPoolEntry* entry);

    mtl::Device* m_Device;
    RetiredScratchEntries* m_Retired;
    int32_t m_Kind;
    int32_t m_CreatedCount = -1;
    int32_t m_LastFrameSeen = -1;
    uint32_t m_BufferSize;
    uint32_t m_MaxBuffers;
    uint32_t m_MinKeep;
    int32_t m_TargetCount = 0;
    int32_t m_FramesInWindow = 0;
    int32_t m_AcquisitionsInWindow = 0;
    int32_t m_AcquisitionsThisFrame = 0;
    int32_t m_AverageAcquisitions = 0;
    double m_WindowStart = 0.0;
    uint32_t m_MinIdleSeen = 0;
    uint32_t m_TrimCounter = 0;
    ScratchPoolEntry* m_Current = nullptr;
    std::deque<ScratchPoolEntry*> m_InFlight;
    mtl::Heap* m_Heap = nullptr;
    uint32_t m_HeapSize;
    std::deque<mtl::Buffer*> m_AliasingList;
    Mutex m_Mutex;
};

// The dynamic geometry's chunks in the device's frame scratch pool, 64-byte
// aligned. The chunk's buffer stays retained until the next allocation.
class MetalDynamicVBOScratchMemory : public DynamicVBOScratchMemory
{
public:
    explicit MetalDynamicVBOScratchMemory(MetalScratchBuffer& pool) : m_Pool(pool) {}
    ~MetalDynamicVBOScratchMemory() override;
    void Allocate(DynamicVBOScratchChunk& chunk, uint32_t size) override;
    // The buffer (a BufferMetal over no storage of its own) takes a fresh
    // chunk as its storage.
    void Prepare(GfxBuffer* buffer, uint32_t size) override;

private:
    MetalScratchBuffer& m_Pool;
    MetalScratchRef m_Last;
    mtl::Buffer* m_Retained = nullptr;
    uint32_t m_LastSize = 0;
};
