#pragma once
// Memory labels: what every block of engine memory is for.
#include <cstdint>

// Every block of engine memory carries a label that says what it is for. The
// label picks the allocator that serves the block and the heading under which
// it is accounted.
enum MemLabelIdentifier : int32_t
{
#define MEM_LABEL(Name, Value) kMem##Name##Id = Value,
#include "Runtime/Allocator/MemoryLabelList.h"
#undef MEM_LABEL
    kMemLabelCount = 150,
    // Identifiers from here up address the run-time allocator table.
    kMemFirstRuntimeLabelId = 150,
    kMemRuntimeLabelSlotCount = 512,
};

struct MemLabelId
{
    int32_t identifier;

    constexpr MemLabelId() : identifier(kMemDefaultId) {}
    constexpr MemLabelId(MemLabelIdentifier id) : identifier(id) {}
    constexpr explicit MemLabelId(int32_t id) : identifier(id) {}

    constexpr MemLabelIdentifier GetIdentifier() const { return static_cast<MemLabelIdentifier>(identifier); }
    // Labels 0 to 4 get the temporary routing.
    constexpr bool IsTempLabel() const { return identifier >= 0 && identifier <= kMemTempBackgroundJobAllocId; }

    friend constexpr bool operator==(MemLabelId a, MemLabelId b) { return a.identifier == b.identifier; }
    friend constexpr bool operator!=(MemLabelId a, MemLabelId b) { return a.identifier != b.identifier; }
};

#define MEM_LABEL(Name, Value) inline constexpr MemLabelId kMem##Name{kMem##Name##Id};
#include "Runtime/Allocator/MemoryLabelList.h"
#undef MEM_LABEL

// Display name of a label: the fixed labels' names, "Custom" for run-time labels.
const char* GetMemLabelName(MemLabelId label);
