#include "Runtime/Animation/memory/AvatarMemory.h"

#include <new>

#include "Runtime/Animation/humanoid/SkeletonPoseOps.h"

namespace
{
int32_t* NewMap(uint32_t count, RuntimeBaseAllocator& allocator, bool& failed)
{
    if (count == 0)
        return nullptr;
    int32_t* map = static_cast<int32_t*>(allocator.Allocate(4ull * count, 4));
    failed |= map == nullptr;
    return map;
}
} // namespace

AvatarConstant* CreateAvatarConstant(const Skeleton* skeleton, const SkeletonPose* skeletonPose,
                                     const SkeletonPose* defaultPose, const Human* human,
                                     const Skeleton* rootMotionSkeleton, int32_t rootMotionBoneIndex,
                                     const xform& rootMotionBoneX, RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(AvatarConstant), 16);
    if (memory == nullptr)
        return nullptr;
    AvatarConstant* avatar = new (memory) AvatarConstant();
    avatar->m_AvatarSkeleton.Set(skeleton);
    avatar->m_AvatarSkeletonPose.Set(skeletonPose);
    avatar->m_DefaultPose.Set(defaultPose);
    avatar->m_Human.Set(human);
    avatar->m_RootMotionBoneIndex = rootMotionBoneIndex;
    avatar->m_RootMotionBoneX = rootMotionBoneX;
    avatar->m_RootMotionSkeleton.Set(rootMotionSkeleton);

    bool failed = false;
    const Skeleton* humanSkeleton = human != nullptr ? human->skeleton.Get() : nullptr;
    if (humanSkeleton != nullptr && skeleton != nullptr)
    {
        const uint32_t humanNodes = humanSkeleton->nodes.size();
        const uint32_t avatarNodes = skeleton->nodes.size();
        int32_t* forward = NewMap(humanNodes, allocator, failed);
        int32_t* reverse = NewMap(avatarNodes, allocator, failed);
        avatar->m_HumanSkeletonIndexArray.Assign(forward, humanNodes);
        avatar->m_HumanSkeletonReverseIndexArray.Assign(reverse, avatarNodes);
        if (!failed)
        {
            if (forward != nullptr)
                BuildNodeIndexMap(forward, *humanSkeleton, *skeleton);
            if (reverse != nullptr)
                InvertNodeIndexMap(reverse, forward, *humanSkeleton, *skeleton);
        }
    }
    else if (human == nullptr && rootMotionBoneIndex != -1 && rootMotionSkeleton != nullptr && skeleton != nullptr)
    {
        const uint32_t nodes = rootMotionSkeleton->nodes.size();
        int32_t* map = NewMap(nodes, allocator, failed);
        avatar->m_RootMotionSkeletonIndexArray.Assign(map, nodes);
        if (map != nullptr)
            BuildNodeIndexMap(map, *rootMotionSkeleton, *skeleton);
    }
    if (failed)
    {
        DestroyAvatarConstant(avatar, allocator);
        return nullptr;
    }
    return avatar;
}

void DestroyAvatarConstant(AvatarConstant* avatar, RuntimeBaseAllocator& allocator)
{
    if (avatar == nullptr)
        return;
    for (BlobArray<int32_t>* map : {&avatar->m_HumanSkeletonIndexArray, &avatar->m_HumanSkeletonReverseIndexArray,
                                    &avatar->m_RootMotionSkeletonIndexArray})
        if (!map->empty())
            allocator.Deallocate(map->data());
    allocator.Deallocate(avatar);
}
