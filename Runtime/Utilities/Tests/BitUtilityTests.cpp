/*
 * Checks the bit helpers on arrays of 32-bit words, where bulk operations round the bit count up
 * to whole words.
 */
#include "Runtime/Utilities/BitUtility.h"

#include <gtest/gtest.h>

TEST(BitUtility, WordCount)
{
    const size_t cases[][2] = { { 0, 0 }, { 1, 1 }, { 32, 1 }, { 33, 2 }, { 64, 2 }, { 65, 3 } };
    for (const auto& c : cases)
        EXPECT_EQ(c[1], BitsToWordCount(c[0])) << c[0];
}

TEST(BitUtility, ClearCopyAndNot)
{
    uint32_t words[3] = { 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu };
    // 40 bits round up to two words, so bits 40 to 63 are cleared as well and the third word
    // stays.
    ClearBits(words, 40);  // two words
    EXPECT_EQ(0u, words[0]);
    EXPECT_EQ(0u, words[1]);
    EXPECT_EQ(0xFFFFFFFFu, words[2]);

    const uint32_t source[2] = { 0x12345678u, 0x9ABCDEF0u };
    uint32_t copy[3] = { 0, 0, 7 };
    CopyBits(source, 33, copy);
    EXPECT_EQ(0x12345678u, copy[0]);
    EXPECT_EQ(0x9ABCDEF0u, copy[1]);
    EXPECT_EQ(7u, copy[2]);

    const uint32_t mask[2] = { 0x0000FFFFu, 0x80000000u };
    uint32_t target[2] = { 0x12345678u, 0xFFFFFFFFu };
    // Clears the target bits that are set in the mask: 0x12345678 without 0x0000FFFF leaves
    // 0x12340000.
    AndNotBits(mask, 64, target);
    EXPECT_EQ(0x12340000u, target[0]);
    EXPECT_EQ(0x7FFFFFFFu, target[1]);

    SetBit(target, 0);
    EXPECT_TRUE(IsBitSet(target, 0));
    ClearBit(target, 63);
    EXPECT_FALSE(IsBitSet(target, 63));
}
