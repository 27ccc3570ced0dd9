#pragma once

// The animated values of all clips a controller plays, as one set: every
// distinct binding once, sorted and numbered by value type, the transform
// values every clip holds at one constant split off, and per clip the maps
// from the set's values to that clip's sampled values. The animator binds
// the set to its hierarchy. Everything lives in the caller's allocator.

#include <cstdint>

#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Transform/AnimationBinding.h"

class AnimationClip;
class RuntimeBaseAllocator;
namespace rivorid::memory
{
class ChainedAllocator;
}
struct ValueArrayConstant;

// One clip's maps: for each value of the set of that type the clip's value
// offset, -1 where the clip lacks the binding. A missing clip, or one
// without a compiled form, has no maps.
struct AnimationSetClip
{
    const AnimationClip* clip = nullptr;
    // The clip values a sampling must produce: those up to the last varying
    // binding and every animator channel the clip drives.
    uint32_t sampledValueCount = 0;
    int16_t* positions = nullptr;
    int16_t* rotations = nullptr;
    // Euler curves map onto the set's rotation values.
    int16_t* eulers = nullptr;
    int16_t* scales = nullptr;
    int16_t* floats = nullptr;
    // Int values, then object-reference values.
    int16_t* discretes = nullptr;
    uint8_t* rotationOrders = nullptr;
    uint8_t* objectCurveFlags = nullptr;
};

struct AnimationSet
{
    uint32_t clipCount = 0;
    AnimationSetClip* clips = nullptr;
    // (id, type, index) per bound value: floats, ints, object curves, then
    // transforms.
    ValueArrayConstant* values = nullptr;
    int32_t gravityWeightIndex = -1;
    int32_t layout = 4;
    // A clip drives the root motion channels.
    bool hasRootMotionCurves = false;
    uint32_t positionCount = 0;
    uint32_t rotationCount = 0;
    uint32_t scaleCount = 0;
    uint32_t floatCount = 0;
    uint32_t discreteCount = 0;
};

struct TransformSetBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
};

struct ClipBindingSet
{
    uint32_t floatBindingCount = 0;
    GenericBinding* floatBindings = nullptr;
    uint32_t intBindingCount = 0;
    GenericBinding* intBindings = nullptr;
    uint32_t objectBindingCount = 0;
    GenericBinding* objectBindings = nullptr;
    // The varying transform bindings come first.
    uint32_t varyingTransformCount = 0;
    uint32_t transformBindingCount = 0;
    TransformSetBinding* transformBindings = nullptr;
    // The values of the constant transform bindings, in their order.
    uint32_t constantValueCount = 0;
    float* constantValues = nullptr;
    AnimationSet* animationSet = nullptr;
};
typedef ClipBindingSet AnimationSetBindings;

// Missing clips stay in the set as records without maps.
ClipBindingSet* CreateAnimationSetBindings(const AnimationClipVector& clips, RuntimeBaseAllocator& allocator);
void DestroyAnimationSetBindings(ClipBindingSet* bindings, RuntimeBaseAllocator& allocator);
// The controllers' builder (SetClipBindingSetBuilder).
ClipBindingSet* BuildClipBindingSet(const AnimationClipVector& clips, rivorid::memory::ChainedAllocator& allocator);
