/*
 * Drives RingBufferBlockAllocator through size rounding, out-of-order release and wrap-around.
 * Each case builds its own ring and judges it from outside, by the offset of the returned address
 * and by the header in front of the block. The head is the newest block and the tail the oldest
 * one not yet reclaimed, so the order of Allocate, Release and the query calls decides what each
 * check sees.
 */
#include <gtest/gtest.h>

#include "Runtime/Graphics/RingBufferBlockAllocator.h"

// This file's own names: its test program compiles as one unit.
namespace RingBufferBlockAllocatorTestsFile
{

namespace
{
uint32_t OffsetIn(const RingBufferBlockAllocator& ring, const void* block)
{
    return uint32_t(static_cast<const uint8_t*>(block) - ring.GetBuffer());
}
// Steps back the 8 header bytes that precede the payload, so it is valid only for an address that
// Allocate returned.
const RingBufferBlockAllocator::BlockHeader* HeaderOf(const void* block)
{
    return reinterpret_cast<const RingBufferBlockAllocator::BlockHeader*>(static_cast<const uint8_t*>(block) - 8);
}
}

TEST(RingBufferBlockAllocator, BlockSizesCountTheHeaderAndRoundToFour)
{
    // The block size is the request plus 8, rounded up to a multiple of four: 5 gives 13 and so
    // 16, while 0 still costs a bare header of 8.
    const struct { uint32_t request; uint32_t blockSize; } cases[] = {{0, 8}, {1, 12}, {4, 12}, {5, 16}, {100, 108}};
    for (const auto& c : cases)
    {
        RingBufferBlockAllocator ring;
        ring.Init(256, kMemGfxDevice);
        void* block = ring.Allocate(c.request);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(OffsetIn(ring, block), 8u);
        EXPECT_EQ(HeaderOf(block)->magic, 0xABCD);
        EXPECT_EQ(HeaderOf(block)->size, c.blockSize) << c.request;
        ring.Release(block);
        EXPECT_TRUE(ring.IsEmpty());
        ring.Destroy();
    }
    RingBufferBlockAllocator odd;
    // The capacity is rounded up too, from 101 to 104. A request of 96 plus its header then fills
    // the ring exactly.
    odd.Init(101, kMemGfxDevice);
    EXPECT_EQ(odd.GetSize(), 104u);
    EXPECT_EQ(odd.Allocate(97), nullptr) << "105 bytes do not fit 104";
    EXPECT_NE(odd.Allocate(96), nullptr);
}

TEST(RingBufferBlockAllocator, ReclaimsOnlyFromTheOldestReleasedBlocks)
{
    RingBufferBlockAllocator ring;
    ring.Init(64, kMemGfxDevice);
    void* a = ring.Allocate(20);  // 28 bytes at 0
    void* b = ring.Allocate(20);  // 28 bytes at 28
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(ring.Allocate(20), nullptr) << "8 bytes left";

    ring.Release(b);
    EXPECT_FALSE(ring.IsEmpty()) << "the newest released while the oldest is held reclaims nothing";
    EXPECT_EQ(ring.Allocate(20), nullptr);
    EXPECT_EQ(ring.GetTail(), HeaderOf(a));

    ring.Release(a);
    EXPECT_TRUE(ring.IsEmpty()) << "releasing the oldest reclaims both";
    void* c = ring.Allocate(20);
    EXPECT_EQ(OffsetIn(ring, c), 8u) << "an empty ring starts again at offset 0";
    ring.Release(c);
}

TEST(RingBufferBlockAllocator, ABlockThatOnlyFitsAtTheStartWrapsAndMarksThePreviousNewest)
{
    RingBufferBlockAllocator ring;
    ring.Init(64, kMemGfxDevice);
    void* a = ring.Allocate(12);  // 20 at 0
    void* b = ring.Allocate(12);  // 20 at 20
    void* c = ring.Allocate(12);  // 20 at 40; 4 left at the end
    ASSERT_NE(c, nullptr);
    // Frees bytes 0 to 20. With only 4 bytes left at the end, the 16-byte block d has to go to the
    // start.
    ring.Release(a);
    void* d = ring.Allocate(8);   // 16 bytes: only the 20 at the start are free
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(OffsetIn(ring, d), 8u);
    EXPECT_EQ(HeaderOf(c)->wraps, 1);
    EXPECT_EQ(HeaderOf(b)->wraps, 0);
    EXPECT_EQ(ring.GetHead(), HeaderOf(d));
    EXPECT_EQ(ring.GetTail(), HeaderOf(b));

    // The live blocks wrap: new blocks go between the head's end and the tail.
    EXPECT_EQ(ring.Allocate(4), nullptr) << "12 bytes needed, 4 free before the tail";
    ring.Release(b);
    ring.Release(c);
    EXPECT_EQ(ring.GetTail(), HeaderOf(b)) << "reclaim happens on the next call";
    // This query is the call that reclaims: it drops b, then c, whose wrap mark sends the tail to
    // offset 0. Reading the tail before and after it shows the difference.
    EXPECT_FALSE(ring.IsEmpty());
    EXPECT_EQ(ring.GetTail(), HeaderOf(d)) << "the wrapping block moves the tail to the start";
    ring.Release(d);
    EXPECT_TRUE(ring.IsEmpty());
}

}  // namespace RingBufferBlockAllocatorTestsFile
