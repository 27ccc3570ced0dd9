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
    Level2* children[128];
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
}

AllocationAddressTable::AllocationAddressTable()
{
    std::memset(m_Regions, 0, sizeof(m_Regions));
}

AllocationAddressTable::~AllocationAddressTable()
{
    for (Region& region : m_Regions)
    {
        Level1* l1 = region.root;
        if (!l1)
            continue;
        for (Level2* l2 : l1->children)
        {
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

AllocationAddressTable::Region* AllocationAddressTable::FindRegion(uintptr_t address)
{
    uint32_t key = static_cast<uint32_t>(static_cast<uint64_t>(address) >> 32);
    if (key == 0)
        return &m_Regions[0];
    // Entry 0 always belongs to the lowest 4 GiB.
    Region* match = nullptr;
    for (int i = 1; i < kRegionCount; ++i)
        if (m_Regions[i].key == key)
            match = &m_Regions[i];
    if (match)
        return match;
    for (int i = 1; i < kRegionCount; ++i)
    {
        if (!m_Regions[i].root)
        {
            m_Regions[i].key = key;
            return &m_Regions[i];
        }
    }
    ReportAllocatorMessage("Using memoryadresses from more that 16GB of memory", kAllocatorMessageError);
    return nullptr;
}

bool AllocationAddressTable::Mark(const void* p, int64_t& overheadDelta)
{
    overheadDelta = 0;
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    Region* region = FindRegion(a);
    if (!region)
        return false;
    if (!region->root && !(region->root = NewNode<Level1>(overheadDelta)))
        return false;
    Level1* l1 = region->root;
    Level2*& l2 = l1->children[Bits(a, 25, 7)];
    if (!l2)
    {
        if (!(l2 = NewNode<Level2>(overheadDelta)))
            return false;
        l1->count += 1;
    }
    Level3*& l3 = l2->children[Bits(a, 18, 7)];
    if (!l3)
    {
        if (!(l3 = NewNode<Level3>(overheadDelta)))
            return false;
        l2->count += 1;
    }
    Level4*& l4 = l3->children[Bits(a, 13, 5)];
    if (!l4)
    {
        if (!(l4 = NewNode<Level4>(overheadDelta)))
            return false;
        l3->count += 1;
    }
    uint32_t& word = l4->bits[Bits(a, 9, 4)];
    uint32_t bit = 1u << Bits(a, 4, 5);
    if (!(word & bit))
    {
        word |= bit;
        l4->count += 1;
    }
    return true;
}

bool AllocationAddressTable::Unmark(const void* p, int64_t& overheadDelta)
{
    overheadDelta = 0;
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    Region* region = FindRegion(a);
    if (!region || !region->root)
        return false;
    Level1* l1 = region->root;
    Level2*& l2 = l1->children[Bits(a, 25, 7)];
    if (!l2)
        return false;
    Level3*& l3 = l2->children[Bits(a, 18, 7)];
    if (!l3)
        return false;
    Level4*& l4 = l3->children[Bits(a, 13, 5)];
    if (!l4)
        return false;
    uint32_t& word = l4->bits[Bits(a, 9, 4)];
    uint32_t bit = 1u << Bits(a, 4, 5);
    if (!(word & bit))
        return false;
    word &= ~bit;
    if (--l4->count != 0)
        return true;
    FreeNode(l4, overheadDelta);
    l4 = nullptr;
    if (--l3->count != 0)
        return true;
    FreeNode(l3, overheadDelta);
    l3 = nullptr;
    if (--l2->count != 0)
        return true;
    FreeNode(l2, overheadDelta);
    l2 = nullptr;
    if (--l1->count != 0)
        return true;
    FreeNode(l1, overheadDelta);
    region->root = nullptr;
    return true;
}

bool AllocationAddressTable::Contains(const void* p)
{
    uintptr_t a = reinterpret_cast<uintptr_t>(p);
    Region* region = FindRegion(a);
    if (!region || !region->root)
        return false;
    Level2* l2 = region->root->children[Bits(a, 25, 7)];
    if (!l2)
        return false;
    Level3* l3 = l2->children[Bits(a, 18, 7)];
    if (!l3)
        return false;
    Level4* l4 = l3->children[Bits(a, 13, 5)];
    if (!l4)
        return false;
    return (l4->bits[Bits(a, 9, 4)] & (1u << Bits(a, 4, 5))) != 0;
}
