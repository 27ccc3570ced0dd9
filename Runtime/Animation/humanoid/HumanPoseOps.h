#pragma once

// Whole-pose operations in muscle space: muscles, finger muscles and
// translation DoF are plain numbers, the root and goal transforms combine as
// quaternion transforms. dst may be the same record as an input.

#include "Runtime/Animation/humanoid/HumanData.h"

void HandPoseInit(HandPose& pose);
void HandPoseCopyMuscles(HandPose& dst, const HandPose& src);

void HumanPoseInit(HumanPose& pose);
void HumanPoseReset(HumanPose& pose);
void HumanPoseCopy(HumanPose& dst, const HumanPose& src, bool skipRootAndGoals = false);
void HumanPoseCopyMasked(HumanPose& dst, const HumanPose& src, const HumanPoseMask& mask);
void HumanPoseAdd(HumanPose& dst, const HumanPose& a, const HumanPose& b);
void HumanPoseSub(HumanPose& dst, const HumanPose& a, const HumanPose& b);
void HumanPoseWeight(HumanPose& dst, const HumanPose& src, float w);
void HumanPoseMirror(HumanPose& pose);
void HumanPoseZeroForBlend(HumanPose& pose);
void HumanPoseAccumulate(HumanPose& sum, const HumanPose& pose, float w);
void HumanPoseFinishAccumulate(HumanPose& sum, float& totalWeight);
void HumanPoseClearMasked(HumanPose& pose, const HumanPoseMask& mask);
void HumanPoseBlendMasked(HumanPose& dst, const HumanPose& src, const HumanPoseMask& mask, float w);
void HumanPoseAddMasked(HumanPose& dst, const HumanPose& add, const HumanPoseMask& mask, float w);
