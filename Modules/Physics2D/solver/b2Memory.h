#pragma once

// The solver's memory: one small-block allocator per world for its long-lived
// objects, stack allocators for a step's scratch arrays and a growable stack
// that lives in the traversal's own frame until it overflows.

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstdint>

namespace b2
{
// Heap memory through the engine's allocator, aligned to 16.
void* b2Alloc(int32_t size, MemLabelId label);
void b2Free(void* memory, MemLabelId label);

inline constexpr int b2_blockSizeCount = 14;
inline constexpr int b2_maxBlockSize = 640;
inline constexpr int b2_chunkSize = 16 * 1024;
inline constexpr int b2_chunkArrayIncrement = 128;

struct b2Chunk
{
    int32_t blockSize;
    struct b2Block* blocks;
};

class b2BlockAllocator
{
public:
    static const int32_t s_blockSizes[b2_blockSizeCount];

    explicit b2BlockAllocator(MemLabelId label);
    ~b2BlockAllocator();
    b2BlockAllocator(const b2BlockAllocator&) = delete;
    b2BlockAllocator& operator=(const b2BlockAllocator&) = delete;

    // Requests above the largest class go to the heap; the caller frees
    // with the size it allocated.
    void* Allocate(int32_t size);
    void Free(void* p, int32_t size);

    int32_t GetChunkCount() const { return m_chunkCount; }
    int32_t GetChunkSpace() const { return m_chunkSpace; }
    const b2Chunk* GetChunks() const { return m_chunks; }

private:
    b2Chunk* m_chunks;
    int32_t m_chunkCount;
    int32_t m_chunkSpace;
    MemLabelId m_label;
    struct b2Block* m_freeLists[b2_blockSizeCount];
};

inline constexpr int32_t b2_stackSize = 100 * 1024;
inline constexpr int32_t b2_maxStackEntries = 32;

struct b2StackEntry
{
    char* data;
    int32_t size;
    bool usedMalloc;
};

// Scratch memory freed in the reverse order of allocation.
class b2StackAllocator
{
public:
    explicit b2StackAllocator(MemLabelId label);
    ~b2StackAllocator();
    b2StackAllocator(const b2StackAllocator&) = delete;
    b2StackAllocator& operator=(const b2StackAllocator&) = delete;

    // A request beyond the inline data comes from the heap ("TempAlloc").
    // A 33rd live allocation is refused with an assertion (null).
    void* Allocate(int32_t size);
    // Only the last live allocation may be freed; any other pointer is
    // refused with an assertion and nothing changes.
    void Free(void* p);

    int32_t GetIndex() const { return m_index; }
    int32_t GetAllocation() const { return m_allocation; }
    int32_t GetMaxAllocation() const { return m_maxAllocation; }
    int32_t GetEntryCount() const { return m_entryCount; }
    bool OwnsInline(const void* p) const
    {
        return static_cast<const char*>(p) >= m_data && static_cast<const char*>(p) < m_data + b2_stackSize;
    }

private:
    alignas(16) char m_data[b2_stackSize];
    int32_t m_index = 0;
    int32_t m_allocation = 0;
    int32_t m_maxAllocation = 0;
    b2StackEntry m_entries[b2_maxStackEntries];
    int32_t m_entryCount = 0;
    MemLabelId m_label;
};

// count items of T (at least one) from a stack allocator, the block rounded
// up to 16 bytes so that the next block is aligned for any solver type.
template <class T>
T* b2StackAllocate(b2StackAllocator* allocator, int32_t count)
{
    const int32_t n = count > 0 ? count : 1;
    const int32_t bytes = (n * static_cast<int32_t>(sizeof(T)) + 15) & ~15;
    return static_cast<T*>(allocator->Allocate(bytes));
}

// An int32 stack with 256 inline entries; beyond them it moves to heap
// blocks of twice the size under its label, freed when it goes.
class b2GrowableStack
{
public:
    static constexpr int32_t kInlineCapacity = 256;

    explicit b2GrowableStack(MemLabelId label = kMemTempAlloc) : m_stack(m_array), m_label(label) {}
    ~b2GrowableStack();
    b2GrowableStack(const b2GrowableStack&) = delete;
    b2GrowableStack& operator=(const b2GrowableStack&) = delete;

    void Push(int32_t value);
    int32_t Pop() { return m_stack[--m_count]; }
    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return m_capacity; }
    bool IsInline() const { return m_stack == m_array; }

private:
    int32_t* m_stack;
    int32_t m_array[kInlineCapacity];
    int32_t m_count = 0;
    int32_t m_capacity = kInlineCapacity;
    MemLabelId m_label;
};
}
