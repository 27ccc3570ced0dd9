#pragma once

// First-in, first-out blocks of any size inside one buffer: handed out in
// order, released in any order, and reclaimed from the oldest end only as far
// as the oldest blocks are released. The owner serialises every call.

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

class RingBufferBlockAllocator
{
public:
    struct BlockHeader
    {
        uint16_t magic;
        uint8_t released;
        // The next block was placed at the start of the buffer.
        uint8_t wraps;
        // Header included.
        uint32_t size;
    };
    static_assert(sizeof(BlockHeader) == 8, "the header sits 8 bytes in front of the block");
    static constexpr uint16_t kMagic = 0xABCD;

    RingBufferBlockAllocator() = default;
    ~RingBufferBlockAllocator();
    RingBufferBlockAllocator(const RingBufferBlockAllocator&) = delete;
    RingBufferBlockAllocator& operator=(const RingBufferBlockAllocator&) = delete;

    void Init(uint32_t size, MemLabelId label);
    // Null when the space is not free now.
    void* Allocate(uint32_t byteCount);
    void Release(void* pointer);
    bool IsEmpty();
    // The owner releases every block first; a held block is a fault of the owner.
    void Destroy();
    void Reclaim();

    uint32_t GetSize() const { return m_Size; }
    const uint8_t* GetBuffer() const { return m_Buffer; }
    const BlockHeader* GetHead() const { return m_Head; }
    const BlockHeader* GetTail() const { return m_Tail; }

private:
    uint32_t OffsetOf(const BlockHeader* block) const { return uint32_t(reinterpret_cast<const uint8_t*>(block) - m_Buffer); }

    BlockHeader* m_Head = nullptr;
    BlockHeader* m_Tail = nullptr;
    uint8_t* m_Buffer = nullptr;
    uint32_t m_Size = 0;
    MemLabelId m_Label = kMemGfxDevice;
};
