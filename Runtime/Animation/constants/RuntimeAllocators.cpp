/*
 * Implements three ways of handing out memory: one engine allocation per request, a cursor moving
 * through a chain of blocks, and a cursor moving through one fixed buffer. In the chain, a request
 * that does not fit the current block gets a new one, which becomes the current block, and
 * whatever was left in the previous block is not used again. The chain's blocks are released
 * together by Reset, which ends the life of everything carved from them.
 */
#include "Runtime/Animation/constants/RuntimeAllocators.h"

#include "Runtime/Allocator/MemoryManager.h"

namespace rivorid::memory
{
namespace
{
constexpr uint64_t kHeaderSize = sizeof(ChainedAllocator::Block);

// The mask works only for alignments that are powers of two: 13 aligned to 8 gives (13 + 7) & ~7 =
// 16.
uint64_t AlignUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }
uint8_t* AlignUp(uint8_t* p, uint64_t alignment) { return reinterpret_cast<uint8_t*>(AlignUp(reinterpret_cast<uintptr_t>(p), alignment)); }
} // namespace

void* HeapAllocator::Allocate(uint64_t size, uint64_t alignment)
{
    return AllocateWithOptions((size_t)size, (size_t)alignment, m_Label, 0);
}

void HeapAllocator::Deallocate(void* pointer)
{
    FreeWithLabel(pointer, m_Label);
}

ChainedAllocator::Block* ChainedAllocator::NewBlock(uint64_t dataSize, uint64_t alignment)
{
    const uint64_t a = alignment > 16 ? alignment : 16;
    // The engine allocation is 16-aligned: a larger request alignment needs
    // room to move the data start up inside the block.
    const uint64_t slack = a > 16 ? a - 16 : 0;
    void* memory = AllocateWithOptions((size_t)(AlignUp(kHeaderSize, a) + AlignUp(dataSize, a) + slack), 16, m_Label, 0);
    if (memory == nullptr)
        return nullptr;
    Block* block = static_cast<Block*>(memory);
    block->next = nullptr;
    block->dataSize = dataSize;
    // The start is aligned for the request that caused the block, so that request fits at offset 0
    // without losing bytes to padding.
    block->dataStart = AlignUp(static_cast<uint8_t*>(memory) + kHeaderSize, alignment);
    return block;
}

void ChainedAllocator::LinkBlock(Block* block)
{
    if (m_CurrentBlock != nullptr)
        m_CurrentBlock->next = block;
    else
        m_FirstBlock = block;
    m_CurrentBlock = block;
    // The cursor leaves the old block for good, even if that block still had room.
    m_Cursor = block->dataStart;
}

void* ChainedAllocator::Allocate(uint64_t size, uint64_t alignment)
{
    if (m_FirstBlock == nullptr)
    {
        Block* block = NewBlock(size > m_BlockSize ? size : m_BlockSize, alignment);
        if (block == nullptr)
            return nullptr;
        LinkBlock(block);
    }
    if (AlignUp(m_Cursor, alignment) + size > m_CurrentBlock->dataStart + m_CurrentBlock->dataSize)
    {
        if (!AddBlock(size, alignment))
            return nullptr;
    }
    uint8_t* result = AlignUp(m_Cursor, alignment);
    m_Cursor = result + size;
    return result;
}

bool ChainedAllocator::AddBlock(uint64_t& size, uint64_t& alignment)
{
    Block* block = NewBlock(size > m_BlockSize ? size : m_BlockSize, alignment);
    if (block == nullptr)
        return false;
    LinkBlock(block);
    return true;
}

void ChainedAllocator::Reset()
{
    for (Block* block = m_FirstBlock; block != nullptr;)
    {
        // The link lives inside the block, so it must be read before the block is freed.
        Block* next = block->next;
        FreeWithLabel(block, m_Label);
        block = next;
    }
    m_FirstBlock = nullptr;
    m_CurrentBlock = nullptr;
    m_Cursor = nullptr;
}

void ChainedAllocator::Reserve(uint64_t size)
{
    if (size == 0)
        return;
    // The first reserved block holds exactly size; later ones at least a block.
    const uint64_t dataSize = (m_FirstBlock == nullptr || size > m_BlockSize) ? size : m_BlockSize;
    Block* block = NewBlock(dataSize, 16);
    if (block != nullptr)
        LinkBlock(block);
}

void* InPlaceAllocator::Allocate(uint64_t size, uint64_t alignment)
{
    uint8_t* aligned = AlignUp(m_Cursor, alignment);
    // Compared as addresses so a huge request cannot wrap past the end.
    const uintptr_t used = reinterpret_cast<uintptr_t>(aligned) - reinterpret_cast<uintptr_t>(m_BufferStart);
    // The first test keeps the subtraction from wrapping. With 100 bytes and an aligned offset of
    // 12, a request for 88 passes and one for 89 returns null, leaving the cursor where it was.
    if (used > m_BufferSize || size > m_BufferSize - used)
        return nullptr;
    m_Cursor = aligned + size;
    return aligned;
}
} // namespace rivorid::memory
