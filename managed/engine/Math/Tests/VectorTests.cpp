/*
 * Fixes the numeric contract of the three vector types: exact threshold bits, tolerant == against
 * exact Equals, hashes, normalising, interpolation, indexing, conversions and text. Results are
 * checked with the exact Equals where a single right answer exists, and with EXPECT_FLOAT_EQ where
 * rounding may differ in the last bits. Some cases go through mrt::BoxValue, so the boxed objects
 * are held to the same equality, hash and text as the plain values.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "managed/engine/Math/Vector.h"

// This file's own names: its test program compiles as one unit.
namespace VectorTestsFile
{

using VezozEngine::Vector2;
using VezozEngine::Vector3;
using VezozEngine::Vector4;

namespace
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
}

TEST(Vector, ThresholdConstantsHaveTheirBitPatterns)
{
    EXPECT_EQ(std::bit_cast<uint32_t>(VezozEngine::VectorConstants::kNormalizeEpsilon), 0x3727C5ACu);
    EXPECT_EQ(std::bit_cast<uint32_t>(VezozEngine::VectorConstants::kEqualityEpsilon), 0x2EDBE6FEu);
    EXPECT_EQ(std::bit_cast<uint32_t>(VezozEngine::VectorConstants::kAngleEpsilon), 0x26901D7Du);
}

TEST(Vector, EqualityIsToleranceStrictlyBelowTheSquaredThreshold)
{
    // The squared distance is 2 * 2.5e-11 = 5e-11, about half the threshold.
    EXPECT_TRUE(Vector2(0, 0) == Vector2(0.000005f, 0.000005f));
    // The squared distance equals the threshold exactly in single precision.
    EXPECT_FALSE(Vector2(0, 0) == Vector2(0.00001f, 0));
    EXPECT_TRUE(Vector2(0, 0) != Vector2(0.00001f, 0));
    EXPECT_TRUE(Vector3(0, 0, 0) == Vector3(0.000005f, 0.000005f, 0));
    EXPECT_FALSE(Vector3(0, 0, 0) == Vector3(0, 0, 0.00001f));
    // The w components differ by about 1e-6, whose square of 1e-12 is far below the threshold.
    EXPECT_TRUE(Vector4(1, 2, 3, 4) == Vector4(1, 2, 3, 4.000001f));
    EXPECT_FALSE(Vector4(0, 0, 0, 0) == Vector4(0, 0, 0.00001f, 0));
}

TEST(Vector, EqualsIsExactAndCountsNaNAsEqual)
{
    const Vector2 n(kNaN, 0);
    EXPECT_TRUE(n.Equals(n));
    // With a NaN component the squared distance is NaN, and NaN < threshold is false, so n is not
    // even == to itself.
    EXPECT_FALSE(n == n);
    EXPECT_TRUE(n != n);
    EXPECT_FALSE(Vector2(0, 0).Equals(Vector2(0.000005f, 0)));
    EXPECT_TRUE(Vector3(kNaN, 1, 2).Equals(Vector3(kNaN, 1, 2)));
    EXPECT_TRUE(Vector4(0, 0, 0, kNaN).Equals(Vector4(0, 0, 0, kNaN)));

    // Boxed: only a boxed value of the same type can be equal.
    EXPECT_TRUE(Vector3(1, 2, 3).Equals(mrt::BoxValue(Vector3(1, 2, 3))));
    // Vector2 converts implicitly to Vector3(1, 2, 0), which would match; boxing keeps the type,
    // so the answer must be false.
    EXPECT_FALSE(Vector3(1, 2, 0).Equals(mrt::BoxValue(Vector2(1, 2))));
    EXPECT_FALSE(Vector2(1, 2).Equals(mrt::Ref<mrt::Object>()));
    EXPECT_TRUE(mrt::BoxValue(Vector2(kNaN, 1))->Equals(mrt::BoxValue(Vector2(kNaN, 1)).Get()));
}

TEST(Vector, HashesAreBuiltFromTheBitPatterns)
{
    // Zero and negative zero differ in the sign bit and so hash differently, although == takes the
    // two vectors as equal.
    EXPECT_NE(Vector2(0, 0).GetHashCode(), Vector2(-0.0f, 0).GetHashCode());
    EXPECT_EQ(Vector2(0, 0).GetHashCode(), 0);
    const int32_t x = std::bit_cast<int32_t>(1.0f), y = std::bit_cast<int32_t>(-2.0f), z = std::bit_cast<int32_t>(3.0f);
    // In bits x is 0x3F800000, y << 2 drops the two set bits of 0xC0000000 and gives 0, and z >> 2
    // is 0x10100000, so the hash is 0x2F900000.
    EXPECT_EQ(Vector3(1, -2, 3).GetHashCode(), x ^ (y << 2) ^ (z >> 2));
    EXPECT_EQ(mrt::BoxValue(Vector3(1, -2, 3))->GetHashCode(), Vector3(1, -2, 3).GetHashCode());
    // Arithmetic right shift copies the sign of -2.
    EXPECT_EQ(Vector4(0, 0, -2, 0).GetHashCode(), y >> 2);
}

TEST(Vector, NormalizeGivesZeroAtOrBelowTheThreshold)
{
    // The length of 1e-6 is below the 1e-5 limit, so the vector is zeroed rather than scaled up to
    // length 1.
    Vector2 tiny(0.000001f, 0);
    tiny.Normalize();
    EXPECT_TRUE(tiny.Equals(Vector2(0, 0)));
    Vector2 v(3, 4);
    v.Normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);
    // A NaN length fails the "greater than" test and so takes the zero branch too.
    EXPECT_TRUE(Vector3::Normalize(Vector3(kNaN, 0, 0)).Equals(Vector3(0, 0, 0)));
    EXPECT_TRUE(Vector3(0, 0, 0.000001f).get_normalized().Equals(Vector3::get_zero()));
    const Vector3 unit = Vector3(0, 0, 5).get_normalized();
    EXPECT_TRUE(unit.Equals(Vector3(0, 0, 1)));
}

TEST(Vector, LerpClampsTAndAngleIsZeroForAZeroVector)
{
    // An unclamped t of 1.5 would give (15, 15).
    EXPECT_TRUE(Vector2::Lerp(Vector2(0, 0), Vector2(10, 10), 1.5f).Equals(Vector2(10, 10)));
    EXPECT_TRUE(Vector2::Lerp(Vector2(0, 0), Vector2(10, 10), -1.0f).Equals(Vector2(0, 0)));
    EXPECT_TRUE(Vector3::Lerp(Vector3(0, 0, 0), Vector3(2, 4, 6), 0.5f).Equals(Vector3(1, 2, 3)));
    EXPECT_FLOAT_EQ(Vector2::Angle(Vector2(1, 0), Vector2(0, 1)), 90.0f);
    EXPECT_EQ(Vector2::Angle(Vector2(1, 0), Vector2(0, 0)), 0.0f);
    EXPECT_EQ(Vector3::Angle(Vector3(0, 0, 0), Vector3(1, 2, 3)), 0.0f);
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3(1, 0, 0), Vector3(-1, 0, 0)), 180.0f);
}

TEST(Vector, IndexersRefuseIndicesOutsideTheirComponents)
{
    Vector2 v2(1, 2);
    EXPECT_EQ(v2[1], 2.0f);
    EXPECT_THROW(v2[2], mrt::IndexOutOfRangeException::Throwable);
    // The indexer throws before there is a reference to store through, which the next line
    // confirms by finding v2 unchanged.
    EXPECT_THROW(v2[-1] = 5.0f, mrt::IndexOutOfRangeException::Throwable);
    EXPECT_TRUE(v2.Equals(Vector2(1, 2)));
    Vector3 v3(1, 2, 3);
    v3[2] = 7.0f;
    EXPECT_EQ(v3.z, 7.0f);
    EXPECT_THROW(v3[3], mrt::IndexOutOfRangeException::Throwable);
    Vector4 v4(1, 2, 3, 4);
    EXPECT_EQ(v4[3], 4.0f);
    EXPECT_THROW(v4[4], mrt::IndexOutOfRangeException::Throwable);
}

TEST(Vector, ImplicitConversionsFillAndDropComponents)
{
    const Vector3 a = Vector2(1, 2);
    EXPECT_TRUE(a.Equals(Vector3(1, 2, 0)));
    const Vector4 b = Vector2(1, 2);
    EXPECT_TRUE(b.Equals(Vector4(1, 2, 0, 0)));
    const Vector2 c = Vector3(1, 2, 3);
    EXPECT_TRUE(c.Equals(Vector2(1, 2)));
    const Vector3 d = Vector4(1, 2, 3, 4);
    EXPECT_TRUE(d.Equals(Vector3(1, 2, 3)));
}

TEST(Vector, ArithmeticAndGeometry)
{
    EXPECT_TRUE(Vector3::Cross(Vector3(1, 0, 0), Vector3(0, 1, 0)).Equals(Vector3(0, 0, 1)));
    EXPECT_EQ(Vector3::Distance(Vector3(1, 2, 3), Vector3(1, 2, 8)), 5.0f);
    EXPECT_EQ(Vector2::Distance(Vector2(0, 0), Vector2(3, 4)), 5.0f);
    // Vector by vector division works per component: 6/2 = 3 and 8/4 = 2.
    EXPECT_TRUE((Vector2(6, 8) / Vector2(2, 4)).Equals(Vector2(3, 2)));
    EXPECT_TRUE(Vector3::Min(Vector3(1, 5, 3), Vector3(2, 4, 3)).Equals(Vector3(1, 4, 3)));
    Vector3 s(1, 2, 3);
    s.Scale(Vector3(2, 2, 2));
    EXPECT_TRUE(s.Equals(Vector3(2, 4, 6)));
    // Division by zero follows the float rules and gives infinity; nothing is thrown.
    const Vector2 inf = Vector2(1, 1) / 0.0f;
    EXPECT_TRUE(std::isinf(inf.x));
}

TEST(Vector, ToStringFormatsOneDecimalPerComponent)
{
    // 2.25 is exact in binary, so this also fixes how a tie is rounded: up to 2.3.
    EXPECT_EQ(Vector2(1, 2.25f).ToString()->ToUtf8(), "(1.0, 2.3)");
    EXPECT_EQ(Vector3(1, -2, 3).ToString()->ToUtf8(), "(1.0, -2.0, 3.0)");
    EXPECT_EQ(Vector4(0, 0, 0, 1).ToString()->ToUtf8(), "(0.0, 0.0, 0.0, 1.0)");
    EXPECT_EQ(mrt::BoxValue(Vector3(1, 2, 3))->ToString()->ToUtf8(), "(1.0, 2.0, 3.0)");
}

}  // namespace VectorTestsFile
