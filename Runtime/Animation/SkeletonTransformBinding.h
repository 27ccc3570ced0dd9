#pragma once

// The transforms below an animator's root named by the hash of their path,
// and the transforms that receive an avatar skeleton's pose: in the
// hierarchy mode one per bound skeleton node, in the optimized mode (the
// hierarchy flattened) the exposed children of the root with the node each
// follows. A binding forgets a transform the moment it is destroyed.

#include <cstdint>

#include "Runtime/Utilities/DynamicArray.h"

class RuntimeBaseAllocator;
class Transform;
struct AvatarConstant;
struct SkeletonPose;

struct TransformPathEntry
{
    uint32_t pathHash = 0;
    Transform* transform = nullptr;
    int32_t skeletonNode = -1;
};
typedef dynamic_array<TransformPathEntry> TransformPathTable;

// How a path finds its skeleton node: by the skeleton's node ids, or by
// the avatar's node-name hashes (the optimized mode).
struct SkeletonNodeMatch
{
    const AvatarConstant* avatar = nullptr;
    bool byNodeID = true;
    const uint32_t* nodeNameHashes = nullptr;
    uint32_t nodeNameHashCount = 0;
};

// Appends the transform and its subtree, pre-order; running is the
// transform's running path value (kPathHashStart and isRoot for the root).
void BuildTransformPathTable(Transform& transform, uint32_t running, bool isRoot, TransformPathTable& table,
                             const SkeletonNodeMatch& match);
// The whole table below root: by node id, or by the node-name hashes (the
// optimized mode).
void BuildRootPathTable(Transform& root, const AvatarConstant* avatar, bool byNodeID, const uint32_t* nodeNameHashes,
                        uint32_t nodeNameCount, TransformPathTable& table);

struct ExposedTransformEntry
{
    Transform* transform = nullptr;
    int32_t skeletonNode = -1;
    // The node the transform follows: its own, or the root bone of its
    // skinned mesh.
    int32_t bindNode = -1;
};

struct SkeletonTransformBinding
{
    uint64_t nodeCount = 0;
    Transform** transforms = nullptr;
    int32_t rootObjectID = 0;
    uint64_t exposedCount = 0;
    ExposedTransformEntry* exposed = nullptr;
    SkeletonPose* pose = nullptr;
};

// The root-bone hash of the skinned mesh on a transform's game object, 0
// when there is none; installed by the renderers, which sit above this
// area. While unset no exposed transform follows a root bone.
typedef uint32_t (*SkinnedRootBoneHashQuery)(Transform& transform);
void SetSkinnedRootBoneHashQuery(SkinnedRootBoneHashQuery query);
SkinnedRootBoneHashQuery GetSkinnedRootBoneHashQuery();

SkeletonTransformBinding* CreateSkeletonTransformBinding(Transform& root, const AvatarConstant& avatar,
                                                         RuntimeBaseAllocator& allocator);
SkeletonTransformBinding* CreateSkeletonTransformBindingOptimized(Transform& root, const AvatarConstant& avatar,
                                                                  const uint32_t* nodeNameHashes, uint32_t count,
                                                                  RuntimeBaseAllocator& allocator);
void ReadSkeletonPoseFromTransforms(const SkeletonTransformBinding& binding, SkeletonPose& pose);
void DestroySkeletonTransformBinding(SkeletonTransformBinding* binding, RuntimeBaseAllocator& allocator);

// The destroy watch: a destroyed transform leaves every slot of the binding.
void WatchSkeletonTransforms(SkeletonTransformBinding& binding);
void UnwatchSkeletonTransforms(SkeletonTransformBinding& binding);
