/*
 * Tests the operations on root motion values: masked copy, blend by weight, weighted sum,
 * velocities, clip time and the default clip constant. Most cases start from Filled, whose fields
 * are different multiples of one seed, so an expected number tells which source and field it came
 * from. A weighted sum has a fixed order: Zero, then Accumulate for each input, then Finish with
 * the total weight. Rotations are quaternions, where q and -q are the same turn, and several cases
 * check that mixed signs do not cancel out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Animation/RootMotionOutput.h"
#include "Runtime/Animation/constants/ClipMuscleConstant.h"
#include "Runtime/Animation/constants/RuntimeAllocators.h"

namespace root_motion_tests
{
RootMotionOutput Filled(float seed)
{
    RootMotionOutput o;
    o.m_DeltaTime = 0.5f;
    o.m_DeltaPosition = float4(seed, 2 * seed, 3 * seed, 0);
    // Half the angle in sine and cosine gives a unit quaternion that turns by seed radians about
    // y.
    o.m_DeltaRotation = float4(0, std::sin(seed * 0.5f), 0, std::cos(seed * 0.5f));
    o.m_RootWeight = seed;
    o.m_LeftFootMotionX.t = float3(seed, 0, 0, 0);
    o.m_RightFootMotionX.t = float3(0, seed, 0, 0);
    o.m_LeftFootDeltaX.t = float3(0, 0, seed, 0);
    o.m_RightFootDeltaX.t = float3(seed, seed, 0, 0);
    o.m_XZMotionWeight = seed;
    o.m_LeftFootSpeed[0] = seed;
    o.m_LeftFootSpeed[1] = 2 * seed;
    o.m_RightFootSpeed[0] = 3 * seed;
    o.m_RightFootSpeed[1] = 4 * seed;
    o.m_RootTransform.t = float3(seed, 1, 1, 0);
    o.m_RootTransform.s = float3(seed, seed, seed, 1);
    return o;
}

HumanPoseMask Mask(std::initializer_list<uint32_t> bits)
{
    HumanPoseMask m;
    for (uint32_t b : bits)
        m.Set(b);
    return m;
}

// Compares component by component, so q and -q count as different and the expected sign matters.
void ExpectNear4(const float4& a, const float4& b, const char* what)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
    EXPECT_NEAR(a.w, b.w, 1e-5f) << what;
}

TEST(RootMotionOutput, CopyTakesTheSelectedParts)
{
    const RootMotionOutput src = Filled(2);
    {
        // Not humanoid: the root part whatever the mask, never the xz weight.
        RootMotionOutput dst;
        // The destination starts from its defaults, so a field that still reads 0 was not copied.
        // With seed 2, the position's y is 2 * 2 = 4.
        RootMotionOutputCopyMasked(dst, src, false, HumanPoseMask());
        EXPECT_EQ(dst.m_DeltaPosition.y, 4.0f);
        EXPECT_EQ(dst.m_RootWeight, 2.0f);
        EXPECT_EQ(dst.m_RootTransform.s.x, 2.0f);
        EXPECT_EQ(dst.m_XZMotionWeight, 0.0f);
        EXPECT_EQ(dst.m_LeftFootSpeed[0], 0.0f);
    }
    {
        RootMotionOutput dst;
        // Only the second goal bit is set, which selects the right foot: its speed[1] is 4 * 2 =
        // 8, while the root part and the left foot keep their defaults.
        RootMotionOutputCopyMasked(dst, src, true, Mask({HumanPoseMask::kFirstGoalBit + 1}));
        EXPECT_EQ(dst.m_RootWeight, 0.0f);
        EXPECT_EQ(dst.m_LeftFootMotionX.t.x, 0.0f);
        EXPECT_EQ(dst.m_RightFootMotionX.t.y, 2.0f);
        EXPECT_EQ(dst.m_RightFootSpeed[1], 8.0f);
        EXPECT_EQ(dst.m_XZMotionWeight, 2.0f) << "always, when humanoid";
    }
}

TEST(RootMotionOutput, BlendEndsAndNotANumber)
{
    const HumanPoseMask all = GetFullHumanPoseMask();
    const RootMotionOutput src = Filled(1);
    const RootMotionOutput start = Filled(3);
    // The reference result is a masked copy over the same start value, so fields that the copy
    // leaves alone also agree in the byte comparison.
    RootMotionOutput copied = start;
    RootMotionOutputCopyMasked(copied, src, true, all);
    // A weight of 1, one above 1 and NaN must all end as the plain copy. NaN fails every ordered
    // comparison, so the way the weight is tested decides where it goes.
    for (float w : {1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        RootMotionOutput dst = start;
        RootMotionOutputBlend(dst, src, true, all, w);
        EXPECT_EQ(std::memcmp(&dst, &copied, sizeof dst), 0) << w;
    }
    // Nothing moves at 0 but the foot speeds, which keep the larger.
    RootMotionOutput low = Filled(0.5f);
    RootMotionOutput dst = start;
    RootMotionOutputBlend(dst, low, true, all, 0);
    ExpectNear4(dst.m_DeltaPosition, start.m_DeltaPosition, "position");
    ExpectNear4(dst.m_DeltaRotation, start.m_DeltaRotation, "rotation");
    EXPECT_EQ(dst.m_RootWeight, 3.0f);
    EXPECT_EQ(dst.m_XZMotionWeight, 3.0f);
    // The source speed is 0.5 and the destination's is 3, so 3 stays.
    EXPECT_EQ(dst.m_LeftFootSpeed[0], 3.0f);
    RootMotionOutput faster = Filled(5);
    // Now the source is the faster one: 5 replaces 3, and 4 * 5 = 20 replaces 12, while the root
    // weight still ignores a source of weight 0.
    RootMotionOutputBlend(dst, faster, true, all, 0);
    EXPECT_EQ(dst.m_LeftFootSpeed[0], 5.0f);
    EXPECT_EQ(dst.m_RightFootSpeed[1], 20.0f);
    EXPECT_EQ(dst.m_RootWeight, 3.0f);
    // Half way, a sign-flipped source rotation takes the short way.
    RootMotionOutput a;
    RootMotionOutput b;
    // This is the identity with its sign flipped. A plain average with (0, 0, 0, 1) would be all
    // zeros, which cannot be normalized to a rotation.
    b.m_DeltaRotation = float4(0, 0, 0, -1);
    RootMotionOutputBlend(a, b, false, HumanPoseMask(), 0.5f);
    ExpectNear4(a.m_DeltaRotation, float4(0, 0, 0, 1), "short way");
}

TEST(RootMotionOutput, WeightedSumFillsTheMissingWeightWithTheIdentity)
{
    const HumanPoseMask all = GetFullHumanPoseMask();
    {
        RootMotionOutput sum;
        RootMotionOutputZero(sum, true);
        // A sum starts from an all-zero rotation and not from the identity, which would add a
        // share that no input gave. The scale does start at 1.
        EXPECT_EQ(sum.m_DeltaRotation.w, 0.0f);
        EXPECT_EQ(sum.m_RootTransform.s.x, 1.0f);
        RootMotionOutput identity;
        identity.m_RootWeight = 1;
        // One input of weight 0.25 makes the root weight 0.25; Finish divides by the total of 0.25
        // and gets 1 again. The rotations come back to unit length.
        RootMotionOutputAccumulate(sum, identity, true, all, 0.25f);
        RootMotionOutputFinish(sum, true, all, 0.25f);
        ExpectNear4(sum.m_DeltaRotation, float4(0, 0, 0, 1), "delta");
        ExpectNear4(sum.m_LeftFootDeltaX.q, float4(0, 0, 0, 1), "foot");
        EXPECT_NEAR(sum.m_RootWeight, 1.0f, 1e-6f);
    }
    {
        RootMotionOutput sum;
        RootMotionOutputZero(sum, false);
        RootMotionOutput src = Filled(1);
        // Half of seed 1 gives a root weight of 0.5 and a z of 3 * 0.5 = 1.5. The total of 0
        // passed to Finish must not be used as a divisor.
        RootMotionOutputAccumulate(sum, src, false, HumanPoseMask(), 0.5f);
        RootMotionOutputFinish(sum, false, HumanPoseMask(), 0);
        EXPECT_EQ(sum.m_RootWeight, 0.5f) << "not divided by no weight";
        EXPECT_EQ(sum.m_DeltaPosition.z, 1.5f) << "positions are not divided";
    }
    {
        // Two opposite-signed forms of one rotation sum to that rotation.
        RootMotionOutput sum;
        RootMotionOutputZero(sum, false);
        RootMotionOutput a, b;
        a.m_DeltaRotation = float4(0, 0.6f, 0, 0.8f);
        b.m_DeltaRotation = float4(0, -0.6f, 0, -0.8f);
        // Added as they stand, the halves would cancel: 0.5 * 0.6 - 0.5 * 0.6 = 0. The second has
        // to be flipped to the sign of the sum so far.
        RootMotionOutputAccumulate(sum, a, false, HumanPoseMask(), 0.5f);
        RootMotionOutputAccumulate(sum, b, false, HumanPoseMask(), 0.5f);
        RootMotionOutputFinish(sum, false, HumanPoseMask(), 1);
        ExpectNear4(sum.m_DeltaRotation, a.m_DeltaRotation, "aligned");
    }
}

TEST(RootMotionOutput, Velocities)
{
    RootMotionOutput o;
    o.m_DeltaPosition = float4(1, 2, 3, 0);
    o.m_DeltaRotation = float4(0, std::sin(0.25f), 0, std::cos(0.25f)); // 0.5 rad about y
    // The delta time is still its default here, and the result is zero instead of a division by
    // zero.
    EXPECT_EQ(GetMotionVelocity(o).x, 0.0f) << "no time";
    EXPECT_EQ(GetMotionAngularVelocity(o).y, 0.0f) << "no time";
    o.m_DeltaTime = 0.5f;
    ExpectNear4(GetMotionVelocity(o), float4(2, 4, 6, 0), "linear");
    // 0.5 radians in 0.5 seconds is 1 radian per second about y.
    ExpectNear4(GetMotionAngularVelocity(o), float4(0, 1, 0, 0), "angular");

    o.m_DeltaRotation = float4(0, 0, 0, 1);
    ExpectNear4(GetMotionAngularVelocity(o), float4(0, 0, 0, 0), "identity");
    // The same turn with w < 0 is the shorter turn the other way.
    o.m_DeltaRotation = float4(0, std::sin(0.25f), 0, -std::cos(0.25f));
    // Negating the quaternion gives the same turn with w above 0 and y below it: -0.5 radians in
    // 0.5 seconds, so -1.
    ExpectNear4(GetMotionAngularVelocity(o), float4(0, -1, 0, 0), "negative w");
    // A vector part that rounds above 1 gives a half turn, not NaN.
    o.m_DeltaRotation = float4(1.0000001f, 0, 0, 0);
    const float4 half = GetMotionAngularVelocity(o);
    // Pi radians in half a second is about 6.283; a NaN would fail this comparison.
    EXPECT_NEAR(half.x, 3.14159265f / 0.5f, 1e-3f);
}

TEST(RootMotionOutput, ClipTime)
{
    struct Case
    {
        bool loop, negative;
        float t, speed, n, cycle;
    };
    // Looping keeps the fraction and reports the whole cycles: 1.25 gives 0.25 and cycle 1, and
    // -0.25 wraps to 0.75. Without looping the time is clamped to 0 and 1. A negative speed
    // mirrors it, 0.25 to 0.75, and -0.0 counts as negative, so the sign bit decides and not a
    // comparison with 0.
    const Case cases[] = {
        {true, false, 1.25f, 1, 0.25f, 1},
        {true, true, -0.25f, 1, 0.75f, -0.0f},
        {false, false, 1.5f, 1, 1, 0},
        {false, false, -0.5f, 1, 0, 0},
        {false, false, 0.25f, -1, 0.75f, 0},
        {false, false, 0.25f, -0.0f, 0.75f, 0},
    };
    for (const Case& k : cases)
    {
        // No case expects -1, so an output that is never written shows up.
        float n = -1, cycle = -1;
        const float time = ComputeClipTime(k.loop, n, cycle, k.negative, k.t, 2, 4, 0, k.speed);
        EXPECT_NEAR(n, k.n, 1e-6f) << k.t;
        EXPECT_EQ(cycle, k.cycle) << k.t;
        // The clip runs from 2 to 4, so a normalized 0.25 is the time 2.5.
        EXPECT_NEAR(time, 2 + 2 * k.n, 1e-6f) << k.t;
    }
    float n, cycle;
    // 0.5 plus the offset 0.75 is 1.25, which wraps to 0.25 in cycle 1.
    ComputeClipTime(true, n, cycle, false, 0.5f, 0, 1, 0.75f, 1);
    EXPECT_NEAR(n, 0.25f, 1e-6f) << "cycle offset";
    EXPECT_EQ(cycle, 1.0f);
}

TEST(RootMotionOutput, DefaultConstantCountsTheCurvesOfItsContainer)
{
    // A chain gives its blocks back when it goes: the clip and the constant
    // have no destroy of their own.
    rivorid::memory::ChainedAllocator heap(4096, kMemAnimation);
    float constants[4] = {};
    Clip* clip = NewEmptyClip(heap);
    ASSERT_NE(clip, nullptr);
    clip->m_StreamedClip.curveCount = 3;
    clip->m_DenseClip.m_CurveCount = 2;
    clip->m_ConstantClip.data.Assign(constants, 4);
    ClipMuscleConstant* c = CreateDefaultClipMuscleConstant(clip, heap);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m_Clip.Get(), clip);
    // The streamed, dense and constant curves add up: 3 + 2 + 4 = 9. The delta array needs one
    // entry for each, so index 8 is its last.
    EXPECT_EQ(GetClipCurveCount(*c), 9u);
    EXPECT_EQ(c->m_ValueArrayDelta.size(), 9u);
    EXPECT_EQ(c->m_ValueArrayDelta[8].m_Stop, 0.0f);
    EXPECT_TRUE(ValidateClipMuscleConstant(*c));
    // -1 lies outside 0 to 8, so this entry refers to none of the nine curves.
    EXPECT_EQ(c->m_IndexArray[0], -1);
}
} // namespace root_motion_tests
