/*
 * Turns constraint components into plain records, then solves those records into local transforms.
 * GatherConstraint picks the gatherer for the component's type, which filters the settings by
 * evaluation mode and copies the sources that resolve. EvaluateConstraintRecord later works from
 * the record and the hierarchies: it reduces the source weights to shares, combines the sources,
 * moves the result into the parent's space, blends it from the rest pose and restores the axes
 * that are switched off. Results go to an output slot and a channel mask, not to the hierarchies.
 * Gathering must finish before evaluation starts, because workers read the records without
 * locking.
 */
#include "Runtime/Animation/constraints/ConstraintEvaluation.h"

#include <cmath>

#include "Runtime/Animation/constraints/ConstraintComponents.h"
#include "Runtime/Animation/constraints/ConstraintMath.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"

// The gatherers leave a field alone when the evaluation mode filters it out, so the evaluator then
// sees these defaults: zero rest and offset for translation and rotation, one for scale. Kind None
// makes the evaluator write nothing, and a null hierarchy stands for an unset transform.
ConstraintEvaluationRecord::ConstraintEvaluationRecord()
    : kind(kConstraintKindNone), restTranslation(0, 0, 0), restRotation(0, 0, 0), restScale(1, 1, 1),
      offsetTranslation(0, 0, 0), offsetRotation(0, 0, 0), offsetScale(1, 1, 1), weight(0.0f), translationAxes(0),
      rotationAxes(0), scaleAxes(0), aimAxis(0, 0, 0, 0), upVector(0, 0, 0, 0), worldUpVector(0, 0, 0, 0),
      worldUpObject{nullptr, 0}, worldUpType(0), sourceTransforms(kMemDynamicArray), sourceWeights(kMemDynamicArray),
      sourceTranslationOffsets(kMemDynamicArray), sourceRotationOffsets(kMemDynamicArray), constrainedTransform{nullptr, 0}
{
}

// Has to run before the first source is pushed. The arrays then refer to the caller's buffers, so
// those must outlive the record.
void ConstraintEvaluationRecord::UseSourceStorage(const ConstraintSourceStorage& storage)
{
    sourceTransforms.assign_external(storage.transforms, 0, storage.capacity);
    sourceWeights.assign_external(storage.weights, 0, storage.capacity);
    sourceTranslationOffsets.assign_external(storage.translationOffsets, 0, storage.capacity);
    sourceRotationOffsets.assign_external(storage.rotationOffsets, 0, storage.capacity);
}

// ---------------------------------------------------------------- gathering

namespace
{
    // What of a component's stored settings reaches its record.
    struct ConstraintGatherRules
    {
        bool rest;
        bool offsets;
        // When off, the record gets all three axes instead of the component's mask.
        bool axes;
        float weight;
    };

    // Max then min, a NaN weight counting as missing: it becomes 0.
    float ClampConstraintWeight(float w) { return std::fmin(std::fmax(w, 0.0f), 1.0f); }

    // Normal mode takes the rest pose whatever AppliesSettings says, but takes offsets and axis
    // masks only when it is true. Offsets-only mode takes the offsets in either case and leaves
    // the rest pose at its default.
    ConstraintGatherRules ConstraintRulesOf(const ConstraintComponent& c)
    {
        const int32_t mode = c.GetEvaluationMode();
        const bool applies = c.AppliesSettings();
        ConstraintGatherRules rules;
        rules.rest = mode == kConstraintEvaluationNormal;
        rules.offsets = (mode == kConstraintEvaluationNormal && applies) || mode == kConstraintEvaluationOffsetsOnly;
        rules.axes = mode == kConstraintEvaluationNormal && applies;
        // A weight of 1 makes the blend land on the solved value, so the default rest pose has no
        // influence in constrained-only mode. In the other modes a stored weight of 1.4 becomes 1
        // and -0.2 becomes 0.
        rules.weight = mode == kConstraintEvaluationConstrainedOnly ? 1.0f : ClampConstraintWeight(c.GetWeight());
        return rules;
    }

    // A null hierarchy is how the later code recognises that there is no transform.
    TransformAccess ConstraintAccessOfTransform(Transform* transform)
    {
        if (transform == nullptr)
            return TransformAccess{nullptr, 0};
        return transform->GetTransformAccess();
    }

    // The constrained transform, then every source that resolves to a
    // transform in a hierarchy; sourceIndices gets each kept source's index.
    void GatherConstraintCommon(ConstraintEvaluationRecord& record, const ConstraintComponent& c,
                      dynamic_array<uint32_t>* sourceIndices)
    {
        GameObject* gameObject = c.GetGameObjectPtr();
        // A component without a game object or a Transform gets a null hierarchy here, and
        // EvaluateConstraintRecord then returns without writing.
        record.constrainedTransform =
            ConstraintAccessOfTransform(gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr);
        const dynamic_array<ConstraintSource>& sources = c.GetSources();
        // When the record uses caller storage sized to the source count, this already fits and the
        // arrays stay in their slices.
        record.sourceTransforms.reserve(sources.size());
        record.sourceWeights.reserve(sources.size());
        // Dropping a source closes the gap, so record index and component index can differ. With
        // sources 0, 1 and 2 where 1 does not resolve, the record holds two entries and
        // sourceIndices gets 0 and 2.
        for (size_t i = 0; i < sources.size(); ++i)
        {
            Transform* transform = sources[i].sourceTransform.ResolveChecked();
            if (transform == nullptr)
                continue;
            const TransformAccess access = transform->GetTransformAccess();
            if (access.hierarchy == nullptr)
                continue;
            // The null test above is what lets the evaluators dereference each source's hierarchy
            // without checking it.
            record.sourceTransforms.push_back(access);
            record.sourceWeights.push_back(sources[i].weight);
            if (sourceIndices != nullptr)
                sourceIndices->push_back((uint32_t)i);
        }
        // Sized after the loop to match the kept sources, so the four arrays stay parallel. The
        // zeros remain for the other kinds, while a parent constraint overwrites them.
        record.sourceTranslationOffsets.resize_initialized(record.sourceTransforms.size(), Vector3f(0, 0, 0));
        record.sourceRotationOffsets.resize_initialized(record.sourceTransforms.size(), Vector3f(0, 0, 0));
    }

    Vector4f ConstraintDirectionOf(const Vector3f& v) { return Vector4f(v.x, v.y, v.z, 0.0f); }
} // namespace

// The rules are worked out first because they decide which fields reach the record. The axis mask
// uses bit 1 for x, 2 for y and 4 for z, so a stored mask of 5 leaves y at the transform's current
// value.
void GatherPositionConstraint(ConstraintEvaluationRecord& record, const PositionConstraint& c)
{
    const ConstraintGatherRules rules = ConstraintRulesOf(c);
    record.kind = kConstraintKindTranslation;
    if (rules.rest)
        record.restTranslation = c.m_TranslationAtRest;
    if (rules.offsets)
        record.offsetTranslation = c.m_TranslationOffset;
    record.weight = rules.weight;
    record.translationAxes = rules.axes ? c.m_TranslationAxes : kConstraintAllAxes;
    GatherConstraintCommon(record, c, nullptr);
}

// The offset angles, like the rest angles, are copied as Euler degrees and become quaternions
// during evaluation.
void GatherRotationConstraint(ConstraintEvaluationRecord& record, const RotationConstraint& c)
{
    const ConstraintGatherRules rules = ConstraintRulesOf(c);
    record.kind = kConstraintKindRotation;
    if (rules.rest)
        record.restRotation = c.m_RotationAtRest;
    if (rules.offsets)
        record.offsetRotation = c.m_RotationOffset;
    record.weight = rules.weight;
    record.rotationAxes = rules.axes ? c.m_RotationAxes : kConstraintAllAxes;
    GatherConstraintCommon(record, c, nullptr);
}

// Filtered-out rest and offset scales stay at (1, 1, 1), which leaves a product unchanged, where a
// zero would collapse it.
void GatherScaleConstraint(ConstraintEvaluationRecord& record, const ScaleConstraint& c)
{
    const ConstraintGatherRules rules = ConstraintRulesOf(c);
    record.kind = kConstraintKindScale;
    if (rules.rest)
        record.restScale = c.m_ScaleAtRest;
    if (rules.offsets)
        record.offsetScale = c.m_ScaleOffset;
    record.weight = rules.weight;
    record.scaleAxes = rules.axes ? c.m_ScaleAxes : kConstraintAllAxes;
    GatherConstraintCommon(record, c, nullptr);
}

void GatherParentConstraint(ConstraintEvaluationRecord& record, const ParentConstraint& c)
{
    const ConstraintGatherRules rules = ConstraintRulesOf(c);
    record.kind = kConstraintKindParent;
    if (rules.rest)
    {
        record.restTranslation = c.m_TranslationAtRest;
        record.restRotation = c.m_RotationAtRest;
    }
    // The offsets live per source.
    record.offsetTranslation = Vector3f(0, 0, 0);
    // EvaluateParentConstraint reads the per-source arrays and not these record-wide offsets.
    record.offsetRotation = Vector3f(0, 0, 0);
    record.offsetScale = Vector3f(0, 0, 0);
    record.weight = rules.weight;
    // The low three bits are the translation axes and the next three the rotation axes. A stored
    // value of 17 gives 17 & 7 = 1, translation x, and (17 >> 3) & 7 = 2, rotation y.
    record.translationAxes = rules.axes ? (c.m_AffectedAxes & 7) : kConstraintAllAxes;
    record.rotationAxes = rules.axes ? ((c.m_AffectedAxes >> 3) & 7) : kConstraintAllAxes;
    dynamic_array<uint32_t> kept(kMemTempAlloc);
    GatherConstraintCommon(record, c, &kept);
    // GatherConstraintCommon has to come first, as it sizes the offset arrays and fills kept. If
    // source 1 of 3 was dropped, kept is {0, 2} and record entry 1 takes the component's offset 2.
    // These offsets are copied in every evaluation mode, unlike those of the other kinds.
    for (size_t k = 0; k < kept.size(); ++k)
    {
        record.sourceTranslationOffsets[k] = c.GetTranslationOffset(kept[k]);
        record.sourceRotationOffsets[k] = c.GetRotationOffset(kept[k]);
    }
}

void GatherAimConstraint(ConstraintEvaluationRecord& record, const AimConstraint& c)
{
    const ConstraintGatherRules rules = ConstraintRulesOf(c);
    record.kind = kConstraintKindAim;
    if (rules.rest)
        record.restRotation = c.m_RotationAtRest;
    if (rules.offsets)
        record.offsetRotation = c.m_RotationOffset;
    record.weight = rules.weight;
    record.rotationAxes = rules.axes ? c.m_RotationAxes : kConstraintAllAxes;
    record.aimAxis = ConstraintDirectionOf(c.m_AimVector);
    record.upVector = ConstraintDirectionOf(c.m_UpVector);
    record.worldUpVector = ConstraintDirectionOf(c.m_WorldUpVector);
    record.worldUpType = c.m_WorldUpType;
    GatherConstraintCommon(record, c, nullptr);
    // An object that does not resolve leaves a null hierarchy, for which ConstraintWorldUpOf has
    // fallbacks.
    record.worldUpObject = ConstraintAccessOfTransform(c.m_WorldUpObject.ResolveChecked());
}

// Works out its own rules instead of calling ConstraintRulesOf because they differ: the rest
// rotation also needs AppliesSettings, and constrained-only mode does not force the weight to 1.
// The record shares its kind with the aim constraint, so both go through the same solver.
void GatherLookAtConstraint(ConstraintEvaluationRecord& record, const LookAtConstraint& c)
{
    const int32_t mode = c.GetEvaluationMode();
    const bool applies = c.AppliesSettings();
    record.kind = kConstraintKindAim;
    if (applies && mode == kConstraintEvaluationNormal)
        record.restRotation = c.m_RotationAtRest;
    if ((applies && mode == kConstraintEvaluationNormal) || mode == kConstraintEvaluationOffsetsOnly)
        record.offsetRotation = c.m_RotationOffset;
    // A look-at keeps its weight as it stands.
    record.weight = c.GetWeight();
    record.rotationAxes = kConstraintAllAxes;
    record.aimAxis = Vector4f(0, 0, 1, 0);
    record.upVector = ConstraintDirectionOf(c.m_UpVector);
    // Neither of these two types reads worldUpVector, so it stays at zero in the record.
    record.worldUpType = c.m_UseUpObject != 0 ? kConstraintWorldUpObjectUp : kConstraintWorldUpSceneUp;
    GatherConstraintCommon(record, c, nullptr);
    record.worldUpObject = ConstraintAccessOfTransform(c.m_WorldUpObject.ResolveChecked());
}

bool GatherConstraint(dynamic_array<ConstraintEvaluationRecord>& records, const ConstraintComponent& c,
                      const ConstraintSourceStorage* storage)
{
    const RuntimeTypeRecord* const order[] = {PositionConstraint::GetTypeStatic(), RotationConstraint::GetTypeStatic(),
                                              ScaleConstraint::GetTypeStatic(),    AimConstraint::GetTypeStatic(),
                                              ParentConstraint::GetTypeStatic(),   LookAtConstraint::GetTypeStatic()};
    // The position in order doubles as the case number in the switch below, so the two must change
    // together. For an AimConstraint the first three tests fail and kind stops at 3.
    int kind = 0;
    while (kind < 6 && !c.Is(order[kind]))
        ++kind;
    if (kind == 6)
        return false;
    // The reference holds until records next grows, so it serves this one gathering and is not
    // kept.
    ConstraintEvaluationRecord& record = records.emplace_back();
    if (storage != nullptr)
        record.UseSourceStorage(*storage);
    // The type test above is what makes these static casts valid.
    switch (kind)
    {
        case 0: GatherPositionConstraint(record, static_cast<const PositionConstraint&>(c)); break;
        case 1: GatherRotationConstraint(record, static_cast<const RotationConstraint&>(c)); break;
        case 2: GatherScaleConstraint(record, static_cast<const ScaleConstraint&>(c)); break;
        case 3: GatherAimConstraint(record, static_cast<const AimConstraint&>(c)); break;
        case 4: GatherParentConstraint(record, static_cast<const ParentConstraint&>(c)); break;
        default: GatherLookAtConstraint(record, static_cast<const LookAtConstraint&>(c)); break;
    }
    return true;
}

// ---------------------------------------------------------------- evaluation

namespace
{
    // The normalised weights need no allocation for the usual few sources.
    constexpr size_t kInlineConstraintSources = 16;

    // With axes 5, value (7, 8, 9) and current (1, 2, 3), the result is (7, 2, 9).
    Vector3f SelectConstraintAxes(const Vector3f& value, const Vector3f& current, int32_t axes)
    {
        return Vector3f((axes & 1) ? value.x : current.x, (axes & 2) ? value.y : current.y,
                        (axes & 4) ? value.z : current.z);
    }

    // Weight 0 gives the rest value and 1 the solved one: rest 2, value 10 and weight 0.25 give 2
    // + 8 * 0.25 = 4. The weight is not clamped here.
    Vector3f BlendConstraintFromRest(const Vector3f& rest, const Vector3f& value, float weight)
    {
        return rest + (value - rest) * weight;
    }

    // Zero and NaN both fail the two comparisons and give 0.
    float SignOfConstraintValue(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

    float FiniteConstraintScaleOrOne(float v) { return std::isfinite(v) ? v : 1.0f; }

    // Used when the sources carry no total weight. The rest pose is written whole: neither the
    // constraint's weight nor its axis masks are consulted, unlike in the evaluators below.
    void EvaluateConstraintRest(const ConstraintEvaluationRecord& r, ConstraintOutput& out, int32_t& mask)
    {
        switch (r.kind)
        {
            case kConstraintKindTranslation:
                out.position = r.restTranslation;
                mask = kConstraintChannelTranslation;
                break;
            case kConstraintKindRotation:
            case kConstraintKindAim:
                out.rotation = constraintmath::EulerDegreesToQuaternion(r.restRotation);
                mask = kConstraintChannelRotation;
                break;
            case kConstraintKindScale:
                out.scale = r.restScale;
                mask = kConstraintChannelScale;
                break;
            case kConstraintKindParent:
                out.position = r.restTranslation;
                out.rotation = constraintmath::EulerDegreesToQuaternion(r.restRotation);
                mask = kConstraintChannelTranslation | kConstraintChannelRotation;
                break;
            default:
                break;
        }
    }

    // Where the constrained transform sits. The references point into its hierarchy, so a place
    // serves the one evaluation that built it. The evaluators use parent only when root is false.
    struct ConstraintPlace
    {
        const TransformHierarchy& h;
        int32_t index;
        int32_t parent;
        bool root;
        const TransformTRS& local;
    };

    // Sums the world positions by their shares. Two sources at x = 0 and x = 8 with weights 1 and
    // 3 have shares 0.25 and 0.75 and give x = 6.
    void EvaluateTranslationConstraint(const ConstraintEvaluationRecord& r, const ConstraintPlace& at, const float* H,
                             ConstraintOutput& out, int32_t& mask)
    {
        Vector3f p(0, 0, 0);
        for (size_t j = 0; j < r.sourceTransforms.size(); ++j)
        {
            const TransformAccess& s = r.sourceTransforms[j];
            p = p + constraintmath::HierarchyWorldPosition(*s.hierarchy, (int32_t)s.index) * H[j];
        }
        // A root's local space is world space, so there is no parent to convert by.
        if (!at.root)
            p = constraintmath::ToParentSpacePoint(at.h, at.parent, p);
        // Added after the conversion, so the offset is measured in the parent's space, like the
        // rest position it is blended with.
        p = p + r.offsetTranslation;
        // Blending comes before the axis selection, so a switched-off axis keeps the current local
        // value at any weight.
        out.position = SelectConstraintAxes(BlendConstraintFromRest(r.restTranslation, p, r.weight), at.local.GetPosition(),
                                            r.translationAxes);
        mask = kConstraintChannelTranslation;
    }

    // Folds the source rotations into acc one at a time, each step moving acc toward the next
    // source by that source's share. With two equal sources, the first replaces the identity and
    // the second pulls acc by 0.5. From three sources on, each step acts on the result so far, so
    // the source order affects the outcome.
    void EvaluateRotationConstraint(const ConstraintEvaluationRecord& r, const ConstraintPlace& at, const float* H,
                          ConstraintOutput& out, int32_t& mask)
    {
        Quaternionf acc = Quaternionf::identity();
        bool first = true;
        for (size_t j = 0; j < r.sourceTransforms.size(); ++j)
        {
            // A negligible share is skipped so that it cannot become the first source, which is
            // taken in full.
            if (H[j] < 1e-6f)
                continue;
            const TransformAccess& s = r.sourceTransforms[j];
            const Quaternionf q = constraintmath::HierarchyWorldRotation(*s.hierarchy, (int32_t)s.index);
            acc = constraintmath::NlerpToward(acc, q, first ? 1.0f : H[j]);
            first = false;
        }
        acc = constraintmath::NormalizeSafe(acc);
        if (!at.root)
            acc = constraintmath::ToParentSpaceRotation(at.h, at.parent, acc);
        // Multiplied on the right, so the offset turns about the already rotated axes.
        const Quaternionf q = acc * constraintmath::EulerDegreesToQuaternion(r.offsetRotation);
        const Quaternionf blended =
            constraintmath::NlerpToward(constraintmath::EulerDegreesToQuaternion(r.restRotation), q, r.weight);
        out.rotation = constraintmath::SelectEulerAxes(blended, at.local.q, r.rotationAxes);
        mask = kConstraintChannelRotation;
    }

    // Combines the sources as a weighted geometric mean, multiplying the factors lossy^(w/W).
    // Scales 1 and 16 with weights 1 and 3 give 1^0.25 * 16^0.75 = 8, apart from ApproxPow's
    // error. It takes W instead of the shares because it divides the raw weights itself.
    void EvaluateScaleConstraint(const ConstraintEvaluationRecord& r, const ConstraintPlace& at, float W, ConstraintOutput& out,
                       int32_t& mask)
    {
        // W is not zero here, since EvaluateConstraintRecord sends a zero sum to the rest pose.
        const float invW = 1.0f / W;
        Vector3f acc(1, 1, 1);
        for (size_t j = 0; j < r.sourceTransforms.size(); ++j)
        {
            const TransformAccess& s = r.sourceTransforms[j];
            const Vector3f lossy = constraintmath::HierarchyLossyScale(*s.hierarchy, (int32_t)s.index);
            const float e = r.sourceWeights[j] * invW;
            acc = Vector3f(acc.x * constraintmath::ApproxPow(lossy.x, e), acc.y * constraintmath::ApproxPow(lossy.y, e),
                           acc.z * constraintmath::ApproxPow(lossy.z, e));
        }
        // A lossy scale includes the scales of the ancestors, so the parent's have to be divided
        // out to get a local one.
        if (!at.root)
            acc = constraintmath::DivideByParentScales(at.h, at.parent, acc);
        // The offset spread over the sources: n sources each contribute
        // |o|^(1/W) of it, and the sign survives only an odd count.
        const size_t n = r.sourceTransforms.size();
        // Two sources of weight 1 give 2 / 2 = 1, so an offset of 3 applies as 3. With weights of
        // 0.5, W is 1, the exponent is 2 and the same offset applies as 9.
        const float exponent = (float)n * invW;
        const bool odd = (n & 1) != 0;
        const Vector3f& o = r.offsetScale;
        const Vector3f f(
            (odd ? SignOfConstraintValue(o.x) : 1.0f) * constraintmath::ApproxPow(std::fabs(o.x), exponent),
            (odd ? SignOfConstraintValue(o.y) : 1.0f) * constraintmath::ApproxPow(std::fabs(o.y), exponent),
            (odd ? SignOfConstraintValue(o.z) : 1.0f) * constraintmath::ApproxPow(std::fabs(o.z), exponent));
        acc = Scale(acc, f);
        // Done before the blend, because an infinity or NaN would carry through it into the
        // output.
        acc = Vector3f(FiniteConstraintScaleOrOne(acc.x), FiniteConstraintScaleOrOne(acc.y), FiniteConstraintScaleOrOne(acc.z));
        out.scale = SelectConstraintAxes(BlendConstraintFromRest(r.restScale, acc, r.weight), at.local.GetScale(), r.scaleAxes);
        mask = kConstraintChannelScale;
    }

    // Each source acts like a parent: its offset is rotated by the source and added to its
    // position, so the result swings round as the source turns. The source's scale does not enter.
    // An unrotated source at (5, 0, 0) with offset (0, 2, 0) proposes (5, 2, 0).
    void EvaluateParentConstraint(const ConstraintEvaluationRecord& r, const ConstraintPlace& at, const float* H,
                        ConstraintOutput& out, int32_t& mask)
    {
        Vector3f pos(0, 0, 0);
        Quaternionf acc = Quaternionf::identity();
        bool first = true;
        for (size_t j = 0; j < r.sourceTransforms.size(); ++j)
        {
            const TransformAccess& s = r.sourceTransforms[j];
            Vector3f P;
            Quaternionf Q;
            s.hierarchy->GetWorldPositionAndRotation((int32_t)s.index, P, Q);
            const Quaternionf M = constraintmath::NormalizeSafe(Q);
            pos = pos + (P + RotateVectorByQuat(M, r.sourceTranslationOffsets[j])) * H[j];
            // The position sum takes in each source, but the rotation fold skips negligible shares
            // for the same reason as in EvaluateRotationConstraint.
            if (H[j] >= 1e-6f)
            {
                const Quaternionf q = M * constraintmath::NormalizeSafe(
                                              constraintmath::EulerDegreesToQuaternion(r.sourceRotationOffsets[j]));
                acc = constraintmath::NlerpToward(acc, q, first ? 1.0f : H[j]);
                first = false;
            }
        }
        acc = constraintmath::NormalizeSafe(acc);
        if (!at.root)
        {
            pos = constraintmath::ToParentSpacePoint(at.h, at.parent, pos);
            acc = constraintmath::ToParentSpaceRotation(at.h, at.parent, acc);
        }
        out.position = SelectConstraintAxes(BlendConstraintFromRest(r.restTranslation, pos, r.weight), at.local.GetPosition(),
                                            r.translationAxes);
        const Quaternionf blended =
            constraintmath::NlerpToward(constraintmath::EulerDegreesToQuaternion(r.restRotation), acc, r.weight);
        out.rotation = constraintmath::SelectEulerAxes(blended, at.local.q, r.rotationAxes);
        mask = kConstraintChannelTranslation | kConstraintChannelRotation;
    }

    // Returns an up hint that is not normalised. Object-up points from the constrained position P
    // to the object: an object at (0, 10, 0) and P at (0, 4, 0) give (0, 6, 0), and without an
    // object the world origin takes its place. Object-rotation-up without an object falls back to
    // the raw vector.
    Vector3f ConstraintWorldUpOf(const ConstraintEvaluationRecord& r, const Vector3f& P)
    {
        const TransformAccess& up = r.worldUpObject;
        const Vector3f vector(r.worldUpVector.x, r.worldUpVector.y, r.worldUpVector.z);
        switch (r.worldUpType)
        {
            case kConstraintWorldUpObjectUp:
                return (up.hierarchy != nullptr ? constraintmath::HierarchyWorldPosition(*up.hierarchy, (int32_t)up.index)
                                                : Vector3f(0, 0, 0)) -
                       P;
            case kConstraintWorldUpObjectRotationUp:
                return up.hierarchy != nullptr
                           ? RotateVectorByQuat(
                                 constraintmath::HierarchyWorldRotation(*up.hierarchy, (int32_t)up.index), vector)
                           : vector;
            case kConstraintWorldUpVector:
                return vector;
            case kConstraintWorldUpNone:
                return Vector3f(0, 0, 0);
            // Scene up ends here, as does a value not named above.
            default:
                return Vector3f(0, 1, 0);
        }
    }

    // Solves in two turns: A takes the aim axis onto the direction to the weighted target, then
    // roll spins about that direction until the up axis faces the wanted up. Split this way, the
    // roll does not disturb the aim.
    void EvaluateAimConstraint(const ConstraintEvaluationRecord& r, const ConstraintPlace& at, const float* H,
                     ConstraintOutput& out, int32_t& mask)
    {
        Vector3f target(0, 0, 0);
        for (size_t j = 0; j < r.sourceTransforms.size(); ++j)
        {
            const TransformAccess& s = r.sourceTransforms[j];
            target = target + constraintmath::HierarchyWorldPosition(*s.hierarchy, (int32_t)s.index) * H[j];
        }
        const Vector3f P = constraintmath::HierarchyWorldPosition(at.h, at.index);
        const Vector3f N = constraintmath::NormalizeSafe(target - P);
        const Vector3f a = constraintmath::NormalizeSafe(Vector3f(r.aimAxis.x, r.aimAxis.y, r.aimAxis.z));
        const Vector3f u = constraintmath::NormalizeSafe(Vector3f(r.upVector.x, r.upVector.y, r.upVector.z));
        const Vector3f U = constraintmath::NormalizeSafe(ConstraintWorldUpOf(r, P));
        const Quaternionf A = constraintmath::RotationBetween(a, N);
        // The wanted and the current up, both made perpendicular to N.
        const Vector3f S = constraintmath::NormalizeSafe(Cross(U, N));
        // Crossing with N twice gives the perpendicular part of the up with its sign flipped: U =
        // (0, 1, 0) and N = (0, 0, 1) give S = (1, 0, 0) and T = (0, -1, 0). T2 below is flipped
        // in the same way, so the flips cancel.
        const Vector3f T = constraintmath::NormalizeSafe(Cross(S, N));
        // Where the up axis points once the aim turn has been applied.
        const Vector3f R = constraintmath::NormalizeFast(RotateVectorByQuat(A, u));
        const Vector3f S2 = constraintmath::NormalizeSafe(Cross(R, N));
        const Vector3f T2 = constraintmath::NormalizeSafe(Cross(S2, N));
        // A wanted up parallel to N has no perpendicular part to roll to; the length test covers
        // that case and leaves the roll out.
        Quaternionf roll = Dot(T, T) > 1e-12f ? constraintmath::RotationBetween(T2, T) : Quaternionf::identity();
        // A half turn: about the aim direction itself.
        if (std::fabs(roll.w) <= 1e-6f)
            roll = Quaternionf(N.x, N.y, N.z, roll.w);
        // A acts first and roll second, since N is where the aim axis lies only after A.
        Quaternionf world = constraintmath::NormalizeSafe(roll * A);
        if (!at.root)
            world = constraintmath::ToParentSpaceRotation(at.h, at.parent, world);
        const Quaternionf q =
            constraintmath::NormalizeSafe(world * constraintmath::EulerDegreesToQuaternion(r.offsetRotation));
        const Quaternionf blended =
            constraintmath::NlerpToward(constraintmath::EulerDegreesToQuaternion(r.restRotation), q, r.weight);
        out.rotation = constraintmath::SelectEulerAxes(blended, at.local.q, r.rotationAxes);
        mask = kConstraintChannelRotation;
    }
} // namespace

// Can return without touching out or mask, so the caller must initialise both.
void EvaluateConstraintRecord(const ConstraintEvaluationRecord& r, ConstraintOutput& out, int32_t& mask)
{
    const TransformAccess& c = r.constrainedTransform;
    if (c.hierarchy == nullptr)
        return;
    const size_t n = r.sourceTransforms.size();
    float W = 0.0f;
    for (size_t j = 0; j < n; ++j)
        W += r.sourceWeights[j];
    // Catches a record with no resolved sources, and weights that cancel, such as 1 and -1. It
    // also keeps the divisions by W further on from dividing by zero.
    if (n == 0 || W == 0.0f)
    {
        EvaluateConstraintRest(r, out, mask);
        return;
    }

    float inlineWeights[kInlineConstraintSources];
    dynamic_array<float> heapWeights(kMemTempJobAlloc);
    float* H = inlineWeights;
    // Up to 16 sources use the stack array; 17 or more take a temporary allocation.
    if (n > kInlineConstraintSources)
    {
        heapWeights.resize_uninitialized(n);
        H = heapWeights.data();
    }
    // A single source keeps its weight as it stands, so 0.5 is passed on as 0.5 and not scaled up
    // to 1. The scale evaluator reads W instead and is not affected.
    if (n == 1)
        H[0] = r.sourceWeights[0];
    else
    {
        float sum = 0.0f;
        for (size_t j = 0; j < n; ++j)
            sum += r.sourceWeights[j];
        // A NaN weight gets past the zero test above, since NaN == 0 is false. Here it sets the
        // shares to 0 instead of spreading into them.
        const bool none = sum == 0.0f || std::isnan(sum);
        for (size_t j = 0; j < n; ++j)
            H[j] = none ? 0.0f : r.sourceWeights[j] / sum;
    }

    const TransformHierarchy& h = *c.hierarchy;
    const int32_t index = (int32_t)c.index;
    // Element 0 is treated as the root; its parent index is read here but not used by the
    // evaluators.
    const ConstraintPlace at{h, index, h.parentIndices[index], index == 0, h.localTransforms[index]};
    switch (r.kind)
    {
        case kConstraintKindTranslation:
            EvaluateTranslationConstraint(r, at, H, out, mask);
            break;
        case kConstraintKindRotation:
            EvaluateRotationConstraint(r, at, H, out, mask);
            break;
        case kConstraintKindScale:
            EvaluateScaleConstraint(r, at, W, out, mask);
            break;
        case kConstraintKindParent:
            EvaluateParentConstraint(r, at, H, out, mask);
            break;
        case kConstraintKindAim:
            EvaluateAimConstraint(r, at, H, out, mask);
            break;
        default:
            break;
    }
}

// An index past the ranges in use is turned away before ranges is read. Each record writes its own
// slot in outputs and masks, so workers can share those arrays without locks as long as the ranges
// do not overlap.
void EvaluateConstraintsJob(void* userData, unsigned index)
{
    const ConstraintJobData& data = *static_cast<const ConstraintJobData*>(userData);
    if ((int)index >= data.rangeCount)
        return;
    const BlockRange& range = data.ranges[index];
    // A range with start 4 and size 3 covers records 4, 5 and 6.
    for (int64_t i = range.startIndex; i < range.startIndex + range.rangeSize; ++i)
        EvaluateConstraintRecord(data.records[i], data.outputs[i], data.masks[i]);
}
