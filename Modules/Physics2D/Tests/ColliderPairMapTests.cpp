/*
 * Checks the pair map's hash, look-ups, growth, erasing and rebuilding against results worked out
 * beforehand, then runs it beside a standard map. Keys come from a Colliders pool, whose At gives
 * ordered pairs of pointers into the pool, so the pool has to live as long as the map is used. The
 * size checks share one rule: live pairs and deleted markers together may take two thirds of the
 * buckets, rounded down, which is 42 of 64 or 85 of 128.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <random>
#include <unordered_map>
#include <vector>

#include "Modules/Physics2D/ColliderPairMap.h"

namespace
{
// Supplies nothing but an id, so the map template can be instantiated without a real collider.
struct FakeCollider
{
    int32_t id;
    int32_t GetInstanceID() const { return id; }
};

using Map = BasicColliderPairMap<FakeCollider>;
using Pair = Map::Pair;

// Colliders with the ids 2, 4, 6 ... that stay put while a test runs.
struct Colliders
{
    explicit Colliders(int count)
    {
        // Index 0 gets id 2 and index 41 gets id 84: all ids are distinct and none is zero.
        for (int i = 0; i < count; ++i)
            all.push_back(FakeCollider{2 * (i + 1)});
    }
    // Takes indices, not ids: At(0, 1) is the pair with ids 2 and 4. Both indices must be below
    // the constructor's count.
    Pair At(int a, int b) { return Pair{&all[static_cast<size_t>(a)], &all[static_cast<size_t>(b)]}; }
    // Appending to a deque leaves existing elements where they are, which matters because the
    // pairs hold raw addresses into it.
    std::deque<FakeCollider> all;
};
}

TEST(ColliderPairMap, HashIsTheFourRoundMixOfBothIds)
{
    // Worked by hand from the four rounds, wrapping at 32 bits.
    const uint32_t a = 1, b = 0;
    // With a = 1 the shift adds 4096, so this round gives 0x7ED56D17. As b is 0, the rounds below
    // have no term for it.
    uint32_t h = a + 0x7ED55D16u + (a << 12);
    h = (h ^ 0xC761C23Cu) ^ (h >> 19);
    h = h + 0x165667B1u + (h << 5);
    h = (h + 0xD3A2646Cu) ^ (h << 9);
    EXPECT_EQ(ColliderPairHash(a, b), h);
    // The second id enters at the second round, so swapping the ids changes the key.
    EXPECT_NE(ColliderPairHash(3, 7), ColliderPairHash(7, 3));
    EXPECT_NE(ColliderPairHash(3, 7), ColliderPairHash(3, 8));
}

TEST(ColliderPairMap, NeverGrownMapEndsEveryLookUpAtTheEndPosition)
{
    Colliders c(2);
    Map map;
    EXPECT_TRUE(map.UsesSharedEmptyTable());
    EXPECT_EQ(map.Find(c.At(0, 1)), nullptr);
    // A miss shows in two ways: Find returns null, while FindBucket returns the end position,
    // which is to be compared with EndBucket.
    const Map::Bucket* end = map.FindBucket(c.At(0, 1));
    EXPECT_EQ(end, map.EndBucket());
    EXPECT_EQ(map.Erase(c.At(0, 1)), 0);
    EXPECT_EQ(map.Size(), 0u);
    EXPECT_EQ(map.FreeSlots(), 0u);
    // Erasing from the shared table wrote nothing: a second map sees the same empty table.
    Map other;
    EXPECT_EQ(other.FindBucket(c.At(1, 0)), end);
}

TEST(ColliderPairMap, GrowthAndFreeSlotsFollowTwoThirdsOfTheBuckets)
{
    Colliders c(60);
    Map map;
    map.FindOrInsert(c.At(0, 1)) = 7;
    EXPECT_EQ(map.BucketCount(), 64u);
    // Two thirds of 64 is 42, less the one insert.
    EXPECT_EQ(map.FreeSlots(), 41u);
    EXPECT_EQ(*map.Find(c.At(0, 1)), 7);

    // These 41 pairs use up the 41 free slots exactly.
    for (int i = 2; i <= 42; ++i)
        map.FindOrInsert(c.At(0, i)) = i;
    EXPECT_EQ(map.Size(), 42u);
    EXPECT_EQ(map.BucketCount(), 64u);
    EXPECT_EQ(map.FreeSlots(), 0u);

    // A stored pair is found without growing even with no free slot left.
    EXPECT_EQ(map.FindOrInsert(c.At(0, 5)), 5);
    EXPECT_EQ(map.BucketCount(), 64u);

    // The 43rd distinct pair doubles the table: 85 - 42 = 43, 42 after the insert.
    map.FindOrInsert(c.At(0, 43)) = 43;
    EXPECT_EQ(map.BucketCount(), 128u);
    EXPECT_EQ(map.FreeSlots(), 42u);
    for (int i = 1; i <= 43; ++i)
        ASSERT_NE(map.Find(c.At(0, i)), nullptr) << i;
    EXPECT_EQ(*map.Find(c.At(0, 43)), 43);
}

TEST(ColliderPairMap, OrderedPairsAndDeletedBucketReuse)
{
    Colliders c(4);
    Map map;
    map.FindOrInsert(c.At(0, 1)) = 1;
    EXPECT_EQ(map.Find(c.At(1, 0)), nullptr) << "(B, A) is another key";
    map.FindOrInsert(c.At(1, 0)) = 2;
    EXPECT_EQ(*map.Find(c.At(0, 1)), 1);
    EXPECT_EQ(*map.Find(c.At(1, 0)), 2);

    // 40 at this point: 42 less the two inserts.
    const uint32_t freeBefore = map.FreeSlots();
    const Map::Bucket* bucket = map.FindBucket(c.At(0, 1));
    EXPECT_EQ(map.Erase(c.At(0, 1)), 1);
    EXPECT_EQ(map.Erase(c.At(0, 1)), 0);
    EXPECT_EQ(map.FreeSlots(), freeBefore) << "an erase leaves a deleted marker";
    // Inserted again, the pair takes its own deleted bucket (first on its probe path).
    EXPECT_EQ(map.FindOrInsert(c.At(0, 1)), 0) << "a new bucket starts at 0";
    EXPECT_EQ(map.FindBucket(c.At(0, 1)), bucket);
    // Reusing a marker costs no free slot, so the count is still 40 although a pair was added.
    EXPECT_EQ(map.FreeSlots(), freeBefore);
    EXPECT_EQ(map.Size(), 2u);
}

TEST(ColliderPairMap, AMapOfDeletedMarkersRebuildsAtTheSameSize)
{
    Colliders c(50);
    Map map;
    map.FindOrInsert(c.At(0, 1));
    // With the pair above this makes 42 inserts, which fills the table.
    for (int i = 2; i <= 42; ++i)
        map.FindOrInsert(c.At(1, i));
    ASSERT_EQ(map.FreeSlots(), 0u);
    // Erasing leaves markers and no free slot: two live pairs among 40 markers.
    for (int i = 2; i <= 41; ++i)
        ASSERT_EQ(map.Erase(c.At(1, i)), 1);
    EXPECT_EQ(map.Size(), 2u);
    EXPECT_EQ(map.FreeSlots(), 0u);

    // No slot is free, so the insert must make room. Few live pairs mean a rebuild at 64 buckets;
    // 42 live pairs would have doubled the table.
    map.FindOrInsert(c.At(2, 3));
    EXPECT_EQ(map.BucketCount(), 64u) << "rebuilt, not grown";
    EXPECT_EQ(map.FreeSlots(), 42u - 3u) << "no deleted marker survives the rebuild";
    EXPECT_NE(map.Find(c.At(0, 1)), nullptr);
    EXPECT_NE(map.Find(c.At(1, 42)), nullptr);
    EXPECT_NE(map.Find(c.At(2, 3)), nullptr);
    EXPECT_EQ(map.Find(c.At(1, 2)), nullptr);
}

TEST(ColliderPairMap, RandomOperationsAgreeWithAStandardMap)
{
    constexpr int kColliders = 40;
    Colliders c(kColliders);
    Map map;
    std::unordered_map<uint64_t, int32_t> reference;
    std::mt19937 random(12345);
    // 40 colliders give 1600 ordered pairs, including a collider with itself, so 100000 steps
    // return to the same keys many times.
    std::uniform_int_distribution<int> collider(0, kColliders - 1);
    std::uniform_int_distribution<int> operation(0, 9);
    for (int step = 0; step < 100000; ++step)
    {
        const int a = collider(random), b = collider(random);
        const Pair pair = c.At(a, b);
        // The first index fills the upper half and the second the lower: (1, 2) becomes
        // 0x100000002.
        const uint64_t key = (static_cast<uint64_t>(a) << 32) | static_cast<uint32_t>(b);
        const int op = operation(random);
        // Of the ten values, 0 to 3 insert, 4 to 6 erase and 7 to 9 look up.
        if (op < 4)
        {
            int32_t& value = map.FindOrInsert(pair);
            // Leaves an existing value alone and starts a new one at 0, just as FindOrInsert
            // should.
            auto [it, inserted] = reference.try_emplace(key, 0);
            // Compared before the write below, so a value lost in an earlier rebuild shows up
            // here.
            ASSERT_EQ(value, it->second) << step;
            value = it->second = step;
            (void)inserted;
        }
        else if (op < 7)
        {
            ASSERT_EQ(map.Erase(pair), static_cast<int>(reference.erase(key))) << step;
        }
        else
        {
            const int32_t* value = map.Find(pair);
            auto it = reference.find(key);
            ASSERT_EQ(value != nullptr, it != reference.end()) << step;
            if (value)
            {
                ASSERT_EQ(*value, it->second) << step;
            }
        }
        ASSERT_EQ(map.Size(), reference.size()) << step;
    }
    // Iteration has to pass over empty and deleted buckets, or this count would exceed the number
    // of live pairs.
    size_t visited = 0;
    for (auto& bucket : map)
    {
        ++visited;
        (void)bucket;
    }
    EXPECT_EQ(visited, reference.size());
}
