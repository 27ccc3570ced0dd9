/*
 * Builds, tidies, checks and frees the constant an animator evaluates with. Creation stores the
 * caller's skeletons and poses by pointer and allocates only the record and the node index maps,
 * so destruction gives back just those. A constant that was read instead is normalised first and
 * validated second: normalising turns empty records into null, and validation then measures poses,
 * bones and maps against the node counts that remain. An absent skeleton counts as zero nodes
 * throughout validation.
 */
#include "Runtime/Animation/memory/AvatarMemory.h"

#include <new>

#include "Runtime/Animation/humanoid/SkeletonPoseOps.h"

namespace
{
// Gives an uninitialised map of one int32 per node. Null means either no nodes or no memory, and
// only the second sets the flag, so callers test the flag for failure and the pointer before
// filling.
int32_t* NewMap(uint32_t count, RuntimeBaseAllocator& allocator, bool& failed)
{
    if (count == 0)
        return nullptr;
    int32_t* map = static_cast<int32_t*>(allocator.Allocate(4ull * count, 4));
    // Or-ing keeps an earlier failure when a later map succeeds, so one flag serves several calls.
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
        // Both maps are attached to the record before the flag is tested, so that the clean-up
        // below finds whichever one was allocated.
        avatar->m_HumanSkeletonIndexArray.Assign(forward, humanNodes);
        avatar->m_HumanSkeletonReverseIndexArray.Assign(reverse, avatarNodes);
        if (!failed)
        {
            if (forward != nullptr)
                BuildNodeIndexMap(forward, *humanSkeleton, *skeleton);
            // The reverse map is derived from the forward one, which therefore has to be filled
            // first.
            if (reverse != nullptr)
                InvertNodeIndexMap(reverse, forward, *humanSkeleton, *skeleton);
        }
    }
    else if (human == nullptr && rootMotionBoneIndex != -1 && rootMotionSkeleton != nullptr && skeleton != nullptr)
    {
        // Reached only without a human. A human that has no skeleton gets no maps at all, even
        // when a root-motion bone is given.
        const uint32_t nodes = rootMotionSkeleton->nodes.size();
        int32_t* map = NewMap(nodes, allocator, failed);
        avatar->m_RootMotionSkeletonIndexArray.Assign(map, nodes);
        // Null here is an empty skeleton or a failed allocation; the flag separates the two just
        // below.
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
    // Which maps exist depends on the branch taken at creation, so each is freed only when it has
    // entries.
    for (BlobArray<int32_t>* map : {&avatar->m_HumanSkeletonIndexArray, &avatar->m_HumanSkeletonReverseIndexArray,
                                    &avatar->m_RootMotionSkeletonIndexArray})
        if (!map->empty())
            allocator.Deallocate(map->data());
    allocator.Deallocate(avatar);
}

namespace
{
// Checks that a skeleton can be walked without leaving its arrays: one id per node, each parent
// earlier in the list and each axes index inside the axes array. -1 is accepted for no parent and
// no axes.
bool AvatarSkeletonIndicesHold(const Skeleton& skeleton)
{
    const uint32_t count = skeleton.nodes.size();
    if (skeleton.nodeIds.size() != count)
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Node 0 can only have parent -1, while node 3 may name -1, 0, 1 or 2. A node naming
        // itself or a later one is refused, which rules out cycles.
        const SkeletonNode& node = skeleton.nodes[i];
        // Parents come first, so walks up a chain always end.
        if (node.parentIndex < -1 || node.parentIndex >= static_cast<int32_t>(i))
            return false;
        if (node.axesIndex < -1 || node.axesIndex >= static_cast<int32_t>(skeleton.axes.size()))
            return false;
    }
    return true;
}

// An absent pose fits any skeleton; a present one needs exactly one transform per node.
bool AvatarPoseFits(const SkeletonPose* pose, uint32_t nodeCount)
{
    return pose == nullptr || pose->xforms.size() == nodeCount;
}

// Accepts -1 as no counterpart. With a limit of 0 only -1 passes.
bool AvatarIndicesInside(const BlobArray<int32_t>& map, uint32_t limit)
{
    for (int32_t index : map)
        if (index < -1 || index >= static_cast<int32_t>(limit))
            return false;
    return true;
}

template<size_t N>
bool AvatarNodesInside(const staticvector<int32_t, N>& nodes, uint32_t limit)
{
    for (int32_t index : nodes)
        if (index < -1 || index >= static_cast<int32_t>(limit))
            return false;
    return true;
}

// Counting a missing skeleton as 0 nodes lets the size checks run without a null branch of their
// own.
uint32_t AvatarNodeCountOf(const Skeleton* skeleton)
{
    return skeleton != nullptr ? skeleton->nodes.size() : 0;
}
} // namespace

void NormalizeAvatarConstant(AvatarConstant& avatar)
{
    if (avatar.m_AvatarSkeleton.Get() != nullptr && avatar.m_AvatarSkeleton->nodes.empty())
        avatar.m_AvatarSkeleton.Set(nullptr);
    if (avatar.m_AvatarSkeletonPose.Get() != nullptr && avatar.m_AvatarSkeletonPose->xforms.empty())
        avatar.m_AvatarSkeletonPose.Set(nullptr);
    if (avatar.m_DefaultPose.Get() != nullptr && avatar.m_DefaultPose->xforms.empty())
        avatar.m_DefaultPose.Set(nullptr);
    if (avatar.m_RootMotionSkeleton.Get() != nullptr && avatar.m_RootMotionSkeleton->nodes.empty())
        avatar.m_RootMotionSkeleton.Set(nullptr);
    if (Human* human = avatar.m_Human.Get())
    {
        if (human->skeleton.Get() != nullptr && human->skeleton->nodes.empty())
            human->skeleton.Set(nullptr);
        if (human->referencePose.Get() != nullptr && human->referencePose->xforms.empty())
            human->referencePose.Set(nullptr);
        // Tested after the human's empty skeleton has been nulled above, so one check drops both a
        // human without a skeleton and one whose skeleton had no nodes.
        if (human->skeleton.Get() == nullptr)
            avatar.m_Human.Set(nullptr);
    }
}

bool ValidateAvatarConstant(const AvatarConstant& avatar)
{
    const Skeleton* skeleton = avatar.m_AvatarSkeleton.Get();
    if (skeleton != nullptr && !AvatarSkeletonIndicesHold(*skeleton))
        return false;
    // Without an avatar skeleton this is 0, so a pose with transforms is refused and the
    // root-motion bone has to be -1.
    const uint32_t nodes = AvatarNodeCountOf(skeleton);
    if (!AvatarPoseFits(avatar.m_AvatarSkeletonPose.Get(), nodes) || !AvatarPoseFits(avatar.m_DefaultPose.Get(), nodes))
        return false;
    if (!avatar.m_SkeletonNameIDArray.empty() && avatar.m_SkeletonNameIDArray.size() != nodes)
        return false;
    if (avatar.m_RootMotionBoneIndex < -1 || avatar.m_RootMotionBoneIndex >= static_cast<int32_t>(nodes))
        return false;

    // Stays 0 without a human, which makes any non-empty forward map fail its size check below.
    uint32_t humanNodes = 0;
    if (const Human* human = avatar.m_Human.Get())
    {
        const Skeleton* humanSkeleton = human->skeleton.Get();
        if (humanSkeleton != nullptr && !AvatarSkeletonIndicesHold(*humanSkeleton))
            return false;
        humanNodes = AvatarNodeCountOf(humanSkeleton);
        if (!AvatarPoseFits(human->referencePose.Get(), humanNodes) || !AvatarNodesInside(human->boneNodes, humanNodes))
            return false;
        // Hand bones index the human's skeleton, not one of their own. Either hand may be absent.
        for (const Hand* hand : {human->leftHand.Get(), human->rightHand.Get()})
            if (hand != nullptr && !AvatarNodesInside(hand->boneNodes, humanNodes))
                return false;
    }
    // The maps between the two skeletons: one entry per node when present.
    if (!avatar.m_HumanSkeletonIndexArray.empty() && avatar.m_HumanSkeletonIndexArray.size() != humanNodes)
        return false;
    if (!avatar.m_HumanSkeletonReverseIndexArray.empty() && avatar.m_HumanSkeletonReverseIndexArray.size() != nodes)
        return false;
    // Sizes and values use opposite counts. With 20 human nodes and 60 avatar nodes, the forward
    // map has 20 entries from -1 to 59 and the reverse map 60 entries from -1 to 19.
    if (!AvatarIndicesInside(avatar.m_HumanSkeletonIndexArray, nodes) ||
        !AvatarIndicesInside(avatar.m_HumanSkeletonReverseIndexArray, humanNodes))
        return false;

    const Skeleton* chain = avatar.m_RootMotionSkeleton.Get();
    if (chain != nullptr && !AvatarSkeletonIndicesHold(*chain))
        return false;
    if (!avatar.m_RootMotionSkeletonIndexArray.empty() &&
        avatar.m_RootMotionSkeletonIndexArray.size() != AvatarNodeCountOf(chain))
        return false;
    // The map has one entry per node of the root-motion skeleton, but its values name avatar
    // nodes, hence the avatar count as limit.
    return AvatarIndicesInside(avatar.m_RootMotionSkeletonIndexArray, nodes);
}

// Looks at the node count itself, so the answer is also right for a constant that was not
// normalised. A null avatar is not human.
bool IsHumanAvatarConstant(const AvatarConstant* avatar)
{
    const Human* human = avatar != nullptr ? avatar->m_Human.Get() : nullptr;
    return human != nullptr && human->skeleton.Get() != nullptr && !human->skeleton->nodes.empty();
}
