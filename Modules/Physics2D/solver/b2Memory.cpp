/*
 * Hands out the solver's memory in three ways. The block allocator rounds a request up to a size
 * class, pops a block from that class's free list and carves a new chunk when the list is empty;
 * freed blocks go back on the list, and chunks are released only with the allocator. The stack
 * allocator takes step scratch from an inline buffer, falling back to the heap, and the growable
 * stack doubles its array when full.
 */
#include "Modules/Physics2D/solver/b2Memory.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"

#include <cstring>

namespace b2
{
void* b2Alloc(int32_t size, MemLabelId label)
{
    return AllocateWithLabel(static_cast<size_t>(size), label, 16, __FILE__, __LINE__);
}

void b2Free(void* memory, MemLabelId label)
{
    FreeWithLabel(memory, label);
}

// The link lies inside the free block itself, so it costs no extra memory; the smallest class of
// 16 bytes has room for the pointer.
struct b2Block
{
    b2Block* next;
};

const int32_t b2BlockAllocator::s_blockSizes[b2_blockSizeCount] = {16, 32, 64, 96, 128, 160, 192,
                                                                   224, 256, 320, 384, 448, 512, 640};

namespace
{
// Size class of each request size 1..640, built once for the process; the
// table is a pure function of the block sizes, so a race only writes the
// same bytes twice.
struct SizeMap
{
    uint8_t values[b2_maxBlockSize + 1];
    SizeMap()
    {
        int32_t j = 0;
        values[0] = 0;
        for (int32_t i = 1; i <= b2_maxBlockSize; ++i)
        {
            // One step is enough because i grows by 1 and the limits rise. Size 16 stays in class
            // 0, 17 moves to class 1 and 640 ends in class 13.
            if (i > b2BlockAllocator::s_blockSizes[j])
                ++j;
            values[i] = static_cast<uint8_t>(j);
        }
    }
};

const SizeMap& GetSizeMap()
{
    static const SizeMap s_map;
    return s_map;
}
}

b2BlockAllocator::b2BlockAllocator(MemLabelId label) : m_chunkCount(0), m_chunkSpace(b2_chunkArrayIncrement), m_label(label)
{
    m_chunks = static_cast<b2Chunk*>(b2Alloc(m_chunkSpace * static_cast<int32_t>(sizeof(b2Chunk)), m_label));
    std::memset(m_chunks, 0, static_cast<size_t>(m_chunkSpace) * sizeof(b2Chunk));
    std::memset(m_freeLists, 0, sizeof(m_freeLists));
    GetSizeMap();
}

b2BlockAllocator::~b2BlockAllocator()
{
    // Returns every chunk, so blocks still in use become invalid here. Requests above 640 bytes
    // are in no chunk and must have been freed by their owners.
    for (int32_t i = 0; i < m_chunkCount; ++i)
        b2Free(m_chunks[i].blocks, m_label);
    b2Free(m_chunks, m_label);
}

void* b2BlockAllocator::Allocate(int32_t size)
{
    if (size <= 0)
        return nullptr;
    if (size > b2_maxBlockSize)
        return b2Alloc(size, m_label);

    const int32_t index = GetSizeMap().values[size];
    if (m_freeLists[index])
    {
        b2Block* block = m_freeLists[index];
        m_freeLists[index] = block->next;
        return block;
    }

    if (m_chunkCount == m_chunkSpace)
    {
        b2Chunk* oldChunks = m_chunks;
        m_chunkSpace += b2_chunkArrayIncrement;
        m_chunks = static_cast<b2Chunk*>(b2Alloc(m_chunkSpace * static_cast<int32_t>(sizeof(b2Chunk)), m_label));
        std::memcpy(m_chunks, oldChunks, static_cast<size_t>(m_chunkCount) * sizeof(b2Chunk));
        std::memset(m_chunks + m_chunkCount, 0, b2_chunkArrayIncrement * sizeof(b2Chunk));
        b2Free(oldChunks, m_label);
    }

    b2Chunk* chunk = m_chunks + m_chunkCount;
    chunk->blocks = static_cast<b2Block*>(b2Alloc(b2_chunkSize, m_label));
    const int32_t blockSize = s_blockSizes[index];
    chunk->blockSize = blockSize;
    // What doesn't divide evenly stays unused: the 96-byte class gets 170 blocks, 16320 bytes, and
    // leaves 64.
    const int32_t blockCount = b2_chunkSize / blockSize;
    char* base = reinterpret_cast<char*>(chunk->blocks);
    for (int32_t i = 0; i < blockCount - 1; ++i)
        reinterpret_cast<b2Block*>(base + blockSize * i)->next = reinterpret_cast<b2Block*>(base + blockSize * (i + 1));
    reinterpret_cast<b2Block*>(base + blockSize * (blockCount - 1))->next = nullptr;

    // The first block goes to the caller, so the list starts at the second.
    m_freeLists[index] = chunk->blocks->next;
    ++m_chunkCount;
    return chunk->blocks;
}

void b2BlockAllocator::Free(void* p, int32_t size)
{
    if (size <= 0 || p == nullptr)
        return;
    if (size > b2_maxBlockSize)
    {
        b2Free(p, m_label);
        return;
    }
    const int32_t index = GetSizeMap().values[size];
    b2Block* block = static_cast<b2Block*>(p);
    // Overwrites the first bytes of the block, so the object must be finished with. The size picks
    // the list, which is why it has to match the allocation.
    block->next = m_freeLists[index];
    m_freeLists[index] = block;
}

b2StackAllocator::b2StackAllocator(MemLabelId label) : m_label(label) {}

b2StackAllocator::~b2StackAllocator()
{
    Assert(m_index == 0);
    Assert(m_entryCount == 0);
}

void* b2StackAllocator::Allocate(int32_t size)
{
    AssertMsg(m_entryCount < b2_maxStackEntries, "b2StackAllocator: more than 32 live allocations");
    if (m_entryCount >= b2_maxStackEntries)
        return nullptr;

    b2StackEntry* entry = m_entries + m_entryCount;
    entry->size = size;
    // A request that doesn't fit leaves m_index alone, so a smaller one later can still be served
    // inline.
    if (m_index + size > b2_stackSize)
    {
        entry->data = static_cast<char*>(b2Alloc(size, kMemTempAlloc));
        entry->usedMalloc = true;
    }
    else
    {
        entry->data = m_data + m_index;
        entry->usedMalloc = false;
        m_index += size;
    }
    // Counts heap blocks too, so the maximum shows the full demand and not just the inline use.
    m_allocation += size;
    if (m_allocation > m_maxAllocation)
        m_maxAllocation = m_allocation;
    ++m_entryCount;
    return entry->data;
}

void b2StackAllocator::Free(void* p)
{
    AssertMsg(m_entryCount > 0 && p == m_entries[m_entryCount - 1].data,
              "b2StackAllocator: freed a block that is not the last one allocated");
    if (m_entryCount <= 0 || p != m_entries[m_entryCount - 1].data)
        return;
    b2StackEntry* entry = m_entries + m_entryCount - 1;
    if (entry->usedMalloc)
        b2Free(p, kMemTempAlloc);
    else
        m_index -= entry->size;
    m_allocation -= entry->size;
    --m_entryCount;
}

b2GrowableStack::~b2GrowableStack()
{
    if (m_stack != m_array)
        b2Free(m_stack, m_label);
}

void b2GrowableStack::Push(int32_t value)
{
    if (m_count == m_capacity)
    {
        int32_t* old = m_stack;
        m_capacity *= 2;
        m_stack = static_cast<int32_t*>(b2Alloc(m_capacity * static_cast<int32_t>(sizeof(int32_t)), m_label));
        std::memcpy(m_stack, old, static_cast<size_t>(m_count) * sizeof(int32_t));
        // The first growth, from 256 to 512, leaves the inline array, which isn't heap memory;
        // later ones free the old block after the copy.
        if (old != m_array)
            b2Free(old, m_label);
    }
    m_stack[m_count++] = value;
}
}
