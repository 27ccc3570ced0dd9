#pragma once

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
    void* Reallocate(void* p, size_t size, size_t alignment) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetPtrSize(const void* p) const override;
    void FrameMaintenance(bool cleanup) override;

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
    char* TopEnd() const;
    void Unaccount(Header* h);
    BaseAllocator* GetFallbackAllocator() const;

    char* m_Block;
    size_t m_BlockSize;
    size_t m_ConfiguredBlockSize;
    MemLabelId m_FallbackLabel;
    char* m_Top;
};
