/*
 * Blends a stack of animation layers in two passes that share one routine, Layer, which a flag
 * switches between root motion and the rest of the pose. The settings in m_Layers follow the input
 * count through ResizeLayers; AllocateBindings derives from them an output, a value mask and a
 * root flag per layer. Those bound arrays run parallel to m_Layers, so Layer does nothing while
 * the output count differs from the layer count. A change of layer count or masks therefore asks
 * for a rebind, whereas the additive flag is read afresh at evaluation.
 */
#include "Runtime/Director/Animation/AnimationLayerMixerPlayable.h"

#include "Runtime/Animation/humanoid/HumanPoseOps.h"

namespace
{
// An element counts only with a weight above 0, so a path listed with weight 0 is treated like one
// that is not listed. The linear scan runs while bindings are allocated, not during evaluation.
bool MaskHolds(const SkeletonMaskCopy& mask, uint32_t path)
{
    for (const SkeletonMaskElement& element : mask.m_Data)
        if (element.m_PathHash == path && element.m_Weight > 0)
            return true;
    return false;
}

// A null mask and an empty one both give 0, which AllocateBindings takes to mean that the layer is
// unrestricted.
uint32_t MaskCount(const SkeletonMaskCopy* mask) { return mask != nullptr ? mask->m_Data.size() : 0; }

// Marks a target as unwritten by clearing its mask; the values themselves stay, so only the mask
// tells fresh ones from old ones. The root pass leaves the human poses alone, and the animation
// pass leaves the motion record alone.
void ResetOutput(bool rootPass, AnimationPlayableEvaluationOutput& out)
{
    if (out.mask != nullptr)
        FillValueArrayMask(*out.mask, false);
    if (rootPass)
        RootMotionOutputInit(out.motion);
    else
    {
        if (out.humanPose != nullptr)
            HumanPoseReset(*out.humanPose);
        if (out.secondHumanPose != nullptr)
            HumanPoseReset(*out.secondHumanPose);
    }
}
} // namespace

AnimationLayerMixerPlayable::AnimationLayerMixerPlayable() = default;

AnimationLayerMixerPlayable::~AnimationLayerMixerPlayable()
{
    // The records hold plain pointers, so the copies must go back while m_SkeletonMaskAllocator,
    // itself a member, still exists.
    for (AnimationLayerRecord& record : m_Layers)
        FreeSkeletonMask(record);
    AnimationLayerMixerPlayable::DeallocateBindings();
}

// Clearing the pointer matters because Destroy and the destructor walk the same records, and a
// copy must not be released twice.
void AnimationLayerMixerPlayable::FreeSkeletonMask(AnimationLayerRecord& record)
{
    FreeSkeletonMaskCopy(record.skeletonMask, m_SkeletonMaskAllocator);
    record.skeletonMask = nullptr;
}

// Brings m_Layers to the input count. Equal counts return early, so the setters can call this each
// time without asking for a rebind.
void AnimationLayerMixerPlayable::ResizeLayers()
{
    const size_t count = static_cast<size_t>(GetInputCount());
    if (m_Layers.size() == count)
        return;
    // Runs only when shrinking: going from 4 inputs to 2 frees the masks of layers 2 and 3 before
    // the resize drops the pointers to them.
    for (size_t i = count; i < m_Layers.size(); ++i)
        FreeSkeletonMask(m_Layers[i]);
    const size_t old = m_Layers.size();
    m_Layers.resize_initialized(count, AnimationLayerRecord());
    // A new record starts as an override layer of weight 0; its body mask is opened fully here.
    // Going from 1 input to 3 sets layers 1 and 2 and keeps the settings of layer 0.
    for (size_t i = old; i < count; ++i)
        m_Layers[i].bodyMask = GetFullHumanPoseMask();
    m_NeedsRebind = true;
    MarkNeedsRebind(*this);
}

void AnimationLayerMixerPlayable::SetInputCount(int32_t count)
{
    AnimationPlayable::SetInputCount(count);
    ResizeLayers();
}

bool AnimationLayerMixerPlayable::ConnectInput(Playable* source, int32_t inputIndex, int32_t sourceOutputPort)
{
    const bool connected = AnimationPlayable::ConnectInput(source, inputIndex, sourceOutputPort);
    ResizeLayers();
    return connected;
}

// The weight lives in two places: the port's, which Layer blends with, and the record's, which
// CollectAnimationEvents tests. Writing both here keeps them equal.
void AnimationLayerMixerPlayable::SetInputWeight(int32_t index, float weight)
{
    ResizeLayers();
    AnimationPlayable::SetInputWeight(index, weight);
    ResizeLayers();
    if (index >= 0 && static_cast<size_t>(index) < m_Layers.size())
        m_Layers[static_cast<size_t>(index)].weight = weight;
}

void AnimationLayerMixerPlayable::SetLayerWeight(int32_t index, float weight)
{
    ResizeLayers();
    if (index >= 0 && static_cast<size_t>(index) < m_Layers.size())
        m_Layers[static_cast<size_t>(index)].weight = weight;
}

// No rebind is needed, since AllocateBindings does not use this flag.
void AnimationLayerMixerPlayable::SetLayerAdditive(int32_t index, bool additive)
{
    ResizeLayers();
    if (index >= 0 && static_cast<size_t>(index) < m_Layers.size())
        m_Layers[static_cast<size_t>(index)].additive = additive;
}

// Replaces both masks of a layer. The record keeps its own copy of the elements, and a null
// skeletonMask leaves the layer without one.
void AnimationLayerMixerPlayable::SetLayerMasks(int32_t index, const HumanPoseMask& bodyMask,
                                                const SkeletonMaskElement* skeletonMask, uint32_t skeletonMaskCount)
{
    ResizeLayers();
    if (index < 0 || static_cast<size_t>(index) >= m_Layers.size())
        return;
    AnimationLayerRecord& record = m_Layers[static_cast<size_t>(index)];
    record.bodyMask = bodyMask;
    FreeSkeletonMask(record);
    if (skeletonMask != nullptr)
        record.skeletonMask = CopySkeletonMask(skeletonMaskCount, skeletonMask, m_SkeletonMaskAllocator);
    // The body mask is read at evaluation, but the skeleton mask is baked into m_LayerMasks and
    // m_IncludesRoot, which only AllocateBindings recomputes.
    MarkNeedsRebind(*this);
}

// The pointer leads into m_Layers, so it must not be kept across a change of the input count.
const AnimationLayerRecord* AnimationLayerMixerPlayable::GetLayerRecord(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_Layers.size() ? &m_Layers[static_cast<size_t>(index)] : nullptr;
}

// Answers from the bound data: before AllocateBindings the array is empty and even layer 0 gives
// false.
bool AnimationLayerMixerPlayable::LayerIncludesRoot(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_IncludesRoot.size() && m_IncludesRoot[static_cast<size_t>(index)];
}

const AnimationPlayableEvaluationOutput* AnimationLayerMixerPlayable::GetLayerOutput(int32_t index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_LayerOutputs.size() ? m_LayerOutputs[static_cast<size_t>(index)]
                                                                               : nullptr;
}

void AnimationLayerMixerPlayable::Destroy()
{
    for (AnimationLayerRecord& record : m_Layers)
        FreeSkeletonMask(record);
    AnimationPlayable::Destroy();
}

void AnimationLayerMixerPlayable::AllocateBindings(const AnimationPlayableEvaluationConstant& constant)
{
    // Without the guard a second call would overwrite pointers to buffers still owned here. The
    // base call below runs either way.
    if (!m_BindingsAllocated && constant.values != nullptr)
    {
        ResizeLayers();
        m_LowerLayerValues = CreateValueArray(constant.values, m_HeapAllocator);
        const size_t count = m_Layers.size();
        m_LayerOutputs.resize_initialized(count, nullptr);
        m_LayerMasks.resize_initialized(count, nullptr);
        m_IncludesRoot.resize_initialized(count, false);
        for (size_t i = 0; i < count; ++i)
        {
            const AnimationLayerRecord& record = m_Layers[i];
            AnimationPlayableEvaluationOutput* output =
                CreateEvaluationOutput(constant.values, constant.humanoid, constant.noSecondPose, m_HeapAllocator);
            ValueArrayMask* mask = CreateValueArrayMask(constant.values, m_HeapAllocator);
            m_LayerOutputs[i] = output;
            m_LayerMasks[i] = mask;
            // Values that the layer has not written yet then read as the defaults.
            if (output != nullptr && constant.defaultValues != nullptr)
                CopyValueArray(*constant.defaultValues, *output->values);
            if (mask == nullptr)
                continue;
            // Everything is let through at first, so layers without a skeleton mask need no more
            // work, and value types the switch does not name stay open.
            FillValueArrayMask(*mask, true);
            if (MaskCount(record.skeletonMask) > 0)
                for (const ValueConstant& value : constant.values->m_ValueArray)
                {
                    BlobArray<bool>* entries = nullptr;
                    switch (value.m_Type)
                    {
                        case kValueInt: entries = &mask->m_IntValues; break;
                        case kValuePosition: entries = &mask->m_PositionValues; break;
                        case kValueQuaternion: entries = &mask->m_QuaternionValues; break;
                        case kValueScale: entries = &mask->m_ScaleValues; break;
                        default: break;
                    }
                    // An ID of 0 passes whatever the mask says. With a mask holding path 9 at
                    // weight 1, a position value of ID 9 stays true, one of ID 7 becomes false and
                    // one of ID 0 stays true.
                    if (entries != nullptr && value.m_Index < entries->size())
                        (*entries)[value.m_Index] =
                            value.m_ID == 0 || MaskHolds(*record.skeletonMask, value.m_ID);
                }
            // Layer 0 and unmasked layers include the root. A masked higher layer does so only on
            // a non-humanoid rig whose root motion bone has a nonzero path held by the mask.
            bool includesRoot = i == 0 || MaskCount(record.skeletonMask) == 0;
            if (!includesRoot && !constant.humanoid)
                includesRoot = constant.rootMotionBonePath != 0 && MaskHolds(*record.skeletonMask, constant.rootMotionBonePath);
            m_IncludesRoot[i] = includesRoot;
        }
    }
    AnimationPlayable::AllocateBindings(constant);
}

// Emptying the arrays and clearing the pointer lets the destructor run this again after an earlier
// release.
void AnimationLayerMixerPlayable::DeallocateBindings()
{
    for (AnimationPlayableEvaluationOutput* output : m_LayerOutputs)
        DestroyEvaluationOutput(output, m_HeapAllocator);
    for (ValueArrayMask* mask : m_LayerMasks)
        if (mask != nullptr)
            DestroyValueArrayMask(mask, m_HeapAllocator);
    if (m_LowerLayerValues != nullptr)
        DestroyValueArray(m_LowerLayerValues, m_HeapAllocator);
    m_LowerLayerValues = nullptr;
    m_LayerOutputs.clear();
    m_LayerMasks.clear();
    m_IncludesRoot.clear();
    AnimationPlayable::DeallocateBindings();
}

void AnimationLayerMixerPlayable::ProcessRootMotion(const AnimationPlayableEvaluationConstant& constant,
                                                    const AnimationPlayableEvaluationInput& input,
                                                    EvaluationOutputRef& output)
{
    Layer(true, constant, input, output);
}

void AnimationLayerMixerPlayable::ProcessAnimation(const AnimationPlayableEvaluationConstant& constant,
                                                   const AnimationPlayableEvaluationInput& input,
                                                   EvaluationOutputRef& output)
{
    Layer(false, constant, input, output);
}

// Evaluates the layers for one pass and writes the result to the caller's output. A lone override
// layer takes the direct path; otherwise layers are blended from port 0 upwards.
void AnimationLayerMixerPlayable::Layer(bool rootPass, const AnimationPlayableEvaluationConstant& constant,
                                        const AnimationPlayableEvaluationInput& input, EvaluationOutputRef& output)
{
    AnimationPlayableEvaluationOutput& out = *output.output;
    const size_t layers = m_Layers.size();
    // Sizes differ between a change of the input count and the next AllocateBindings; indexing
    // m_LayerOutputs by layer would then run out of range.
    if (m_LowerLayerValues == nullptr || m_LayerOutputs.size() != layers || out.values == nullptr || out.mask == nullptr)
        return;
    const TransformSlots root = constant.RootSlots();
    const auto evaluate = [&](AnimationPlayable& child, const AnimationPlayableEvaluationInput& layerInput,
                              EvaluationOutputRef& target) {
        if (rootPass)
            child.ProcessRootMotion(constant, layerInput, target);
        else
            child.ProcessAnimation(constant, layerInput, target);
    };

    AnimationPlayable* single = layers == 1 ? FindAnimationInput(*this, 0) : nullptr;
    if (single != nullptr && !m_Layers[0].additive)
    {
        AnimationPlayableEvaluationOutput& layer0 = *m_LayerOutputs[0];
        AnimationPlayableEvaluationInput layerInput = input;
        layerInput.additive = m_Layers[0].additive;
        layerInput.bodyMask = m_Layers[0].bodyMask;
        layerInput.lowerLayerValues = layer0.values;
        evaluate(*single, layerInput, output);
        // Applied after the evaluation, since the child marks what it wrote without knowing this
        // layer's skeleton mask.
        if (m_LayerMasks[0] != nullptr)
            AndValueArrayMask(*m_LayerMasks[0], *out.mask);
        // Layer 0's output keeps the layer's last result for pose capture.
        if (rootPass)
        {
            layer0.motion = out.motion;
            layer0.hasMotion = out.hasMotion;
            CopyTransformValues(*out.values, *layer0.values, root);
            CopyTransformMask(*out.mask, *layer0.mask, root);
            CopyFloatValuesMasked(*out.values, *layer0.values, *out.mask);
            OrFloatMask(*out.mask, *layer0.mask);
        }
        else
        {
            // Only values marked in this pass are copied and the masks are merged, so the kept
            // output retains earlier results for the others.
            CopyValueArrayMasked(*out.values, *layer0.values, *out.mask);
            OrValueArrayMask(*out.mask, *layer0.mask);
            if (constant.humanoid && out.humanPose != nullptr && layer0.humanPose != nullptr)
                HumanPoseCopyMasked(*layer0.humanPose, *out.humanPose, m_Layers[0].bodyMask);
        }
        return;
    }

    ResetOutput(rootPass, out);
    // Gives the lowest layer a starting point: the values the caller's output holds on entry.
    CopyValueArray(*out.values, *m_LowerLayerValues);
    const int32_t count = GetInputCount();
    for (int32_t i = 0; i < count && static_cast<size_t>(i) < layers; ++i)
    {
        const float weight = GetInputWeight(i);
        AnimationPlayable* child = FindAnimationInput(*this, i);
        // Written as a negated test so that a NaN weight is skipped too.
        if (!(weight > 0) || child == nullptr || child->GetDelay() > 0)
            continue;
        const AnimationLayerRecord& record = m_Layers[static_cast<size_t>(i)];
        AnimationPlayableEvaluationOutput& layerOut = *m_LayerOutputs[static_cast<size_t>(i)];
        AnimationPlayableEvaluationInput layerInput = input;
        layerInput.additive = record.additive;
        layerInput.bodyMask = record.bodyMask;
        layerInput.lowerLayerValues = m_LowerLayerValues;
        // Brings in what the layers below have written so far. When layer 2 is evaluated, its
        // input holds the blended result of layers 0 and 1; this must precede the evaluation,
        // which may read it.
        CopyValueArrayMasked(*out.values, *m_LowerLayerValues, *out.mask);
        ResetOutput(rootPass, layerOut);
        EvaluationOutputRef layerRef;
        layerRef.output = &layerOut;
        evaluate(*child, layerInput, layerRef);
        // Must come before the blends below, which take this mask to decide what the layer
        // contributes.
        if (m_LayerMasks[static_cast<size_t>(i)] != nullptr)
            AndValueArrayMask(*m_LayerMasks[static_cast<size_t>(i)], *layerOut.mask);
        const bool includesRoot = m_IncludesRoot[static_cast<size_t>(i)];
        if (rootPass)
        {
            // The first evaluation keeps the root in all cases. The second needs a layer that
            // includes the root and, on a humanoid, a body mask with the root bit: a humanoid
            // layer 1 with a skeleton mask is kept in the first and dropped in the second.
            const bool rootKept = !(input.secondEvaluation && !includesRoot) &&
                                  (!constant.humanoid || !input.secondEvaluation || record.bodyMask.Test(HumanPoseMask::kRootBit));
            if (rootKept)
                BlendTransformLayer(*out.values, *layerOut.values, *layerOut.mask, record.additive, *out.values, *out.mask,
                                    weight, root);
            BlendFloatLayer(*out.values, *layerOut.values, *layerOut.mask, record.additive, *out.values, *out.mask, weight);
            // Additive layers and layers without the root do not alter the motion record, though
            // their hasMotion is still merged below.
            if (layerOut.hasMotion && input.rootMotion && !record.additive && includesRoot)
                RootMotionOutputBlend(out.motion, layerOut.motion, constant.humanoid, record.bodyMask, weight);
            out.hasMotion = out.hasMotion || layerOut.hasMotion;
        }
        else
        {
            BlendValueArrayLayer(*out.values, *layerOut.values, *layerOut.mask, record.additive, *out.values, *out.mask,
                                 weight);
            if (constant.humanoid && out.humanPose != nullptr && layerOut.humanPose != nullptr)
            {
                // layerRef is new for each layer, so its flags are merged into the caller's rather
                // than replacing them.
                output.footIK |= layerRef.footIK;
                output.humanFlags |= layerRef.humanFlags;
                out.flags |= layerOut.flags;
                if (record.additive)
                    HumanPoseAddMasked(*out.humanPose, *layerOut.humanPose, record.bodyMask, weight);
                else
                    HumanPoseBlendMasked(*out.humanPose, *layerOut.humanPose, record.bodyMask, weight);
            }
        }
    }
}

void AnimationLayerMixerPlayable::CollectAnimationEvents(dynamic_array<AnimationClipEventRange>& events, float weight)
{
    const int32_t count = GetInputCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const AnimationLayerRecord* record = GetLayerRecord(i);
        AnimationPlayable* child = FindAnimationInput(*this, i);
        // The record's weight decides whether a layer reports events, while the port's weight
        // scales them: an incoming 0.5 and a port weight of 0.4 pass 0.2 to the child.
        if (record != nullptr && record->weight > 0 && child != nullptr)
            child->CollectAnimationEvents(events, weight * GetInputWeight(i));
    }
}
