/*
 * Converts sampled curve floats into position, rotation and scale values, and moves those values
 * between value arrays and skeleton poses. A transform names its parts by value index; the index
 * leads through ValueSlotOf to a slot in an output or mask array, and through the bindings to the
 * curves that feed it. The motion and delta readers use the same curve choice on sampled floats
 * and on the clip's stored deltas, so both describe one root transform. The chain functions
 * collect nodes from child to parent and walk them backwards. MoveMotionToRoot joins these steps
 * and depends on their order.
 */
#include "Runtime/Animation/kernels/ClipValues.h"

#include "Runtime/Animation/humanoid/AnimationMath.h"
#include "Runtime/Animation/humanoid/SkeletonPoseOps.h"

namespace
{
// Sign vectors per rotation order: q = X * (the first product row) + Y * (the
// second), componentwise.
struct RotationOrderSigns
{
    float4 x;
    float4 y;
};
// The entries x.x, x.z, x.w and y.y are 1 in every row, because a turn about a single axis is the
// same in each order. The other four entries carry the sign of the mixed sine terms, and those are
// what tell the orders apart.
constexpr RotationOrderSigns kRotationOrderSigns[6] = {
    {{1, 1, 1, 1}, {-1, 1, -1, 1}},
    {{1, 1, 1, 1}, {1, 1, -1, -1}},
    {{1, -1, 1, 1}, {-1, 1, 1, 1}},
    {{1, 1, 1, 1}, {-1, 1, 1, -1}},
    {{1, -1, 1, 1}, {1, 1, -1, 1}},
    {{1, -1, 1, 1}, {1, 1, 1, -1}},
};

constexpr float kDegreesToRadians = 0.017453292f;

// Reads three neighbouring floats without a range check, so the caller must have tested that first
// is not -1. The fourth argument fills the spare lane of float3 by repeating z.
float3 ThreeCurves(const float* floats, int32_t first)
{
    return float3(floats[first], floats[first + 1], floats[first + 2], floats[first + 2]);
}

// The rotation of a value's curves: the quaternion curves first, then Euler.
bool RotationFromCurves(const ClipValueCurves& curves, const float* floats, float4& rotation)
{
    // A value with both kinds of curves uses the quaternion and ignores the Euler ones. When
    // neither exists, rotation is left untouched and the result is false, so the caller decides on
    // the default.
    if (curves.quaternion >= 0)
    {
        rotation = QuaternionFromCurves(floats + curves.quaternion);
        return true;
    }
    if (curves.euler >= 0)
    {
        rotation = EulerToQuaternion(ThreeCurves(floats, curves.euler), curves.rotationOrder);
        return true;
    }
    return false;
}

// Picks m_Stop or m_Start of three neighbouring deltas. Each component is checked on its own: with
// 5 deltas and first = 3, x and y are read from entries 3 and 4 and z becomes 0.
float3 DeltaThree(const BlobArray<ValueDelta>& deltas, int32_t first, bool stop)
{
    const auto value = [&](int32_t i) {
        // The cast turns a negative index into a very large one, so this one comparison covers
        // both ends of the range.
        return static_cast<uint32_t>(i) < deltas.size() ? (stop ? deltas[i].m_Stop : deltas[i].m_Start) : 0.0f;
    };
    return float3(value(first), value(first + 1), value(first + 2), value(first + 2));
}

// Four or three delta floats laid out as curve floats, for the converters.
bool RotationFromDeltas(const ClipValueCurves& curves, const BlobArray<ValueDelta>& deltas, bool stop, float4& rotation)
{
    // The choice must match RotationFromCurves, quaternion before Euler, so that a clip's stored
    // rotations and its sampled ones come from the same curves.
    if (curves.quaternion >= 0)
    {
        // Stored start and stop rotations are taken as they are.
        float v[4] = {};
        for (int32_t i = 0; i < 4; ++i)
        {
            const uint32_t c = static_cast<uint32_t>(curves.quaternion + i);
            v[i] = c < deltas.size() ? (stop ? deltas[c].m_Stop : deltas[c].m_Start) : 0.0f;
        }
        rotation = float4(v[0], v[1], v[2], v[3]);
        return true;
    }
    if (curves.euler >= 0)
    {
        rotation = EulerToQuaternion(DeltaThree(deltas, curves.euler, stop), curves.rotationOrder);
        return true;
    }
    return false;
}

float ReferenceFloat(const ClipMuscleConstant& clip, int32_t curve)
{
    const uint32_t c = static_cast<uint32_t>(curve);
    // The source is chosen for the clip as a whole, not per curve. Once a reference pose has
    // entries, a curve past its end reads 0 and does not fall back to the start value.
    if (clip.m_ValueArrayReferencePose.size() > 0)
        return c < clip.m_ValueArrayReferencePose.size() ? clip.m_ValueArrayReferencePose[c] : 0.0f;
    return c < clip.m_ValueArrayDelta.size() ? clip.m_ValueArrayDelta[c].m_Start : 0.0f;
}

float3 ReferenceThree(const ClipMuscleConstant& clip, int32_t first)
{
    return float3(ReferenceFloat(clip, first), ReferenceFloat(clip, first + 1), ReferenceFloat(clip, first + 2),
                  ReferenceFloat(clip, first + 2));
}

bool MaskEntry(const BlobArray<bool>& mask, int32_t slot)
{
    // A slot of -1 or one beyond the mask counts as masked out, so the result of ValueSlotOf can
    // be passed in unchecked.
    return slot >= 0 && static_cast<uint32_t>(slot) < mask.size() && mask[slot];
}
} // namespace

float4 EulerToQuaternion(const float3& degrees, int32_t order)
{
    // The order is used as a table index, so it is brought into range first.
    const RotationOrderSigns& signs = kRotationOrderSigns[order >= 0 && order < 6 ? order : 0];
    float cx, sx, cy, sy, cz, sz;
    animmath::PolySinCos(degrees.x * kDegreesToRadians, cx, sx);
    animmath::PolySinCos(degrees.y * kDegreesToRadians, cy, sy);
    animmath::PolySinCos(degrees.z * kDegreesToRadians, cz, sz);
    // Each component adds one cosine-of-y product and one sine-of-y product. With only x turned,
    // cy = cz = 1 and sy = sz = 0, which leaves (sx, 0, 0, cx) in every order. Once two or more
    // angles are non-zero, the mixed terms and their signs come into play.
    return float4(signs.x.x * cy * (cz * sx) + signs.y.x * sy * (cx * sz),
                  signs.x.y * cy * (sx * sz) + signs.y.y * sy * (cx * cz),
                  signs.x.z * cy * (cx * sz) + signs.y.z * sy * (cz * sx),
                  signs.x.w * cy * (cx * cz) + signs.y.w * sy * (sx * sz));
}

float4 QuaternionFromCurves(const float* curves)
{
    const float4 q(curves[0], curves[1], curves[2], curves[3]);
    const float lengthSquared = animmath::Dot(q, q);
    // The negated comparison also catches NaN, for which every ordered comparison is false. Such
    // input, like a near-zero quaternion, gives the identity and does not reach the division
    // below.
    if (!(lengthSquared > animmath::kQuaternionEpsilon))
        return animmath::QuatIdentity();
    const float inverse = 1.0f / std::sqrt(lengthSquared);
    return float4(q.x * inverse, q.y * inverse, q.z * inverse, q.w * inverse);
}

int32_t ValueSlotOf(const ValueArrayConstant& constant, int32_t valueIndex)
{
    // The result is a position within the array of the value's own type, so a position and a
    // rotation may both have slot 0.
    if (valueIndex < 0 || static_cast<uint32_t>(valueIndex) >= constant.m_ValueArray.size())
        return -1;
    return static_cast<int32_t>(constant.m_ValueArray[valueIndex].m_Index);
}

int32_t ValueIndexOfSlot(const ValueArrayConstant& constant, uint32_t type, int32_t slot)
{
    if (slot < 0)
        return -1;
    // A slot number is unique only together with its type, so both are compared. This is a linear
    // scan, and the first match wins.
    for (uint32_t i = 0; i < constant.m_ValueArray.size(); ++i)
        if (constant.m_ValueArray[i].m_Type == type && constant.m_ValueArray[i].m_Index == static_cast<uint32_t>(slot))
            return static_cast<int32_t>(i);
    return -1;
}

// Handles position, rotation and scale independently, so a clip that animates only rotation still
// gets defaults for the other two. A part whose slot is -1 or outside the output array is skipped,
// and its mask entry stays as it was. The mask arrays must be as long as the output arrays, since
// only the output size is tested here.
void ClipCurvesToValues(const ValueArrayConstant& constant, const TransformValueIndices& transform,
                        const ValueArray& defaults, const float* floats, const ClipValueBindings& bindings,
                        ValueArray& output, ValueArrayMask& mask, bool defaultMask)
{
    const int32_t p = ValueSlotOf(constant, transform.position);
    if (p >= 0 && static_cast<uint32_t>(p) < output.m_PositionValues.size())
    {
        const ClipValueCurves* curves = bindings.Find(transform.position);
        if (curves != nullptr && curves->position >= 0)
        {
            output.m_PositionValues[p] = ThreeCurves(floats, curves->position);
            mask.m_PositionValues[p] = true;
        }
        else
        {
            // When the defaults are shorter than the output, the slot keeps its earlier value, but
            // the mask entry below is written all the same.
            if (static_cast<uint32_t>(p) < defaults.m_PositionValues.size())
                output.m_PositionValues[p] = defaults.m_PositionValues[p];
            mask.m_PositionValues[p] = defaultMask;
        }
    }
    const int32_t r = ValueSlotOf(constant, transform.rotation);
    if (r >= 0 && static_cast<uint32_t>(r) < output.m_QuaternionValues.size())
    {
        const ClipValueCurves* curves = bindings.Find(transform.rotation);
        float4 rotation;
        if (curves != nullptr && RotationFromCurves(*curves, floats, rotation))
        {
            output.m_QuaternionValues[r] = rotation;
            mask.m_QuaternionValues[r] = true;
        }
        else
        {
            if (static_cast<uint32_t>(r) < defaults.m_QuaternionValues.size())
                output.m_QuaternionValues[r] = defaults.m_QuaternionValues[r];
            // Passing true makes defaulted parts count as written, while false leaves them out of
            // whatever reads the mask.
            mask.m_QuaternionValues[r] = defaultMask;
        }
    }
    const int32_t s = ValueSlotOf(constant, transform.scale);
    if (s >= 0 && static_cast<uint32_t>(s) < output.m_ScaleValues.size())
    {
        const ClipValueCurves* curves = bindings.Find(transform.scale);
        if (curves != nullptr && curves->scale >= 0)
        {
            output.m_ScaleValues[s] = ThreeCurves(floats, curves->scale);
            mask.m_ScaleValues[s] = true;
        }
        else
        {
            if (static_cast<uint32_t>(s) < defaults.m_ScaleValues.size())
                output.m_ScaleValues[s] = defaults.m_ScaleValues[s];
            mask.m_ScaleValues[s] = defaultMask;
        }
    }
}

void ReadClipMotionX(const ValueArrayConstant&, const TransformValueIndices& transform,
                     const ClipMuscleConstant& clip, const float* floatsA, const float* floatsB,
                     const ClipValueBindings& bindings, ClipMotionX& motion)
{
    // Clearing first leaves both flags false and the transforms at their defaults for parts the
    // clip does not animate.
    motion = ClipMotionX();
    const ClipValueCurves* position = bindings.Find(transform.position);
    if (position != nullptr && position->position >= 0)
    {
        motion.hasPosition = true;
        motion.atA.t = ThreeCurves(floatsA, position->position);
        motion.atB.t = ThreeCurves(floatsB, position->position);
        motion.stop.t = DeltaThree(clip.m_ValueArrayDelta, position->position, true);
        motion.start.t = DeltaThree(clip.m_ValueArrayDelta, position->position, false);
    }
    const ClipValueCurves* rotation = bindings.Find(transform.rotation);
    if (rotation != nullptr && RotationFromCurves(*rotation, floatsA, motion.atA.q))
    {
        motion.hasRotation = true;
        // Which curves are used depends on the binding alone, so this call succeeds whenever the
        // one for floatsA did. The same holds for the two delta reads below.
        RotationFromCurves(*rotation, floatsB, motion.atB.q);
        RotationFromDeltas(*rotation, clip.m_ValueArrayDelta, true, motion.stop.q);
        RotationFromDeltas(*rotation, clip.m_ValueArrayDelta, false, motion.start.q);
    }
}

void ReadClipDeltaX(const ValueArrayConstant& constant, const TransformValueIndices& transform,
                    const ClipMuscleConstant& clip, const ValueArrayMask& mask, const ClipValueBindings& bindings,
                    xform& start, xform& stop, xform& reference)
{
    // Parts that are masked out or have no curves keep the default transform in all three results,
    // so they show no difference between start, stop and reference.
    start = stop = reference = xform();
    const ClipValueCurves* position = bindings.Find(transform.position);
    if (position != nullptr && position->position >= 0 &&
        MaskEntry(mask.m_PositionValues, ValueSlotOf(constant, transform.position)))
    {
        start.t = DeltaThree(clip.m_ValueArrayDelta, position->position, false);
        stop.t = DeltaThree(clip.m_ValueArrayDelta, position->position, true);
        reference.t = ReferenceThree(clip, position->position);
    }
    const ClipValueCurves* rotation = bindings.Find(transform.rotation);
    // The mask test stands before the conversion, because RotationFromDeltas writes start.q as it
    // succeeds and a masked-out rotation must keep its default.
    if (rotation != nullptr && MaskEntry(mask.m_QuaternionValues, ValueSlotOf(constant, transform.rotation)) &&
        RotationFromDeltas(*rotation, clip.m_ValueArrayDelta, false, start.q))
    {
        RotationFromDeltas(*rotation, clip.m_ValueArrayDelta, true, stop.q);
        if (rotation->quaternion >= 0)
        {
            const int32_t c = rotation->quaternion;
            // Like the stored start and stop, the reference quaternion is copied without
            // normalizing. The Euler branch below goes through the same rotation order as the
            // sampled curves.
            reference.q = float4(ReferenceFloat(clip, c), ReferenceFloat(clip, c + 1), ReferenceFloat(clip, c + 2),
                                 ReferenceFloat(clip, c + 3));
        }
        else
            reference.q = EulerToQuaternion(ReferenceThree(clip, rotation->euler), rotation->rotationOrder);
    }
    const ClipValueCurves* scale = bindings.Find(transform.scale);
    if (scale != nullptr && scale->scale >= 0 && MaskEntry(mask.m_ScaleValues, ValueSlotOf(constant, transform.scale)))
    {
        start.s = DeltaThree(clip.m_ValueArrayDelta, scale->scale, false);
        stop.s = DeltaThree(clip.m_ValueArrayDelta, scale->scale, true);
        reference.s = ReferenceThree(clip, scale->scale);
    }
}

namespace
{
// The chain from node up to stopNode, node first: at most the capacity (256
// nodes, far above a root-motion chain), so a damaged parent table cannot
// loop.
uint32_t CollectChain(const Skeleton& skeleton, int32_t node, int32_t stopNode, int32_t* chain, uint32_t capacity)
{
    uint32_t count = 0;
    // stopNode is left out of the chain, and a parent index of -1 ends the walk at a skeleton's
    // top. Starting at -1 or at stopNode gives a count of 0.
    while (node >= 0 && node != stopNode && static_cast<uint32_t>(node) < skeleton.nodes.size() && count < capacity)
    {
        chain[count++] = node;
        node = skeleton.nodes[static_cast<uint32_t>(node)].parentIndex;
    }
    return count;
}

const SkeletonValueBinding& BindingOf(const SkeletonValueBinding* bindings, const int32_t* bindingOfNode, int32_t node,
                                      const SkeletonValueBinding& none)
{
    // Without a map a node uses the binding at its own index. The unbound case returns the
    // caller's object by reference, so none must outlive the use of the result.
    const int32_t index = bindingOfNode != nullptr ? bindingOfNode[node] : node;
    return index >= 0 ? bindings[index] : none;
}

template<class T>
bool InSlot(const BlobArray<T>& array, int32_t slot)
{
    return slot >= 0 && static_cast<uint32_t>(slot) < array.size();
}

void NodeFromValues(const SkeletonValueBinding& binding, const ValueArray& values, const xform& fallback, xform& out)
{
    // Each part falls back alone: a node with just a rotation slot takes its rotation from the
    // values and its position and scale from the fallback.
    out.t = InSlot(values.m_PositionValues, binding.position) ? values.m_PositionValues[binding.position] : fallback.t;
    out.q = InSlot(values.m_QuaternionValues, binding.rotation) ? values.m_QuaternionValues[binding.rotation] : fallback.q;
    out.s = InSlot(values.m_ScaleValues, binding.scale) ? values.m_ScaleValues[binding.scale] : fallback.s;
}

void NodeToValues(const SkeletonValueBinding& binding, const xform& node, ValueArray& values)
{
    if (InSlot(values.m_PositionValues, binding.position))
        values.m_PositionValues[binding.position] = node.t;
    if (InSlot(values.m_QuaternionValues, binding.rotation))
        values.m_QuaternionValues[binding.rotation] = node.q;
    if (InSlot(values.m_ScaleValues, binding.scale))
        values.m_ScaleValues[binding.scale] = node.s;
}

// Sizes the chain arrays on the stack, which is how the chain functions get by without allocating.
constexpr uint32_t kChainCapacity = 256;
} // namespace

void ValuesToPoseChain(const Skeleton& skeleton, const SkeletonValueBinding* bindings, const int32_t* bindingOfNode,
                       const ValueArray& values, const SkeletonPose& defaultPose, SkeletonPose& pose, int32_t node,
                       int32_t stopNode)
{
    int32_t chain[kChainCapacity];
    const uint32_t count = CollectChain(skeleton, node, stopNode, chain, kChainCapacity);
    const SkeletonValueBinding none;
    // The chain was stored child first, so counting down visits parents before children. The test
    // reads i before the decrement, which keeps the unsigned counter from wrapping when count is
    // 0.
    for (uint32_t i = count; i-- > 0;)
    {
        const uint32_t n = static_cast<uint32_t>(chain[i]);
        // The default pose is the mapped node's, like its binding.
        const int32_t mapped = bindingOfNode != nullptr ? bindingOfNode[n] : chain[i];
        // Two numberings meet here: the default pose is indexed by the mapped node, while the pose
        // being filled is indexed by the skeleton's own node n.
        const xform fallback = mapped >= 0 && static_cast<uint32_t>(mapped) < defaultPose.xforms.size()
                                   ? defaultPose.xforms[static_cast<uint32_t>(mapped)]
                                   : xform();
        if (n < pose.xforms.size())
            NodeFromValues(BindingOf(bindings, bindingOfNode, chain[i], none), values, fallback, pose.xforms[n]);
    }
}

void PoseToValuesChain(const Skeleton& skeleton, const SkeletonValueBinding* bindings, const int32_t* bindingOfNode,
                       const SkeletonPose& pose, ValueArray& values, int32_t node, int32_t stopNode)
{
    int32_t chain[kChainCapacity];
    const uint32_t count = CollectChain(skeleton, node, stopNode, chain, kChainCapacity);
    const SkeletonValueBinding none;
    for (uint32_t i = count; i-- > 0;)
        if (static_cast<uint32_t>(chain[i]) < pose.xforms.size())
            NodeToValues(BindingOf(bindings, bindingOfNode, chain[i], none), pose.xforms[static_cast<uint32_t>(chain[i])],
                         values);
}

void PoseToValues(const Skeleton& skeleton, const SkeletonValueBinding* bindings, const int32_t* bindingOfNode,
                  const SkeletonPose& pose, ValueArray& values)
{
    const SkeletonValueBinding none;
    // Covers every node including node 0, unlike the chain version, which leaves out its stop
    // node.
    for (uint32_t n = 0; n < skeleton.nodes.size() && n < pose.xforms.size(); ++n)
        NodeToValues(BindingOf(bindings, bindingOfNode, static_cast<int32_t>(n), none), pose.xforms[n], values);
}

void MoveMotionToRoot(const AvatarConstant& avatar, const SkeletonValueBinding* bindings, const xform& rootTransform,
                      ValueArray& values, SkeletonPose& localPose, SkeletonPose& globalPose)
{
    const Skeleton* chain = avatar.m_RootMotionSkeleton.Get();
    const SkeletonPose* defaults = avatar.m_DefaultPose.Get();
    if (chain == nullptr || defaults == nullptr)
        return;
    const int32_t count = static_cast<int32_t>(chain->nodes.size());
    const int32_t* map = avatar.m_RootMotionSkeletonIndexArray.data();
    // At least a root and one bone are needed. The map and both poses must cover the whole chain,
    // because the loops below index them by chain node; if not, the values stay unchanged.
    if (count < 2 || avatar.m_RootMotionSkeletonIndexArray.size() < chain->nodes.size() ||
        localPose.xforms.size() < chain->nodes.size() || globalPose.xforms.size() < chain->nodes.size())
        return;
    const int32_t bone = count - 1;
    ValuesToPoseChain(*chain, bindings, map, values, *defaults, localPose, bone, 0);
    // The bone's world placement has to be captured now, while the chain still holds the animated
    // transforms. The lines below overwrite the root and the nodes in between.
    LocalToGlobalPose(*chain, localPose, globalPose);
    // The root takes the motion's transform, the nodes between it and the
    // bone their rest pose.
    localPose.xforms[0] = rootTransform;
    // With 4 nodes the bone is node 3, so nodes 1 and 2 get their rest pose. With 2 nodes the loop
    // does nothing and the bone hangs directly on the root.
    for (int32_t n = 1; n < bone; ++n)
        if (map[n] >= 0 && static_cast<uint32_t>(map[n]) < defaults->xforms.size())
            localPose.xforms[static_cast<uint32_t>(n)] = defaults->xforms[static_cast<uint32_t>(map[n])];
    // Starting at bone - 1 refreshes the world transforms above the bone and leaves the bone's own
    // saved one alone, which the next conversion still needs.
    if (avatar.m_Human.Get() == nullptr && avatar.m_RootMotionBoneIndex > 0)
        LocalToGlobalChain(*chain, localPose, globalPose, bone - 1, 0);
    // The bone keeps its animated place in the world.
    GlobalToLocalChain(*chain, globalPose, localPose, bone, bone);
    // This must come after the bone was made relative to its parents, since that step relied on
    // the moved root.
    localPose.xforms[0] = xform();
    // Stop node 0 keeps the root out of the write-back, so the identity above reaches localPose
    // but not the root's slots in values.
    PoseToValuesChain(*chain, bindings, map, localPose, values, bone, 0);
}
