/*
 * Carves blocks of varying size from one buffer used as a ring, each behind a header holding its
 * size and state. m_Head is the newest block and m_Tail the oldest; both are null when nothing is
 * held. Release just marks a block. Reclaim, which Allocate, IsEmpty and Destroy run first, then
 * moves m_Tail past marked blocks until it meets one still held.
 */
#include "Runtime/Graphics/RingBufferBlockAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
uint32_t RoundUp4(uint64_t n)
{
    return uint32_t((n + 3) & ~uint64_t(3));
}
}

RingBufferBlockAllocator::~RingBufferBlockAllocator()
{
    if (m_Buffer != nullptr)
        Destroy();
}

void RingBufferBlockAllocator::Init(uint32_t size, MemLabelId label)
{
    m_Head = m_Tail = nullptr;
    m_Size = RoundUp4(size);
    m_Label = label;
    m_Buffer = static_cast<uint8_t*>(AllocateWithLabel(m_Size == 0 ? 4 : m_Size, label, 16));
}

void RingBufferBlockAllocator::Reclaim()
{
    while (m_Tail != nullptr && m_Tail->released != 0)
    {
        // The last block has no successor to step to, so the ring becomes empty and the next block
        // starts at offset 0 again.
        if (m_Tail == m_Head)
        {
            m_Head = m_Tail = nullptr;
            return;
        }
        m_Tail = m_Tail->wraps != 0 ? reinterpret_cast<BlockHeader*>(m_Buffer)
                                    : reinterpret_cast<BlockHeader*>(reinterpret_cast<uint8_t*>(m_Tail) + m_Tail->size);
    }
    if (m_Tail == nullptr)
        m_Head = nullptr;
}

void* RingBufferBlockAllocator::Allocate(uint32_t byteCount)
{
    Reclaim();
    // A request for 10 bytes needs 10 + 8 = 18, rounded up to 20, which keeps each following
    // header on a 4-byte boundary.
    const uint64_t need64 = RoundUp4(uint64_t(byteCount) + sizeof(BlockHeader));
    if (m_Buffer == nullptr || need64 > m_Size)
        return nullptr;
    const uint32_t need = uint32_t(need64);
    uint32_t offset = 0;
    if (m_Head != nullptr)
    {
        const uint32_t end = OffsetOf(m_Head) + m_Head->size;
        const uint32_t tail = OffsetOf(m_Tail);
        // A newest block below the oldest means the ring has wrapped, so the one free stretch is
        // the gap between them.
        if (OffsetOf(m_Head) < tail)
        {
            if (tail - end < need)
                return nullptr;
            offset = end;
        }
        else if (m_Size - end >= need)
            offset = end;
        else if (tail >= need)
            offset = 0;
        else
            return nullptr;
    }
    BlockHeader* block = reinterpret_cast<BlockHeader*>(m_Buffer + offset);
    block->magic = kMagic;
    block->released = 0;
    block->wraps = 0;
    block->size = need;
    // Reclaim finds the next block through this flag, so it goes on the old head before m_Head
    // moves. With size 64, a head ending at 56, the tail at 40 and a need of 20, the 8 bytes at
    // the end are too few and the block goes to offset 0.
    if (m_Head != nullptr)
        m_Head->wraps = offset == 0 ? 1 : 0;
    else
        m_Tail = block;
    m_Head = block;
    return m_Buffer + offset + sizeof(BlockHeader);
}

void RingBufferBlockAllocator::Release(void* pointer)
{
    if (pointer == nullptr)
        return;
    BlockHeader* block = reinterpret_cast<BlockHeader*>(static_cast<uint8_t*>(pointer) - sizeof(BlockHeader));
    AssertMsg(block->magic == kMagic, "Releasing a block that the ring buffer did not hand out");
    block->released = 1;
}

bool RingBufferBlockAllocator::IsEmpty()
{
    Reclaim();
    return m_Head == nullptr;
}

void RingBufferBlockAllocator::Destroy()
{
    // Blocks already released but not yet reclaimed would otherwise trip the assertion below.
    Reclaim();
    AssertMsg(m_Head == nullptr, "Destroying a ring buffer that still holds blocks");
    if (m_Buffer != nullptr)
        FreeWithLabel(m_Buffer, m_Label);
    m_Buffer = nullptr;
    m_Head = m_Tail = nullptr;
    m_Size = 0;
}
