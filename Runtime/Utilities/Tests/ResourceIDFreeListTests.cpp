/*
 * Checks a list that hands out ids made of a generation in the top 8 bits and an index in the low
 * 24. Releasing an index lets it be reused under the next generation, so an old id differs from
 * the new one until the generation wraps.
 */
#include <gtest/gtest.h>

#include "Runtime/Utilities/ResourceIDFreeList.h"

TEST(ResourceIDFreeList, GenerationsCountReuses)
{
    ResourceIDFreeList list(kMemDefault);
    EXPECT_EQ(list.Acquire(), 0x01000001u);
    list.Release(1);
    EXPECT_EQ(list.Acquire(), 0x02000001u);
    EXPECT_EQ(list.Acquire(), 0x01000002u);
    EXPECT_EQ(list.AcquireIndex(), 3u);
}

TEST(ResourceIDFreeList, ReleasedIndicesComeBackLastInFirstOut)
{
    ResourceIDFreeList list(kMemDefault);
    for (int i = 0; i < 4; ++i)
        list.Acquire();
    list.Release(2);
    list.Release(4);
    EXPECT_EQ(list.Acquire(), 0x02000004u);
    EXPECT_EQ(list.Acquire(), 0x02000002u);
    EXPECT_EQ(list.Acquire(), 0x01000005u);
    // Five indices were handed out, and the reserved index 0 counts as an entry too.
    EXPECT_EQ(list.GetEntryCount(), 6u);
}

TEST(ResourceIDFreeList, GenerationWrapsAfter255)
{
    ResourceIDFreeList list(kMemDefault);
    uint32_t id = 0;
    for (int i = 0; i < 256; ++i)
    {
        // Index 1 comes back every time with its generation one higher, so the 256th use has 256 &
        // 0xFF = 0.
        id = list.Acquire();
        list.Release(ResourceIDFreeList::GetIndex(id));
    }
    EXPECT_EQ(ResourceIDFreeList::GetGeneration(id), 0u) << "the 256th use of index 1";
    EXPECT_EQ(list.Acquire(), 0x01000001u);
}

TEST(ResourceIDFreeList, ReservedAndUnknownIndicesAreNotReleasedAndClearedListStartsAgain)
{
    ResourceIDFreeList list(kMemDefault);
    list.Acquire();
    // Neither release may put an index on the free list, so the next id is a fresh index 2.
    list.Release(0);
    list.Release(77);
    EXPECT_EQ(list.Acquire(), 0x01000002u);

    list.Clear();
    EXPECT_EQ(list.GetEntryCount(), 0u);
    // Clearing forgets the generations too, so ids from before it can come up again.
    EXPECT_EQ(list.Acquire(), 0x01000001u);
}
