/*
 * Solves look-at, limb goals and hints on a small avatar and checks where head, eyes, elbows,
 * hands and feet end up. The solver takes weights and targets from the pose and writes rotations
 * into the local pose, so Solve rebuilds the global pose before positions are read. Look-at tests
 * repeat the expected aim steps on a second fixture through IKAim and compare local rotations.
 * Others measure angles or distances, or only require finite results when bones are unmapped.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/humanoid/AnimationMath.h"
#include "Runtime/Animation/humanoid/HumanIK.h"
#include "Runtime/Animation/humanoid/HumanPoseOps.h"
#include "Runtime/Animation/humanoid/MuscleRotation.h"
#include "Runtime/Animation/humanoid/Tests/HumanoidTestSupport.h"

namespace
{
using humanoidtest::AxisAngle;
using humanoidtest::QuatNear;
using humanoidtest::VecNear;

constexpr float kIKHalfPi = 1.5707963f;

// The avatar with a head that looks along +z (-y of its frame) and eyes that
// look along +z (+x of theirs), elbows bent back a little so the arms have a
// bend plane; its reference pose as the local pose.
struct IKFixture
{
    rivorid::memory::ChainedAllocator chain{16384, kMemAnimation};
    Human* human;
    SkeletonPose* local;
    SkeletonPose* global;
    SkeletonPose* scratch;
    HumanPose pose;

    // The order matters: bone axes and reference translations are changed first, then copied into
    // local, then turned into global. An edit to the reference made after construction has to be
    // copied again by the test.
    explicit IKFixture(const avatarfixture::Options& options = avatarfixture::Options())
    {
        human = avatarfixture::BuildHuman(chain, options);
        SkeletonAxes& head = humanoidtest::BoneAxes(*human, human::kHead);
        // Turning -y by -90 degrees about x gives +z, the direction the head faces.
        head.preRotation = head.postRotation = AxisAngle(1, 0, 0, -kIKHalfPi);
        for (int32_t eye : {human::kLeftEye, human::kRightEye})
        {
            SkeletonAxes& axes = humanoidtest::BoneAxes(*human, eye);
            // Turning +x by -90 degrees about y gives +z as well.
            axes.preRotation = axes.postRotation = AxisAngle(0, 1, 0, -kIKHalfPi);
        }
        // In the plain T-pose, shoulder, elbow and hand lie on one line, which defines no plane to
        // bend in. The z offset of 0.05 provides one.
        human->referencePose->xforms[Node(human::kLeftLowerArm)].t = float3(-0.095f, 0, 0.05f, 0);
        human->referencePose->xforms[Node(human::kRightLowerArm)].t = float3(0.095f, 0, 0.05f, 0);
        local = humanoidtest::CopyOfReference(*human, chain);
        global = NewSkeletonPose(*human->skeleton, chain);
        scratch = NewSkeletonPose(*human->skeleton, chain);
        Refresh();
        HumanPoseInit(pose);
    }
    int32_t Node(int32_t bone) const { return human->boneNodes[bone]; }
    void Refresh() { LocalToGlobalPose(*human->skeleton, *local, *global); }
    // Refreshes global from the solved local pose, so that Pos, Frame and the look helpers show
    // the result.
    void Solve()
    {
        SolveHumanIK(*human, pose, *local, *global, *scratch);
        Refresh();
    }
    float3 Pos(int32_t bone) const { return global->xforms[Node(bone)].t; }
    // The bone's anatomical frame in world space: its node rotation followed by the post rotation
    // of its axes. It needs a mapped bone that has axes.
    float4 Frame(int32_t bone) const
    {
        const SkeletonAxes* axes = NodeAxes(*human->skeleton, Node(bone));
        return animmath::Normalize(animmath::QuatMul(global->xforms[Node(bone)].q, axes->postRotation));
    }
    float3 HeadLook() const { return animmath::Rotate(Frame(human::kHead), float3(0, -1, 0, 0)); }
    // The avatar places both eyes at (0, 0.1, 0) from the head, so their midpoint is that one
    // point carried along by the head's rotation.
    float3 EyeMid() const
    {
        const xform& h = global->xforms[Node(human::kHead)];
        return animmath::Add(h.t, animmath::Rotate(h.q, float3(0, 0.1f, 0, 0)));
    }
};

float IKAngle(const float3& a, const float3& b)
{
    // Works on vectors of any length, returns 0 to pi and stays accurate for tiny angles, where an
    // arc cosine loses precision.
    return std::atan2(animmath::Length3(animmath::Cross3(a, b)), animmath::Dot3(a, b));
}

// Performs one expected look-at step: turns one bone in global space by weight w, then writes that
// bone's local rotation back. The head's frame gives the aim even when a spine bone turns.
// Descendants keep their old global transforms, so Refresh has to run before the next step.
void IKAim(IKFixture& f, int32_t bone, const float3& origin, const float3& target, float w)
{
    float4& q = f.global->xforms[f.Node(bone)].q;
    q = animmath::Normalize(animmath::QuatMul(
        AimRotation(f.global->xforms[f.Node(bone)], origin, f.Frame(human::kHead), float3(0, 1, 0, 0), target, w), q));
    GlobalToLocalRotationChain(*f.human->skeleton, *f.global, *f.local, f.Node(bone), f.Node(bone));
}
} // namespace

TEST(HumanIK, NoWeightsLeaveBothPosesAlone)
{
    IKFixture f;
    f.pose.m_LookAtPosition = float3(1, 2, 3, 0);
    // Targets are set without weights, so a step that ignored its weight would move something.
    for (HumanGoal& g : f.pose.m_GoalArray)
    {
        g.m_X.t = float3(0.3f, 0.3f, 0.3f, 0);
        g.m_X.q = AxisAngle(1, 0, 0, 1);
        g.m_HintT = float3(0, 0, 1, 0);
    }
    SkeletonPose* local = humanoidtest::CopyOfReference(*f.human, f.chain);
    SkeletonPose* global = NewSkeletonPose(*f.human->skeleton, f.chain);
    CopyPoseXforms(*f.global, *global);
    // Called directly, because Solve would rebuild global and hide a change made to it.
    SolveHumanIK(*f.human, f.pose, *f.local, *f.global, *f.scratch);
    EXPECT_TRUE(humanoidtest::SameXforms(*f.local, *local));
    EXPECT_TRUE(humanoidtest::SameXforms(*f.global, *global));
}

TEST(HumanIK, LookTargetClampFadesTurnsBeyondTheAllowedAngle)
{
    IKFixture f;
    const float3 o = f.EyeMid();
    // Within (1 - 0.5) * 180 degrees of straight ahead: unchanged.
    const float3 near = animmath::Add(o, float3(0.3f, 0, 2, 0));
    // The target lies about 8.5 degrees off, well inside the 90 allowed, so the input has to come
    // back bit for bit.
    const float3 kept = HumanClampLookTarget(*f.human, *f.global, near, 0.5f);
    EXPECT_EQ(0, std::memcmp(&kept, &near, sizeof(float3)));
    // Straight behind: k = 1, the point straight ahead at the same distance.
    EXPECT_TRUE(VecNear(HumanClampLookTarget(*f.human, *f.global, animmath::Add(o, float3(0, 0, -2, 0)), 0.5f),
                        animmath::Add(o, float3(0, 0, 2, 0)), 1e-5f));
    // W.x = 1: every deviation fades with k = 1 - R.w.
    const float3 side = animmath::Add(o, float3(2, 0, 0, 0));
    const float rw = 0.70710678f;
    // A 90 degree turn has R.w = 0.7071, so k = 0.2929. The rotation's y is scaled by 1 - k to
    // 0.7071 * 0.7071 = 0.5 while w is set to 1, and the quaternion is used without normalising.
    const float3 expected = animmath::Add(o, animmath::Rotate(float4(0, rw * rw, 0, 1), float3(0, 0, 2, 0)));
    EXPECT_TRUE(VecNear(HumanClampLookTarget(*f.human, *f.global, side, 1.0f), expected, 1e-4f));

    // W.x = 0 skips the clamp: the head turns all the way to a target far to
    // the side; with the clamp it stops short.
    const float3 far = animmath::Add(o, float3(2, 0.5f, -1, 0));
    f.pose.m_LookAtPosition = far;
    // The look-at weights are, in order, clamp, body, head and eyes.
    f.pose.m_LookAtWeight = float4(0, 0, 1, 0);
    f.Solve();
    EXPECT_LT(IKAngle(f.HeadLook(), animmath::Sub(far, f.EyeMid())), 0.01f);
    IKFixture clamped;
    clamped.pose.m_LookAtPosition = far;
    // 0.8 allows (1 - 0.8) * 180 = 36 degrees, while the target is about 116 degrees from straight
    // ahead.
    clamped.pose.m_LookAtWeight = float4(0.8f, 0, 1, 0);
    clamped.Solve();
    EXPECT_GT(IKAngle(clamped.HeadLook(), animmath::Sub(far, clamped.EyeMid())), 0.5f);
}

TEST(HumanIK, BodyWeightIsSharedAlongTheMappedSpine)
{
    using namespace human;
    const float3 target(1.5f, 1.6f, 1, 0);
    {
        avatarfixture::Options options;
        options.noChest = true;
        IKFixture f(options), expected(options);
        f.pose.m_LookAtPosition = target;
        f.pose.m_LookAtWeight = float4(0, 0.6f, 0, 0);
        const float4 upperChest = f.local->xforms[f.Node(kUpperChest)].q;
        SolveHumanIK(*f.human, f.pose, *f.local, *f.global, *f.scratch);
        // Without a chest the spine takes the full body weight, and the upper chest gets no share
        // although it is mapped.
        IKAim(expected, kSpine, expected.Pos(kHead), target, 0.6f);
        EXPECT_TRUE(QuatNear(f.local->xforms[f.Node(kSpine)].q, expected.local->xforms[f.Node(kSpine)].q, 1e-6f));
        EXPECT_EQ(0, std::memcmp(&f.local->xforms[f.Node(kUpperChest)].q, &upperChest, sizeof(float4)));
    }
    {
        avatarfixture::Options options;
        options.noUpperChest = true;
        IKFixture f(options), expected(options);
        f.pose.m_LookAtPosition = target;
        f.pose.m_LookAtWeight = float4(0, 0.6f, 0, 0);
        SolveHumanIK(*f.human, f.pose, *f.local, *f.global, *f.scratch);
        // With both bones mapped the spine turns first with half the weight, 0.3, and the chest
        // then takes the full 0.6 from the pose the spine left behind. Without the Refresh in
        // between, the chest would aim from the old head position.
        IKAim(expected, kSpine, expected.Pos(kHead), target, 0.3f);
        expected.Refresh();
        IKAim(expected, kChest, expected.Pos(kHead), target, 0.6f);
        EXPECT_TRUE(QuatNear(f.local->xforms[f.Node(kSpine)].q, expected.local->xforms[f.Node(kSpine)].q, 1e-6f));
        EXPECT_TRUE(QuatNear(f.local->xforms[f.Node(kChest)].q, expected.local->xforms[f.Node(kChest)].q, 1e-6f));
    }
}

TEST(HumanIK, HeadWeightIsSquaredOverThreeSteps)
{
    using namespace human;
    avatarfixture::Options options;
    // Without a neck the head takes the steps alone, which keeps the expected sequence to one
    // bone.
    options.noNeck = true;
    IKFixture f(options), expected(options);
    const float3 target(0.8f, 2.0f, 1.0f, 0);
    f.pose.m_LookAtPosition = target;
    f.pose.m_LookAtWeight = float4(0, 0, 0.5f, 0);
    SolveHumanIK(*f.human, f.pose, *f.local, *f.global, *f.scratch);
    for (int i = 0; i < 3; ++i)
    {
        // Each step uses 0.5 * 0.5 = 0.25. The eyes move with the head, so their midpoint is taken
        // anew after each Refresh.
        IKAim(expected, kHead, expected.EyeMid(), target, 0.25f);
        expected.Refresh();
    }
    EXPECT_TRUE(QuatNear(f.local->xforms[f.Node(kHead)].q, expected.local->xforms[f.Node(kHead)].q, 1e-6f));
}

TEST(HumanIK, HeadAimsFromTheEyesOnlyWhenBothAreMapped)
{
    using namespace human;
    const float3 target(0.6f, 2.2f, 0.8f, 0);
    IKFixture both;
    both.pose.m_LookAtPosition = target;
    both.pose.m_LookAtWeight = float4(0, 0, 1, 0);
    both.Solve();
    EXPECT_LT(IKAngle(both.HeadLook(), animmath::Sub(target, both.EyeMid())), 0.01f);

    IKFixture one;
    // One eye alone gives no midpoint, so the aim starts at the head joint. The second check below
    // makes sure the eye position was not used after all.
    one.human->boneNodes[kRightEye] = -1;
    one.pose.m_LookAtPosition = target;
    one.pose.m_LookAtWeight = float4(0, 0, 1, 0);
    one.Solve();
    EXPECT_LT(IKAngle(one.HeadLook(), animmath::Sub(target, one.Pos(kHead))), 0.01f);
    EXPECT_GT(IKAngle(one.HeadLook(), animmath::Sub(target, one.EyeMid())), 0.02f);

    // Eyes turn about themselves and look straight at the target.
    IKFixture eyes;
    eyes.pose.m_LookAtPosition = target;
    eyes.pose.m_LookAtWeight = float4(0, 0, 0, 1);
    eyes.Solve();
    for (int32_t eye : {kLeftEye, kRightEye})
        EXPECT_LT(IKAngle(animmath::Rotate(eyes.Frame(eye), float3(1, 0, 0, 0)), animmath::Sub(target, eyes.Pos(eye))), 1e-3f);
}

TEST(HumanIK, HandGoalIsReachedInPositionThenRotation)
{
    using namespace human;
    IKFixture f;
    const float3 shoulder = f.Pos(kLeftUpperArm);
    HumanGoal& goal = f.pose.m_GoalArray[kLeftHandGoal];
    // About 0.14 from the shoulder, within the arm's 0.107 + 0.1, so the goal can be met without
    // stretching.
    goal.m_X.t = animmath::Add(shoulder, float3(-0.08f, -0.1f, 0.05f, 0));
    goal.m_X.q = AxisAngle(0.3f, 1, 0.2f, 1.2f);
    goal.m_WeightT = 1.0f;
    goal.m_WeightR = 1.0f;
    f.Solve();
    EXPECT_TRUE(VecNear(f.Pos(kLeftHand), goal.m_X.t, 1e-4f));
    // Rotations come after all positions, so the hand keeps its goal frame.
    EXPECT_TRUE(QuatNear(f.Frame(kLeftHand), goal.m_X.q, 1e-4f));
    EXPECT_TRUE(humanoidtest::PoseFinite(*f.local));

    // A position weight above 1 acts as 1.
    IKFixture over;
    over.pose.m_GoalArray[kLeftHandGoal] = goal;
    // Unclamped, 1.5 would carry the hand past the goal; the poses have to match instead.
    over.pose.m_GoalArray[kLeftHandGoal].m_WeightT = 1.5f;
    over.Solve();
    EXPECT_TRUE(humanoidtest::SameXforms(*over.local, *f.local));
}

TEST(HumanIK, HintAppliesWithoutAPositionWeight)
{
    using namespace human;
    IKFixture f;
    const float3 elbow = f.Pos(kLeftLowerArm);
    HumanGoal& goal = f.pose.m_GoalArray[kLeftHandGoal];
    goal.m_HintT = animmath::Add(elbow, float3(0, 1, 0, 0));
    // Only the hint has a weight. The elbow turns about the line from shoulder to hand, so the
    // hand does not move.
    goal.m_HintWeightT = 1.0f;
    const float3 hand = f.Pos(kLeftHand);
    f.Solve();
    EXPECT_GT(f.Pos(kLeftLowerArm).y, elbow.y + 0.005f) << "the elbow swung up toward the hint";
    EXPECT_TRUE(VecNear(f.Pos(kLeftHand), hand, 1e-5f)) << "the hand stays on the swing axis";
}

TEST(HumanIK, StepsSkipBonesTheAvatarLacks)
{
    using namespace human;
    for (int32_t missing : {kHead, kSpine, kHips, kLeftLowerArm, kRightUpperLeg, kLeftFoot})
    {
        IKFixture f;
        // Unmapped after construction, because the fixture itself needs the head and elbows. The
        // node stays in the skeleton, and only the mapping is gone.
        f.human->boneNodes[missing] = -1;
        f.pose.m_LookAtPosition = float3(1, 2, 1, 0);
        f.pose.m_LookAtWeight = float4(0.5f, 1, 1, 1);
        for (int32_t g = 0; g < kGoalCount; ++g)
        {
            HumanGoal& goal = f.pose.m_GoalArray[g];
            // Entry 3 is the bone whose position seeds the goal. Pos cannot be asked for the
            // unmapped left foot, so its shin stands in.
            goal.m_X.t = animmath::Add(f.Pos(kGoalBones[g][3] == kLeftFoot && missing == kLeftFoot ? kLeftLowerLeg : kGoalBones[g][3]),
                                       float3(0.01f, 0.02f, 0.01f, 0));
            goal.m_X.q = AxisAngle(1, 0, 0, 0.3f);
            goal.m_WeightT = goal.m_WeightR = goal.m_HintWeightT = 1;
            goal.m_HintT = float3(0, 1, 1, 0);
        }
        f.Solve();
        EXPECT_TRUE(humanoidtest::PoseFinite(*f.local)) << missing;
    }
}

TEST(HumanIK, FootGoalsBendTheKneeAndStretchOutOfReach)
{
    using namespace human;
    IKFixture f;
    for (int32_t knee : {kLeftLowerLeg, kRightLowerLeg})
        f.human->referencePose->xforms[f.Node(knee)].t = float3(0, -0.45f, 0.03f, 0);
    CopyPoseXforms(*f.human->referencePose, *f.local);
    f.Refresh();
    const float3 hip = f.Pos(kLeftUpperLeg);
    HumanGoal& left = f.pose.m_GoalArray[kLeftFootGoal];
    // About 0.73 from the hip, within the leg's 0.45 + 0.45, so the knee has to bend.
    left.m_X.t = animmath::Add(hip, float3(0.05f, -0.7f, 0.2f, 0));
    left.m_WeightT = 1;
    // The right foot is sent far below: the leg stretches by its allowance.
    f.human->legStretch = 0.1f;
    HumanGoal& right = f.pose.m_GoalArray[kRightFootGoal];
    const float3 rightHip = f.Pos(kRightUpperLeg);
    // 3 units down is out of reach even at 1.1 times the leg's length, so the full allowance is
    // used.
    right.m_X.t = animmath::Add(rightHip, float3(0, -3, 0, 0));
    right.m_WeightT = 1;
    // Read before solving, because stretching changes the local translation: -0.45 becomes -0.495.
    const float thigh = f.local->xforms[f.Node(kRightLowerLeg)].t.y;
    f.Solve();
    EXPECT_TRUE(VecNear(f.Pos(kLeftFoot), left.m_X.t, 1e-4f));
    EXPECT_FLOAT_EQ(f.local->xforms[f.Node(kRightLowerLeg)].t.y, thigh * 1.1f);
    // Even out of reach, the leg still points straight at its goal.
    EXPECT_NEAR(IKAngle(animmath::Sub(f.Pos(kRightFoot), rightHip), float3(0, -1, 0, 0)), 0.0f, 1e-3f);
}
