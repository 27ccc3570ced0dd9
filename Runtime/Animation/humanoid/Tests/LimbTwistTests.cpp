/*
 * Checks how twist about a bone's own axis is shared between neighbouring limb segments.
 * TwistFixture poses an avatar through MusclesToRotation, and the tests then scale or transfer
 * twist and compare with values taken beforehand. Two quantities tie the tests together: the
 * child's world rotation and the direction of the segment's axis, both of which must survive while
 * the local rotations change. Further tests fix the order in which segments are handled and the
 * inputs that must leave the pose untouched.
 */
#include <gtest/gtest.h>

#include "Runtime/Animation/humanoid/AnimationMath.h"
#include "Runtime/Animation/humanoid/LimbTwist.h"
#include "Runtime/Animation/humanoid/MuscleRotation.h"
#include "Runtime/Animation/humanoid/Tests/HumanoidTestSupport.h"

namespace
{
using humanoidtest::QuatNear;
using humanoidtest::VecNear;

// Three bones per limb, from the upper segment to the end. The position in this list also decides
// the frames and muscles the fixture gives a bone.
const int32_t kTwistLimbBones[] = {human::kLeftUpperArm, human::kLeftLowerArm, human::kLeftHand,  human::kRightUpperArm,
                                   human::kRightLowerArm, human::kRightHand,  human::kLeftUpperLeg, human::kLeftLowerLeg,
                                   human::kLeftFoot,     human::kRightUpperLeg, human::kRightLowerLeg, human::kRightFoot};

// The avatar with every limb bone of one axes kind, posed by muscles with
// twist, under frames that are not the identity.
struct TwistFixture
{
    // Declared first so that it exists before the constructor body allocates from it. The avatar
    // and poses live in it, and the pointers below are good for as long as the fixture is.
    rivorid::memory::ChainedAllocator chain{16384, kMemAnimation};
    Human* human;
    SkeletonPose* local;
    SkeletonPose* global;

    explicit TwistFixture(int32_t kind)
    {
        human = avatarfixture::BuildHuman(chain);
        local = humanoidtest::CopyOfReference(*human, chain);
        // Not filled from the local pose here. World and BoneAxis read the locals alone, so they
        // do not depend on it.
        global = NewSkeletonPose(*human->skeleton, chain);
        // Grows by 0.05 per bone so that no two share a pose. The left lower arm, second in the
        // list, gets m = 0.15 and so the muscles (0.45, -0.2, 0.25).
        float m = 0.1f;
        for (int32_t bone : kTwistLimbBones)
        {
            SkeletonAxes& axes = humanoidtest::BoneAxes(*human, bone);
            axes.kind = kind;
            // The frames and the kind have to be set before MusclesToRotation, which builds the
            // rotation from them. AxisAngle divides by the axis length, so these axes need not be
            // unit vectors.
            axes.preRotation = humanoidtest::AxisAngle(0.2f, 1, 0.3f, m);
            axes.postRotation = humanoidtest::AxisAngle(1, -0.4f, 0.5f, 0.5f * m);
            MusclesToRotation(*human->skeleton, *local, float4(0.3f + m, -0.2f, 0.4f - m, 0), Node(bone));
            m += 0.05f;
        }
    }
    int32_t Node(int32_t bone) const { return human->boneNodes[bone]; }
    // Worked out from the local pose on each call, so it is current right after a function has
    // changed the locals.
    float4 World(int32_t bone) const { return NodeGlobalRotation(*human->skeleton, *local, Node(bone)); }
    // Direction of the bone's x axis in its parent's space. A local rotation is pre * u *
    // conj(post), so multiplying by post leaves pre * u, and u turns x. A twist about x applied
    // before the swing does not move this vector, which makes it the measure of whether the swing
    // was kept.
    float3 BoneAxis(int32_t bone) const
    {
        const SkeletonAxes& axes = humanoidtest::BoneAxes(*human, bone);
        return animmath::Rotate(animmath::Normalize(animmath::QuatMul(local->xforms[Node(bone)].q, axes.postRotation)), float3(1, 0, 0, 0));
    }
    // A factor is the share of twist a segment keeps: 1 leaves the rotation as it is, 0 hands all
    // of it to the child.
    void SetFactors(float arm, float forearm, float upperLeg, float leg)
    {
        human->armTwist = arm;
        human->forearmTwist = forearm;
        human->upperLegTwist = upperLeg;
        human->legTwist = leg;
    }
};
} // namespace

TEST(LimbTwist, FactorOneKeepsEveryRotation)
{
    for (int32_t kind : {0, 1, 2})
    {
        TwistFixture f(kind);
        f.SetFactors(1, 1, 1, 1);
        // CopyOfReference serves only to get a pose of the right size; the next line overwrites it
        // with the current locals.
        SkeletonPose* before = humanoidtest::CopyOfReference(*f.human, f.chain);
        CopyPoseXforms(*f.local, *before);
        DistributeLimbTwists(*f.human, *f.local, *f.global);
        for (int32_t bone : kTwistLimbBones)
            EXPECT_TRUE(QuatNear(f.local->xforms[f.Node(bone)].q, before->xforms[f.Node(bone)].q, 2e-5f)) << kind << " " << bone;
    }
}

TEST(LimbTwist, FactorZeroTakesTheTwistOffBAndKeepsCInTheWorld)
{
    using namespace human;
    for (int32_t kind : {0, 1, 2})
    {
        TwistFixture f(kind);
        const float4 handWorld = f.World(kLeftHand);
        const float3 forearmAxis = f.BoneAxis(kLeftLowerArm);
        const float4 muscles = RotationToMuscles(*f.human->skeleton, *f.local, f.Node(kLeftLowerArm));
        ScaleBoneTwist(*f.human, *f.local, *f.global, kLeftLowerArm, kLeftHand, 0.0f);
        // The forearm above the hand has turned, so the hand's world rotation can hold only if its
        // local rotation took up the difference.
        EXPECT_TRUE(QuatNear(f.World(kLeftHand), handWorld, 1e-5f)) << kind;
        EXPECT_TRUE(VecNear(f.BoneAxis(kLeftLowerArm), forearmAxis, 1e-5f)) << kind;
        if (kind == 1)
        {
            // Twist applied before the swing: the axis needs no restoring, so
            // the twist muscle is exactly gone and the bend stays.
            const float4 after = RotationToMuscles(*f.human->skeleton, *f.local, f.Node(kLeftLowerArm));
            EXPECT_NEAR(after.x, 0.0f, 1e-5f);
            EXPECT_NEAR(after.z, muscles.z, 1e-5f);
        }
    }
}

TEST(LimbTwist, ForearmIsSharedBeforeTheUpperArm)
{
    using namespace human;
    // Three fixtures with equal starting poses: one for the function, one for the same steps by
    // hand, and one with each pair of steps swapped.
    TwistFixture f(2), manual(2), reversed(2);
    for (TwistFixture* x : {&f, &manual, &reversed})
        x->SetFactors(0.3f, 0.6f, 0.2f, 0.8f);
    DistributeLimbTwists(*f.human, *f.local, *f.global);
    // Pairs of a segment and its child, the lower segment of each limb before the upper.
    const int32_t order[8][2] = {{kLeftLowerArm, kLeftHand},   {kLeftUpperArm, kLeftLowerArm},   {kRightLowerArm, kRightHand},
                                 {kRightUpperArm, kRightLowerArm}, {kLeftLowerLeg, kLeftFoot},     {kLeftUpperLeg, kLeftLowerLeg},
                                 {kRightLowerLeg, kRightFoot}, {kRightUpperLeg, kRightLowerLeg}};
    for (int i = 0; i < 8; ++i)
    {
        // Even entries are lower segments and odd ones upper: 0.6 and 0.3 for the arms, 0.8 and
        // 0.2 for the legs.
        const float factor = i < 4 ? (i % 2 == 0 ? 0.6f : 0.3f) : (i % 2 == 0 ? 0.8f : 0.2f);
        ScaleBoneTwist(*manual.human, *manual.local, *manual.global, order[i][0], order[i][1], factor);
        // Flipping the lowest bit swaps neighbours: 0 with 1, 2 with 3, and so on.
        const int j = i ^ 1; // each side's upper segment first
        const float rf = j < 4 ? (j % 2 == 0 ? 0.6f : 0.3f) : (j % 2 == 0 ? 0.8f : 0.2f);
        ScaleBoneTwist(*reversed.human, *reversed.local, *reversed.global, order[j][0], order[j][1], rf);
    }
    // Bitwise equality holds only if the function takes the same steps with the same factors.
    EXPECT_TRUE(humanoidtest::SameXforms(*f.local, *manual.local));
    // Scaling the upper arm hands twist down to the forearm. Done first, that twist is then scaled
    // again and partly passed to the hand; done last, it stays in the forearm.
    EXPECT_FALSE(QuatNear(f.local->xforms[f.Node(kLeftLowerArm)].q, reversed.local->xforms[f.Node(kLeftLowerArm)].q, 1e-4f));
}

TEST(LimbTwist, EndTwistMovesOntoTheSegmentAbove)
{
    using namespace human;
    TwistFixture f(1);
    const int32_t hand = f.Node(kLeftHand);
    const SkeletonAxes& axes = humanoidtest::BoneAxes(*f.human, kLeftHand);
    // A twist of 0.01 degrees stays where it is: the local pose is not touched.
    const float small = 0.01f * 0.0174532924f;
    // Puts a pure twist about x between the hand's two frames, which gives the local rotation for
    // exactly that twist.
    f.local->xforms[hand].q = animmath::Normalize(animmath::QuatMul(
        animmath::QuatMul(axes.preRotation, humanoidtest::AxisAngle(1, 0, 0, small)), animmath::Conj(axes.postRotation)));
    SkeletonPose* before = humanoidtest::CopyOfReference(*f.human, f.chain);
    CopyPoseXforms(*f.local, *before);
    TransferEndTwist(*f.human, *f.local, *f.global, kLeftLowerArm, kLeftHand, 0.05f);
    EXPECT_TRUE(humanoidtest::SameXforms(*f.local, *before));

    // Forty degrees of hand twist with a bend: the hand faces as before and
    // the forearm points as before.
    f.local->xforms[hand].q = animmath::Normalize(animmath::QuatMul(
        animmath::QuatMul(axes.preRotation, animmath::QuatMul(humanoidtest::AxisAngle(0, 0, 1, 0.3f), humanoidtest::AxisAngle(1, 0, 0, 0.7f))),
        animmath::Conj(axes.postRotation)));
    const float4 handWorld = f.World(kLeftHand);
    const float3 forearmAxis = f.BoneAxis(kLeftLowerArm);
    // Saved because the two checks on world rotation and axis would also pass if nothing had been
    // moved at all.
    const float4 forearm = f.local->xforms[f.Node(kLeftLowerArm)].q;
    TransferEndTwist(*f.human, *f.local, *f.global, kLeftLowerArm, kLeftHand, 0.05f);
    EXPECT_TRUE(QuatNear(f.World(kLeftHand), handWorld, 1e-5f));
    EXPECT_TRUE(VecNear(f.BoneAxis(kLeftLowerArm), forearmAxis, 1e-5f));
    EXPECT_FALSE(QuatNear(f.local->xforms[f.Node(kLeftLowerArm)].q, forearm, 1e-3f)) << "the forearm took the twist";
}

TEST(LimbTwist, BonesWithoutAxesOrNodesAreLeftAlone)
{
    using namespace human;
    TwistFixture f(1);
    const int32_t forearm = f.Node(kLeftLowerArm);
    // RestoreBoneAxis on a node without axes.
    f.human->skeleton->nodes[forearm].axesIndex = -1;
    float4 q = humanoidtest::AxisAngle(1, 2, 3, 0.5f);
    const float4 kept = q;
    RestoreBoneAxis(*f.human->skeleton, float4(0, 0, 0, 1), q, forearm);
    // Bitwise, so even a renormalisation of q would be noticed.
    EXPECT_EQ(0, std::memcmp(&q, &kept, sizeof(q)));

    // One snapshot covers the five calls that follow.
    SkeletonPose* before = humanoidtest::CopyOfReference(*f.human, f.chain);
    CopyPoseXforms(*f.local, *before);
    ScaleBoneTwist(*f.human, *f.local, *f.global, kLeftLowerArm, kLeftHand, 0.0f);
    TransferEndTwist(*f.human, *f.local, *f.global, kLeftLowerArm, kLeftHand, 0.05f);
    // With no node for the right forearm, it is tried as the segment, as the child of the upper
    // arm, and as the segment in a transfer.
    f.human->boneNodes[kRightLowerArm] = -1;
    ScaleBoneTwist(*f.human, *f.local, *f.global, kRightLowerArm, kRightHand, 0.0f);
    ScaleBoneTwist(*f.human, *f.local, *f.global, kRightUpperArm, kRightLowerArm, 0.0f);
    TransferEndTwist(*f.human, *f.local, *f.global, kRightLowerArm, kRightHand, 0.05f);
    EXPECT_TRUE(humanoidtest::SameXforms(*f.local, *before));
}
