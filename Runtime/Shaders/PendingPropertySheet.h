#pragma once

// A property sheet that collects new floats, vectors and matrices in a
// pending list (their values already appended) and merges them into the
// type ranges in one pass before the sheet goes to the device, so that a
// render loop adding many properties per draw does not shift the ranges
// once per property.

#include "Runtime/Shaders/ShaderPropertySheet.h"

class PendingPropertySheet : public ShaderPropertySheet
{
public:
    struct PendingEntry
    {
        int32_t type;
        int32_t name;
        uint32_t desc;
    };

    explicit PendingPropertySheet(MemLabelId label = kMemShader) : ShaderPropertySheet(label), m_Pending(label) {}

    // The first pending entry of that name and type, -1 when none.
    int32_t FindPending(int32_t name, int32_t type) const;
    // Appends the value bytes and a pending entry (floats, vectors and
    // matrices only); returns the value offset, -1 when refused.
    int32_t AddPending(int32_t name, int32_t type, uint32_t flags);
    uint8_t* GetPendingValue(int32_t pendingIndex)
    {
        return m_Values.data() + DescOffset(m_Pending[(size_t)pendingIndex].desc);
    }
    size_t GetPendingCount() const { return m_Pending.size(); }

    // Merges every pending entry into the sheet; the list is then empty.
    void CommitPending();

private:
    dynamic_array<PendingEntry> m_Pending;
};
