/*
 * Runs one table of values through the double, float and 64-bit conversions.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "managed/ui/Utility/SaturatingToInt.h"

namespace SaturatingToIntTestsFile
{
    using VezozEngine::UI::SaturatingToInt;
    using VezozEngine::UI::SaturatingToInt64;

    TEST(SaturatingToInt, NaNGivesZeroAndOutOfRangeGivesTheEnds)
    {
        const float inf = std::numeric_limits<float>::infinity();
        const float nan = std::numeric_limits<float>::quiet_NaN();
        struct Case
        {
            double in;
            int32_t out32;
            int64_t out64;
        };
        // The values just past the 32-bit range, 2147483648 and -2147483649, saturate in 32 bits
        // but must pass unchanged in 64. The 3.9 pair shows truncation toward zero, where flooring
        // would give -4.
        const Case cases[] = {
            {nan, 0, 0},
            {inf, INT32_MAX, INT64_MAX},
            {-inf, INT32_MIN, INT64_MIN},
            {3.9, 3, 3},
            {-3.9, -3, -3},
            {2147483648.0, INT32_MAX, 2147483648LL},
            {-2147483649.0, INT32_MIN, -2147483649LL},
            {1e19, INT32_MAX, INT64_MAX},
            {-1e19, INT32_MIN, INT64_MIN},
        };
        for (const Case& c : cases)
        {
            EXPECT_EQ(SaturatingToInt(c.in), c.out32) << c.in;
            // Narrowing to float rounds -2147483649 to -2147483648, which is INT32_MIN itself, so
            // the expected result still holds.
            EXPECT_EQ(SaturatingToInt(static_cast<float>(c.in)), c.out32) << c.in;
            EXPECT_EQ(SaturatingToInt64(c.in), c.out64) << c.in;
        }
    }
}
