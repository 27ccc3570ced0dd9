#pragma once

// The humanoid IK pass of one evaluation: the look-at (target clamp, body,
// head and eyes) and the four limb goals (positions with stretch and hints
// first, then rotations), on a local pose whose global pose is current.
// Steps whose bones the avatar lacks are skipped.

#include <cstdint>

#include "Runtime/Animation/humanoid/HumanData.h"

// scratch is a third pose of the skeleton for the end-twist transfer.
void SolveHumanIK(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global, SkeletonPose& scratch);
// The look target kept within (1 - clampWeight) * 180 degrees of where the
// head looks; the first step of the pass. The target as it is without a head.
float3 HumanClampLookTarget(const Human& human, const SkeletonPose& global, const float3& target, float clampWeight);
// The turn, scaled by weight, that points the look axis of frame (seen from
// origin) at target, about the bone's position.
float4 AimRotation(const xform& bone, const float3& origin, const float4& frame, const float3& axis, const float3& target,
                   float weight);
// Sets the goal bone's world rotation to q, then moves its twist onto the
// middle bone.
void SetGoalBoneRotation(const Human& human, const float4& q, int32_t goal, SkeletonPose& local, SkeletonPose& global,
                         SkeletonPose& scratch);
