#pragma once

#include <cstring>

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
    // alignment 16.
    static constexpr size_t kBlockOverhead = 23;

    explicit VezozDefaultAllocator(const char* name) : BaseAllocator(name, kStatisticsPerThread) {}

    void* Allocate(size_t size, size_t alignment) override
    {
        char* r = static_cast<char*>(LLAlloc::Malloc(size + alignment + 7));
        if (!r)
            return nullptr;
        char* u = WriteHeader(r, size, alignment);
        if (!MarkAndAccount(u, size))
        {
            LLAlloc::Free(r, size + alignment + 7);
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
        size_t oldSize = GetPtrSize(u);
        UpdateStatistics(-static_cast<int64_t>(oldSize), nodeBytes - static_cast<int64_t>(kBlockOverhead),
                         -static_cast<int64_t>(oldSize + kBlockOverhead), -1);
        size_t oldPadding = GetPadding(u);
        char* r = u - 8 - oldPadding;
        char* n = static_cast<char*>(LLAlloc::Realloc(r, size + alignment + 7, oldSize + alignment + 7));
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
            LLAlloc::Free(n, size + alignment + 7);
            return nullptr;
        }
        return nu;
    }

    void Deallocate(void* p) override
    {
        // A block it never handed out is left alone rather than freed.
        TryDeallocate(p);
    }

    // One table look-up both tests ownership and releases the mark.
    bool TryDeallocate(void* p) override
    {
        if (!p)
            return false;
        char* u = static_cast<char*>(p);
        int64_t nodeBytes = 0;
        if (!m_Table.Unmark(u, nodeBytes))
            return false;
        const size_t size = GetPtrSize(u);
        char* r = u - 8 - GetPadding(u);
        UpdateStatistics(-static_cast<int64_t>(size), nodeBytes - static_cast<int64_t>(kBlockOverhead),
                         -static_cast<int64_t>(size + kBlockOverhead), -1);
        LLAlloc::Free(r, size);
        return true;
    }

    bool Contains(const void* p) const override
    {
        if (!p)
            return false;
        return m_Table.Contains(p);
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
        UpdateStatistics(static_cast<int64_t>(size), nodeBytes + static_cast<int64_t>(kBlockOverhead),
                         static_cast<int64_t>(size + kBlockOverhead), 1);
        return true;
    }

    mutable AllocationAddressTable m_Table;
};
