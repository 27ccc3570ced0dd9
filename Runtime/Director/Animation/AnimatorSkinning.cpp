/*
 * Turns an animator's pose into one matrix per bone slot for skinning, either inside a scheduled
 * job or inline when there is no job queue. The job asks for a global pose, which is the
 * animator's own if it has been written and otherwise a temporary one built from evaluation
 * output, default poses and the human pose. It then combines the posed bone, the root inverse and
 * the bind pose. Scheduling chains on the animator's evaluation fence and stores the new fence
 * back there, because the job reads animator state. Heap-made job data belongs to the job once it
 * is scheduled.
 */
#include "Runtime/Director/Animation/AnimatorSkinning.h"

#include <cstdint>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimatorPropertyBinding.h"
#include "Runtime/Animation/humanoid/SkeletonPoseOps.h"
#include "Runtime/Animation/memory/AvatarMemory.h"
#include "Runtime/Director/Animation/Animator.h"
#include "Runtime/Logging/LogAssert.h"

namespace animator_skinning
{
// Scale applies first, then rotation, then translation: with scale 2, no rotation and translation
// (5, 0, 0), the point (1, 0, 0) lands at (7, 0, 0).
Matrix4x4f XformToMatrix(const xform& x)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w), Vector3f(x.s.x, x.s.y, x.s.z));
    return m;
}

void FillIdentity(Matrix4x4f* out, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        out[i].SetIdentity();
}

void RunScheduledSkinMatrices(void* userData)
{
    AnimatorSkinningJobData* data = static_cast<AnimatorSkinningJobData*>(userData);
    AnimatorSkinMatricesJob(data);
    // Data from NewAnimatorSkinningJobData was built with placement new, so it needs an explicit
    // destructor call and a free under the same memory label. Other data stays with its owner, who
    // must keep it alive until the job finishes.
    if (data->ownsJobData)
    {
        data->~AnimatorSkinningJobData();
        FreeWithLabel(data, kMemAnimation);
    }
}
} // namespace animator_skinning

AnimatorSkinningJobData* NewAnimatorSkinningJobData()
{
    void* memory = AllocateWithLabel(sizeof(AnimatorSkinningJobData), kMemAnimation, alignof(AnimatorSkinningJobData));
    AnimatorSkinningJobData* data = new (memory) AnimatorSkinningJobData();
    data->ownsJobData = true;
    return data;
}

JobFence ScheduleAnimatorSkinMatricesJob(AnimatorSkinningJobData* data)
{
    if (data == nullptr || data->animator == nullptr)
        return JobFence();
    // Held by reference, so the assignment further down updates the animator's own fence.
    JobFence& evaluation = data->animator->GetEvaluationFence();
    JobFence done;
    if (GetJobQueue() == nullptr)
    {
        // Without a queue the job runs here, so evaluation has to finish first or the pose would
        // be read while still being written. Owned data is already freed when this branch returns.
        SyncFence(evaluation);
        animator_skinning::RunScheduledSkinMatrices(data);
        return done;
    }
    ScheduleJobDepends(done, &animator_skinning::RunScheduledSkinMatrices, data, evaluation);
    // Work that later waits on the evaluation fence now waits for skinning too, which keeps the
    // pose from changing under the job. From here on, owned data may be freed at any moment.
    evaluation = done;
    return done;
}

// Fills local node by node, then derives global from it. Returns false before writing anything if
// the skeleton or evaluated values are absent, or if either pose has fewer xforms than the
// skeleton has nodes.
bool ComputeAnimatorSkeletonPose(Animator& animator, SkeletonPose& local, SkeletonPose& global)
{
    const AvatarConstant* avatar = animator.GetAvatarConstantInUse();
    const Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    const AnimationPlayableEvaluationOutput* output = animator.GetEvaluationOutput();
    if (skeleton == nullptr || output == nullptr || output->values == nullptr)
        return false;
    const uint32_t count = skeleton->nodes.size();
    if (local.xforms.size() < count || global.xforms.size() < count)
        return false;
    const SkeletonPose* defaults =
        avatar->m_DefaultPose.Get() != nullptr ? avatar->m_DefaultPose.Get() : avatar->m_AvatarSkeletonPose.Get();
    // A human's nodes come from its retargeted pose.
    const SkeletonPose* human = animator.GetAvatarSkeletonPose();
    const BlobArray<int32_t>& reverse = avatar->m_HumanSkeletonReverseIndexArray;
    // The reverse index array is read by skeleton node below, so it is used only when its length
    // equals the node count.
    const bool mapped = human != nullptr && IsHumanAvatarConstant(avatar) && reverse.size() == count;
    const AnimatorPropertyBindingRecord* binding = animator.GetPropertyBinding();
    const BoundValueSet* set = binding != nullptr ? binding->valueSet : nullptr;
    const ValueArray& values = *output->values;
    for (uint32_t n = 0; n < count; ++n)
    {
        // A non-negative reverse entry marks a node driven by the human skeleton. This test
        // precedes the root case, so a mapped node 0 takes the human xform rather than the motion
        // memory one.
        if (mapped && reverse[n] >= 0 && n < human->xforms.size())
        {
            local.xforms[n] = human->xforms[n];
            continue;
        }
        xform x = defaults != nullptr && n < defaults->xforms.size() ? defaults->xforms[n] : xform();
        if (n == 0)
            x = animator.GetMotionMemory().m_AvatarX;
        else if (set != nullptr && set->nodeValueIndices != nullptr && n < set->nodeCount)
        {
            // Position, rotation and scale are bound separately. With indices position 4, rotation
            // -1, scale -1, only x.t is replaced, and the default rotation and scale remain.
            const NodeValueIndex& index = set->nodeValueIndices[n];
            if (index.position >= 0 && static_cast<uint32_t>(index.position) < values.m_PositionValues.size())
                x.t = values.m_PositionValues[static_cast<uint32_t>(index.position)];
            if (index.rotation >= 0 && static_cast<uint32_t>(index.rotation) < values.m_QuaternionValues.size())
                x.q = values.m_QuaternionValues[static_cast<uint32_t>(index.rotation)];
            if (index.scale >= 0 && static_cast<uint32_t>(index.scale) < values.m_ScaleValues.size())
                x.s = values.m_ScaleValues[static_cast<uint32_t>(index.scale)];
        }
        local.xforms[n] = x;
    }
    LocalToGlobalPose(*skeleton, local, global);
    return true;
}

// The returned pose is either the animator's own or the one in temporary. The caller must release
// a non-null temporary with the same allocator, and only after its last use of the pose. On a null
// return there is nothing to free and rootX is left untouched.
const SkeletonPose* GetSkinningPose(Animator& animator, int32_t rootBoneIndex, xform& rootX, SkeletonPose*& temporary,
                                    RuntimeBaseAllocator& allocator)
{
    temporary = nullptr;
    const AvatarConstant* avatar = animator.GetAvatarConstantInUse();
    const Skeleton* skeleton = avatar != nullptr ? avatar->m_AvatarSkeleton.Get() : nullptr;
    if (skeleton == nullptr)
        return nullptr;
    const SkeletonPose* pose = nullptr;
    if (animator.GetMotionMemory().m_PoseOutputWritten && animator.GetAvatarGlobalPose() != nullptr)
        pose = animator.GetAvatarGlobalPose();
    else
    {
        SkeletonPose* local = NewSkeletonPose(*skeleton, allocator);
        temporary = NewSkeletonPose(*skeleton, allocator);
        const bool computed =
            local != nullptr && temporary != nullptr && ComputeAnimatorSkeletonPose(animator, *local, *temporary);
        // The local pose is only scratch for building the global one, so it goes whether or not
        // the computation succeeded.
        if (local != nullptr)
            FreeSkeletonPose(local, allocator);
        if (!computed)
        {
            if (temporary != nullptr)
                FreeSkeletonPose(temporary, allocator);
            temporary = nullptr;
            return nullptr;
        }
        pose = temporary;
    }
    // The sign is checked before the cast, since -1 would become 4294967295. An index outside the
    // pose gives a default xform as root.
    if (rootBoneIndex >= 0 && static_cast<uint32_t>(rootBoneIndex) < pose->xforms.size())
        rootX = pose->xforms[static_cast<uint32_t>(rootBoneIndex)];
    else
        rootX = xform();
    return pose;
}

void AnimatorSkinMatricesJob(AnimatorSkinningJobData* data)
{
    using namespace animator_skinning;
    if (data == nullptr || data->outMatrices == nullptr)
        return;
    AssertMsg(reinterpret_cast<uintptr_t>(data->outMatrices) % 16 == 0, "Skin matrices must be 16-byte aligned");
    rivorid::memory::HeapAllocator allocator(kMemAnimation);
    xform rootX;
    SkeletonPose* temporary = nullptr;
    const SkeletonPose* pose =
        data->animator != nullptr ? GetSkinningPose(*data->animator, data->rootBoneIndex, rootX, temporary, allocator)
                                  : nullptr;
    if (pose == nullptr)
    {
        ErrorString(kNoAnimatedPoseMessage);
        // Consumers still get initialised matrices when there is no pose.
        FillIdentity(data->outMatrices, data->boneCount);
        return;
    }
    Matrix4x4f rootInverse;
    rootInverse.SetIdentity();
    if (!data->skipRootInverse)
        InvertMatrix4x4Full(XformToMatrix(rootX), rootInverse);
    for (uint32_t b = 0; b < data->boneCount; ++b)
    {
        // Slot b selects the bind pose and output, while boneIndices[b] selects the pose node: if
        // boneIndices[2] is 7, node 7 is combined with bindPoses[2] and written to outMatrices[2].
        // A missing or out-of-range node starts from identity.
        const int32_t node = data->boneIndices != nullptr ? data->boneIndices[b] : -1;
        Matrix4x4f bone;
        if (node >= 0 && static_cast<uint32_t>(node) < pose->xforms.size())
            bone = XformToMatrix(pose->xforms[static_cast<uint32_t>(node)]);
        else
            bone.SetIdentity();
        if (!data->skipRootInverse)
        {
            // Makes the bone relative to the root: with unrotated, unscaled xforms, a root at x =
            // 1 and a bone at x = 3 give x = 2. The bind pose multiplies on the right, so it acts
            // on a vertex first.
            bone = rootInverse * bone;
            if (data->bindPoses != nullptr)
                bone = bone * data->bindPoses[b];
        }
        // An affine matrix: the fourth row exactly (0, 0, 0, 1).
        bone.Get(3, 0) = 0;
        bone.Get(3, 1) = 0;
        bone.Get(3, 2) = 0;
        bone.Get(3, 3) = 1;
        data->outMatrices[b] = bone;
    }
    // Freed only now because pose may point to this memory throughout the loop.
    if (temporary != nullptr)
        FreeSkeletonPose(temporary, allocator);
}
