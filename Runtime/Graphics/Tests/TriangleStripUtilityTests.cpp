/*
 * Runs a table of short strips through the counting, writing and appending functions and compares
 * each result with a triangle list written out by hand, for 32-bit and 16-bit indices.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Graphics/TriangleStripUtility.h"

// This file's own names: its test program compiles as one unit.
namespace TriangleStripUtilityTestsFile
{

TEST(TriangleStripUtility, StripsBecomeTrianglesWithDegeneratesDroppedAndOddOnesSwapped)
{
    const struct { std::vector<uint32_t> strip; std::vector<uint32_t> triangles; } cases[] = {
        {{0, 1}, {}},
        {{4, 5, 6}, {4, 5, 6}},
        {{0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        // Parity is the strip position: the first triangle is degenerate.
        {{0, 0, 1, 2}, {1, 0, 2}},
        {{0, 1, 2, 2, 3, 4}, {0, 1, 2, 3, 2, 4}},
    };
    for (const auto& c : cases)
    {
        const uint32_t n = uint32_t(c.strip.size());
        std::vector<uint16_t> strip16(c.strip.begin(), c.strip.end());
        EXPECT_EQ(CountStripTriangles32(c.strip.data(), n) * 3, c.triangles.size());
        EXPECT_EQ(CountStripTriangles16(strip16.data(), n) * 3, c.triangles.size());
        // One spare element, 99, sits after the expected triangles to show where the writer stops.
        // It also gives the strip {0, 1}, which has no triangles, a real buffer to point at.
        std::vector<uint32_t> out(c.triangles.size() + 1, 99);
        StripToTriangles32(c.strip.data(), n, out.data());
        EXPECT_EQ(std::vector<uint32_t>(out.begin(), out.end() - 1), c.triangles);
        EXPECT_EQ(out.back(), 99u) << "nothing written past the triangles";

        dynamic_array<uint32_t> appended(kMemTempAlloc);
        // The array starts with 100 to 105, so the test shows that appending keeps earlier
        // contents and begins at index 6.
        for (uint32_t i = 0; i < 6; ++i)
            appended.push_back(100 + i);
        AppendStripTriangles16(strip16.data(), n, appended);
        ASSERT_EQ(appended.size(), 6 + c.triangles.size());
        for (uint32_t i = 0; i < 6; ++i)
            EXPECT_EQ(appended[i], 100 + i);
        EXPECT_EQ(std::vector<uint32_t>(appended.begin() + 6, appended.end()), c.triangles);
    }
}

}  // namespace TriangleStripUtilityTestsFile
