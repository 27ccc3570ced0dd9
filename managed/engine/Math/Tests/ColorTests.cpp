/*
 * Checks colour conversion between floats and bytes, interpolation, equality and hashing, and how
 * a CombineInstance stores its mesh. Out-of-range and NaN channels come first, since a plain cast
 * of them to a byte would be undefined. Exact expectations pin truncation where rounding would
 * give one more.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>

#include "managed/engine/Math/Color.h"
#include "managed/engine/Object.h"

// This file's own names: its test program compiles as one unit.
namespace ColorTestsFile
{

using VezozEngine::Color;
using VezozEngine::Color32;

TEST(Color32, FromColorClampsTruncatesAndMapsNaNToZero)
{
    // Half of 255 is 127.5, which truncates to 127; 1.2 and -0.5 are clamped to the ends first.
    const Color32 c = Color(1.2f, -0.5f, 0.5f, 1.0f);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 0);
    EXPECT_EQ(c.b, 127);
    EXPECT_EQ(c.a, 255);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 0.999 * 255 is about 254.7, so anything below full stays under 255.
    const Color32 n = Color(nan, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 0.999f);
    EXPECT_EQ(n.r, 0);
    EXPECT_EQ(n.g, 255);
    EXPECT_EQ(n.b, 0);
    EXPECT_EQ(n.a, 254);
}

TEST(Color32, RoundTripsEveryByteAndKeepsRInTheLowestByte)
{
    // Truncation would lose one wherever v / 255 * 255 came out just under v, so every byte value
    // is tried.
    for (int v = 0; v < 256; ++v)
    {
        const Color32 back = static_cast<Color>(Color32(uint8_t(v), uint8_t(v), uint8_t(v), uint8_t(v)));
        ASSERT_EQ(back.r, v);
        ASSERT_EQ(back.a, v);
    }
    const Color32 c(1, 2, 3, 4);
    uint32_t word;
    // Reads the four bytes as one word; r is the lowest byte on a little-endian machine.
    std::memcpy(&word, &c, 4);
    EXPECT_EQ(word, 0x04030201u);
}

TEST(Color32, LerpTruncatesTowardZero)
{
    const Color32 mid = Color32::Lerp(Color32(0, 0, 0, 0), Color32(255, 255, 255, 255), 0.5f);
    EXPECT_EQ(mid.r, 127);
    EXPECT_EQ(mid.a, 127);
    // A factor of 2 is clamped to 1 and gives the end colour.
    const Color32 down = Color32::Lerp(Color32(255, 0, 0, 0), Color32(0, 0, 0, 0), 2.0f);
    EXPECT_EQ(down.r, 0);
    // A NaN factor gives 0, which is neither of the ends 10 and 20.
    const Color32 nan = Color32::Lerp(Color32(10, 0, 0, 0), Color32(20, 0, 0, 0), std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(nan.r, 0);
}

TEST(Color, LerpClampsAndEqualityIsTolerantWhileEqualsIsExact)
{
    EXPECT_TRUE(Color::Lerp(Color::get_black(), Color::get_white(), 2.0f).Equals(Color::get_white()));
    const Color a(0.5f, 0.5f, 0.5f, 1.0f);
    const Color b(0.5f, 0.5f, 0.5000001f, 1.0f);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a.Equals(b));
    EXPECT_TRUE(a.Equals(mrt::BoxValue(a)));
    // Comparing bits makes a change in the last place of the constant fail.
    EXPECT_EQ(std::bit_cast<uint32_t>(Color::get_yellow().g), 0x3F6BEBECu);
    EXPECT_EQ(std::bit_cast<uint32_t>(Color::get_yellow().b), 0x3C808081u);
    EXPECT_EQ(a.GetHashCode(), static_cast<VezozEngine::Vector4>(a).GetHashCode());
    EXPECT_EQ(Color(1, 2, 3).a, 1.0f);
}

TEST(CombineInstance, MeshOfADestroyedOrMissingPeerStoresZero)
{
    VezozEngine::CombineInstance record{};
    // Starts from 5 so that the 0 below can only have come from set_mesh; the null case repeats
    // this.
    record.m_MeshInstanceID = 5;
    record.set_mesh(mrt::New<VezozEngine::Object>()); // no native object
    EXPECT_EQ(record.m_MeshInstanceID, 0);
    record.m_MeshInstanceID = 5;
    record.set_mesh(nullptr);
    EXPECT_EQ(record.m_MeshInstanceID, 0);
}

}  // namespace ColorTestsFile
