/*
 * Checks what callers may rely on from the chained, block, in-place and heap allocators, through
 * the pointers they return and their block and cursor getters. The chained tests follow one path:
 * a request is served from the current block or starts a new one linked behind it, and Reset drops
 * them all. The in-place test works in a fixed caller buffer instead, where a request that does
 * not fit gives null and leaves the cursor alone.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "Runtime/Animation/constants/RuntimeAllocators.h"

using rivorid::memory::BlockAllocator;
using rivorid::memory::ChainedAllocator;
using rivorid::memory::HeapAllocator;
using rivorid::memory::InPlaceAllocator;

namespace
{
// The end is inclusive, so a range that fills the block to its last byte passes.
bool InBlock(const ChainedAllocator::Block* block, const void* p, uint64_t size)
{
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return b >= block->dataStart && b + size <= block->dataStart + block->dataSize;
}
} // namespace

TEST(RuntimeAllocators, HeapAllocatesAlignedAndFrees)
{
    HeapAllocator heap(kMemAnimation);
    void* p = heap.Allocate(40, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    heap.Deallocate(p);
}

// 48 of 64 bytes are used, so 100 bytes need a new block, larger than the chain's block size. That
// block is then full, so the 8-byte request opens a third of the usual 64.
TEST(RuntimeAllocators, ChainedLargeRequestGetsExactBlockThenBlockSize)
{
    ChainedAllocator chain(64, kMemAnimation);
    void* a = chain.Allocate(48, 4);
    const ChainedAllocator::Block* first = chain.GetCurrentBlock();
    EXPECT_EQ(first->dataSize, 64u);
    EXPECT_TRUE(InBlock(first, a, 48));

    void* big = chain.Allocate(100, 4);
    const ChainedAllocator::Block* second = chain.GetCurrentBlock();
    EXPECT_NE(second, first);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(second->dataSize, 100u);
    EXPECT_EQ(big, second->dataStart);

    void* next = chain.Allocate(8, 4);
    const ChainedAllocator::Block* third = chain.GetCurrentBlock();
    EXPECT_EQ(second->next, third);
    EXPECT_EQ(third->dataSize, 64u);
    EXPECT_EQ(next, third->dataStart);
}

TEST(RuntimeAllocators, ChainedSizeZeroOnEmptyCreatesFirstBlock)
{
    ChainedAllocator chain(4096, kMemAnimation);
    void* p = chain.Allocate(0, 8);
    // A zero-byte request still creates a block, so the caller gets a non-null pointer and the
    // cursor does not move.
    ASSERT_NE(chain.GetFirstBlock(), nullptr);
    EXPECT_EQ(p, chain.GetFirstBlock()->dataStart);
    EXPECT_EQ(chain.GetCursor(), chain.GetFirstBlock()->dataStart);
}

TEST(RuntimeAllocators, ChainedResetStartsOverAndIsRepeatable)
{
    ChainedAllocator chain(128, kMemAnimation);
    chain.Allocate(200, 8);
    chain.Allocate(16, 8);
    chain.Reset();
    EXPECT_EQ(chain.GetFirstBlock(), nullptr);
    EXPECT_EQ(chain.GetCursor(), nullptr);
    // The second Reset runs on an already empty chain and must be harmless.
    chain.Reset();
    void* p = chain.Allocate(8, 8);
    ASSERT_NE(chain.GetFirstBlock(), nullptr);
    EXPECT_EQ(chain.GetFirstBlock(), chain.GetCurrentBlock());
    EXPECT_EQ(p, chain.GetFirstBlock()->dataStart);
}

TEST(RuntimeAllocators, ReserveHoldsAllocationsTotallingItsSize)
{
    // Sizes and alignments whose padding is counted into the reserved total.
    struct Request { uint64_t size, alignment; };
    // The running total goes 4, 32, 33, 48, 96, 98: the 16-byte request, for example, is first
    // moved from 4 to 16.
    const Request requests[] = {{4, 4}, {16, 16}, {1, 1}, {8, 8}, {48, 16}, {2, 2}};
    uint64_t total = 0;
    // The mask rounds up correctly only for power-of-two alignments.
    for (const Request& r : requests)
        total = ((total + r.alignment - 1) & ~(r.alignment - 1)) + r.size;

    for (bool hadBlock : {false, true})
    {
        ChainedAllocator chain(32, kMemAnimation);
        // Leaves a partly used 32-byte block, so Reserve must switch to a new one.
        if (hadBlock)
            chain.Allocate(3, 1);
        chain.Reserve(total);
        const ChainedAllocator::Block* reserved = chain.GetCurrentBlock();
        // The total was summed from offset 0, so it holds only if the block starts at the largest
        // alignment in the list, 16.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(reserved->dataStart) % 16, 0u);
        for (const Request& r : requests)
        {
            void* p = chain.Allocate(r.size, r.alignment);
            EXPECT_EQ(chain.GetCurrentBlock(), reserved) << "hadBlock " << hadBlock;
            EXPECT_TRUE(InBlock(reserved, p, r.size));
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % r.alignment, 0u);
        }
    }
    // Unlike a zero-byte Allocate, reserving nothing creates no block.
    ChainedAllocator empty(32, kMemAnimation);
    empty.Reserve(0);
    EXPECT_EQ(empty.GetFirstBlock(), nullptr);
}

// If the data starts only 16-aligned, reaching a multiple of 64 can cost 48 bytes, so a block of
// exactly 64 could be too small.
TEST(RuntimeAllocators, ChainedHonoursAlignmentAboveSixteen)
{
    ChainedAllocator chain(16, kMemAnimation);
    void* p = chain.Allocate(64, 64);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    EXPECT_TRUE(InBlock(chain.GetCurrentBlock(), p, 64));
}

// With block size 0 no request fits the minimum, so each block is as large as its request.
TEST(RuntimeAllocators, BlockAllocatorWithBlockSizeZeroGivesExactBlocks)
{
    BlockAllocator blocks(0, kMemAnimation);
    const uint64_t sizes[] = {24, 8, 100};
    for (uint64_t size : sizes)
    {
        void* p = blocks.Allocate(size, 8);
        EXPECT_EQ(blocks.GetCurrentBlock()->dataSize, size);
        EXPECT_EQ(p, blocks.GetCurrentBlock()->dataStart);
    }
    blocks.Reset();
    EXPECT_EQ(blocks.GetFirstBlock(), nullptr);
}

TEST(RuntimeAllocators, InPlaceFilledExactly)
{
    alignas(16) uint8_t buffer[32];
    InPlaceAllocator place(buffer, sizeof(buffer));
    EXPECT_EQ(place.Allocate(20, 4), buffer);
    EXPECT_EQ(place.Allocate(12, 4), buffer + 20);
    EXPECT_EQ(place.Allocate(1, 1), nullptr);
    EXPECT_EQ(place.GetCursor(), buffer + 32);
    // A zero-byte request still succeeds in a full buffer and returns its end.
    EXPECT_EQ(place.Allocate(0, 4), buffer + 32);
    // Cursor plus size would wrap around here, so the fit test must not be fooled by overflow.
    EXPECT_EQ(place.Allocate(UINT64_MAX, 1), nullptr);

    // Aligned requests that do not fit change nothing.
    InPlaceAllocator aligned(buffer, sizeof(buffer));
    EXPECT_EQ(aligned.Allocate(20, 16), buffer);
    EXPECT_EQ(aligned.Allocate(8, 16), nullptr) << "32 + 8 > 32";
    EXPECT_EQ(aligned.GetCursor(), buffer + 20);
    EXPECT_EQ(aligned.Allocate(8, 4), buffer + 20);

    InPlaceAllocator padded(buffer, 8);
    padded.Allocate(1, 1);
    // From cursor 1 the request moves up to 8, and 8 + 8 exceeds the 8-byte buffer.
    EXPECT_EQ(padded.Allocate(8, 8), nullptr) << "padding counts against the buffer";
    EXPECT_EQ(padded.GetCursor(), buffer + 1);
}
