/*
 * Checks the approximate float maths and the whole-pose operations: masked blend and copy,
 * weighted sum, mirror, subtract, add and weight. MakePose fills a pose from one seed, so two
 * seeds give two poses whose seeded values differ and a test can tell which operand a result came
 * from. Results that must be left alone or copied outright are compared bytewise or with plain
 * equality. Those that pass through quaternion maths get a small tolerance, through
 * ExpectQuatNear.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Animation/humanoid/AnimationMath.h"
#include "Runtime/Animation/humanoid/HumanPoseOps.h"

using namespace animmath;

namespace
{
// A pose with every part set to distinct values.
HumanPose MakePose(float seed)
{
    HumanPose p;
    // The seed enters through y alone, and the fixed w of 0.9 keeps the length above zero for
    // whatever seed is chosen, so normalising is well defined.
    const auto q = [&](float k) { return Normalize(float4(0.1f * k, 0.2f + seed, -0.3f * k, 0.9f)); };
    p.m_RootX.t = float3(seed, 2 * seed, 3 * seed, 0);
    p.m_RootX.q = q(1);
    // Look-at does not depend on the seed: two poses from MakePose agree here, so a blend between
    // them shows nothing in these two fields.
    p.m_LookAtPosition = float3(1, 2, 3, 0);
    p.m_LookAtWeight = float4(0.5f, 0.5f, 0.5f, 0.5f);
    for (int i = 0; i < 4; ++i)
    {
        p.m_GoalArray[i].m_X.t = float3(seed + i, 1, -seed, 0);
        p.m_GoalArray[i].m_X.q = q(2.0f + i);
        // Gives 0.25, 0.5, 0.75 and 1 for goals 0 to 3. The copy test relies on goal 1 having 0.5.
        p.m_GoalArray[i].m_WeightT = 0.25f * (i + 1);
        p.m_GoalArray[i].m_HintT = float3(seed, 0, 0, 0);
    }
    for (int i = 0; i < human::kMuscleCount; ++i)
        p.m_DoFArray[i] = seed + 0.01f * i;
    for (int i = 0; i < human::kHandMuscleCount; ++i)
    {
        // The left hand falls and the right hand rises with the index, so swapped hands are
        // noticeable: with seed 0.4, entry 7 is 0.26 on the left and 0.61 on the right. Entry 0 is
        // the same on both.
        p.m_LeftHandPose.m_DoFArray[i] = seed - 0.02f * i;
        p.m_RightHandPose.m_DoFArray[i] = seed + 0.03f * i;
    }
    for (int i = 0; i < human::kTDoFCount; ++i)
        p.m_TDoFArray[i] = float3(seed * i, 1, 2, 0);
    return p;
}

// Compares component by component, so q and -q count as different although they are the same
// rotation. A tolerance of 0 asks for equal values, and a NaN component fails at any tolerance.
void ExpectQuatNear(const float4& a, const float4& b, float tol = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
    EXPECT_NEAR(a.w, b.w, tol);
}
} // namespace

TEST(AnimationMath, NormalizeAndApproxPow)
{
    // A zero quaternion has no direction to keep, so it must become exactly the identity instead
    // of being divided by its zero length.
    ExpectQuatNear(Normalize(float4(0, 0, 0, 0)), QuatIdentity(), 0);
    ExpectQuatNear(Normalize(float4(0, 0, 0, 2)), QuatIdentity());
    EXPECT_NEAR(Rsqrt(4.0f), 0.5f, 1e-6f);

    // 2 to the power 200 is beyond the float range, which ends just below 2 to the power 128, so
    // the result has to saturate at infinity.
    EXPECT_EQ(ApproxPow(2, 200), std::numeric_limits<float>::infinity()) << "not a negative number";
    EXPECT_EQ(ApproxPow(0, 3), 0.0f);
    // A negative base keeps its sign here: -2 to the power 1 is about -2, within one percent.
    EXPECT_NEAR(ApproxPow(-2, 1), -2.0f, 0.02f);
    EXPECT_NEAR(ApproxPow(2, 3), 8.0f, 0.1f);
    // The true value is too small for a float. Only the sign is checked, so both zero and a tiny
    // positive number pass.
    EXPECT_GE(ApproxPow(2, -500), 0.0f);
    for (float u : {0.0f, 0.5f, -1.0f, 3.0f, -40.0f})
        EXPECT_NEAR(ApproxAtan(u), std::atan(u), 1e-6f) << u;
    EXPECT_EQ(nearest(2.6f), 3.0f);
    // Negative input rounds to the nearest whole number too; cutting off the fraction would give
    // -2.
    EXPECT_EQ(nearest(-2.6f), -3.0f);
    float c, s;
    // Takes the full angle but returns the cosine and sine of half of it, the form a quaternion
    // needs: pi gives about 0 and 1.
    PolySinCos(3.14159265f, c, s);
    EXPECT_NEAR(c, std::cos(3.14159265f / 2), 1e-4f);
    EXPECT_NEAR(s, std::sin(3.14159265f / 2), 1e-4f);
}

TEST(HumanPoseOps, BlendMaskedEnds)
{
    const HumanPose src = MakePose(1);
    HumanPose dst = MakePose(2);
    const HumanPose before = dst;
    // NaN belongs with the weights that change nothing. Comparisons such as w <= 0 are false for
    // NaN, so a guard written that way would let it through and spread it over the pose.
    for (float w : {0.0f, -1.0f, std::nanf("")})
    {
        HumanPoseBlendMasked(dst, src, GetFullHumanPoseMask(), w);
        EXPECT_EQ(std::memcmp(&dst, &before, sizeof(HumanPose)), 0) << w;
    }
    // Full weight has to give the source values exactly, hence equality and no tolerance. One
    // entry from each kind of array is sampled.
    HumanPoseBlendMasked(dst, src, GetFullHumanPoseMask(), 1.0f);
    EXPECT_EQ(dst.m_RootX.q.y, src.m_RootX.q.y);
    EXPECT_EQ(dst.m_GoalArray[3].m_X.t.x, src.m_GoalArray[3].m_X.t.x);
    EXPECT_EQ(dst.m_DoFArray[54], src.m_DoFArray[54]);
    EXPECT_EQ(dst.m_RightHandPose.m_DoFArray[19], src.m_RightHandPose.m_DoFArray[19]);
    EXPECT_EQ(dst.m_TDoFArray[20].x, src.m_TDoFArray[20].x);

    HumanPose half = MakePose(2);
    HumanPoseMask rootOnly;
    rootOnly.Set(HumanPoseMask::kRootBit);
    HumanPoseBlendMasked(half, src, rootOnly, 0.5f);
    // Halfway from 2 to 1 is 1.5. Muscle 0 is outside the mask and keeps its value of 2.
    EXPECT_FLOAT_EQ(half.m_RootX.t.x, 1.5f);
    EXPECT_EQ(half.m_DoFArray[0], before.m_DoFArray[0]);
}

TEST(HumanPoseOps, CopyMaskedCopiesLookAtOnlyWithTheFullMask)
{
    const HumanPose src = MakePose(1);
    HumanPose full;
    HumanPoseCopyMasked(full, src, GetFullHumanPoseMask());
    EXPECT_EQ(full.m_LookAtWeight.x, 0.5f);
    EXPECT_EQ(full.m_GoalArray[1].m_WeightT, 0.5f);

    // One extra bit leaves every part selected but makes the mask differ from the full one.
    // Muscles and goal transforms are still copied, while look-at and goal weights read 0.
    HumanPoseMask almost = GetFullHumanPoseMask();
    almost.Set(HumanPoseMask::kBitCount + 1);
    HumanPose masked;
    HumanPoseCopyMasked(masked, src, almost);
    EXPECT_EQ(masked.m_LookAtWeight.x, 0.0f);
    EXPECT_EQ(masked.m_GoalArray[1].m_WeightT, 0.0f);
    EXPECT_EQ(masked.m_DoFArray[3], src.m_DoFArray[3]);
    EXPECT_EQ(masked.m_GoalArray[1].m_X.t.x, src.m_GoalArray[1].m_X.t.x);

    // An empty mask does not mean "leave alone": parts that are not selected are reset. Muscle 10
    // held 3.1 and must read 0, and the root rotation must become the identity, not a zero
    // quaternion.
    HumanPoseMask none;
    HumanPose cleared = MakePose(3);
    HumanPoseCopyMasked(cleared, src, none);
    EXPECT_EQ(cleared.m_DoFArray[10], 0.0f);
    EXPECT_EQ(cleared.m_RootX.q.w, 1.0f);
    EXPECT_EQ(cleared.m_TDoFArray[0].y, 0.0f);
    EXPECT_EQ(cleared.m_LeftHandPose.m_DoFArray[5], 0.0f);
}

TEST(HumanPoseOps, WeightedSum)
{
    HumanPose sum;
    HumanPoseZeroForBlend(sum);
    float total = 0;
    // Finishing with a total of 0 covers the case where no pose was added. The rotations must come
    // out as the identity, since the zero sums alone are no rotation.
    HumanPose copy = sum;
    HumanPoseFinishAccumulate(copy, total);
    ExpectQuatNear(copy.m_RootX.q, QuatIdentity(), 0);
    ExpectQuatNear(copy.m_GoalArray[2].m_X.q, QuatIdentity(), 0);

    HumanPose a = MakePose(1), b = MakePose(1);
    // The negated quaternion is the same rotation. Adding it as it stands would cancel a's share,
    // 0.25q - 0.25q = 0, so accumulating has to flip it to the sum's side and reach 0.5q.
    b.m_RootX.q = float4(-a.m_RootX.q.x, -a.m_RootX.q.y, -a.m_RootX.q.z, -a.m_RootX.q.w);
    HumanPoseAccumulate(sum, a, 0.25f);
    HumanPoseAccumulate(sum, b, 0.25f);
    ExpectQuatNear(sum.m_RootX.q, float4(0.5f * a.m_RootX.q.x, 0.5f * a.m_RootX.q.y, 0.5f * a.m_RootX.q.z, 0.5f * a.m_RootX.q.w));
    EXPECT_FLOAT_EQ(sum.m_DoFArray[1], 0.5f * a.m_DoFArray[1]);

    // Above a total of 1 the rest is 0: a plain normalisation.
    HumanPose over = sum;
    // The total is set by hand and need not match the 0.25 + 0.25 added above; it only selects the
    // case without an identity share.
    total = 1.5f;
    HumanPoseFinishAccumulate(over, total);
    ExpectQuatNear(over.m_RootX.q, a.m_RootX.q);
}

TEST(HumanPoseOps, MirrorTwiceRestores)
{
    const HumanPose original = MakePose(0.4f);
    HumanPose p = original;
    // Shows the kinds of change a mirror makes. Muscle 1 flips its sign in place (0.41 to -0.41),
    // muscle 37 takes the value of 46 (0.86) with its sign kept, and translation entry 13 takes
    // that of 17 with x negated.
    HumanPoseMirror(p);
    EXPECT_EQ(p.m_DoFArray[1], -original.m_DoFArray[1]);
    EXPECT_EQ(p.m_DoFArray[37], original.m_DoFArray[46]);
    EXPECT_EQ(p.m_LeftHandPose.m_DoFArray[7], original.m_RightHandPose.m_DoFArray[7]);
    EXPECT_EQ(p.m_TDoFArray[13].x, -original.m_TDoFArray[17].x);
    // Moves and sign flips lose nothing, so muscles and translations must return exactly.
    // Rotations are normalised on the way and get a tolerance.
    HumanPoseMirror(p);
    for (int i = 0; i < human::kMuscleCount; ++i)
        EXPECT_EQ(p.m_DoFArray[i], original.m_DoFArray[i]) << i;
    for (int i = 0; i < human::kHandMuscleCount; ++i)
        EXPECT_EQ(p.m_RightHandPose.m_DoFArray[i], original.m_RightHandPose.m_DoFArray[i]);
    for (int i = 0; i < human::kGoalCount; ++i)
    {
        ExpectQuatNear(p.m_GoalArray[i].m_X.q, original.m_GoalArray[i].m_X.q);
        EXPECT_EQ(p.m_GoalArray[i].m_X.t.x, original.m_GoalArray[i].m_X.t.x);
        EXPECT_EQ(p.m_GoalArray[i].m_WeightT, original.m_GoalArray[i].m_WeightT);
    }
    ExpectQuatNear(p.m_RootX.q, original.m_RootX.q);
    for (int i = 0; i < human::kTDoFCount; ++i)
    {
        EXPECT_EQ(p.m_TDoFArray[i].x, original.m_TDoFArray[i].x);
        EXPECT_EQ(p.m_TDoFArray[i].w, 0.0f);
    }

    HumanPose zero;
    zero.m_GoalArray[0].m_X.q = float4(0, 0, 0, 0);
    HumanPoseMirror(zero);
    EXPECT_FALSE(std::isnan(zero.m_GoalArray[1].m_X.q.w)) << "a zero rotation normalises to the identity";
}

TEST(HumanPoseOps, SubFromItselfIsIdentity)
{
    HumanPose a = MakePose(0.7f);
    // Scales are subtracted by division, so equal scales of 2 must give 1 and not 0, in w as well.
    a.m_RootX.s = float3(2, 2, 2, 2);
    HumanPose d;
    HumanPoseSub(d, a, a);
    const xform* transforms[] = {&d.m_RootX, &d.m_GoalArray[0].m_X, &d.m_GoalArray[3].m_X};
    for (const xform* x : transforms)
    {
        EXPECT_NEAR(x->t.x, 0, 1e-6f);
        ExpectQuatNear(x->q, QuatIdentity());
        EXPECT_EQ(x->s.x, 1.0f);
        EXPECT_EQ(x->s.w, 1.0f);
    }
    EXPECT_EQ(d.m_DoFArray[20], 0.0f);
    EXPECT_EQ(d.m_LeftHandPose.m_DoFArray[3], 0.0f);
    EXPECT_EQ(d.m_TDoFArray[4].x, 0.0f);

    // Adding the difference back gives the pose.
    const HumanPose b = MakePose(0.2f);
    HumanPose diff, back;
    HumanPoseSub(diff, a, b);
    // The base comes first and the difference second; rotations do not commute, so the order
    // matters. For muscle 30 the numbers are 1.0 - 0.5 = 0.5, then 0.5 + 0.5 = 1.0.
    HumanPoseAdd(back, b, diff);
    EXPECT_NEAR(back.m_GoalArray[2].m_X.t.x, a.m_GoalArray[2].m_X.t.x, 1e-5f);
    ExpectQuatNear(back.m_RootX.q, a.m_RootX.q);
    EXPECT_FLOAT_EQ(back.m_DoFArray[30], a.m_DoFArray[30]);
}

TEST(HumanPoseOps, WeightAndAddMasked)
{
    const HumanPose a = MakePose(0.5f);
    HumanPose w;
    // Weight 0 turns a difference into one that changes nothing: identity rotation and zero
    // muscles.
    HumanPoseWeight(w, a, 0.0f);
    ExpectQuatNear(w.m_RootX.q, QuatIdentity());
    EXPECT_EQ(w.m_DoFArray[5], 0.0f);

    HumanPose dst = MakePose(0.1f);
    const HumanPose before = dst;
    HumanPoseAddMasked(dst, a, GetFullHumanPoseMask(), 0.0f);
    EXPECT_EQ(std::memcmp(&dst, &before, sizeof(HumanPose)), 0);
    HumanPoseAddMasked(dst, a, GetFullHumanPoseMask(), 1.0f);
    // Adding at full weight sums the muscles and does not replace them: 0.15 + 0.55 = 0.70.
    EXPECT_FLOAT_EQ(dst.m_DoFArray[5], before.m_DoFArray[5] + a.m_DoFArray[5]);
}
