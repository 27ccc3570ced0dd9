/*
 * Runs the humanoid passes on their own: foot stabilising, pivot root motion, twist sharing, IK
 * hints and root composition. AvatarMotionMemory carries the feet and the pivot from one frame to
 * the next, and the tests set m_FirstEvaluation by hand to decide whether those remembered values
 * count. A human avatar shows the effect of the passes, and a generic one shows that they leave
 * pose, memory and outputs alone, except for root composition, which still applies. The last test
 * writes the memory as a blob and checks its size.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Animation/constants/RuntimeAllocators.h"
#include "Runtime/Animation/humanoid/HumanPoseOps.h"
#include "Runtime/Animation/humanoid/HumanoidPasses.h"
#include "Runtime/Animation/humanoid/SkeletonPoseOps.h"
#include "Runtime/Animation/humanoid/MuscleRotation.h"
#include "Runtime/Animation/humanoid/Tests/HumanoidTestSupport.h"
#include "Runtime/Animation/memory/AvatarMemory.h"
#include "Runtime/serialize/BlobWriteVisitor.h"

// Named, not anonymous: the test program may be built as one unit.
namespace humanoid_passes_tests
{
using humanoidtest::VecNear;

// The fixture's human as the avatar's skeleton, or a generic chain.
struct PassAvatar
{
    // Skeleton, human and avatar constant are all allocated here, so none of them may be used
    // after the PassAvatar is gone.
    rivorid::memory::ChainedAllocator allocator{4096, kMemAnimation};
    AvatarConstant* constant = nullptr;
    explicit PassAvatar(bool human)
    {
        if (human)
        {
            Human* h = avatarfixture::BuildHuman(allocator);
            // The avatar shares the human's own skeleton, so the human's bone-to-node indices are
            // valid for avatar poses too. The twist test relies on that.
            constant = CreateAvatarConstant(h->skeleton.Get(), h->referencePose.Get(), h->referencePose.Get(), h,
                                            nullptr, -1, xform(), allocator);
        }
        else
        {
            Skeleton* chain = avatarfixture::BuildGenericSkeleton(allocator, 3);
            // No human is passed, which is what makes this avatar generic.
            constant = CreateAvatarConstant(chain, nullptr, nullptr, nullptr, nullptr, -1, xform(), allocator);
        }
    }
};

// Sets the translation only; rotation and scale keep the defaults of xform.
xform At(float x, float y, float z)
{
    xform r;
    r.t = float3(x, y, z, 0);
    return r;
}

// One frame of a body moving dx along x in dt, its left foot asking to go
// wanted along x from where it was remembered.
struct FootCase
{
    float dx;
    float wanted;
    float dt;
    // A speed the foot may use in addition to what the body's motion allows: 1.0 over 0.02 s is a
    // move of 0.02.
    float slack;
    // Measured from the remembered foot, not from the goal.
    float expectedMove;
    const char* what;
};

TEST(HumanoidPasses, AStabilizedFootMovesNoFasterThanTheBodyAllows)
{
    // The body's speed is dx / dt and selects the rule: 0.001 / 0.02 = 0.05 allows nothing, 0.01 /
    // 0.02 = 0.5 allows dx itself, and 0.03 / 0.02 = 1.5 allows twice dx, 0.06. The wanted
    // distance caps the result, so with 0.05 wanted the same speed moves the foot 0.05.
    const FootCase cases[] = {
        {0, 0.2f, 0.02f, 0, 0, "standing still without slack: the foot stays"},
        {0.001f, 0.2f, 0.02f, 0, 0, "below 0.1 m/s nothing slides"},
        {0.01f, 0.2f, 0.02f, 0, 0.01f, "at 0.5 m/s the foot keeps up with the body"},
        {0.03f, 0.2f, 0.02f, 0, 0.06f, "above 1 m/s it may slide at twice the body speed"},
        {0.03f, 0.05f, 0.02f, 0, 0.05f, "never further than it wants"},
        {0, 0.2f, 0.02f, 1.0f, 0.02f, "slack alone lets it slide at the slack speed"},
    };
    PassAvatar avatar(true);
    for (const FootCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        AvatarMotionMemory memory;
        // Without this the pass would treat the remembered foot as unset and skip the limit.
        memory.m_FirstEvaluation = false;
        // The foot starts away from the origin, so a limit measured from zero instead of from the
        // remembered place would give a wrong move.
        memory.m_LeftFootX = At(0.1f, 0, 0);
        HumanPose pose;
        HumanPoseInit(pose);
        pose.m_GoalArray[human::kLeftFootGoal].m_X = At(0.1f + c.wanted, 0, 0);
        HumanoidPassSettings settings;
        settings.stabilizeFeet = true;
        settings.deltaTime = c.dt;
        settings.positionSlack[0] = c.slack;
        // The fifth argument is the body's motion over the whole frame, a distance and not a
        // speed. Foot 0 is the left one and uses positionSlack[0].
        StabilizeFootGoal(0, avatar.constant, settings, memory, At(c.dx, 0, 0), pose);
        const HumanGoal& goal = pose.m_GoalArray[human::kLeftFootGoal];
        EXPECT_NEAR(goal.m_X.t.x - 0.1f, c.expectedMove, 1e-5f);
        // The weights must be 1 even when the foot is held still, since a held foot needs its goal
        // to count in full.
        EXPECT_EQ(goal.m_WeightT, 1.0f);
        EXPECT_EQ(goal.m_WeightR, 1.0f);
        // What is remembered is the limited position, not the wanted one, so the next frame
        // measures from where the foot was really put.
        EXPECT_TRUE(VecNear(memory.m_LeftFootX.t, goal.m_X.t, 1e-6f)) << "the remembered foot follows";
    }
}

TEST(HumanoidPasses, TheFirstEvaluationNeitherLimitsTheFeetNorShiftsTheBody)
{
    PassAvatar avatar(true);
    AvatarMotionMemory memory; // first evaluation
    HumanPose pose;
    HumanPoseInit(pose);
    pose.m_GoalArray[human::kRightFootGoal].m_X = At(0.5f, 0, 0);
    HumanoidPassSettings settings;
    settings.stabilizeFeet = true;
    settings.deltaTime = 0.02f;
    // The body stands still and there is no slack, so an active limit would hold the foot back. On
    // a first evaluation there is no earlier position to compare with, and the goal passes
    // unchanged.
    StabilizeFootGoal(1, avatar.constant, settings, memory, At(0, 0, 0), pose);
    EXPECT_EQ(pose.m_GoalArray[human::kRightFootGoal].m_X.t.x, 0.5f) << "not limited";
    EXPECT_EQ(memory.m_RightFootX.t.x, 0.5f) << "but remembered";

    // The pivot: recorded between the feet, the body left where it is.
    HumanFeetPivot feet;
    // The feet are relative to the root. Their midpoint is (0.1, 0, 0.2), and with the root at
    // height 1 the recorded pivot is (0.1, 1, 0.2).
    feet.foot[0] = At(-0.1f, 0, 0.2f);
    feet.foot[1] = At(0.3f, 0, 0.2f);
    pose.m_RootX = At(0, 1, 0);
    xform out;
    ApplyPivotRootMotion(avatar.constant, settings, memory, pose, feet, out);
    EXPECT_TRUE(VecNear(pose.m_RootX.t, float3(0, 1, 0, 0), 0)) << "no shift";
    EXPECT_TRUE(VecNear(float3(memory.m_Pivot.x, memory.m_Pivot.y, memory.m_Pivot.z, 0), float3(0.1f, 1, 0.2f, 0), 1e-6f));

    // Next frame the feet have slid: the body moves back so the pivot stays.
    memory.m_FirstEvaluation = false;
    feet.foot[0] = At(0.0f, 0, 0.2f);
    feet.foot[1] = At(0.4f, 0, 0.2f);
    // The midpoint is now at x = 0.2 while the remembered pivot is at 0.1, so the root shifts by
    // 0.1 - 0.2 = -0.1. The pivot then lies at -0.1 + 0.2 = 0.1 again.
    ApplyPivotRootMotion(avatar.constant, settings, memory, pose, feet, out);
    EXPECT_NEAR(pose.m_RootX.t.x, -0.1f, 1e-6f);
    EXPECT_NEAR(memory.m_Pivot.x, 0.1f, 1e-6f) << "where it was";
    EXPECT_NEAR(out.t.x, -0.1f, 1e-6f) << "composed with the avatar's transform";
}

// The avatar's pose gets the limbs' twist shared: with the forearm factor 0
// a twisted forearm gives its twist up while the hand keeps its world
// rotation; the human's own pose keeps its twist, so a second IK step of
// the frame does not share it twice.
TEST(HumanoidPasses, TheAvatarsPoseHasTheLimbTwistsSharedOnce)
{
    PassAvatar avatar(true);
    Human& human = *avatar.constant->m_Human;
    human.forearmTwist = 0;
    const Skeleton& skeleton = *human.skeleton;
    const int32_t forearm = human.boneNodes[human::kLeftLowerArm];
    const int32_t hand = human.boneNodes[human::kLeftHand];
    // A bone without a node would give a negative index, so the test stops here before using
    // either one to index the pose.
    ASSERT_GE(forearm, 0);
    ASSERT_GE(hand, 0);
    SkeletonPose* local = humanoidtest::CopyOfReference(human, avatar.allocator);
    // The twist is the x component, 0.4. The y and z components swing the forearm as well, so the
    // sharing is tested on a bone that is not merely twisted.
    MusclesToRotation(skeleton, *local, float4(0.4f, 0.1f, 0.2f, 0), forearm);
    const float4 forearmBefore = local->xforms[forearm].q;
    const float4 handWorld = NodeGlobalRotation(skeleton, *local, hand);
    SkeletonPose* avatarLocal = NewSkeletonPose(skeleton, avatar.allocator);
    SkeletonPose* working = NewSkeletonPose(skeleton, avatar.allocator);
    SkeletonPose* humanGlobal = NewSkeletonPose(skeleton, avatar.allocator);
    SkeletonPose* avatarGlobal = NewSkeletonPose(skeleton, avatar.allocator);
    // The local pose is not rebuilt between the steps. Had the first step written its shared twist
    // back, the second would start from a changed forearm and the last check would fail.
    for (int step = 0; step < 2; ++step)
    {
        SCOPED_TRACE(step);
        HumanToAvatarSkeleton(avatar.constant, *local, local->xforms[0], *avatarLocal, *working, *humanGlobal,
                              *avatarGlobal);
        // Off but for what keeping the bone's axis puts back (0.4 before).
        EXPECT_LT(std::fabs(RotationToMuscles(skeleton, *avatarLocal, forearm).x), 0.01f);
        // The hand's local rotation has to take up what the forearm gave away, or the hand would
        // turn in the world.
        EXPECT_TRUE(humanoidtest::QuatNear(NodeGlobalRotation(skeleton, *avatarLocal, hand), handWorld, 1e-4f));
        EXPECT_TRUE(humanoidtest::QuatNear(local->xforms[forearm].q, forearmBefore, 0)) << "the human's pose is kept";
    }
}

TEST(HumanoidPasses, AGenericAvatarIsLeftUntouched)
{
    PassAvatar avatar(false);
    AvatarMotionMemory memory;
    // With the first-evaluation flag cleared, the memory counts as filled, so that flag cannot be
    // the reason why nothing changes.
    memory.m_FirstEvaluation = false;
    HumanPose pose;
    HumanPoseInit(pose);
    pose.m_RootX = At(1, 2, 3);
    pose.m_GoalArray[0].m_X = At(4, 5, 6);
    HumanPose before;
    HumanPoseCopy(before, pose);
    const AvatarMotionMemory memoryBefore = memory;
    HumanoidPassSettings settings;
    settings.stabilizeFeet = true;
    settings.deltaTime = 0.02f;
    // The 7s here and the 9s below are marker values: if they are still there afterwards, the pass
    // did not write its output.
    xform out = At(7, 7, 7);
    HumanFeetPivot feet;
    feet.foot[1] = At(1, 0, 0);
    ApplyPivotRootMotion(avatar.constant, settings, memory, pose, feet, out);
    StabilizeFootGoal(0, avatar.constant, settings, memory, At(1, 0, 0), pose);
    xform feetOut[2] = {At(9, 9, 9), At(9, 9, 9)};
    // These poses have no nodes, so the pass has to return before it reads or writes any of them.
    SkeletonPose empty;
    HumanHintsAndSolve(avatar.constant, pose, empty, empty, empty, true, feetOut);
    EXPECT_EQ(std::memcmp(&before, &pose, sizeof(HumanPose)), 0);
    EXPECT_EQ(std::memcmp(&memoryBefore, &memory, sizeof(AvatarMotionMemory)), 0);
    EXPECT_EQ(out.t.x, 7.0f);
    EXPECT_EQ(feetOut[0].t.x, 9.0f);
    xform motion = At(1, 0, 0);
    // The scale of 2 must be ignored: (1, 0, 0) combined with the avatar at (0, 0, 1) gives (1, 0,
    // 1), where applying the scale would give x = 2.
    ComposeRootWithAvatar(avatar.constant, 2.0f, At(0, 0, 1), motion);
    EXPECT_TRUE(VecNear(motion.t, float3(1, 0, 1, 0), 0)) << "no human scale for a generic avatar";
}

TEST(HumanoidPasses, TheMotionMemoryLaysOutAsOneAlignedBlob)
{
    AvatarMotionMemory memory;
    memory.m_Pivot = float4(1, 2, 3, 0);
    dynamic_array<uint8_t> blob;
    BlobWriteVisitor writer(blob);
    writer.Write(memory);
    EXPECT_TRUE(writer.SizesAgree());
    EXPECT_EQ(blob.size() % 16, 0u);
    // A lower bound, not an exact size, since alignment may add padding: three transforms, the 16
    // bytes of the pivot and 6 bytes more.
    EXPECT_GE(blob.size(), 3 * sizeof(xform) + 16 + 6);
}
} // namespace humanoid_passes_tests
