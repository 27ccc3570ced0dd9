#pragma once

// The output of a playable graph that feeds an animator: it names the
// animator (its target), keeps the animation playable the animator evaluates
// (the source, after passing playables of other output types), and registers
// the animator's two stage callbacks by the animator's update mode.

#include "Runtime/Director/Animation/AnimationPlayable.h"
#include "Runtime/Director/Core/PlayableGraph.h"

class AnimationPlayableOutput;

// Update modes of an animator.
enum AnimatorUpdateMode : int32_t
{
    kAnimatorUpdateNormal = 0,
    kAnimatorUpdateAnimatePhysics = 1,
    kAnimatorUpdateUnscaledTime = 2,
};

// The animator's side of its outputs: the list of bound outputs, an output
// whose source is the animator's own controller playable first.
class AnimationOutputTarget
{
public:
    virtual ~AnimationOutputTarget() = default;
    virtual int32_t GetUpdateMode() const { return kAnimatorUpdateNormal; }
    virtual void OnPlayableOutputSourceChanged(AnimationPlayableOutput&, int32_t) {}
    // After an output joined or left the bound list.
    virtual void OnBoundOutputsChanged() {}

    void AttachPlayableOutput(AnimationPlayableOutput& output);
    // Forgets the controller playable when the output played it, unless the
    // output is only re-attached at once (a port change keeps its source).
    void DetachPlayableOutput(AnimationPlayableOutput& output, bool forgetController = true);

    void SetControllerPlayable(Playable* playable) { m_ControllerPlayable = playable; }
    Playable* GetControllerPlayable() const { return m_ControllerPlayable; }
    const dynamic_array<AnimationPlayableOutput*>& GetBoundOutputs() const { return m_BoundOutputs; }

private:
    dynamic_array<AnimationPlayableOutput*> m_BoundOutputs{kMemAnimation};
    Playable* m_ControllerPlayable = nullptr;
};

class AnimationPlayableOutput : public PlayableOutput
{
public:
    // The class of its managed values (the animation module's table).
    mrt::ClassInfo* GetScriptingClass() const override;
    AnimationPlayableOutput(uint32_t nameHash, PlayableGraph* graph) : PlayableOutput(nameHash, graph) {}

    void OnOutputDestroyed() override;
    int32_t GetAcceptedPlayableType() const override { return kAnimationPlayableOutputType; }
    void GetStageCallbacks(dynamic_array<StageCallbackEntry>& list) override;
    bool SetSourcePlayable(Playable* node) override;
    void OnTargetDestroyed(void* object) override;
    void SetSourceOutputPort(int32_t port) override;
    void OnTopologyChanged() override;

    AnimationOutputTarget* GetTarget() const { return m_Target; }
    void SetTarget(AnimationOutputTarget* target);
    void AttachToTarget();
    void ResolveSource();
    AnimationPlayable* GetResolvedSource() const { return m_ResolvedSource; }

private:
    AnimationOutputTarget* m_Target = nullptr;
    AnimationPlayable* m_ResolvedSource = nullptr;
};

// The animator's pass-begin and pass-end callbacks, which the animator
// installs; until then the stages call do-nothing ones.
void SetAnimatorStageCallbacks(PlayableOutputStageCallback passBegin, PlayableOutputStageCallback passEnd);
