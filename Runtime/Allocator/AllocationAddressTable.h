#pragma once

#include <cstddef>
#include <cstdint>

// A bit per 16-byte address of the blocks an allocator handed out, in a
// four-level table per 4 GiB region of the address space. Nodes come zeroed
// from the system heap and go back when their last block is unmarked.
// Not locked: the owning allocator holds its mutex around every call.
class AllocationAddressTable
{
public:
    static constexpr int kRegionCount = 5;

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
        uint32_t key;
        Level1* root;
    };

    Region* FindRegion(uintptr_t address);

    Region m_Regions[kRegionCount];
};
