#pragma once

// What retargeting needs of a Human and a skeleton pose: the body frame
// (centre of mass and orientation), muscles of absent bones handed to their
// neighbours, muscles written as local bone and finger rotations, the default
// hint of each limb goal and the frame offset of each goal.

#include <cstdint>

#include "Runtime/Animation/humanoid/HumanData.h"

// Global translation of a human bone; zero for an absent bone.
float3 HumanBonePosition(const Human& human, const SkeletonPose& global, int32_t bone);
float3 HumanBoneMassCentre(const Human& human, const SkeletonPose& global, int32_t bone);
// Summed mass of the present bones.
float HumanPresentBoneMass(const Human& human);
// Centre of mass, body orientation, scale 1. Without mass the centre is the
// hips' position.
xform HumanGetBodyX(const Human& human, const SkeletonPose& global);
float4 HumanBodyOrientation(const Human& human, const SkeletonPose& global);

void HumanFixMissingBoneMuscles(const Human& human, HumanPose& pose);
void HumanSetBoneRotationFromMuscles(const Human& human, const HumanPose& pose, SkeletonPose& local, int32_t bone);
void HumanMusclesToSkeleton(const Human& human, const HumanPose& pose, SkeletonPose& local);
// Each present phalanx from its finger's four muscles.
void FingersToSkeleton(const Hand& hand, const Skeleton& skeleton, const HandPose& pose, SkeletonPose& local);

float3 HumanGetHintPosition(const Human& human, const SkeletonPose& global, int32_t goal);
float4 GoalFrameOffset(int32_t goal);
