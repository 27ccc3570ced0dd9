/*
 * Keeps an animation output, its resolved source and its target's list of bound outputs in step. A
 * change of source, port or target detaches the output, changes the field and attaches again,
 * because the place in the list is chosen from the source at attach time.
 */
#include "Runtime/Director/Animation/AnimationPlayableOutput.h"

namespace
{
void NoStageWork(const dynamic_array<PlayableOutput*>&) {}

PlayableOutputStageCallback s_PassBegin = &NoStageWork;
PlayableOutputStageCallback s_PassEnd = &NoStageWork;
} // namespace

void SetAnimatorStageCallbacks(PlayableOutputStageCallback passBegin, PlayableOutputStageCallback passEnd)
{
    // Null restores the empty callback, so stage entries can be called without a test.
    s_PassBegin = passBegin != nullptr ? passBegin : &NoStageWork;
    s_PassEnd = passEnd != nullptr ? passEnd : &NoStageWork;
}

void AnimationOutputTarget::AttachPlayableOutput(AnimationPlayableOutput& output)
{
    for (AnimationPlayableOutput* bound : m_BoundOutputs)
        if (bound == &output)
            return;
    Playable* source = ResolvePlayableHandle(output);
    // An output playing the controller goes to the front of the list; others keep their attach
    // order.
    if (m_ControllerPlayable != nullptr && source == m_ControllerPlayable)
        m_BoundOutputs.insert(m_BoundOutputs.begin(), &output);
    else
        m_BoundOutputs.push_back(&output);
    OnBoundOutputsChanged();
}

void AnimationOutputTarget::DetachPlayableOutput(AnimationPlayableOutput& output, bool forgetController)
{
    for (AnimationPlayableOutput** it = m_BoundOutputs.begin(); it != m_BoundOutputs.end(); ++it)
        if (*it == &output)
        {
            m_BoundOutputs.erase(it);
            // Compares the source the output still has, so callers must detach before they change
            // it.
            if (forgetController && m_ControllerPlayable != nullptr &&
                ResolvePlayableHandle(output) == m_ControllerPlayable)
                m_ControllerPlayable = nullptr;
            OnBoundOutputsChanged();
            return;
        }
}

void AnimationPlayableOutput::OnOutputDestroyed()
{
    if (m_Target != nullptr)
        m_Target->DetachPlayableOutput(*this);
}

void AnimationPlayableOutput::GetStageCallbacks(dynamic_array<StageCallbackEntry>& list)
{
    // Physics mode uses stages 0 and 1, other modes and a missing target 3 and 4.
    const bool physics = m_Target != nullptr && m_Target->GetUpdateMode() == kAnimatorUpdateAnimatePhysics;
    AppendStageCallback(list, StageCallbackEntry{s_PassBegin, physics ? 0 : 3});
    AppendStageCallback(list, StageCallbackEntry{s_PassEnd, physics ? 1 : 4});
}

bool AnimationPlayableOutput::SetSourcePlayable(Playable* node)
{
    if (m_Target != nullptr)
        m_Target->DetachPlayableOutput(*this);
    const bool accepted = PlayableOutput::SetSourcePlayable(node);
    // Attaches even when the node was refused, since the output has already left the list.
    AttachToTarget();
    return accepted;
}

void AnimationPlayableOutput::OnTargetDestroyed(void* object)
{
    // SetTarget still calls the old target to detach, so this must run before that object is gone.
    if (object != nullptr && object == m_Target)
        SetTarget(nullptr);
}

void AnimationPlayableOutput::SetSourceOutputPort(int32_t port)
{
    // The source stays the same, so the target keeps its controller; forgetting it would send the
    // output to the back on attaching.
    if (m_Target != nullptr)
        m_Target->DetachPlayableOutput(*this, false);
    PlayableOutput::SetSourceOutputPort(port);
    AttachToTarget();
}

void AnimationPlayableOutput::OnTopologyChanged()
{
    ResolveSource();
    if (m_Target != nullptr)
        m_Target->OnPlayableOutputSourceChanged(*this, m_SourceOutputPort);
}

void AnimationPlayableOutput::SetTarget(AnimationOutputTarget* target)
{
    if (m_Target != nullptr)
        m_Target->DetachPlayableOutput(*this);
    m_Target = target;
    AttachToTarget();
}

void AnimationPlayableOutput::AttachToTarget()
{
    ResolveSource();
    if (m_Target != nullptr)
        m_Target->AttachPlayableOutput(*this);
}

void AnimationPlayableOutput::ResolveSource()
{
    Playable* source = ResolvePlayableHandle(*this);
    // A null source also ends here and resolves to null.
    if (source == nullptr || source->GetTypeTag() == kAnimationPlayableOutputType)
    {
        m_ResolvedSource = static_cast<AnimationPlayable*>(source);
        return;
    }
    // A negative port reads as 0, so -1 looks behind the first input.
    m_ResolvedSource = FindAnimationInput(*source, m_SourceOutputPort < 0 ? 0 : m_SourceOutputPort);
}
