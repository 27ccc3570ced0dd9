#pragma once

// Twist spread along the limbs without moving their ends: each pair (B, C)
// changes how much of the twist bone B carries while C's world rotation
// stays. The scratch global pose holds rotations only.

#include <cstdint>

#include "Runtime/Animation/humanoid/HumanData.h"

// The forearm, upper arm, lower leg and upper leg pairs of both sides, in
// that order per side, arms first.
void DistributeLimbTwists(const Human& human, SkeletonPose& local, SkeletonPose& global);
void ScaleBoneTwist(const Human& human, SkeletonPose& local, SkeletonPose& global, int32_t boneB, int32_t boneC, float factor);
// Turns newRotation so that the node's bone axis points as with oldRotation.
void RestoreBoneAxis(const Skeleton& skeleton, const float4& oldRotation, float4& newRotation, int32_t node);
// Moves C's twist onto B when it exceeds the tolerance (degrees).
void TransferEndTwist(const Human& human, SkeletonPose& local, SkeletonPose& global, int32_t boneB, int32_t boneC,
                      float toleranceDegrees);
