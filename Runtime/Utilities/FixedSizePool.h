#pragma once

// A pool of equal-sized blocks carved from pages. Free blocks are chained
// through their first 8 bytes, so there is no per-block header; blocks go back
// to the pages only when all pages are freed at once. Not synchronised.

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/DynamicArray.h"

class FixedSizePool
{
public:
    FixedSizePool();
    ~FixedSizePool();

    FixedSizePool(const FixedSizePool&) = delete;
    FixedSizePool& operator=(const FixedSizePool&) = delete;

    // Block size raised to at least 8, page size rounded up to 4,096.
    void Init(MemLabelId label, uint32_t blockSize, uint32_t pageSize, int32_t alignment);
    // Null, with an error, for a size above the block size or when no page
    // can be added.
    void* Allocate(size_t size);
    void* AllocateBlock() { return Allocate(m_BlockSize); }
    void Deallocate(void* block);
    void FreeAllPages();
    void Destroy();

    uint32_t GetBlockSize() const { return m_BlockSize; }
    uint32_t GetPageSize() const { return m_PageSize; }
    uint32_t GetBlocksPerPage() const { return m_BlocksPerPage; }
    size_t GetPageCount() const { return m_Pages.size(); }
    MemLabelId GetMemoryLabel() const { return m_Label; }

private:
    void AddPage();

    uint32_t m_BlockSize;
    uint32_t m_PageSize;
    uint32_t m_BlocksPerPage;
    dynamic_array<void*> m_Pages;
    void* m_FreeList;
    bool m_Growable;
    int32_t m_Alignment;
    MemLabelId m_Label;
};

// Process-wide list of pools that registered themselves (label "PoolAlloc").
void RegisterFixedSizePool(FixedSizePool* pool);
void UnregisterFixedSizePool(FixedSizePool* pool);
size_t GetRegisteredFixedSizePoolCount();
