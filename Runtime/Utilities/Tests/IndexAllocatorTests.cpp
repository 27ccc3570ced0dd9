/*
 * These tests drive an allocator that hands out integer indices and keeps attached storage in step
 * with them. Freed indices enter a queue, and the reuse threshold decides whether the next
 * allocation takes from it or counts upward. Data channels and bit channels register with the
 * allocator, which writes their allocate and release values as indices come and go and resizes
 * their storage as capacity grows. Handles therefore have to be unregistered before the storage
 * they refer to disappears.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Utilities/IndexAllocator.h"

TEST(IndexAllocator, ThresholdZeroReusesTheMostRecentlyFreedIndex)
{
    IndexAllocator allocator;
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(allocator.Allocate(), i);
    // With the default threshold, reuse is last in, first out: 5 comes back before 3, and the
    // counter moves on to 6 once both are gone.
    allocator.Free(3);
    allocator.Free(5);
    EXPECT_EQ(allocator.Allocate(), 5);
    EXPECT_EQ(allocator.Allocate(), 3);
    EXPECT_EQ(allocator.Allocate(), 6);
    EXPECT_EQ(allocator.GetCount(), 7);
    EXPECT_EQ(allocator.GetCapacity(), 8);
}

TEST(IndexAllocator, ThresholdKeepsFreedIndicesQueuedInFreeingOrder)
{
    IndexAllocator allocator;
    allocator.SetReuseThreshold(2);
    for (int i = 0; i < 8; ++i)
        allocator.Allocate();
    allocator.Free(4);
    allocator.Free(1);
    EXPECT_EQ(allocator.Allocate(), 8) << "two queued are not more than the threshold";
    allocator.Free(6);
    // Now 4, 1 and 6 are queued, and three is more than 2, so the oldest entry leaves.
    EXPECT_EQ(allocator.Allocate(), 4);
    allocator.Free(0);
    allocator.Free(7);
    // Queue holds 1, 6, 0, 7 from the read position on: oldest first.
    std::vector<int32_t> got;
    got.push_back(allocator.Allocate());
    got.push_back(allocator.Allocate());
    got.push_back(allocator.Allocate());
    // Four and then three queued entries exceed the threshold and give 1 and 6. With only 0 and 7
    // left, the third call takes the new index 9.
    EXPECT_EQ(got, (std::vector<int32_t>{1, 6, 9}));
}

TEST(IndexAllocator, DataChannelValuesFollowAllocationReleaseAndGrowth)
{
    IndexAllocator allocator;
    int32_t* values = nullptr;
    const int32_t onAllocate = -1;
    const int32_t onRelease = 7;
    // The channel is registered by the address of the pointer, so the allocator can update
    // `values` itself whenever storage is created or moved. Until the first allocation there is
    // none.
    allocator.AddDataChannel(sizeof(int32_t), reinterpret_cast<void**>(&values), &onAllocate, &onRelease);
    EXPECT_EQ(values, nullptr);
    for (int i = 0; i < 37; ++i)
    {
        const int32_t index = allocator.Allocate();
        ASSERT_NE(values, nullptr);
        // The pointer has to be read again after each Allocate, because growth may have moved the
        // array.
        values[index] = 100 + index;
        EXPECT_EQ(values[0], 100) << "contents survive growth";
    }
    // Free overwrites 110 with the release value, and reusing the index writes the allocate value.
    // Other elements stay as they were.
    allocator.Free(10);
    EXPECT_EQ(values[10], 7);
    EXPECT_EQ(allocator.Allocate(), 10);
    EXPECT_EQ(values[10], -1);
    EXPECT_EQ(values[36], 136);

    allocator.RemoveDataChannel(reinterpret_cast<void**>(&values));
    EXPECT_EQ(values, nullptr);
}

TEST(IndexAllocator, ChannelAddedAfterGrowthHasStorageAtOnce)
{
    IndexAllocator allocator;
    allocator.Allocate();
    allocator.Allocate();
    allocator.Allocate(); // capacity 4, count 3
    int64_t* values = nullptr;
    const int64_t onAllocate = 42;
    const int64_t onRelease = 0;
    allocator.AddDataChannel(sizeof(int64_t), reinterpret_cast<void**>(&values), &onAllocate, &onRelease);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(allocator.Allocate(), 3);
    EXPECT_EQ(values[3], 42);

    IndexAllocatorBits bits(allocator, true);
    // The fifth index exceeds capacity 4, so a bit channel built before the growth must be
    // extended with it.
    EXPECT_EQ(allocator.Allocate(), 4);
    EXPECT_TRUE(bits.Get(4));
    allocator.RemoveDataChannel(reinterpret_cast<void**>(&values));
}

TEST(IndexAllocator, BitChannelsCountSetBits)
{
    IndexAllocator allocator;
    IndexAllocatorBits sharedOn(allocator, true);
    IndexAllocatorBits sharedOff(allocator, false);
    IndexAllocatorCountedBits own(allocator, true);

    for (int i = 0; i < 40; ++i)
        allocator.Allocate();
    EXPECT_EQ(allocator.GetSharedSetBitCount(), 40);
    EXPECT_EQ(own.GetSetBitCount(), 40);
    EXPECT_TRUE(sharedOn.Get(39));
    EXPECT_FALSE(sharedOff.Get(39));

    sharedOff.Set(5, true);
    EXPECT_EQ(allocator.GetSharedSetBitCount(), 41);
    allocator.Free(5);
    // From 41, freeing index 5 clears its bit in both shared channels, which takes off two. The
    // channel with its own counter loses one.
    EXPECT_EQ(allocator.GetSharedSetBitCount(), 39) << "both shared channels' bits cleared";
    EXPECT_EQ(own.GetSetBitCount(), 39);
    allocator.Free(5 + 1);
    own.Set(7, false);
    // Freeing 6 leaves 38 and clearing the bit of 7 leaves 37, although 7 is still allocated.
    EXPECT_EQ(own.GetSetBitCount(), 37);

    EXPECT_EQ(allocator.Allocate(), 6);
    EXPECT_TRUE(own.Get(6));
    EXPECT_FALSE(sharedOff.Get(6));
    EXPECT_EQ(own.GetSetBitCount(), 38);
}

TEST(IndexAllocator, HandlesUnregisterOnDestruction)
{
    IndexAllocator allocator;
    {
        IndexAllocatorBits bits(allocator, true);
        allocator.Allocate();
        EXPECT_EQ(allocator.GetSharedSetBitCount(), 1);
    }
    // The channel is gone; allocation touches no freed storage.
    for (int i = 0; i < 70; ++i)
        allocator.Allocate();
    // The count remains 1: destroying the handle did not subtract its set bit, and no channel is
    // left to add more.
    EXPECT_EQ(allocator.GetSharedSetBitCount(), 1);
}

TEST(IndexAllocator, ResetStartsCountingAgainAndKeepsCapacity)
{
    IndexAllocator allocator;
    for (int i = 0; i < 5; ++i)
        allocator.Allocate();
    allocator.Free(2);
    allocator.Reset();
    EXPECT_EQ(allocator.GetCount(), 0);
    EXPECT_EQ(allocator.GetCapacity(), 8);
    EXPECT_EQ(allocator.Allocate(), 0) << "the freed index was forgotten";
}
