#pragma once

// A humanoid clip's evaluated values (one float per curve of its constant)
// turned into a human pose and into the motion and root transforms, with the
// clip's loop blend and mirror applied. Channels 0..6 are the motion
// transform, 7..13 the root, 14..41 the four goals, 42..96 the muscles,
// 97..136 the fingers and 137..199 the translation DoF.

#include "Runtime/Animation/constants/ClipMuscleConstant.h"
#include "Runtime/Animation/humanoid/HumanData.h"

namespace human
{
inline constexpr int32_t kMotionChannel = 0;
inline constexpr int32_t kRootChannel = 7;
inline constexpr int32_t kGoalChannel = 14;
inline constexpr int32_t kMuscleChannel = 42;
inline constexpr int32_t kFingerChannel = 97;
inline constexpr int32_t kTDoFChannel = 137;
} // namespace human

// Filled per frame by the clip's playable; times are normalised to the clip.
struct ClipInput
{
    float m_Time = 0;
    float m_PreviousTime = 0;
    float m_Speed = 1;
    bool m_Mirror = false;
    float m_CycleOffset = 0;
    bool m_AddLoopCycles = false;
};

// The seven channels from first (T.x, T.y, T.z, Q.x, Q.y, Q.z, Q.w) as a
// transform; a channel without a curve reads 0, Q.w 1.
xform GetClipStartX(const ClipMuscleConstant& constant, int32_t firstChannel);
xform GetClipStopX(const ClipMuscleConstant& constant, int32_t firstChannel);
xform GetXformFromValues(const ClipMuscleConstant& constant, const float* values, int32_t firstChannel);

// Writes the root, goal transforms, muscles, fingers and translation DoF;
// look-at, goal weights and hints are left as they are. A corrupt constant
// gives the default pose.
void GetHumanPoseFromValues(const ClipMuscleConstant& constant, const float* values, HumanPose& pose);
void GetHumanPoseFromDeltaStart(const ClipMuscleConstant& constant, const BlobArray<ValueDelta>& deltas, HumanPose& pose);

bool HasMotionCurves(const ClipMuscleConstant& constant);
bool HasRootCurves(const ClipMuscleConstant& constant);
bool HasHumanCurves(const ClipMuscleConstant& constant);

// The clip's normalised time u for the input, and whether it plays mirrored.
float ClipNormalizedTime(const ClipMuscleConstant& constant, const ClipInput& input);
bool ClipIsMirrored(const ClipMuscleConstant& constant, const ClipInput& input);

// The pose at the input's time. rootX is the root in the clip's motion space
// the root-motion computation produced for this frame: it replaces the
// pose's root, and the goals move from root space into motion space.
void EvaluateClipHumanPose(const ClipMuscleConstant& constant, const ClipInput& input, const float* values,
                           const xform& rootX, HumanPose& pose);
