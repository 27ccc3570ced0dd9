#pragma once

// Layers of animation: each input is a layer with a weight, an override or
// additive mode, a body mask and a skeleton mask. Layers are evaluated in
// port order, each over what the layers below it produced, and blended onto
// the caller's output; a single override layer evaluates straight into it.

#include "Runtime/Director/Animation/AnimationPlayable.h"
#include "Runtime/Animation/humanoid/SkeletonPoseOps.h"

struct AnimationLayerRecord
{
    // A copy the layer mixer owns; null for none.
    SkeletonMaskCopy* skeletonMask = nullptr;
    HumanPoseMask bodyMask;
    float weight = 0;
    bool reserved = false;
    bool additive = false;
};

class AnimationLayerMixerPlayable : public AnimationPlayable
{
public:
    // The class of its managed values (the animation module's table).
    mrt::ClassInfo* GetScriptingClass() const override;
    AnimationLayerMixerPlayable();
    ~AnimationLayerMixerPlayable() override;

    void SetInputCount(int32_t count) override;
    bool ConnectInput(Playable* source, int32_t inputIndex, int32_t sourceOutputPort) override;
    void SetInputWeight(int32_t index, float weight) override;
    void Destroy() override;

    void ProcessRootMotion(const AnimationPlayableEvaluationConstant& constant,
                           const AnimationPlayableEvaluationInput& input, EvaluationOutputRef& output) override;
    void ProcessAnimation(const AnimationPlayableEvaluationConstant& constant,
                          const AnimationPlayableEvaluationInput& input, EvaluationOutputRef& output) override;
    void CollectAnimationEvents(dynamic_array<AnimationClipEventRange>& events, float weight) override;
    void AllocateBindings(const AnimationPlayableEvaluationConstant& constant) override;
    void DeallocateBindings() override;

    // Out-of-range indices are ignored.
    void SetLayerWeight(int32_t index, float weight);
    void SetLayerAdditive(int32_t index, bool additive);
    void SetLayerMasks(int32_t index, const HumanPoseMask& bodyMask, const SkeletonMaskElement* skeletonMask,
                       uint32_t skeletonMaskCount);
    const AnimationLayerRecord* GetLayerRecord(int32_t index) const;
    uint32_t GetLayerCount() const { return static_cast<uint32_t>(m_Layers.size()); }
    bool LayerIncludesRoot(int32_t index) const;
    const AnimationPlayableEvaluationOutput* GetLayerOutput(int32_t index) const;

private:
    void ResizeLayers();
    void FreeSkeletonMask(AnimationLayerRecord& record);
    void Layer(bool rootPass, const AnimationPlayableEvaluationConstant& constant,
               const AnimationPlayableEvaluationInput& input, EvaluationOutputRef& output);

    dynamic_array<AnimationPlayableEvaluationOutput*> m_LayerOutputs{kMemDynamicArray};
    dynamic_array<ValueArrayMask*> m_LayerMasks{kMemAnimation};
    ValueArray* m_LowerLayerValues = nullptr;
    dynamic_array<bool> m_IncludesRoot{kMemAnimation};
    dynamic_array<AnimationLayerRecord> m_Layers{kMemDynamicArray};
    // The layers' skeleton mask copies, labelled "Animation".
    rivorid::memory::HeapAllocator m_SkeletonMaskAllocator{kMemAnimation};
};
