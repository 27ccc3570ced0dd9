/*
 * Checks a buffer that grows by adding fixed-size blocks, so bytes already written never move.
 * Data enters through the append calls or through a write range that the caller fills and commits,
 * and ToString joins the blocks.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Utilities/BlockBuffer.h"

namespace
{
    std::string S(const core::string& s) { return std::string(s.c_str(), s.size()); }
}

TEST(BlockBuffer, AppendSpansBlocksWithoutMovingThem)
{
    BlockBuffer b(4, kMemString);
    BlockBuffer::Append(b, "ab", 2);
    ASSERT_EQ(1u, b.blocks.size());
    char* firstBlock = b.blocks[0].data;

    // With blocks of 4 the text lies as "abcd", "efgh", "ijk". The committed length of 8 covers
    // the two full blocks, and Size adds the 3 bytes of the last one.
    BlockBuffer::Append(b, "cdefghij", 8);
    BlockBuffer::AppendCString(b, "k");
    BlockBuffer::AppendCString(b, "");
    BlockBuffer::Append(b, "zz", 0);

    EXPECT_EQ(firstBlock, b.blocks[0].data);
    ASSERT_EQ(3u, b.blocks.size());
    EXPECT_EQ(4u, b.blocks[0].used);
    EXPECT_EQ(4u, b.blocks[1].used);
    EXPECT_EQ(3u, b.blocks[2].used);
    EXPECT_EQ(8u, b.committedLength);
    EXPECT_EQ(11u, b.Size());
    EXPECT_EQ("abcdefghijk", S(BlockBuffer::ToString(b)));
}

TEST(BlockBuffer, CallerWritesThroughTheRangeAndCommitsItsPosition)
{
    BlockBuffer b(8, kMemString);
    char* end = nullptr;
    char* p = BlockBuffer::NextWriteRange(b, end, true);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(8, end - p);
    std::memcpy(p, "xyz", 3);
    char* position = p + 3;
    // The position goes in as the end of the written bytes, which commits 3, and comes back as the
    // end of the new range.
    char* again = BlockBuffer::NextWriteRange(b, position, false);
    EXPECT_EQ(p + 3, again);  // the rest of the same block
    EXPECT_EQ(p + 8, position);
    EXPECT_EQ(3u, b.Size());

    BlockBuffer::Destroy(b);
    EXPECT_EQ(0u, b.blocks.size());
    EXPECT_EQ(0u, b.Size());
    BlockBuffer::Append(b, "ok", 2);  // usable again after Destroy
    EXPECT_EQ("ok", S(BlockBuffer::ToString(b)));
}

TEST(BlockBuffer, ZeroBlockSizeStillMakesProgress)
{
    BlockBuffer b(0, kMemString);
    BlockBuffer::Append(b, "abc", 3);
    EXPECT_EQ("abc", S(BlockBuffer::ToString(b)));
}
