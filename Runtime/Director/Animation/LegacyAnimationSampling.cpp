// Legacy sampling: the clips' curves bound as one set, the playing states'
// weights spread over their layers, and the blended values written.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimatedValueWriters.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Animation/LegacyAnimation.h"
#include "Runtime/Math/EulerConversion.h"
#include "Runtime/Transform/Transform.h"

namespace legacy_animation_sampling
{
// Serves as two thresholds: WriteBlended skips a state whose share is not above it, and
// CalculateWeights zeroes the shares when their total is not above it, since dividing by a total
// near zero would blow them up.
inline constexpr float kWeightEpsilon = 1e-4f;
inline constexpr float kDegreesToRadians = 0.017453292f;

// A record is written when it found a field or a module's binding (custom
// bindings keep kind 0 and write through their binding).
bool IsWritten(const BoundCurve& bound)
{
    return bound.kind != kBindUnbound || bound.customBinding != nullptr;
}

bool IsVectorKind(int32_t kind)
{
    return kind == kBindTransformPosition || kind == kBindTransformScale || kind == kBindTransformEuler;
}

Quaternionf EulerDegreesToQuaternion(const Vector3f& degrees)
{
    // Euler curves hold degrees while the conversion takes radians, so each axis is scaled first.
    // The rotation order is fixed here, and both blending and additive sampling come through this
    // function, so they agree on it.
    return EulerToQuaternion(Vector3f(degrees.x * kDegreesToRadians, degrees.y * kDegreesToRadians,
                                      degrees.z * kDegreesToRadians),
                             kOrderZXY);
}

Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    // A blended sum can shrink towards zero length when opposed rotations cancel. Dividing by such
    // a length would give huge or undefined components, so identity is returned instead.
    const float length = Magnitude(q);
    return length < 1e-5f ? Quaternionf::identity() : q / length;
}

// The sampled rotation of a rotation or Euler curve of a state.
Quaternionf SampleRotation(int32_t kind, const void* curve, float time)
{
    // An Euler curve is stored as a vector curve and a rotation curve as a quaternion curve. The
    // untyped pointer is cast by kind alone, so the kind must belong to the slot the curve came
    // from.
    if (kind == kBindTransformEuler)
        return EulerDegreesToQuaternion(static_cast<const AnimationCurveVector3*>(curve)->Evaluate(time));
    return static_cast<const AnimationCurveQuaternion*>(curve)->Evaluate(time);
}

bool WritesObjectField(int32_t kind)
{
    // These kinds make WriteBlended notify the target object after writing. The transform kinds go
    // through the Transform setters instead.
    return kind == kBindFloat || kind == kBindBool || kind == kBindInt || kind == kBindEnum;
}

template<class Curves>
void AddTransformCurves(Curves& curves, const char* attribute, LegacyCurveIDSet& set)
{
    // IDs are inserted without looking at whether the curve is valid. An invalid curve therefore
    // still takes a place in the set, and StoreTransformCurves leaves its slot null.
    for (const auto& curve : curves)
        set.Insert(LegacyCurveID{curve.path, Transform::GetTypeStatic(), attribute, 0});
}

template<class Curves>
void StoreTransformCurves(Curves& curves, const char* attribute, const LegacyCurveIDSet& set, const void** slots)
{
    for (const auto& curve : curves)
    {
        // The slot stays null for an invalid curve, which later means that this state takes no
        // part in the blend of that value.
        if (!curve.curve.IsValid())
            continue;
        // The key must be built from the same four parts as in AddTransformCurves, or the lookup
        // misses and the state silently loses the curve.
        const int index = set.Find(LegacyCurveID{curve.path, Transform::GetTypeStatic(), attribute, 0});
        if (index >= 0)
            slots[index] = &curve.curve;
    }
}
} // namespace legacy_animation_sampling

// Bindings are checked and rebuilt first, then the states are sorted, then values are blended,
// then additive states are laid on top, and finally the transforms queue their changes. Each step
// reads what the one before left: slot tables from the rebuild, layer order from the sort, and
// blended local values from the blend.
void Animation::SampleInternal()
{
    ValidateBoundCurves();
    if ((m_DirtyFlags & 1) != 0)
        RebuildBoundCurves();
    // CalculateWeights needs this order: it starts a new group whenever the layer differs from the
    // previous state's, and hands weight down from the first group. States of one layer must
    // therefore be adjacent, with higher layers in front. Sorting after a rebuild does no harm,
    // because the slot tables belong to the states and not to their positions.
    if ((m_DirtyFlags & 2) != 0)
    {
        // Layer descending, then name descending by unsigned bytes.
        std::stable_sort(m_States.begin(), m_States.end(), [](const AnimationState* a, const AnimationState* b) {
            if (a->GetLayer() != b->GetLayer())
                return a->GetLayer() > b->GetLayer();
            return std::strcmp(a->GetName().c_str(), b->GetName().c_str()) > 0;
        });
        m_DirtyFlags &= ~2u;
        m_ActiveStateCount = 0;
    }
    if (m_BoundCurves.empty())
        return;
    // False means that the playing states may not fit the 32 bits of a curve's mask, so
    // participation is worked out curve by curve instead. With a mask but no active state there is
    // nothing to blend, though additive states can still apply.
    if (!BuildActiveStates())
        BlendUnmasked();
    else if (m_ActiveStateCount > 0)
        BlendMasked();
    // Must follow the blend, because it reads the transforms' current local values as its base and
    // adds offsets to them.
    ApplyAdditive();
    QueueTransformChanges();
}

bool Animation::ValidateBoundCurves()
{
    for (const LegacyBoundCurve& bound : m_BoundCurves)
    {
        if (bound.targetObject == nullptr)
            continue;
        // The stored instance ID is resolved again and compared with the cached pointer. The
        // cached pointer itself is not dereferenced, since its object may already be gone.
        if (PPtrResolve(bound.targetInstanceID) != bound.targetObject)
        {
            // A target went: bind again before anything is written.
            ReleaseBoundCurves();
            return false;
        }
    }
    return true;
}

void Animation::RebuildBoundCurves()
{
    using namespace legacy_animation_sampling;
    // The index of an ID in this set is the shared key of the whole sampler: slot c of a state's
    // m_Curves belongs to entry c of m_BoundCurves. Any change to the order of one must be made to
    // the other as well.
    LegacyCurveIDSet set;
    GameObject* go = GetGameObjectPtr();
    Transform* root = go != nullptr ? go->QueryTransform() : nullptr;
    m_BoundCurves.clear();
    m_AffectedTransforms.clear();
    // Without a root transform the bound list stays empty. The states keep their old tables, but
    // SampleInternal returns before reading them.
    if (root != nullptr)
    {
        for (AnimationState* state : m_States)
        {
            AnimationClip* clip = state->GetClip();
            if (clip == nullptr)
                continue;
            AddTransformCurves(clip->GetRotationCurves(), "m_LocalRotation", set);
            AddTransformCurves(clip->GetEulerCurves(), "m_LocalEuler", set);
            AddTransformCurves(clip->GetPositionCurves(), "m_LocalPosition", set);
            AddTransformCurves(clip->GetScaleCurves(), "m_LocalScale", set);
            for (const FloatCurve& curve : clip->GetFloatCurves())
                set.Insert(LegacyCurveID{curve.path, curve.classID, curve.attribute, curve.script.GetInstanceID()});
        }
        BindLegacyCurves(set, *root, m_BoundCurves, m_AffectedTransforms);
        // A second walk over the states is needed, because the table size and the index of an ID
        // are settled only once the clips of all states have added theirs.
        for (AnimationState* state : m_States)
        {
            state->ReleaseCurves();
            // At least one slot is allocated, so that an empty set does not ask for zero bytes.
            const size_t count = std::max<size_t>(set.size(), 1);
            state->m_Curves = static_cast<const void**>(
                AllocateWithLabel(sizeof(const void*) * count, kMemAnimation, alignof(const void*)));
            // Null marks a curve that this state's clip does not have. The blending code relies on
            // it, so the fresh memory must be cleared before the lookups fill part of it.
            std::fill(state->m_Curves, state->m_Curves + count, nullptr);
            state->m_Flags |= AnimationState::kOwnsCurves;
            AnimationClip* clip = state->GetClip();
            if (clip == nullptr)
                continue;
            // Mixing transforms: no operation adds any, so every curve passes.
            StoreTransformCurves(clip->GetRotationCurves(), "m_LocalRotation", set, state->m_Curves);
            StoreTransformCurves(clip->GetEulerCurves(), "m_LocalEuler", set, state->m_Curves);
            StoreTransformCurves(clip->GetPositionCurves(), "m_LocalPosition", set, state->m_Curves);
            StoreTransformCurves(clip->GetScaleCurves(), "m_LocalScale", set, state->m_Curves);
            for (const FloatCurve& curve : clip->GetFloatCurves())
            {
                if (!curve.curve.IsValid())
                    continue;
                const int index =
                    set.Find(LegacyCurveID{curve.path, curve.classID, curve.attribute, curve.script.GetInstanceID()});
                // The slot points at the curve inside the clip rather than at a copy. The table
                // must be rebuilt when the clip's curves move or go away.
                if (index >= 0)
                    state->m_Curves[index] = &curve.curve;
            }
        }
    }
    // Forces BuildActiveStates to compute the masks again. The new bound entries need them, yet
    // the list of playing states may be unchanged, and an unchanged list would otherwise skip that
    // work.
    m_ActiveStateCount = 0;
    m_DirtyFlags &= ~1u;
}

bool Animation::BuildActiveStates()
{
    // The capacity matches stateMask, where bit i stands for entry i of this list.
    AnimationState* list[32];
    int32_t count = 0;
    for (size_t i = 0; i < m_States.size(); ++i)
    {
        AnimationState* state = m_States[i];
        // Mode 0 states share the blend. Mode 1 states are left to ApplyAdditive and must not take
        // weight here.
        if (!state->Plays() || state->GetBlendMode() != 0)
            continue;
        list[count++] = state;
        if (count == 32)
        {
            // The list is full and states remain, so the caller falls back without looking at
            // whether those play. With exactly 32 states in total the masks still suffice. The
            // cached list and masks are left as they were, still matching each other.
            if (i + 1 < m_States.size())
                return false;
            break;
        }
    }
    // The same states in the same order give the same masks, so the walk over the curves is
    // skipped in the usual frame. Order matters, because a bit names a position.
    if (count == m_ActiveStateCount && std::equal(list, list + count, m_ActiveStates))
        return true;
    m_ActiveStateCount = count;
    std::copy(list, list + count, m_ActiveStates);
    for (size_t c = 0; c < m_BoundCurves.size(); ++c)
    {
        uint32_t mask = 0;
        for (int32_t i = 0; i < count; ++i)
            if (list[i]->m_Curves != nullptr && list[i]->m_Curves[c] != nullptr)
                mask |= 1u << i;
        m_BoundCurves[c].stateMask = mask;
    }
    return true;
}

// Takes states sorted by layer and fills in shares that add up to one. Say a higher layer has one
// state of weight 0.25 and the next layer has 0.5 and 1.5. The first keeps 0.25 and leaves 0.75.
// The lower sum is 2, so its scale is 0.375 and its shares are 0.1875 and 0.5625.
void Animation::CalculateWeights(AnimationState* const* states, size_t count, const bool* participating, float* weights)
{
    // Scratch on the stack for the usual counts, from the heap beyond.
    constexpr size_t kLocal = 64;
    int32_t localGroups[kLocal];
    float localSums[kLocal];
    float localScales[kLocal];
    dynamic_array<int32_t> heapGroups(kMemTempAlloc);
    dynamic_array<float> heapSums(kMemTempAlloc);
    dynamic_array<float> heapScales(kMemTempAlloc);
    int32_t* groups = localGroups;
    float* sums = localSums;
    float* scales = localScales;
    if (count > kLocal)
    {
        heapGroups.resize_uninitialized(count);
        heapSums.resize_uninitialized(count);
        heapScales.resize_uninitialized(count);
        groups = heapGroups.data();
        sums = heapSums.data();
        scales = heapScales.data();
    }
    // One sum is cleared even for a count of zero, because the loop over the groups visits group 0
    // regardless.
    std::fill(sums, sums + std::max<size_t>(count, 1), 0.0f);
    int32_t group = 0;
    for (size_t i = 0; i < count; ++i)
    {
        if (i > 0 && states[i]->GetLayer() != states[i - 1]->GetLayer())
            ++group;
        groups[i] = group;
        // States that do not participate still advance the groups but add no weight, so a layer
        // without a curve for this value passes the whole remainder down.
        if (participating[i])
            sums[group] += states[i]->GetWeight();
    }
    float remaining = 1;
    for (int32_t g = 0; g <= group && (size_t)g < std::max<size_t>(count, 1); ++g)
    {
        // A layer that sums to less than one keeps its weights as they are and leaves room below.
        // A layer that sums to more is divided by its sum, so it never takes more than what
        // remains.
        scales[g] = remaining / std::max(sums[g], 1.0f);
        remaining = remaining - sums[g] * remaining;
        // A sum above one drives the remainder negative, for example 0.75 - 2 * 0.75 = -0.75.
        // Clamping it gives lower layers nothing rather than negative weights.
        if (remaining <= 0)
            remaining = 0;
    }
    float total = 0;
    for (size_t i = 0; i < count; ++i)
    {
        weights[i] = participating[i] ? scales[groups[i]] * states[i]->GetWeight() : 0.0f;
        total += weights[i];
    }
    // Fills up the part that no layer claimed: a lone state of weight 0.3 ends with a share of 1,
    // so the result is not pulled towards zero. When the total is negligible the shares become 0
    // and the value is not written.
    const float scale = total > legacy_animation_sampling::kWeightEpsilon ? 1.0f / total : 0.0f;
    for (size_t i = 0; i < count; ++i)
        weights[i] *= scale;
}

void Animation::WriteBlended(LegacyBoundCurve& bound, const float* weights, AnimationState* const* states,
                             size_t count, Object*& lastObject)
{
    using namespace legacy_animation_sampling;
    // The index is derived from the address, so the argument must be an element of m_BoundCurves
    // itself. A copy would give a meaningless index into the slot tables.
    const size_t c = (size_t)(&bound - m_BoundCurves.data());
    const int32_t kind = bound.kind;
    bool any = false;
    if (kind == kBindTransformPosition || kind == kBindTransformScale)
    {
        Vector3f sum(0, 0, 0);
        for (size_t i = 0; i < count; ++i)
        {
            const void* curve = states[i]->m_Curves != nullptr ? states[i]->m_Curves[c] : nullptr;
            if (curve == nullptr || !(weights[i] > kWeightEpsilon))
                continue;
            sum = sum + static_cast<const AnimationCurveVector3*>(curve)->Evaluate(states[i]->GetWrappedTime()) * weights[i];
            any = true;
        }
        // Nothing contributed, so the transform keeps its value. Writing the empty sum would move
        // it to the origin or scale it to zero.
        if (!any)
            return;
        Transform& transform = *static_cast<Transform*>(bound.targetObject);
        if (kind == kBindTransformPosition)
            transform.SetLocalPosition(sum, AnimatedTransformChangeBits(m_AnimatePhysics));
        else
            transform.SetLocalScale(sum, AnimatedTransformChangeBits(m_AnimatePhysics));
        return;
    }
    if (kind == kBindTransformRotation || kind == kBindTransformEuler)
    {
        Quaternionf sum(0, 0, 0, 0);
        for (size_t i = 0; i < count; ++i)
        {
            const void* curve = states[i]->m_Curves != nullptr ? states[i]->m_Curves[c] : nullptr;
            if (curve == nullptr || !(weights[i] > kWeightEpsilon))
                continue;
            const Quaternionf q = SampleRotation(kind, curve, states[i]->GetWrappedTime());
            // The first state always counts as aligned.
            const float sign = !any || Dot(sum, q) >= 0 ? 1.0f : -1.0f;
            // A quaternion and its negation are the same rotation. Flipping a sample that points
            // away from the sum so far keeps the two from cancelling each other out.
            sum = sum + q * (sign * weights[i]);
            any = true;
        }
        if (!any)
            return;
        // A weighted sum of unit quaternions is generally shorter than one, so it is brought back
        // to unit length before it is stored.
        static_cast<Transform*>(bound.targetObject)
            ->SetLocalRotation(NormalizedOrIdentity(sum), AnimatedTransformChangeBits(m_AnimatePhysics));
        return;
    }
    float value = 0;
    float best = kWeightEpsilon;
    for (size_t i = 0; i < count; ++i)
    {
        const void* curve = states[i]->m_Curves != nullptr ? states[i]->m_Curves[c] : nullptr;
        if (curve == nullptr || !(weights[i] > kWeightEpsilon))
            continue;
        const float sample = static_cast<const AnimationCurve*>(curve)->Evaluate(states[i]->GetWrappedTime());
        // Enum values cannot be averaged: equal parts of 1 and 3 would give 2, a different choice.
        // The sample with the largest share wins, and on a tie the earlier state stays, because
        // the comparison is strict.
        if (kind == kBindEnum)
        {
            if (weights[i] > best)
            {
                best = weights[i];
                value = sample;
            }
        }
        else
            value += sample * weights[i];
        any = true;
    }
    if (!any)
        return;
    SetMaterialCurveValue(bound, value);
    if (WritesObjectField(kind) && bound.targetObject != lastObject)
    {
        // Each object hears once per run of curves written into its fields.
        if (lastObject != nullptr)
            lastObject->AwakeAfterLoad(0x10);
        // The previous object is notified when a curve of another object arrives, so the last one
        // is still pending when the loop over the curves ends. Both callers notify it themselves.
        lastObject = bound.targetObject;
    }
}

void Animation::BlendMasked()
{
    float weights[32];
    bool participating[32];
    uint32_t current = 0;
    bool computed = false;
    Object* lastObject = nullptr;
    const size_t count = (size_t)m_ActiveStateCount;
    for (LegacyBoundCurve& bound : m_BoundCurves)
    {
        if (bound.stateMask == 0 || !legacy_animation_sampling::IsWritten(bound))
            continue;
        // The shares depend on which states participate, so neighbouring curves with the same mask
        // reuse them. Only a change of mask pays for a new calculation.
        if (!computed || bound.stateMask != current)
        {
            current = bound.stateMask;
            computed = true;
            for (size_t i = 0; i < count; ++i)
                participating[i] = (current & (1u << i)) != 0;
            CalculateWeights(m_ActiveStates, count, participating, weights);
        }
        WriteBlended(bound, weights, m_ActiveStates, count, lastObject);
    }
    if (lastObject != nullptr)
        lastObject->AwakeAfterLoad(0x10);
}

// Handles any number of states by testing participation and computing shares for each written
// curve. It passes the full sorted state list, so positions in the scratch arrays match m_States
// rather than m_ActiveStates.
void Animation::BlendUnmasked()
{
    const size_t count = m_States.size();
    dynamic_array<float> weights(kMemTempAlloc);
    weights.resize_initialized(count, 0.0f);
    dynamic_array<bool> participating(kMemTempAlloc);
    participating.resize_initialized(count, false);
    Object* lastObject = nullptr;
    for (size_t c = 0; c < m_BoundCurves.size(); ++c)
    {
        LegacyBoundCurve& bound = m_BoundCurves[c];
        if (!legacy_animation_sampling::IsWritten(bound))
            continue;
        for (size_t i = 0; i < count; ++i)
        {
            const AnimationState* state = m_States[i];
            participating[i] = state->Plays() && state->GetBlendMode() == 0 && state->m_Curves != nullptr &&
                               state->m_Curves[c] != nullptr;
        }
        CalculateWeights(m_States.data(), count, participating.data(), weights.data());
        WriteBlended(bound, weights.data(), m_States.data(), count, lastObject);
    }
    if (lastObject != nullptr)
        lastObject->AwakeAfterLoad(0x10);
}

void Animation::ApplyAdditive()
{
    using namespace legacy_animation_sampling;
    dynamic_array<AnimationState*> additive(kMemTempAlloc);
    for (AnimationState* state : m_States)
        if (state->GetBlendMode() == 1 && state->Plays())
            additive.push_back(state);
    if (additive.empty())
        return;
    for (size_t c = 0; c < m_BoundCurves.size(); ++c)
    {
        LegacyBoundCurve& bound = m_BoundCurves[c];
        // The test relies on the transform kinds being consecutive enumerators from position to
        // Euler. Other values, custom bindings among them, get no additive contribution.
        if (bound.kind < kBindTransformPosition || bound.kind > kBindTransformEuler)
            continue;
        Transform& transform = *static_cast<Transform*>(bound.targetObject);
        const int32_t kind = bound.kind;
        bool any = false;
        if (kind == kBindTransformPosition || kind == kBindTransformScale)
        {
            Vector3f value = kind == kBindTransformPosition ? transform.GetLocalPosition() : transform.GetLocalScale();
            for (AnimationState* state : additive)
            {
                const auto* curve = static_cast<const AnimationCurveVector3*>(state->m_Curves != nullptr ? state->m_Curves[c] : nullptr);
                if (curve == nullptr)
                    continue;
                // Additive weights are clamped one by one and not shared out over layers, so two
                // additive states of weight 1 both apply in full.
                const float v = std::min(std::max(state->GetWeight(), 0.0f), 1.0f);
                // What is added is the movement since the curve's first key, not the sampled
                // value. With a first key of 2, a sample of 5 and a weight of 0.5, the value grows
                // by 1.5.
                value = value + (curve->Evaluate(state->GetWrappedTime()) - curve->GetKey(0).value) * v;
                any = true;
            }
            if (!any)
                continue;
            if (kind == kBindTransformPosition)
                transform.SetLocalPosition(value, AnimatedTransformChangeBits(m_AnimatePhysics));
            else
                transform.SetLocalScale(value, AnimatedTransformChangeBits(m_AnimatePhysics));
            continue;
        }
        Quaternionf r = transform.GetLocalRotation();
        for (AnimationState* state : additive)
        {
            const void* curve = state->m_Curves != nullptr ? state->m_Curves[c] : nullptr;
            if (curve == nullptr)
                continue;
            const float v = std::min(std::max(state->GetWeight(), 0.0f), 1.0f);
            const Quaternionf first =
                kind == kBindTransformEuler
                    ? EulerDegreesToQuaternion(static_cast<const AnimationCurveVector3*>(curve)->GetKey(0).value)
                    : static_cast<const AnimationCurveQuaternion*>(curve)->GetKey(0).value;
            // This is the rotation that leads from the first key to the current sample. It is
            // multiplied on the right of the running result, so it acts in the local frame reached
            // so far, and the order of the additive states matters.
            Quaternionf delta = Conjugate(first) * SampleRotation(kind, curve, state->GetWrappedTime());
            // Picks the representation nearer to identity, so that a partial weight turns along
            // the shorter arc.
            if (delta.w < 0)
                delta = -delta;
            // Interpolates linearly from identity to the delta and normalizes the result. A weight
            // of 0 gives (0, 0, 0, 1), which is no rotation, and a weight of 1 gives the delta
            // itself.
            delta = NormalizedOrIdentity(Quaternionf(delta.x * v, delta.y * v, delta.z * v, v * (delta.w - 1) + 1));
            r = r * delta;
            any = true;
        }
        if (any)
            transform.SetLocalRotation(NormalizedOrIdentity(r), AnimatedTransformChangeBits(m_AnimatePhysics));
    }
}

// Runs once after both blending and additive sampling, so a transform that was written several
// times is queued after its final value is in place. Null entries in the list are tolerated.
void Animation::QueueTransformChanges()
{
    for (Transform* transform : m_AffectedTransforms)
        if (transform != nullptr)
            transform->QueueHierarchyChange();
}
