/*
 * An open-addressing hash set of addresses with linear probing, in one table whose size is a power
 * of two. Add keeps live keys and tombstones together within half of the slots, so a probe soon
 * meets an empty slot and stops. Remove leaves a tombstone, because an empty slot there would cut
 * off keys stored further along the same run.
 */
#include "Runtime/Allocator/PointerRegistry.h"

#include <cstdlib>

namespace
{
// Blocks are at least 8-byte aligned, so neither value is ever a block.
constexpr uintptr_t kEmpty = 0;
constexpr uintptr_t kTombstone = 1;
constexpr size_t kNoSlot = ~size_t(0);

inline size_t HashPointer(uintptr_t key)
{
    // The mask keeps only low bits, which are zero in aligned addresses. Without this mixing,
    // 8-byte aligned blocks would start their probes at one slot in eight.
    uint64_t h = key;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return static_cast<size_t>(h);
}
}

PointerRegistry::~PointerRegistry()
{
    std::free(m_Slots);
}

size_t PointerRegistry::Find(uintptr_t key) const
{
    if (m_Capacity == 0)
        return kNoSlot;
    size_t mask = m_Capacity - 1;
    for (size_t i = HashPointer(key) & mask, probes = 0; probes < m_Capacity; i = (i + 1) & mask, ++probes)
    {
        if (m_Slots[i] == key)
            return i;
        if (m_Slots[i] == kEmpty)
            return kNoSlot;
    }
    return kNoSlot;
}

bool PointerRegistry::Grow()
{
    // At 1024 slots, Add comes here once 512 are in use: with 256 or more live keys the table
    // doubles, with 255 or fewer it keeps its size.
    size_t newCapacity = m_Capacity ? m_Capacity * 2 : 1024;
    // Only tombstones to clear: rebuild at the same size.
    if (m_Count * 4 < m_Capacity)
        newCapacity = m_Capacity;
    // The zero fill makes each slot kEmpty. If this fails, the old table is still intact.
    uintptr_t* slots = static_cast<uintptr_t*>(std::calloc(newCapacity, sizeof(uintptr_t)));
    if (!slots)
        return false;
    size_t mask = newCapacity - 1;
    for (size_t i = 0; i < m_Capacity; ++i)
    {
        uintptr_t key = m_Slots[i];
        if (key == kEmpty || key == kTombstone)
            continue;
        size_t j = HashPointer(key) & mask;
        while (slots[j] != kEmpty)
            j = (j + 1) & mask;
        slots[j] = key;
    }
    std::free(m_Slots);
    m_Slots = slots;
    m_Capacity = newCapacity;
    m_Tombstones = 0;
    return true;
}

bool PointerRegistry::Add(const void* p)
{
    uintptr_t key = reinterpret_cast<uintptr_t>(p);
    if (key == kEmpty || key == kTombstone)
        return false;
    if ((m_Count + m_Tombstones + 1) * 2 > m_Capacity && !Grow())
        return false;
    size_t mask = m_Capacity - 1;
    size_t i = HashPointer(key) & mask;
    // A tombstone is reused only after the probe reaches an empty slot, since the key may sit
    // further along and would otherwise be stored twice.
    size_t firstTombstone = kNoSlot;
    while (m_Slots[i] != kEmpty)
    {
        if (m_Slots[i] == key)
            return true;
        if (m_Slots[i] == kTombstone && firstTombstone == kNoSlot)
            firstTombstone = i;
        i = (i + 1) & mask;
    }
    if (firstTombstone != kNoSlot)
    {
        i = firstTombstone;
        m_Tombstones -= 1;
    }
    m_Slots[i] = key;
    m_Count += 1;
    return true;
}

bool PointerRegistry::Remove(const void* p)
{
    size_t i = Find(reinterpret_cast<uintptr_t>(p));
    if (i == kNoSlot)
        return false;
    m_Slots[i] = kTombstone;
    m_Count -= 1;
    m_Tombstones += 1;
    return true;
}

bool PointerRegistry::Contains(const void* p) const
{
    uintptr_t key = reinterpret_cast<uintptr_t>(p);
    if (key == kEmpty || key == kTombstone)
        return false;
    return Find(key) != kNoSlot;
}
