#pragma once

// Replays a pose it captured from a layer's output: the frozen source of an
// interrupted transition, and the default values of a blend tree whose state
// does not write defaults.

#include "Runtime/Director/Animation/AnimationPlayable.h"

class AnimationPosePlayable : public AnimationPlayable
{
public:
    // The class of its managed values (the animation module's table).
    mrt::ClassInfo* GetScriptingClass() const override;
    AnimationPosePlayable() = default;
    ~AnimationPosePlayable() override;

    void ProcessRootMotion(const AnimationPlayableEvaluationConstant& constant,
                           const AnimationPlayableEvaluationInput& input, EvaluationOutputRef& output) override;
    void ProcessAnimation(const AnimationPlayableEvaluationConstant& constant,
                          const AnimationPlayableEvaluationInput& input, EvaluationOutputRef& output) override;
    void CapturePoses(const AnimationPlayableEvaluationConstant& constant,
                      const AnimationPlayableEvaluationOutput* output) override;
    void AllocateBindings(const AnimationPlayableEvaluationConstant& constant) override;
    void DeallocateBindings() override;

    const AnimationPlayableEvaluationOutput* GetCapturedPose() const { return m_CapturedPose; }

    bool m_CaptureRequested = false;
    bool m_Reserved = false;
    bool m_FootIK = false;

private:
    AnimationPlayableEvaluationOutput* m_CapturedPose = nullptr;
};
