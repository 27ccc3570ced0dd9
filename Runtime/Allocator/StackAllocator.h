#pragma once
// The last-in, first-out block allocator behind each thread's scratch memory.
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryLabels.h"

// One block handed out last in, first out. Requests that do not fit go to the
// allocator of the fallback label; a block freed out of order is only marked
// and comes back when everything above it has gone.
class StackAllocator : public BaseAllocator
{
public:
    StackAllocator(size_t blockSize, MemLabelId fallbackLabel, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    // The in-block part of Allocate at alignment 16: null when the block has
    // no room (the caller then takes the full route, fallback included).
    void* AllocateInBlock16(size_t size)
    {
        char* const end = m_Block + m_BlockSize;
        char* const position = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(TopEnd()) + 15) & ~uintptr_t(15));
        if (!m_Block || position >= end || size >= (uint64_t(1) << 31) ||
            static_cast<size_t>(end - position) < ((size + 31) & ~size_t(15)))
            return nullptr;
        char* u = position + sizeof(Header);
        Header* h = GetHeader(u);
        h->previousTop = m_Top;
        h->sizeAndFreed = static_cast<uint32_t>(size << 1);
        h->unused = 0;
        m_Top = u;
        // Only its own thread allocates from it (owner-thread statistics).
        UpdateOwnerThreadStatistics(int64_t(size), 0, 1);
        return u;
    }
    // Frees p when it is the top block; false leaves it to TryDeallocate.
    bool TryFreeTop(void* p)
    {
        if (p == nullptr || p != m_Top)
            return false;
        Header* h = GetHeader(p);
        UpdateOwnerThreadStatistics(-int64_t(HeaderSize(h)), 0, -1);
        h->sizeAndFreed |= 1;
        char* top = h->previousTop;
        while (top && IsFreed(GetHeader(top)))
            top = GetHeader(top)->previousTop;
        m_Top = top;
        return true;
    }
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetPtrSize(const void* p) const override;
    void FrameMaintenance(bool cleanup) override;
    // Each live allocation is charged its header; the counters keep sizes
    // and the count, and the reader adds the headers.
    size_t GetOverheadBytes() const override;

    // Marks every live allocation freed and empties the stack.
    void ReleaseAll();

    bool IsEmpty() const { return m_Top == nullptr; }
    const void* GetTop() const { return m_Top; }
    size_t GetBlockSize() const { return m_BlockSize; }
    MemLabelId GetFallbackLabel() const { return m_FallbackLabel; }
    // True when p lies inside the block (whether live or not).
    bool InBlock(const void* p) const;

private:
    struct Header
    {
        char* previousTop;
        uint32_t sizeAndFreed;  // size << 1, bit 0 = freed
        uint32_t unused;
    };
    static_assert(sizeof(Header) == 16);

    static Header* GetHeader(const void* p) { return reinterpret_cast<Header*>(const_cast<char*>(static_cast<const char*>(p)) - sizeof(Header)); }
    static size_t HeaderSize(const Header* h) { return h->sizeAndFreed >> 1; }
    static bool IsFreed(const Header* h) { return (h->sizeAndFreed & 1) != 0; }
    char* TopEnd() const { return m_Top ? m_Top + HeaderSize(GetHeader(m_Top)) : m_Block; }
    void Unaccount(Header* h);
    BaseAllocator* GetFallbackAllocator() const;

    char* m_Block;
    size_t m_BlockSize;
    size_t m_ConfiguredBlockSize;
    MemLabelId m_FallbackLabel;
    char* m_Top;
};
