/*
 * Writes one frame's evaluated animation values into the objects they are bound to. Transform
 * values are compared with and stored straight into a hierarchy's local arrays, and a differing
 * value raises change bits for the transform and those below it. Property values go through bound
 * records, and the owning object is awakened afterwards. Value arrays are read by position, so a
 * target that is passed over still uses up its place. WriteTransformValues and
 * WriteSkeletonPoseToTransforms sync a hierarchy and then call their NoSync forms, which wait for
 * no job.
 */
#include "Runtime/Animation/AnimatedValueWriters.h"

#include <cmath>

#include "Runtime/Animation/AnimationCurveBinding.h"
#include "Runtime/Animation/GenericBindingCache.h"
#include "Runtime/Animation/SkeletonTransformBinding.h"
#include "Runtime/Animation/constants/ControllerConstant.h"
#include "Runtime/Animation/humanoid/HumanData.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace animated_value_writers
{
// Awakening mode of an object whose values animation changed.
inline constexpr int kAwakeAfterAnimation = 16;

// Unit length, or the identity for a rotation with no length.
Quaternionf NormalizedRotation(float x, float y, float z, float w)
{
    const float lengthSquared = x * x + y * y + z * z + w * w;
    // Negated so that a NaN length also ends up as the identity, since NaN > 1e-30f is false. The
    // bound also keeps the division below away from zero.
    if (!(lengthSquared > 1e-30f))
        return Quaternionf(0, 0, 0, 1);
    // Sampled rotations mostly arrive unit: dividing by 1 changes nothing.
    if (lengthSquared == 1.0f)
        return Quaternionf(x, y, z, w);
    // (0, 0, 0, 2) has a squared length of 4, so the inverse is 0.5 and the result is (0, 0, 0,
    // 1).
    const float inverse = 1.0f / std::sqrt(lengthSquared);
    return Quaternionf(x * inverse, y * inverse, z * inverse, w * inverse);
}

// Compares before storing, since the old value is gone afterwards, and returns whether x, y or z
// differed. The fourth component is set to 0 and takes no part in the comparison.
bool StorePosition(TransformTRS& trs, float x, float y, float z)
{
    const bool changed = trs.t.x != x || trs.t.y != y || trs.t.z != z;
    trs.t = Vector4f(x, y, z, 0.0f);
    return changed;
}

bool StoreScale(TransformTRS& trs, float x, float y, float z)
{
    const bool changed = trs.s.x != x || trs.s.y != y || trs.s.z != z;
    trs.s = Vector4f(x, y, z, 0.0f);
    return changed;
}

// Callers normalise the rotation first; comparing a raw sample that isn't unit length would report
// a change on every write.
bool StoreRotation(TransformTRS& trs, const Quaternionf& q)
{
    const bool changed = trs.q != q;
    trs.q = q;
    return changed;
}

// The second argument of MarkChanged holds the bits for the transform itself, the third those for
// the transforms below it. Moving a parent shifts its children without turning or scaling them, so
// they get the position bit alone.
void MarkPosition(TransformHierarchy& h, int32_t index, uint64_t extra)
{
    h.MarkChanged(index, extra | h.positionMask | h.selfOnlyMask, extra | h.positionMask);
}
// Children of a turned transform swing around it, so below it the position bit goes up together
// with the rotation bit.
void MarkRotation(TransformHierarchy& h, int32_t index, uint64_t extra)
{
    h.MarkChanged(index, extra | h.rotationMask | h.selfOnlyMask, extra | h.rotationMask | h.positionMask);
}
// A parent's scale can alter the world scale, rotation and position of what lies below, hence all
// three bits there. Callers refresh the type flags first.
void MarkScale(TransformHierarchy& h, int32_t index, uint64_t extra)
{
    h.MarkChanged(index, extra | h.scaleMask | h.selfOnlyMask,
                  extra | h.scaleMask | h.rotationMask | h.positionMask);
}

// Tells each changed object once per run of its targets.
struct PendingNotification
{
    Object* pending = nullptr;
    // Merges only neighbouring changes: targets on A, A, B, A awaken A, then B, then A again. The
    // last object stays pending, so a writer has to call Flush after its loop.
    void Changed(Object* object)
    {
        if (object == pending)
            return;
        Flush();
        pending = object;
    }
    void Flush()
    {
        if (pending != nullptr)
            pending->AwakeAfterLoad(kAwakeAfterAnimation);
        pending = nullptr;
    }
};

// Element i of values into target i, as a float.
template<class T>
void WriteFloats(const BoundCurve* targets, uint64_t count, const T* values, uint64_t available)
{
    PendingNotification notification;
    // Stops at the shorter of the two lists, so targets without a value keep what they had. Target
    // and value share i, which keeps them paired when an unbound target is skipped.
    for (uint64_t i = 0; i < count && i < available; ++i)
    {
        const BoundCurve& target = targets[i];
        if (target.kind == kBindUnbound && target.customBinding == nullptr)
            continue;
        if (SetBoundCurveFloat(target, (float)values[i]))
            notification.Changed(target.targetObject);
    }
    notification.Flush();
}

const Transform* FirstTransformTarget(const AnimatorPropertyBinding& binding)
{
    for (uint64_t i = 0; i < binding.transformCount; ++i)
        if (binding.transformTargets[i].targetObject != nullptr)
            return static_cast<const Transform*>(binding.transformTargets[i].targetObject);
    return nullptr;
}
} // namespace animated_value_writers

uint64_t AnimatedTransformChangeBits(bool animatePhysics)
{
    if (!animatePhysics)
        return 0;
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    return dispatch != nullptr ? dispatch->GetSystemMaskForInterests(kTransformChangeAnimated) : 0;
}

bool SetLocalTRSAndMarkChanged(TransformHierarchy& hierarchy, int32_t index, const Vector3f& position,
                               const Quaternionf& rotation, const Vector3f& scale, uint64_t extraBits)
{
    using namespace animated_value_writers;
    TransformTRS& trs = hierarchy.localTransforms[index];
    // Each store has its own variable because joining the calls with || would skip the later
    // stores once one reported a change.
    const bool moved = StorePosition(trs, position.x, position.y, position.z);
    const bool turned = StoreRotation(trs, NormalizedRotation(rotation.x, rotation.y, rotation.z, rotation.w));
    const bool scaled = StoreScale(trs, scale.x, scale.y, scale.z);
    // Each changed value raises what its own setter raises.
    if (moved)
        MarkPosition(hierarchy, index, extraBits);
    if (turned)
        MarkRotation(hierarchy, index, extraBits);
    if (scaled)
    {
        hierarchy.UpdateTransformType(index);
        MarkScale(hierarchy, index, extraBits);
    }
    return moved || turned || scaled;
}

void WriteFloatValues(const AnimatorPropertyBinding& binding, const ValueArray& values)
{
    animated_value_writers::WriteFloats(binding.floatTargets, binding.floatCount, values.m_FloatValues.data(),
                                        values.m_FloatValues.size());
}

// Ints are converted to float and go through the same setter as the floats. m_IntValues may be
// longer than intCount, as object references follow in it.
void WriteIntValues(const AnimatorPropertyBinding& binding, const ValueArray& values)
{
    animated_value_writers::WriteFloats(binding.intTargets, binding.intCount, values.m_IntValues.data(),
                                        values.m_IntValues.size());
}

void WriteObjectReferenceValues(const AnimatorPropertyBinding& binding, const ValueArray& values)
{
    animated_value_writers::PendingNotification notification;
    for (uint64_t i = 0; i < binding.objectReferenceCount; ++i)
    {
        // With 3 int targets, reference 0 reads m_IntValues[3] and reference 1 reads
        // m_IntValues[4].
        const uint64_t at = binding.intCount + i;
        if (at >= values.m_IntValues.size())
            break;
        const BoundCurve& target = binding.objectReferenceTargets[i];
        if (target.kind == kBindUnbound && target.customBinding == nullptr)
            continue;
        if (SetPPtrValue(target, (InstanceID)values.m_IntValues[(uint32_t)at]))
            notification.Changed(target.targetObject);
    }
    notification.Flush();
}

void WriteTransformValues(const AnimatorPropertyBinding& binding, const ValueArray& values, const Transform* skip,
                          uint64_t extraBits)
{
    // Sync is called once, for the hierarchy of the first bound target, before a local value is
    // touched. With no bound target there is nothing to write.
    const Transform* first = animated_value_writers::FirstTransformTarget(binding);
    if (first == nullptr)
        return;
    if (TransformHierarchy* hierarchy = first->GetTransformAccessNoSync().hierarchy)
        hierarchy->Sync();
    WriteTransformValuesNoSync(binding, values, skip, extraBits);
}

void WriteTransformValuesNoSync(const AnimatorPropertyBinding& binding, const ValueArray& values,
                                const Transform* skip, uint64_t extraBits)
{
    using namespace animated_value_writers;
    // Each value array holds one kind, so each kind counts its targets separately. Targets of
    // position, rotation, position read m_PositionValues[0], m_QuaternionValues[0] and
    // m_PositionValues[1].
    uint32_t positions = 0, rotations = 0, scales = 0;
    for (uint64_t i = 0; i < binding.transformCount; ++i)
    {
        const BoundCurve& target = binding.transformTargets[i];
        // The chosen pointer doubles as the kind in the tests further down. Euler targets share
        // the rotation counter because their values are read as quaternions too.
        uint32_t* counter = target.kind == kBindTransformPosition ? &positions
                            : target.kind == kBindTransformScale  ? &scales
                            : target.kind == kBindTransformRotation || target.kind == kBindTransformEuler ? &rotations
                                                                                                           : nullptr;
        if (counter == nullptr)
            continue;
        // Counted before the null and skip checks: leaving a target out here would hand its value
        // to the next one of that kind.
        const uint32_t at = (*counter)++;
        const Transform* transform = static_cast<const Transform*>(target.targetObject);
        if (transform == nullptr || transform == skip)
            continue;
        const TransformAccess access = transform->GetTransformAccessNoSync();
        if (access.hierarchy == nullptr)
            continue;
        TransformHierarchy& h = *access.hierarchy;
        const int32_t index = (int32_t)access.index;
        TransformTRS& trs = h.localTransforms[index];
        if (counter == &positions && at < values.m_PositionValues.size())
        {
            const float3& p = values.m_PositionValues[at];
            if (StorePosition(trs, p.x, p.y, p.z))
                MarkPosition(h, index, extraBits);
        }
        else if (counter == &scales && at < values.m_ScaleValues.size())
        {
            const float3& s = values.m_ScaleValues[at];
            if (StoreScale(trs, s.x, s.y, s.z))
            {
                h.UpdateTransformType(index);
                MarkScale(h, index, extraBits);
            }
        }
        else if (counter == &rotations && at < values.m_QuaternionValues.size())
        {
            const float4& q = values.m_QuaternionValues[at];
            if (StoreRotation(trs, NormalizedRotation(q.x, q.y, q.z, q.w)))
                MarkRotation(h, index, extraBits);
        }
    }
}

void WriteSkeletonPoseToTransforms(const SkeletonTransformBinding& binding, const SkeletonPose& pose,
                                   uint64_t firstNode, uint64_t extraBits)
{
    // Finds the first node with a transform, syncs its hierarchy and writes the whole pose in one
    // call; the return keeps later nodes from writing it again.
    for (uint64_t k = firstNode; k < binding.nodeCount; ++k)
        if (const Transform* transform = binding.transforms[k])
        {
            if (TransformHierarchy* hierarchy = transform->GetTransformAccessNoSync().hierarchy)
                hierarchy->Sync();
            WriteSkeletonPoseNoSync(binding, pose, firstNode, extraBits);
            return;
        }
}

void WriteSkeletonPoseNoSync(const SkeletonTransformBinding& binding, const SkeletonPose& pose, uint64_t firstNode,
                             uint64_t extraBits)
{
    using namespace animated_value_writers;
    for (uint64_t k = firstNode; k < binding.nodeCount && k < pose.xforms.size(); ++k)
    {
        const Transform* transform = binding.transforms[k];
        if (transform == nullptr)
            continue;
        const TransformAccess access = transform->GetTransformAccessNoSync();
        if (access.hierarchy == nullptr)
            continue;
        TransformHierarchy& h = *access.hierarchy;
        const int32_t index = (int32_t)access.index;
        TransformTRS& trs = h.localTransforms[index];
        const xform& x = pose.xforms[(uint32_t)k];
        // Compared by hand because the pose's fourth component is stored as it is, where
        // StorePosition would put 0.
        const bool moved = trs.t.x != x.t.x || trs.t.y != x.t.y || trs.t.z != x.t.z;
        trs.t = Vector4f(x.t.x, x.t.y, x.t.z, x.t.w);
        const bool turned = StoreRotation(trs, NormalizedRotation(x.q.x, x.q.y, x.q.z, x.q.w));
        if (!moved && !turned)
            continue;
        // Both changes are gathered into a single MarkChanged call. A node that only turned gets
        // the rotation bit itself, while those below it get rotation and position.
        uint64_t self = extraBits | h.selfOnlyMask, below = extraBits;
        if (moved)
            self |= h.positionMask, below |= h.positionMask;
        if (turned)
            self |= h.rotationMask, below |= h.rotationMask | h.positionMask;
        h.MarkChanged(index, self, below);
    }
}

bool WriteRootTransformValues(const AnimatorPropertyBinding& binding, const ValueArray& values,
                              TransformHierarchy& hierarchy, int32_t index, bool skipPositionAndRotation,
                              uint64_t extraBits)
{
    using namespace animated_value_writers;
    TransformTRS& trs = hierarchy.localTransforms[index];
    bool changed = false;
    if (!skipPositionAndRotation)
    {
        // The root's indices point straight into the value arrays, without counting targets. The
        // sign is tested first, since the cast to unsigned would turn -1 into a huge index.
        const int32_t p = binding.rootPositionIndex;
        if (p >= 0 && (uint32_t)p < values.m_PositionValues.size())
        {
            const float3& v = values.m_PositionValues[(uint32_t)p];
            if (StorePosition(trs, v.x, v.y, v.z))
                MarkPosition(hierarchy, index, extraBits), changed = true;
        }
        const int32_t r = binding.rootRotationIndex;
        if (r >= 0 && (uint32_t)r < values.m_QuaternionValues.size())
        {
            const float4& q = values.m_QuaternionValues[(uint32_t)r];
            if (StoreRotation(trs, NormalizedRotation(q.x, q.y, q.z, q.w)))
                MarkRotation(hierarchy, index, extraBits), changed = true;
        }
    }
    const int32_t s = binding.rootScaleIndex;
    if (s >= 0 && (uint32_t)s < values.m_ScaleValues.size())
    {
        const float3& v = values.m_ScaleValues[(uint32_t)s];
        if (StoreScale(trs, v.x, v.y, v.z))
        {
            // The type flags follow the scale before anyone reads the bits.
            hierarchy.UpdateTransformType(index);
            MarkScale(hierarchy, index, extraBits);
            changed = true;
        }
    }
    return changed;
}
