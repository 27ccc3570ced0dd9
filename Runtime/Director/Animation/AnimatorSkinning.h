#pragma once

// Skin matrices of a skinned mesh whose animator flattened its hierarchy
// (no transforms below it to read): the bones' global transforms come from
// the animator's avatar skeleton pose, the one its write pass left or one
// computed from the evaluated values. The job runs after the animator's
// evaluation job (its fence) and fills one matrix per bone.

#include <cstdint>

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/Matrix4x4.h"

class Animator;
class RuntimeBaseAllocator;
struct SkeletonPose;
struct xform;

// Logged once per job that finds no pose; its matrices are the identity.
inline constexpr const char* kNoAnimatedPoseMessage = "no animated pose. thread failure.";

// The avatar skeleton's global pose for skinning and the root bone's global
// transform: the written pose when the animator's memory says it is
// current, else a pose computed into temporary (from the allocator; the
// caller frees it with FreeSkeletonPose). Null when there is no skeleton or
// no evaluation.
const SkeletonPose* GetSkinningPose(Animator& animator, int32_t rootBoneIndex, xform& rootX, SkeletonPose*& temporary,
                                    RuntimeBaseAllocator& allocator);

// The avatar skeleton's local pose from the animator's evaluation: a human's
// retargeted skeleton pose where the human maps a node, else the default
// pose with the evaluated position, rotation and scale of each node that
// has them bound (node 0 at the avatar's place); then the global pose.
// False without a skeleton or an evaluation.
bool ComputeAnimatorSkeletonPose(Animator& animator, SkeletonPose& local, SkeletonPose& global);

struct AnimatorSkinningJobData
{
    Animator* animator = nullptr;
    // Avatar skeleton node of each bone.
    const int32_t* boneIndices = nullptr;
    int32_t rootBoneIndex = 0;
    uint32_t boneCount = 0;
    // One per bone, or null.
    const Matrix4x4f* bindPoses = nullptr;
    // The bones' global matrices as they are, not relative to the root.
    bool skipRootInverse = false;
    // 16-byte aligned, boneCount matrices.
    Matrix4x4f* outMatrices = nullptr;
    // The scheduled job frees this record when done (made by
    // NewAnimatorSkinningJobData).
    bool ownsJobData = false;
};

// The job's body: each bone's global matrix (relative to the root bone and
// times its bind pose unless skipRootInverse), the fourth row (0, 0, 0, 1).
void AnimatorSkinMatricesJob(AnimatorSkinningJobData* data);

// A record the scheduled job may own (label "Animation").
AnimatorSkinningJobData* NewAnimatorSkinningJobData();

// The job on the job workers once the animator's evaluation fence is done;
// its fence becomes the animator's, so whatever next completes that fence
// (the next evaluation, a clear of the bindings) waits for the matrices too.
// The record and the matrices must outlive the job (an owned record goes
// with it). Answers the job's fence; nothing is scheduled without an
// animator.
JobFence ScheduleAnimatorSkinMatricesJob(AnimatorSkinningJobData* data);
