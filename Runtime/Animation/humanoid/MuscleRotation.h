#pragma once

// A skeleton node's local rotation as a muscle vector and back, through the
// node's axes: the pre- and post-rotation frame, the per-axis signs and
// limits, and the decomposition kind that splits twist from swing. Muscle 0
// is the reference orientation, +-1 the limits. x is the twist axis.

#include <cstdint>

#include "Runtime/Animation/humanoid/HumanData.h"

// Angle (radians) of muscle m on an axis limited to [min, max], and back.
// An axis whose limit on that side is 0 does not move; a limit of the wrong
// sign passes the value through unchanged.
float AngleFromMuscle(float m, float min, float max);
float MuscleFromAngle(float a, float min, float max);

// The node's axes, or null when it has none (or names none in range).
const SkeletonAxes* NodeAxes(const Skeleton& skeleton, int32_t node);

// The muscle vector (x, y, z; w 0) of pose[node].q.
float4 RotationToMuscles(const Skeleton& skeleton, const SkeletonPose& pose, int32_t node);
// Writes pose[node].q from the muscle vector; translation and scale stay.
void MusclesToRotation(const Skeleton& skeleton, SkeletonPose& pose, const float4& muscles, int32_t node);
