/*
 * Drives clip sampling from small hand-made constants and compares the resulting human poses.
 * Mapped ties a channel number to a curve value, and the tests pass the constant and its value
 * array together to the sampling functions. They cover the channel layout, time and mirror
 * handling, the order of the evaluation steps and the result for a corrupt constant.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/humanoid/ClipHumanPose.h"
#include "Runtime/Animation/humanoid/HumanPoseOps.h"

namespace clip_human_pose_tests
{
// A constant whose curves are all constant values, one per mapped channel.
struct Mapped
{
    // 200 is the whole channel range: motion from 0, root from 7, four goals of 7 from 14, 55
    // muscles from 42, 20 per hand from 97 and 117, and 21 translations of 3 from 137.
    float values[200] = {};
    ValueDelta deltas[200];
    Clip clip;
    ClipMuscleConstant c;
    uint32_t count = 0;

    // Stores the curve's position under the channel, so values fill up in call order and not in
    // channel order. The delta gets value as its start and -value as its stop, which lets a test
    // tell them apart. Both arrays are assigned again on each call so that their lengths follow
    // count.
    void Map(int32_t channel, float value)
    {
        c.m_IndexArray[channel] = (int32_t)count;
        deltas[count] = ValueDelta{value, -value};
        values[count++] = value;
        clip.m_ConstantClip.data.Assign(values, count);
        c.m_Clip.Set(&clip);
        c.m_ValueArrayDelta.Assign(deltas, count);
    }
};

TEST(ClipHumanPose, ChannelsFillThePose)
{
    Mapped m;
    m.Map(0, 9); // motion only
    m.Map(14 + 7 + 3, 1); // right foot goal Q.x, no Q.w
    m.Map(14 + 7 + 4, 1);
    m.Map(14 + 7 + 5, 1);
    m.Map(42 + 10, 0.5f);
    m.Map(97 + 19, 0.25f);
    m.Map(117, -0.25f);
    // 137 + 62 = 199, the last channel.
    m.Map(137 + 3 * 20 + 2, 4);
    ASSERT_TRUE(ValidateClipMuscleConstant(m.c));
    HumanPose pose;
    // These weights are set beforehand so that the checks below would notice if sampling overwrote
    // them.
    pose.m_LookAtWeight = float4(1, 1, 1, 1);
    pose.m_GoalArray[1].m_WeightT = 0.5f;
    GetHumanPoseFromValues(m.c, m.values, pose);
    EXPECT_EQ(pose.m_RootX.t.x, 0.0f) << "no root curves";
    EXPECT_EQ(pose.m_RootX.q.w, 1.0f);
    const float h = 0.5f; // (1, 1, 1, 1) normalised
    // Q.w has no curve and keeps its identity value 1, so the quaternion has length 2 before
    // normalising.
    EXPECT_NEAR(pose.m_GoalArray[1].m_X.q.x, h, 1e-6f);
    EXPECT_NEAR(pose.m_GoalArray[1].m_X.q.w, h, 1e-6f);
    EXPECT_EQ(pose.m_GoalArray[1].m_WeightT, 0.5f) << "weights are not written";
    EXPECT_EQ(pose.m_GoalArray[0].m_X.q.w, 1.0f);
    EXPECT_EQ(pose.m_DoFArray[10], 0.5f);
    EXPECT_EQ(pose.m_LeftHandPose.m_DoFArray[19], 0.25f);
    EXPECT_EQ(pose.m_RightHandPose.m_DoFArray[0], -0.25f);
    EXPECT_EQ(pose.m_TDoFArray[20].z, 4.0f);
    EXPECT_EQ(pose.m_LookAtWeight.x, 1.0f) << "look-at is not written";

    EXPECT_TRUE(HasMotionCurves(m.c));
    EXPECT_FALSE(HasRootCurves(m.c));
    EXPECT_TRUE(HasHumanCurves(m.c));
    EXPECT_EQ(GetClipStartX(m.c, 0).t.x, 9.0f);
    EXPECT_EQ(GetClipStopX(m.c, 0).t.x, -9.0f);
    HumanPose start;
    // Reads the start values out of the deltas instead of the sampled values, through the same
    // channel mapping.
    GetHumanPoseFromDeltaStart(m.c, m.c.m_ValueArrayDelta, start);
    EXPECT_EQ(start.m_DoFArray[10], 0.5f);

    Mapped rootOnly;
    rootOnly.Map(3, 1);
    rootOnly.Map(7, 1);
    rootOnly.Map(13, 1);
    EXPECT_TRUE(HasRootCurves(rootOnly.c));
    EXPECT_FALSE(HasHumanCurves(rootOnly.c)) << "motion and root channels only";
}

TEST(ClipHumanPose, NormalisedTimeAndMirror)
{
    struct Case
    {
        bool loop;
        float time, speed, u;
    };
    // Looping keeps the fraction, so -0.25 wraps to 0.75; without looping the time is clamped to 0
    // to 1. Negative speed runs backwards: 1 - 0.25 = 0.75.
    const Case cases[] = {
        {true, -0.25f, 1, 0.75f},
        {true, 1.25f, 1, 0.25f},
        {false, -0.25f, 1, 0},
        {false, 1.5f, 1, 1},
        {false, 0.25f, -1, 0.75f},
    };
    for (const Case& k : cases)
    {
        ClipMuscleConstant c;
        c.m_LoopTime = k.loop;
        ClipInput input;
        input.m_Time = k.time;
        input.m_Speed = k.speed;
        EXPECT_NEAR(ClipNormalizedTime(c, input), k.u, 1e-6f) << k.loop << " " << k.time;
    }
    ClipMuscleConstant c;
    ClipInput input;
    for (bool clipMirror : {false, true})
        for (bool inputMirror : {false, true})
        {
            c.m_Mirror = clipMirror;
            input.m_Mirror = inputMirror;
            // Two mirrors cancel out, so the flags combine as an exclusive or.
            EXPECT_EQ(ClipIsMirrored(c, input), clipMirror != inputMirror);
        }
}

TEST(ClipHumanPose, EvaluationBlendsTheLoopMirrorsAndMovesGoalsToMotionSpace)
{
    Mapped m;
    m.Map(42 + 0, 0.2f); // a muscle
    m.Map(14 + 0, 1); // left foot goal t.x
    m.c.m_LoopTime = true;
    m.c.m_LoopBlend = true;
    m.c.m_DeltaPose.m_DoFArray[0] = 0.4f;
    ClipInput input;
    input.m_Time = 0.5f;
    xform root;
    root.t = float3(0, 0, 5, 0);
    HumanPose pose;
    EvaluateClipHumanPose(m.c, input, m.values, root, pose);
    // Loop blending adds the delta pose scaled by normalised time: 0.2 + 0.4 * 0.5 = 0.4.
    EXPECT_NEAR(pose.m_DoFArray[0], 0.2f + 0.4f * 0.5f, 1e-6f);
    EXPECT_EQ(pose.m_RootX.t.z, 5.0f);
    EXPECT_EQ(pose.m_GoalArray[0].m_X.t.x, 1.0f);
    // The goal has no z curve, so the whole 5 comes from the root transform passed in.
    EXPECT_EQ(pose.m_GoalArray[0].m_X.t.z, 5.0f);

    HumanPose unmirrored = pose;
    input.m_Mirror = true;
    EvaluateClipHumanPose(m.c, input, m.values, root, pose);
    HumanPose expected;
    // Rebuilds the result in the order evaluation uses: sample, add the loop drift, then mirror.
    // The root moves only z, so goal x can be compared without applying it here.
    GetHumanPoseFromValues(m.c, m.values, expected);
    HumanPose drift;
    HumanPoseWeight(drift, m.c.m_DeltaPose, 0.5f);
    HumanPoseAdd(expected, expected, drift);
    HumanPoseMirror(expected);
    EXPECT_EQ(pose.m_GoalArray[1].m_X.t.x, expected.m_GoalArray[1].m_X.t.x) << "the left goal moved right";
    EXPECT_NE(pose.m_GoalArray[1].m_X.t.x, unmirrored.m_GoalArray[1].m_X.t.x);
}

TEST(ClipHumanPose, ACorruptConstantGivesTheDefaultPose)
{
    Mapped m;
    m.Map(42, 0.7f);
    m.c.m_Corrupt = true;
    HumanPose pose;
    // A stale value, to show that the pose is reset and not merely left alone.
    pose.m_DoFArray[0] = 3;
    GetHumanPoseFromValues(m.c, m.values, pose);
    EXPECT_EQ(pose.m_DoFArray[0], 0.0f);
    EXPECT_EQ(GetXformFromValues(m.c, m.values, 7).q.w, 1.0f);
}
} // namespace clip_human_pose_tests
