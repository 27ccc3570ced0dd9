#pragma once
// The shared linear allocator for allocations that live a few frames.
#include <atomic>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

// Large blocks shared by every thread, handed out front to back with one
// atomic addition and recycled whole once all their allocations are freed.
// Its allocations are meant to die within four frames, which it checks.
class ThreadsafeLinearAllocator : public BaseAllocator
{
public:
    static constexpr uint32_t kLiveMagic = 0xD06F0D;
    static constexpr uint32_t kFreedMagic = 0xCDCDCD;
    static constexpr uint32_t kPermittedLifetime = 4;
    static constexpr int kFrameSlots = 16;

    ThreadsafeLinearAllocator(int blockSize, int maxBlockCount, bool checkFrameAge, const char* name);
    ~ThreadsafeLinearAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetPtrSize(const void* p) const override;
    size_t GetAllocatedBytes() const override;
    size_t GetPeakAllocatedBytes() const override { return 0; }
    int GetAllocationCount() const override { return 0; }
    void FrameMaintenance(bool cleanup) override;

    // Where requests go that no block can hold: label "TempOverflow".
    virtual void* OverflowAllocate(size_t size, size_t alignment);
    virtual void OverflowDeallocate(void* p);
    virtual bool OverflowContains(const void* p) const;

    int GetBlockSize() const { return m_BlockSize; }
    int GetLargestInBlockRequest() const { return m_LargestInBlockRequest; }
    int64_t GetBlockCount() const { return m_BlockCount.load(); }
    int64_t GetCurrentBlock() const { return m_CurrentBlock.load(); }
    int64_t GetOverflowAllocationCount() const { return m_OverflowAllocations.load(); }
    uint32_t GetFrameCounter() const { return m_FrameCounter.load(std::memory_order_relaxed); }
    int GetBlockSizeAt(int index) const { return m_Blocks[index].size.load(std::memory_order_relaxed); }
    int GetBlockWastedBytes(int index) const { return m_Blocks[index].wasted.load(std::memory_order_relaxed); }
    int GetBlockUsedBytes(int index) const { return Used(m_Blocks[index].usedAndLive.load()); }
    int GetBlockLiveAllocations(int index) const { return Live(m_Blocks[index].usedAndLive.load()); }

    // The header fields of a live or freed allocation.
    struct HeaderInfo
    {
        uint64_t size;
        int blockIndex;
        bool overflow;
        uint32_t distance;
        uint32_t magic;
        uint32_t frame;
        uint32_t lifetime;
    };
    static HeaderInfo ReadHeader(const void* p);

private:
    struct Block
    {
        std::atomic<char*> memory;
        std::atomic<int32_t> size;
        std::atomic<int32_t> wasted;
        // Used bytes in the low half, live allocations in the high half, so
        // that one addition of (n + 2^32) does both.
        std::atomic<uint64_t> usedAndLive;
    };
    static constexpr uint64_t kOneLive = uint64_t(1) << 32;
    static int32_t Used(uint64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
    static int32_t Live(uint64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v >> 32)); }

    bool TakeNewBlock(size_t need);  // under m_Mutex
    void* WriteHeader(char* start, size_t size, size_t alignment, int blockIndex, bool overflow);

    Block* m_Blocks;
    std::atomic<int64_t> m_CurrentBlock;
    std::atomic<int64_t> m_BlockCount;
    std::atomic<int64_t> m_OverflowAllocations;
    int32_t m_BlockSize;
    int32_t m_LargestInBlockRequest;
    int32_t m_MaxBlockCount;
    Mutex m_Mutex;
    std::atomic<uint32_t> m_FrameCounter;
    std::atomic<int32_t> m_FrameAllocations[kFrameSlots];
    bool m_CheckFrameAge;
};
