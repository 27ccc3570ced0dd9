#pragma once

// Free list of 24-bit ids with an 8-bit generation in the top byte, so that a
// stale id of a reused index can be told from the current one. Index 0 is
// reserved. Not synchronised.

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/DynamicArray.h"

class ResourceIDFreeList
{
public:
    static constexpr uint32_t kIndexMask = 0xFFFFFF;
    static constexpr uint32_t kGenerationShift = 24;

    explicit ResourceIDFreeList(MemLabelId label);

    // index | generation << 24; a fresh index starts at generation 1.
    uint32_t Acquire();
    uint32_t AcquireIndex() { return Acquire() & kIndexMask; }
    void Release(uint32_t index);
    void Clear();

    static uint32_t GetIndex(uint32_t id) { return id & kIndexMask; }
    static uint32_t GetGeneration(uint32_t id) { return id >> kGenerationShift; }
    size_t GetEntryCount() const { return m_Entries.size(); }

private:
    dynamic_array<uint32_t> m_Entries;
    uint32_t m_FreeHead;
};
