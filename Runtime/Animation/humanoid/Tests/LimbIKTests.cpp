/*
 * Checks the two-bone solver, the stretch and the hint swing on a small limb whose answers follow
 * from plain geometry: two unit segments, so a total length of 2, with the top joint at the
 * origin. Limbs are built in a chained allocator, passed to the function under test as nodes 1, 2
 * and 3, and judged by their local pose. Where an expectation is about positions, LimbRefresh
 * first rebuilds the global pose, so the result rests on the local rotations. Limbs and hints that
 * define no direction must leave finite or unchanged poses.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/humanoid/AnimationMath.h"
#include "Runtime/Animation/humanoid/LimbIK.h"
#include "Runtime/Animation/humanoid/Tests/HumanoidTestSupport.h"

namespace
{
using humanoidtest::Limb;
using humanoidtest::QuatNear;
using humanoidtest::VecNear;

HumanGoal LimbGoalAt(const float3& t)
{
    HumanGoal goal;
    goal.m_X.t = t;
    return goal;
}

float3 LimbPos(const Limb& limb, int32_t node)
{
    return limb.global->xforms[node].t;
}

// Rebuilds the global pose from the locals. LimbPos reads the global pose, so this has to come
// between a change of the locals and the next position check. Tests that edit a local transform by
// hand also call it before the solver, so that both poses passed in agree.
void LimbRefresh(Limb& limb)
{
    LocalToGlobalPose(*limb.skeleton, *limb.local, *limb.global);
}

// Unsigned angle in [0, pi], taken from the cross length and the dot product. The inputs need not
// be unit length, since their lengths cancel in atan2, and the result stays accurate near 0, where
// an arc cosine would lose the small angles checked here.
float LimbAngleBetween(const float3& a, const float3& b)
{
    return std::atan2(animmath::Length3(animmath::Cross3(a, b)), animmath::Dot3(a, b));
}
} // namespace

TEST(LimbIK, StretchGrowsBothSegmentsOnlyOutOfReach)
{
    struct Case
    {
        float reach, allowance, factor;
    };
    // With an allowance g of 0.1 the ramp starts at a reach of 0.9. A reach of 0.95 is a quarter
    // of the way in, so the gain is 0.1 * 0.0625 and the factor 1.00625.
    const Case cases[] = {
        {0.85f, 0.1f, 1.0f},                           // within 1 - g
        {5.0f, 0.0f, 1.0f},                            // no allowance
        {10.0f, 0.1f, 1.1f},                           // far away: exactly 1 + g
        {0.95f, 0.1f, 1.0f + 0.1f * 0.25f * 0.25f},    // x = 0.25 into the ramp
    };
    for (const Case& c : cases)
    {
        rivorid::memory::ChainedAllocator chain(4096, kMemAnimation);
        Limb limb = humanoidtest::BuildLimb(chain, 0.0f);
        // Reach is a fraction of the limb's length, hence the 2: a reach of 0.95 puts the goal at
        // x = 1.9.
        StretchLimb(*limb.skeleton, 1, 2, 3, float3(2.0f * c.reach, 0, 0, 0), c.allowance, *limb.local, *limb.global);
        // Both offsets start at 1 along x, so the stretched offset is the factor itself.
        EXPECT_FLOAT_EQ(limb.local->xforms[2].t.x, c.factor) << c.reach << " " << c.allowance;
        EXPECT_FLOAT_EQ(limb.local->xforms[3].t.x, c.factor) << c.reach << " " << c.allowance;
    }
}

TEST(LimbIK, TwoBoneLimbReachesAGoalWithinReachAndPointsAtOneBeyond)
{
    rivorid::memory::ChainedAllocator chain(4096, kMemAnimation);
    // About 1.33 from the top joint, inside the reach of 2.
    const float3 near(0.5f, 1.2f, 0.3f, 0);
    Limb limb = humanoidtest::BuildLimb(chain, 1.0f);
    SolveTwoBoneLimb(*limb.skeleton, 1, 2, 3, LimbGoalAt(near), 1.0f, *limb.local, *limb.global);
    LimbRefresh(limb);
    EXPECT_TRUE(VecNear(LimbPos(limb, 3), near, 1e-4f));

    // About 4.36 away, so the end can only come to distance 2 on the line to the goal.
    const float3 far(3, 3, -1, 0);
    Limb straight = humanoidtest::BuildLimb(chain, 1.0f);
    SolveTwoBoneLimb(*straight.skeleton, 1, 2, 3, LimbGoalAt(far), 1.0f, *straight.local, *straight.global);
    LimbRefresh(straight);
    EXPECT_NEAR(animmath::Length3(LimbPos(straight, 3)), 2.0f, 1e-4f) << "the limb is straight";
    EXPECT_NEAR(LimbAngleBetween(LimbPos(straight, 3), far), 0.0f, 1e-3f) << "and points at the goal";
}

TEST(LimbIK, TwoBoneLimbWeightBlendsFromTheRotationsOnEntry)
{
    rivorid::memory::ChainedAllocator chain(4096, kMemAnimation);
    const HumanGoal goal = LimbGoalAt(float3(0.2f, 1.5f, 0.4f, 0));
    Limb none = humanoidtest::BuildLimb(chain, 0.8f);
    // A top rotation other than the identity, so that a solver resetting the bone at weight 0
    // would not pass.
    none.local->xforms[1].q = humanoidtest::AxisAngle(1, 1, 0, 0.4f);
    LimbRefresh(none);
    const float4 top = none.local->xforms[1].q, middle = none.local->xforms[2].q;
    SolveTwoBoneLimb(*none.skeleton, 1, 2, 3, goal, 0.0f, *none.local, *none.global);
    EXPECT_TRUE(QuatNear(none.local->xforms[1].q, top, 1e-6f));
    EXPECT_TRUE(QuatNear(none.local->xforms[2].q, middle, 1e-6f));

    // Weights outside [0, 1] act as the nearest bound: 1.5 as 1, and a
    // weight whose (1 - w)^4 would overflow the power as 0.
    Limb full = humanoidtest::BuildLimb(chain, 0.8f), over = humanoidtest::BuildLimb(chain, 0.8f),
         huge = humanoidtest::BuildLimb(chain, 0.8f);
    SolveTwoBoneLimb(*full.skeleton, 1, 2, 3, goal, 1.0f, *full.local, *full.global);
    SolveTwoBoneLimb(*over.skeleton, 1, 2, 3, goal, 1.5f, *over.local, *over.global);
    SolveTwoBoneLimb(*huge.skeleton, 1, 2, 3, goal, -1e30f, *huge.local, *huge.global);
    // Compared bit for bit: a weight of 1.5 has to be clamped before it enters any arithmetic, or
    // the last bits could differ.
    EXPECT_TRUE(humanoidtest::SameXforms(*full.local, *over.local));
    EXPECT_TRUE(humanoidtest::PoseFinite(*huge.local));
    EXPECT_TRUE(QuatNear(huge.local->xforms[2].q, humanoidtest::AxisAngle(0, 0, 1, 0.8f), 1e-6f));
    LimbRefresh(full);
    EXPECT_TRUE(VecNear(LimbPos(full, 3), goal.m_X.t, 1e-4f));

    // Half weight: the top bone keeps 1/16 of its old rotation.
    EXPECT_NEAR(animmath::ApproxPow(0.5f, 4.0f), 0.0625f, 2e-3f);
}

TEST(LimbIK, DegenerateLimbsStayAsTheyAre)
{
    rivorid::memory::ChainedAllocator chain(4096, kMemAnimation);
    // All three joints in one place: no lengths.
    Limb point = humanoidtest::BuildLimb(chain, 0.5f);
    // Zero offsets for the middle and the end put both on the top joint.
    point.local->xforms[2].t = point.local->xforms[3].t = float3(0, 0, 0, 0);
    LimbRefresh(point);
    SkeletonPose* before = NewSkeletonPose(*point.skeleton, chain);
    CopyPoseXforms(*point.local, *before);
    // The three calls run one after another against a single snapshot, so a write by any of them
    // shows in the comparison below.
    SolveTwoBoneLimb(*point.skeleton, 1, 2, 3, LimbGoalAt(float3(1, 1, 0, 0)), 1.0f, *point.local, *point.global);
    StretchLimb(*point.skeleton, 1, 2, 3, float3(5, 0, 0, 0), 0.1f, *point.local, *point.global);
    ApplyLimbHint(*point.skeleton, 1, 2, 3, float3(0, 0, 1, 0), 1.0f, 0.05f, *point.local, *point.global);
    EXPECT_TRUE(humanoidtest::SameXforms(*point.local, *before));

    // A straight limb has no bend plane: it turns toward the goal, no NaN.
    Limb straight = humanoidtest::BuildLimb(chain, 0.0f);
    SolveTwoBoneLimb(*straight.skeleton, 1, 2, 3, LimbGoalAt(float3(0, 1, 0, 0)), 1.0f, *straight.local, *straight.global);
    EXPECT_TRUE(humanoidtest::PoseFinite(*straight.local));
    LimbRefresh(straight);
    EXPECT_NEAR(LimbAngleBetween(LimbPos(straight, 3), float3(0, 1, 0, 0)), 0.0f, 1e-3f);
    // A goal straight behind the top: a half turn, still no NaN.
    Limb behind = humanoidtest::BuildLimb(chain, 0.0f);
    // The limb lies along +x and the goal along -x, so their cross product is zero and gives no
    // axis for the turn. The goal at distance 3 is also out of reach, which leaves the end at x =
    // -2.
    SolveTwoBoneLimb(*behind.skeleton, 1, 2, 3, LimbGoalAt(float3(-3, 0, 0, 0)), 1.0f, *behind.local, *behind.global);
    LimbRefresh(behind);
    EXPECT_TRUE(VecNear(LimbPos(behind, 3), float3(-2, 0, 0, 0), 1e-4f));
}

TEST(LimbIK, HintSwingFadesInBetweenFiveAndTenPercentOfTheLimb)
{
    // With the middle bent by theta the joint lies sin(theta / 2) from the
    // top-end line, and s = 0.05 of the limb's length 2 is 0.1. The hint is a
    // quarter turn from the joint about the limb axis.
    struct Case
    {
        float distanceOverS, weight, swing;
    };
    // The joint's distance over s sets the fade: 0.9 is below the start at 1, 1.5 is halfway to
    // the full swing at 2, and 3 is past it. Fade and weight scale the tangent of the half angle,
    // not the angle: a quarter turn has tan(pi / 4) = 1, half of that is 0.5, and the swing is 2 *
    // atan(0.5), about 0.927 rad instead of 0.785.
    const Case cases[] = {
        {0.9f, 1.0f, 0.0f},
        {1.5f, 1.0f, 2.0f * std::atan(0.5f)},
        {3.0f, 1.0f, 1.5707963f},
        {3.0f, 0.5f, 2.0f * std::atan(0.5f)},
    };
    for (const Case& c : cases)
    {
        rivorid::memory::ChainedAllocator chain(4096, kMemAnimation);
        // Inverts the sine relation above: for a ratio of 1.5 the bend is 2 * asin(0.15), which
        // puts the joint 0.15 from the line.
        Limb limb = humanoidtest::BuildLimb(chain, 2.0f * std::asin(0.1f * c.distanceOverS));
        const float3 end = LimbPos(limb, 3);
        const float3 axis = animmath::Normalize3(end);
        const float3 b = LimbPos(limb, 2);
        // The part of the joint's position perpendicular to the limb axis; its turn about that
        // axis is the swing being measured.
        const float3 p = animmath::Sub(b, animmath::Scale(axis, animmath::Dot3(b, axis)));
        // Confirms the set-up first, since the expected swing depends on this distance.
        ASSERT_NEAR(animmath::Length3(p), 0.1f * c.distanceOverS, 1e-5f);
        // The limb bends in the xy plane, so an offset along z from the midpoint is at a right
        // angle to p.
        ApplyLimbHint(*limb.skeleton, 1, 2, 3, animmath::Add(animmath::Scale(end, 0.5f), float3(0, 0, 1, 0)), c.weight, 0.05f,
                      *limb.local, *limb.global);
        LimbRefresh(limb);
        const float3 b2 = LimbPos(limb, 2);
        const float3 p2 = animmath::Sub(b2, animmath::Scale(axis, animmath::Dot3(b2, axis)));
        EXPECT_NEAR(LimbAngleBetween(p, p2), c.swing, 1e-4f) << c.distanceOverS << " " << c.weight;
        EXPECT_TRUE(VecNear(LimbPos(limb, 3), end, 1e-5f)) << "the end stays on the axis";
    }

    // A hint on the limb axis gives no direction.
    rivorid::memory::ChainedAllocator chain(4096, kMemAnimation);
    Limb limb = humanoidtest::BuildLimb(chain, 1.0f);
    SkeletonPose* before = NewSkeletonPose(*limb.skeleton, chain);
    CopyPoseXforms(*limb.local, *before);
    // Half of the end position lies on the line from top to end, so nothing perpendicular is left
    // to swing toward.
    ApplyLimbHint(*limb.skeleton, 1, 2, 3, animmath::Scale(LimbPos(limb, 3), 0.5f), 1.0f, 0.05f, *limb.local, *limb.global);
    EXPECT_TRUE(humanoidtest::SameXforms(*limb.local, *before));

    // A hint straight opposite the joint: the half turn about the limb axis.
    const float3 end = LimbPos(limb, 3);
    const float3 b = LimbPos(limb, 2);
    const float3 axis = animmath::Normalize3(end);
    const float3 foot = animmath::Scale(axis, animmath::Dot3(b, axis));
    // Reflects the joint through its foot on the axis, which is where a half turn about that axis
    // takes it.
    const float3 mirrored = animmath::Sub(animmath::Scale(foot, 2.0f), b);
    // The extra 0.3 along the axis must make no difference, as only the direction away from the
    // axis counts. With a bend of 1 the joint is sin(0.5), about 0.48, off the line, well past the
    // fade.
    ApplyLimbHint(*limb.skeleton, 1, 2, 3, animmath::Add(mirrored, animmath::Scale(axis, 0.3f)), 1.0f, 0.05f, *limb.local, *limb.global);
    LimbRefresh(limb);
    EXPECT_TRUE(VecNear(LimbPos(limb, 2), mirrored, 1e-5f));
    EXPECT_TRUE(VecNear(LimbPos(limb, 3), end, 1e-5f));
}
