#pragma once

// The weighted blend of a playable's inputs. Both passes run one mix: the
// inputs of weight above 0 that are not waiting out a start delay; a single
// one of weight exactly 1 evaluates straight into the caller's output, any
// other set is evaluated input by input into a scratch output, accumulated,
// and completed with the defaults over the summed weight.

#include "Runtime/Director/Animation/AnimationPlayable.h"

class AnimationMixerPlayable : public AnimationPlayable
{
public:
    // The class of its managed values (the animation module's table).
    mrt::ClassInfo* GetScriptingClass() const override;
    AnimationMixerPlayable();
    ~AnimationMixerPlayable() override;

    bool ConnectInput(Playable* source, int32_t inputIndex, int32_t sourceOutputPort) override;
    void ProcessRootMotion(const AnimationPlayableEvaluationConstant& constant,
                           const AnimationPlayableEvaluationInput& input, EvaluationOutputRef& output) override;
    void ProcessAnimation(const AnimationPlayableEvaluationConstant& constant,
                          const AnimationPlayableEvaluationInput& input, EvaluationOutputRef& output) override;
    void AllocateBindings(const AnimationPlayableEvaluationConstant& constant) override;
    void DeallocateBindings() override;

    uint32_t GetActiveInputCount() const { return static_cast<uint32_t>(m_ActiveInputs.size()); }

protected:
    void CollectActiveInputs();

    ValueArrayWeight* m_WeightAccumulator = nullptr;
    ValueArrayMask* m_ScratchMask = nullptr;
    AnimationPlayableEvaluationOutput* m_ScratchOutput = nullptr;
    const ValueArrayConstant* m_BoundValues = nullptr;
    dynamic_array<float> m_ActiveWeights;
    dynamic_array<AnimationPlayable*> m_ActiveInputs;
};
