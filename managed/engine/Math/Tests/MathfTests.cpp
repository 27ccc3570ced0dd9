/*
 * Pins the numeric edge cases of Mathf: constants to the bit, rounding, clamping, angle wrapping
 * and damping. Exact comparison is used where the result must be that very float, and inequalities
 * where only the direction of movement matters. SmoothDamp reads and writes its velocity argument,
 * so each separate run needs a velocity of its own or a reset.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "managed/engine/Math/Mathf.h"

// This file's own names: its test program compiles as one unit.
namespace MathfTestsFile
{

using VezozEngine::Mathf;

TEST(Mathf, EpsilonIsTheSmallestNormalFloatBecauseFlushToZeroIsSet)
{
    EXPECT_EQ(std::bit_cast<uint32_t>(Mathf::Epsilon), 0x00800000u);
    EXPECT_EQ(std::bit_cast<uint32_t>(Mathf::Deg2Rad), 0x3C8EFA35u);
    EXPECT_EQ(std::bit_cast<uint32_t>(Mathf::Rad2Deg), 0x42652EE1u);
}

TEST(Mathf, ApproximatelyUsesTheLargerOfRelativeAndEpsilonTolerance)
{
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0000001f));
    // Near zero a relative tolerance shrinks to nothing, so a fixed floor takes over; this pair
    // places it between 5e-38 and 1e-37.
    EXPECT_TRUE(Mathf::Approximately(0.0f, 5e-38f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-37f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
}

TEST(Mathf, RoundingGoesHalfToEvenAndSaturates)
{
    // One input with its expected results from Round and RoundToInt, which have to agree.
    struct Case
    {
        float in;
        float round;
        int32_t toInt;
    };
    const Case cases[] = {{2.5f, 2.0f, 2}, {3.5f, 4.0f, 4}, {-2.5f, -2.0f, -2}, {-3.5f, -4.0f, -4},
                          {0.5f, 0.0f, 0},  {1.4f, 1.0f, 1}, {-1.6f, -2.0f, -2}, {1.5f, 2.0f, 2}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(Mathf::Round(c.in), c.round) << c.in;
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.toInt) << c.in;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(Mathf::RoundToInt(nan), 0);
    // 3e9 is above the largest 32-bit value, 2147483647, so the result stops there; NaN gives 0.
    EXPECT_EQ(Mathf::RoundToInt(3e9f), INT32_MAX);
    EXPECT_EQ(Mathf::RoundToInt(-3e9f), INT32_MIN);
    EXPECT_EQ(Mathf::CeilToInt(inf), INT32_MAX);
    EXPECT_EQ(Mathf::FloorToInt(-inf), INT32_MIN);
    EXPECT_EQ(Mathf::FloorToInt(nan), 0);
    EXPECT_EQ(Mathf::CeilToInt(-1.5f), -1);
    EXPECT_EQ(Mathf::FloorToInt(-1.5f), -2);
}

TEST(Mathf, ClampTestsTheMinimumFirstAndAbsKeepsTheMostNegativeInt)
{
    // The bounds are the wrong way round: 5 is below the minimum 10, so 10 is returned although it
    // exceeds the maximum 0.
    EXPECT_EQ(Mathf::Clamp(5.0f, 10.0f, 0.0f), 10.0f);
    EXPECT_EQ(Mathf::Clamp(5, 10, 0), 10);
    // The positive counterpart, 2147483648, does not fit in 32 bits, so the value comes back
    // unchanged.
    EXPECT_EQ(Mathf::Abs(INT32_MIN), INT32_MIN);
    EXPECT_EQ(Mathf::Abs(-7), 7);
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    // Zero of either sign counts as positive, but NaN ends up on the negative side.
    EXPECT_EQ(Mathf::Sign(std::numeric_limits<float>::quiet_NaN()), -1.0f);
    EXPECT_EQ(Mathf::Min(std::numeric_limits<float>::quiet_NaN(), 2.0f), 2.0f);
    // Equal ends leave no range to divide by, and the answer is 0 whatever the value.
    EXPECT_EQ(Mathf::InverseLerp(3.0f, 3.0f, 7.0f), 0.0f);
    EXPECT_EQ(Mathf::Lerp(0.0f, 10.0f, 2.0f), 10.0f);
    EXPECT_TRUE(std::signbit(Mathf::Log(1.0f, 10.0f)) == false);
}

TEST(Mathf, MinOfAnArrayIsZeroWhenEmptyElseTheSmallest)
{
    EXPECT_EQ(Mathf::Min(mrt::Array<float>::New(0)), 0.0f);
    auto values = mrt::Array<float>::New(4);
    (*values)[0] = 3.0f;
    (*values)[1] = -2.0f;
    (*values)[2] = 5.0f;
    (*values)[3] = -2.5f;
    EXPECT_EQ(Mathf::Min(values), -2.5f);
}

TEST(Mathf, DeltaAngleLiesInMinus180To180)
{
    // A turn of 190 is more than half a circle, so it becomes 190 - 360 = -170; exactly 180 stays
    // positive.
    EXPECT_EQ(Mathf::DeltaAngle(0.0f, 190.0f), -170.0f);
    EXPECT_EQ(Mathf::DeltaAngle(0.0f, 180.0f), 180.0f);
    EXPECT_EQ(Mathf::DeltaAngle(10.0f, -350.0f), 0.0f);
    EXPECT_EQ(Mathf::Repeat(-1.0f, 360.0f), 359.0f);
}

TEST(Mathf, SmoothDampWithZeroSmoothTimeUsesTheFloorAndLandsExactlyOnTheTarget)
{
    // A step that would pass the target stops on it with zero velocity.
    float velocity = 100.0f;
    // At velocity 100 a step of 0.1 would carry 9.9 far beyond 10.
    const float out = Mathf::SmoothDamp(9.9f, 10.0f, velocity, 1.0f, Mathf::Infinity, 0.1f);
    EXPECT_EQ(out, 10.0f);
    EXPECT_EQ(velocity, 0.0f);

    // Two velocities, because each call overwrites the one it is given. A smooth time of 0 must
    // act just like 0.0001.
    float v0 = 0.0f, v1 = 0.0f;
    EXPECT_EQ(Mathf::SmoothDamp(0.0f, 10.0f, v0, 0.0f, Mathf::Infinity, 1.0f / 60.0f),
              Mathf::SmoothDamp(0.0f, 10.0f, v1, 0.0001f, Mathf::Infinity, 1.0f / 60.0f));
    EXPECT_EQ(v0, v1);
    float v2 = 0.0f;
    // Shows that the floor lies below 0.001. The assignment inside the call resets v0 and still
    // passes v0 itself by reference.
    EXPECT_NE(Mathf::SmoothDamp(0.0f, 10.0f, v2, 0.001f, Mathf::Infinity, 1.0f / 60.0f),
              Mathf::SmoothDamp(0.0f, 10.0f, v0 = 0.0f, 0.0f, Mathf::Infinity, 1.0f / 60.0f));

    // A slow damp approaches without passing and keeps moving.
    velocity = 0.0f;
    const float slow = Mathf::SmoothDamp(0.0f, 10.0f, velocity, 1.0f, Mathf::Infinity, 0.1f);
    EXPECT_GT(slow, 0.0f);
    EXPECT_LT(slow, 10.0f);
    EXPECT_GT(velocity, 0.0f);
}

TEST(Mathf, SmoothDampMaxSpeedLimitsTheChange)
{
    float velocity = 0.0f;
    // Max change 1 * 2 = 2: the damp heads for 2, not 100.
    float limited = 0.0f;
    // Velocity and position carry over from step to step; 200 steps of 0.02 make 4 seconds, too
    // short to reach 100 at this speed limit.
    for (int i = 0; i < 200; ++i)
        limited = Mathf::SmoothDamp(limited, 100.0f, velocity, 1.0f, 2.0f, 0.02f);
    EXPECT_LT(limited, 100.0f);
    EXPECT_GT(limited, 0.0f);
}

TEST(Mathf, SmoothDampAngleTurnsTheShortWay)
{
    float velocity = 0.0f;
    // From 10 to 350 the short way is -20, so the angle falls; going the long way it would rise by
    // 340.
    const float out = Mathf::SmoothDampAngle(10.0f, 350.0f, velocity, 0.5f, Mathf::Infinity, 0.1f);
    EXPECT_LT(out, 10.0f);
}

namespace
{
    // Doubling gives 42 for 21, which is no power of two, so the result proves that the registered
    // function was called.
    int32_t FakeNextPowerOfTwo(int32_t v) { return v * 2; }
}

TEST(Mathf, NextPowerOfTwoIsAnInternalCall)
{
    mrt::RegisterInternalCall("VezozEngine.Mathf::NextPowerOfTwo", &FakeNextPowerOfTwo);
    EXPECT_EQ(Mathf::NextPowerOfTwo(21), 42);
}

}  // namespace MathfTestsFile
