#pragma once

// The records of touching collider pairs come and go every step: the contact
// store takes them from blocks of 255 fixed-size records, each block ending
// in a header with the link to the next block, the index of its first free
// record and its free count. A free record keeps the index of the next free
// one in its first byte. Blocks are freed only when the pool goes.

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

class ContactPairPool
{
public:
    static constexpr int kRecordsPerBlock = 255;

    // Records of recordSize bytes (at least one), aligned to alignment.
    ContactPairPool(size_t recordSize, size_t alignment, MemLabelId label = kMemPhysics2D);
    ~ContactPairPool() { Destroy(); }
    ContactPairPool(const ContactPairPool&) = delete;
    ContactPairPool& operator=(const ContactPairPool&) = delete;

    // The current block's first free record; when it has none, the first
    // block from the start that has one becomes current; when none has, a
    // new block is appended.
    void* Allocate();
    // Back to the block that holds it (the current block is looked at first).
    void Free(void* record);
    void Destroy();

    size_t GetBlockCount() const;
    // The free records of the block at index (its header's count).
    int GetFreeCount(size_t blockIndex) const;

private:
    struct BlockHeader
    {
        BlockHeader* next;
        uint8_t firstFree;
        uint8_t freeCount;
    };

    BlockHeader* NewBlock();
    uint8_t* RecordsOf(BlockHeader* block) const;
    bool Holds(BlockHeader* block, const void* record) const;

    size_t m_RecordSize;
    size_t m_Alignment;
    size_t m_RecordsBytes;
    MemLabelId m_Label;
    BlockHeader* m_First = nullptr;
    BlockHeader* m_Current = nullptr;
};
