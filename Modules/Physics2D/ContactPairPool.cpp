/*
 * Hands out fixed-size records of raw memory from blocks that are added as needed. Each block is
 * one allocation with the records first and its header behind them. Free records form a list by
 * index, with the link stored in their own first byte, so a record in use carries no extra data.
 * Allocate stays with the current block until it is full; Free finds the owning block by address.
 */
#include "Modules/Physics2D/ContactPairPool.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"

ContactPairPool::ContactPairPool(size_t recordSize, size_t alignment, MemLabelId label)
    : m_Alignment(std::max<size_t>(alignment, 1)), m_Label(label)
{
    // A size of 20 with an alignment of 8 becomes 24. A size of 0 is raised to 1, as a free record
    // needs a byte for its link.
    const size_t size = std::max<size_t>(recordSize, 1);
    // Every record starts aligned; the header follows the records, aligned for itself.
    m_RecordSize = (size + m_Alignment - 1) / m_Alignment * m_Alignment;
    m_RecordsBytes = (m_RecordSize * kRecordsPerBlock + alignof(BlockHeader) - 1) / alignof(BlockHeader) * alignof(BlockHeader);
}

uint8_t* ContactPairPool::RecordsOf(BlockHeader* block) const { return reinterpret_cast<uint8_t*>(block) - m_RecordsBytes; }

bool ContactPairPool::Holds(BlockHeader* block, const void* record) const
{
    const uint8_t* p = static_cast<const uint8_t*>(record);
    const uint8_t* begin = RecordsOf(block);
    return p >= begin && p < begin + m_RecordSize * kRecordsPerBlock;
}

ContactPairPool::BlockHeader* ContactPairPool::NewBlock()
{
    uint8_t* memory = static_cast<uint8_t*>(AllocateWithLabel(m_RecordsBytes + sizeof(BlockHeader), m_Label, std::max(m_Alignment, alignof(BlockHeader))));
    BlockHeader* block = reinterpret_cast<BlockHeader*>(memory + m_RecordsBytes);
    block->next = nullptr;
    block->firstFree = 0;
    block->freeCount = kRecordsPerBlock;
    // Record i links to i + 1. The last link points past the block but is never followed, because
    // freeCount reaches 0 first.
    for (int i = 0; i < kRecordsPerBlock; ++i)
        memory[static_cast<size_t>(i) * m_RecordSize] = static_cast<uint8_t>(i + 1);
    if (m_First == nullptr)
        m_First = block;
    else
    {
        // Added at the end, so the block indexes used by GetFreeCount stay the same as the pool
        // grows.
        BlockHeader* last = m_First;
        while (last->next != nullptr)
            last = last->next;
        last->next = block;
    }
    return block;
}

void* ContactPairPool::Allocate()
{
    if (m_Current == nullptr || m_Current->freeCount == 0)
    {
        m_Current = nullptr;
        for (BlockHeader* b = m_First; b != nullptr; b = b->next)
            if (b->freeCount > 0)
            {
                m_Current = b;
                break;
            }
        if (m_Current == nullptr)
            m_Current = NewBlock();
    }
    uint8_t* record = RecordsOf(m_Current) + static_cast<size_t>(m_Current->firstFree) * m_RecordSize;
    // The link must be read before the caller gets the record and overwrites it.
    m_Current->firstFree = record[0];
    --m_Current->freeCount;
    return record;
}

void ContactPairPool::Free(void* record)
{
    if (record == nullptr)
        return;
    BlockHeader* block = m_Current != nullptr && Holds(m_Current, record) ? m_Current : nullptr;
    for (BlockHeader* b = m_First; block == nullptr && b != nullptr; b = b->next)
        if (Holds(b, record))
            block = b;
    // A pointer from outside the pool's blocks is ignored.
    if (block == nullptr)
        return;
    uint8_t* bytes = static_cast<uint8_t*>(record);
    // The record freed last is reused first: freeing record 3 while firstFree is 7 stores 7 in it
    // and makes firstFree 3.
    bytes[0] = block->firstFree;
    block->firstFree = static_cast<uint8_t>((bytes - RecordsOf(block)) / m_RecordSize);
    ++block->freeCount;
}

void ContactPairPool::Destroy()
{
    for (BlockHeader* b = m_First; b != nullptr;)
    {
        // Read before the block is freed, since the header lies in the same memory.
        BlockHeader* next = b->next;
        FreeWithLabel(RecordsOf(b), m_Label);
        b = next;
    }
    m_First = m_Current = nullptr;
}

size_t ContactPairPool::GetBlockCount() const
{
    size_t n = 0;
    for (BlockHeader* b = m_First; b != nullptr; b = b->next)
        ++n;
    return n;
}

int ContactPairPool::GetFreeCount(size_t blockIndex) const
{
    BlockHeader* b = m_First;
    for (size_t i = 0; b != nullptr && i < blockIndex; ++i)
        b = b->next;
    return b != nullptr ? b->freeCount : 0;
}
