/*
 * Plays one animation clip as a node of an animation graph, turning the node's time into values,
 * root motion and, for humanoids, a pose. AllocateBindings builds the working memory in m_Memory.
 * Each frame the root pass samples the clip, and ProcessAnimation writes the remaining values from
 * that same sample, running the root pass itself if it has not been done. ValidatedMuscleConstant
 * drops the memory once the clip's compiled form has changed. MatchTarget and ReadClipDeltaValues
 * overwrite the root-motion sample, so they must run after the motion has been computed from it.
 */
#include "Runtime/Director/Animation/AnimationClipPlayable.h"

#include <cmath>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/humanoid/AnimationMath.h"
#include "Runtime/Animation/humanoid/HumanPoseOps.h"
#include "Runtime/Animation/humanoid/SkeletonPoseOps.h"
#include "Runtime/Animation/memory/ControllerMemory.h"

namespace
{
// The humanoid channels of a clip's index array: the root's (position,
// rotation and the motion entries) and the muscles'.
bool UsesRootChannels(const ClipMuscleConstant& constant)
{
    for (int32_t channel : {0, 2, 4, 6, 7, 8, 10, 12})
        if (constant.m_IndexArray[static_cast<size_t>(channel)] != -1)
            return true;
    return false;
}

bool UsesMuscleChannels(const ClipMuscleConstant& constant)
{
    // An entry of -1 means that no curve drives the channel. The scan ends at channel 199, or
    // earlier when the array is shorter.
    for (size_t channel = 14; channel < 200 && channel < constant.m_IndexArray.size(); ++channel)
        if (constant.m_IndexArray[channel] != -1)
            return true;
    return false;
}

// The two arrays run in parallel: the bindings at position i belong to the clip at position i,
// matched by pointer. Null means the clip was not part of this binding, and AllocateBindings then
// leaves the node without sample memory.
const ClipValueBindings* FindClipBindings(const AnimationPlayableEvaluationConstant& constant, const AnimationClip* clip)
{
    if (constant.clipBindings == nullptr || constant.boundClips == nullptr)
        return nullptr;
    for (uint32_t i = 0; i < constant.boundClipCount; ++i)
        if (constant.boundClips[i] == clip)
            return &constant.clipBindings[i];
    return nullptr;
}

// No mask at all counts as every slot set, while a slot past the end of an existing mask counts as
// unset.
bool MaskSet(const ValueArrayMask* mask, const BlobArray<bool> ValueArrayMask::*kind, uint32_t slot)
{
    if (mask == nullptr)
        return true;
    const BlobArray<bool>& entries = mask->*kind;
    return slot < entries.size() && entries[slot];
}

// Writes one bound value from the sample, or from the defaults when the clip
// does not animate it (its mask entry set only when asked).
void WriteClipValue(const ValueConstant& value, const ClipValueBindings& bindings, const ClipValueCurves* curves,
                    const float* sample, const ValueArray* defaults, bool markDefaults, ValueArray& out,
                    ValueArrayMask* mask)
{
    // The slot counts within the value's own type, so slot 3 of the positions and slot 3 of the
    // floats are different values.
    const uint32_t slot = value.m_Index;
    // Does nothing without a mask or past its end, which lets ReadClipDeltaValues write values
    // with a null mask.
    const auto mark = [&](BlobArray<bool> ValueArrayMask::*kind, bool on) {
        if (mask != nullptr && slot < (mask->*kind).size())
            (mask->*kind)[slot] = on;
    };
    switch (value.m_Type)
    {
        case kValuePosition:
        case kValueScale:
        {
            BlobArray<float3>& values = value.m_Type == kValuePosition ? out.m_PositionValues : out.m_ScaleValues;
            BlobArray<bool> ValueArrayMask::*marks =
                value.m_Type == kValuePosition ? &ValueArrayMask::m_PositionValues : &ValueArrayMask::m_ScaleValues;
            if (slot >= values.size())
                return;
            const int16_t curve = curves == nullptr ? -1 : (value.m_Type == kValuePosition ? curves->position : curves->scale);
            if (curve >= 0)
            {
                // A position or scale takes three consecutive floats of the sample; the fourth
                // component is filled with the third again.
                values[slot] = float3(sample[curve], sample[curve + 1], sample[curve + 2], sample[curve + 2]);
                mark(marks, true);
                return;
            }
            const BlobArray<float3>* from = defaults == nullptr ? nullptr
                                            : (value.m_Type == kValuePosition ? &defaults->m_PositionValues : &defaults->m_ScaleValues);
            if (from != nullptr && slot < from->size())
                values[slot] = (*from)[slot];
            // The entry is written even when markDefaults is false, which clears a mark left from
            // before. Without a usable default the value itself stays as it was.
            mark(marks, markDefaults);
            return;
        }
        case kValueQuaternion:
        {
            if (slot >= out.m_QuaternionValues.size())
                return;
            // A quaternion curve takes precedence over Euler curves; the Euler angles are read
            // only when there is none.
            if (curves != nullptr && curves->quaternion >= 0)
            {
                out.m_QuaternionValues[slot] = QuaternionFromCurves(sample + curves->quaternion);
                mark(&ValueArrayMask::m_QuaternionValues, true);
                return;
            }
            if (curves != nullptr && curves->euler >= 0)
            {
                const float* e = sample + curves->euler;
                out.m_QuaternionValues[slot] = EulerToQuaternion(float3(e[0], e[1], e[2]), curves->rotationOrder);
                mark(&ValueArrayMask::m_QuaternionValues, true);
                return;
            }
            if (defaults != nullptr && slot < defaults->m_QuaternionValues.size())
                out.m_QuaternionValues[slot] = defaults->m_QuaternionValues[slot];
            mark(&ValueArrayMask::m_QuaternionValues, markDefaults);
            return;
        }
        case kValueFloat:
            if (slot >= out.m_FloatValues.size())
                return;
            if (curves != nullptr && curves->scalar >= 0)
            {
                out.m_FloatValues[slot] = sample[curves->scalar];
                mark(&ValueArrayMask::m_FloatValues, true);
                return;
            }
            if (defaults != nullptr && slot < defaults->m_FloatValues.size())
                out.m_FloatValues[slot] = defaults->m_FloatValues[slot];
            mark(&ValueArrayMask::m_FloatValues, markDefaults);
            return;
        case kValueInt:
            if (slot >= out.m_IntValues.size())
                return;
            if (curves != nullptr && curves->scalar >= 0)
            {
                // An object curve's sample is a position in the clip's object table.
                const float sampled = sample[curves->scalar];
                // A plain integer curve is cut toward zero, so a sample of 2.9 gives 2.
                out.m_IntValues[slot] = curves->objectReference ? static_cast<int32_t>(bindings.ObjectAt(sampled))
                                                                : static_cast<int32_t>(sampled);
                mark(&ValueArrayMask::m_IntValues, true);
                return;
            }
            if (defaults != nullptr && slot < defaults->m_IntValues.size())
                out.m_IntValues[slot] = defaults->m_IntValues[slot];
            mark(&ValueArrayMask::m_IntValues, markDefaults);
            return;
        default:
            return;
    }
}

// A generic avatar whose root motion a bone deeper than the root carries.
bool MovesMotionToRoot(const AnimationPlayableEvaluationConstant& constant)
{
    return !constant.humanoid && constant.avatar != nullptr && constant.avatar->m_RootMotionBoneIndex != -1 &&
           constant.avatar->m_RootMotionSkeleton.Get() != nullptr && constant.skeletonBindings != nullptr;
}

// True means that the value takes part, not that it is hidden. A value of any type outside these
// five is reported as not taking part, even with a null mask.
bool IsValueMasked(const ValueConstant& value, const ValueArrayMask* mask)
{
    switch (value.m_Type)
    {
        case kValuePosition: return MaskSet(mask, &ValueArrayMask::m_PositionValues, value.m_Index);
        case kValueQuaternion: return MaskSet(mask, &ValueArrayMask::m_QuaternionValues, value.m_Index);
        case kValueScale: return MaskSet(mask, &ValueArrayMask::m_ScaleValues, value.m_Index);
        case kValueFloat: return MaskSet(mask, &ValueArrayMask::m_FloatValues, value.m_Index);
        case kValueInt: return MaskSet(mask, &ValueArrayMask::m_IntValues, value.m_Index);
        default: return false;
    }
}

// The frame's motion of a generic root: from the root at A to the root at B
// in A's frame, through the clip's end and start when the sample wrapped.
void GenericMotion(const ClipMotionX& motion, bool wrapped, RootMotionOutput& out)
{
    using namespace animmath;
    // The offset between the two roots is turned into the frame of the first. With no rotation,
    // going from (1, 0, 0) to (3, 0, 0) gives (2, 0, 0).
    const auto delta = [](const xform& from, const xform& to, float3& t, float4& q) {
        const float4 inverse = Conj(from.q);
        t = Rotate(inverse, Sub(to.t, from.t));
        q = QuatMul(inverse, to.q);
    };
    float3 t;
    float4 q;
    if (!wrapped)
        delta(motion.atA, motion.atB, t, q);
    else
    {
        // The path is split at the loop point: A to the clip's end, then the clip's start to B,
        // with the second leg turned by the rotation of the first. For a root moving along z from
        // 0 to 4, with A at 3.6 and B at 0.4, this gives 0.4 + 0.4 = 0.8 where the direct
        // difference would be -3.2.
        float3 t0, t1;
        float4 q0, q1;
        delta(motion.atA, motion.stop, t0, q0);
        delta(motion.start, motion.atB, t1, q1);
        t = Add(t0, Rotate(q0, t1));
        q = QuatMul(q0, q1);
    }
    // Without position curves the translation is zero, and without rotation curves the rotation is
    // the identity, so the missing channel adds no motion.
    out.m_DeltaPosition = float4(motion.hasPosition ? t.x : 0, motion.hasPosition ? t.y : 0,
                                 motion.hasPosition ? t.z : 0, 0);
    out.m_DeltaRotation = motion.hasRotation ? Normalize(q) : QuatIdentity();
    out.m_RootTransform = motion.atB;
}
} // namespace

void AnimationClipPlayable::SetTime(double time)
{
    // Must be read before the base class replaces the time: it is the start of the interval from
    // which root motion and events are taken.
    m_PreviousTime = static_cast<float>(GetTime());
    AnimationPlayable::SetTime(time);
}

void AnimationClipPlayable::AdvanceTime(double delta)
{
    // A time set this frame (a state machine's blend tree sets time and
    // previous time together) stays as it was set.
    if (!HasFlag(kPlayableTimeSetExplicitly))
        m_PreviousTime = static_cast<float>(GetTime());
    AnimationPlayable::AdvanceTime(delta);
}

void AnimationClipPlayable::SetClip(const AnimationClip* clip)
{
    // Setting the same clip again keeps the existing bindings and asks for no rebind.
    if (clip == m_Clip)
        return;
    m_Clip = clip;
    // The ID is kept beside the pointer so that CollectAnimationClips can tell whether the clip
    // still exists without reading through a pointer that may be dangling.
    m_ClipID = clip != nullptr ? clip->GetInstanceID() : 0;
    MarkNeedsRebind(*this);
}

// Normalized time counts in clip lengths and is not wrapped here: 3 seconds into a clip of length
// 2 is 1.5. With no compiled form or a zero length the division is skipped and the normalized
// times keep their initial values.
ClipTimeInput AnimationClipPlayable::GetClipTimeInput() const
{
    ClipTimeInput time;
    const ClipMuscleConstant* constant = m_Clip != nullptr ? m_Clip->GetMuscleClipIfBuilt() : nullptr;
    time.length = constant != nullptr ? constant->m_StopTime - constant->m_StartTime : 0;
    if (time.length != 0)
    {
        time.normalizedTime = static_cast<float>(GetTime()) / time.length;
        time.previousNormalizedTime = m_PreviousTime / time.length;
    }
    return time;
}

// Hands the unwrapped times to the humanoid functions together with the node's own speed, mirror
// and offset. Callers adjust the returned copy: RootSample makes both times equal when no motion
// is asked for, and MatchTarget sets both to the target's time.
ClipInput AnimationClipPlayable::GetHumanClipInput(const AnimationPlayableEvaluationInput& input) const
{
    const ClipTimeInput time = GetClipTimeInput();
    ClipInput clip;
    clip.m_Time = time.normalizedTime;
    clip.m_PreviousTime = time.previousNormalizedTime;
    clip.m_Speed = m_TimeScale;
    clip.m_Mirror = m_Mirror;
    clip.m_CycleOffset = m_CycleOffset;
    clip.m_AddLoopCycles = input.secondEvaluation;
    return clip;
}

// Converts a normalized time to the time at which the clip is sampled, and also returns the
// wrapped normalized time and the cycle it falls in. The clip's cycle offset and the node's own
// add up, so 0.25 and 0.5 give 0.75. Without a compiled form all three results are 0.
float AnimationClipPlayable::SampleTimeOf(float normalizedTime, bool reverse, float& wrapped, float& cycles) const
{
    const ClipMuscleConstant* constant = m_Clip != nullptr ? m_Clip->GetMuscleClipIfBuilt() : nullptr;
    if (constant == nullptr)
    {
        wrapped = cycles = 0;
        return 0;
    }
    return ComputeClipTime(constant->m_LoopTime, wrapped, cycles, reverse, normalizedTime, constant->m_StartTime,
                           constant->m_StopTime, constant->m_CycleOffset + m_CycleOffset, m_TimeScale);
}

void AnimationClipPlayable::AllocateBindings(const AnimationPlayableEvaluationConstant& constant)
{
    // Cleared before the early return, so that a root pass finished earlier cannot make the next
    // ProcessAnimation skip its own sampling.
    m_RootMotionDone = false;
    if (m_BindingsAllocated)
        return;
    const ClipMuscleConstant* muscle = m_Clip != nullptr ? m_Clip->GetMuscleClipIfBuilt() : nullptr;
    const ClipValueBindings* bindings = m_Clip != nullptr ? FindClipBindings(constant, m_Clip) : nullptr;
    // Sample memory is built when the clip has a compiled form with curve data, belongs to this
    // binding and is not marked corrupt. Otherwise m_Memory gets nothing here and the node plays
    // as unbound, though the base class is still called below.
    if (muscle != nullptr && bindings != nullptr && muscle->m_Clip.Get() != nullptr && !muscle->m_Corrupt)
    {
        m_HasRootCurves = m_HasRootCurves || UsesRootChannels(*muscle);
        m_HasMuscleCurves = m_HasMuscleCurves || UsesMuscleChannels(*muscle);
        const ClipValueCurves* position = bindings->Find(constant.root.position);
        const ClipValueCurves* rotation = bindings->Find(constant.root.rotation);
        // Records that a curve drives the root's position or rotation value. RootSample counts
        // this as motion when root motion is asked for, whereas m_HasRootCurves counts in either
        // case.
        m_RootCurvesBound = m_RootCurvesBound || (position != nullptr && position->position >= 0) ||
                            (rotation != nullptr && (rotation->quaternion >= 0 || rotation->euler >= 0));

        const Clip& clip = *muscle->m_Clip;
        // One block for the two samples and their segment caches.
        const bool humanoid = constant.humanoid;
        // With 100 sampled floats and no humanoid this reserves 2 * (cache size + 400) + 64 bytes.
        // A humanoid adds its pose and enough room to align it.
        m_BlockAllocator.Reserve(2 * (StreamedClipCacheSize(clip) + sizeof(float) * (uint64_t)GetClipSampleCount(clip)) + 64 +
                                 (humanoid ? sizeof(HumanPose) + alignof(HumanPose) : 0));
        // Each sample has a cache of its own because the two are taken at different times: the
        // current one at this frame's time, the root one at the previous time or at a match
        // target's time.
        m_Memory.currentCache = CreateStreamedClipCache(clip, m_BlockAllocator);
        m_Memory.currentSample = CreateClipOutput(clip, m_BlockAllocator);
        m_Memory.rootCache = CreateStreamedClipCache(clip, m_BlockAllocator);
        m_Memory.rootSample = CreateClipOutput(clip, m_BlockAllocator);
        // These three hold the clip's start, end and reference values, filled by
        // ReadClipDeltaValues and used for loop blending and additive output.
        m_Memory.startValues = CreateValueArray(constant.values, m_BlockAllocator);
        m_Memory.stopValues = CreateValueArray(constant.values, m_BlockAllocator);
        m_Memory.referenceValues = CreateValueArray(constant.values, m_BlockAllocator);
        if (MovesMotionToRoot(constant))
        {
            const Skeleton& chain = *constant.avatar->m_RootMotionSkeleton;
            m_Memory.chainLocalPose = NewSkeletonPose(chain, m_BlockAllocator);
            m_Memory.chainGlobalPose = NewSkeletonPose(chain, m_BlockAllocator);
        }
        if (humanoid)
            if (void* pose = m_BlockAllocator.Allocate(sizeof(HumanPose), alignof(HumanPose)))
            {
                // The reference the clip names, else its first frame;
                // mirrored with the clip.
                HumanPose& reference = *new (pose) HumanPose();
                // A reference array with fewer entries than the clip has curves is not used even
                // in part.
                if (muscle->m_ValueArrayReferencePose.size() >= GetClipCurveCount(*muscle))
                    GetHumanPoseFromValues(*muscle, muscle->m_ValueArrayReferencePose.data(), reference);
                else
                    GetHumanPoseFromDeltaStart(*muscle, muscle->m_ValueArrayDelta, reference);
                if (muscle->m_Mirror)
                    HumanPoseMirror(reference);
                m_Memory.referencePose = &reference;
            }
        // The muscle constant is stored only when all seven allocations succeeded, so a non-null
        // one tells the other methods that samples, caches and value arrays can be used. The chain
        // poses and the reference pose are not part of this test; their users check them for null.
        // The curve pointer and sample count are kept for ValidatedMuscleConstant to compare.
        if (m_Memory.currentCache != nullptr && m_Memory.currentSample != nullptr && m_Memory.rootCache != nullptr &&
            m_Memory.rootSample != nullptr && m_Memory.startValues != nullptr && m_Memory.stopValues != nullptr &&
            m_Memory.referenceValues != nullptr)
        {
            m_Memory.muscleConstant = muscle;
            m_Memory.boundCurves = muscle->m_Clip.Get();
            m_Memory.boundSampleCount = GetClipSampleCount(clip);
            m_Memory.bindings = bindings;
        }
    }
    AnimationPlayable::AllocateBindings(constant);
}

void AnimationClipPlayable::DeallocateBindings()
{
    if (m_BindingsAllocated)
    {
        // The reset releases the samples, caches, value arrays and poses together, so m_Memory has
        // to be cleared with it or it would keep pointers into released memory.
        m_BlockAllocator.Reset();
        m_Memory = AnimationClipPlayableMemory();
    }
    AnimationPlayable::DeallocateBindings();
}

const ClipMuscleConstant* AnimationClipPlayable::ValidatedMuscleConstant()
{
    // The clip drops its compiled form when it changes; a form bound before
    // that is never read again. Until the rebind the clip plays as unbound.
    const ClipMuscleConstant* bound = m_Memory.muscleConstant;
    if (bound == nullptr)
        return nullptr;
    const ClipMuscleConstant* current = m_Clip != nullptr ? m_Clip->GetMuscleClipIfBuilt() : nullptr;
    // The bound pointer is only compared, and all reads go through the current form. Equal
    // addresses are not enough, as a rebuilt form may land where the old one was; the curve data
    // and the sample count, which sizes the sample buffers, must match too.
    if (current == bound && current->m_Clip.Get() == m_Memory.boundCurves &&
        GetClipSampleCount(*current->m_Clip) == m_Memory.boundSampleCount)
        return bound;
    // From here on m_Memory.muscleConstant is null, which is how MatchTarget notices that the
    // preceding root pass had nothing to sample.
    m_BlockAllocator.Reset();
    m_Memory = AnimationClipPlayableMemory();
    MarkNeedsRebind(*this);
    return nullptr;
}

// Takes the first source that applies: the clip's own gravity weight curve, then 1 for a generic
// rig without a root motion node, then 1 or 0 by the clip's vertical loop blend setting. The curve
// is read from the current sample, so the clip must have been sampled for this frame first.
float AnimationClipPlayable::GravityWeight(const AnimationPlayableEvaluationConstant& constant,
                                           const ClipMuscleConstant& muscle) const
{
    const ClipValueCurves* curves =
        m_Memory.bindings != nullptr ? m_Memory.bindings->Find(constant.gravityWeightIndex) : nullptr;
    if (curves != nullptr && curves->scalar >= 0 && m_Memory.currentSample != nullptr)
        return m_Memory.currentSample[curves->scalar];
    if (!constant.humanoid && constant.rootMotionNodeIndex < 0)
        return 1.0f;
    return muscle.m_LoopBlendPositionY ? 1.0f : 0.0f;
}

// Samples the clip for this frame and derives the root transform, the root motion and, when asked,
// the float values from it. The current sample, the wrapped time and the root transforms stay in
// m_Memory, where ProcessAnimation, WriteHumanPose and MatchTarget pick them up.
void AnimationClipPlayable::RootSample(const AnimationPlayableEvaluationConstant& constant,
                                       const AnimationPlayableEvaluationInput& input,
                                       AnimationPlayableEvaluationOutput& out)
{
    ++m_RootSamples;
    out.hasMotion = out.hasMotion || m_HasRootCurves || (input.rootMotion && m_RootCurvesBound);
    const TransformSlots root = constant.RootSlots();
    const ClipMuscleConstant* muscle = ValidatedMuscleConstant();
    if (muscle == nullptr)
    {
        RootMotionOutputInit(out.motion);
        if (!(constant.rootBound || input.evaluateValues) || out.mask == nullptr)
            return;
        FillValueArrayMask(*out.mask, false);
        // With write-defaults on, an unbound node leaves the whole mask unset and writes no value.
        // With it off, the root and, if values are asked for, the masked floats are taken from the
        // lower layer, so the node lets that layer show through.
        if (!m_WriteDefaults)
            SetTransformMask(*out.mask, root, true);
        if (m_WriteDefaults || input.lowerLayerValues == nullptr)
            return;
        CopyTransformValues(*input.lowerLayerValues, *out.values, root);
        if (input.evaluateValues && input.valueMask != nullptr)
        {
            OrFloatMask(*input.valueMask, *out.mask);
            CopyFloatValuesMasked(*input.lowerLayerValues, *out.values, *input.valueMask);
        }
        return;
    }

    const Clip& clip = *muscle->m_Clip;
    const ClipTimeInput time = GetClipTimeInput();
    float wrapped, cycles, previousWrapped, previousCycles;
    // The sign of the current time decides the direction for both samples, so that the previous
    // and current times are wrapped by the same rule.
    const bool reverse = time.normalizedTime < 0;
    const float previousSampleTime = SampleTimeOf(time.previousNormalizedTime, reverse, previousWrapped, previousCycles);
    if (input.rootMotion)
    {
        // The buffer may still hold a target sample or the delta rows of an earlier call, so it is
        // cleared before the previous time is sampled into it.
        ClearClipOutput(clip, m_Memory.rootSample);
        SampleClip(clip, previousSampleTime, *m_Memory.rootCache, m_Memory.rootSample);
    }
    const float sampleTime = SampleTimeOf(time.normalizedTime, reverse, wrapped, cycles);
    SampleClip(clip, sampleTime, *m_Memory.currentCache, m_Memory.currentSample);
    // Kept because the loop corrections of both passes need the position within the cycle, not the
    // running time.
    m_Memory.wrappedNormalizedTime = wrapped;

    if ((constant.rootBound || input.evaluateValues) && constant.values != nullptr && out.values != nullptr &&
        out.mask != nullptr)
    {
        // The fallback for values without a curve is chosen by precedence: the lower layer when a
        // non-additive node does not write defaults, else the override, else the defaults of the
        // binding.
        const ValueArray* defaults = input.defaultOverride != nullptr ? input.defaultOverride : constant.defaultValues;
        if (!input.additive && !m_WriteDefaults && input.lowerLayerValues != nullptr)
            defaults = input.lowerLayerValues;
        FillValueArrayMask(*out.mask, false);
        if (defaults != nullptr)
            ClipCurvesToValues(*constant.values, constant.root, *defaults, m_Memory.currentSample, *m_Memory.bindings,
                               *out.values, *out.mask, !m_WriteDefaults);
        // Apart from the root, this pass writes only floats; the other value types are left to
        // ProcessAnimation.
        if (input.evaluateValues)
            for (uint32_t i = 0; i < constant.values->m_ValueArray.size(); ++i)
            {
                const ValueConstant& value = constant.values->m_ValueArray[i];
                if (value.m_Type == kValueFloat)
                    WriteClipValue(value, *m_Memory.bindings, m_Memory.bindings->Find(static_cast<int32_t>(i)),
                                   m_Memory.currentSample, defaults, !m_WriteDefaults, *out.values, out.mask);
            }
        const bool loopBlend = muscle->m_LoopTime && muscle->m_LoopBlend;
        // Both corrections go by the mask, so they have to follow ClipCurvesToValues, which
        // receives it for marking. The reference is subtracted before the loop delta is applied,
        // the same order as for the other values.
        if (constant.rootBound && (input.additive || loopBlend))
        {
            xform start, stop, reference;
            ReadClipDeltaX(*constant.values, constant.root, *muscle, *out.mask, *m_Memory.bindings, start, stop, reference);
            if (input.additive)
                SubtractTransformReference(reference, *out.mask, *out.values, root);
            if (loopBlend)
                AddTransformDelta(start, stop, *out.mask, *out.values, m_Memory.wrappedNormalizedTime, root);
        }
    }
    ClipMotionX motion;
    if (constant.humanoid)
    {
        // The humanoid motion kernel: the frame's motion from the two
        // samples, and the root in motion space (the current sample alone
        // when no motion is asked for).
        ClipInput human = GetHumanClipInput(input);
        if (input.rootMotion)
            ComputeClipMotion(*muscle, human, m_Memory.rootSample, m_Memory.currentSample, nullptr, out.motion,
                              m_Memory.rootTransforms, true, false);
        else
        {
            // Equal times and the same sample passed twice describe an interval of no length. The
            // root transforms are the result wanted here, and the motion goes into a scratch
            // record that is dropped.
            human.m_PreviousTime = human.m_Time;
            RootMotionOutput scratch;
            ComputeClipMotion(*muscle, human, m_Memory.currentSample, m_Memory.currentSample, nullptr, scratch,
                              m_Memory.rootTransforms, true, false);
        }
        // The first flag stands for position and the second for rotation; they decide further down
        // which parts of the root transform are written on a second evaluation.
        motion.hasPosition = m_Memory.rootTransforms.m_Flags[0];
        motion.hasRotation = m_Memory.rootTransforms.m_Flags[1];
        if (input.rootMotion)
        {
            out.motion.m_RootTransform = m_Memory.rootTransforms.m_X[1];
            out.motion.m_RootWeight = GravityWeight(constant, *muscle);
            // An additive clip passes on no motion, so the record just filled is reset. The kernel
            // still has to run, because MatchTarget and WriteHumanPose read the root transforms it
            // leaves in m_Memory.
            if (input.additive)
                RootMotionOutputInit(out.motion);
        }
        else if (input.secondEvaluation)
            out.motion.m_RootTransform = m_Memory.rootTransforms.m_X[1];
    }
    else if (input.rootMotion)
    {
        if (constant.values != nullptr)
            ReadClipMotionX(*constant.values, constant.root, *muscle, m_Memory.rootSample, m_Memory.currentSample,
                            *m_Memory.bindings, motion);
        // Different cycle counts mean that the interval crossed the loop point, as when a looping
        // clip without offset goes from normalized time 0.9 to 1.1. The motion is then put
        // together from two legs.
        GenericMotion(motion, cycles != previousCycles, out.motion);
        out.motion.m_RootWeight = GravityWeight(constant, *muscle);
        if (input.additive)
            RootMotionOutputInit(out.motion);
    }
    else if (input.secondEvaluation && constant.values != nullptr)
    {
        // The root of the current sample alone.
        ReadClipMotionX(*constant.values, constant.root, *muscle, m_Memory.currentSample, m_Memory.currentSample,
                        *m_Memory.bindings, motion);
        out.motion.m_RootTransform = motion.atB;
    }
    if (input.secondEvaluation && out.values != nullptr && out.mask != nullptr)
    {
        // The root transform is written from the motion's own record.
        if (motion.hasPosition && root.position >= 0 &&
            static_cast<uint32_t>(root.position) < out.values->m_PositionValues.size())
        {
            float3 position = out.motion.m_RootTransform.t;
            // The position is multiplied by the reference transform's scale and, for a human, by
            // the avatar's human scale: a height of 1 with scales 2 and 1.1 becomes 2.2. Without
            // root motion or a reference it is written as it is, and the rotation is not scaled in
            // either case.
            if (input.rootMotion && input.referenceTransforms != nullptr && input.referenceIndex >= 0)
            {
                position = animmath::Mul(position, input.referenceTransforms[input.referenceIndex].s);
                if (constant.humanoid && constant.avatar != nullptr && constant.avatar->m_Human.Get() != nullptr)
                    position = animmath::Scale(position, constant.avatar->m_Human->scale);
            }
            out.values->m_PositionValues[root.position] = position;
            out.mask->m_PositionValues[root.position] = true;
        }
        if (motion.hasRotation && root.rotation >= 0 &&
            static_cast<uint32_t>(root.rotation) < out.values->m_QuaternionValues.size())
        {
            out.values->m_QuaternionValues[root.rotation] = out.motion.m_RootTransform.q;
            out.mask->m_QuaternionValues[root.rotation] = true;
        }
    }
    // Last: the delta rows reuse the root-motion sample's floats.
    const bool loopBlend = muscle->m_LoopTime && muscle->m_LoopBlend;
    if (input.evaluateValues && (input.additive || loopBlend) && constant.values != nullptr && out.values != nullptr &&
        out.mask != nullptr)
    {
        // The mask limits the work to values written above. This pass corrects floats alone;
        // ProcessAnimation does the same for whole value arrays.
        ReadClipDeltaValues(constant, *out.mask);
        if (input.additive)
            SubtractFloatReference(*m_Memory.referenceValues, *out.mask, *out.values);
        if (loopBlend)
            AddFloatDelta(*m_Memory.startValues, *m_Memory.stopValues, *out.mask, *out.values,
                          m_Memory.wrappedNormalizedTime);
    }
}

void AnimationClipPlayable::ProcessRootMotion(const AnimationPlayableEvaluationConstant& constant,
                                              const AnimationPlayableEvaluationInput& input, EvaluationOutputRef& output)
{
    RootSample(constant, input, *output.output);
    MatchTarget(constant, input, *output.output);
    // Tells ProcessAnimation that the current sample is ready, so that the clip is not sampled
    // twice in a frame.
    m_RootMotionDone = true;
}

void AnimationClipPlayable::MatchTarget(const AnimationPlayableEvaluationConstant& constant,
                                        const AnimationPlayableEvaluationInput& input,
                                        AnimationPlayableEvaluationOutput& out)
{
    // Targets are the root (0 and 1) and the four goals of a human.
    const ClipMuscleConstant* muscle = m_Memory.muscleConstant;
    const int32_t target = input.targetIndex;
    // The muscle constant is null here if the root pass just found the clip unbound or changed.
    // With four goals the accepted targets are 0 to 5.
    if (muscle == nullptr || target < 0 || target >= 2 + human::kGoalCount || !input.rootMotion || !constant.humanoid)
        return;
    using namespace animmath;
    // The root-motion sample is free again once the root sample is done.
    const Clip& clip = *muscle->m_Clip;
    float wrapped, cycles;
    const float at = input.targetNormalizedTime;
    ClearClipOutput(clip, m_Memory.rootSample);
    SampleClip(clip, SampleTimeOf(at, at < 0, wrapped, cycles), *m_Memory.rootCache, m_Memory.rootSample);
    ClipInput human = GetHumanClipInput(input);
    // Giving the same time for both ends asks for the placement at that moment instead of a
    // motion.
    human.m_Time = human.m_PreviousTime = at;
    human.m_AddLoopCycles = false;
    RootMotionOutput scratch;
    ClipMotionTransforms then;
    ComputeClipMotion(*muscle, human, m_Memory.rootSample, m_Memory.rootSample, nullptr, scratch, then, true, false);
    // Both ends in the clip's own space: the motion, then the root on it.
    xform where = XformMul(then.m_X[0], then.m_X[1]);
    // Targets from 2 on name a goal of the pose at the target's time, so target 3 reads goal 1.
    // The pose has to be evaluated on the root of that same time, not on the current one.
    if (target >= 2)
    {
        HumanPose pose;
        EvaluateClipHumanPose(*muscle, human, m_Memory.rootSample, then.m_X[1], pose);
        where = XformMul(then.m_X[0], pose.m_GoalArray[target - 2].m_X);
    }
    // The result is the target as seen from the current root, which the root pass left in
    // m_Memory. With no rotation, a root at (1, 0, 0) and a target at (1, 0, 2) give an offset of
    // (0, 0, 2).
    const xform now = XformMul(m_Memory.rootTransforms.m_X[0], m_Memory.rootTransforms.m_X[1]);
    const float4 back = Conj(now.q);
    out.motion.m_TargetX.t = Rotate(back, Sub(where.t, now.t));
    out.motion.m_TargetX.q = Normalize(QuatMul(back, where.q));
    out.motion.m_TargetX.s = float3(1, 1, 1, 1);
}

void AnimationClipPlayable::ProcessAnimation(const AnimationPlayableEvaluationConstant& constant,
                                             const AnimationPlayableEvaluationInput& input, EvaluationOutputRef& output)
{
    if (!m_RootMotionDone)
        RootSample(constant, input, *output.output);
    AnimationPlayableEvaluationOutput& out = *output.output;
    // Cleared ahead of the early returns, so that the next frame samples again whichever way this
    // one ends.
    m_RootMotionDone = false;
    if (out.values == nullptr || out.mask == nullptr)
        return;
    const TransformSlots root = constant.RootSlots();
    // Checked again because this can be a separate call from the root pass, and the clip's
    // compiled form may have changed in between.
    if (ValidatedMuscleConstant() == nullptr)
    {
        RootMotionOutputInit(out.motion);
        for (HumanPose* pose : {out.humanPose, out.secondHumanPose})
            if (constant.humanoid && pose != nullptr)
                HumanPoseReset(*pose);
        if (m_WriteDefaults)
        {
            FillValueArrayMask(*out.mask, false);
            return;
        }
        // Without a clip the lower layer passes through, marked written.
        FillValueArrayMask(*out.mask, true);
        // The order matters: everything is switched on, the root is taken out, the value mask
        // narrows the rest, and what then remains set is copied from the lower layer.
        SetTransformMask(*out.mask, root, false);
        if (input.valueMask != nullptr)
            AndValueArrayMask(*input.valueMask, *out.mask);
        if (input.lowerLayerValues != nullptr)
            CopyValueArrayMasked(*input.lowerLayerValues, *out.values, *out.mask);
        return;
    }
    if (constant.values == nullptr)
        return;
    const ValueArray* defaults = constant.defaultValues;
    // A node that does not write defaults falls back to the lower layer, so a value without a
    // curve keeps what lies below. An additive node stays with the defaults of the binding.
    if (!m_WriteDefaults && !input.additive && input.lowerLayerValues != nullptr)
        defaults = input.lowerLayerValues;
    // With write-defaults on and no additive input, only values driven by a curve end up marked.
    // In the other cases the fallback counts as written too.
    const bool markDefaults = !m_WriteDefaults || input.additive;
    for (uint32_t i = 0; i < constant.values->m_ValueArray.size(); ++i)
    {
        const ValueConstant& value = constant.values->m_ValueArray[i];
        // A value outside the mask keeps both its content and its mark. Curves are looked up by
        // the position i in the value list, while the write goes to the value's slot within its
        // type.
        if (!IsValueMasked(value, input.valueMask))
            continue;
        WriteClipValue(value, *m_Memory.bindings, m_Memory.bindings->Find(static_cast<int32_t>(i)),
                       m_Memory.currentSample, defaults, markDefaults, *out.values, out.mask);
    }
    const ClipMuscleConstant& muscle = *m_Memory.muscleConstant;
    const bool loopBlend = muscle.m_LoopTime && muscle.m_LoopBlend;
    // The chain poses exist only if AllocateBindings found an avatar whose motion bone lies deeper
    // and could allocate them; without them the values stay as sampled.
    const bool moveMotion = input.rootMotion && !input.additive && m_Memory.chainLocalPose != nullptr &&
                            m_Memory.chainGlobalPose != nullptr && MovesMotionToRoot(constant);
    if (moveMotion)
        MoveMotionToRoot(*constant.avatar, constant.skeletonBindings, out.motion.m_RootTransform, *out.values,
                         *m_Memory.chainLocalPose, *m_Memory.chainGlobalPose);
    if (input.additive || loopBlend)
    {
        ReadClipDeltaValues(constant, *out.mask);
        // The loop's start and end values need the same move as the current values, or the delta
        // would compare transforms expressed in different spaces. The reference values need none,
        // since moveMotion rules out additive input.
        if (moveMotion && loopBlend)
        {
            MoveMotionToRoot(*constant.avatar, constant.skeletonBindings, muscle.m_StartX, *m_Memory.startValues,
                             *m_Memory.chainLocalPose, *m_Memory.chainGlobalPose);
            MoveMotionToRoot(*constant.avatar, constant.skeletonBindings, muscle.m_StopX, *m_Memory.stopValues,
                             *m_Memory.chainLocalPose, *m_Memory.chainGlobalPose);
        }
        if (input.additive)
            SubtractValueArrayReference(*m_Memory.referenceValues, *out.mask, *out.values);
        // The end of a blended loop lands on its start.
        if (loopBlend)
            AddValueArrayDelta(*m_Memory.startValues, *m_Memory.stopValues, *out.mask, *out.values,
                               m_Memory.wrappedNormalizedTime);
    }
    // This relies on the root transforms computed by the root pass, as the pose is placed on them.
    if (constant.humanoid && out.humanPose != nullptr)
        WriteHumanPose(muscle, input, output);
}

void AnimationClipPlayable::WriteHumanPose(const ClipMuscleConstant& muscle, const AnimationPlayableEvaluationInput& input,
                                           EvaluationOutputRef& output)
{
    // The muscle, finger, goal and translation curves of the current sample
    // as a pose standing on the root the motion kernel placed.
    AnimationPlayableEvaluationOutput& out = *output.output;
    HumanPose& pose = *out.humanPose;
    // The request is combined with what is already set, so a clip without foot IK does not cancel
    // one made elsewhere.
    output.footIK |= m_FootIK ? 1 : 0;
    if (m_HasMuscleCurves)
        out.flags |= 1;
    EvaluateClipHumanPose(muscle, GetHumanClipInput(input), m_Memory.currentSample, m_Memory.rootTransforms.m_X[1],
                          pose);
    if (input.additive && m_Memory.referencePose != nullptr)
    {
        // Only the difference to the reference adds; goals carry none.
        HumanPoseSub(pose, pose, *m_Memory.referencePose);
        for (HumanGoal& goal : pose.m_GoalArray)
            goal.m_X = xform();
    }
    // Copied last, so that the second pose also has the additive reference removed.
    if (out.secondHumanPose != nullptr)
        HumanPoseCopy(*out.secondHumanPose, pose);
}

// Fills the start, stop and reference arrays from the clip's delta table in three passes. Without
// a reference pose the start values serve as the reference, so a curve going from 1 to 3 gives 1,
// 3 and 1. Values that are unmasked or have no curves are left untouched in all three arrays, so
// the caller has to apply the results with the same mask. It overwrites the root-motion sample, so
// that sample must no longer be needed.
void AnimationClipPlayable::ReadClipDeltaValues(const AnimationPlayableEvaluationConstant& constant,
                                                const ValueArrayMask& mask)
{
    const ClipMuscleConstant& muscle = *m_Memory.muscleConstant;
    const BlobArray<ValueDelta>& deltas = muscle.m_ValueArrayDelta;
    const bool hasReference = muscle.m_ValueArrayReferencePose.size() > 0;
    const uint32_t curveCount = deltas.size();
    // Three sample rows built from the deltas, so the value writer reads
    // them as it reads a sample.
    float* start = m_Memory.rootSample;
    const uint32_t sampleCount = GetClipSampleCount(*muscle.m_Clip);
    for (int pass = 0; pass < 3; ++pass)
    {
        for (uint32_t c = 0; c < sampleCount; ++c)
        {
            // A sampled float with no entry in the delta table counts as 0, unless the reference
            // pass finds a value for it in the reference pose.
            float v = 0;
            if (c < curveCount)
                v = pass == 0 ? deltas[c].m_Start : (pass == 1 ? deltas[c].m_Stop : deltas[c].m_Start);
            if (pass == 2 && hasReference && c < muscle.m_ValueArrayReferencePose.size())
                v = muscle.m_ValueArrayReferencePose[c];
            start[c] = v;
        }
        ValueArray& into = pass == 0 ? *m_Memory.startValues : (pass == 1 ? *m_Memory.stopValues : *m_Memory.referenceValues);
        for (uint32_t i = 0; i < constant.values->m_ValueArray.size(); ++i)
        {
            const ValueConstant& value = constant.values->m_ValueArray[i];
            if (!IsValueMasked(value, &mask))
                continue;
            const ClipValueCurves* curves = m_Memory.bindings->Find(static_cast<int32_t>(i));
            if (curves == nullptr)
                continue;
            // With null defaults, a value whose type has no matching curve is left as it is
            // instead of receiving a fallback.
            WriteClipValue(value, *m_Memory.bindings, curves, start, nullptr, false, into, nullptr);
        }
    }
}

// The saved ID is looked up in the registry and the result is compared with m_Clip by address
// only. Nothing is read through m_Clip until that test has passed, and a clip that fails it is not
// added to the list.
void AnimationClipPlayable::CollectAnimationClips(dynamic_array<const AnimationClip*>& clips)
{
    // Collected on the main thread before every binding: a clip destroyed
    // since is let go of here, before anything reads it again.
    if (m_Clip != nullptr && FindObjectInRegistry(m_ClipID) != m_Clip)
    {
        m_Clip = nullptr;
        m_ClipID = 0;
        MarkNeedsRebind(*this);
    }
    if (m_Clip != nullptr)
        clips.push_back(m_Clip);
    AnimationPlayable::CollectAnimationClips(clips);
}

void AnimationClipPlayable::CollectClipPlayables(dynamic_array<AnimationPlayable*>& playables)
{
    playables.push_back(this);
    AnimationPlayable::CollectClipPlayables(playables);
}

void AnimationClipPlayable::CollectAnimationEvents(dynamic_array<AnimationClipEventRange>& events, float weight)
{
    const ClipMuscleConstant* muscle = m_Clip != nullptr ? m_Clip->GetMuscleClipIfBuilt() : nullptr;
    if (m_Clip == nullptr || muscle == nullptr || m_Clip->GetEvents().empty())
        return;
    // Going from zero to a positive weight is an entry, and going back to zero is an exit. An exit
    // still produces one range, with weight 0, so that events passed just before it are not lost;
    // staying at zero produces none. On entry the range start is moved by 1e-6 against the
    // direction of play.
    const bool entering = weight > 0 && m_PreviousEventWeight == 0;
    const bool leaving = weight == 0 && m_PreviousEventWeight > 0;
    m_PreviousEventWeight = weight;
    if (weight > 0 || entering || leaving)
    {
        const float length = muscle->m_StopTime - muscle->m_StartTime;
        // A clip of zero length would divide by zero, so its times are used unscaled.
        const float unit = length == 0 ? 1.0f : length;
        float fromNormalized, toNormalized;
        // A non-negative first entry replaces the interval between the previous and the current
        // time; a negative one means that nothing is pinned.
        if (m_PinnedNormalizedTimes[0] >= 0)
        {
            fromNormalized = m_PinnedNormalizedTimes[0];
            toNormalized = m_PinnedNormalizedTimes[1];
        }
        else
        {
            fromNormalized = m_PreviousTime / unit;
            toNormalized = static_cast<float>(GetTime()) / unit;
        }
        const bool reverse = toNormalized < 0;
        float fromWrapped, fromCycles, toWrapped, toCycles;
        AnimationClipEventRange range;
        range.clip = m_Clip;
        range.fromTime = SampleTimeOf(fromNormalized, reverse, fromWrapped, fromCycles);
        range.toTime = SampleTimeOf(toNormalized, reverse, toWrapped, toCycles);
        range.stateInfo = m_StateInfo;
        range.clipInstanceID = static_cast<int32_t>(m_Clip->GetInstanceID());
        range.weight = weight;
        // The sign gives the direction of play. A node linked to a state machine also takes the
        // state's multiplier, so a time scale of 2 and a multiplier of -1 give -2.
        range.direction = m_TimeScale * (m_StateMachineLink != nullptr ? m_StateInfo.speedMultiplier : 1.0f);
        // The end is carried past the loop point so that the range runs on instead of jumping
        // back. In a clip from 0 to 2, going from 1.8 to 0.2 one cycle later gives an end of 2.2.
        // Backward play lowers the end in the same way.
        if (toCycles > fromCycles && range.direction > 0)
            range.toTime += length * (toCycles - fromCycles);
        else if (toCycles < fromCycles && range.direction < 0)
            range.toTime -= length * (fromCycles - toCycles);
        // An event exactly at the entry time still fires.
        if (entering)
            range.fromTime -= range.direction < 0 ? -1e-6f : 1e-6f;

        // On exit from a looping state the range is cut where the transition ended. The start is a
        // normalized time, and the duration is in seconds or in clip lengths depending on the
        // flag. For a clip from 0 to 2, a start of 0.75 and a relative duration of 0.25 give 1.5 +
        // 0.5 = 2.
        if (leaving && muscle->m_LoopTime && m_StateMachineLink != nullptr)
        {
            const StateMachineMemory& link = *m_StateMachineLink;
            float startWrapped, startCycles;
            float end = SampleTimeOf(link.m_TransitionStartTime, link.m_TransitionStartTime < 0, startWrapped, startCycles);
            // A transition that starts exactly on a loop point samples as 0 in a later cycle, but
            // it belongs to the end of the clip, so one length is added.
            if (end == 0 && startCycles != 0)
                end += length;
            end += link.m_FixedDurationTransition ? link.m_TransitionDuration : link.m_TransitionDuration * length;
            // Rounding can leave the sum just beside the stop time; snapping it lets the
            // whole-number test below recognize the loop point.
            if (std::fabs(end - muscle->m_StopTime) < 1e-6f)
                end = muscle->m_StopTime;
            if (range.toTime >= end)
            {
                range.toTime = end;
                // A whole number of lengths puts the end exactly on a loop point, and fireAtEnd is
                // then turned off for the range. An end of 2 with length 2 gives 1, which is
                // whole; 2.5 gives 1.25, which is not. A zero length gives 0 and counts as whole.
                const float ends = length != 0 ? end / length : 0;
                if (ends == std::floor(ends))
                    range.fireAtEnd = false;
                // Cutting the end may have put it before the start; the range then collapses to a
                // single point instead of running backward.
                if (range.fromTime > range.toTime)
                    range.fromTime = range.toTime;
            }
        }
        events.push_back(range);
    }
    AnimationPlayable::CollectAnimationEvents(events, weight);
}
