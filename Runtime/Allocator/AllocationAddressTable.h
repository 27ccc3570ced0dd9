#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/AllocatorSpinLock.h"

// A bit per 16-byte address of the blocks an allocator handed out, in a
// four-level table per 4 GiB region of the address space. Nodes come zeroed
// from the system heap and go back when their last block is unmarked.
//
// Safe for any number of threads. Look-ups take no lock: each range has a
// sequence number, odd while nodes of the range are given back or an entry
// changes hands, and a look-up that saw it change asks again under the lock.
// Each 32 MiB range of a region (one
// first-level slot) has its own spin lock, so threads whose heaps sit in
// different ranges never meet; a first-level node's count and the region
// entries change under a second, structural lock taken after a range lock.
// Giving a region's entry to another region takes every range lock.
class AllocationAddressTable
{
public:
    static constexpr int kRegionCount = 5;
    static constexpr int kStripeCount = 64;

    AllocationAddressTable();
    ~AllocationAddressTable();
    AllocationAddressTable(const AllocationAddressTable&) = delete;
    AllocationAddressTable& operator=(const AllocationAddressTable&) = delete;

    // Marks p; false when its region has no entry left or a node could not be
    // taken. overheadDelta receives the bytes of nodes created.
    bool Mark(const void* p, int64_t& overheadDelta);
    // Clears the mark of p; false when p was not marked. overheadDelta
    // receives minus the bytes of nodes released.
    bool Unmark(const void* p, int64_t& overheadDelta);
    // May give an unknown region above 4 GiB a free entry.
    bool Contains(const void* p);

private:
    struct Level4;
    struct Level3;
    struct Level2;
    struct Level1;
    struct Region
    {
        std::atomic<uint32_t> key;
        // Once made, a region's first level stays until the table goes; while
        // it is empty it counts as released (live false) and the entry is free.
        std::atomic<Level1*> root;
        bool live;
    };
    using SpinLock = AllocatorSpinLock;

    // The entry of the address's region, giving it a free one when it has
    // none; null (after the message) when all are taken.
    Region* FindRegion(uintptr_t address);
    Region* MatchRegion(uint32_t key);
    Region* ClaimRegion(uint32_t key);
    SpinLock& StripeOf(uint32_t key, uint32_t slot) { return m_Stripes[(key * 7u + slot) % kStripeCount]; }
    std::atomic<uint32_t>& SequenceOf(uint32_t key, uint32_t slot) { return m_Sequences[(key * 7u + slot) % kStripeCount]; }
    // A change that look-ups must not read across, with the range lock held.
    // Node fields are stored with release and loaded with acquire, so a
    // look-up that read anything written after the odd number was set reads
    // the number changed afterwards.
    static void BeginChange(std::atomic<uint32_t>& sequence)
    {
        sequence.store(sequence.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    static void EndChange(std::atomic<uint32_t>& sequence)
    {
        sequence.store(sequence.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }
    static bool Lookup(const Region& region, uintptr_t address, uint32_t slot);
    template<class T>
    T* NewNode(T*& freeList, int64_t& overheadDelta);
    template<class T>
    void FreeNode(T* node, T*& freeList, int64_t& overheadDelta);
    // With the range lock of (key, slot) held: the region entry, unless it was
    // given to another region meanwhile.
    Region* LockRange(uintptr_t address, uint32_t slot);

    Region m_Regions[kRegionCount];
    SpinLock m_Structure;
    SpinLock m_Stripes[kStripeCount];
    alignas(64) std::atomic<uint32_t> m_Sequences[kStripeCount] = {};
    // Nodes given back, all zeros, linked through their nextFree.
    Level2* m_FreeLevel2 = nullptr;
    Level3* m_FreeLevel3 = nullptr;
    Level4* m_FreeLevel4 = nullptr;
};
