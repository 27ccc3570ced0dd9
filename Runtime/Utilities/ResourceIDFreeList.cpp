/*
 * Hands out reusable ids from an array in which a free slot holds its last generation above the
 * index of the next free slot, while a slot in use holds its own full id.
 */
#include "Runtime/Utilities/ResourceIDFreeList.h"

ResourceIDFreeList::ResourceIDFreeList(MemLabelId label)
    : m_Entries(label)
    , m_FreeHead(1)
{
    m_Entries.push_back(kIndexMask);
}

uint32_t ResourceIDFreeList::Acquire()
{
    if (m_FreeHead == 0xFFFFFFFFu)
    {
        // Cleared: start again with the reserved entry.
        m_Entries.push_back(kIndexMask);
        m_FreeHead = 1;
    }
    if (m_FreeHead == m_Entries.size())
        m_Entries.push_back((m_FreeHead + 1) & kIndexMask);
    const uint32_t index = m_FreeHead;
    const uint32_t entry = m_Entries[index];
    m_FreeHead = entry & kIndexMask;
    // The first Acquire returns 0x01000001; after Release(1) the next returns 0x02000001.
    // Generation 255 is followed by 0.
    const uint32_t generation = ((entry >> kGenerationShift) + 1) & 0xFF;
    const uint32_t id = index | (generation << kGenerationShift);
    m_Entries[index] = id;
    return id;
}

void ResourceIDFreeList::Release(uint32_t index)
{
    index &= kIndexMask;
    // The reserved index and indices never handed out would corrupt the list.
    if (index == 0 || index >= m_Entries.size())
        return;
    uint32_t& entry = m_Entries[index];
    // The generation stays, so the next Acquire can raise it.
    entry = (entry & ~kIndexMask) | (m_FreeHead & kIndexMask);
    m_FreeHead = index;
}

void ResourceIDFreeList::Clear()
{
    m_Entries.clear_dealloc();
    m_FreeHead = 0xFFFFFFFFu;
}
