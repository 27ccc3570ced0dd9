#pragma once
// The address table that lets an allocator tell its own blocks from others'.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/AllocatorSpinLock.h"
#include "Runtime/Allocator/SanitizerBuild.h"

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
// The last leaves a thread found, per table: a leaf covers 8 KiB of
// addresses, and a look-up that finds its leaf here reads one word of it
// instead of walking the four levels. A hint holds while the sequence of its
// range is the one it saw (a leaf is given back only inside a change).
struct AddressTableLeafHint
{
    uint64_t table;  // identity of the table, never reused
    uintptr_t base;  // first address of the leaf
    const std::atomic<uint32_t>* bits;
    uint32_t sequence;
};
inline constexpr int kAddressTableLeafHints = 8;
extern constinit thread_local AddressTableLeafHint t_AddressTableLeafHints[kAddressTableLeafHints]
    __attribute__((tls_model("initial-exec")));


class AllocationAddressTable
{
public:
    // The system heap on this platform gives each thread's arena its own
    // part of the address space, so a busy process touches more 4 GiB
    // regions than the four entries above the lowest (the sixth region's
    // block could not be marked and its allocation failed as out of memory).
    // Sanitizer heaps give every size class its own far part of the address
    // space: a process touches one 4 GiB region per size class in use (and a
    // few for large blocks). The table keeps an entry for every region such
    // a heap spans at once, in every build: plain and instrumented files
    // meet in one process where only some folders are instrumented, so the
    // table's size must not depend on a file's flags (look-ups scan only the
    // entries used).
    static constexpr int kRegionCount = 1 + 128;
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
    bool Contains(const void* p)
    {
        const uintptr_t a = reinterpret_cast<uintptr_t>(p);
        const AddressTableLeafHint& hint = t_AddressTableLeafHints[(a >> 13) % kAddressTableLeafHints];
        if (hint.table == m_Identity && hint.base == (a & ~kLeafMask))
        {
            std::atomic<uint32_t>& sequence =
                SequenceOf(static_cast<uint32_t>(static_cast<uint64_t>(a) >> 32), static_cast<uint32_t>(a >> 25) & 127u);
            if (sequence.load(std::memory_order_acquire) == hint.sequence)
            {
                const bool found =
                    ((hint.bits[(a >> 9) & 15u].load(std::memory_order_acquire) >> ((a >> 4) & 31u)) & 1u) != 0;
                if (sequence.load(std::memory_order_acquire) == hint.sequence)
                    return found;
            }
        }
        return ContainsWalk(p);
    }

private:
    static constexpr uintptr_t kLeafMask = 8191;

    // The look-up through the levels; leaves the leaf it found as a hint.
    bool ContainsWalk(const void* p);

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
    // The leaf of the address, or null.
    static const Level4* FindLeaf(const Region& region, uintptr_t address, uint32_t slot);
    static bool Lookup(const Region& region, uintptr_t address, uint32_t slot);
    template<class T>
    T* NewNode(T*& freeList, int64_t& overheadDelta);
    template<class T>
    void FreeNode(T* node, T*& freeList, int64_t& overheadDelta);
    // With the range lock of (key, slot) held: the region entry, unless it was
    // given to another region meanwhile.
    Region* LockRange(uintptr_t address, uint32_t slot);

    const uint64_t m_Identity;
    Region m_Regions[kRegionCount];
    // Entries 1 .. m_RegionsUsed - 1 have held a key: look-ups scan no further.
    std::atomic<int> m_RegionsUsed{1};
    SpinLock m_Structure;
    SpinLock m_Stripes[kStripeCount];
    alignas(64) std::atomic<uint32_t> m_Sequences[kStripeCount] = {};
    // Nodes given back, all zeros, linked through their nextFree.
    Level2* m_FreeLevel2 = nullptr;
    Level3* m_FreeLevel3 = nullptr;
    Level4* m_FreeLevel4 = nullptr;
};
