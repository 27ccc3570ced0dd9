#pragma once

// A blended human pose onto one character's skeleton: muscles to local
// rotations, the optional bone translations, the hips placed from the body
// frame, and a working copy of the pose whose root and goals are in the
// avatar's space for the IK pass.

#include "Runtime/Animation/humanoid/HumanData.h"

// secondPose, when given, supplies the goal transforms and, in a second
// pass over the same local pose, the muscles. global is scratch.
void HumanPoseToSkeletonPose(const Human& human, const HumanPose& pose, const HumanPose* secondPose, const xform& avatarX,
                             HumanPose& working, SkeletonPose& local, SkeletonPose& global);
// Adds the pose's translation DoF to the local pose, each measured in the
// bone frame of the nearest mapped ancestor. global is scratch.
void ApplyTranslationDoFs(const Human& human, const HumanPose& pose, const SkeletonPose& reference, SkeletonPose& local,
                          SkeletonPose& global);
