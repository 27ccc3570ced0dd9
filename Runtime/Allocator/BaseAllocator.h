#pragma once
// The interface every engine allocator implements, and its shared statistics.
#include <atomic>
#include <cstddef>
#include <cstdint>

class BaseAllocator;

// Per-thread statistics of the allocators that count that way: each thread
// adds into its own record, and a reader sums the records. A heap shared by
// all threads then never writes a shared cache line for its bookkeeping.
struct AllocatorStatisticsShard
{
    // Allocated bytes not yet moved into the allocator's own total.
    std::atomic<int64_t> allocated;
    std::atomic<int64_t> overhead;
    std::atomic<int64_t> reserved;
    std::atomic<int64_t> count;
};

inline constexpr int kAllocatorStatisticsSlots = 64;

// Free small blocks a thread keeps for its next requests to the same
// allocator, by size class of 16 bytes. Only that thread touches them; they
// go back to the allocator when the thread ends or the allocator goes.
struct AllocatorBlockCache
{
    static constexpr int kClassCount = 16;
    void* heads[kClassCount];
    uint32_t counts[kClassCount];
};

struct AllocatorThreadStatistics
{
    AllocatorStatisticsShard shards[kAllocatorStatisticsSlots];
    AllocatorBlockCache caches[kAllocatorStatisticsSlots];
    AllocatorThreadStatistics* next;
};

extern constinit thread_local AllocatorThreadStatistics* t_AllocatorThreadStatistics __attribute__((tls_model("initial-exec")));

// The interface of every allocator. Subclasses keep the statistics through
// RegisterAllocation / RegisterDeallocation; none of them takes a lock.
class BaseAllocator
{
public:
    // How the statistics are counted; what they mean is the same for all.
    enum StatisticsMode
    {
        kStatisticsAtomic,      // shared atomic counters
        kStatisticsOwnerThread, // only the owning thread writes them
        kStatisticsPerThread,   // per-thread records, summed when read
    };

    explicit BaseAllocator(const char* name, StatisticsMode mode = kStatisticsAtomic);
    virtual ~BaseAllocator();

    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void* Reallocate(void* p, size_t size, size_t alignment) = 0;
    virtual void Deallocate(void* p) = 0;
    // Frees the block when it is this allocator's own and says whether it was.
    virtual bool TryDeallocate(void* p);
    virtual bool Contains(const void* p) const = 0;
    virtual size_t GetPtrSize(const void* p) const = 0;
    virtual bool IsActive() const { return true; }
    virtual bool CheckIntegrity() { return true; }

    virtual size_t GetAllocatedBytes() const;
    virtual size_t GetReservedBytes() const;
    virtual size_t GetPeakAllocatedBytes() const;
    virtual size_t GetOverheadBytes() const;
    virtual int GetAllocationCount() const;

    virtual void BeginLogging() {}
    virtual void EndLogging() {}

    virtual void ThreadInitialize(BaseAllocator* /*threadAllocator*/) {}
    virtual void ThreadCleanup() {}
    virtual void FrameMaintenance(bool /*cleanup*/) {}

    virtual size_t GetHeaderQuery() const { return 0; }
    virtual bool GetDefaultQuery() const { return true; }

    // The allocators whose common requests the labelled entry points serve
    // inline: the engine's general heaps and the plain system heap.
    enum InlineRoute : uint8_t
    {
        kInlineNone,
        kInlineGeneralHeap,
        kInlineSystemHeap,
    };
    InlineRoute GetInlineRoute() const { return m_InlineRoute; }

    const char* GetName() const { return m_Name; }
    int32_t GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }

    // Allocator objects made with plain new go back under "NewDelete".
    static void operator delete(void* p);

protected:
    void RegisterAllocation(size_t size, size_t overhead) { UpdateStatistics(int64_t(size), int64_t(overhead), 0, 1); }
    void RegisterDeallocation(size_t size, size_t overhead)
    {
        UpdateStatistics(-int64_t(size), -int64_t(overhead), 0, -1);
    }
    // The calling thread's block cache for this allocator, or null (a thread
    // past its exit clean-up, or before its first counted allocation).
    AllocatorBlockCache* GetThreadBlockCache() const
    {
        AllocatorThreadStatistics* t = t_AllocatorThreadStatistics;
        return (t != nullptr && m_StatisticsSlot >= 0) ? &t->caches[m_StatisticsSlot] : nullptr;
    }
    // Gives the allocator's cached blocks back; called with the registry's
    // lock held, so it counts through AddOverheadBytesShared only.
    using BlockCacheRelease = void (*)(BaseAllocator* owner, AllocatorBlockCache& cache);
    void SetBlockCacheRelease(BlockCacheRelease release);
    // Releases this allocator's blocks cached by every thread.
    void ReleaseAllBlockCaches();
    void AddOverheadBytesShared(int64_t delta) { m_OverheadBytes.fetch_add(delta, std::memory_order_relaxed); }

    void SetInlineRoute(InlineRoute route) { m_InlineRoute = route; }

    void AddReservedBytes(int64_t delta) { UpdateStatistics(0, 0, delta, 0); }
    void AddOverheadBytes(int64_t delta) { UpdateStatistics(0, delta, 0, 0); }

    // One update of every counter; the peak follows the allocated bytes.
    __attribute__((always_inline)) void UpdateStatistics(int64_t allocated, int64_t overhead, int64_t reserved, int count)
    {
        if (m_StatisticsSlot >= 0)
        {
            if (AllocatorThreadStatistics* t = t_AllocatorThreadStatistics)
            {
                UpdateShard(t->shards[m_StatisticsSlot], allocated, overhead, reserved, count);
                return;
            }
        }
        else if (m_StatisticsMode == kStatisticsOwnerThread)
        {
            UpdateOwnerThreadStatistics(allocated, overhead, count);
            Add(m_ReservedBytes, reserved);
            return;
        }
        UpdateStatisticsSlow(allocated, overhead, reserved, count);
    }

    // The update of an allocator counted by its owning thread only, for the
    // inline paths of such allocators.
    __attribute__((always_inline)) void UpdateOwnerThreadStatistics(int64_t allocated, int64_t overhead, int count)
    {
        if (overhead != 0)
            Add(m_OverheadBytes, overhead);
        Add(m_AllocationCount, count);
        const int64_t value = m_AllocatedBytes.load(std::memory_order_relaxed) + allocated;
        m_AllocatedBytes.store(value, std::memory_order_relaxed);
        if (value > m_PeakAllocatedBytes.load(std::memory_order_relaxed))
            m_PeakAllocatedBytes.store(value, std::memory_order_relaxed);
    }

private:
    friend struct AllocatorStatisticsRegistry;

    // Net drift of one thread's allocated bytes before it is moved into the
    // shared total; the peak seen while others have drift in flight may be
    // short by this much per thread. A single thread's peak is exact.
    static constexpr int64_t kDriftLimit = 256 * 1024;

    static void Add(std::atomic<int64_t>& field, int64_t delta)
    {
        field.store(field.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
    }

    __attribute__((always_inline)) void UpdateShard(AllocatorStatisticsShard& shard, int64_t allocated, int64_t overhead, int64_t reserved,
                     int count)
    {
        // Zero deltas (constants on the inline paths) write nothing.
        if (overhead != 0)
            Add(shard.overhead, overhead);
        if (reserved != 0)
            Add(shard.reserved, reserved);
        Add(shard.count, count);
        if (allocated == 0)
            return;
        int64_t drift = shard.allocated.load(std::memory_order_relaxed) + allocated;
        if (drift > kDriftLimit || drift < -kDriftLimit)
        {
            m_AllocatedBytes.fetch_add(drift, std::memory_order_relaxed);
            drift = 0;
        }
        shard.allocated.store(drift, std::memory_order_relaxed);
        if (allocated > 0)
            RaisePeak(m_AllocatedBytes.load(std::memory_order_relaxed) + drift);
    }

    void RaisePeak(int64_t value)
    {
        int64_t peak = m_PeakAllocatedBytes.load(std::memory_order_relaxed);
        while (value > peak && !m_PeakAllocatedBytes.compare_exchange_weak(peak, value, std::memory_order_relaxed))
        {
        }
    }

    void UpdateStatisticsSlow(int64_t allocated, int64_t overhead, int64_t reserved, int count);
    int64_t SumShards(std::atomic<int64_t> AllocatorStatisticsShard::*field) const;

    const char* m_Name;
    int32_t m_AllocatorIdentifier;
    StatisticsMode m_StatisticsMode;
    // Slot of the per-thread records, -1 when counted in the fields below only.
    int32_t m_StatisticsSlot;
    InlineRoute m_InlineRoute = kInlineNone;
    std::atomic<int64_t> m_AllocationCount;
    std::atomic<int64_t> m_AllocatedBytes;
    std::atomic<int64_t> m_ReservedBytes;
    std::atomic<int64_t> m_PeakAllocatedBytes;
    std::atomic<int64_t> m_OverheadBytes;
};
