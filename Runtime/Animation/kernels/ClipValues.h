#pragma once

// Turning a clip's sampled curves into the controller's values: three curves
// make a position or scale, four a quaternion, three Euler angles (degrees)
// a rotation in the curve's rotation order. The same conversions read a
// clip's root transform at two sample times (the frame's motion) and at its
// start, stop and reference pose (loop and additive corrections). No kernel
// allocates.

#include <cstdint>

#include "Runtime/Animation/constants/ClipMuscleConstant.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Animation/kernels/ValueArrayBlend.h"
#include "Runtime/Animation/memory/AvatarMemory.h"

// Which curves of a clip animate one value of the controller (indices into
// the sampled floats, -1 = none). Position, Euler and scale name the first of
// three curves, the quaternion the first of four (x, y, z, w); a float or
// int value has one curve.
struct ClipValueCurves
{
    int16_t position = -1;
    int16_t quaternion = -1;
    int16_t euler = -1;
    int16_t rotationOrder = 0;
    int16_t scale = -1;
    int16_t scalar = -1;
    // The int value's curve is an object-reference curve: its samples are
    // positions in the clip's object table, not the value itself.
    bool objectReference = false;
};

// One entry per value of the controller's value constant, in its order.
struct ClipValueBindings
{
    const ClipValueCurves* entries = nullptr;
    uint32_t count = 0;
    // The objects the clip's object-reference curves name, by position.
    const PPtr<Object>* objects = nullptr;
    uint32_t objectCount = 0;

    const ClipValueCurves* Find(int32_t valueIndex) const
    {
        return valueIndex >= 0 && static_cast<uint32_t>(valueIndex) < count ? &entries[valueIndex] : nullptr;
    }
    // The instance id of the object a sampled position names; 0 (none) for
    // a position outside the table.
    InstanceID ObjectAt(float position) const
    {
        return position >= 0 && position < static_cast<float>(objectCount)
                   ? objects[static_cast<uint32_t>(position)].GetInstanceID()
                   : 0;
    }
};

// A transform of the value set named by its value indices (positions in the
// value constant; -1 skips that part).
struct TransformValueIndices
{
    int32_t position = -1;
    int32_t rotation = -1;
    int32_t scale = -1;
};

// The root at two sample times, the clip's stop and start, and which parts
// the clip animates.
struct ClipMotionX
{
    xform atA;
    xform atB;
    xform stop;
    xform start;
    bool hasPosition = false;
    bool hasRotation = false;
};

// Degrees; orders 0-5 apply the axes XYZ, XZY, YZX, YXZ, ZXY, ZYX (the first
// named first). An order outside 0-5 reads as 0.
float4 EulerToQuaternion(const float3& degrees, int32_t order);
// Four curve floats as a unit quaternion; one with no length is the identity.
float4 QuaternionFromCurves(const float* curves);

// The array slot of a value index, -1 when it is outside the constant.
int32_t ValueSlotOf(const ValueArrayConstant& constant, int32_t valueIndex);
// The other way: the value of that type stored in that slot; -1 for none.
int32_t ValueIndexOfSlot(const ValueArrayConstant& constant, uint32_t type, int32_t slot);

// Writes one transform's three slots: a part with curves from the floats
// (mask set), a part without from the defaults (mask = defaultMask).
void ClipCurvesToValues(const ValueArrayConstant& constant, const TransformValueIndices& transform,
                        const ValueArray& defaults, const float* floats, const ClipValueBindings& bindings,
                        ValueArray& output, ValueArrayMask& mask, bool defaultMask);

void ReadClipMotionX(const ValueArrayConstant& constant, const TransformValueIndices& transform,
                     const ClipMuscleConstant& clip, const float* floatsA, const float* floatsB,
                     const ClipValueBindings& bindings, ClipMotionX& motion);

// Start, stop and reference root of the clip for the parts set in the mask
// that the clip animates; the reference is the clip's reference pose, or its
// start when it has none.
void ReadClipDeltaX(const ValueArrayConstant& constant, const TransformValueIndices& transform,
                    const ClipMuscleConstant& clip, const ValueArrayMask& mask, const ClipValueBindings& bindings,
                    xform& start, xform& stop, xform& reference);

// Where a skeleton node's local transform lives in a value array: the slots of
// its position, rotation and scale (-1 = none).
struct SkeletonValueBinding
{
    int32_t position = -1;
    int32_t rotation = -1;
    int32_t scale = -1;
};

// A node's parts from its bound slots, or from the default pose where it has
// none; for the chain from node up through its parents to (not including)
// stopNode, parents first. Nothing for node -1 or node == stopNode. The map,
// when given, names the binding of each node.
void ValuesToPoseChain(const Skeleton& skeleton, const SkeletonValueBinding* bindings, const int32_t* bindingOfNode,
                       const ValueArray& values, const SkeletonPose& defaultPose, SkeletonPose& pose, int32_t node,
                       int32_t stopNode);
// The chain's parts back into their bound slots; parts without one are skipped.
void PoseToValuesChain(const Skeleton& skeleton, const SkeletonValueBinding* bindings, const int32_t* bindingOfNode,
                       const SkeletonPose& pose, ValueArray& values, int32_t node, int32_t stopNode);
void PoseToValues(const Skeleton& skeleton, const SkeletonValueBinding* bindings, const int32_t* bindingOfNode,
                  const SkeletonPose& pose, ValueArray& values);

// Moves a generic avatar's root motion from its root-motion bone to the root
// (the chain of the avatar's root-motion skeleton, node 0 the root, the last
// node the bone): the root takes rootTransform, the nodes between keep their
// rest pose, the bone keeps its animated world placement, and the root's
// local pose ends as identity. The poses are scratch of the chain's size;
// bindings are per avatar node.
void MoveMotionToRoot(const AvatarConstant& avatar, const SkeletonValueBinding* bindings, const xform& rootTransform,
                      ValueArray& values, SkeletonPose& localPose, SkeletonPose& globalPose);
