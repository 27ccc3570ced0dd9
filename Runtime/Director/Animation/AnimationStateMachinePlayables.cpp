/*
 * Builds the inputs of a controller layer once and then reuses them, rewiring ports instead of
 * creating playables when states change. For a state, BindState hands out the clips, WeighState
 * sets their weights and SetStateTime their times, while SetStateWeights blends the two states.
 * Binding has to come before weighing, because the bound count limits which leaves get a weight.
 * m_FrozenPosePort tells which port holds the pose, and so which ports may be cast to a blend
 * tree: 2 in normal play, 0 while a frozen pose is the source.
 */
#include "Runtime/Director/Animation/AnimationStateMachinePlayables.h"

#include "Runtime/Animation/AnimationClip.h"

void AnimationBlendTreePlayable::CreateBlendTreeClips(PlayableGraph* graph, int32_t clipCount)
{
    SetInputCount(clipCount);
    for (int32_t i = 0; i < clipCount; ++i)
    {
        AnimationClipPlayable* clip = CreateAnimationPlayable<AnimationClipPlayable>(graph);
        ConnectAnimationPlayables(clip, this, 0, i);
        SetInputWeight(i, 0);
    }
    AnimationPosePlayable* pose = CreateAnimationPlayable<AnimationPosePlayable>(graph);
    // Port -1 puts the pose after the clips: with 3 clips, they take ports 0 to 2 and the pose
    // port 3.
    ConnectAnimationPlayables(pose, this, 0, -1);
    SetInputWeight(GetInputCount() - 1, 0);
}

// The range leaves out the last port, where the pose sits and this cast would be wrong.
AnimationClipPlayable* AnimationBlendTreePlayable::GetClipInput(int32_t index) const
{
    if (index < 0 || index >= GetClipInputCount())
        return nullptr;
    return static_cast<AnimationClipPlayable*>(FindAnimationInput(*this, index));
}

AnimationPosePlayable* AnimationBlendTreePlayable::GetPoseInput() const
{
    return GetInputCount() > 0 ? static_cast<AnimationPosePlayable*>(FindAnimationInput(*this, GetInputCount() - 1))
                               : nullptr;
}

// Hands the tree's leaves to the clip inputs in node order, which is the numbering
// ApplyBlendTreeWeights relies on. For nodes parent, leaf A, leaf B, A goes to input 0 and B to
// input 1. Leaves beyond the last clip input are dropped.
void AnimationBlendTreePlayable::BindBlendTreeClips(const BlendTreeConstant* tree, const StateConstant& state,
                                                    const ControllerClipTable& clips)
{
    int32_t used = 0;
    if (tree != nullptr)
        for (const OffsetPtr<BlendTreeNodeConstant>& entry : tree->m_NodeArray)
        {
            const BlendTreeNodeConstant* node = entry.Get();
            if (node == nullptr || !node->m_ChildIndices.empty() || !node->IsLeaf())
                continue;
            AnimationClipPlayable* input = GetClipInput(used);
            if (input == nullptr)
                break;
            // A clip index outside the table gives a null clip but still uses up the input, so the
            // leaves after it keep their numbers.
            input->SetClip(node->m_ClipID < clips.count ? clips.clips[node->m_ClipID] : nullptr);
            AnimatorStateInfo& info = input->m_StateInfo;
            info.nameID = state.m_NameID;
            info.pathID = state.m_PathID;
            info.fullPathID = state.m_FullPathID;
            info.tagID = state.m_TagID;
            info.loop = state.m_Loop ? 1 : 0;
            ++used;
        }
    m_BoundClipCount = used;
    // Clears clips left by an earlier state that had more leaves.
    for (int32_t i = used; i < GetClipInputCount(); ++i)
        if (AnimationClipPlayable* input = GetClipInput(i))
            input->SetClip(nullptr);
    m_FootIK = state.m_IKOnFeet;
    m_WriteDefaults = state.m_WriteDefaultValues;
    m_StateSpeed = state.m_Speed;
}

// Passes the state's time on to the clip inputs that have a clip and a nonzero weight. The others
// keep their old times, so weights must be set first. A negative weight gets its time but does not
// count for the result.
bool AnimationBlendTreePlayable::SetBlendTreeTime(float duration, float speedModifier, bool parameterDriven,
                                                  float time, float normalizedTime, float previousNormalizedTime)
{
    bool weighted = false;
    for (int32_t i = 0; i < GetClipInputCount(); ++i)
    {
        AnimationClipPlayable* input = GetClipInput(i);
        const float weight = GetInputWeight(i);
        if (input == nullptr || weight == 0 || input->GetClip() == nullptr)
            continue;
        weighted = weighted || weight > 0;
        const ClipMuscleConstant* muscle = input->GetClip()->GetMuscleClipIfBuilt();
        // A clip without built muscle data counts as length 0, which puts its time at 0.
        const float length = muscle != nullptr ? muscle->m_StopTime - muscle->m_StartTime : 0;
        input->m_FootIK = m_FootIK;
        // Keeps the last two parameter-driven times, with -1 in both when time runs freely.
        // Starting from -1 and -1, two steps at 0.2 give -1 and 0.2, then 0.2 and 0.2; further
        // steps at 0.2 change nothing.
        if (!parameterDriven)
            input->m_PinnedNormalizedTimes[0] = input->m_PinnedNormalizedTimes[1] = -1;
        else if (input->m_PinnedNormalizedTimes[0] != time)
        {
            input->m_PinnedNormalizedTimes[0] = input->m_PinnedNormalizedTimes[1];
            input->m_PinnedNormalizedTimes[1] = time;
        }
        // Normalized time is scaled by the clip's own length: a clip from 1 s to 3 s at 0.25 gets
        // 0.5 s, counted from its start.
        input->SetTime(static_cast<double>(length) * time);
        input->m_PreviousTime = length * previousNormalizedTime;
        input->m_StateMachineLink = m_StateMachineLink;
        input->m_WriteDefaults = m_WriteDefaults;
        input->m_StateInfo.normalizedTime = normalizedTime;
        // This is the duration of the state, not the length of this clip.
        input->m_StateInfo.length = duration;
        input->m_StateInfo.speed = m_StateSpeed;
        input->m_StateInfo.speedMultiplier = speedModifier;
    }
    return weighted;
}

void AnimationBlendTreePlayable::SetDefaultValuesInput(bool on)
{
    const int32_t last = GetInputCount() - 1;
    if (last < 0)
        return;
    SetInputWeight(last, on ? 1.0f : 0.0f);
    // Each switch-on asks for a new capture, so the pose is refreshed from the next usable output.
    // Switching off leaves a pending request as it is.
    if (on)
        if (AnimationPosePlayable* pose = GetPoseInput())
            pose->m_CaptureRequested = true;
}

void AnimationBlendTreePlayable::ClearClipWeights()
{
    for (int32_t i = 0; i < GetClipInputCount(); ++i)
        SetInputWeight(i, 0);
}

void AnimationBlendTreePlayable::RemoveClips()
{
    for (int32_t i = 0; i < GetClipInputCount(); ++i)
    {
        SetInputWeight(i, 0);
        if (AnimationClipPlayable* input = GetClipInput(i))
            input->SetClip(nullptr);
    }
    // With a count of 0, ApplyBlendTreeWeights stops at its first leaf until clips are bound
    // again.
    m_BoundClipCount = 0;
}

// The pose input is not looked at, so default values alone do not count as motion.
bool AnimationBlendTreePlayable::HasWeightedClip() const
{
    for (int32_t i = 0; i < GetClipInputCount(); ++i)
        if (GetInputWeight(i) > 0)
            return true;
    return false;
}

void AnimationBlendTreePlayable::ApplyBlendTreeWeights(const BlendTreeConstant& tree, const StateConstant& state,
                                                       const BlendTreeInput& input, BlendTreeOutput& output,
                                                       BlendTreeWorkspace& workspace, const BlendTreeClipTable& clips,
                                                       bool mirror, float cycleOffset)
{
    WeighBlendTree(tree, input, output, workspace, clips);
    for (uint32_t i = 0; i < output.slotCount; ++i)
    {
        const BlendTreeLeafWeight& leaf = output.leaves[i];
        // The first slot without a valid leaf or clip, or past the bound clips, ends the loop.
        // Inputs not reached keep their weights, which is why WeighState clears them beforehand.
        if (leaf.leafOrdinal < 0 || leaf.clipIndex < 0 || leaf.leafOrdinal >= m_BoundClipCount)
            break;
        AnimationClipPlayable* clip = GetClipInput(leaf.leafOrdinal);
        // A leaf whose input is missing ends the loop.
        if (clip == nullptr)
            break;
        SetInputWeight(leaf.leafOrdinal, leaf.weight);
        clip->m_TimeScale = state.m_Speed * leaf.timeScale;
        // The two mirror flags cancel out: a mirrored leaf in a mirrored state plays unmirrored.
        clip->m_Mirror = leaf.mirror != mirror;
        // A mirrored state shifts its clips by half a cycle: leaf offset 0.1 and state offset 0.2
        // give 0.8. The sum is not wrapped here.
        clip->m_CycleOffset = (mirror ? 0.5f : 0.0f) + leaf.cycleOffset + cycleOffset;
    }
}

void AnimationStateMachineMixerPlayable::CreateStateInputs(PlayableGraph* graph, int32_t clipCount,
                                                           const ControllerClipTable& clips)
{
    // The table refers to the clip array by pointer, so the array must outlive its use by
    // BindState.
    m_Clips = clips;
    SetInputCount(3);
    for (int32_t port = 0; port < 2; ++port)
    {
        AnimationBlendTreePlayable* tree = CreateAnimationPlayable<AnimationBlendTreePlayable>(graph);
        tree->CreateBlendTreeClips(graph, clipCount);
        ConnectAnimationPlayables(tree, this, 0, port);
    }
    ConnectAnimationPlayables(CreateAnimationPlayable<AnimationPosePlayable>(graph), this, 0, 2);
    SetInputWeight(0, 1);
    SetInputWeight(1, 0);
    SetInputWeight(2, 0);
}

// The cast is right for port 0 only while no frozen pose sits there; BlendTreeOfSlot makes that
// test before calling.
AnimationBlendTreePlayable* AnimationStateMachineMixerPlayable::GetStateInput(bool current) const
{
    return static_cast<AnimationBlendTreePlayable*>(FindAnimationInput(*this, current ? 0 : 1));
}

// Callers take null as nothing to do, so binding, weights and times meant for a frozen source are
// dropped.
AnimationBlendTreePlayable* AnimationStateMachineMixerPlayable::BlendTreeOfSlot(StateSlot slot) const
{
    // While a frozen pose plays as the source, port 0 holds the pose.
    if (slot == kCurrentStateSlot && m_FrozenPosePort == 0)
        return nullptr;
    return GetStateInput(slot == kCurrentStateSlot);
}

// Makes the destination the current state by moving it from port 1 to port 0. In normal play the
// two trees swap. After a freeze the three inputs rotate: destination to 0, parked tree to 1, pose
// back to 2. Port 0 keeps its weight; SetStateWeights sets that.
void AnimationStateMachineMixerPlayable::CompleteTransition()
{
    // The inputs are fetched before the disconnects, since afterwards the ports no longer lead to
    // them.
    Playable* former0 = FindAnimationInput(*this, 0);
    Playable* former1 = FindAnimationInput(*this, 1);
    if (m_FrozenPosePort != 0)
    {
        Playable::DisconnectInputAndSource(this, 0);
        Playable::DisconnectInputAndSource(this, 1);
        ConnectAnimationPlayables(former1, this, 0, 0);
        ConnectAnimationPlayables(former0, this, 0, 1);
        // Port 1 now holds the former current tree, which is emptied for the next destination.
        if (AnimationBlendTreePlayable* spare = GetStateInput(false))
            spare->RemoveClips();
    }
    else
    {
        Playable* former2 = FindAnimationInput(*this, 2);
        Playable::DisconnectInputAndSource(this, 0);
        Playable::DisconnectInputAndSource(this, 1);
        Playable::DisconnectInputAndSource(this, 2);
        ConnectAnimationPlayables(former1, this, 0, 0);
        ConnectAnimationPlayables(former2, this, 0, 1);
        ConnectAnimationPlayables(former0, this, 0, 2);
        m_FrozenPosePort = 2;
        if (former0 != nullptr)
            static_cast<AnimationPosePlayable*>(former0)->m_FootIK = false;
    }
    SetInputWeight(1, 0);
    SetInputWeight(2, 0);
}

// Swaps the pose on port 2 with the current tree on port 0, leaving the destination on port 1. It
// expects the pose to be on port 2, which UpdateInterruption checks. It does not request a
// capture; FlagFrozenPoseActive does that.
void AnimationStateMachineMixerPlayable::FreezeCurrentState(bool ikOnFeet, bool sourceEmpty)
{
    m_SourceEmpty = sourceEmpty;
    Playable* pose = FindAnimationInput(*this, m_FrozenPosePort);
    Playable* current = FindAnimationInput(*this, 0);
    if (pose != nullptr)
        static_cast<AnimationPosePlayable*>(pose)->m_FootIK = ikOnFeet;
    Playable::DisconnectInputAndSource(this, 0);
    Playable::DisconnectInputAndSource(this, m_FrozenPosePort);
    ConnectAnimationPlayables(pose, this, 0, 0);
    ConnectAnimationPlayables(current, this, 0, 2);
    SetInputWeight(2, 0);
    // Changed last, because the lookup and disconnect above still need the old port.
    m_FrozenPosePort = 0;
}

// Acts only when the wanted state differs from the wiring, so repeated calls with the same flag do
// not swap the inputs back and forth.
void AnimationStateMachineMixerPlayable::UpdateInterruption(bool interrupted, bool ikOnFeet)
{
    if (!interrupted && m_FrozenPosePort == 0)
        CompleteTransition();
    else if (interrupted && m_FrozenPosePort != 0)
        FreezeCurrentState(ikOnFeet, false);
}

void AnimationStateMachineMixerPlayable::SetStateWeights(float current, float next)
{
    SetInputWeight(0, current);
    SetInputWeight(1, next);
}

void AnimationStateMachineMixerPlayable::BindState(StateSlot slot, const StateConstant& state,
                                                   const BlendTreeConstant* tree)
{
    if (AnimationBlendTreePlayable* blendTree = BlendTreeOfSlot(slot))
        blendTree->BindBlendTreeClips(tree, state, m_Clips);
}

void AnimationStateMachineMixerPlayable::WeighState(StateSlot slot, const StateConstant& state,
                                                    const BlendTreeConstant* tree, const BlendTreeInput& input,
                                                    BlendTreeOutput& output, BlendTreeWorkspace& workspace,
                                                    const BlendTreeClipTable& clips, bool mirror, float cycleOffset)
{
    AnimationBlendTreePlayable* blendTree = BlendTreeOfSlot(slot);
    if (blendTree == nullptr)
        return;
    // Cleared even without a tree, so the state then has no weighted clip.
    blendTree->ClearClipWeights();
    if (tree != nullptr)
        blendTree->ApplyBlendTreeWeights(*tree, state, input, output, workspace, clips, mirror, cycleOffset);
}

bool AnimationStateMachineMixerPlayable::SetStateTime(StateSlot slot, float duration, float speedModifier,
                                                      bool parameterDriven, float time, float normalizedTime,
                                                      float previousNormalizedTime, StateMachineMemory* link)
{
    AnimationBlendTreePlayable* blendTree = BlendTreeOfSlot(slot);
    if (blendTree == nullptr)
        return false;
    // Set first, because SetBlendTreeTime copies the link into the clips.
    blendTree->m_StateMachineLink = link;
    return blendTree->SetBlendTreeTime(duration, speedModifier, parameterDriven, time, normalizedTime,
                                       previousNormalizedTime);
}

void AnimationStateMachineMixerPlayable::SetDefaultValuesInput(StateSlot slot, bool on)
{
    if (AnimationBlendTreePlayable* blendTree = BlendTreeOfSlot(slot))
        blendTree->SetDefaultValuesInput(on);
}

bool AnimationStateMachineMixerPlayable::HasWeightedMotion(StateSlot slot) const
{
    // A frozen pose has no clip weights to inspect, so the answer is the one recorded at the
    // freeze.
    if (slot == kCurrentStateSlot && m_FrozenPosePort == 0)
        return !m_SourceEmpty;
    const AnimationBlendTreePlayable* blendTree = GetStateInput(slot == kCurrentStateSlot);
    return blendTree != nullptr && blendTree->HasWeightedClip();
}

void AnimationStateMachineMixerPlayable::FlagFrozenPoseActive()
{
    if (AnimationPlayable* pose = GetFrozenPoseInput())
        if (m_FrozenPosePort == 0)
            static_cast<AnimationPosePlayable*>(pose)->m_CaptureRequested = true;
}
