/*
 * Runs the animator's evaluation over trees of animation playables and keeps each tree's bindings
 * current. The base class forwards a pass or a collection to its animation inputs in port order,
 * so a node that overrides nothing hands the same records down to its children. Rebinding is
 * driven by flags: one on the marked node and one on its root, both tested on a source before a
 * pass runs over it. For each bound source the order is rebind, capture if requested, reset the
 * target, run the pass, then blend into the animator's output unless the source wrote there
 * directly.
 */
#include "Runtime/Director/Animation/AnimationPlayable.h"

#include "Runtime/Animation/humanoid/HumanPoseOps.h"

namespace
{
// The animation inputs of a playable in port order, as every default
// recursion visits them.
template<class Visit>
void ForEachAnimationInput(const Playable& playable, Visit&& visit)
{
    const int32_t count = playable.GetInputCount();
    for (int32_t port = 0; port < count; ++port)
        if (AnimationPlayable* input = FindAnimationInput(playable, port))
            visit(*input, port);
}
} // namespace

TransformSlots AnimationPlayableEvaluationConstant::RootSlots() const
{
    TransformSlots slots;
    // Without a values description the slots keep their defaults, and no index is looked up.
    if (values == nullptr)
        return slots;
    slots.position = ValueSlotOf(*values, root.position);
    slots.rotation = ValueSlotOf(*values, root.rotation);
    slots.scale = ValueSlotOf(*values, root.scale);
    return slots;
}

AnimationPlayableEvaluationOutput* CreateEvaluationOutput(const ValueArrayConstant* values, bool humanoid,
                                                          bool noSecondPose, RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(AnimationPlayableEvaluationOutput), alignof(AnimationPlayableEvaluationOutput));
    if (memory == nullptr)
        return nullptr;
    AnimationPlayableEvaluationOutput* output = new (memory) AnimationPlayableEvaluationOutput();
    RootMotionOutputInit(output->motion);
    output->values = CreateValueArray(values, allocator);
    output->mask = CreateValueArrayMask(values, allocator);
    bool complete = output->values != nullptr && output->mask != nullptr;
    if (complete && humanoid)
    {
        const int poses = noSecondPose ? 1 : 2;
        for (int i = 0; i < poses && complete; ++i)
        {
            void* pose = allocator.Allocate(sizeof(HumanPose), alignof(HumanPose));
            complete = pose != nullptr;
            if (complete)
            {
                HumanPose* made = new (pose) HumanPose();
                HumanPoseInit(*made);
                (i == 0 ? output->humanPose : output->secondHumanPose) = made;
            }
        }
    }
    // Pieces that were not made are still null, and the destroy function tests each pointer, so it
    // can take back an output that stopped at any step.
    if (!complete)
    {
        DestroyEvaluationOutput(output, allocator);
        return nullptr;
    }
    return output;
}

// Accepts null and partly built outputs. The allocator must be the one the output was created
// with, and the record itself goes last because it holds the pointers to the rest.
void DestroyEvaluationOutput(AnimationPlayableEvaluationOutput* output, RuntimeBaseAllocator& allocator)
{
    if (output == nullptr)
        return;
    if (output->secondHumanPose != nullptr)
        allocator.Deallocate(output->secondHumanPose);
    if (output->humanPose != nullptr)
        allocator.Deallocate(output->humanPose);
    if (output->mask != nullptr)
        DestroyValueArrayMask(output->mask, allocator);
    if (output->values != nullptr)
        DestroyValueArray(output->values, allocator);
    output->~AnimationPlayableEvaluationOutput();
    allocator.Deallocate(output);
}

// Overwrites the mask pointer without releasing an earlier one, so pair each call with
// DestroyEvaluationInputMasks. On failure the mask is null and the destroy call does nothing.
bool CreateEvaluationInputMasks(const ValueArrayConstant* values, AnimationPlayableEvaluationInput& input,
                                RuntimeBaseAllocator& allocator)
{
    input.valueMask = CreateValueArrayMask(values, allocator);
    input.bodyMask = HumanPoseMask();
    return input.valueMask != nullptr;
}

void DestroyEvaluationInputMasks(AnimationPlayableEvaluationInput& input, RuntimeBaseAllocator& allocator)
{
    // The field is const, but the mask was made as a mutable one, so the cast restores its own
    // type. The input must own the mask: a borrowed pointer would be freed here.
    if (input.valueMask != nullptr)
        DestroyValueArrayMask(const_cast<ValueArrayMask*>(input.valueMask), allocator);
    // Cleared so that a second call finds nothing to free.
    input.valueMask = nullptr;
}

AnimationPlayable::AnimationPlayable(int32_t outputType)
    : Playable(outputType), m_HeapAllocator(kMemAnimation), m_BlockAllocator(0, kMemAnimation)
{
}

AnimationPlayable::~AnimationPlayable()
{
    // The engine's reference table is not reached from here yet; the id is
    // dropped with the playable.
    m_RegisteredReference = 0;
    m_BlockAllocator.Reset();
}

void AnimationPlayable::Destroy()
{
    // Bindings go first, while the virtual call still reaches a derived override; made from this
    // class's destructor it would stop at the base version.
    DeallocateBindings();
    Playable::Destroy();
}

bool AnimationPlayable::ConnectInput(Playable* source, int32_t inputIndex, int32_t sourceOutputPort)
{
    const bool connected = Playable::ConnectInput(source, inputIndex, sourceOutputPort);
    // Set even when the base refuses the connection, so the result of the call does not tell
    // whether the flag was raised.
    m_ConnectionsChanged = true;
    return connected;
}

void AnimationPlayable::DisconnectOutput(int32_t outputPort)
{
    Playable::DisconnectOutput(outputPort);
    m_ConnectionsChanged = true;
}

// Binds this node alone: it neither releases earlier bindings nor visits the inputs, unlike
// RebindIfNeeded.
void AnimationPlayable::PrepareBindings(const AnimationPlayableEvaluationConstant& constant)
{
    AllocateBindings(constant);
}

// The inputs share one output record and run in port order, so with two inputs the second works on
// what the first left. Input weights are not applied here; a node that mixes has to override this.
void AnimationPlayable::ProcessRootMotion(const AnimationPlayableEvaluationConstant& constant,
                                          const AnimationPlayableEvaluationInput& input, EvaluationOutputRef& output)
{
    ForEachAnimationInput(*this, [&](AnimationPlayable& child, int32_t) { child.ProcessRootMotion(constant, input, output); });
}

void AnimationPlayable::ProcessAnimation(const AnimationPlayableEvaluationConstant& constant,
                                         const AnimationPlayableEvaluationInput& input, EvaluationOutputRef& output)
{
    ForEachAnimationInput(*this, [&](AnimationPlayable& child, int32_t) { child.ProcessAnimation(constant, input, output); });
}

void AnimationPlayable::CollectAnimationClips(dynamic_array<const AnimationClip*>& clips)
{
    ForEachAnimationInput(*this, [&](AnimationPlayable& child, int32_t) { child.CollectAnimationClips(clips); });
}

void AnimationPlayable::CapturePoses(const AnimationPlayableEvaluationConstant& constant,
                                     const AnimationPlayableEvaluationOutput* output)
{
    // Capturing acknowledges the connection changes. The recursion clears the flag on the inputs
    // too, so HasConnectionChanges reports later changes.
    m_ConnectionsChanged = false;
    ForEachAnimationInput(*this, [&](AnimationPlayable& child, int32_t) { child.CapturePoses(constant, output); });
}

void AnimationPlayable::CollectAnimationEvents(dynamic_array<AnimationClipEventRange>& events, float weight)
{
    ForEachAnimationInput(*this, [&](AnimationPlayable& child, int32_t port) {
        // Weights multiply down the tree: a node reached with 0.5 whose port weighs 0.4 passes 0.2
        // to that child. The port is this node's own, so weights inside playables passed through
        // on the way do not count.
        child.CollectAnimationEvents(events, weight * GetInputWeight(port));
    });
}

void AnimationPlayable::CollectControllerPlayables(dynamic_array<AnimationPlayable*>& playables)
{
    ForEachAnimationInput(*this, [&](AnimationPlayable& child, int32_t) { child.CollectControllerPlayables(playables); });
}

void AnimationPlayable::CollectClipPlayables(dynamic_array<AnimationPlayable*>& playables)
{
    ForEachAnimationInput(*this, [&](AnimationPlayable& child, int32_t) { child.CollectClipPlayables(playables); });
}

// The base has no data to bind and just records the state. An override must leave the same two
// flags behind, or RebindIfNeeded binds the node again at each visit.
void AnimationPlayable::AllocateBindings(const AnimationPlayableEvaluationConstant&)
{
    m_BindingsAllocated = true;
    m_NeedsRebind = false;
}

void AnimationPlayable::DeallocateBindings()
{
    m_BindingsAllocated = false;
}

bool AnimationPlayable::HasConnectionChanges() const
{
    if (m_ConnectionsChanged)
        return true;
    bool changed = false;
    // The visit has no early exit, but once a change is found the short circuit keeps the
    // remaining inputs from being searched.
    ForEachAnimationInput(*this, [&](AnimationPlayable& child, int32_t) { changed = changed || child.HasConnectionChanges(); });
    return changed;
}

AnimationPlayable* FindAnimationInput(const Playable& playable, int32_t port)
{
    const Playable* node = &playable;
    // Each step goes one level down, and the graph refuses cycles, so the
    // walk ends; the bound keeps a damaged graph from holding it.
    for (int32_t depth = 0; depth < 1 << 16; ++depth)
    {
        // Checked at each level, because the port carried down from a connection may lie past the
        // inputs of the next node.
        if (port < 0 || port >= node->GetInputCount())
            return nullptr;
        const PlayableInput& input = node->GetInput(port);
        if (input.source == nullptr)
            return nullptr;
        if (input.source->GetTypeTag() == kAnimationPlayableOutputType)
            return static_cast<AnimationPlayable*>(input.source);
        // An output port of a passed-through playable leads to its input of the same number: a
        // connection from its output 2 continues at its input 2.
        node = input.source;
        port = input.sourceOutputPort;
    }
    return nullptr;
}

// Climbs through output 0 while the next playable has the wanted type and returns the last one
// reached. A node with more than one output has no single root and gives null. An unconnected node
// counts as its own root if its type matches.
Playable* FindRootPlayable(Playable* playable, int32_t outputType)
{
    while (playable != nullptr)
    {
        if (playable->GetOutputCount() > 1)
            return nullptr;
        Playable* up = playable->GetOutputCount() == 1 ? playable->GetOutput(0) : nullptr;
        if (up == nullptr)
            return playable->GetTypeTag() == outputType ? playable : nullptr;
        if (up->GetTypeTag() != outputType)
            return playable;
        playable = up;
    }
    return nullptr;
}

// Flags the node for its own rebind and the root so that the next evaluation walks down to it.
// When the node is its own root, its own flag is enough.
void MarkNeedsRebind(AnimationPlayable& playable)
{
    playable.m_NeedsRebind = true;
    Playable* root = FindRootPlayable(&playable, kAnimationPlayableOutputType);
    // A root other than the start passed the type test during the climb, which makes the cast
    // valid.
    if (root != nullptr && root != &playable)
        static_cast<AnimationPlayable*>(root)->m_SubtreeNeedsRebind = true;
}

bool ConnectAnimationPlayables(Playable* source, Playable* destination, int32_t sourcePort, int32_t destinationPort)
{
    const bool connected = Playable::Connect(source, destination, sourcePort, destinationPort);
    // The flag is cleared, not restored, so a change that either end carried before this call is
    // forgotten as well, also when the connection is refused.
    if (source != nullptr && source->GetTypeTag() == kAnimationPlayableOutputType)
        static_cast<AnimationPlayable*>(source)->m_ConnectionsChanged = false;
    if (destination != nullptr && destination->GetTypeTag() == kAnimationPlayableOutputType)
        static_cast<AnimationPlayable*>(destination)->m_ConnectionsChanged = false;
    return connected;
}

void RebindIfNeeded(AnimationPlayable& playable, const AnimationPlayableEvaluationConstant& constant)
{
    if (playable.m_NeedsRebind || !playable.m_BindingsAllocated)
    {
        // Runs for a node that was never bound too, so an override of DeallocateBindings must cope
        // with having nothing to release.
        playable.DeallocateBindings();
        playable.AllocateBindings(constant);
    }
    // Goes down whatever this node's flags say, since a marked node may sit below ones that are up
    // to date.
    ForEachAnimationInput(playable, [&](AnimationPlayable& child, int32_t) { RebindIfNeeded(child, constant); });
    playable.m_SubtreeNeedsRebind = false;
}

// Matches CreateAnimationPlayable: the object was placed in kMemDirector memory, so the virtual
// destructor is called by hand before the memory is freed under that label.
void DestroyAnimationPlayable(AnimationPlayable* playable)
{
    if (playable == nullptr)
        return;
    playable->~AnimationPlayable();
    FreeWithLabel(playable, kMemDirector);
}

namespace
{
void PrepareOutputForPass(AnimationEvaluationPass pass, const AnimationPlayableEvaluationConstant& constant,
                   AnimationPlayableEvaluationOutput& target)
{
    // The values stay as they were; just their mask is cleared, so the blend takes what this pass
    // marks as written.
    if (target.mask != nullptr)
        FillValueArrayMask(*target.mask, false);
    // Each pass resets its own result. With a direct target both passes write to the animator's
    // output, and the pose pass must not wipe the motion found earlier.
    if (pass == kRootMotionPass)
    {
        RootMotionOutputInit(target.motion);
        target.hasMotion = false;
    }
    else if (constant.humanoid && target.humanPose != nullptr)
        HumanPoseReset(*target.humanPose);
}

void BlendTargetInto(AnimationEvaluationPass pass, const AnimationPlayableEvaluationConstant& constant,
                     const AnimationPlayableEvaluationOutput& from, AnimationPlayableEvaluationOutput& into, float weight)
{
    if (from.values != nullptr && into.values != nullptr && from.mask != nullptr && into.mask != nullptr)
        BlendValueArrayLayer(*into.values, *from.values, *from.mask, false, *into.values, *into.mask, weight);
    if (pass == kRootMotionPass)
    {
        RootMotionOutputBlend(into.motion, from.motion, constant.humanoid, GetFullHumanPoseMask(), weight);
        // Kept once set, so a later source without motion does not hide an earlier one's.
        into.hasMotion = into.hasMotion || from.hasMotion;
    }
    else if (constant.humanoid && from.humanPose != nullptr && into.humanPose != nullptr)
        HumanPoseBlendMasked(*into.humanPose, *from.humanPose, GetFullHumanPoseMask(), weight);
}
} // namespace

EvaluationOutputRef EvaluateBoundAnimationOutputs(AnimationEvaluationPass pass, const BoundAnimationOutput* outputs, uint32_t count,
                                   const AnimationPlayableEvaluationConstant& constant,
                                   const AnimationPlayableEvaluationInput& input,
                                   AnimationPlayableEvaluationOutput& animatorOutput, RuntimeBaseAllocator& allocator)
{
    EvaluationOutputRef reported;
    // The count is tested first, so an empty list is never read. A single output of weight 0.5
    // still takes the blended path.
    const bool direct = count == 1 && outputs[0].weight == 1.0f;
    AnimationPlayableEvaluationOutput* temporary = nullptr;
    if (!direct && count > 0)
    {
        temporary = CreateEvaluationOutput(constant.values, constant.humanoid, constant.noSecondPose, allocator);
        // Nothing has been rebound or evaluated at this point, so the caller gets default flags
        // and an untouched output.
        if (temporary == nullptr)
            return reported;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        AnimationPlayable* source = outputs[i].source;
        if (source == nullptr)
            continue;
        if (source->m_NeedsRebind || source->m_SubtreeNeedsRebind || !source->m_BindingsAllocated)
            RebindIfNeeded(*source, constant);
        // The request flag is not cleared here, so the capture repeats on each root-motion pass
        // while it stays set.
        if (pass == kRootMotionPass && source->m_PoseCaptureRequested)
            source->CapturePoses(constant, nullptr);

        AnimationPlayableEvaluationInput sourceInput = input;
        // The first entry starts without an override and later ones see the values blended so far.
        // The index decides, so entry 1 gets them even if entry 0 had no source. The copy keeps
        // this from reaching the caller's input.
        if (!direct)
            sourceInput.defaultOverride = i == 0 ? nullptr : animatorOutput.values;
        AnimationPlayableEvaluationOutput& target = direct ? animatorOutput : *temporary;
        // When blending, this resets the temporary before each source; the animator's output keeps
        // what the caller left in it.
        PrepareOutputForPass(pass, constant, target);
        EvaluationOutputRef ref;
        ref.output = &target;
        if (pass == kRootMotionPass)
            source->ProcessRootMotion(constant, sourceInput, ref);
        else
            source->ProcessAnimation(constant, sourceInput, ref);
        reported.footIK |= ref.footIK;
        reported.humanFlags |= ref.humanFlags;
        reported.cancelTargetMatching = reported.cancelTargetMatching || ref.cancelTargetMatching;
        if (!direct)
            BlendTargetInto(pass, constant, target, animatorOutput, outputs[i].weight);
    }
    DestroyEvaluationOutput(temporary, allocator);
    return reported;
}
