#pragma once

// A clip's motion: what its compiled form keeps of it (each curve's start
// and stop value, the root at both ends, the loop's delta pose, the feet at
// the start, the average speeds), prepared once when the form is built, and
// the motion between two evaluations of one frame (whole loop cycles
// included), the root in motion space and the feet, computed per frame.

#include <cstdint>

#include "Runtime/Animation/RootMotionOutput.h"
#include "Runtime/Animation/constants/ClipMuscleConstant.h"
#include "Runtime/Animation/humanoid/ClipHumanPose.h"

// Rotation about the vertical axis by the angle in degrees.
float4 OrientationOffsetRotation(float degrees);
// The turn about the vertical axis within q; the identity when q has none.
float4 YawOf(const float4& q);
// The motion rotation of a clip without motion curves, from its root rotation.
float4 MotionRotationFromRoot(const ClipMuscleConstant& constant, const float4& rootRotation);

// Start and stop values of every curve, the root at both ends and, for a
// humanoid clip, the delta pose and the feet at the start.
void PrepareClipStartStop(ClipMuscleConstant& constant, bool humanoid);
// Average linear and angular speed over samples + 1 evaluations; a clip
// sampled 0 times (or fewer) has no speed.
void ComputeClipAverageSpeed(ClipMuscleConstant& constant, int32_t samples);

// C composed with itself n times (rotation and translation; scale 1), by
// squaring in double: at most 2 log2(n) compositions. Identity for n <= 0. The
// compositions made are added to *compositions when it is given.
xform MotionPower(const xform& c, int64_t n, uint32_t* compositions = nullptr);
// x moved on by n whole cycles of the clip from start to stop (backwards
// when n and the direction differ in sign).
xform MotionCycles(const xform& x, const xform& startX, const xform& stopX, int64_t n, float direction,
                   uint32_t* compositions = nullptr);

// Of one clip's evaluation: [0] the motion (with the completed cycles when
// the input asks for them), [1] the root in motion space, [2] the motion,
// [3] stop, [4] start; the flags come from the generic root record (both
// true without one).
struct ClipMotionTransforms
{
    xform m_X[5];
    bool m_Flags[2] = {false, false};
};

// Fills output and transforms for one frame of the clip from the values
// evaluated at the input's previous and current times. genericRoot, when
// given, holds the motion of a generic clip's bound root: previous, current,
// stop, start. humanoid processes the feet; skip ignores the clip's own
// motion and root curves.
void ComputeClipMotion(const ClipMuscleConstant& constant, const ClipInput& input, const float* previousValues,
                       const float* currentValues, const FourXformScratch* genericRoot, RootMotionOutput& output,
                       ClipMotionTransforms& transforms, bool humanoid, bool skip);
