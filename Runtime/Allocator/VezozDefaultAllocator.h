#pragma once
// The general heap allocator.
#include <cstring>
#include <type_traits>

#include "Runtime/Allocator/AllocationAddressTable.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"

// The general heap allocator. Each block carries an 8-byte header (size and a
// padded flag) right before the user pointer, and every user pointer is marked
// in an address table, so that the ownership test is exact and cheap.
template<class LLAlloc = LowLevelAllocator>
class VezozDefaultAllocator : public BaseAllocator
{
public:
    // Fixed charge per block in the statistics: the header and the padding at
    // alignment 16. The counters keep sizes, table nodes and the block count;
    // the readers add the fixed charge of the blocks counted.
    static constexpr size_t kBlockOverhead = 23;

    // Small blocks (up to 256 bytes) come in whole 16-byte steps from the
    // system heap, so that a freed one can serve any later request of its
    // size class; each thread keeps up to this many per class for itself.
    static constexpr size_t kCachedSizeLimit = 16 * AllocatorBlockCache::kClassCount;
    static constexpr uint32_t kCachedBlocksPerClass = 32;

    explicit VezozDefaultAllocator(const char* name) : BaseAllocator(name, kStatisticsPerThread)
    {
        SetBlockCacheRelease(&ReleaseCache);
        if constexpr (std::is_same_v<LLAlloc, LowLevelAllocator>)
            SetInlineRoute(kInlineGeneralHeap);
    }
    ~VezozDefaultAllocator() override { ReleaseAllBlockCaches(); }

    // A block of the calling thread's cache for a request at alignment 16,
    // or null. A cached block stays marked in the table: taking it back is a
    // list pop.
    __attribute__((always_inline)) void* AllocateCached(size_t size)
    {
        if (size - 1 >= kCachedSizeLimit)
            return nullptr;
        AllocatorBlockCache* cache = GetThreadBlockCache();
        if (!cache)
            return nullptr;
        const size_t k = (size - 1) >> 4;
        char* u = static_cast<char*>(cache->heads[k]);
        if (!u)
            return nullptr;
        std::memcpy(&cache->heads[k], u, sizeof(void*));
        cache->counts[k] -= 1;
        const uint64_t header = (static_cast<uint64_t>(size) << 1) | (ReadHeader(u) & 1);
        std::memcpy(u - 8, &header, sizeof(header));
        UpdateStatistics(static_cast<int64_t>(size), 0, 0, 1);
        return u;
    }

    void* Allocate(size_t size, size_t alignment) override
    {
        if (alignment == 16)
        {
            if (void* u = AllocateCached(size))
                return u;
        }
        return AllocateUncached(size, alignment);
    }

    __attribute__((noinline)) void* AllocateUncached(size_t size, size_t alignment)
    {
        char* r = static_cast<char*>(LLAlloc::Malloc(RawSize(size, alignment)));
        if (!r)
            return nullptr;
        char* u = WriteHeader(r, size, alignment);
        if (!MarkAndAccount(u, size))
        {
            LLAlloc::Free(r, RawSize(size, alignment));
            return nullptr;
        }
        return u;
    }

    void* Reallocate(void* p, size_t size, size_t alignment) override
    {
        if (!p)
            return Allocate(size, alignment);
        char* u = static_cast<char*>(p);
        // Unmarking is the ownership test: a block it never handed out stays.
        int64_t nodeBytes = 0;
        if (!m_Table.Unmark(u, nodeBytes))
            return nullptr;
        if (ReadHeader(u) >> 1 == kCachedMark)
        {
            // A block freed already (it sits in a cache): it stays there.
            m_Table.Mark(u, nodeBytes);
            return nullptr;
        }
        size_t oldSize = GetPtrSize(u);
        UpdateStatistics(-static_cast<int64_t>(oldSize), nodeBytes, 0, -1);
        size_t oldPadding = GetPadding(u);
        char* r = u - 8 - oldPadding;
        char* n = static_cast<char*>(LLAlloc::Realloc(r, RawSize(size, alignment), RawSize(oldSize, alignment)));
        if (!n)
        {
            // The old block is still valid in the heap: keep it marked and counted.
            MarkAndAccount(u, oldSize);
            return nullptr;
        }
        size_t newPadding = ComputePadding(n, alignment);
        if (newPadding != oldPadding)
            std::memmove(n + newPadding + 8, n + oldPadding + 8, oldSize < size ? oldSize : size);
        char* nu = WriteHeader(n, size, alignment);
        if (!MarkAndAccount(nu, size))
        {
            LLAlloc::Free(n, RawSize(size, alignment));
            return nullptr;
        }
        return nu;
    }

    void Deallocate(void* p) override
    {
        // A block it never handed out is left alone rather than freed.
        TryDeallocate(p);
    }

    // One table look-up tests ownership; a small block then goes to the
    // thread's cache still marked, any other gives its mark back at once.
    bool TryDeallocate(void* p) override
    {
        if (!p)
            return false;
        char* u = static_cast<char*>(p);
        const uint64_t header = ReadHeaderIfMarked(u);
        if (header == 0 || header >> 1 == kCachedMark)
            return false;  // not its block, or one freed already
        const size_t size = static_cast<size_t>(header >> 1);
        if (size - 1 < kCachedSizeLimit && (reinterpret_cast<uintptr_t>(u) & 15) == 0)
        {
            if (AllocatorBlockCache* cache = GetThreadBlockCache())
            {
                PushCached(*cache, u, size, header);
                return true;
            }
        }
        return FreeUncached(u, size);
    }

    bool Contains(const void* p) const override
    {
        const uint64_t header = ReadHeaderIfMarked(p);
        return header != 0 && header >> 1 != kCachedMark;
    }

    // The calling thread's cached blocks go back first, so that the nodes
    // counted are those of live blocks (and of other threads' caches).
    size_t GetOverheadBytes() const override
    {
        if (AllocatorBlockCache* cache = GetThreadBlockCache())
        {
            int64_t nodeBytes = 0;
            for (size_t k = 0; k < AllocatorBlockCache::kClassCount; ++k)
                nodeBytes += const_cast<VezozDefaultAllocator*>(this)->ReleaseClass(*cache, k, 0);
            const_cast<VezozDefaultAllocator*>(this)->AddOverheadBytes(nodeBytes);
        }
        return BaseAllocator::GetOverheadBytes() + kBlockOverhead * static_cast<size_t>(GetAllocationCount());
    }

    // Every live block is charged its fixed overhead on top of its size.
    size_t GetReservedBytes() const override
    {
        return BaseAllocator::GetReservedBytes() + GetAllocatedBytes() +
               kBlockOverhead * static_cast<size_t>(GetAllocationCount());
    }

    void ThreadCleanup() override
    {
        if (AllocatorBlockCache* cache = GetThreadBlockCache())
        {
            int64_t nodeBytes = 0;
            for (size_t k = 0; k < AllocatorBlockCache::kClassCount; ++k)
                nodeBytes += ReleaseClass(*cache, k, 0);
            AddOverheadBytes(nodeBytes);
        }
    }

    size_t GetPtrSize(const void* p) const override
    {
        return static_cast<size_t>(ReadHeader(p) >> 1);
    }

    // The padding between the system block and the header, from a user pointer.
    static size_t GetPadding(const void* p)
    {
        const char* u = static_cast<const char*>(p);
        if ((ReadHeader(u) & 1) == 0)
            return 0;
        uint32_t word;
        std::memcpy(&word, u - 12, sizeof(word));
        return word >> 1;
    }

private:
    // Header size of a block in a thread's cache: larger than any request.
    static constexpr uint64_t kCachedMark = (uint64_t(1) << 62) - 1;

    __attribute__((always_inline)) void PushCached(AllocatorBlockCache& cache, char* u, size_t size, uint64_t header)
    {
        UpdateStatistics(-static_cast<int64_t>(size), 0, 0, -1);
        const uint64_t mark = (kCachedMark << 1) | (header & 1);
        std::memcpy(u - 8, &mark, sizeof(mark));
        const size_t k = (size - 1) >> 4;
        std::memcpy(u, &cache.heads[k], sizeof(void*));
        cache.heads[k] = u;
        if (++cache.counts[k] > kCachedBlocksPerClass)
            TrimClass(cache, k);
    }

    // Gives the mark of a block of this allocator back and frees it.
    __attribute__((noinline)) bool FreeUncached(char* u, size_t size)
    {
        int64_t nodeBytes = 0;
        if (!m_Table.Unmark(u, nodeBytes))
            return false;
        char* r = u - 8 - GetPadding(u);
        UpdateStatistics(-static_cast<int64_t>(size), nodeBytes, 0, -1);
        LLAlloc::Free(r, size);
        return true;
    }

    __attribute__((noinline)) void TrimClass(AllocatorBlockCache& cache, size_t k)
    {
        AddOverheadBytes(ReleaseClass(cache, k, kCachedBlocksPerClass / 2));
    }

    static size_t RawSize(size_t size, size_t alignment)
    {
        return (size - 1 < kCachedSizeLimit ? (size + 15) & ~size_t(15) : size) + alignment + 7;
    }

    // The header of p when the table has it marked (then p is a block of
    // this allocator, live or cached, and its header readable), else 0.
    uint64_t ReadHeaderIfMarked(const void* p) const
    {
        if (!p || !m_Table.Contains(p))
            return 0;
        return ReadHeader(p);
    }

    // Unmarks and frees the cached blocks of class k beyond keep; gives the
    // node bytes released (negative).
    int64_t ReleaseClass(AllocatorBlockCache& cache, size_t k, uint32_t keep)
    {
        int64_t released = 0;
        while (cache.counts[k] > keep)
        {
            char* u = static_cast<char*>(cache.heads[k]);
            std::memcpy(&cache.heads[k], u, sizeof(void*));
            cache.counts[k] -= 1;
            char* r = u - 8 - GetPadding(u);
            int64_t nodeBytes = 0;
            m_Table.Unmark(u, nodeBytes);
            released += nodeBytes;
            LLAlloc::Free(r, 0);
        }
        return released;
    }

    // Called at thread exit and when the allocator goes, with the registry
    // lock held: counts straight into the shared total.
    static void ReleaseCache(BaseAllocator* owner, AllocatorBlockCache& cache)
    {
        auto* self = static_cast<VezozDefaultAllocator*>(owner);
        int64_t nodeBytes = 0;
        for (size_t k = 0; k < AllocatorBlockCache::kClassCount; ++k)
            nodeBytes += self->ReleaseClass(cache, k, 0);
        self->AddOverheadBytesShared(nodeBytes);
    }

    static uint64_t ReadHeader(const void* p)
    {
        uint64_t header;
        std::memcpy(&header, static_cast<const char*>(p) - 8, sizeof(header));
        return header;
    }

    static size_t ComputePadding(const char* r, size_t alignment)
    {
        return (alignment - 1) & (0 - (reinterpret_cast<uintptr_t>(r) + 8));
    }

    static char* WriteHeader(char* r, size_t size, size_t alignment)
    {
        size_t padding = ComputePadding(r, alignment);
        uint64_t header = (static_cast<uint64_t>(size) << 1) | (padding != 0 ? 1u : 0u);
        std::memcpy(r + padding, &header, sizeof(header));
        if (padding != 0)
        {
            uint32_t word = static_cast<uint32_t>(2 * padding + 1);
            std::memcpy(r + padding - 4, &word, sizeof(word));
            if (padding >= 5)
                std::memset(r, 0xAB, padding - 4);
        }
        return r + padding + 8;
    }

    bool MarkAndAccount(const void* u, size_t size)
    {
        int64_t nodeBytes = 0;
        bool marked = m_Table.Mark(u, nodeBytes);
        if (!marked)
        {
            AddOverheadBytes(nodeBytes);
            return false;
        }
        UpdateStatistics(static_cast<int64_t>(size), nodeBytes, 0, 1);
        return true;
    }

    mutable AllocationAddressTable m_Table;
};
