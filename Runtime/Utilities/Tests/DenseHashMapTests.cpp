/*
 * Checks the open hash map: its sizes, its budget of free buckets, erasing, rehashing and copying.
 * An empty map points at a shared bucket, and the first insert builds 64 real ones. Two thirds of
 * the buckets may be used, and free_count tells how many are left before the next insert into an
 * unused bucket forces a rebuild. Erased buckets do not return to that budget until a rebuild,
 * though an insert may take one again.
 */
#include "Runtime/Utilities/DenseHashMap.h"

#include <gtest/gtest.h>

#include <map>

TEST(DenseHashMap, EmptyMapUsesSharedBucket)
{
    IntKeyHashMap<void*> map;
    EXPECT_TRUE(map.uses_shared_empty_bucket());
    EXPECT_EQ(1u, map.bucket_count());
    // A budget of zero makes the first insert build real buckets, so nothing is written to the
    // shared one.
    EXPECT_EQ(0u, map.free_count());
    EXPECT_EQ(map.end(), map.Find(42));
    EXPECT_EQ(kMemHashMap, map.get_memory_label());
    map.Destroy();  // never frees the shared bucket
    EXPECT_TRUE(map.uses_shared_empty_bucket());
}

TEST(DenseHashMap, FirstInsertBuilds64Buckets)
{
    IntKeyHashMap<int32_t> map;
    auto result = map.Insert(7, 70);
    EXPECT_TRUE(result.second);
    EXPECT_EQ(64u, map.bucket_count());
    // Two thirds of 64, rounded down, is 42, and this insert used one.
    EXPECT_EQ(41u, map.free_count());
    EXPECT_EQ(70, result.first->second);
    // The stored hash has its two low bits cleared, so a comparison with a computed hash must mask
    // those bits as well.
    EXPECT_EQ(ComputeIntHash(7) & ~3u, result.first->hash);

    auto again = map.Insert(7, 71);
    // Inserting an existing key reports false and keeps the old value, 70.
    EXPECT_FALSE(again.second);
    EXPECT_EQ(70, again.first->second);
    EXPECT_EQ(1u, map.size());
}

TEST(DenseHashMap, GrowsByDoublingAndKeepsEntries)
{
    IntKeyHashMap<int32_t> map;
    std::map<int32_t, int32_t> reference;
    for (int32_t i = 0; i < 1000; ++i)
    {
        // Gives distinct keys from -50000 up to 7861081, so negative keys are covered too.
        const int32_t key = i * 7919 - 50000;
        map.Insert(key, i);
        reference[key] = i;
    }
    EXPECT_EQ(1000u, map.size());
    EXPECT_EQ(2048u, map.bucket_count());  // 1024 buckets hold at most 682
    for (const auto& entry : reference)
    {
        auto it = map.Find(entry.first);
        ASSERT_NE(map.end(), it) << entry.first;
        EXPECT_EQ(entry.second, it->second);
    }
    size_t visited = 0;
    for (auto it = map.begin(); it != map.end(); ++it)
        ++visited;
    EXPECT_EQ(1000u, visited);
}

TEST(DenseHashMap, DeletedBucketsAreReusedAndRebuiltInPlace)
{
    IntKeyHashMap<int32_t> map;
    for (int32_t i = 0; i < 42; ++i)
        map.Insert(i, i);
    // The 42 inserts use up the whole budget, and the 35 erases below do not give any of it back.
    EXPECT_EQ(0u, map.free_count());
    for (int32_t i = 0; i < 35; ++i)
        EXPECT_TRUE(map.Erase(i));
    EXPECT_FALSE(map.Erase(0));
    EXPECT_EQ(7u, map.size());
    EXPECT_EQ(map.end(), map.Find(3));

    // Fewer than a third of 64 buckets live: the rebuild keeps the size.
    map.Insert(1000, 1);
    EXPECT_EQ(64u, map.bucket_count());
    EXPECT_EQ(42u - 7u - 1u, map.free_count());
    for (int32_t i = 35; i < 42; ++i)
        EXPECT_NE(map.end(), map.Find(i));
}

TEST(DenseHashMap, ReinsertAfterEraseTakesDeletedBucket)
{
    IntKeyHashMap<int32_t> map;
    map.Insert(5, 1);
    const uint32_t free = map.free_count();
    map.Erase(5);
    map.Insert(5, 2);
    // The erased bucket was taken again, so no unused one was spent and the budget stays the same.
    EXPECT_EQ(free, map.free_count());
    EXPECT_EQ(2, map.Find(5)->second);
}

TEST(DenseHashMap, RehashKeepsEveryEntryFindable)
{
    IntKeyHashMap<int32_t> map;
    for (int32_t i = 0; i < 30; ++i)
        map.Insert(i * 13, i);
    map.Rehash(256);
    EXPECT_EQ(256u, map.bucket_count());
    // Two thirds of 256 is 170, and the 30 live entries count against it.
    EXPECT_EQ(170u - 30u, map.free_count());
    for (int32_t i = 0; i < 30; ++i)
        EXPECT_EQ(i, map.Find(i * 13)->second);
    // Shrinking works because 30 entries fit the budget of 42 for 64 buckets.
    map.Rehash(64);
    for (int32_t i = 0; i < 30; ++i)
        EXPECT_EQ(i, map.Find(i * 13)->second);
}

TEST(DenseHashMap, PrehashedKeysUseUpperHalf)
{
    struct Record { uint64_t a, b, c, d; };
    DenseHashMap<uint64_t, Record, PrehashedKeyHasher> map(kMemTempAlloc);
    // The first two keys share their upper half and so their hash; only comparing the full keys
    // tells them apart. The third stores 0xFFFFFFFC, its upper half with the two low bits cleared.
    const uint64_t keys[] = { 0x1234567800000000ull, 0x12345678FFFFFFFFull, 0xFFFFFFFF00000001ull };
    for (uint64_t key : keys)
        map.Insert(key, Record{ key, 1, 2, 3 });
    for (uint64_t key : keys)
    {
        auto it = map.Find(key);
        ASSERT_NE(map.end(), it);
        EXPECT_EQ(key, it->second.a);
        EXPECT_EQ(static_cast<uint32_t>(key >> 32) & ~3u, it->hash);
    }
}

TEST(DenseHashMap, CopyIsIndependent)
{
    IntKeyHashMap<int32_t> map;
    map[1] = 10;
    IntKeyHashMap<int32_t> copy(map);
    copy[1] = 11;
    copy[2] = 20;
    EXPECT_EQ(10, map.Find(1)->second);
    EXPECT_EQ(map.end(), map.Find(2));
    EXPECT_EQ(2u, copy.size());
}
