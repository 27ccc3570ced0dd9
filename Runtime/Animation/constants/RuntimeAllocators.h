#pragma once

// The allocators animation constants are created through. A constant is
// either heap-held, carved from a chain of blocks its owner releases in one
// step, or placed in one buffer measured beforehand.

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/RuntimeBaseAllocator.h"

namespace rivorid::memory
{
// Every request is an engine allocation of its own.
class HeapAllocator : public RuntimeBaseAllocator
{
public:
    explicit HeapAllocator(MemLabelId label) : m_Label(label) {}
    void* Allocate(uint64_t size, uint64_t alignment) override;
    void Deallocate(void* pointer) override;
    MemLabelId GetLabel() const { return m_Label; }

private:
    MemLabelId m_Label;
};

// Bumps a cursor through a chain of blocks. Deallocate does nothing, so the
// destroy code of heap-held constants serves chain-held ones too; memory
// comes back only through Reset (run by the destructor as well).
class ChainedAllocator : public RuntimeBaseAllocator
{
public:
    struct Block
    {
        Block* next;
        uint8_t* dataStart;
        uint64_t dataSize;
    };

    ChainedAllocator(uint64_t blockSize, MemLabelId label) : m_BlockSize(blockSize), m_Label(label) {}
    ~ChainedAllocator() override { ChainedAllocator::Reset(); }

    void* Allocate(uint64_t size, uint64_t alignment) override;
    void Deallocate(void*) override {}
    virtual void Reset();
    virtual bool AddBlock(uint64_t& size, uint64_t& alignment);
    // Makes a fresh block holding size bytes at its 16-aligned start, so a
    // constant of known blob size lands in one block.
    void Reserve(uint64_t size);

    const Block* GetFirstBlock() const { return m_FirstBlock; }
    const Block* GetCurrentBlock() const { return m_CurrentBlock; }
    const uint8_t* GetCursor() const { return m_Cursor; }
    uint64_t GetBlockSize() const { return m_BlockSize; }

protected:
    Block* NewBlock(uint64_t dataSize, uint64_t alignment);
    void LinkBlock(Block* block);

private:
    Block* m_FirstBlock = nullptr;
    Block* m_CurrentBlock = nullptr;
    uint8_t* m_Cursor = nullptr;
    uint64_t m_BlockSize;
    MemLabelId m_Label;
};

// With block size 0 every request that does not fit gets a block of exactly
// its size.
class BlockAllocator : public ChainedAllocator
{
public:
    BlockAllocator(uint64_t blockSize, MemLabelId label) : ChainedAllocator(blockSize, label) {}
    void Reset() override { ChainedAllocator::Reset(); }
    bool AddBlock(uint64_t& size, uint64_t& alignment) override { return ChainedAllocator::AddBlock(size, alignment); }
};

// Carves from a buffer the caller owns and sized with a measuring pass;
// null when the buffer cannot hold the request.
class InPlaceAllocator : public RuntimeBaseAllocator
{
public:
    InPlaceAllocator() = default;
    InPlaceAllocator(void* buffer, uint64_t size) { SetBuffer(buffer, size); }
    void SetBuffer(void* buffer, uint64_t size)
    {
        m_BufferStart = static_cast<uint8_t*>(buffer);
        m_Cursor = m_BufferStart;
        m_BufferSize = size;
    }
    void* Allocate(uint64_t size, uint64_t alignment) override;
    void Deallocate(void*) override {}
    const uint8_t* GetCursor() const { return m_Cursor; }

private:
    uint8_t* m_Cursor = nullptr;
    uint8_t* m_BufferStart = nullptr;
    uint64_t m_BufferSize = 0;
};
} // namespace rivorid::memory
