/*
 * Owns one evaluation output, made with the bindings, and plays it back in place of computing a
 * pose. A set m_CaptureRequested makes the next usable CapturePoses call fill it;
 * ProcessRootMotion then replays motion, the root transform and the floats, and ProcessAnimation
 * the masked values and the human pose. Both passes leave the output untouched while no buffer is
 * held.
 */
#include "Runtime/Director/Animation/AnimationPosePlayable.h"

#include "Runtime/Animation/humanoid/HumanPoseOps.h"

AnimationPosePlayable::~AnimationPosePlayable()
{
    AnimationPosePlayable::DeallocateBindings();
}

void AnimationPosePlayable::AllocateBindings(const AnimationPlayableEvaluationConstant& constant)
{
    // With bindings already allocated the held pose stays; creating another would overwrite the
    // one pointer to it.
    if (!m_BindingsAllocated)
        m_CapturedPose = CreateEvaluationOutput(constant.values, constant.humanoid, constant.noSecondPose, m_HeapAllocator);
    AnimationPlayable::AllocateBindings(constant);
}

void AnimationPosePlayable::DeallocateBindings()
{
    DestroyEvaluationOutput(m_CapturedPose, m_HeapAllocator);
    // Cleared so that the destructor can run this again after an earlier call, and so that the
    // process passes return early.
    m_CapturedPose = nullptr;
    AnimationPlayable::DeallocateBindings();
}

void AnimationPosePlayable::CapturePoses(const AnimationPlayableEvaluationConstant& constant,
                                         const AnimationPlayableEvaluationOutput* output)
{
    // The request stays set when the output or a needed buffer is missing, so a later call can
    // still serve it.
    if (m_CaptureRequested && output != nullptr && m_CapturedPose != nullptr && output->values != nullptr &&
        output->mask != nullptr)
    {
        CopyValueArray(*output->values, *m_CapturedPose->values);
        CopyValueArrayMask(*output->mask, *m_CapturedPose->mask);
        m_CapturedPose->motion = output->motion;
        m_CapturedPose->hasMotion = output->hasMotion;
        if (output->humanPose != nullptr && m_CapturedPose->humanPose != nullptr)
            HumanPoseCopy(*m_CapturedPose->humanPose, *output->humanPose);
        if (output->secondHumanPose != nullptr && m_CapturedPose->secondHumanPose != nullptr)
            HumanPoseCopy(*m_CapturedPose->secondHumanPose, *output->secondHumanPose);
        // Marks the root as captured even if the layer's mask left it out, because
        // ProcessRootMotion copies this mask along with the root's values.
        if (constant.rootBound)
            SetTransformMask(*m_CapturedPose->mask, constant.RootSlots(), true);
        m_CaptureRequested = false;
    }
    AnimationPlayable::CapturePoses(constant, output);
}

void AnimationPosePlayable::ProcessRootMotion(const AnimationPlayableEvaluationConstant& constant,
                                              const AnimationPlayableEvaluationInput& input, EvaluationOutputRef& output)
{
    AnimationPlayableEvaluationOutput& out = *output.output;
    if (m_CapturedPose == nullptr || out.values == nullptr || out.mask == nullptr)
        return;
    if (input.rootMotion)
        RootMotionOutputCopyMasked(out.motion, m_CapturedPose->motion, constant.humanoid, input.bodyMask);
    if (constant.rootBound)
    {
        const TransformSlots root = constant.RootSlots();
        CopyTransformMask(*m_CapturedPose->mask, *out.mask, root);
        CopyTransformValues(*m_CapturedPose->values, *out.values, root);
    }
    if (input.evaluateValues)
    {
        OrFloatMask(*m_CapturedPose->mask, *out.mask);
        // Floats go under the captured mask, not the merged one, so a float set in the output but
        // absent from the capture keeps its value.
        CopyFloatValuesMasked(*m_CapturedPose->values, *out.values, *m_CapturedPose->mask);
    }
    out.hasMotion = input.rootMotion;
}

void AnimationPosePlayable::ProcessAnimation(const AnimationPlayableEvaluationConstant& constant,
                                             const AnimationPlayableEvaluationInput& input, EvaluationOutputRef& output)
{
    AnimationPlayableEvaluationOutput& out = *output.output;
    if (m_CapturedPose == nullptr || out.values == nullptr || out.mask == nullptr)
        return;
    // The captured bits join those already in the output, then the root's bits are cleared so that
    // the copy below leaves the root transform to ProcessRootMotion.
    OrValueArrayMask(*m_CapturedPose->mask, *out.mask);
    if (constant.rootBound)
        SetTransformMask(*out.mask, constant.RootSlots(), false);
    CopyValueArrayMasked(*m_CapturedPose->values, *out.values, *out.mask);
    if (constant.humanoid && out.humanPose != nullptr && m_CapturedPose->humanPose != nullptr)
    {
        HumanPoseCopyMasked(*out.humanPose, *m_CapturedPose->humanPose, input.bodyMask);
        out.flags = 1;
        output.footIK = m_FootIK ? 1 : 0;
    }
}
