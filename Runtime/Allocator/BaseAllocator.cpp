/*
 * Keeps allocator statistics in shared totals, in per-thread shards, or in both at once. The
 * constructor picks a registry slot for a per-thread allocator, and a thread's first counted
 * update attaches a record with one shard and one block cache per slot. Getters add the shared
 * total to the shards of the live threads. A thread that ends folds its shards into the totals, so
 * the sum stays the same. The registry lock covers the slot tables and the record list, while
 * updates to an attached record go without it.
 */
#include "Runtime/Allocator/BaseAllocator.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "Runtime/Allocator/MemoryManager.h"

// Null until the thread's first counted update and again after its exit clean-up; null sends the
// inline update to UpdateStatisticsSlow.
constinit thread_local AllocatorThreadStatistics* t_AllocatorThreadStatistics = nullptr;

namespace
{
// Counting starts at 1. Relaxed order is enough, because the numbers only have to differ.
std::atomic<int32_t> s_NextAllocatorIdentifier{1};
// Stays readable while other thread-local objects are destroyed, since a plain bool has no
// destructor. It stops a late update from attaching a second record that no destructor would
// unlink.
thread_local bool t_StatisticsReleased = false;
}

// The per-thread records and the allocators that own their slots. Everything
// here is constant-initialised: allocators exist before any constructor runs.
struct AllocatorStatisticsRegistry
{
    // Guards the three tables below. It is not recursive, so a release callback, which runs under
    // it, must not call a getter that sums shards.
    static inline std::mutex lock;
    static inline AllocatorThreadStatistics* threads = nullptr;
    static inline BaseAllocator* owners[kAllocatorStatisticsSlots] = {};
    static inline BaseAllocator::BlockCacheRelease releases[kAllocatorStatisticsSlots] = {};

    static int AcquireSlot(BaseAllocator* owner)
    {
        std::lock_guard<std::mutex> guard(lock);
        for (int slot = 0; slot < kAllocatorStatisticsSlots; ++slot)
        {
            if (owners[slot] != nullptr)
                continue;
            // Counts left by the slot's previous owner would otherwise show up in the new owner's
            // sums. Clearing a cache only forgets its block pointers, so the previous owner must
            // have released those blocks before giving up the slot.
            for (AllocatorThreadStatistics* t = threads; t; t = t->next)
            {
                AllocatorStatisticsShard& s = t->shards[slot];
                s.allocated.store(0, std::memory_order_relaxed);
                s.overhead.store(0, std::memory_order_relaxed);
                s.reserved.store(0, std::memory_order_relaxed);
                s.count.store(0, std::memory_order_relaxed);
                t->caches[slot] = AllocatorBlockCache{};
            }
            owners[slot] = owner;
            releases[slot] = nullptr;
            return slot;
        }
        // All 64 slots are taken; the constructor then falls back to shared atomic counters.
        return -1;
    }

    static void ReleaseSlot(BaseAllocator* owner, int slot)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (slot >= 0 && owners[slot] == owner)
        {
            owners[slot] = nullptr;
            releases[slot] = nullptr;
        }
    }

    // At thread exit the thread's counts move into their allocators' totals.
    struct ThreadRecord
    {
        AllocatorThreadStatistics* record = nullptr;
        ~ThreadRecord()
        {
            if (!record)
                return;
            {
                // Held through both loops and the unlinking: no owner can give up its slot while
                // its totals are being changed, and no reader walks the list while it changes.
                std::lock_guard<std::mutex> guard(lock);
                for (int slot = 0; slot < kAllocatorStatisticsSlots; ++slot)
                    if (owners[slot] && releases[slot])
                        releases[slot](owners[slot], record->caches[slot]);
                for (int slot = 0; slot < kAllocatorStatisticsSlots; ++slot)
                {
                    BaseAllocator* owner = owners[slot];
                    if (!owner)
                        continue;
                    AllocatorStatisticsShard& s = record->shards[slot];
                    // A shard may be negative here, when the thread freed more than it allocated;
                    // the addition is right either way.
                    owner->m_AllocatedBytes.fetch_add(s.allocated.load(std::memory_order_relaxed));
                    owner->m_OverheadBytes.fetch_add(s.overhead.load(std::memory_order_relaxed));
                    owner->m_ReservedBytes.fetch_add(s.reserved.load(std::memory_order_relaxed));
                    owner->m_AllocationCount.fetch_add(s.count.load(std::memory_order_relaxed));
                }
                // Following the links themselves removes the first record and a later one in the
                // same way. The record must be off the list before it is freed below.
                AllocatorThreadStatistics** link = &threads;
                while (*link && *link != record)
                    link = &(*link)->next;
                if (*link)
                    *link = record->next;
            }
            t_AllocatorThreadStatistics = nullptr;
            t_StatisticsReleased = true;
            std::free(record);
        }
    };

    static AllocatorThreadStatistics* AttachThread()
    {
        if (t_StatisticsReleased)
            return nullptr;
        static thread_local ThreadRecord holder;
        // The records come straight from the system heap: they sit beneath
        // every labelled allocation.
        auto* record = static_cast<AllocatorThreadStatistics*>(std::calloc(1, sizeof(AllocatorThreadStatistics)));
        // The caller then counts in the shared totals, and the thread's next update tries again.
        if (!record)
            return nullptr;
        {
            // The zeroed record already reads as empty shards and caches, so it can be published
            // as soon as its link is set.
            std::lock_guard<std::mutex> guard(lock);
            record->next = threads;
            threads = record;
        }
        holder.record = record;
        t_AllocatorThreadStatistics = record;
        return record;
    }
};

BaseAllocator::BaseAllocator(const char* name, StatisticsMode mode)
    : m_Name(name)
    , m_AllocatorIdentifier(s_NextAllocatorIdentifier.fetch_add(1, std::memory_order_relaxed))
    , m_StatisticsMode(mode)
    , m_StatisticsSlot(-1)
    , m_AllocationCount(0)
    , m_AllocatedBytes(0)
    , m_ReservedBytes(0)
    , m_PeakAllocatedBytes(0)
    , m_OverheadBytes(0)
{
    // The counters are initialised before the slot is taken, because from then on an ending thread
    // may add to them through the owner table.
    if (mode == kStatisticsPerThread)
    {
        m_StatisticsSlot = AllocatorStatisticsRegistry::AcquireSlot(this);
        if (m_StatisticsSlot < 0)
            m_StatisticsMode = kStatisticsAtomic;
    }
}

BaseAllocator::~BaseAllocator()
{
    if (m_StatisticsSlot >= 0)
        AllocatorStatisticsRegistry::ReleaseSlot(this, m_StatisticsSlot);
}

void BaseAllocator::SetBlockCacheRelease(BlockCacheRelease release)
{
    // Without a slot GetThreadBlockCache returns null, so there are no cached blocks to give back.
    if (m_StatisticsSlot < 0)
        return;
    std::lock_guard<std::mutex> guard(AllocatorStatisticsRegistry::lock);
    AllocatorStatisticsRegistry::releases[m_StatisticsSlot] = release;
}

void BaseAllocator::ReleaseAllBlockCaches()
{
    if (m_StatisticsSlot < 0)
        return;
    std::lock_guard<std::mutex> guard(AllocatorStatisticsRegistry::lock);
    BlockCacheRelease release = AllocatorStatisticsRegistry::releases[m_StatisticsSlot];
    if (!release)
        return;
    // Visits the records of attached threads only; the cache of an ended thread was handed to the
    // callback at its exit.
    for (AllocatorThreadStatistics* t = AllocatorStatisticsRegistry::threads; t; t = t->next)
        release(this, t->caches[m_StatisticsSlot]);
}

void BaseAllocator::operator delete(void* p)
{
    FreeWithLabel(p, kMemNewDelete);
}

bool BaseAllocator::TryDeallocate(void* p)
{
    // The ownership test comes first, so a foreign pointer never reaches Deallocate.
    if (!Contains(p))
        return false;
    Deallocate(p);
    return true;
}

// Takes the updates the inline path can't finish: atomic mode, and per-thread mode while the
// thread has no record. If attaching fails, the per-thread case falls through to the atomic
// additions at the end.
void BaseAllocator::UpdateStatisticsSlow(int64_t allocated, int64_t overhead, int64_t reserved, int count)
{
    if (m_StatisticsMode == kStatisticsPerThread)
    {
        if (AllocatorThreadStatistics* t = AllocatorStatisticsRegistry::AttachThread())
        {
            UpdateShard(t->shards[m_StatisticsSlot], allocated, overhead, reserved, count);
            return;
        }
        // A thread past its exit clean-up counts in the shared totals.
    }
    if (m_StatisticsMode == kStatisticsOwnerThread)
    {
        Add(m_OverheadBytes, overhead);
        Add(m_ReservedBytes, reserved);
        Add(m_AllocationCount, count);
        if (allocated != 0)
        {
            const int64_t value = m_AllocatedBytes.load(std::memory_order_relaxed) + allocated;
            m_AllocatedBytes.store(value, std::memory_order_relaxed);
            if (value > m_PeakAllocatedBytes.load(std::memory_order_relaxed))
                m_PeakAllocatedBytes.store(value, std::memory_order_relaxed);
        }
        return;
    }
    if (overhead)
        m_OverheadBytes.fetch_add(overhead, std::memory_order_relaxed);
    if (reserved)
        m_ReservedBytes.fetch_add(reserved, std::memory_order_relaxed);
    if (count)
        m_AllocationCount.fetch_add(count, std::memory_order_relaxed);
    if (allocated != 0)
    {
        // fetch_add returns the value before the addition, so this is the total that this very
        // update produced. With 100 bytes counted and 50 added, it offers 150 as a peak. A
        // shrinking total can't raise the peak.
        const int64_t value = m_AllocatedBytes.fetch_add(allocated, std::memory_order_relaxed) + allocated;
        if (allocated > 0)
            RaisePeak(value);
    }
}

// Sums one counter, chosen by member pointer, over the live threads. Single shards mean little
// alone: if one thread allocates 100 bytes and another frees them, the shards hold 100 and -100
// and the sum is 0.
int64_t BaseAllocator::SumShards(std::atomic<int64_t> AllocatorStatisticsShard::*field) const
{
    if (m_StatisticsSlot < 0)
        return 0;
    int64_t sum = 0;
    std::lock_guard<std::mutex> guard(AllocatorStatisticsRegistry::lock);
    for (AllocatorThreadStatistics* t = AllocatorStatisticsRegistry::threads; t; t = t->next)
        sum += (t->shards[m_StatisticsSlot].*field).load(std::memory_order_relaxed);
    return sum;
}

size_t BaseAllocator::GetAllocatedBytes() const
{
    return static_cast<size_t>(m_AllocatedBytes.load(std::memory_order_relaxed) +
                               SumShards(&AllocatorStatisticsShard::allocated));
}

size_t BaseAllocator::GetReservedBytes() const
{
    return static_cast<size_t>(m_ReservedBytes.load(std::memory_order_relaxed) +
                               SumShards(&AllocatorStatisticsShard::reserved));
}

size_t BaseAllocator::GetPeakAllocatedBytes() const
{
    const int64_t peak = m_PeakAllocatedBytes.load(std::memory_order_relaxed);
    // A thread raises the peak from the shared total plus its own drift only. Two threads holding
    // 200 KB each may record just 200 KB, while the current sum is 400 KB, so the larger value is
    // returned.
    return std::max(static_cast<size_t>(peak), GetAllocatedBytes());
}

size_t BaseAllocator::GetOverheadBytes() const
{
    return static_cast<size_t>(m_OverheadBytes.load(std::memory_order_relaxed) +
                               SumShards(&AllocatorStatisticsShard::overhead));
}

int BaseAllocator::GetAllocationCount() const
{
    return static_cast<int>(m_AllocationCount.load(std::memory_order_relaxed) +
                            SumShards(&AllocatorStatisticsShard::count));
}
