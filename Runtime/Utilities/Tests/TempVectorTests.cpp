/*
 * Checks that temporary vectors and scoped blocks carry the temporary allocation label, and that a
 * scoped block can also adopt memory allocated under another label.
 */
#include "Runtime/Utilities/TempVector.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(TempVector, CarriesTempAllocAndScopedBlocksFreeThemselves)
{
    TempVector<int> values;
    for (int i = 0; i < 100; ++i)
        values.push_back(i);
    EXPECT_EQ(99, values.back());
    EXPECT_EQ(kMemTempAlloc, TempVector<int>::allocator_type::GetLabel());

    ScopedTempAllocation block(64);
    ASSERT_NE(nullptr, block.get());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block.get()) & 15);
    EXPECT_EQ(kMemTempAlloc, block.label());

    // The label must be the one the block was allocated with, because the scope frees it later.
    ScopedTempAllocation adopted(AllocateWithLabel(32, kMemUtility), kMemUtility);
    EXPECT_EQ(kMemUtility, adopted.label());
}
