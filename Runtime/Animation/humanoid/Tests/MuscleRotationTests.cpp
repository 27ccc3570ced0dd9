/*
 * Checks the conversion between muscle values and a bone's local rotation in both directions.
 * MuscleTestBone writes a rotation into its pose with MusclesToRotation, and RotationToMuscles
 * reads the same node back, so most tests are round trips or comparisons with a hand-built
 * quaternion. The axes in between supply the frames, signs, limits and kind, and tests overwrite
 * them when they need angles equal to muscles. The rest covers the limit mapping by itself, nodes
 * without axes, angles past a half turn and the half turn itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/humanoid/AnimationMath.h"
#include "Runtime/Animation/humanoid/MuscleRotation.h"
#include "Runtime/Animation/humanoid/Tests/HumanoidTestSupport.h"

namespace
{
using humanoidtest::AxisAngle;
using humanoidtest::QuatNear;

// One node with axes of the given kind under a root: pre and post frames
// that are not the identity, uneven limits and a flipped y sign.
struct MuscleTestBone
{
    rivorid::memory::ChainedAllocator chain{4096, kMemAnimation};
    Skeleton* skeleton = nullptr;
    SkeletonPose* pose = nullptr;

    explicit MuscleTestBone(int32_t kind)
    {
        skeleton = avatarfixture::BuildGenericSkeleton(chain, 2);
        SkeletonAxes* axes = avatarfixture::NewArray<SkeletonAxes>(chain, 1);
        axes[0].preRotation = AxisAngle(1, 2, 3, 0.7f);
        axes[0].postRotation = AxisAngle(-2, 1, 0.5f, 0.4f);
        axes[0].sign = float4(1, -1, 1, 1);
        // Uneven on purpose, so that using the wrong side shows: a y muscle of -0.5 means 0.5 *
        // 0.6 = 0.3 rad toward the minimum, and +0.5 means 0.6 rad toward the maximum.
        axes[0].limitMin = float4(-1.1f, -0.6f, -1.3f, 0);
        axes[0].limitMax = float4(0.9f, 1.2f, 0.7f, 0);
        axes[0].kind = kind;
        skeleton->axes.Assign(axes, 1);
        skeleton->nodes[1].axesIndex = 0;
        pose = NewSkeletonPose(*skeleton, chain);
    }
    SkeletonAxes& Axes() { return skeleton->axes[0]; }
    // Writes the rotation of node 1 and returns it by value. The pose keeps it, so a
    // RotationToMuscles call on node 1 afterwards reads this result.
    float4 Rotation(const float4& muscles)
    {
        MusclesToRotation(*skeleton, *pose, muscles, 1);
        return pose->xforms[1].q;
    }
};
} // namespace

TEST(MuscleRotation, ZeroMusclesGiveTheNeutralRotationForEveryKind)
{
    // Kind 7 is outside the kinds 0 to 3 used elsewhere in these tests and must still give the
    // neutral rotation.
    for (int32_t kind : {0, 1, 2, 3, 7})
    {
        MuscleTestBone bone(kind);
        // With no muscle the rotation inside the axes is the identity, and only the two frames
        // remain.
        const float4 neutral = animmath::Normalize(animmath::QuatMul(bone.Axes().preRotation, animmath::Conj(bone.Axes().postRotation)));
        EXPECT_TRUE(QuatNear(bone.Rotation(float4(0, 0, 0, 0)), neutral, 1e-6f)) << "kind " << kind;
        bone.pose->xforms[1].t = float3(1, 2, 3, 0);
        bone.Rotation(float4(0.3f, 0, 0, 0));
        EXPECT_EQ(bone.pose->xforms[1].t.y, 2.0f) << "translation untouched";
    }
}

TEST(MuscleRotation, RotationToMusclesAndBackReproducesRotationsWithinTheLimits)
{
    const float4 cases[] = {float4(0.3f, -0.5f, 0.2f, 0), float4(-0.8f, 0.6f, -0.7f, 0), float4(0.95f, 0.1f, 0.9f, 0),
                            float4(0, 0, -0.99f, 0)};
    for (int32_t kind : {0, 1, 2})
        for (const float4& m : cases)
        {
            MuscleTestBone bone(kind);
            // A copy, so the second Rotation call below can overwrite the pose without changing
            // the value compared against.
            const float4 q = bone.Rotation(m);
            const float4 back = RotationToMuscles(*bone.skeleton, *bone.pose, 1);
            EXPECT_NEAR(back.x, m.x, 1e-4f) << "kind " << kind;
            EXPECT_NEAR(back.y, m.y, 1e-4f) << "kind " << kind;
            EXPECT_NEAR(back.z, m.z, 1e-4f) << "kind " << kind;
            EXPECT_TRUE(QuatNear(bone.Rotation(back), q, 1e-5f)) << "kind " << kind;
        }
}

TEST(MuscleRotation, KindThreeRoundTripsOnlyWithLimitsOfOneRadian)
{
    // The angles are used as they stand on the way in but mapped through the
    // limits on the way out.
    const float4 m(0.4f, -0.3f, 0.5f, 0);
    MuscleTestBone unit(3);
    unit.Axes().limitMin = float4(-1, -1, -1, 0);
    unit.Axes().limitMax = float4(1, 1, 1, 0);
    const float4 q = unit.Rotation(m);
    const float4 back = RotationToMuscles(*unit.skeleton, *unit.pose, 1);
    EXPECT_NEAR(back.x, m.x, 1e-4f);
    EXPECT_NEAR(back.y, m.y, 1e-4f);
    EXPECT_NEAR(back.z, m.z, 1e-4f);
    EXPECT_TRUE(QuatNear(unit.Rotation(back), q, 1e-5f));

    MuscleTestBone uneven(3);
    uneven.Rotation(m);
    const float4 off = RotationToMuscles(*uneven.skeleton, *uneven.pose, 1);
    // On the way in 0.4 is taken as radians, and on the way out it is divided by the limit of 0.9,
    // giving about 0.444. The y value gives -0.5: it is divided by 0.6 from the minimum side,
    // which shows that the flipped sign is undone before the side is chosen.
    EXPECT_NEAR(off.x, 0.4f / 0.9f, 1e-4f);
    EXPECT_NEAR(off.y, -0.3f / 0.6f, 1e-4f);
    EXPECT_NEAR(off.z, 0.5f / 0.7f, 1e-4f);
}

TEST(MuscleRotation, MuscleAndAngleMapThroughTheLimitOfTheirSide)
{
    struct Case
    {
        float muscle, min, max, angle;
    };
    // The muscle's sign picks the limit and the muscle scales it: -0.5 with a minimum of -2 gives
    // -1 rad. A limit of zero gives no motion. A limit on the wrong side of zero, such as a
    // maximum of -0.2, is ignored and the muscle passes through as the angle.
    const Case cases[] = {
        {1.0f, -1.0f, 0.5f, 0.5f},   {-1.0f, -0.25f, 1.0f, -0.25f}, {1.0f, -1.0f, 0.0f, 0.0f},
        {-0.5f, 0.0f, 1.0f, 0.0f},   {0.3f, -1.0f, -0.2f, 0.3f},    {-0.3f, 0.2f, 1.0f, -0.3f},
        {0.0f, -0.5f, 0.5f, 0.0f},   {-0.5f, -2.0f, 3.0f, -1.0f},
    };
    for (const Case& c : cases)
    {
        EXPECT_FLOAT_EQ(AngleFromMuscle(c.muscle, c.min, c.max), c.angle) << c.muscle << " in [" << c.min << ", " << c.max << "]";
        // Where a zero limit has flattened a muscle to angle 0 the muscle cannot be recovered, so
        // those rows skip the way back.
        if (c.angle != 0.0f || c.muscle == 0.0f)
        {
            EXPECT_FLOAT_EQ(MuscleFromAngle(c.angle, c.min, c.max), c.muscle) << c.angle;
        }
    }
    // A zero limit must give 0 here and not a division by zero.
    EXPECT_EQ(MuscleFromAngle(0.7f, -1.0f, 0.0f), 0.0f);
    EXPECT_EQ(MuscleFromAngle(-0.7f, 0.0f, 1.0f), 0.0f);

    // A muscle of 1 on a limit of 0.5 rad turns the bone by 0.5 rad.
    MuscleTestBone bone(0);
    // Identity frames and plain signs leave the bare rotation, which can then be compared with
    // AxisAngle directly.
    bone.Axes().preRotation = bone.Axes().postRotation = float4(0, 0, 0, 1);
    bone.Axes().sign = float4(1, 1, 1, 1);
    bone.Axes().limitMax = float4(0.5f, 0.5f, 0.5f, 0);
    EXPECT_TRUE(QuatNear(bone.Rotation(float4(0, 0, 1, 0)), AxisAngle(0, 0, 1, 0.5f), 1e-5f));
}

TEST(MuscleRotation, AnglesBeyondHalfATurnWrapFirst)
{
    const float twoPi = 6.2831853f;
    for (int32_t kind : {0, 1, 2})
    {
        MuscleTestBone bone(kind);
        // Limits of one radian make each muscle equal to its angle, so whole turns can be added to
        // it.
        bone.Axes().limitMin = float4(-1, -1, -1, 0);
        bone.Axes().limitMax = float4(1, 1, 1, 0);
        const float4 small = bone.Rotation(float4(0.1f, -0.1f, 0.1f, 0));
        EXPECT_TRUE(QuatNear(bone.Rotation(float4(twoPi + 0.1f, -(twoPi + 0.1f), 2 * twoPi + 0.1f, 0)), small, 1e-5f)) << kind;
    }
}

TEST(MuscleRotation, NodeWithoutAxesUsesTheMusclesAsTangents)
{
    MuscleTestBone bone(0);
    bone.skeleton->nodes[1].axesIndex = -1;
    const float h = 0.70710678f;
    // The muscle is the tangent of the half angle: (1, 0, 0) with w = 1 normalises to (h, 0, 0,
    // h), a quarter turn about x. Reading back divides by w and returns 1.
    EXPECT_TRUE(QuatNear(bone.Rotation(float4(1, 0, 0, 0)), float4(h, 0, 0, h), 1e-6f));
    const float4 back = RotationToMuscles(*bone.skeleton, *bone.pose, 1);
    EXPECT_NEAR(back.x, 1.0f, 1e-6f);
    EXPECT_EQ(back.y, 0.0f);
    // An axes index past the skeleton's axes takes the same path.
    bone.skeleton->nodes[1].axesIndex = 5;
    EXPECT_TRUE(QuatNear(bone.Rotation(float4(0, 1, 0, 0)), float4(0, h, 0, h), 1e-6f));
}

TEST(MuscleRotation, AHalfTurnRelativeToTheAxesGivesHalfAnglesNearAQuarterTurn)
{
    for (int32_t kind : {0, 1, 2, 3})
    {
        MuscleTestBone bone(kind);
        bone.Axes().limitMin = float4(-1, -1, -1, 0);
        bone.Axes().limitMax = float4(1, 1, 1, 0);
        // u = (0.6, 0.8, 0, 0) in axes space: w is 0.
        const SkeletonAxes& a = bone.Axes();
        // Wraps u in the frames so that reading the bone back takes them off again and meets a w
        // of about zero, where the tangents x / w would have no finite value.
        bone.pose->xforms[1].q = animmath::QuatMul(animmath::QuatMul(a.preRotation, float4(0.6f, 0.8f, 0, 0)), animmath::Conj(a.postRotation));
        const float4 m = RotationToMuscles(*bone.skeleton, *bone.pose, 1);
        EXPECT_TRUE(humanoidtest::Finite(m)) << kind;
        if (kind == 0)
        {
            // Each half angle is atan of a tangent divided by 1e-6.
            EXPECT_NEAR(m.x * 0.5f, 1.5707963f, 1e-3f);
            EXPECT_NEAR(m.y * 0.5f, -1.5707963f, 1e-3f); // the y sign is flipped
        }
        // The large muscles must also survive the way back without producing infinities or NaN.
        EXPECT_TRUE(humanoidtest::Finite(bone.Rotation(m))) << kind;
    }
}
