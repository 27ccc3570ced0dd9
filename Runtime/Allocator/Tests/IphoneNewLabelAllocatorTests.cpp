#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/IphoneNewLabelAllocator.h"
#include "Runtime/Allocator/VezozDefaultAllocator.h"

namespace
{
TEST(IphoneNewLabelAllocatorTest, OwnershipIsExactForForeignPointers)
{
    IphoneNewLabelAllocator a("IOS new_delete");
    VezozDefaultAllocator<> heap("heap");
    void* small = a.Allocate(24, 8);  // malloc
    void* aligned = a.Allocate(24, 64);  // posix_memalign
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u);
    EXPECT_TRUE(a.Contains(small));
    EXPECT_TRUE(a.Contains(aligned));
    EXPECT_GE(a.GetPtrSize(small), 24u);

    int onStack = 0;
    void* raw = std::malloc(40);
    void* heapBlock = heap.Allocate(40, 16);  // an interior pointer of a system block
    const void* foreign[] = {static_cast<char*>(small) + 16, raw, &onStack, heapBlock, nullptr};
    for (const void* p : foreign)
    {
        EXPECT_FALSE(a.Contains(p)) << p;
        EXPECT_EQ(a.GetPtrSize(p), 0u) << p;
        EXPECT_FALSE(a.TryDeallocate(const_cast<void*>(p))) << p;
    }
    // A block that is not its own is refused, not moved.
    EXPECT_EQ(a.Reallocate(heapBlock, 100, 16), nullptr);
    EXPECT_TRUE(heap.Contains(heapBlock));

    heap.Deallocate(heapBlock);
    std::free(raw);
    EXPECT_TRUE(a.TryDeallocate(small));
    EXPECT_FALSE(a.Contains(small));
    a.Deallocate(aligned);
    EXPECT_FALSE(a.Contains(aligned));
}

TEST(IphoneNewLabelAllocatorTest, ReallocateKeepsContentOnBothPaths)
{
    IphoneNewLabelAllocator a("IOS new_delete");
    for (size_t alignment : {size_t(8), size_t(16), size_t(64)})
    {
        char* p = static_cast<char*>(a.Allocate(50, alignment));
        std::memset(p, 'x', 50);
        char* q = static_cast<char*>(a.Reallocate(p, 5000, alignment));
        ASSERT_NE(q, nullptr);
        EXPECT_TRUE(a.Contains(q));
        if (q != p)
        {
            EXPECT_FALSE(a.Contains(p));
        }
        for (int i = 0; i < 50; ++i)
            ASSERT_EQ(q[i], 'x');
        a.Deallocate(q);
    }
}

// Both instances (the bootstrap allocator and the one of "NewDelete") own
// the system heap's blocks alike; a block freed once is no longer claimed.
TEST(IphoneNewLabelAllocatorTest, BlocksOfOneInstanceAreFreedByTheOtherAndOnlyOnce)
{
    IphoneNewLabelAllocator bootstrap("IOS new_delete");
    IphoneNewLabelAllocator newDelete("IOS new_delete");
    for (size_t alignment : {size_t(16), size_t(64)})
    {
        void* p = bootstrap.Allocate(40, alignment);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(newDelete.Contains(p));
        EXPECT_GE(newDelete.GetPtrSize(p), 40u);
        EXPECT_TRUE(newDelete.TryDeallocate(p));
    }
    // The tag is cleared on the way out, so a second free is refused (the
    // small block's memory stays with the system heap meanwhile).
    void* kept = newDelete.Allocate(64, 16);
    EXPECT_TRUE(bootstrap.TryDeallocate(kept));
    EXPECT_FALSE(bootstrap.Contains(kept));
}

TEST(IphoneNewLabelAllocatorTest, ManyBlocksAreOwnedUntilFreed)
{
    IphoneNewLabelAllocator a("IOS new_delete");
    std::vector<void*> blocks;
    for (int i = 0; i < 5000; ++i)
        blocks.push_back(a.Allocate(16 + i % 64, 16));
    for (size_t i = 0; i < blocks.size(); i += 2)
        a.Deallocate(blocks[i]);
    for (size_t i = 0; i < blocks.size(); ++i)
        ASSERT_EQ(a.Contains(blocks[i]), i % 2 == 1) << i;
    for (size_t i = 1; i < blocks.size(); i += 2)
        a.Deallocate(blocks[i]);
    for (void* p : blocks)
        ASSERT_FALSE(a.Contains(p));
}
}
