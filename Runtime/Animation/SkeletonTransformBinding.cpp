/*
 * Links the Transforms under an animator's root to the nodes of an avatar skeleton and drops links
 * to destroyed objects. Both create functions walk the hierarchy into a temporary table of path
 * hashes, then pick from it: the hierarchy mode fills slots for human nodes and seeds a pose, the
 * optimized mode lists direct children of the root. The result is then watched with its own
 * address as callback data, so it must stay in place until DestroySkeletonTransformBinding
 * unwatches and frees it, using the allocator that created it.
 */
#include "Runtime/Animation/SkeletonTransformBinding.h"

#include <algorithm>
#include <new>
#include <vector>

#include "Runtime/Allocator/RuntimeBaseAllocator.h"
#include "Runtime/Animation/TransformPathHash.h"
#include "Runtime/Animation/humanoid/HumanData.h"
#include "Runtime/Animation/humanoid/SkeletonPoseOps.h"
#include "Runtime/Animation/memory/AvatarMemory.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"

namespace skeleton_transform_binding
{
// Shared by the whole process and read while an optimized binding is built, so a change affects
// later bindings and leaves existing ones as they are.
SkinnedRootBoneHashQuery s_RootBoneHash = nullptr;

const Skeleton* AvatarSkeleton(const AvatarConstant& avatar)
{
    return avatar.m_AvatarSkeleton.Get();
}

void OnSkeletonTransformDestroyed(void* userData, Object* object, int eventCode)
{
    if (eventCode != kObjectEventWillDestroy)
        return;
    // The scan covers both arrays without stopping at the first hit, since one transform may sit
    // in several slots. The counts stay the same, so readers of a binding have to expect null
    // slots.
    SkeletonTransformBinding& binding = *static_cast<SkeletonTransformBinding*>(userData);
    for (uint64_t i = 0; i < binding.nodeCount; ++i)
        if (binding.transforms[i] == object)
            binding.transforms[i] = nullptr;
    for (uint64_t i = 0; i < binding.exposedCount; ++i)
        if (binding.exposed[i].transform == object)
            binding.exposed[i].transform = nullptr;
}

// Returns null for a count of zero, which is why the destroy function tests the arrays before
// freeing them. Elements are value-initialized, so Transform pointers start as null, and the slot
// filling relies on that. No destructor runs on release, so T has to be trivially destructible.
template<class T>
T* Allocate(RuntimeBaseAllocator& allocator, uint64_t count)
{
    if (count == 0)
        return nullptr;
    T* items = static_cast<T*>(allocator.Allocate(sizeof(T) * count, 8));
    for (uint64_t i = 0; i < count; ++i)
        new (items + i) T();
    return items;
}
} // namespace skeleton_transform_binding

void SetSkinnedRootBoneHashQuery(SkinnedRootBoneHashQuery query)
{
    skeleton_transform_binding::s_RootBoneHash = query;
}

SkinnedRootBoneHashQuery GetSkinnedRootBoneHashQuery()
{
    return skeleton_transform_binding::s_RootBoneHash;
}

void BuildTransformPathTable(Transform& transform, uint32_t running, bool isRoot, TransformPathTable& table,
                             const SkeletonNodeMatch& match)
{
    TransformPathEntry entry;
    // The root gets hash 0 and its name enters no path, because its children restart from
    // kPathHashStart in the recursive call. Renaming the root therefore changes no hash in the
    // table.
    entry.pathHash = isRoot ? 0 : PathHashIdentifier(running);
    entry.transform = &transform;
    if (match.byNodeID)
    {
        // Without an avatar or skeleton the transform is still listed, with node -1.
        const Skeleton* skeleton = match.avatar != nullptr ? match.avatar->m_AvatarSkeleton.Get() : nullptr;
        entry.skeletonNode = skeleton != nullptr ? FindNodeByID(*skeleton, entry.pathHash) : -1;
    }
    else
    {
        const uint32_t* end = match.nodeNameHashes + match.nodeNameHashCount;
        const uint32_t* found = match.nodeNameHashes != nullptr ? std::find(match.nodeNameHashes, end, entry.pathHash) : end;
        // The node is the position of the hash in the array: with hashes {A, B, C} a path hashing
        // to B gets 1, and an absent one gets -1.
        entry.skeletonNode = found != end ? (int32_t)(found - match.nodeNameHashes) : -1;
    }
    // Appending before the recursion puts a parent ahead of its descendants and an earlier sibling
    // ahead of a later one, the order that settles duplicate paths when slots are filled.
    table.push_back(entry);
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform& child = *transform.GetChild((int)i);
        BuildTransformPathTable(child, AppendPathHash(isRoot ? kPathHashStart : running, child.GetName(), isRoot),
                                false, table, match);
    }
}

void BuildRootPathTable(Transform& root, const AvatarConstant* avatar, bool byNodeID, const uint32_t* nodeNameHashes,
                        uint32_t nodeNameCount, TransformPathTable& table)
{
    SkeletonNodeMatch match;
    match.avatar = avatar;
    match.byNodeID = byNodeID;
    match.nodeNameHashes = nodeNameHashes;
    match.nodeNameHashCount = nodeNameCount;
    BuildTransformPathTable(root, kPathHashStart, true, table, match);
}

SkeletonTransformBinding* CreateSkeletonTransformBinding(Transform& root, const AvatarConstant& avatar,
                                                         RuntimeBaseAllocator& allocator)
{
    using namespace skeleton_transform_binding;
    TransformPathTable table(kMemTempAlloc);
    BuildRootPathTable(root, &avatar, true, nullptr, 0, table);

    SkeletonTransformBinding* binding = Allocate<SkeletonTransformBinding>(allocator, 1);
    GameObject* go = root.GetGameObjectPtr();
    binding->rootObjectID = go != nullptr ? go->GetInstanceID() : 0;
    const Skeleton* skeleton = AvatarSkeleton(avatar);
    // With no skeleton the count is 0, so the arrays and the pose stay null and the bounds tests
    // below keep the null skeleton from being dereferenced.
    binding->nodeCount = skeleton != nullptr ? skeleton->nodes.size() : 0;
    binding->transforms = Allocate<Transform*>(allocator, binding->nodeCount);
    if (binding->nodeCount > 0)
        binding->pose = NewSkeletonPose(*skeleton, allocator);

    // The human's bones and the chain from its hips up to the root; a
    // generic avatar marks nothing (its transforms go through the property
    // bindings).
    std::vector<bool> marked(binding->nodeCount, false);
    const BlobArray<int32_t>& human = avatar.m_HumanSkeletonIndexArray;
    // Follows parentIndex upwards until it turns negative. If the hips are node 2 with parents 1
    // and 0, nodes 2, 1 and 0 are marked, so the transforms above the hips are bound too.
    if (!human.empty() && human[0] != -1)
        for (int32_t node = human[0]; node >= 0 && (uint64_t)node < binding->nodeCount;
             node = skeleton->nodes[(uint32_t)node].parentIndex)
            marked[(size_t)node] = true;
    for (uint32_t i = 0; i < human.size(); ++i)
        if (human[i] >= 0 && (uint64_t)human[i] < binding->nodeCount)
            marked[(size_t)human[i]] = true;
    // Two siblings of the same name share a path hash and so a node; the null test lets the first
    // in table order keep the slot.
    for (const TransformPathEntry& entry : table)
        if (entry.skeletonNode >= 0 && marked[(size_t)entry.skeletonNode] &&
            binding->transforms[entry.skeletonNode] == nullptr)
            binding->transforms[entry.skeletonNode] = entry.transform;

    // Runs after the slots are filled, since it reads through them. Nodes without a transform keep
    // the values NewSkeletonPose gave them.
    if (binding->pose != nullptr)
        ReadSkeletonPoseFromTransforms(*binding, *binding->pose);
    // Registers the transforms present now; a slot filled later needs another call.
    WatchSkeletonTransforms(*binding);
    return binding;
}

SkeletonTransformBinding* CreateSkeletonTransformBindingOptimized(Transform& root, const AvatarConstant& avatar,
                                                                  const uint32_t* nodeNameHashes, uint32_t count,
                                                                  RuntimeBaseAllocator& allocator)
{
    using namespace skeleton_transform_binding;
    TransformPathTable table(kMemTempAlloc);
    BuildRootPathTable(root, &avatar, false, nodeNameHashes, count, table);

    SkeletonTransformBinding* binding = Allocate<SkeletonTransformBinding>(allocator, 1);
    const Skeleton* skeleton = AvatarSkeleton(avatar);
    std::vector<ExposedTransformEntry> kept;
    for (const TransformPathEntry& entry : table)
    {
        // Deeper descendants and the root itself are in the table but cannot be exposed.
        if (entry.transform->GetParent() != &root)
            continue;
        // Both indices start as the transform's own node, and a root bone found in the skeleton
        // replaces just bindNode. A child with no node of its own whose root bone is node 5 ends
        // as -1 and 5, and is kept; one with neither is dropped.
        ExposedTransformEntry exposed{entry.transform, entry.skeletonNode, entry.skeletonNode};
        const uint32_t rootBone = s_RootBoneHash != nullptr ? s_RootBoneHash(*entry.transform) : 0;
        if (skeleton != nullptr && rootBone != 0)
        {
            const int32_t node = FindNodeByID(*skeleton, rootBone);
            if (node != -1)
                exposed.bindNode = node;
        }
        if (exposed.bindNode != -1)
            kept.push_back(exposed);
    }
    binding->exposedCount = kept.size();
    binding->exposed = Allocate<ExposedTransformEntry>(allocator, kept.size());
    std::copy(kept.begin(), kept.end(), binding->exposed);
    WatchSkeletonTransforms(*binding);
    return binding;
}

void ReadSkeletonPoseFromTransforms(const SkeletonTransformBinding& binding, SkeletonPose& pose)
{
    // Bounded by both sizes, so a pose shorter than the binding is filled as far as it goes. Scale
    // is left untouched, as are the entries of null slots.
    for (uint64_t i = 0; i < binding.nodeCount && i < pose.xforms.size(); ++i)
    {
        const Transform* transform = binding.transforms[i];
        if (transform == nullptr)
            continue;
        const Vector3f t = transform->GetLocalPosition();
        const Quaternionf q = transform->GetLocalRotation();
        pose.xforms[(uint32_t)i].t = float3(t.x, t.y, t.z, 0);
        pose.xforms[(uint32_t)i].q = float4(q.x, q.y, q.z, q.w);
    }
}

void WatchSkeletonTransforms(SkeletonTransformBinding& binding)
{
    using namespace skeleton_transform_binding;
    auto watch = [&](Transform* transform) {
        // The check makes repeated calls harmless and gives a transform held in several slots one
        // registration, which is enough because the callback clears them all.
        if (transform != nullptr && !Object::HasEventCallback(transform, &OnSkeletonTransformDestroyed, &binding))
            Object::AddEventCallback(transform, &OnSkeletonTransformDestroyed, &binding);
    };
    for (uint64_t i = 0; i < binding.nodeCount; ++i)
        watch(binding.transforms[i]);
    for (uint64_t i = 0; i < binding.exposedCount; ++i)
        watch(binding.exposed[i].transform);
}

void UnwatchSkeletonTransforms(SkeletonTransformBinding& binding)
{
    using namespace skeleton_transform_binding;
    auto unwatch = [&](Transform* transform) {
        if (transform != nullptr)
            Object::RemoveEventCallback(transform, &OnSkeletonTransformDestroyed, &binding);
    };
    for (uint64_t i = 0; i < binding.nodeCount; ++i)
        unwatch(binding.transforms[i]);
    for (uint64_t i = 0; i < binding.exposedCount; ++i)
        unwatch(binding.exposed[i].transform);
}

void DestroySkeletonTransformBinding(SkeletonTransformBinding* binding, RuntimeBaseAllocator& allocator)
{
    if (binding == nullptr)
        return;
    // Has to come first: it finds the transforms through the arrays freed below, and a callback
    // left registered would later write into the released binding.
    UnwatchSkeletonTransforms(*binding);
    if (binding->transforms != nullptr)
        allocator.Deallocate(binding->transforms);
    if (binding->exposed != nullptr)
        allocator.Deallocate(binding->exposed);
    if (binding->pose != nullptr)
        FreeSkeletonPose(binding->pose, allocator);
    allocator.Deallocate(binding);
}
