/*
 * Checks that copies of a 64-byte-aligned buffer own separate memory but keep the source's label,
 * capacity, size and user word.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Utilities/AlignedByteBuffer.h"

TEST(AlignedByteBuffer, CopyTakesLabelCapacitySizeAndWordAndCopiesUsedBytes)
{
    AlignedByteBuffer source(kMemGfxDevice);
    // Capacity 200 against size 5 shows that a copy takes the capacity and does not shrink to the
    // used bytes.
    source.Reserve(200);
    source.Resize(5);
    std::memcpy(source.data(), "abcde", 5);
    source.SetUserWord(0x1234);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(source.data()) % 64, 0u);

    AlignedByteBuffer copy(source);
    EXPECT_NE(copy.data(), source.data());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy.data()) % 64, 0u);
    EXPECT_EQ(copy.GetMemoryLabel(), kMemGfxDevice);
    EXPECT_EQ(copy.capacity(), 200u);
    EXPECT_EQ(copy.size(), 5u);
    EXPECT_EQ(copy.GetUserWord(), 0x1234u);
    EXPECT_EQ(std::memcmp(copy.data(), "abcde", 5), 0);

    AlignedByteBuffer empty;
    copy = empty;
    EXPECT_EQ(copy.data(), nullptr);
    EXPECT_EQ(copy.capacity(), 0u);
    // The reference makes this a self-assignment, here on a buffer without memory.
    AlignedByteBuffer& alias = copy;
    copy = alias;
    source.Release();
    EXPECT_EQ(source.data(), nullptr);
    EXPECT_EQ(source.size(), 0u);
}
