#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "Modules/Physics2D/ContactPairPool.h"

TEST(ContactPairPool, BlocksOf255RecordsReuseFreedRecordsFirst)
{
    ContactPairPool pool(40, 8);
    std::vector<void*> records;
    for (int i = 0; i < 255; ++i)
        records.push_back(pool.Allocate());
    EXPECT_EQ(pool.GetBlockCount(), 1u);
    EXPECT_EQ(pool.GetFreeCount(0), 0);
    // Records are distinct, aligned and 40 bytes apart in taking order.
    EXPECT_EQ(std::set<void*>(records.begin(), records.end()).size(), 255u);
    for (void* r : records)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(r) % 8, 0u);
    EXPECT_EQ(static_cast<uint8_t*>(records[1]) - static_cast<uint8_t*>(records[0]), 40);

    // The 256th opens a second block.
    void* extra = pool.Allocate();
    EXPECT_EQ(pool.GetBlockCount(), 2u);
    EXPECT_EQ(pool.GetFreeCount(1), 254);

    // Freed records of the first block are taken again last-freed first once
    // the current block is full, the first block being searched from the start.
    pool.Free(records[10]);
    pool.Free(records[20]);
    EXPECT_EQ(pool.GetFreeCount(0), 2);
    for (int i = 0; i < 254; ++i)
        pool.Allocate();
    EXPECT_EQ(pool.GetFreeCount(1), 0);
    EXPECT_EQ(pool.Allocate(), records[20]);
    EXPECT_EQ(pool.Allocate(), records[10]);
    EXPECT_EQ(pool.GetBlockCount(), 2u);
    EXPECT_EQ(pool.Allocate() != nullptr, true);
    EXPECT_EQ(pool.GetBlockCount(), 3u);

    // A record of another block goes back to its own block.
    pool.Free(extra);
    EXPECT_EQ(pool.GetFreeCount(1), 1);
    pool.Free(nullptr);
    pool.Destroy();
    EXPECT_EQ(pool.GetBlockCount(), 0u);
}

TEST(ContactPairPool, OneByteRecordsStillChainTheirFreeList)
{
    ContactPairPool pool(1, 1);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    EXPECT_EQ(static_cast<uint8_t*>(b) - static_cast<uint8_t*>(a), 1);
    pool.Free(a);
    EXPECT_EQ(pool.Allocate(), a);
    EXPECT_EQ(pool.GetFreeCount(0), 253);
}
