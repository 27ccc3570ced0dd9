#pragma once

// The last step of an animator's frame: evaluated values written into their
// targets. Transform values go straight into the hierarchy's local arrays
// and raise the change bits the transform's own setters raise, only for
// values that changed; property values go through their bound records and
// each changed object is told once per run of its targets.

#include <cstdint>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/AnimationBinding.h"

class Transform;
struct SkeletonTransformBinding;
struct SkeletonPose;
struct TransformHierarchy;
struct TransformTRS;
struct ValueArray;

// What an animator's clip bindings bound on its hierarchy: transform
// targets (kinds 1 position, 2 rotation, 3 scale, 4 Euler rotation) in
// binding order, then the float, int and object-reference targets, and the
// value indices of the root's own position, rotation and scale (-1 none).
struct AnimatorPropertyBinding
{
    uint64_t transformCount = 0;
    BoundCurve* transformTargets = nullptr;
    uint64_t floatCount = 0;
    BoundCurve* floatTargets = nullptr;
    uint64_t intCount = 0;
    BoundCurve* intTargets = nullptr;
    uint64_t objectReferenceCount = 0;
    BoundCurve* objectReferenceTargets = nullptr;
    int32_t rootPositionIndex = -1;
    int32_t rootRotationIndex = -1;
    int32_t rootScaleIndex = -1;
};

// Stores the local TRS (the rotation normalised, the identity when it has
// no length), refreshes the type flags when the scale changed and raises,
// for each of the three that changed, the bits its own setter raises (and
// the extra bits) on the transform and below. False, and nothing raised,
// when all three were already stored.
// The extra change bits an animation writer passes: none, or, for a
// component animating with the physics, the systems that asked to hear of
// animated transforms (so kinematic bodies follow them).
uint64_t AnimatedTransformChangeBits(bool animatePhysics);

bool SetLocalTRSAndMarkChanged(TransformHierarchy& hierarchy, int32_t index, const Vector3f& position,
                               const Quaternionf& rotation, const Vector3f& scale, uint64_t extraBits);

void WriteFloatValues(const AnimatorPropertyBinding& binding, const ValueArray& values);
void WriteIntValues(const AnimatorPropertyBinding& binding, const ValueArray& values);
// From the int values after the int targets' own.
void WriteObjectReferenceValues(const AnimatorPropertyBinding& binding, const ValueArray& values);

// The skip transform (the animator's own, when the root writer handles it)
// is left alone but counts. The NoSync form waits for no job: its caller
// keeps jobs off the hierarchies it writes.
void WriteTransformValues(const AnimatorPropertyBinding& binding, const ValueArray& values, const Transform* skip,
                          uint64_t extraBits);
void WriteTransformValuesNoSync(const AnimatorPropertyBinding& binding, const ValueArray& values,
                                const Transform* skip, uint64_t extraBits);
// Positions and rotations of the pose from firstNode on; scales are kept.
void WriteSkeletonPoseToTransforms(const SkeletonTransformBinding& binding, const SkeletonPose& pose,
                                   uint64_t firstNode, uint64_t extraBits);
void WriteSkeletonPoseNoSync(const SkeletonTransformBinding& binding, const SkeletonPose& pose, uint64_t firstNode,
                             uint64_t extraBits);
// The root's own values; position and rotation skipped on request, the
// scale always. True when anything changed (the caller queues the root's
// hierarchy change).
bool WriteRootTransformValues(const AnimatorPropertyBinding& binding, const ValueArray& values,
                              TransformHierarchy& hierarchy, int32_t index, bool skipPositionAndRotation,
                              uint64_t extraBits);
