#pragma once

// The humanoid steps around an animator's evaluation: the body pivot kept
// between the feet, the body composed with the avatar's transform, the
// retarget of the blended human pose onto the human skeleton, the IK with
// limb hints, the optional foot stabilisation that limits how fast a planted
// foot slides or turns, the solved human skeleton carried into the avatar's
// skeleton, and the motion memory that keeps the previous frame's
// transforms. Without a human skeleton every step leaves its outputs alone.

#include <cstdint>

#include "Runtime/Animation/constants/ConstantMath.h"
#include "Runtime/Animation/humanoid/HumanData.h"
#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"

struct AvatarConstant;

struct alignas(16) AvatarMotionMemory
{
    // The avatar's transform at the previous evaluation.
    xform m_AvatarX;
    // The feet's stabilised transforms.
    xform m_LeftFootX;
    xform m_RightFootX;
    float4 m_Pivot{0, 0, 0, 0};
    // Where the pivot lies between the left (0) and the right (1) foot.
    float m_PivotWeight = 0.5f;
    // No previous frame: neither the pivot shift nor the stabilisation runs
    // (pivot and weight are still recorded).
    bool m_FirstEvaluation = true;
    bool m_PoseOutputWritten = false;

    static const char* GetTypeString() { return "AvatarMotionMemory"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_AvatarX);
        TRANSFER(m_LeftFootX);
        TRANSFER(m_RightFootX);
        TRANSFER(m_Pivot);
        TRANSFER(m_PivotWeight);
        TRANSFER(m_FirstEvaluation);
        TRANSFER(m_PoseOutputWritten);
    }
};

// What the steps read of the human description and of the evaluation input.
struct HumanoidPassSettings
{
    float humanScale = 1;
    float feetSpacing = 0;
    float pivotFactor = 1;
    // Per foot (left, right): how far it may slide and turn in a second
    // beyond what the body does.
    float positionSlack[2] = {0, 0};
    float rotationSlack[2] = {0, 0};
    float feetPivotGain = 1;
    bool stabilizeFeet = false;
    float deltaTime = 0;
};

// The pose output's feet for the pivot: each foot's transform and its offset
// (the pivot point of a foot is body * foot * inverse(offset)), and how much
// the pose moves its pivot (0 keeps the weight).
struct HumanFeetPivot
{
    xform foot[2];
    xform offset[2];
    float pivotActivity = 0;
};

// Whether the avatar has a human whose skeleton has a node.
bool HasHumanSkeleton(const AvatarConstant* avatar);

// Keeps the pivot between the feet in place (unless it is the first
// evaluation), records pivot and weight, and answers the body composed with
// m_AvatarX in out; the pose's root moves by the shift.
void ApplyPivotRootMotion(const AvatarConstant* avatar, const HumanoidPassSettings& settings, AvatarMotionMemory& memory,
                          HumanPose& pose, const HumanFeetPivot& feet, xform& out);
// The motion moved on by the body: its position scaled by the human scale
// (humanoid) and the motion's scale.
void ComposeRootWithAvatar(const AvatarConstant* avatar, float humanScale, const xform& body, xform& motion);
// Limits foot (0 left, 1 right) of the pose to what the avatar's own move
// since the last frame allows, then moves it sideways by the feet spacing.
void StabilizeFootGoal(int32_t foot, const AvatarConstant* avatar, const HumanoidPassSettings& settings,
                       AvatarMotionMemory& memory, const xform& newAvatarX, HumanPose& pose);
// The pose (or, with useSecondPose, the second pose copied over it) onto the
// human skeleton's local and global poses; the goal and look-at weights are
// cleared, then the feet stabilised when the settings ask for it.
void HumanRetargetPass(const AvatarConstant* avatar, const HumanoidPassSettings& settings, AvatarMotionMemory& memory,
                       HumanPose& pose, HumanPose* secondPose, const xform& rootX, const xform& newAvatarX,
                       HumanPose& working, SkeletonPose& local, SkeletonPose& global);
// Limb hints (with hints), IK when a goal or the look-at weighs, the feet
// goals handed to feetOut, and every weight cleared. scratch is a pose of the
// human skeleton.
void HumanHintsAndSolve(const AvatarConstant* avatar, HumanPose& pose, SkeletonPose& local, SkeletonPose& global,
                        SkeletonPose& scratch, bool hints, xform feetOut[2]);
// The human skeleton's local pose, its limbs' twist shared by the human's
// twist factors on the way, into the avatar skeleton's, from the avatar's
// default pose with rootX at node 0. humanGlobal and avatarGlobal are
// scratch poses of the two skeletons.
void HumanToAvatarSkeleton(const AvatarConstant* avatar, const SkeletonPose& humanLocal, const xform& rootX,
                           SkeletonPose& avatarLocal, SkeletonPose& humanWorking, SkeletonPose& humanGlobal,
                           SkeletonPose& avatarGlobal);
