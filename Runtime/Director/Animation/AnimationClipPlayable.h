#pragma once

// The leaf of an animation tree: plays one clip at the playable's time. The
// root-motion pass samples the clip at the previous and the current time for
// the frame's motion and the root; the animation pass writes every bound
// value from the current sample. Values the clip does not animate are left
// to the defaults (write defaults) or carried over from the lower layer. A
// clip with no compiled form, or one the animator bound no curves of, gives
// defaults (or the lower layer) and no motion.

#include "Runtime/Director/Animation/AnimationPlayable.h"
#include "Runtime/Animation/humanoid/ClipMotion.h"
#include "Runtime/Animation/kernels/ClipSampling.h"
#include "Runtime/BaseClasses/BaseObject.h"

struct StateMachineMemory;

// The clip's own sampling state, carved from the playable's block allocator
// at bind.
struct AnimationClipPlayableMemory
{
    const ClipMuscleConstant* muscleConstant = nullptr;
    // The bound form's curves and their count, to tell a rebuilt form from it.
    const Clip* boundCurves = nullptr;
    uint32_t boundSampleCount = 0;
    const ClipValueBindings* bindings = nullptr;
    StreamedClipCache* currentCache = nullptr;
    float* currentSample = nullptr;
    StreamedClipCache* rootCache = nullptr;
    float* rootSample = nullptr;
    // The clip's start, stop and reference values, for additive inputs and
    // blended loops.
    ValueArray* startValues = nullptr;
    ValueArray* stopValues = nullptr;
    ValueArray* referenceValues = nullptr;
    // Scratch of a generic avatar's root-motion chain.
    SkeletonPose* chainLocalPose = nullptr;
    SkeletonPose* chainGlobalPose = nullptr;
    // A humanoid clip's reference pose (additive inputs subtract it), made
    // at bind.
    HumanPose* referencePose = nullptr;
    // The humanoid motion kernel's transforms of the last root sample: [1]
    // is the root in motion space, where the pose stands.
    ClipMotionTransforms rootTransforms;
    float wrappedNormalizedTime = 0;
};

// What both passes derive from the playable's time.
struct ClipTimeInput
{
    float length = 0;
    float normalizedTime = 0;
    float previousNormalizedTime = 0;
};

class AnimationClipPlayable : public AnimationPlayable
{
public:
    // The class of its managed values (the animation module's table).
    mrt::ClassInfo* GetScriptingClass() const override;
    AnimationClipPlayable() = default;

    void SetTime(double time) override;
    void AdvanceTime(double delta) override;
    void* GetPlayedAsset() const override { return const_cast<AnimationClip*>(m_Clip); }

    void ProcessRootMotion(const AnimationPlayableEvaluationConstant& constant,
                           const AnimationPlayableEvaluationInput& input, EvaluationOutputRef& output) override;
    void ProcessAnimation(const AnimationPlayableEvaluationConstant& constant,
                          const AnimationPlayableEvaluationInput& input, EvaluationOutputRef& output) override;
    void CollectAnimationClips(dynamic_array<const AnimationClip*>& clips) override;
    void CollectAnimationEvents(dynamic_array<AnimationClipEventRange>& events, float weight) override;
    void CollectClipPlayables(dynamic_array<AnimationPlayable*>& playables) override;
    void AllocateBindings(const AnimationPlayableEvaluationConstant& constant) override;
    void DeallocateBindings() override;
    void SetPreviousEventWeight(float weight) override { m_PreviousEventWeight = weight; }

    // A different clip rebinds the playable.
    void SetClip(const AnimationClip* clip);
    const AnimationClip* GetClip() const { return m_Clip; }
    ClipTimeInput GetClipTimeInput() const;
    // The humanoid kernels' view of the playable's time.
    ClipInput GetHumanClipInput(const AnimationPlayableEvaluationInput& input) const;
    // The clip-local seconds a normalized time samples, with the whole loops
    // counted (looping clips only) and the wrapped normalized time.
    float SampleTimeOf(float normalizedTime, bool reverse, float& wrapped, float& cycles) const;
    const AnimationClipPlayableMemory& GetMemory() const { return m_Memory; }
    int32_t GetRootSampleCount() const { return m_RootSamples; }

    bool m_RootMotionDone = false;
    float m_PreviousTime = 0;
    float m_PreviousEventWeight = 0;
    float m_TimeScale = 1;
    bool m_Mirror = false;
    float m_CycleOffset = 0;
    bool m_WriteDefaults = true;
    float m_PinnedNormalizedTimes[2] = {-1, -1};
    const StateMachineMemory* m_StateMachineLink = nullptr;
    AnimatorStateInfo m_StateInfo;
    bool m_FootIK = true;
    bool m_HasMuscleCurves = false;
    bool m_HasRootCurves = false;
    bool m_RootCurvesBound = false;

private:
    // The gravity weight of this clip's motion: its "GravityWeight" curve
    // where it has one, else by its height setting (always 1 for a generic
    // avatar that names no motion bone).
    float GravityWeight(const AnimationPlayableEvaluationConstant& constant, const ClipMuscleConstant& muscle) const;
    void RootSample(const AnimationPlayableEvaluationConstant& constant, const AnimationPlayableEvaluationInput& input,
                    AnimationPlayableEvaluationOutput& output);
    // The request's target at its time, relative to the root now, into the
    // motion record (a human's clips only).
    void MatchTarget(const AnimationPlayableEvaluationConstant& constant, const AnimationPlayableEvaluationInput& input,
                     AnimationPlayableEvaluationOutput& output);
    void ReadClipDeltaValues(const AnimationPlayableEvaluationConstant& constant, const ValueArrayMask& mask);
    void WriteHumanPose(const ClipMuscleConstant& muscle, const AnimationPlayableEvaluationInput& input,
                        EvaluationOutputRef& output);
    const ClipMuscleConstant* ValidatedMuscleConstant();

    const AnimationClip* m_Clip = nullptr;
    // The clip's id: a clip destroyed while played is noticed by it (the
    // pointer alone may be reused).
    InstanceID m_ClipID = 0;
    AnimationClipPlayableMemory m_Memory;
    int32_t m_RootSamples = 0;
};
