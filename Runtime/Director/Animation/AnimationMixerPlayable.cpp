/*
 * Mixes the active inputs by weight, once for root motion and once for the full pose. Each pass
 * first rebuilds the active list with CollectActiveInputs, then clears the output, passes a lone
 * full-weight input through, or blends. Blending goes through buffers shared by both passes: a
 * scratch output that the inputs fill in turn and an accumulator of weights per value.
 * AllocateBindings must have created them, otherwise the blending path returns early. The root
 * pass runs first, and the animation pass preserves the float mask it left.
 */
#include "Runtime/Director/Animation/AnimationMixerPlayable.h"

#include "Runtime/Animation/humanoid/HumanPoseOps.h"

AnimationMixerPlayable::AnimationMixerPlayable() : m_ActiveWeights(kMemAnimation), m_ActiveInputs(kMemAnimation) {}

AnimationMixerPlayable::~AnimationMixerPlayable()
{
    AnimationMixerPlayable::DeallocateBindings();
}

bool AnimationMixerPlayable::ConnectInput(Playable* source, int32_t inputIndex, int32_t sourceOutputPort)
{
    const bool connected = AnimationPlayable::ConnectInput(source, inputIndex, sourceOutputPort);
    if (connected)
    {
        // Reserves an entry per port, so CollectActiveInputs can fill both arrays during
        // evaluation without growing them for the present input count.
        m_ActiveWeights.reserve(static_cast<size_t>(GetInputCount()));
        m_ActiveInputs.reserve(static_cast<size_t>(GetInputCount()));
    }
    return connected;
}

void AnimationMixerPlayable::AllocateBindings(const AnimationPlayableEvaluationConstant& constant)
{
    // Skips creation while bindings exist, since new buffers would replace pointers that have not
    // been released.
    if (!m_BindingsAllocated)
    {
        m_BoundValues = constant.values;
        m_WeightAccumulator = CreateValueArrayWeight(constant.values, m_HeapAllocator);
        m_ScratchMask = CreateValueArrayMask(constant.values, m_HeapAllocator);
        m_ScratchOutput = CreateEvaluationOutput(constant.values, constant.humanoid, constant.noSecondPose, m_HeapAllocator);
    }
    AnimationPlayable::AllocateBindings(constant);
}

void AnimationMixerPlayable::DeallocateBindings()
{
    if (m_WeightAccumulator != nullptr)
        DestroyValueArrayWeight(m_WeightAccumulator, m_HeapAllocator);
    if (m_ScratchMask != nullptr)
        DestroyValueArrayMask(m_ScratchMask, m_HeapAllocator);
    DestroyEvaluationOutput(m_ScratchOutput, m_HeapAllocator);
    // The destructor calls this again, so the pointers must not keep naming released buffers.
    m_WeightAccumulator = nullptr;
    m_ScratchMask = nullptr;
    m_ScratchOutput = nullptr;
    AnimationPlayable::DeallocateBindings();
}

// Fills two parallel arrays: entry j of m_ActiveWeights belongs to entry j of m_ActiveInputs, not
// to port j. With port weights 0, 0.3 and 0.7, entry 0 is port 1 and entry 1 is port 2.
void AnimationMixerPlayable::CollectActiveInputs()
{
    m_ActiveWeights.clear();
    m_ActiveInputs.clear();
    const int32_t count = GetInputCount();
    for (int32_t port = 0; port < count; ++port)
    {
        const float weight = GetInputWeight(port);
        // The negated form rejects NaN along with zero and negative weights.
        if (!(weight > 0))
            continue;
        AnimationPlayable* input = FindAnimationInput(*this, port);
        if (input == nullptr || input->GetDelay() > 0)
            continue;
        m_ActiveInputs.push_back(input);
        m_ActiveWeights.push_back(weight);
    }
}

namespace
{
// Picks the values that fill up a blend whose weights fall short. An additive evaluation gets
// none, because mixing a full default pose into a difference would distort it; otherwise an
// override wins over the bound defaults.
const ValueArray* BlendDefaults(const AnimationPlayableEvaluationConstant& constant,
                                const AnimationPlayableEvaluationInput& input)
{
    if (input.additive)
        return nullptr;
    return input.defaultOverride != nullptr ? input.defaultOverride : constant.defaultValues;
}

bool HasSlots(const AnimationPlayableEvaluationOutput& output) { return output.values != nullptr && output.mask != nullptr; }
} // namespace

void AnimationMixerPlayable::ProcessRootMotion(const AnimationPlayableEvaluationConstant& constant,
                                               const AnimationPlayableEvaluationInput& input, EvaluationOutputRef& output)
{
    CollectActiveInputs();
    AnimationPlayableEvaluationOutput& out = *output.output;
    const TransformSlots root = constant.RootSlots();
    if (m_ActiveInputs.empty())
    {
        // With nothing to play, the output is marked unwritten only where this pass is concerned:
        // the root transform and, if asked for, the floats. Other mask entries are left as they
        // are.
        if (constant.rootBound && out.mask != nullptr)
            SetTransformMask(*out.mask, root, false);
        if (input.evaluateValues && out.mask != nullptr)
            ClearFloatMask(*out.mask);
        RootMotionOutputInit(out.motion);
        return;
    }
    // The comparison is exact. A lone input of weight 0.5 goes through the blend below, where the
    // defaults can supply the remainder. Passing through needs no scratch buffers, so this comes
    // before the check for them.
    if (m_ActiveInputs.size() == 1 && m_ActiveWeights[0] == 1.0f)
    {
        m_ActiveInputs[0]->ProcessRootMotion(constant, input, output);
        return;
    }
    if (m_ScratchOutput == nullptr || m_WeightAccumulator == nullptr || !HasSlots(out))
        return;

    // The motion record is reset, then emptied for the weighted sum.
    if (input.rootMotion)
    {
        RootMotionOutputInit(out.motion);
        RootMotionOutputZero(out.motion, constant.humanoid);
    }
    // The mask must be cleared before accumulation, which marks what the inputs contribute.
    if (constant.rootBound)
        SetTransformMask(*out.mask, root, false);
    if (input.evaluateValues)
        ClearFloatMask(*out.mask);
    // The accumulator is reused by both passes; sums left from the last one would skew the weights
    // of this one.
    FillValueArrayWeight(*m_WeightAccumulator, 0);
    FillValueArrayMask(*m_ScratchOutput->mask, false);
    float total = 0;
    for (size_t j = 0; j < m_ActiveInputs.size(); ++j)
    {
        const float w = m_ActiveWeights[j];
        EvaluationOutputRef scratch;
        scratch.output = m_ScratchOutput;
        // The scratch output is shared by all inputs, so without this a flag set by input 0 would
        // be counted again for input 1.
        m_ScratchOutput->hasMotion = false;
        m_ActiveInputs[j]->ProcessRootMotion(constant, input, scratch);
        out.hasMotion = out.hasMotion || m_ScratchOutput->hasMotion;
        if (input.rootMotion)
            RootMotionOutputAccumulate(out.motion, m_ScratchOutput->motion, constant.humanoid, input.bodyMask, w);
        AccumulateTransform(*m_ScratchOutput->values, *m_ScratchOutput->mask, *out.values, *out.mask,
                            *m_WeightAccumulator, w, root);
        if (input.evaluateValues)
            AccumulateFloatValues(*m_ScratchOutput->values, *m_ScratchOutput->mask, *out.values, *out.mask,
                                  *m_WeightAccumulator, w);
        total += w;
    }
    // Completion follows the loop because it needs the final weights. Weights of 0.25 and 0.5 give
    // a total of 0.75, which the motion record is finished with.
    const ValueArray* defaults = BlendDefaults(constant, input);
    CompleteTransformBlend(defaults, *out.mask, *m_WeightAccumulator, *out.values, root);
    CompleteFloatBlend(defaults, *out.mask, *m_WeightAccumulator, *out.values);
    if (input.rootMotion)
        RootMotionOutputFinish(out.motion, constant.humanoid, input.bodyMask, total);
}

void AnimationMixerPlayable::ProcessAnimation(const AnimationPlayableEvaluationConstant& constant,
                                              const AnimationPlayableEvaluationInput& input, EvaluationOutputRef& output)
{
    CollectActiveInputs();
    AnimationPlayableEvaluationOutput& out = *output.output;
    if (m_ActiveInputs.empty())
    {
        if (out.mask != nullptr)
            FillValueArrayMask(*out.mask, false);
        if (out.humanPose != nullptr)
            HumanPoseReset(*out.humanPose);
        if (out.secondHumanPose != nullptr)
            HumanPoseReset(*out.secondHumanPose);
        return;
    }
    // Here too only a weight of exactly 1 passes through, with the caller's own output handed to
    // the child.
    if (m_ActiveInputs.size() == 1 && m_ActiveWeights[0] == 1.0f)
    {
        m_ActiveInputs[0]->ProcessAnimation(constant, input, output);
        return;
    }
    if (m_ScratchOutput == nullptr || m_WeightAccumulator == nullptr || m_ScratchMask == nullptr || !HasSlots(out))
        return;

    // The float mask the root-motion pass left is put back after the blend.
    if (input.evaluateValues)
        CopyValueArrayMask(*out.mask, *m_ScratchMask);
    FillValueArrayMask(*out.mask, false);
    // Poses are blended only if both the caller's output and the scratch output have one; values
    // are blended regardless.
    const bool humanoid = constant.humanoid && out.humanPose != nullptr && m_ScratchOutput->humanPose != nullptr;
    if (humanoid)
    {
        // The poses become weighted sums, so they start from zero instead of the reset pose used
        // when there is no input.
        HumanPoseZeroForBlend(*out.humanPose);
        if (out.secondHumanPose != nullptr)
            HumanPoseZeroForBlend(*out.secondHumanPose);
    }
    FillValueArrayWeight(*m_WeightAccumulator, 0);
    FillValueArrayMask(*m_ScratchOutput->mask, false);
    float total = 0;
    for (size_t j = 0; j < m_ActiveInputs.size(); ++j)
    {
        const float w = m_ActiveWeights[j];
        EvaluationOutputRef scratch;
        scratch.output = m_ScratchOutput;
        m_ActiveInputs[j]->ProcessAnimation(constant, input, scratch);
        AccumulateValueArray(*m_ScratchOutput->values, *m_ScratchOutput->mask, *out.values, *out.mask,
                             *m_WeightAccumulator, w);
        if (humanoid)
        {
            // Flags are merged without regard to weight: one contributing input is enough to set
            // them.
            output.footIK |= scratch.footIK;
            output.humanFlags |= scratch.humanFlags;
            out.flags |= m_ScratchOutput->flags;
            HumanPoseAccumulate(*out.humanPose, *m_ScratchOutput->humanPose, w);
            // The second pose is optional on both sides, so it is accumulated only where source
            // and target exist.
            if (out.secondHumanPose != nullptr && m_ScratchOutput->secondHumanPose != nullptr)
                HumanPoseAccumulate(*out.secondHumanPose, *m_ScratchOutput->secondHumanPose, w);
        }
        total += w;
    }
    CompleteValueArrayBlend(BlendDefaults(constant, input), *out.mask, *m_WeightAccumulator, *out.values);
    // Brings back only the float entries; the marks for the other values come from this blend
    // alone.
    if (input.evaluateValues)
        OrFloatMask(*m_ScratchMask, *out.mask);
    if (humanoid)
    {
        float summed = total;
        HumanPoseFinishAccumulate(*out.humanPose, summed);
        if (out.secondHumanPose != nullptr)
        {
            // Set again so that both poses are finished with the same total, whatever the first
            // call does to its argument.
            summed = total;
            HumanPoseFinishAccumulate(*out.secondHumanPose, summed);
        }
    }
}
