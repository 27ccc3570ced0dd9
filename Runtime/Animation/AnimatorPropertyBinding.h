#pragma once

// How an animator's clip binding set meets its hierarchy: each transform
// curve finds its transform by path (the human's bones excepted, which the
// skeleton pose drives), constant curves equal to their transforms' values
// are cut away when the animator allows it, generic curves are bound
// through the binding cache, and the value array starts from the targets'
// current values. Destroyed targets leave their records.

#include <cstdint>

#include "Runtime/Animation/AnimatedValueWriters.h"
#include "Runtime/Animation/SkeletonTransformBinding.h"

class RuntimeBaseAllocator;
struct AvatarConstant;
struct ClipBindingSet;
struct ValueArrayConstant;

// One per avatar skeleton node: the value indices that drive it, -1 none.
struct NodeValueIndex
{
    int32_t position = -1;
    int32_t rotation = -1;
    int32_t scale = -1;
};

struct BoundValueSet
{
    // The first V' entries of the set's value constant.
    ValueArrayConstant* values = nullptr;
    ValueArray* valueArray = nullptr;
    NodeValueIndex* nodeValueIndices = nullptr;
    uint32_t nodeCount = 0;
    const ClipBindingSet* set = nullptr;
};

struct AnimatorPropertyBindingRecord
{
    AnimatorPropertyBinding targets;
    // The optimized mode's: per exposed transform, 1 when a scale curve
    // reaches its node or a node above it outside the human.
    uint8_t* scaleAffected = nullptr;
    uint64_t scaleAffectedCount = 0;
    BoundValueSet* valueSet = nullptr;
    bool constantsDropped = false;
    // Defaults come from the transforms, else from the avatar's pose.
    bool fromTransforms = true;
    const AvatarConstant* avatar = nullptr;
};

// The transform bindings to keep: every one up to the last constant binding
// whose constant differs from its default by more than 1e-5. tableIndex
// maps each transform binding to its path table entry (-1 none); without it
// the defaults come from the avatar's skeleton pose.
uint32_t FindConstantBindingCut(const ClipBindingSet& set, const TransformPathTable& table, const int32_t* tableIndex,
                                const AvatarConstant* avatar);

AnimatorPropertyBindingRecord* CreatePropertyBinding(const ClipBindingSet& set, Transform& root,
                                                     const AvatarConstant* avatar, bool allowConstantOptimization,
                                                     RuntimeBaseAllocator& allocator);
// The animator without a transform hierarchy: no transform targets; the
// skeleton nodes' value indices say where the pose goes, generic curves bind
// on the transform that plays their node.
AnimatorPropertyBindingRecord* CreatePropertyBindingOptimized(const ClipBindingSet& set, Transform& root,
                                                              const AvatarConstant& avatar,
                                                              const uint32_t* nodeNameHashes, uint32_t nodeNameCount,
                                                              const SkeletonTransformBinding& skeletonBinding,
                                                              bool allowConstantOptimization,
                                                              RuntimeBaseAllocator& allocator);
void DestroyPropertyBinding(AnimatorPropertyBindingRecord* binding, RuntimeBaseAllocator& allocator);
// The targets' current values into the value array.
void ReadDefaultValues(AnimatorPropertyBindingRecord& binding);
