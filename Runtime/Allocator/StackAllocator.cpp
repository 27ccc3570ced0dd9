/*
 * Stacks allocations in one mapped block, each behind a 16-byte header that links to the previous
 * top, so m_Top starts a chain through the blocks still on the stack. Freeing the top pops it and
 * any freed blocks directly below; freeing a lower one just sets its freed bit. Requests that do
 * not fit go to the fallback label's allocator, and later calls tell the two kinds apart by
 * address. Nothing here locks: the stack belongs to one thread.
 */
#include "Runtime/Allocator/StackAllocator.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/ReservedBlock.h"

namespace
{
// Needs a power of two: 33 at alignment 16 becomes 48.
inline uintptr_t RoundUpAddress(uintptr_t v, size_t alignment) { return (v + alignment - 1) & ~(uintptr_t(alignment) - 1); }
// Raises small alignments to 16 and keeps larger powers of two: 8 gives (7 | 15) + 1 = 16, and 64
// stays 64.
inline size_t RoundAlignment16(size_t alignment) { return ((alignment - 1) | 15) + 1; }
}

// If the mapping fails, the block size is zero and requests go to the fallback; the configured
// size is kept so that FrameMaintenance can try again.
StackAllocator::StackAllocator(size_t blockSize, MemLabelId fallbackLabel, const char* name)
    // Only its own thread allocates from it.
    : BaseAllocator(name, kStatisticsOwnerThread)
    , m_Block(static_cast<char*>(MapReservedBlock(blockSize)))
    , m_BlockSize(m_Block ? blockSize : 0)
    , m_ConfiguredBlockSize(blockSize)
    , m_FallbackLabel(fallbackLabel)
    , m_Top(nullptr)
{
    AddReservedBytes(static_cast<int64_t>(m_BlockSize));
}

StackAllocator::~StackAllocator()
{
    UnmapReservedBlock(m_Block, m_BlockSize);
}

BaseAllocator* StackAllocator::GetFallbackAllocator() const
{
    return GetMemoryManager().GetAllocator(m_FallbackLabel);
}

bool StackAllocator::InBlock(const void* p) const
{
    const char* c = static_cast<const char*>(p);
    return m_Block && c >= m_Block && c < m_Block + m_BlockSize;
}

void StackAllocator::Unaccount(Header* h)
{
    RegisterDeallocation(HeaderSize(h), 0);
}

void* StackAllocator::Allocate(size_t size, size_t alignment)
{
    if (alignment == 16)
    {
        if (void* u = AllocateInBlock16(size))
            return u;
    }
    else if (m_Block)
    {
        char* blockEnd = m_Block + m_BlockSize;
        uintptr_t position = RoundUpAddress(reinterpret_cast<uintptr_t>(TopEnd()), alignment);
        if (position < reinterpret_cast<uintptr_t>(blockEnd) && size < (uint64_t(1) << 31))
        {
            // The header sits directly before the returned pointer, so its room is padded to keep
            // that pointer aligned: at alignment 64 the room is 64 bytes and the header fills the
            // last 16.
            size_t headerRoom = RoundUpAddress(sizeof(Header), alignment);
            size_t needed = RoundUpAddress(size + headerRoom, alignment);
            if (reinterpret_cast<uintptr_t>(blockEnd) - position >= needed)
            {
                char* u = reinterpret_cast<char*>(position + headerRoom);
                Header* h = GetHeader(u);
                h->previousTop = m_Top;
                // The size shares 32 bits with the freed flag, hence the 2 GiB limit above: 100 is
                // stored as 200 and reads 201 once freed.
                h->sizeAndFreed = static_cast<uint32_t>(size << 1);
                h->unused = 0;
                m_Top = u;
                RegisterAllocation(size, 0);
                return u;
            }
        }
    }
    BaseAllocator* fallback = GetFallbackAllocator();
    return fallback ? fallback->Allocate(size, RoundAlignment16(alignment)) : nullptr;
}

bool StackAllocator::TryDeallocate(void* p)
{
    if (!p)
        return true;
    if (TryFreeTop(p))
        return true;
    if (!InBlock(p))
    {
        if (BaseAllocator* fallback = GetFallbackAllocator())
            fallback->Deallocate(p);
        return true;
    }
    Header* h = GetHeader(p);
    // Freeing twice would count the block out twice.
    if (!IsFreed(h))
    {
        Unaccount(h);
        h->sizeAndFreed |= 1;
    }
    return true;
}

void StackAllocator::Deallocate(void* p)
{
    TryDeallocate(p);
}

void* StackAllocator::Reallocate(void* p, size_t size, size_t alignment)
{
    if (!p)
        return Allocate(size, alignment);
    if (!InBlock(p))
    {
        BaseAllocator* fallback = GetFallbackAllocator();
        return fallback ? fallback->Reallocate(p, size, RoundAlignment16(alignment)) : nullptr;
    }
    Header* h = GetHeader(p);
    size_t old = HeaderSize(h);
    uintptr_t blockEnd = reinterpret_cast<uintptr_t>(m_Block + m_BlockSize);
    uintptr_t freeStart = RoundUpAddress(reinterpret_cast<uintptr_t>(TopEnd()), alignment);
    size_t room = freeStart < blockEnd ? blockEnd - freeStart : 0;
    bool aligned = (reinterpret_cast<uintptr_t>(p) & (alignment - 1)) == 0;
    // A block stays in place when it shrinks, or when it is the top and can extend into the free
    // space: a top block of 100 bytes with 1000 free above it grows to 300 without a copy. A lower
    // block cannot grow, as another header may follow it.
    if ((old >= size || p == m_Top) && aligned && old + room > size && size < (uint64_t(1) << 31))
    {
        h->sizeAndFreed = static_cast<uint32_t>(size << 1) | (h->sizeAndFreed & 1);
        RegisterDeallocation(old, 0);
        RegisterAllocation(size, 0);
        return p;
    }
    // If the new block is on this stack it lies above p, so the Deallocate below only marks p, and
    // its space returns when the new block goes.
    void* n = Allocate(size, alignment);
    if (!n)
        return nullptr;  // the old block stays valid
    std::memcpy(n, p, old < size ? old : size);
    Deallocate(p);
    return n;
}

bool StackAllocator::Contains(const void* p) const
{
    if (p && p == m_Top)
        return true;
    // An empty stack claims no address in its block; otherwise the whole block counts, freed parts
    // included.
    if (m_Top && InBlock(p))
        return true;
    BaseAllocator* fallback = GetFallbackAllocator();
    return fallback && fallback->Contains(p);
}

size_t StackAllocator::GetPtrSize(const void* p) const
{
    // The size is read from the header before p, so p must be a pointer this allocator returned,
    // not one into the middle of a block.
    if (InBlock(p))
        return HeaderSize(GetHeader(p));
    BaseAllocator* fallback = GetFallbackAllocator();
    return fallback ? fallback->GetPtrSize(p) : 0;
}

void StackAllocator::FrameMaintenance(bool)
{
    // The two sizes differ only after a failed mapping, so this retries it; the old block is then
    // null and the full size is added to the reserved bytes.
    if (m_Top || m_BlockSize == m_ConfiguredBlockSize)
        return;
    char* block = static_cast<char*>(MapReservedBlock(m_ConfiguredBlockSize));
    if (!block)
        return;
    UnmapReservedBlock(m_Block, m_BlockSize);
    AddReservedBytes(static_cast<int64_t>(m_ConfiguredBlockSize) - static_cast<int64_t>(m_BlockSize));
    m_Block = block;
    m_BlockSize = m_ConfiguredBlockSize;
}

size_t StackAllocator::GetOverheadBytes() const
{
    return BaseAllocator::GetOverheadBytes() + sizeof(Header) * static_cast<size_t>(GetAllocationCount());
}

void StackAllocator::ReleaseAll()
{
    // Blocks already marked were counted out when they were freed, so they are skipped. Fallback
    // allocations are not on this chain and stay live.
    for (char* p = m_Top; p; p = GetHeader(p)->previousTop)
    {
        Header* h = GetHeader(p);
        if (!IsFreed(h))
        {
            Unaccount(h);
            h->sizeAndFreed |= 1;
        }
    }
    m_Top = nullptr;
}
