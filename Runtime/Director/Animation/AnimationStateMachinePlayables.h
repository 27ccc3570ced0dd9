#pragma once

// The two mixers of a controller layer's sub-graph. A blend tree playable
// holds the clip playables of one state's blend tree and a pose playable
// (the default values) as its last input. A state machine mixer has three
// ports: the current state's blend tree (0), the destination's (1) and the
// spare (2: a pose, or a blend tree while a frozen pose plays as the source);
// the state machine step drives it through StateMachineMotionSet.

#include "Runtime/Director/Animation/AnimationClipPlayable.h"
#include "Runtime/Director/Animation/AnimationMixerPlayable.h"
#include "Runtime/Director/Animation/AnimationPosePlayable.h"
#include "Runtime/Animation/kernels/StateMachineStep.h"

// The controller's clips by position, as blend tree leaves name them.
struct ControllerClipTable
{
    const AnimationClip* const* clips = nullptr;
    uint32_t count = 0;
    BlendTreeClipTable constants;
};

class AnimationBlendTreePlayable : public AnimationMixerPlayable
{
public:
    AnimationBlendTreePlayable() = default;

    // n clip playables on ports 0..n-1 and the pose last, all of weight 0.
    void CreateBlendTreeClips(PlayableGraph* graph, int32_t clipCount);
    void BindBlendTreeClips(const BlendTreeConstant* tree, const StateConstant& state, const ControllerClipTable& clips);
    // True when any clip input has weight.
    bool SetBlendTreeTime(float duration, float speedModifier, bool parameterDriven, float time, float normalizedTime,
                          float previousNormalizedTime);
    void SetDefaultValuesInput(bool on);
    void ApplyBlendTreeWeights(const BlendTreeConstant& tree, const StateConstant& state, const BlendTreeInput& input,
                               BlendTreeOutput& output, BlendTreeWorkspace& workspace,
                               const BlendTreeClipTable& clips, bool mirror, float cycleOffset);
    void ClearClipWeights();
    // Weight 0 on every clip input and no clips.
    void RemoveClips();
    bool HasWeightedClip() const;

    AnimationClipPlayable* GetClipInput(int32_t index) const;
    AnimationPosePlayable* GetPoseInput() const;
    int32_t GetClipInputCount() const { return GetInputCount() > 0 ? GetInputCount() - 1 : 0; }

    bool m_FootIK = false;
    bool m_WriteDefaults = false;
    float m_StateSpeed = 1;
    int32_t m_BoundClipCount = 0;
    StateMachineMemory* m_StateMachineLink = nullptr;
};

class AnimationStateMachineMixerPlayable : public AnimationMixerPlayable, public StateMachineMotionSet
{
public:
    AnimationStateMachineMixerPlayable() = default;

    // Two blend trees of clipCount clips each and the spare pose.
    void CreateStateInputs(PlayableGraph* graph, int32_t clipCount, const ControllerClipTable& clips);

    AnimationBlendTreePlayable* GetStateInput(bool current) const;
    AnimationPlayable* GetFrozenPoseInput() const { return FindAnimationInput(*this, m_FrozenPosePort); }
    void CompleteTransition();
    void FreezeCurrentState(bool ikOnFeet, bool sourceEmpty) override;
    void UpdateInterruption(bool interrupted, bool ikOnFeet);
    int32_t GetFrozenPosePort() const { return m_FrozenPosePort; }
    bool IsSourceEmpty() const { return m_SourceEmpty; }

    void SetStateWeights(float current, float next) override;
    void BindState(StateSlot slot, const StateConstant& state, const BlendTreeConstant* tree) override;
    void WeighState(StateSlot slot, const StateConstant& state, const BlendTreeConstant* tree,
                    const BlendTreeInput& input, BlendTreeOutput& output, BlendTreeWorkspace& workspace,
                    const BlendTreeClipTable& clips, bool mirror, float cycleOffset) override;
    bool SetStateTime(StateSlot slot, float duration, float speedModifier, bool parameterDriven, float time,
                      float normalizedTime, float previousNormalizedTime, StateMachineMemory* link) override;
    void SetDefaultValuesInput(StateSlot slot, bool on) override;
    bool HasWeightedMotion(StateSlot slot) const override;
    void FlagFrozenPoseActive() override;
    void Reset() override { CompleteTransition(); }

private:
    AnimationBlendTreePlayable* BlendTreeOfSlot(StateSlot slot) const;

    int32_t m_FrozenPosePort = 2;
    bool m_SourceEmpty = false;
    ControllerClipTable m_Clips;
};
