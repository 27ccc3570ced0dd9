/*
 * Checks quaternion equality, normalising, Euler wrapping and products, then matrix storage,
 * transforms and equality. The two engine calls used here are replaced by fakes that take their
 * arguments and results through pointers, and each is registered in the test that needs it, before
 * the call. Results that pass through a square root or a change of units are compared with a
 * tolerance, the others exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "managed/engine/Math/Quaternion.h"

// This file's own names: its test program compiles as one unit.
namespace QuaternionTestsFile
{

using VezozEngine::Matrix4x4;
using VezozEngine::Quaternion;
using VezozEngine::Vector3;
using VezozEngine::Vector4;

namespace
{
    // The engine's Euler query, answering what the test sets.
    Vector3 s_EulerRadians;
    void FakeToEulerRad(void*, void* out) { *static_cast<Vector3*>(out) = s_EulerRadians; }
    // Negates the vector part and keeps w, with no division by the length, so the expected result
    // is exact. The input is copied first, so in and out may be the same address.
    void FakeInverse(void* in, void* out)
    {
        const Quaternion q = *static_cast<Quaternion*>(in);
        *static_cast<Quaternion*>(out) = Quaternion(-q.x, -q.y, -q.z, q.w);
    }
}

TEST(Quaternion, NegatedQuaternionsCompareUnequalAndTheDotThresholdIsStrict)
{
    const Quaternion q = Quaternion::Normalize(Quaternion(0.1f, 0.2f, 0.3f, 0.9f));
    EXPECT_TRUE(q == q);
    // The dot of a unit quaternion with its negative is -1, far below the threshold.
    EXPECT_FALSE(q == Quaternion(-q.x, -q.y, -q.z, -q.w));
    EXPECT_FALSE(Quaternion::IsEqualUsingDot(0.999999f));
    EXPECT_TRUE(Quaternion::IsEqualUsingDot(0.9999995f));
}

TEST(Quaternion, EqualsIsExactWithNaNEqualToNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Quaternion q(nan, 0, 0, 1);
    // Equals accepts matching NaNs, while operator== fails because the dot itself is NaN.
    EXPECT_TRUE(q.Equals(q));
    EXPECT_FALSE(q == q);
    EXPECT_TRUE(Quaternion(0, 0, 0, 1).Equals(mrt::BoxValue(Quaternion::get_identity())));
    // The same four floats boxed as another type are not equal.
    EXPECT_FALSE(Quaternion(0, 0, 0, 1).Equals(mrt::BoxValue(Vector4(0, 0, 0, 1))));
}

TEST(Quaternion, NormalizeOfZeroIsTheIdentity)
{
    EXPECT_TRUE(Quaternion::Normalize(Quaternion(0, 0, 0, 0)).Equals(Quaternion::get_identity()));
    // The length is 2, so each component is halved and w becomes exactly 1.
    Quaternion q(0, 0, 0, 2);
    q.Normalize();
    EXPECT_TRUE(q.Equals(Quaternion(0, 0, 0, 1)));
}

TEST(Quaternion, MakePositiveWrapsOnlyBeyondATenThousandthRadian)
{
    // -1 gains 360, 360 loses 360, and -0.00001 is too close to zero to be moved.
    const Vector3 r = Quaternion::Internal_MakePositive(Vector3(-1.0f, 360.0f, -0.00001f));
    EXPECT_EQ(r.x, 359.0f);
    EXPECT_EQ(r.y, 0.0f);
    EXPECT_EQ(r.z, -0.00001f);
    // Values exactly on either limit stay as they are, since the comparisons are strict; -0.0058
    // is just past it and becomes 359.9942.
    const Vector3 edges = Quaternion::Internal_MakePositive(Vector3(-0.005729578f, 359.99426f, -0.0058f));
    EXPECT_EQ(edges.x, -0.005729578f);
    EXPECT_EQ(edges.y, 359.99426f);
    EXPECT_FLOAT_EQ(edges.z, 359.9942f);
}

TEST(Quaternion, EulerAnglesConvertTheEngineRadiansAndWrap)
{
    mrt::RegisterInternalCall("VezozEngine.Quaternion::Internal_ToEulerRad_Injected", &FakeToEulerRad);
    // One degree is 1 / 57.29578 radian, so x stands for -1 degree and wraps to 359, while pi on z
    // becomes 180.
    s_EulerRadians = Vector3(-1.0f / 57.29578f, 0.0f, 3.14159274f);
    const Vector3 e = Quaternion::get_identity().get_eulerAngles();
    EXPECT_NEAR(e.x, 359.0f, 1e-3f);
    EXPECT_EQ(e.y, 0.0f);
    EXPECT_NEAR(e.z, 180.0f, 1e-3f);
}

TEST(Quaternion, InverseGoesThroughTheInternalCall)
{
    mrt::RegisterInternalCall("VezozEngine.Quaternion::Inverse_Injected", &FakeInverse);
    EXPECT_TRUE(Quaternion::Inverse(Quaternion(1, 2, 3, 4)).Equals(Quaternion(-1, -2, -3, 4)));
}

TEST(Quaternion, ProductAndRotationOfAPoint)
{
    // A quaternion holds the sine and cosine of half the angle, and for 45 degrees both are the
    // square root of 0.5.
    const float h = std::sqrt(0.5f);
    const Quaternion turnZ(0, 0, h, h); // 90 degrees about z
    const Vector3 p = turnZ * Vector3(1, 0, 0);
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 1.0f, 1e-6f);
    const Quaternion half = turnZ * turnZ;
    // z is h * h + h * h = 1 and w is h * h - h * h = 0: two quarter turns make a half turn.
    EXPECT_NEAR(half.z, 1.0f, 1e-6f);
    EXPECT_NEAR(half.w, 0.0f, 1e-6f);
    EXPECT_TRUE((Quaternion::get_identity() * Vector3(1, 2, 3)).Equals(Vector3(1, 2, 3)));
}

TEST(Matrix4x4, StorageIsColumnMajorAndIndicesAreChecked)
{
    Matrix4x4 m = Matrix4x4::get_zero();
    // Each element holds its own index, so a value read back tells which float was reached: row 1,
    // column 2 is 1 + 2 * 4 = 9.
    for (int i = 0; i < 16; ++i)
        m.Set(i, static_cast<float>(i));
    EXPECT_EQ(m(1, 2), 9.0f);
    EXPECT_EQ(m.m12, 9.0f);
    EXPECT_THROW(m[16], mrt::IndexOutOfRangeException::Throwable);
    EXPECT_THROW(m.Set(-1, 1.0f), mrt::IndexOutOfRangeException::Throwable);
    EXPECT_THROW(m.GetColumn(4), mrt::IndexOutOfRangeException::Throwable);
    // Column 1 begins at float 4.
    EXPECT_TRUE(m.GetColumn(1).Equals(Vector4(4, 5, 6, 7)));
    EXPECT_EQ(m[15], 15.0f);
}

TEST(Matrix4x4, ProductsAndPointTransformsAgreeForAffineMatrices)
{
    Matrix4x4 a = Matrix4x4::get_identity();
    a.m03 = 1.0f; // translate x
    a.m11 = 2.0f; // scale y
    Matrix4x4 b = Matrix4x4::get_identity();
    b.m00 = 0.0f;
    b.m01 = -1.0f;
    b.m10 = 1.0f;
    b.m11 = 0.0f; // 90 degrees about z
    // The right-hand matrix acts first: b takes (1, 2, 3) to (-2, 1, 3), then a doubles y and adds
    // 1 to x, giving (-1, 2, 3).
    const Matrix4x4 ab = a * b;
    const Vector3 p(1, 2, 3);
    const Vector3 direct = a.MultiplyPoint3x4(b.MultiplyPoint3x4(p));
    EXPECT_TRUE(ab.MultiplyPoint3x4(p).Equals(direct));
    EXPECT_TRUE(ab.MultiplyPoint(p).Equals(direct));
    // b turns x into y and a doubles it; the translation by 1 must not appear.
    EXPECT_TRUE(ab.MultiplyVector(Vector3(1, 0, 0)).Equals(Vector3(0, 2, 0)));
    EXPECT_TRUE((Matrix4x4::get_identity() * ab).Equals(ab));

    Matrix4x4 projective = Matrix4x4::get_identity();
    // The bottom row now makes w equal to z, so (2, 4, 2) is divided by 2.
    projective.m32 = 1.0f;
    projective.m33 = 0.0f;
    EXPECT_TRUE(projective.MultiplyPoint(Vector3(2, 4, 2)).Equals(Vector3(1, 2, 1)));
}

TEST(Matrix4x4, EqualsComparesColumnsExactly)
{
    Matrix4x4 m = Matrix4x4::get_identity();
    EXPECT_TRUE(m.Equals(mrt::BoxValue(Matrix4x4::get_identity())));
    // Both copies hold a NaN here and must still be equal, so only the change to m00 separates
    // them.
    m.m23 = std::numeric_limits<float>::quiet_NaN();
    Matrix4x4 n = m;
    EXPECT_TRUE(m.Equals(n));
    n.m00 = 2.0f;
    EXPECT_FALSE(m.Equals(n));
    // A boxed matrix has to give the same hash as the plain value.
    EXPECT_EQ(Matrix4x4::get_identity().GetHashCode(), mrt::BoxValue(Matrix4x4::get_identity())->GetHashCode());
}

}  // namespace QuaternionTestsFile
