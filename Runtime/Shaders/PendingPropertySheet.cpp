/*
 * Queues new sheet properties and later merges them into the per-type ranges of the names and
 * descriptors. AddPending stores the value bytes at once and queues only the name and descriptor,
 * so CommitPending moves no values. Until the commit, a queued property is found through
 * FindPending and not in the type ranges.
 */
#include "Runtime/Shaders/PendingPropertySheet.h"

#include <cstring>

int32_t PendingPropertySheet::FindPending(int32_t name, int32_t type) const
{
    for (size_t i = 0; i < m_Pending.size(); ++i)
    {
        if (m_Pending[i].name == name && m_Pending[i].type == type)
            return (int32_t)i;
    }
    return -1;
}

int32_t PendingPropertySheet::AddPending(int32_t name, int32_t type, uint32_t flags)
{
    // CommitPending indexes three-element arrays by type, so no other type may enter the list.
    if (type < kShaderPropFloat || type > kShaderPropMatrix)
        return -1;
    // Appending comes first, so a refusal leaves the list unchanged.
    int32_t offset = AppendValueBytes(name, type, 1);
    if (offset < 0)
        return -1;
    // The descriptor packs the value offset with an element count of 1 above it.
    uint32_t desc = (uint32_t)offset | (1u << kSheetDescCountShift);
    if (flags & kSheetFlagGamma)
        desc |= kSheetDescGamma;
    m_Pending.push_back(PendingEntry{type, name, desc});
    return offset;
}

void PendingPropertySheet::CommitPending()
{
    if (m_Pending.empty())
        return;
    int32_t pendingPerType[3] = {0, 0, 0};
    for (const PendingEntry& entry : m_Pending)
        pendingPerType[entry.type] += 1;
    int32_t pendingTotal = pendingPerType[0] + pendingPerType[1] + pendingPerType[2];
    size_t oldCount = (size_t)m_TypeStart[kShaderPropTypeCount];
    size_t newCount = oldCount + (size_t)pendingTotal;
    m_Names.resize_uninitialized(newCount);
    m_Descs.resize_uninitialized(newCount);

    // The new layout: each type's existing entries, then its pending ones.
    int32_t newStart[kShaderPropTypeCount];
    // With 2 floats and 1 vector stored and one of each pending, floats stay at 0 and the new one
    // goes to 2; vectors move to 3 and the new one goes to 4.
    int32_t insertAt[3];
    int32_t running = 0;
    for (int32_t t = 0; t < kShaderPropTypeCount; ++t)
    {
        newStart[t] = running;
        running += m_TypeStart[t + 1] - m_TypeStart[t];
        if (t < 3)
        {
            insertAt[t] = running;
            running += pendingPerType[t];
        }
    }

    // Later types move further, so move from the last type down, each range
    // from its end, and nothing is overwritten before it has moved.
    for (int32_t t = kShaderPropTypeCount - 1; t >= 0; --t)
    {
        int32_t oldStart = m_TypeStart[t];
        int32_t size = m_TypeStart[t + 1] - oldStart;
        if (size == 0 || newStart[t] == oldStart)
            continue;
        for (int32_t i = size - 1; i >= 0; --i)
        {
            m_Names[(size_t)(newStart[t] + i)] = m_Names[(size_t)(oldStart + i)];
            m_Descs[(size_t)(newStart[t] + i)] = m_Descs[(size_t)(oldStart + i)];
        }
    }

    // Done after the moves, which read the old starts. In the example above, the starts 0, 2, 3
    // become 0, 3, 5.
    int32_t shift = 0;
    for (int32_t t = 0; t < kShaderPropTypeCount; ++t)
    {
        if (t < 3)
            shift += pendingPerType[t];
        m_TypeStart[t + 1] += shift;
    }

    // Entries of one type keep the order in which they were added.
    for (const PendingEntry& entry : m_Pending)
    {
        size_t at = (size_t)insertAt[entry.type]++;
        m_Names[at] = entry.name;
        m_Descs[at] = entry.desc;
    }
    m_Pending.clear();
}
