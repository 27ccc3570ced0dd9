#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/GfxDoubleCache.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Misc/PlayerFacts.h"

namespace GfxDoubleCacheTestsFile
{
typedef GfxDoubleCache<VertexChannelsInfo, intptr_t> Cache;

VertexChannelsInfo Key(uint32_t n)
{
    VertexChannelsInfo key{};
    std::memcpy(static_cast<void*>(&key), &n, sizeof(n));
    return key;
}

intptr_t Lookup(const Cache::Table& table, const VertexChannelsInfo& key)
{
    Cache::Table::const_iterator found = table.find(key);
    return found == table.end() ? -1 : found->second;
}

// Frees what the tests retired: the delayed tables go at the end of the
// frame after the one that retired them.
void EndTwoFrames()
{
    TriggerEndOfFrameCallbacks();
    TriggerEndOfFrameCallbacks();
}

TEST(GfxDoubleCache, TheSeventeenthKeyGrowsTheTableAndTheOldOneStaysReadableUntilTheFrameEnds)
{
    {
        Cache cache;
        EXPECT_EQ(cache.GetBucketCount(), 32u);
        for (uint32_t i = 1; i <= 16; ++i)
            EXPECT_EQ(cache.FindOrInsert(Key(i), [&]() { return intptr_t(i * 10); }), intptr_t(i * 10));
        EXPECT_EQ(cache.GetBucketCount(), 32u);
        const Cache::Table* before = cache.GetPublishedTable();
        cache.FindOrInsert(Key(17), []() { return intptr_t(170); });
        EXPECT_EQ(cache.GetBucketCount(), 64u);
        EXPECT_EQ(cache.GetSize(), 17u);
        // A reader that loaded the old table before the growth still finds its entries.
        TriggerEndOfFrameCallbacks();
        EXPECT_EQ(Lookup(*before, Key(16)), 160);
        EXPECT_EQ(Lookup(*before, Key(17)), -1);
        intptr_t value = 0;
        EXPECT_TRUE(cache.Find(Key(17), value));
        EXPECT_EQ(value, 170);
        EXPECT_EQ(cache.FindOrInsert(Key(3), []() { return intptr_t(-5); }), 30) << "a stored key keeps its value";
    }
    EndTwoFrames();
}

TEST(GfxDoubleCache, TheEmptyAndDeletedMarkersCannotBeStored)
{
    {
        Cache cache;
        for (uint8_t marker : {uint8_t(0xFE), uint8_t(0xFF)})
        {
            VertexChannelsInfo key;
            std::memset(static_cast<void*>(&key), marker, sizeof(key));
            bool made = false;
            EXPECT_EQ(cache.FindOrInsert(key, [&]() { made = true; return intptr_t(1); }), 0) << int(marker);
            EXPECT_FALSE(made);
            intptr_t value = 7;
            EXPECT_FALSE(cache.Find(key, value));
        }
        EXPECT_EQ(cache.GetSize(), 0u);
        cache.FindOrInsert(Key(1), []() { return intptr_t(1); });
        cache.Clear();
        EXPECT_EQ(cache.GetSize(), 0u);
        EXPECT_EQ(cache.GetBucketCount(), 32u);
    }
    EndTwoFrames();
}

// Readers on other threads look keys up while the writer grows the table
// several times; every answer they get is right, and none reads freed memory
// (run under the thread sanitizer).
template<class C>
void ReadersSeeRightAnswersWhileTheTableGrows()
{
    {
        C cache;
        const uint32_t kKeys = 300;
        std::atomic<bool> done{false};
        std::atomic<int32_t> wrong{0};
        std::vector<std::thread> readers;
        for (int r = 0; r < 3; ++r)
            readers.emplace_back([&]() {
                while (!done.load())
                    for (uint32_t i = 1; i <= kKeys; ++i)
                    {
                        intptr_t value = 0;
                        if (cache.Find(Key(i), value) && value != intptr_t(i) * 3)
                            wrong.fetch_add(1);
                    }
            });
        for (uint32_t i = 1; i <= kKeys; ++i)
            cache.FindOrInsert(Key(i), [&]() { return intptr_t(i) * 3; });
        done.store(true);
        for (std::thread& t : readers)
            t.join();
        EXPECT_EQ(wrong.load(), 0);
        EXPECT_EQ(cache.GetSize(), kKeys);
        EXPECT_EQ(cache.GetBucketCount(), 1024u);
    }
    EndTwoFrames();
}

TEST(GfxDoubleCache, ReadersOnOtherThreadsSeeRightAnswersWhileTheTableGrows)
{
    ReadersSeeRightAnswersWhileTheTableGrows<Cache>();
}

typedef GfxDoubleCache<VertexChannelsInfo, intptr_t, kMemGfxDeviceId, GfxDoubleCacheConcurrencyPolicy::ReadWrite> ReadWriteCache;

// Under the read-write policy a lookup answers the value copied under the
// read lock, so a growth by another caller (which frees the old table at once)
// never leaves it reading freed memory.
TEST(GfxDoubleCache, ReadWriteReadersSeeRightAnswersWhileTheTableGrows)
{
    ReadersSeeRightAnswersWhileTheTableGrows<ReadWriteCache>();
}

// Growth at the seventeenth key, a null creation kept without a second call,
// and Clear back to 32 empty buckets, under both policies.
template<class C>
void GrowsKeepsNullsAndClears()
{
    {
        C cache;
        for (uint32_t i = 1; i <= 16; ++i)
            cache.FindOrInsert(Key(i), [&]() { return intptr_t(i); });
        EXPECT_EQ(cache.GetBucketCount(), 32u);
        int creations = 0;
        EXPECT_EQ(cache.FindOrInsert(Key(17), [&]() { ++creations; return intptr_t(0); }), 0);
        EXPECT_EQ(cache.GetBucketCount(), 64u);
        EXPECT_EQ(cache.FindOrInsert(Key(17), [&]() { ++creations; return intptr_t(5); }), 0);
        EXPECT_EQ(creations, 1) << "a null value is kept, not made again";
        cache.Clear();
        EXPECT_EQ(cache.GetBucketCount(), 32u);
        EXPECT_EQ(cache.GetSize(), 0u);
    }
    EndTwoFrames();
}

TEST(GfxDoubleCache, BothPoliciesGrowAtTheSeventeenthKeyKeepNullsAndClearToThirtyTwoBuckets)
{
    GrowsKeepsNullsAndClears<Cache>();
    GrowsKeepsNullsAndClears<ReadWriteCache>();
}
}
