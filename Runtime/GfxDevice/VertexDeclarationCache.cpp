/*
 * Finds or makes the vertex declaration of a channel layout, keyed by the layout's raw bytes. A
 * request reaches the device's cache directly or through a small recent-use cache, and goes on to
 * a locked map or a concurrent table; a miss there calls back into the device to create the
 * declaration. An eviction from the small cache therefore costs a lookup, not a new declaration.
 */
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

#include <cstring>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDoubleCache.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
// The 56 bytes of a layout: 14 channels of stream, offset, format and
// dimension. The device compares and hashes them as they are.
struct LayoutWords
{
    uint64_t words[7];
};

LayoutWords ToWords(const VertexChannelsInfo& layout)
{
    LayoutWords words;
    // Every byte counts, including those of unused channels, so callers must zero these for equal
    // layouts to share a declaration.
    std::memcpy(words.words, &layout, sizeof(words));
    return words;
}

// The seven words as unsigned numbers, the last word first.
struct LayoutLess
{
    bool operator()(const LayoutWords& a, const LayoutWords& b) const
    {
        for (int i = 6; i >= 0; --i)
            if (a.words[i] != b.words[i])
                return a.words[i] < b.words[i];
        return false;
    }
};
}

struct VertexDeclarationCache::Plain
{
    // Layouts build their declarations from whichever thread draws first, so
    // the plain form is locked too; uncontended, that costs little.
    Mutex mutex;
    std::map<LayoutWords, VertexDeclaration*, LayoutLess, stl_allocator<std::pair<const LayoutWords, VertexDeclaration*>, kMemVertexDataId>> map;
};

struct VertexDeclarationCache::Concurrent
{
    GfxDoubleCache<LayoutWords, VertexDeclaration*, kMemGfxDeviceId> table;
};

// Both tables are built whichever form is chosen, so that SetConcurrentForTests can switch without
// allocating.
VertexDeclarationCache::VertexDeclarationCache()
    : m_Plain(new Plain()), m_ConcurrentTable(new Concurrent())
{
    const int32_t mode = int32_t(GetGfxThreadingMode());
    m_Concurrent = mode >= 2 && mode <= 5;
}

VertexDeclarationCache::~VertexDeclarationCache()
{
    delete m_Plain;
    delete m_ConcurrentTable;
}

VertexDeclaration* VertexDeclarationCache::GetVertexDecl(const VertexChannelsInfo& layout)
{
    const LayoutWords key = ToWords(layout);
    if (m_Concurrent)
        return m_ConcurrentTable->table.FindOrInsert(key, [&]() { return CreateVertexDeclaration(layout); });
    // Held across the creation as well, so two threads missing on the same layout cannot both make
    // one.
    ScopedMutexLock lock(m_Plain->mutex);
    // Gives the first entry not below the key. It is a match if the key is not below it either;
    // otherwise it is the insertion hint, so one search serves both.
    auto found = m_Plain->map.lower_bound(key);
    if (found != m_Plain->map.end() && !LayoutLess()(key, found->first))
        return found->second;
    VertexDeclaration* declaration = CreateVertexDeclaration(layout);
    m_Plain->map.emplace_hint(found, key, declaration);
    return declaration;
}

// Empties both tables, as either may hold entries if the form was switched.
void VertexDeclarationCache::Clear()
{
    {
        ScopedMutexLock lock(m_Plain->mutex);
        m_Plain->map.clear();
    }
    m_ConcurrentTable->table.Clear();
}

VertexDeclaration* DeviceVertexDeclarationCache::CreateVertexDeclaration(const VertexChannelsInfo& layout)
{
    return m_Device.CreateVertexDeclaration(&layout);
}

void VertexDeclarationMRUCache::Reset()
{
    for (int i = 0; i < kSlots; ++i)
    {
        m_Declarations[i] = nullptr;
        std::memset(m_Layouts[i], 0, sizeof(m_Layouts[i]));
        // The free mark, not the zeroed layout, keeps Find away from empty slots; a layout of zero
        // bytes would otherwise match one.
        m_Order[i] = kFree;
    }
}

VertexDeclaration* VertexDeclarationMRUCache::Find(GfxDevice& device, const VertexChannelsInfo& layout)
{
    const LayoutWords key = ToWords(layout);
    int position = 0;
    for (; position < kSlots; ++position)
    {
        const uint8_t slot = m_Order[position];
        // Slots fill from the front, so nothing after the first free position is in use.
        if (slot == kFree)
            break;
        if (std::memcmp(m_Layouts[slot], key.words, sizeof(key.words)) == 0)
        {
            // Moves the positions before the hit back by one: with order 2, 1, 0, a hit on slot 1
            // gives 1, 2, 0.
            for (int i = position; i > 0; --i)
                m_Order[i] = m_Order[i - 1];
            m_Order[0] = slot;
            return m_Declarations[slot];
        }
    }
    // The first free position's number is the new slot; with none free the
    // least recently used one is reused.
    const uint8_t slot = position < kSlots ? uint8_t(position) : m_Order[kSlots - 1];
    std::memcpy(m_Layouts[slot], key.words, sizeof(key.words));
    m_Declarations[slot] = device.GetVertexDeclarationCache().GetVertexDecl(layout);
    // The entry pushed off the end is either a free mark or the slot being reused, so no live slot
    // is lost.
    for (int i = kSlots - 1; i > 0; --i)
        m_Order[i] = m_Order[i - 1];
    m_Order[0] = slot;
    return m_Declarations[slot];
}

VertexDeclarationCache& GfxDevice::GetVertexDeclarationCache()
{
    VertexDeclarationCache* cache = m_DeclarationCache.load(std::memory_order_acquire);
    if (cache == nullptr)
    {
        VertexDeclarationCache* fresh = new DeviceVertexDeclarationCache(*this);
        // Racing threads may each build a cache, but only one is installed. On failure the
        // exchange loads the winner into cache, and the loser deletes its own unused one.
        if (m_DeclarationCache.compare_exchange_strong(cache, fresh, std::memory_order_acq_rel))
            cache = fresh;
        else
            delete fresh;
    }
    return *cache;
}

VertexDeclaration* GfxDevice::GetVertexDeclaration(const VertexChannelsInfo* channels, int32_t)
{
    if (channels == nullptr)
        return nullptr;
    return GetVertexDeclarationCache().GetVertexDecl(*channels);
}
