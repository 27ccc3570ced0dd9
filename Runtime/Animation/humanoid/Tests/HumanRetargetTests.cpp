/*
 * Runs HumanPoseToSkeletonPose on a small built human and checks the two things it writes: the
 * working pose, with root and goals scaled and placed, and the local transform of the skeleton's
 * nodes. A test first adjusts the human or the input pose, then calls Run and compares nodes with
 * the reference pose or with values worked out by hand. The input pose survives a run, so several
 * tests change one setting and run again to show its effect alone.
 */
#include <gtest/gtest.h>

#include "Runtime/Animation/humanoid/AnimationMath.h"
#include "Runtime/Animation/humanoid/HumanBody.h"
#include "Runtime/Animation/humanoid/HumanPoseOps.h"
#include "Runtime/Animation/humanoid/HumanRetarget.h"
#include "Runtime/Animation/humanoid/MuscleRotation.h"
#include "Runtime/Animation/humanoid/Tests/HumanoidTestSupport.h"

namespace
{
using humanoidtest::AxisAngle;
using humanoidtest::QuatNear;
using humanoidtest::VecNear;

// The human and both skeleton poses are allocated from chain and are valid only as long as the
// fixture. The chain is declared first, so it exists before the constructor body allocates from
// it.
struct RetargetFixture
{
    rivorid::memory::ChainedAllocator chain{16384, kMemAnimation};
    Human* human;
    SkeletonPose* local;
    SkeletonPose* global;
    HumanPose pose;
    HumanPose working;

    explicit RetargetFixture(const avatarfixture::Options& options = avatarfixture::Options())
    {
        human = avatarfixture::BuildHuman(chain, options);
        local = NewSkeletonPose(*human->skeleton, chain);
        global = NewSkeletonPose(*human->skeleton, chain);
        HumanPoseInit(pose);
        HumanPoseInit(working);
    }
    // Without a second pose, goals and muscles come from pose itself. The default x places the
    // human without moving it.
    void Run(const HumanPose* second = nullptr, const xform& x = xform())
    {
        HumanPoseToSkeletonPose(*human, pose, second, x, working, *local, *global);
    }
    int32_t Node(int32_t bone) const { return human->boneNodes[bone]; }
    // Needs a bone that has a node, because the node index is used unchecked.
    const float3& ReferenceT(int32_t bone) const { return human->referencePose->xforms[Node(bone)].t; }
};
} // namespace

TEST(HumanRetarget, ZeroMusclesGiveNeutralRotationsAndReferenceTranslations)
{
    avatarfixture::Options options;
    options.extraNode = true;
    RetargetFixture f(options);
    // Frames that are not the identity, so the neutral rotation is not either.
    for (int32_t bone : {human::kSpine, human::kLeftUpperArm, human::kRightLowerLeg, human::kHead, human::kJaw})
    {
        // The angle depends on the bone, so each of these bones gets a frame of its own and a
        // mix-up between bones would show.
        humanoidtest::BoneAxes(*f.human, bone).preRotation = AxisAngle(1, 0.5f, 0, 0.3f + 0.1f * (float)bone);
        humanoidtest::BoneAxes(*f.human, bone).postRotation = AxisAngle(0, 1, 2, -0.2f);
    }
    f.Run();
    const Skeleton& s = *f.human->skeleton;
    // Node 0 is checked after the loop, as it carries the root. The hips are skipped because they
    // are placed relative to the body frame, not kept at their reference translation.
    for (uint32_t n = 1; n < s.nodes.size(); ++n)
    {
        if ((int32_t)n == f.Node(human::kHips))
            continue;
        const SkeletonAxes* axes = NodeAxes(s, (int32_t)n);
        const xform& ref = f.human->referencePose->xforms[n];
        if (axes == nullptr)
        {
            // The node no bone maps keeps the reference pose entirely.
            EXPECT_EQ(0, std::memcmp(&f.local->xforms[n], &ref, sizeof(xform))) << n;
            continue;
        }
        // With all muscles at zero nothing is left between the two frame rotations, so the result
        // is pre times the inverse of post. Where both are equal this is the identity.
        const float4 neutral = animmath::Normalize(animmath::QuatMul(axes->preRotation, animmath::Conj(axes->postRotation)));
        EXPECT_TRUE(QuatNear(f.local->xforms[n].q, neutral, 1e-6f)) << n;
        EXPECT_TRUE(VecNear(f.local->xforms[n].t, ref.t, 0)) << n;
    }
    EXPECT_TRUE(QuatNear(f.local->xforms[0].q, float4(0, 0, 0, 1), 0));
}

TEST(HumanRetarget, HipsArePlacedRelativeToTheBodyFrame)
{
    RetargetFixture f;
    // A root away from the origin shows that node 0 alone takes this translation; the hips' local
    // translation below must not contain it.
    f.pose.m_RootX.t = float3(0.25f, 0.5f, -1, 0);
    f.Run();
    // All frames neutral: the global pose is the reference pose's.
    SkeletonPose* reference = humanoidtest::CopyOfReference(*f.human, f.chain);
    SkeletonPose* global = NewSkeletonPose(*f.human->skeleton, f.chain);
    LocalToGlobalPose(*f.human->skeleton, *reference, *global);
    // The expected body frame is rebuilt from the global reference pose. Node 0 stands for the
    // body, so the hips' local translation is their distance from the body's position.
    const xform body = HumanGetBodyX(*f.human, *global);
    const int32_t hips = f.Node(human::kHips);
    EXPECT_TRUE(VecNear(f.local->xforms[hips].t, animmath::Sub(global->xforms[hips].t, body.t), 1e-5f));
    EXPECT_TRUE(VecNear(f.local->xforms[0].t, f.pose.m_RootX.t, 0));

    // A body without mass keeps the hips where the reference pose has them.
    for (int32_t b = 0; b < human::kBoneCount; ++b)
        f.human->boneMass[b] = 0;
    // With all masses at zero, a mass-weighted centre would be 0 divided by 0. The finite check
    // makes sure that no NaN reaches any node.
    f.Run();
    EXPECT_TRUE(VecNear(f.local->xforms[hips].t, f.ReferenceT(human::kHips), 0));
    EXPECT_TRUE(humanoidtest::PoseFinite(*f.local));
}

TEST(HumanRetarget, ScaleAppliesToRootGoalsAndTranslationDoF)
{
    using namespace human;
    RetargetFixture f;
    // Translations in the pose are multiplied by this scale: the root (1, 2, 3) becomes (0.5, 1,
    // 1.5), both in the working pose and on node 0.
    f.human->scale = 0.5f;
    f.human->hasTranslationDoF = true;
    f.pose.m_RootX.t = float3(1, 2, 3, 0);
    f.pose.m_GoalArray[kLeftHandGoal].m_X.t = float3(2, 0, 0, 0);
    f.pose.m_GoalArray[kLeftFootGoal].m_X.t = float3(0, 0, 1, 0);
    f.pose.m_GoalArray[kRightFootGoal].m_X.t = float3(0, 0, 1, 0);
    f.pose.m_GoalArray[kRightFootGoal].m_X.q = AxisAngle(0, 1, 0, 1.5707963f);
    f.pose.m_TDoFArray[0] = float3(0.2f, 0, 0, 0); // Spine
    f.Run();
    EXPECT_TRUE(VecNear(f.working.m_RootX.t, float3(0.5f, 1, 1.5f, 0), 0));
    EXPECT_TRUE(VecNear(f.local->xforms[0].t, float3(0.5f, 1, 1.5f, 0), 0));
    EXPECT_TRUE(VecNear(f.working.m_GoalArray[kLeftHandGoal].m_X.t, float3(1, 0, 0, 0), 0));
    // Foot goals step back along their own x axis by the foot's length (0.1).
    EXPECT_TRUE(VecNear(f.working.m_GoalArray[kLeftFootGoal].m_X.t, float3(-0.1f, 0, 0.5f, 0), 1e-6f));
    // The quarter turn about y points the foot's x axis along -z, so stepping back moves it
    // towards +z. The step follows the scaling: 1 * 0.5 + 0.1 = 0.6.
    EXPECT_TRUE(VecNear(f.working.m_GoalArray[kRightFootGoal].m_X.t, float3(0, 0, 0.6f, 0), 1e-6f));
    // The translation is scaled and then added to the reference: 0.2 * 0.5 = 0.1 along x.
    EXPECT_TRUE(VecNear(f.local->xforms[f.Node(kSpine)].t, animmath::Add(f.ReferenceT(kSpine), float3(0.1f, 0, 0, 0)), 1e-6f));

    // The avatar transform places root and goals.
    xform x;
    x.t = float3(0, 0, 5, 0);
    x.q = AxisAngle(0, 1, 0, 1.5707963f);
    f.Run(nullptr, x);
    // A quarter turn about y takes (x, y, z) to (z, y, -x). The scaled root (0.5, 1, 1.5) becomes
    // (1.5, 1, -0.5), and adding 5 along z gives 4.5. The avatar's own translation is not scaled.
    EXPECT_TRUE(VecNear(f.working.m_RootX.t, float3(1.5f, 1, 4.5f, 0), 1e-5f));
    EXPECT_TRUE(QuatNear(f.working.m_RootX.q, x.q, 0));
    EXPECT_TRUE(VecNear(f.working.m_GoalArray[kLeftHandGoal].m_X.t, float3(0, 0, 4, 0), 1e-5f));
}

TEST(HumanRetarget, TranslationDoFOnlyWhenTheHumanHasThemAndInTheNearestMappedFrame)
{
    using namespace human;
    avatarfixture::Options options;
    options.noUpperChest = true;
    RetargetFixture f(options);
    // Chest's bone frame is a quarter turn about z; its neutral rotation stays
    // the identity.
    SkeletonAxes& chest = humanoidtest::BoneAxes(*f.human, kChest);
    chest.preRotation = chest.postRotation = AxisAngle(0, 0, 1, 1.5707963f);
    SkeletonAxes& spine = humanoidtest::BoneAxes(*f.human, kSpine);
    // The spine gets a different frame to tell the two ancestors apart. A turn about x would leave
    // the neck's offset on the x axis, while the chest's turn moves it to y.
    spine.preRotation = spine.postRotation = AxisAngle(1, 0, 0, 1.0f);
    f.pose.m_TDoFArray[3] = float3(0.1f, 0, 0, 0); // Neck, whose parent bone UpperChest is absent
    f.Run();
    EXPECT_TRUE(VecNear(f.local->xforms[f.Node(kNeck)].t, f.ReferenceT(kNeck), 0)) << "ignored without translation DoF";

    f.human->hasTranslationDoF = true;
    f.Run();
    // The chest stands in for the absent upper chest: its quarter turn about z takes (0.1, 0, 0)
    // to (0, 0.1, 0).
    EXPECT_TRUE(VecNear(f.local->xforms[f.Node(kNeck)].t, animmath::Add(f.ReferenceT(kNeck), float3(0, 0.1f, 0, 0)), 1e-5f));
    // The chest only lends its frame. Its own translation entry is zero, so it stays at its
    // reference.
    EXPECT_TRUE(VecNear(f.local->xforms[f.Node(kChest)].t, f.ReferenceT(kChest), 1e-6f));

    // The ancestor's scale enlarges the offset in global space only.
    f.human->referencePose->xforms[f.Node(kChest)].s = float3(2, 2, 2, 1);
    // Doubled by the chest's scale the offset is 0.2 in global space, and dividing by the same
    // scale brings it back to 0.1 locally.
    f.Run();
    EXPECT_TRUE(VecNear(f.local->xforms[f.Node(kNeck)].t, animmath::Add(f.ReferenceT(kNeck), float3(0, 0.1f, 0, 0)), 1e-5f))
        << "the local offset is the global one over the parent's scale";
}

TEST(HumanRetarget, HipsAtTheSkeletonRootTakeTranslationDoFWithoutAParent)
{
    avatarfixture::Options options;
    options.hipsAtRoot = true;
    RetargetFixture f(options);
    // The rest of the test depends on this: node 0 has no parent, so no parent transform may be
    // looked up for the hips.
    ASSERT_EQ(f.Node(human::kHips), 0);
    f.human->hasTranslationDoF = true;
    f.pose.m_TDoFArray[0] = float3(0, 0.3f, 0, 0);
    f.pose.m_RootX.t = float3(0, 1, 0, 0);
    f.Run();
    EXPECT_TRUE(humanoidtest::PoseFinite(*f.local));
    // The spine's reference height of 0.1 plus the 0.3 asked for. The scale is 1 here, as the
    // unchanged root below confirms.
    EXPECT_TRUE(VecNear(f.local->xforms[f.Node(human::kSpine)].t, float3(0, 0.4f, 0, 0), 1e-6f));
    EXPECT_TRUE(VecNear(f.local->xforms[0].t, float3(0, 1, 0, 0), 0)) << "the root is the working root";
}

TEST(HumanRetarget, SecondPoseSuppliesGoalsAndMusclesButNotWeights)
{
    using namespace human;
    RetargetFixture f;
    HumanPose second;
    HumanPoseInit(second);
    // The two poses use opposite signs for the same muscle, so the arm's rotation tells which one
    // was used.
    f.pose.m_DoFArray[39] = 0.5f;
    second.m_DoFArray[39] = -0.3f;
    f.pose.m_GoalArray[kLeftHandGoal].m_X.t = float3(1, 0, 0, 0);
    f.pose.m_GoalArray[kLeftHandGoal].m_WeightT = 0.75f;
    f.pose.m_GoalArray[kLeftHandGoal].m_HintT = float3(0, 0, 1, 0);
    second.m_GoalArray[kLeftHandGoal].m_X.t = float3(0, 2, 0, 0);
    second.m_GoalArray[kLeftHandGoal].m_WeightT = 0.1f;
    f.Run(&second);
    const HumanGoal& goal = f.working.m_GoalArray[kLeftHandGoal];
    // The goal is put together from both poses: the transform comes from the second, while weight
    // and hint stay with the first.
    EXPECT_TRUE(VecNear(goal.m_X.t, float3(0, 2, 0, 0), 0));
    EXPECT_EQ(goal.m_WeightT, 0.75f);
    EXPECT_EQ(goal.m_HintT.z, 1.0f);
    EXPECT_EQ(f.working.m_DoFArray[39], -0.3f);
    SkeletonPose* expected = humanoidtest::CopyOfReference(*f.human, f.chain);
    const int32_t arm = f.Node(kLeftUpperArm);
    // Muscle 39 is the z component for the left upper arm. The expected rotation comes from
    // MusclesToRotation, so no tolerance is needed. Only the arm node of this pose is read.
    MusclesToRotation(*f.human->skeleton, *expected, float4(0, 0, -0.3f, 0), arm);
    EXPECT_TRUE(QuatNear(f.local->xforms[arm].q, expected->xforms[arm].q, 0));

    // Without it the goals and muscles are the pose's.
    f.Run();
    EXPECT_TRUE(VecNear(f.working.m_GoalArray[kLeftHandGoal].m_X.t, float3(1, 0, 0, 0), 0));
    // Reusing the expected pose relies on this call setting the node's rotation outright, not
    // turning it further from the -0.3 before.
    MusclesToRotation(*f.human->skeleton, *expected, float4(0, 0, 0.5f, 0), arm);
    EXPECT_TRUE(QuatNear(f.local->xforms[arm].q, expected->xforms[arm].q, 0));
}
