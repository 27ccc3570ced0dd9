/*
 * Checks the profiler's category table, its conversion from ticks to time and its list of markers.
 * The timebase and the marker list are shared by the process, so the tests restore the first and
 * keep the markers alive for the second.
 */
#include "Runtime/Misc/ProfilerCategories.h"

#include <gtest/gtest.h>

TEST(ProfilerCategories, OnlyInternalIsTranslucent)
{
    for (int32_t i = 0; i < kProfilerCategoryCount; ++i)
    {
        const ProfilerCategory* category = GetProfilerCategory(i);
        ASSERT_NE(category, nullptr) << i;
        // The colour is packed with red in the top byte and alpha in the lowest: 0x646464bf has
        // alpha 0xbf, which is 191.
        EXPECT_EQ(uint32_t(category->r) << 24 | uint32_t(category->g) << 16 | uint32_t(category->b) << 8 | category->a,
                  category->color)
            << i;
        EXPECT_EQ(category->a, i == kProfilerCategoryInternal ? 191 : 255) << category->name;
    }
    EXPECT_STREQ(GetProfilerCategoryName(0), "Render");
    EXPECT_STREQ(GetProfilerCategoryName(22), "Internal");
    EXPECT_STREQ(GetProfilerCategoryName(28), "Input");
    EXPECT_EQ(GetProfilerCategoryColor(22), 0x646464bfu);
    EXPECT_EQ(GetProfilerCategoryName(29), nullptr);
    EXPECT_EQ(GetProfilerCategoryName(-1), nullptr);
}

TEST(ProfilerCategories, ClockConversions)
{
    uint32_t numerator, denominator;
    GetProfilerTimebase(numerator, denominator);
    SetProfilerTimebase(125, 3);
    EXPECT_EQ(TicksToNanoseconds(0), 0u);
    // 24000000 * 125 / 3 is 1000000000, one second.
    EXPECT_EQ(TicksToNanoseconds(24000000), 1000000000u);
    EXPECT_DOUBLE_EQ(TicksToSeconds(24000000), 1.0);
    // A zero denominator gives 0 instead of a division by zero.
    SetProfilerTimebase(125, 0);
    EXPECT_EQ(TicksToNanoseconds(24000000), 0u);
    EXPECT_EQ(TicksToSeconds(24000000), 0.0);
    SetProfilerTimebase(numerator, denominator);
    const uint64_t before = GetProfilerTicks();
    EXPECT_GE(GetProfilerTicks(), before);
}

TEST(ProfilerCategories, MarkersJoinTheFrontOfTheStaticList)
{
    // Static, because the list still points to both markers after the test returns.
    static ProfilerMarker first, second;
    InitializeProfilerMarker(first, 18, "PlayerLoop", 0);
    InitializeProfilerMarker(second, 13, "Loading.ReadObject", 2);
    EXPECT_EQ(GetFirstProfilerMarker(), &second);
    EXPECT_EQ(second.next, &first);
    EXPECT_EQ(second.id, -1) << "no profiler registers it";
    EXPECT_EQ(second.categoryIndex, 13);
    EXPECT_EQ(GetProfiler(), nullptr);
}
