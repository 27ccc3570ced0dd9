#include <cmath>

#include <gtest/gtest.h>

#include "game/foundation/core/TextFormat.h"
#include "game/foundation/core/Tests/GameTestSupport.h"

using Game::TextFormat;

TEST(TextFormat, TrimDecimalKeepsAtMostTwoDecimalsWithoutTrailingZeros)
{
    struct Case
    {
        double x;
        const char* expected;
    };
    for (Case c : {Case{5.0, "5"}, {-3.0, "-3"}, {0.0, "0"}, {10.0, "10"}, {2.5, "2.5"}, {2.05, "2.05"}, {2.001, "2"},
                   {2.996, "3"}, {-2.996, "-3"}, {0.1, "0.1"}, {0.125, "0.13"}, {-1.5, "-1.5"}, {1.25, "1.25"},
                   {1234567.0, "1,234,567"}, {1234.5, "1,234.5"}})
        EXPECT_EQ(TextFormat::TrimDecimal(c.x)->ToUtf8(), c.expected) << c.x;
}

TEST(TextFormat, TrimDecimalLeavesValuesWithoutDecimalsAlone)
{
    EXPECT_EQ(TextFormat::TrimDecimal(INFINITY)->ToUtf8(), "Infinity");
    EXPECT_EQ(TextFormat::TrimDecimal(-INFINITY)->ToUtf8(), "-Infinity");
    EXPECT_EQ(TextFormat::TrimDecimal(std::nan(""))->ToUtf8(), "NaN");
}
