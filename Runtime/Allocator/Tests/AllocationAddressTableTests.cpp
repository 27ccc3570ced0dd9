#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <cstdint>
#include <thread>
#include <vector>

#include "Runtime/Allocator/AllocationAddressTable.h"

namespace
{
const void* At(uintptr_t address) { return reinterpret_cast<const void*>(address); }

// The table never reads the addresses it marks: any 16-byte multiples do.
// Look-ups run without a lock while writers create and give back the nodes
// around them, in the same ranges and in others that share their locks; a
// marked address must always be found and an unmarked one never.
TEST(AllocationAddressTableTest, LookUpsStayExactWhileNodesComeAndGo)
{
    AllocationAddressTable table;
    // The 32 MiB range 64 below 4 GiB, and range 0, which shares its lock.
    constexpr uintptr_t kBase = uintptr_t(64) << 25;
    constexpr uintptr_t kSameLock = 0x100000;
    // Kept marked throughout, one per level of sharing with the writers:
    // an 8 KiB leaf and a 256 KiB node of the writers' range, the range
    // itself, and the range that shares its lock.
    const uintptr_t kept[] = {kBase + 0x100000 + 0x810, kBase + 0x80000 + 0x1F020, kBase + 0x1000000 + 0x30,
                              kSameLock + 0x40};
    int64_t overhead = 0;
    for (uintptr_t a : kept)
        ASSERT_TRUE(table.Mark(At(a), overhead));
    // Never marked, next to addresses that are.
    const uintptr_t absent[] = {kBase + 0x100000 + 0x820, kBase + 0x80000 + 0x1F030, kBase + 0x1000,
                                kSameLock + 0x50};

    std::atomic<bool> stop{false};
    std::atomic<int64_t> wrong{0};
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t)
    {
        writers.emplace_back([&, t] {
            int64_t delta = 0;
            for (int round = 0; round < 3000; ++round)
            {
                // Each round fills leaves of its own and empties them again,
                // so their nodes are given back and taken anew.
                const uintptr_t first = kBase + uintptr_t(t + 1) * 0x80000 + uintptr_t(round % 7) * 0x2000;
                for (uintptr_t a = first; a < first + 0x400; a += 0x10)
                    if (!table.Mark(At(a), delta))
                        wrong.fetch_add(1);
                for (uintptr_t a = first; a < first + 0x400; a += 0x10)
                    if (!table.Unmark(At(a), delta))
                        wrong.fetch_add(1);
            }
        });
    }
    std::thread reader([&] {
        while (!stop.load(std::memory_order_relaxed))
        {
            for (uintptr_t a : kept)
                if (!table.Contains(At(a)))
                    wrong.fetch_add(1);
            for (uintptr_t a : absent)
                if (table.Contains(At(a)))
                    wrong.fetch_add(1);
            // Inside the writers' leaves: found or not, never a fault.
            (void)table.Contains(At(kBase + 0x80000 + 0x100));
        }
    });
    for (std::thread& writer : writers)
        writer.join();
    stop.store(true);
    reader.join();
    EXPECT_EQ(wrong.load(), 0);

    for (uintptr_t a : kept)
    {
        EXPECT_TRUE(table.Contains(At(a)));
        EXPECT_TRUE(table.Unmark(At(a), overhead));
        EXPECT_FALSE(table.Contains(At(a)));
    }
}

// Nodes given back serve the next marks: the overhead goes down as the last
// block of a node goes and up by the same amount when it is taken again.
TEST(AllocationAddressTableTest, GivenBackNodesAreCountedOutAndIn)
{
    AllocationAddressTable table;
    const uintptr_t a = uintptr_t(0x123) << 20;
    int64_t created = 0;
    ASSERT_TRUE(table.Mark(At(a), created));
    EXPECT_GT(created, 0);
    int64_t released = 0;
    ASSERT_TRUE(table.Unmark(At(a), released));
    EXPECT_EQ(released, -created);
    EXPECT_FALSE(table.Unmark(At(a), released));
    int64_t again = 0;
    ASSERT_TRUE(table.Mark(At(a + 0x10), again));
    EXPECT_EQ(again, created);
    EXPECT_TRUE(table.Contains(At(a + 0x10)));
    EXPECT_FALSE(table.Contains(At(a)));
}

// A look-up remembers the leaf it found; what it remembered must not outlive
// the leaf, nor the table.
TEST(AllocationAddressTableTest, RememberedLeavesAreNotTrustedOnceGivenBackOrOfAnotherTable)
{
    const uintptr_t a = (uintptr_t(0x155) << 20) + 0x130;
    // The next leaf, at the same place within it: it takes the node that a's
    // leaf gives back.
    const uintptr_t b = a + 0x2000;
    {
        AllocationAddressTable table;
        int64_t delta = 0;
        ASSERT_TRUE(table.Mark(At(a), delta));
        ASSERT_TRUE(table.Contains(At(a)));
        ASSERT_TRUE(table.Unmark(At(a), delta));
        ASSERT_TRUE(table.Mark(At(b), delta));
        EXPECT_FALSE(table.Contains(At(a)));
        EXPECT_TRUE(table.Contains(At(b)));
        ASSERT_TRUE(table.Unmark(At(b), delta));
        EXPECT_FALSE(table.Contains(At(b)));
    }
    for (int round = 0; round < 2; ++round)
    {
        // Tables made one after another in the same place: the second never
        // saw a.
        alignas(AllocationAddressTable) unsigned char place[sizeof(AllocationAddressTable)];
        auto* first = new (place) AllocationAddressTable();
        int64_t delta = 0;
        ASSERT_TRUE(first->Mark(At(a), delta));
        ASSERT_TRUE(first->Contains(At(a)));
        first->~AllocationAddressTable();
        auto* second = new (place) AllocationAddressTable();
        EXPECT_FALSE(second->Contains(At(a)));
        second->~AllocationAddressTable();
    }
}
}
