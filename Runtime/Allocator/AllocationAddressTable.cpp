#include "Runtime/Allocator/AllocationAddressTable.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/AllocatorMessages.h"

struct AllocationAddressTable::Level4
{
    uint32_t bits[16];
    uint32_t count;
};
struct AllocationAddressTable::Level3
{
    Level4* children[32];
    uint32_t count;
};
struct AllocationAddressTable::Level2
{
    Level3* children[128];
    uint32_t count;
};
struct AllocationAddressTable::Level1
{
    // Read under a range lock while other ranges change their own slots.
    std::atomic<Level2*> children[128];
    uint32_t count;
};

namespace
{
void* AllocateNodes(size_t count, size_t elementSize)
{
    if (elementSize != 0 && count > SIZE_MAX / elementSize)
    {
        ReportAllocatorMessage("Overflow in memory allocator.", kAllocatorMessageFatal);
        return nullptr;
    }
    return std::calloc(count, elementSize);
}

template<class T>
T* NewNode(int64_t& overheadDelta)
{
    T* node = static_cast<T*>(AllocateNodes(1, sizeof(T)));
    if (node)
        overheadDelta += sizeof(T);
    return node;
}

template<class T>
void FreeNode(T* node, int64_t& overheadDelta)
{
    std::free(node);
    overheadDelta -= sizeof(T);
}

inline uint32_t Bits(uintptr_t a, int low, int count) { return static_cast<uint32_t>((a >> low) & ((1u << count) - 1)); }
inline uint32_t KeyOf(uintptr_t a) { return static_cast<uint32_t>(static_cast<uint64_t>(a) >> 32); }
}

AllocationAddressTable::AllocationAddressTable()
{
    for (Region& region : m_Regions)
    {
        region.key.store(0, std::memory_order_relaxed);
        region.root.store(nullptr, std::memory_order_relaxed);
        region.live = false;
    }
}

AllocationAddressTable::~AllocationAddressTable()
{
    for (Region& region : m_Regions)
    {
        Level1* l1 = region.root.load(std::memory_order_relaxed);
        if (!l1)
            continue;
        for (std::atomic<Level2*>& child : l1->children)
        {
            Level2* l2 = child.load(std::memory_order_relaxed);
            if (!l2)
                continue;
            for (Level3* l3 : l2->children)
            {
                if (!l3)
                    continue;
                for (Level4* l4 : l3->children)
                    std::free(l4);
                std::free(l3);
            }
            std::free(l2);
        }
        std::free(l1);
    }
}

inline AllocationAddressTable::Region* AllocationAddressTable::MatchRegion(uint32_t key)
{
    if (key == 0)
        return &m_Regions[0];
    // Entry 0 always belongs to the lowest 4 GiB.
    Region* match = nullptr;
    for (int i = 1; i < kRegionCount; ++i)
        if (m_Regions[i].key.load(std::memory_order_relaxed) == key)
            match = &m_Regions[i];
    return match;
}

AllocationAddressTable::Region* AllocationAddressTable::ClaimRegion(uint32_t key)
{
    // Nobody may walk a range while its entry changes hands.
    for (SpinLock& stripe : m_Stripes)
        stripe.Lock();
    m_Structure.Lock();
    Region* region = MatchRegion(key);
    if (!region)
    {
        for (int i = 1; i < kRegionCount; ++i)
        {
            if (!m_Regions[i].live)
            {
                m_Regions[i].key.store(key, std::memory_order_relaxed);
                region = &m_Regions[i];
                break;
            }
        }
    }
    m_Structure.Unlock();
    for (SpinLock& stripe : m_Stripes)
        stripe.Unlock();
    if (!region)
        ReportAllocatorMessage("Using memoryadresses from more that 16GB of memory", kAllocatorMessageError);
    return region;
}

inline AllocationAddressTable::Region* AllocationAddressTable::FindRegion(uintptr_t address)
{
    const uint32_t key = KeyOf(address);
    if (Region* region = MatchRegion(key))
        return region;
    return ClaimRegion(key);
}

inline AllocationAddressTable::Region* AllocationAddressTable::LockRange(uintptr_t address, uint32_t slot)
{
    const uint32_t key = KeyOf(address);
    for (;;)
    {
        Region* region = FindRegion(address);
        if (!region)
            return nullptr;
        SpinLock& stripe = StripeOf(key, slot);
        stripe.Lock();
        // Entries change hands only with every range lock held.
        if (region->key.load(std::memory_order_relaxed) == key || key == 0)
            return region;
        stripe.Unlock();
    }
}

bool AllocationAddressTable::Mark(const void* p, int64_t& overheadDelta)
{
    overheadDelta = 0;
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    const uint32_t slot = Bits(a, 25, 7);
    Region* region = LockRange(a, slot);
    if (!region)
        return false;
    SpinLock& stripe = StripeOf(KeyOf(a), slot);

    Level1* l1 = region->root.load(std::memory_order_acquire);
    Level2* l2 = l1 ? l1->children[slot].load(std::memory_order_acquire) : nullptr;
    if (!l2)
    {
        m_Structure.Lock();
        l1 = region->root.load(std::memory_order_relaxed);
        if (!l1)
        {
            if (!(l1 = NewNode<Level1>(overheadDelta)))
            {
                m_Structure.Unlock();
                stripe.Unlock();
                return false;
            }
            region->root.store(l1, std::memory_order_release);
            region->live = true;
        }
        else if (!region->live)
        {
            // The kept first level comes back into use.
            overheadDelta += sizeof(Level1);
            region->live = true;
        }
        l2 = NewNode<Level2>(overheadDelta);
        if (l2)
        {
            l1->children[slot].store(l2, std::memory_order_release);
            l1->count += 1;
        }
        else if (l1->count == 0)
        {
            region->live = false;
            overheadDelta -= sizeof(Level1);
        }
        m_Structure.Unlock();
        if (!l2)
        {
            stripe.Unlock();
            return false;
        }
    }

    bool ok = false;
    Level3*& l3 = l2->children[Bits(a, 18, 7)];
    if (!l3 && (l3 = NewNode<Level3>(overheadDelta)))
        l2->count += 1;
    if (l3)
    {
        Level4*& l4 = l3->children[Bits(a, 13, 5)];
        if (!l4 && (l4 = NewNode<Level4>(overheadDelta)))
            l3->count += 1;
        if (l4)
        {
            uint32_t& word = l4->bits[Bits(a, 9, 4)];
            const uint32_t bit = 1u << Bits(a, 4, 5);
            if (!(word & bit))
            {
                word |= bit;
                l4->count += 1;
            }
            ok = true;
        }
    }
    stripe.Unlock();
    return ok;
}

bool AllocationAddressTable::Unmark(const void* p, int64_t& overheadDelta)
{
    overheadDelta = 0;
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    const uint32_t slot = Bits(a, 25, 7);
    Region* region = LockRange(a, slot);
    if (!region)
        return false;
    SpinLock& stripe = StripeOf(KeyOf(a), slot);

    Level1* l1 = region->root.load(std::memory_order_acquire);
    Level2* l2 = l1 ? l1->children[slot].load(std::memory_order_acquire) : nullptr;
    Level3** l3 = l2 ? &l2->children[Bits(a, 18, 7)] : nullptr;
    Level4** l4 = (l3 && *l3) ? &(*l3)->children[Bits(a, 13, 5)] : nullptr;
    uint32_t* word = (l4 && *l4) ? &(*l4)->bits[Bits(a, 9, 4)] : nullptr;
    const uint32_t bit = 1u << Bits(a, 4, 5);
    if (!word || !(*word & bit))
    {
        stripe.Unlock();
        return false;
    }
    *word &= ~bit;
    if (--(*l4)->count == 0)
    {
        FreeNode(*l4, overheadDelta);
        *l4 = nullptr;
        if (--(*l3)->count == 0)
        {
            FreeNode(*l3, overheadDelta);
            *l3 = nullptr;
            if (--l2->count == 0)
            {
                FreeNode(l2, overheadDelta);
                m_Structure.Lock();
                l1->children[slot].store(nullptr, std::memory_order_relaxed);
                if (--l1->count == 0)
                {
                    region->live = false;
                    overheadDelta -= sizeof(Level1);
                }
                m_Structure.Unlock();
            }
        }
    }
    stripe.Unlock();
    return true;
}

bool AllocationAddressTable::Contains(const void* p)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    const uint32_t slot = Bits(a, 25, 7);
    Region* region = LockRange(a, slot);
    if (!region)
        return false;
    SpinLock& stripe = StripeOf(KeyOf(a), slot);
    bool found = false;
    Level1* l1 = region->root.load(std::memory_order_acquire);
    if (Level2* l2 = l1 ? l1->children[slot].load(std::memory_order_acquire) : nullptr)
        if (Level3* l3 = l2->children[Bits(a, 18, 7)])
            if (Level4* l4 = l3->children[Bits(a, 13, 5)])
                found = (l4->bits[Bits(a, 9, 4)] & (1u << Bits(a, 4, 5))) != 0;
    stripe.Unlock();
    return found;
}
