#pragma once

// Closed-form solvers for one limb of three nodes, top (upper arm or leg),
// middle (forearm or lower leg) and end (hand or foot). The global
// translations of the three must be current on entry.

#include <cstdint>

#include "Runtime/Animation/humanoid/HumanData.h"

// Lengthens both segments by up to 1 + allowance when target is out of reach.
void StretchLimb(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float3& target, float allowance,
                 SkeletonPose& local, SkeletonPose& global);
// Bends the middle joint and turns the top bone so the end reaches the goal's
// position; weight (taken in [0, 1]) blends from the rotations on entry.
void SolveTwoBoneLimb(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const HumanGoal& goal, float weight,
                      SkeletonPose& local, SkeletonPose& global);
// Swings the limb about its top-to-end axis so the middle joint points toward
// the hint; faded in over tolerance to twice the tolerance of the limb length.
void ApplyLimbHint(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float3& hint, float weight,
                   float tolerance, SkeletonPose& local, SkeletonPose& global);
