/*
 * Maps the sampled curve values of a humanoid clip onto a human pose and onto seven-channel
 * transforms. Every read goes through Channels, which looks up a channel's curve in the constant's
 * index array and hands it to a reader, so frame values, stored start values and stored stop
 * values share the same layout code. EvaluateClipHumanPose adds the time-dependent part: it fills
 * the pose, blends in the loop drift, mirrors, and then places the goals under the given root.
 */
#include "Runtime/Animation/humanoid/ClipHumanPose.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/humanoid/AnimationMath.h"
#include "Runtime/Animation/humanoid/HumanPoseOps.h"

namespace clip_human_pose
{
// Reads channel values through the constant's channel map; reader(curve)
// gives the value of a curve.
template<class Reader>
struct Channels
{
    // Held by reference, and the readers made below capture references or raw pointers too, so a
    // Channels object must not outlive the call that builds it.
    const ClipMuscleConstant& constant;
    Reader reader;

    float Get(int32_t channel, float missing = 0.0f) const
    {
        // A negative index marks a channel without a curve; missing is returned and the reader is
        // not called.
        const int32_t curve = constant.m_IndexArray[channel];
        return curve >= 0 ? reader(curve) : missing;
    }
    xform Xform(int32_t first) const
    {
        xform x;
        x.t = float3(Get(first), Get(first + 1), Get(first + 2), 0);
        // With no rotation curves this reads (0, 0, 0, 1), the identity. The normalising also
        // repairs sampled quaternions that are off unit length.
        x.q = animmath::Normalize(float4(Get(first + 3), Get(first + 4), Get(first + 5), Get(first + 6, 1.0f)));
        x.s = float3(1, 1, 1, 1);
        return x;
    }
};
template<class Reader>
Channels<Reader> MakeChannels(const ClipMuscleConstant& constant, Reader reader)
{
    return Channels<Reader>{constant, reader};
}

template<class Reader>
void FillPose(const Channels<Reader>& in, HumanPose& pose)
{
    // Tested before any channel lookup, so the index array of a corrupt constant is not read here.
    if (in.constant.m_Corrupt)
    {
        HumanPoseInit(pose);
        return;
    }
    pose.m_RootX = in.Xform(human::kRootChannel);
    for (int32_t goal = 0; goal < human::kGoalCount; ++goal)
    {
        // Seven channels per goal: goal 2 starts at 14 + 7 * 2 = 28. Only translation and rotation
        // are copied; the goal's scale stays as it was.
        const xform x = in.Xform(human::kGoalChannel + 7 * goal);
        pose.m_GoalArray[goal].m_X.t = x.t;
        pose.m_GoalArray[goal].m_X.q = x.q;
    }
    for (int32_t m = 0; m < human::kMuscleCount; ++m)
        pose.m_DoFArray[m] = in.Get(human::kMuscleChannel + m);
    for (int32_t m = 0; m < human::kHandMuscleCount; ++m)
    {
        // The right hand's channels follow directly after the left hand's.
        pose.m_LeftHandPose.m_DoFArray[m] = in.Get(human::kFingerChannel + m);
        pose.m_RightHandPose.m_DoFArray[m] = in.Get(human::kFingerChannel + human::kHandMuscleCount + m);
    }
    for (int32_t k = 0; k < human::kTDoFCount; ++k)
    {
        const int32_t c = human::kTDoFChannel + 3 * k;
        pose.m_TDoFArray[k] = float3(in.Get(c), in.Get(c + 1), in.Get(c + 2), 0);
    }
}

bool AnyCurve(const ClipMuscleConstant& constant, int32_t first, int32_t end)
{
    // The end channel is exclusive, which lets callers pass the first channel of the next group.
    for (int32_t channel = first; channel < end; ++channel)
        if (constant.m_IndexArray[channel] >= 0)
            return true;
    return false;
}

auto DeltaStart(const ClipMuscleConstant& constant)
{
    return MakeChannels(constant, [&constant](int32_t curve) { return constant.m_ValueArrayDelta[curve].m_Start; });
}
} // namespace clip_human_pose

xform GetClipStartX(const ClipMuscleConstant& constant, int32_t firstChannel)
{
    using namespace clip_human_pose;
    // The reader indexes the delta array, so an empty one has to be caught here.
    if (constant.m_Corrupt || constant.m_ValueArrayDelta.empty())
        return xform();
    return DeltaStart(constant).Xform(firstChannel);
}

xform GetClipStopX(const ClipMuscleConstant& constant, int32_t firstChannel)
{
    using namespace clip_human_pose;
    if (constant.m_Corrupt || constant.m_ValueArrayDelta.empty())
        return xform();
    return MakeChannels(constant, [&constant](int32_t curve) { return constant.m_ValueArrayDelta[curve].m_Stop; })
        .Xform(firstChannel);
}

xform GetXformFromValues(const ClipMuscleConstant& constant, const float* values, int32_t firstChannel)
{
    using namespace clip_human_pose;
    if (constant.m_Corrupt)
        return xform();
    // The length of values is not checked: it must hold an entry for every curve index the seven
    // channels map to.
    return MakeChannels(constant, [values](int32_t curve) { return values[curve]; }).Xform(firstChannel);
}

void GetHumanPoseFromValues(const ClipMuscleConstant& constant, const float* values, HumanPose& pose)
{
    using namespace clip_human_pose;
    FillPose(MakeChannels(constant, [values](int32_t curve) { return values[curve]; }), pose);
}

void GetHumanPoseFromDeltaStart(const ClipMuscleConstant& constant, const BlobArray<ValueDelta>& deltas, HumanPose& pose)
{
    using namespace clip_human_pose;
    // A delta array shorter than the curve count would be read past its end, so it gives the
    // default pose.
    if (deltas.size() < GetClipCurveCount(constant))
    {
        HumanPoseInit(pose);
        return;
    }
    FillPose(MakeChannels(constant, [&deltas](int32_t curve) { return deltas[curve].m_Start; }), pose);
}

bool HasMotionCurves(const ClipMuscleConstant& constant) { return clip_human_pose::AnyCurve(constant, human::kMotionChannel, human::kRootChannel); }
bool HasRootCurves(const ClipMuscleConstant& constant) { return clip_human_pose::AnyCurve(constant, human::kRootChannel, human::kGoalChannel); }
bool HasHumanCurves(const ClipMuscleConstant& constant) { return clip_human_pose::AnyCurve(constant, human::kGoalChannel, human::kCurveCount); }

float ClipNormalizedTime(const ClipMuscleConstant& constant, const ClipInput& input)
{
    float u;
    if (constant.m_LoopTime)
    {
        float whole;
        // With no offsets, time 2.25 gives 0.25, and time -0.25 gives -0.25, which the next step
        // lifts to 0.75.
        u = std::modf(constant.m_CycleOffset + input.m_CycleOffset + input.m_Time, &whole);
        if (input.m_Time < 0)
            u += 1.0f;
    }
    else
        u = std::clamp(input.m_Time, 0.0f, 1.0f);
    // Backward play reads the clip from its end: 0.2 becomes 0.8.
    if (input.m_Speed < 0)
        u = 1.0f - u;
    return u;
}

// Two mirrors cancel out, so the clip is mirrored only when exactly one flag is set.
bool ClipIsMirrored(const ClipMuscleConstant& constant, const ClipInput& input) { return constant.m_Mirror != input.m_Mirror; }

void EvaluateClipHumanPose(const ClipMuscleConstant& constant, const ClipInput& input, const float* values,
                           const xform& rootX, HumanPose& pose)
{
    const float u = ClipNormalizedTime(constant, input);
    GetHumanPoseFromValues(constant, values, pose);
    if (constant.m_LoopTime && constant.m_LoopBlend)
    {
        // Drifts by the clip's end-to-start difference over the cycle, so the
        // loop closes without a jump.
        HumanPose drift;
        // Nothing is added at u = 0 and the whole difference at u = 1. This comes before the
        // mirror because the stored delta is unmirrored.
        HumanPoseWeight(drift, constant.m_DeltaPose, u);
        HumanPoseAdd(pose, pose, drift);
    }
    if (ClipIsMirrored(constant, input))
        HumanPoseMirror(pose);
    // Written after the mirror, so rootX is used exactly as passed in, and the goals below are
    // already on their final side when they move under it.
    pose.m_RootX = rootX;
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = animmath::XformMul(rootX, goal.m_X);
}
