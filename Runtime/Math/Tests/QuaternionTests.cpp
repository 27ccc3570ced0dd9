/*
 * Checks quaternion products, interpolation and the building of rotations, partly by components
 * and partly by where a rotation takes a vector. AxisAngle makes the unit inputs.
 * ExpectQuaternionNear compares signed components, so it tells q from -q although both are the
 * same rotation. Slerp is tested on both sides of a dot product of 0.95, and the builders also get
 * degenerate directions.
 */
#include "Runtime/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

// This file's own names: its test program compiles as one unit.
namespace QuaternionTestsFile
{

namespace
{
void ExpectQuaternionNear(const Quaternionf& expected, const Quaternionf& actual, float eps)
{
    EXPECT_NEAR(expected.x, actual.x, eps);
    EXPECT_NEAR(expected.y, actual.y, eps);
    EXPECT_NEAR(expected.z, actual.z, eps);
    EXPECT_NEAR(expected.w, actual.w, eps);
}

// The axis may have any nonzero length, as it is normalised first. A quarter turn about +Z gives
// about (0, 0, 0.7071, 0.7071).
Quaternionf AxisAngle(const Vector3f& axis, float angle)
{
    const Vector3f a = Normalize(axis) * std::sin(angle * 0.5f);
    return Quaternionf(a.x, a.y, a.z, std::cos(angle * 0.5f));
}
}

TEST(Quaternion, ProductRotatesByTheRightFactorFirst)
{
    // Both angles are quarter turns. In the opposite order +Y would go to -X and stay there, so
    // the result tells the two orders apart.
    const Quaternionf a = AxisAngle(Vector3f(0, 0, 1), 1.5707964f);
    const Quaternionf b = AxisAngle(Vector3f(1, 0, 0), 1.5707964f);
    // b takes +Y to +Z, then a leaves +Z where it is.
    const Vector3f v = RotateVectorByQuat(a * b, Vector3f(0, 1, 0));
    EXPECT_NEAR(0.0f, v.x, 1e-6f);
    EXPECT_NEAR(0.0f, v.y, 1e-6f);
    EXPECT_NEAR(1.0f, v.z, 1e-6f);
}

TEST(Quaternion, SlerpEndsAndPaths)
{
    const Quaternionf a = AxisAngle(Vector3f(0, 1, 0), 0.2f);
    const Quaternionf b = AxisAngle(Vector3f(1, 1, 0), 2.5f);
    // The dot product is about 0.38, which keeps this pair out of the close-rotation case tested
    // below.
    ASSERT_LT(Dot(a, b), 0.95f);
    ExpectQuaternionNear(a, QuaternionSlerp(a, b, 0.0f), 1e-6f);
    ExpectQuaternionNear(b, QuaternionSlerp(a, b, 1.0f), 1e-6f);
    // Halfway along the arc has equal angles to both ends.
    const Quaternionf mid = QuaternionSlerp(a, b, 0.5f);
    EXPECT_NEAR(Dot(mid, a), Dot(mid, b), 1e-6f);
    EXPECT_NEAR(1.0f, Magnitude(mid), 1e-6f);

    // The shorter arc: -b is the same rotation, and t = 1 lands on b.
    ExpectQuaternionNear(b, QuaternionSlerp(a, -b, 1.0f), 1e-6f);
}

TEST(Quaternion, SlerpOfCloseRotationsIsNormalisedLerp)
{
    const Quaternionf a = AxisAngle(Vector3f(0, 1, 0), 0.1f);
    const Quaternionf b = AxisAngle(Vector3f(0, 1, 0), 0.3f);
    // The half angles differ by 0.1, so the dot product is cos(0.1), about 0.995.
    ASSERT_GE(Dot(a, b), 0.95f);
    // A straight lerp cuts inside the unit sphere, so it is divided by its magnitude to become a
    // rotation again.
    const Quaternionf lerp = a + (b - a) * 0.25f;
    EXPECT_EQ(lerp / Magnitude(lerp), QuaternionSlerp(a, b, 0.25f));
}

TEST(Quaternion, FromToRotation)
{
    // Opposite vectors leave the axis open, and these cases pin the choice: +X to -X turns about
    // +Y, +Z to -Z about +X. Parallel vectors of different lengths give the identity, and so does
    // a pair with a zero or very short vector.
    struct Case
    {
        Vector3f from, to;
        Quaternionf expected;
    } cases[] = {
        {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Quaternionf(0, 1, 0, 0)},
        {Vector3f(0, 0, 1), Vector3f(0, 0, -1), Quaternionf(1, 0, 0, 0)},
        {Vector3f(0, 0, 3), Vector3f(0, 0, 7), Quaternionf(0, 0, 0, 1)},
        {Vector3f(1e-6f, 0, 0), Vector3f(0, 1, 0), Quaternionf(0, 0, 0, 1)},
        {Vector3f(1, 0, 0), Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, FromToRotation(c.from, c.to));

    // A general pair, unnormalised.
    const Vector3f from(2, 0, 0), to(0, 0, 5);
    // Lengths 2 and 5 must not matter: the result still takes unit +X to unit +Z.
    const Vector3f r = RotateVectorByQuat(FromToRotation(from, to), Vector3f(1, 0, 0));
    EXPECT_NEAR(0.0f, r.x, 1e-6f);
    EXPECT_NEAR(0.0f, r.y, 1e-6f);
    EXPECT_NEAR(1.0f, r.z, 1e-6f);
}

TEST(Quaternion, LookRotation)
{
    // The nines are no valid rotation, so a component left unwritten would show.
    Quaternionf q(9, 9, 9, 9);
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(1, 0, 0), Vector3f(0, 1, 0), &q));
    // The rotation takes local +Z to the forward direction, here +X.
    const Vector3f f = RotateVectorByQuat(q, Vector3f(0, 0, 1));
    EXPECT_NEAR(1.0f, f.x, 1e-6f);
    EXPECT_NEAR(0.0f, f.z, 1e-6f);

    // Forward parallel to up: false, quaternion untouched.
    q = Quaternionf(9, 9, 9, 9);
    EXPECT_FALSE(LookRotationToQuaternion(Vector3f(0, 1, 0), Vector3f(0, 1, 0), &q));
    EXPECT_EQ(Quaternionf(9, 9, 9, 9), q);
}

}  // namespace QuaternionTestsFile
