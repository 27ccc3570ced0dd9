/*
 * Checks the conversions between muscles, skeleton poses and whole-body measures such as the mass
 * centre and body orientation. BodyFixture supplies an avatar with a local pose and the global
 * pose derived from it; a test that edits the local pose has to run LocalToGlobalPose before
 * reading global results. Expected values are worked out in the tests from bone positions or from
 * the single-bone functions, often on avatars lacking optional bones.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Animation/humanoid/AnimationMath.h"
#include "Runtime/Animation/humanoid/HumanBody.h"
#include "Runtime/Animation/humanoid/HumanPoseOps.h"
#include "Runtime/Animation/humanoid/MuscleRotation.h"
#include "Runtime/Animation/humanoid/Tests/HumanoidTestSupport.h"

namespace
{
using humanoidtest::QuatNear;
using humanoidtest::VecNear;

// Owns an avatar in its reference pose. The three pointers lead into chain and are valid only
// while the fixture lives.
struct BodyFixture
{
    rivorid::memory::ChainedAllocator chain{16384, kMemAnimation};
    Human* human;
    SkeletonPose* local;
    SkeletonPose* global;

    explicit BodyFixture(const avatarfixture::Options& options = avatarfixture::Options())
    {
        human = avatarfixture::BuildHuman(chain, options);
        local = humanoidtest::CopyOfReference(*human, chain);
        global = NewSkeletonPose(*human->skeleton, chain);
        // Runs once. Later changes to local do not reach global by themselves.
        LocalToGlobalPose(*human->skeleton, *local, *global);
    }
    // Needs a mapped bone: boneNodes holds -1 for an absent one, and the index is not checked
    // here.
    float3 Pos(int32_t bone) const { return global->xforms[human->boneNodes[bone]].t; }
};

// Gives each muscle a different non-zero value, 0.01 for muscle 0 up to 0.55 for muscle 54, so a
// value that lands in the wrong slot shows up.
HumanPose BodyPoseWithMuscles()
{
    HumanPose pose;
    HumanPoseInit(pose);
    for (int i = 0; i < human::kMuscleCount; ++i)
        pose.m_DoFArray[i] = 0.01f * (float)(i + 1);
    return pose;
}
} // namespace

TEST(HumanBody, MusclesOfAbsentTorsoBonesMoveDownTheSpine)
{
    avatarfixture::Options options;
    options.noChest = options.noUpperChest = options.noNeck = true;
    BodyFixture f(options);
    HumanPose pose = BodyPoseWithMuscles();
    const HumanPose before = pose;
    HumanFixMissingBoneMuscles(*f.human, pose);
    // Muscles come in threes here: spine from 0, chest from 3, upper chest from 6, neck from 9 and
    // head from 12. For i = 0 the spine gets 0.01 + 0.04 + 0.5 * 0.07 = 0.085 and the head 0.13 +
    // 0.10 = 0.23. The sources are cleared so that no movement counts twice.
    for (int i = 0; i < 3; ++i)
    {
        // The spine takes the chest and half of the upper chest; the head the neck.
        EXPECT_FLOAT_EQ(pose.m_DoFArray[i], before.m_DoFArray[i] + before.m_DoFArray[3 + i] + 0.5f * before.m_DoFArray[6 + i]);
        EXPECT_EQ(pose.m_DoFArray[3 + i], 0.0f);
        EXPECT_EQ(pose.m_DoFArray[6 + i], 0.0f);
        EXPECT_FLOAT_EQ(pose.m_DoFArray[12 + i], before.m_DoFArray[12 + i] + before.m_DoFArray[9 + i]);
        EXPECT_EQ(pose.m_DoFArray[9 + i], 0.0f);
    }
    for (int i = 15; i < human::kMuscleCount; ++i)
        EXPECT_EQ(pose.m_DoFArray[i], before.m_DoFArray[i]) << i;

    // Only UpperChest absent: the chest takes half of it and the spine nothing.
    avatarfixture::Options upper;
    upper.noUpperChest = true;
    BodyFixture g(upper);
    // Starts from the same values as the first pose, so before also serves as its reference. The
    // chest's first muscle becomes 0.04 + 0.035 = 0.075.
    HumanPose p2 = BodyPoseWithMuscles();
    HumanFixMissingBoneMuscles(*g.human, p2);
    EXPECT_FLOAT_EQ(p2.m_DoFArray[3], before.m_DoFArray[3] + 0.5f * before.m_DoFArray[6]);
    EXPECT_EQ(p2.m_DoFArray[0], before.m_DoFArray[0]);
}

TEST(HumanBody, ArmsTakeAShareOfAbsentShoulders)
{
    avatarfixture::Options options;
    options.noShoulders = true;
    BodyFixture f(options);
    HumanPose pose = BodyPoseWithMuscles();
    const HumanPose before = pose;
    HumanFixMissingBoneMuscles(*f.human, pose);
    // The left arm's muscles start at 37 and the right arm's at 46. The first two belong to the
    // shoulder, and each passes a different share to an upper arm muscle: for the left, 0.40 +
    // 0.15 * 0.38 = 0.457 and 0.41 + 0.28125 * 0.39 = 0.5196875.
    for (int s : {37, 46})
    {
        EXPECT_FLOAT_EQ(pose.m_DoFArray[s + 2], before.m_DoFArray[s + 2] + 0.15f * before.m_DoFArray[s]);
        EXPECT_FLOAT_EQ(pose.m_DoFArray[s + 3], before.m_DoFArray[s + 3] + 0.28125f * before.m_DoFArray[s + 1]);
        EXPECT_EQ(pose.m_DoFArray[s], 0.0f);
        EXPECT_EQ(pose.m_DoFArray[s + 1], 0.0f);
    }
    uint32_t bits;
    const float share = 0.15f;
    // Copying the bytes reads the float's bits without breaking the aliasing rules. 0.15 has no
    // exact binary form; this is the nearest float.
    std::memcpy(&bits, &share, 4);
    EXPECT_EQ(bits, 0x3e19999au);
    for (int i = 0; i < 37; ++i)
        EXPECT_EQ(pose.m_DoFArray[i], before.m_DoFArray[i]) << i;
}

TEST(HumanBody, MassCentresFollowTheBonesThatArePresent)
{
    using namespace human;
    BodyFixture full;
    // A bone's mass centre is taken from joint positions: the spine's lies midway to the chest.
    EXPECT_TRUE(VecNear(HumanBoneMassCentre(*full.human, *full.global, kSpine),
                        animmath::Scale(animmath::Add(full.Pos(kSpine), full.Pos(kChest)), 0.5f), 1e-6f));
    // The hips' own position does not enter; the centre is the average of the joints that leave
    // them.
    EXPECT_TRUE(VecNear(HumanBoneMassCentre(*full.human, *full.global, kHips),
                        animmath::Scale(animmath::Add(animmath::Add(full.Pos(kLeftUpperLeg), full.Pos(kRightUpperLeg)), full.Pos(kSpine)), 0.33333334f), 1e-6f));
    // The head uses its own joint unchanged, hence the zero tolerance.
    EXPECT_TRUE(VecNear(HumanBoneMassCentre(*full.human, *full.global, kHead), full.Pos(kHead), 0));

    avatarfixture::Options options;
    options.noChest = true;
    BodyFixture f(options);
    // Without a chest the spine's centre lies mostly between the upper arms: weights 0.1 + 0.45 +
    // 0.45 = 1. The upper chest is present here but plays no part.
    const float3 expected = animmath::Add(animmath::Scale(f.Pos(kSpine), 0.1f),
                                          animmath::Scale(animmath::Add(f.Pos(kLeftUpperArm), f.Pos(kRightUpperArm)), 0.45f));
    EXPECT_TRUE(VecNear(HumanBoneMassCentre(*f.human, *f.global, kSpine), expected, 1e-6f));

    // Without the neck the upper chest averages over the upper arms.
    avatarfixture::Options noNeck;
    noNeck.noNeck = true;
    BodyFixture n(noNeck);
    EXPECT_TRUE(VecNear(HumanBoneMassCentre(*n.human, *n.global, kUpperChest),
                        animmath::Scale(animmath::Add(animmath::Add(n.Pos(kUpperChest), n.Pos(kLeftUpperArm)), n.Pos(kRightUpperArm)), 0.33333334f), 1e-6f));
}

TEST(HumanBody, BodyCentreIgnoresAbsentBonesInSumAndMass)
{
    avatarfixture::Options options;
    options.noChest = options.noNeck = true;
    BodyFixture f(options);
    // Masses of absent bones must not count, however large.
    f.human->boneMass[human::kChest] = 1000.0f;
    f.human->boneMass[human::kNeck] = 500.0f;
    float3 sum(0, 0, 0, 0);
    float mass = 0;
    for (int32_t b = 0; b < human::kBoneCount; ++b)
    {
        // Skips absent bones in both sums. Adding only their mass would pull the centre toward the
        // origin.
        if (f.human->boneNodes[b] < 0)
            continue;
        sum = animmath::Add(sum, animmath::Scale(HumanBoneMassCentre(*f.human, *f.global, b), f.human->boneMass[b]));
        mass += f.human->boneMass[b];
    }
    const xform body = HumanGetBodyX(*f.human, *f.global);
    // The reference sum uses the per-bone centres, so this checks the weighting and the division,
    // while the centres have their own test.
    EXPECT_TRUE(VecNear(body.t, animmath::Scale(sum, 1.0f / mass), 1e-5f));
    EXPECT_EQ(body.s.x, 1.0f);
    EXPECT_FLOAT_EQ(HumanPresentBoneMass(*f.human), mass);

    // No mass at all: the hips' position, not NaN.
    for (int32_t b = 0; b < human::kBoneCount; ++b)
        f.human->boneMass[b] = 0;
    EXPECT_TRUE(VecNear(HumanGetBodyX(*f.human, *f.global).t, f.Pos(human::kHips), 0));
}

TEST(HumanBody, OrientationOfAnUprightBodyTurnsWithIt)
{
    BodyFixture f;
    // Hips below the shoulders, the right side along +x.
    EXPECT_TRUE(QuatNear(HumanBodyOrientation(*f.human, *f.global), float4(0, 0, 0, 1), 1e-6f));
    // Every branch of the matrix conversion: turns about up and a body lying down.
    const float4 turns[] = {humanoidtest::AxisAngle(0, 1, 0, 1.5707963f), humanoidtest::AxisAngle(0, 1, 0, 3.1415926f),
                            humanoidtest::AxisAngle(0, 1, 0, -2.0f), humanoidtest::AxisAngle(1, 0, 0, 2.5f),
                            humanoidtest::AxisAngle(0, 0, 1, 2.8f), humanoidtest::AxisAngle(1, 1, 0, 3.0f)};
    for (const float4& turn : turns)
    {
        // Node 0 is the avatar root above the hips, so turning it turns the whole body rigidly and
        // the orientation has to equal the turn.
        f.local->xforms[0].q = turn;
        LocalToGlobalPose(*f.human->skeleton, *f.local, *f.global);
        EXPECT_TRUE(QuatNear(HumanBodyOrientation(*f.human, *f.global), turn, 1e-5f));
    }
    // The result is relative to the reference root's rotation.
    f.local->xforms[0].q = float4(0, 0, 0, 1);
    LocalToGlobalPose(*f.human->skeleton, *f.local, *f.global);
    f.human->referenceRoot.q = humanoidtest::AxisAngle(0, 1, 0, 0.5f);
    EXPECT_TRUE(QuatNear(HumanBodyOrientation(*f.human, *f.global), humanoidtest::AxisAngle(0, 1, 0, -0.5f), 1e-5f));
}

TEST(HumanBody, MusclesWriteBodyAndFingerRotationsButNeverTheHips)
{
    BodyFixture f;
    HumanPose pose = BodyPoseWithMuscles();
    // Each finger has four muscles, so 4 is the first one of the second finger.
    pose.m_LeftHandPose.m_DoFArray[4 + 0] = 0.5f;  // index "1 Stretched"
    pose.m_LeftHandPose.m_DoFArray[4 + 1] = -0.25f; // index "Spread"
    pose.m_LeftHandPose.m_DoFArray[4 + 3] = 0.75f;  // index "3 Stretched"
    const int32_t hips = f.human->boneNodes[human::kHips];
    // A unit quaternion unlike the reference rotation, so any write to the hips would be visible.
    f.local->xforms[hips].q = float4(0.5f, 0.5f, 0.5f, 0.5f);
    HumanMusclesToSkeleton(*f.human, pose, *f.local);
    EXPECT_EQ(f.local->xforms[hips].q.x, 0.5f);

    // The expected rotations start from the same reference pose and go through MusclesToRotation
    // bone by bone. What is under test is which muscle feeds which axis.
    SkeletonPose* expected = humanoidtest::CopyOfReference(*f.human, f.chain);
    const Skeleton& s = *f.human->skeleton;
    const int32_t arm = f.human->boneNodes[human::kLeftUpperArm];
    // The muscles are stored in the order z, y, x, so 41 goes to x and 39 to z.
    MusclesToRotation(s, *expected, float4(pose.m_DoFArray[41], pose.m_DoFArray[40], pose.m_DoFArray[39], 0), arm);
    EXPECT_TRUE(QuatNear(f.local->xforms[arm].q, expected->xforms[arm].q, 0));
    // LeftLowerArm has no y muscle.
    const int32_t forearm = f.human->boneNodes[human::kLeftLowerArm];
    MusclesToRotation(s, *expected, float4(pose.m_DoFArray[43], 0, pose.m_DoFArray[42], 0), forearm);
    EXPECT_TRUE(QuatNear(f.local->xforms[forearm].q, expected->xforms[forearm].q, 0));

    const Hand& hand = *f.human->leftHand;
    // Three nodes per finger: 3 to 5 are the second finger, with 3 its first joint and 5 its last.
    const int32_t proximal = hand.boneNodes[3], distal = hand.boneNodes[5];
    // The spread muscle drives y and the first stretch muscle z of the proximal joint; the later
    // joint bends about z only.
    MusclesToRotation(s, *expected, float4(0, -0.25f, 0.5f, 0), proximal);
    MusclesToRotation(s, *expected, float4(0, 0, 0.75f, 0), distal);
    EXPECT_TRUE(QuatNear(f.local->xforms[proximal].q, expected->xforms[proximal].q, 0));
    EXPECT_TRUE(QuatNear(f.local->xforms[distal].q, expected->xforms[distal].q, 0));

    // A hand the human does not have stays as it was.
    f.human->hasRightHand = false;
    const int32_t right = f.human->rightHand->boneNodes[0];
    f.local->xforms[right].q = float4(0, 1, 0, 0);
    pose.m_RightHandPose.m_DoFArray[0] = 0.5f;
    HumanMusclesToSkeleton(*f.human, pose, *f.local);
    EXPECT_EQ(f.local->xforms[right].q.y, 1.0f);
}

TEST(HumanBody, HintsAndGoalFrameOffsets)
{
    using namespace human;
    BodyFixture f;
    f.human->scale = 2.0f;
    // For the hands the hint is the elbow itself, whatever the scale.
    EXPECT_TRUE(VecNear(HumanGetHintPosition(*f.human, *f.global, kLeftHandGoal), f.Pos(kLeftLowerArm), 0));
    EXPECT_TRUE(VecNear(HumanGetHintPosition(*f.human, *f.global, kRightHandGoal), f.Pos(kRightLowerArm), 0));
    // The knee moved back against the foot frame's y axis by a quarter of the scale.
    EXPECT_TRUE(VecNear(HumanGetHintPosition(*f.human, *f.global, kLeftFootGoal),
                        animmath::Sub(f.Pos(kLeftLowerLeg), float3(0, 0.5f, 0, 0)), 1e-6f));
    // A quarter turn about x carries the foot frame's y axis onto +z, so the same 0.5 is now taken
    // from z. This shows that the offset follows the foot frame and not the world's up axis.
    humanoidtest::BoneAxes(*f.human, kRightFoot).postRotation = humanoidtest::AxisAngle(1, 0, 0, 1.5707963f);
    EXPECT_TRUE(VecNear(HumanGetHintPosition(*f.human, *f.global, kRightFootGoal),
                        animmath::Sub(f.Pos(kRightLowerLeg), float3(0, 0, 0.5f, 0)), 1e-5f));

    // Both feet share one offset, while the two hands have different ones.
    EXPECT_TRUE(QuatNear(GoalFrameOffset(0), float4(0.5f, -0.5f, 0.5f, 0.5f), 0));
    EXPECT_TRUE(QuatNear(GoalFrameOffset(1), float4(0.5f, -0.5f, 0.5f, 0.5f), 0));
    const float4 left = GoalFrameOffset(2), right = GoalFrameOffset(3);
    uint32_t bits;
    std::memcpy(&bits, &left.x, 4);
    // Compares bits, because a recomputed square root of one half rounds to 0x3f3504f3 and a
    // tolerance would accept it.
    EXPECT_EQ(bits, 0x3f3504f7u);
    EXPECT_EQ(left.y, 0.0f);
    EXPECT_EQ(left.z, left.x);
    EXPECT_EQ(right.y, left.x);
    EXPECT_EQ(right.w, left.x);
    EXPECT_EQ(right.x, 0.0f);
}
