/*
 * Checks the tables that hold GI data by 128-bit key: one that takes unsorted appends and sorts
 * later, a vector kept sorted at every insert, and a map with the same key order. The first kind
 * needs its calls in order: append, then MarkChanged, which marks both the order and the keys hash
 * as out of date. EnsureSorted or a lookup then settles the order, and GetKeysHash the hash.
 */
#include <gtest/gtest.h>

#include "Runtime/GI/Tests/GITestSupport.h"

#include <vector>

#include "Runtime/GI/Enlighten/KeySortedArray.h"
#include "Runtime/GI/Enlighten/SortedGuidVector.h"

using gitest::Key;

namespace
{

void Append(GuidSet& set, std::initializer_list<Hash128> keys)
{
    for (const Hash128& key : keys)
        set.AppendUnsorted() = key;
    // One call after all the appends is enough. Without it the table would keep treating its old
    // order and hash as current.
    set.MarkChanged();
}
} // namespace

TEST(KeySortedArray, TablesOfOneEntryOrNoneOnlyLoseTheirMark)
{
    // Neither count needs any reordering, but the pending mark must still go, or the table would
    // look unsorted for good.
    for (size_t count : {0u, 1u})
    {
        GuidSet set;
        if (count == 1)
        {
            Append(set, {Key(7)});
        }
        else
        {
            set.MarkChanged();
        }
        set.EnsureSorted();
        EXPECT_FALSE(set.IsSortPending());
        EXPECT_TRUE(set.IsKeysHashStale()) << "sorting leaves the hash mark to the hash";
        ASSERT_EQ(set.size(), count);
        if (count == 1)
        {
            EXPECT_EQ(set[0], Key(7));
        }
    }
}

TEST(KeySortedArray, LookupSortsAndDropsDuplicateKeys)
{
    GuidSet set;
    EXPECT_EQ(set.Find(Key(1)), set.end()) << "an empty table finds nothing";
    // Key 5 comes first, in the middle and last, so the five entries must shrink to three.
    Append(set, {Key(5), Key(3), Key(5), Key(1), Key(5)});
    ASSERT_TRUE(set.IsSortPending());
    // Find sorts in place before it searches. Entries can move and the table can shrink, so
    // pointers taken before a lookup must not be used after it.
    Hash128* found = set.Find(Key(5));
    ASSERT_NE(found, set.end());
    EXPECT_FALSE(set.IsSortPending());
    EXPECT_EQ(std::vector<Hash128>(set.begin(), set.end()), (std::vector<Hash128>{Key(1), Key(3), Key(5)}));
    EXPECT_EQ(set.Find(Key(4)), set.end());

    // Entries with values keep one entry per key.
    GuidPairTable pairs;
    // Three values under key 9 leave one entry. Which value stays is not checked here, so callers
    // can't count on a particular one.
    for (uint64_t value : {10u, 20u, 30u})
        pairs.AppendUnsorted() = GuidPair{Key(9), Key(value)};
    pairs.MarkChanged();
    ASSERT_NE(pairs.Find(Key(9)), pairs.end());
    EXPECT_EQ(pairs.size(), 1u);
}

TEST(KeySortedArray, KeyOrderIsUnsignedFirstWordFirst)
{
    // Just the highest bit is set, so a signed comparison would put this key first instead of
    // last. The two keys with top - 1 differ in the second word alone, 0 against all ones, which
    // shows that this word decides between equal first words and is unsigned too.
    const uint64_t top = uint64_t(1) << 63;
    GuidSet set;
    Append(set, {Key(top, 0), Key(top - 1, ~uint64_t(0)), Key(0, 5), Key(top - 1, 0)});
    set.EnsureSorted();
    EXPECT_EQ(std::vector<Hash128>(set.begin(), set.end()),
              (std::vector<Hash128>{Key(0, 5), Key(top - 1, 0), Key(top - 1, ~uint64_t(0)), Key(top, 0)}));
}

TEST(KeySortedArray, KeysHashCoversTheKeySetOnly)
{
    GuidSet a, b, fresh;
    Append(a, {Key(1), Key(2, 9), Key(3)});
    // The keys of the first set in another order and with 1 repeated; the hash must depend on
    // neither.
    Append(b, {Key(3), Key(1), Key(2, 9), Key(1)});
    EXPECT_EQ(a.GetKeysHash(), b.GetKeysHash());
    EXPECT_FALSE(a.IsKeysHashStale());
    EXPECT_NE(a.GetKeysHash(), Hash128());

    GuidSet other;
    Append(other, {Key(1), Key(2, 9)});
    EXPECT_NE(other.GetKeysHash(), a.GetKeysHash());

    // Values do not enter the hash.
    GuidPairTable pairs;
    pairs.AppendUnsorted() = GuidPair{Key(3), Key(100)};
    pairs.AppendUnsorted() = GuidPair{Key(2, 9), Key(200)};
    pairs.AppendUnsorted() = GuidPair{Key(1), Key(300)};
    pairs.MarkChanged();
    EXPECT_EQ(pairs.GetKeysHash(), a.GetKeysHash());

    // An emptied table must give the same hash as one never filled, so the value computed earlier
    // can't be kept.
    a.Clear();
    EXPECT_EQ(a.GetKeysHash(), Hash128());
    EXPECT_EQ(fresh.GetKeysHash(), Hash128());
}

TEST(KeySortedArray, EraseKeyMovesTheLastEntryIn)
{
    GuidSet only;
    Append(only, {Key(4)});
    only.EnsureSorted();
    // Computing the hash first clears both marks, so the checks below show that EraseKey sets them
    // again, even when the table becomes empty.
    only.GetKeysHash();
    EXPECT_NE(only.EraseKey(Key(4)), only.end());
    EXPECT_TRUE(only.empty());
    EXPECT_TRUE(only.IsSortPending());
    EXPECT_TRUE(only.IsKeysHashStale());

    GuidSet set;
    Append(set, {Key(1), Key(2), Key(3)});
    EXPECT_EQ(set.EraseKey(Key(9)), set.end());
    // The last entry fills the gap instead of the rest shifting down: 1, 2, 3 becomes 3, 2. That
    // breaks the order, so the Find below has to sort again before it can reach key 2.
    set.EraseKey(Key(1));
    EXPECT_EQ(std::vector<Hash128>(set.begin(), set.end()), (std::vector<Hash128>{Key(3), Key(2)}));
    EXPECT_NE(set.Find(Key(2)), set.end());
}

TEST(KeySortedArray, AssignKeysAndInsertEntries)
{
    GuidSet set;
    Append(set, {Key(8), Key(9)});
    dynamic_array<Hash128> keys(kMemTempAlloc);
    keys.push_back(Key(2));
    keys.push_back(Key(1));
    // Replaces the old keys 8 and 9 instead of adding to them, and keeps the given order, 2 before
    // 1, until the next sort.
    set.AssignKeys(keys);
    EXPECT_EQ(std::vector<Hash128>(set.begin(), set.end()), (std::vector<Hash128>{Key(2), Key(1)}));
    EXPECT_TRUE(set.IsSortPending());

    RealtimeLightTable lights;
    RealtimeLightEntry entries[2] = {};
    entries[0].key = Key(1);
    entries[1].key = Key(3);
    lights.InsertEntries(lights.end(), entries, entries + 2);
    RealtimeLightEntry middle = {};
    middle.key = Key(2);
    middle.range = 4.0f;
    // The range is half open, so a pointer and the one after it insert a single entry. It lands
    // between keys 1 and 3, which puts key 2 at index 1 before any sort.
    lights.InsertEntries(lights.begin() + 1, &middle, &middle + 1);
    lights.MarkChanged();
    ASSERT_EQ(lights.size(), 3u);
    EXPECT_EQ(lights[1].key, Key(2));
    EXPECT_EQ(lights.Find(Key(2))->range, 4.0f);
}

namespace
{
struct Counted : GISharedObject
{
    // Belongs to the test and must outlive the object.
    int* destroyed;
    explicit Counted(int* d) : destroyed(d) {}
    // Runs when the last reference is released. The object deletes itself, so it must come from
    // new, and the counter is raised before the member holding its address is gone.
    void Destroy() override
    {
        ++*destroyed;
        delete this;
    }
};
} // namespace

TEST(KeySortedArray, ClearingSharedReferencesReleasesEach)
{
    int destroyed = 0;
    Counted* kept = new Counted(&destroyed);
    // A new object starts with one reference, which the table takes over; this adds the test's
    // own. When the table ends, the first object drops from 1 to 0 and is destroyed, while this
    // one drops from 2 to 1.
    kept->Retain();
    {
        SharedRefTable table;
        table.AppendUnsorted() = new Counted(&destroyed);
        table.AppendUnsorted() = kept;
    }
    EXPECT_EQ(destroyed, 1) << "the object with a second reference lives on";
    EXPECT_EQ(kept->GetRefCount(), 1);
    kept->Release();
    EXPECT_EQ(destroyed, 2);
}

TEST(SortedGuidVector, InsertKeepsOrderAndReportsPresentKeys)
{
    SortedGuidVector keys;
    for (uint64_t k : {5u, 1u, 3u})
        EXPECT_TRUE(keys.Insert(Key(k)).second);
    // As with std::set, the result pairs an iterator with a flag; for a key already present the
    // iterator points to the existing entry.
    auto again = keys.Insert(Key(3));
    EXPECT_FALSE(again.second);
    EXPECT_EQ(*again.first, Key(3));
    EXPECT_EQ(std::vector<Hash128>(keys.begin(), keys.end()), (std::vector<Hash128>{Key(1), Key(3), Key(5)}));

    EXPECT_EQ(keys.Erase(Key(4)), 0u);
    EXPECT_EQ(keys.Erase(Key(1)), 1u);
    // With 1 gone, the first entry is 3, so 5 is left.
    keys.EraseAt(keys.begin());
    EXPECT_EQ(std::vector<Hash128>(keys.begin(), keys.end()), (std::vector<Hash128>{Key(5)}));
}

TEST(Hash128Map, OrdersByTheKeyOrder)
{
    Hash128Map<int> map;
    const uint64_t top = uint64_t(1) << 63;
    EXPECT_TRUE(map.emplace(Key(top), 1).second);
    EXPECT_TRUE(map.emplace(Key(1, 2), 2).second);
    EXPECT_FALSE(map.emplace(Key(top), 3).second);
    EXPECT_EQ(map[Key(7)], 0) << "find-or-insert zero-fills";
    std::vector<int> order;
    for (const auto& entry : map)
        order.push_back(entry.second);
    // Key order is Key(1, 2), Key(7), Key(top), giving the values 2, 0, 1. The 0 was inserted by
    // the lookup above, and the refused emplace left the top key's 1 in place.
    EXPECT_EQ(order, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(map.erase(Key(9)), 0u);
    EXPECT_EQ(map.erase(Key(7)), 1u);
}
