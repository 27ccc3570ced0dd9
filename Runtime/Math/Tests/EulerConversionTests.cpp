/*
 * Checks conversion between Euler angles and quaternions in all six rotation orders, together with
 * the arctangent approximations. Angles are stored by axis, and the axis table says in which order
 * they are applied. A scalar and a vectorised conversion back to angles are run on the same
 * quaternions: they must agree away from gimbal lock, but at lock they zero different axes.
 * Results are therefore mostly judged by the rotation they rebuild, with q and -q counted as
 * equal.
 */
#include "Runtime/Math/EulerConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
const float kHalfPi = 1.5707964f;
const float kPi = 3.1415927f;

// Axes applied first, second, third for each order.
const int kAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};

// Builds a unit quaternion from the half angle: its cosine goes in w and its sine on the chosen
// axis, 0 to 2 for x to z. A quarter turn about X gives (0.7071, 0, 0, 0.7071).
Quaternionf AxisRotation(int axis, float angle)
{
    Quaternionf q(0, 0, 0, std::cos(angle * 0.5f));
    q[axis] = std::sin(angle * 0.5f);
    return q;
}

// The same rotation: q or -q.
void ExpectSameRotation(const Quaternionf& a, const Quaternionf& b, float eps)
{
    // For unit quaternions the dot product is the cosine of half the angle between the rotations,
    // so its absolute value is 1 when they match. Since a cosine is flat near 1, a tolerance of
    // 1e-6 corresponds to about 0.003 radians.
    EXPECT_NEAR(1.0f, std::fabs(Dot(a, b)), eps) << "a = (" << a.x << ", " << a.y << ", " << a.z << ", " << a.w
                                                 << ") b = (" << b.x << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

std::vector<Quaternionf> RandomUnitQuaternions(int count)
{
    // The fixed seed makes runs repeatable with a given standard library.
    std::mt19937 rng(1234);
    std::normal_distribution<float> n(0.0f, 1.0f);
    std::vector<Quaternionf> out;
    // Four independent normal components, once normalised, spread evenly over all rotations;
    // uniform components would favour some directions.
    for (int i = 0; i < count; ++i)
        out.push_back(Normalize(Quaternionf(n(rng), n(rng), n(rng), n(rng))));
    return out;
}

// The middle sine term of each order as the conversions evaluate it.
float MiddleTerm(const Quaternionf& q, int order)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    switch (order)
    {
        case 0: return x * z - y * w;
        case 1: return x * y + z * w;
        case 2: return x * y - z * w;
        case 3: return y * z + x * w;
        case 4: return y * z - x * w;
        default: return x * z + y * w;
    }
}
}

TEST(EulerConversion, EulerToQuaternionAppliesAxesInOrder)
{
    const Vector3f angles(0.4f, -1.1f, 2.3f);
    const Vector3f v(0.3f, -0.5f, 0.8f);
    for (int order = 0; order < 6; ++order)
    {
        // Turns the vector about one fixed axis after another, each step acting on the previous
        // result. The angle is picked by axis and not by step: in row 4 the first turn uses
        // angles[2], the Z angle.
        Vector3f expected = v;
        for (int step = 0; step < 3; ++step)
        {
            const int axis = kAxes[order][step];
            expected = RotateVectorByQuat(AxisRotation(axis, angles[axis]), expected);
        }
        const Vector3f actual = RotateVectorByQuat(EulerToQuaternion(angles, RotationOrder(order)), v);
        EXPECT_NEAR(expected.x, actual.x, 1e-6f) << "order " << order;
        EXPECT_NEAR(expected.y, actual.y, 1e-6f) << "order " << order;
        EXPECT_NEAR(expected.z, actual.z, 1e-6f) << "order " << order;
    }
}

TEST(EulerConversion, IdentityGivesZeroAnglesInEveryOrder)
{
    for (int order = 0; order < 6; ++order)
    {
        EXPECT_EQ(Vector3f(0, 0, 0), QuaternionToEulerScalar(Quaternionf::identity(), RotationOrder(order))) << order;
        EXPECT_EQ(Vector3f(0, 0, 0), QuaternionToEuler(Quaternionf::identity(), RotationOrder(order))) << order;
    }
}

TEST(EulerConversion, InvalidOrderGivesZeroFromTheVectorisedConversion)
{
    // Order 6 is one past the last valid value. The quaternion is not the identity, so zero angles
    // can only come from the handling of the bad order.
    EXPECT_EQ(Vector3f(0, 0, 0), QuaternionToEuler(Quaternionf(0.1f, 0.2f, 0.3f, 0.927f), RotationOrder(6)));
}

TEST(EulerConversion, QuarterTurnAboutXInOrderZXYIsGimbalLock)
{
    // X is the middle axis in this order, so a quarter turn about it puts the middle sine at its
    // limit. The other two angles must come out as exactly 0.
    const Quaternionf q(0.7071068f, 0, 0, 0.7071068f);
    EXPECT_EQ(Vector3f(kHalfPi, 0, 0), QuaternionToEulerScalar(q, kOrderZXY));
    EXPECT_EQ(Vector3f(kHalfPi, 0, 0), QuaternionToEuler(q, kOrderZXY));
}

TEST(EulerConversion, RoundTripAwayFromGimbalLock)
{
    for (const Quaternionf& q : RandomUnitQuaternions(200))
    {
        for (int order = 0; order < 6; ++order)
        {
            // Skips middle sines above 0.98, about 78.5 degrees, where the angles grow sensitive
            // to rounding and the two conversions may part.
            if (std::fabs(MiddleTerm(q, order)) > 0.49f)
                continue;
            const RotationOrder o = RotationOrder(order);
            const Vector3f scalar = QuaternionToEulerScalar(q, o);
            ExpectSameRotation(q, EulerToQuaternion(scalar, o), 1e-6f);

            // The vectorised conversion agrees to the accuracy of its
            // polynomial.
            const Vector3f fast = QuaternionToEuler(q, o);
            EXPECT_NEAR(scalar.x, fast.x, 1e-5f) << order;
            EXPECT_NEAR(scalar.y, fast.y, 1e-5f) << order;
            EXPECT_NEAR(scalar.z, fast.z, 1e-5f) << order;
        }
    }
}

TEST(EulerConversion, GimbalLockIsResolvedOnOppositeAxes)
{
    for (int order = 0; order < 6; ++order)
    {
        const int first = kAxes[order][0], middle = kAxes[order][1], third = kAxes[order][2];
        for (float middleAngle : {kHalfPi, -kHalfPi})
        {
            // At lock the first and third axes line up, so only a combination of their angles can
            // be recovered. Both start non-zero, which means that a zero in the result was put
            // there by the conversion.
            Vector3f angles;
            angles[first] = 0.5f;
            angles[middle] = middleAngle;
            angles[third] = -0.9f;
            const RotationOrder o = RotationOrder(order);
            const Quaternionf q = EulerToQuaternion(angles, o);

            const Vector3f scalar = QuaternionToEulerScalar(q, o);
            EXPECT_EQ(0.0f, scalar[first]) << order;
            // The sine is flat at a quarter turn: one rounding step of 6e-8 in it moves the angle
            // by about 3.5e-4, hence the wide tolerance.
            EXPECT_NEAR(middleAngle, scalar[middle], 1e-3f) << order;
            ExpectSameRotation(q, EulerToQuaternion(scalar, o), 1e-6f);

            const Vector3f fast = QuaternionToEuler(q, o);
            EXPECT_EQ(0.0f, fast[third]) << order;
            EXPECT_NEAR(middleAngle, fast[middle], 1e-3f) << order;
            ExpectSameRotation(q, EulerToQuaternion(fast, o), 1e-6f);
        }
    }
}

// Walks the middle angle up to a quarter turn one float step at a time and
// checks that each conversion switches to its gimbal-lock form exactly where
// its threshold is crossed: |e| >= 0.499999 for the scalar form, s^2 >=
// 0.99999595 for the vectorised one (s = 2e, evaluated from doubled products).
TEST(EulerConversion, GimbalThresholds)
{
    const RotationOrder o = kOrderXYZ;
    float previousE = 0.0f, previousS2 = 0.0f;
    bool scalarSeen = false, fastSeen = false;
    // At 1.5660 the sine is about 0.9999885, below both thresholds. They are crossed roughly 0.002
    // radians short of the quarter turn, the vectorised one slightly earlier, and the loop stops
    // once both have been seen.
    for (float b = 1.5660f; b < kHalfPi && !(scalarSeen && fastSeen); b = std::nextafter(b, 2.0f))
    {
        const Quaternionf q = EulerToQuaternion(Vector3f(0.5f, b, -0.9f), o);
        const float e = std::fabs(q.x * q.z - q.y * q.w);
        const float s = (2.0f * q.x) * q.z - (2.0f * q.y) * q.w;
        const float s2 = s * s;
        const Vector3f scalar = QuaternionToEulerScalar(q, o);
        const Vector3f fast = QuaternionToEuler(q, o);

        // Every value under the threshold must keep a non-zero X, even after the first crossing,
        // since rounding can make e dip again. The zeroed X is checked only at the first value
        // that reaches the threshold.
        if (e < 0.499999f)
            EXPECT_NE(0.0f, scalar.x) << "b = " << b;
        else if (!scalarSeen)
        {
            scalarSeen = true;
            EXPECT_LT(previousE, 0.499999f);
            EXPECT_EQ(0.0f, scalar.x);
        }
        if (s2 < 0.99999595f)
            EXPECT_NE(0.0f, fast.z) << "b = " << b;
        else if (!fastSeen)
        {
            fastSeen = true;
            EXPECT_LT(previousS2, 0.99999595f);
            EXPECT_EQ(0.0f, fast.z);
        }
        previousE = e;
        previousS2 = s2;
    }
    // Without these two checks a loop that never reached a threshold would pass.
    EXPECT_TRUE(scalarSeen);
    EXPECT_TRUE(fastSeen);
}

TEST(EulerConversion, SlightlyDenormalisedQuaternionsGiveNoNaN)
{
    // Here 2 * x * w is about 1.000009. In the two orders with X in the middle that is the sine of
    // the middle angle, and an arcsine of a value above 1 would be NaN unless the conversion
    // guards against it.
    const Quaternionf q(0.70711f, 0, 0, 0.70711f); // length just above 1
    for (int order = 0; order < 6; ++order)
    {
        const Vector3f a = QuaternionToEulerScalar(q, RotationOrder(order));
        const Vector3f b = QuaternionToEuler(q, RotationOrder(order));
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_FALSE(std::isnan(a[i])) << order;
            EXPECT_FALSE(std::isnan(b[i])) << order;
        }
    }
}

TEST(EulerConversion, FastAtan2SpecialValues)
{
    // The sign of a zero y picks pi or -pi when x is negative. With x zero the result is a quarter
    // turn with the sign of y, whichever zero x is.
    struct Case
    {
        float y, x, expected;
    } cases[] = {
        {0.0f, -1.0f, kPi},
        {-0.0f, -1.0f, -kPi},
        {1.0f, 0.0f, kHalfPi},
        {-1.0f, 0.0f, -kHalfPi},
        {0.0f, 1.0f, 0.0f},
        {5.0f, -0.0f, kHalfPi},
        {INFINITY, 1.0f, kHalfPi},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, FastAtan2(c.y, c.x)) << c.y << ", " << c.x;
    EXPECT_EQ(kHalfPi, FastAtan(INFINITY));
    EXPECT_EQ(-kHalfPi, FastAtan(-INFINITY));
    // Needs signbit because -0.0f == 0.0f would hide a lost sign.
    EXPECT_TRUE(std::signbit(FastAtan2(-0.0f, 1.0f)));
}

TEST(EulerConversion, FastAtan2IsAccurateInEveryQuadrant)
{
    float worst = 0.0f;
    for (int i = 0; i < 3600; ++i)
    {
        // The half step keeps samples off the axes and 0.05 degrees away from plus or minus pi, so
        // both functions stay on the same side of the jump there. The three radii show that only
        // the ratio of y to x matters.
        const float angle = -kPi + (2.0f * kPi) * (i + 0.5f) / 3600.0f;
        for (float radius : {1e-3f, 1.0f, 1e3f})
        {
            const float y = radius * std::sin(angle), x = radius * std::cos(angle);
            worst = std::fmax(worst, std::fabs(FastAtan2(y, x) - std::atan2(y, x)));
        }
    }
    EXPECT_LT(worst, 2e-6f);
}
