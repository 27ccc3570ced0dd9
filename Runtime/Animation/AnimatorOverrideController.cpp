/*
 * Lets one controller borrow the structure of another while swapping some of its clips. Questions
 * about structure jump to the controller at the end of the override chain, but clips are taken
 * from the direct base, so each override in a chain applies its swaps to the result of the one
 * below. The original clips, effective clips and bindings are caches derived from the base and the
 * override entries: they are filled on demand and dropped together when a change message arrives.
 * The m_Notifying and m_Walking flags stop messages and clip walks that come back round a loop.
 */
#include "Runtime/Animation/AnimatorOverrideController.h"

#include <algorithm>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(AnimatorOverrideController, &RuntimeAnimatorController::s_TypeRecord,
                    "AnimatorOverrideController", "", 221, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(AnimatorOverrideController)

namespace animator_override_controller
{
// A static object, so callers without a base still get a reference that outlives the call.
const StateMachineBehaviourVector& NoBehaviours()
{
    static const StateMachineBehaviourVector s_None;
    return s_None;
}
const StateMachineBehaviourVectorDescription& NoDescription()
{
    static const StateMachineBehaviourVectorDescription s_None;
    return s_None;
}
void OnChangeMessage(void* receiver, int, MessageData&)
{
    static_cast<AnimatorOverrideController*>(static_cast<Object*>(receiver))->OnBaseOrMotionChanged();
}
bool ClipResolves(InstanceID id)
{
    return PPtrResolveChecked(id, AnimationClip::GetTypeStatic()) != nullptr;
}
} // namespace animator_override_controller

AnimatorOverrideController::AnimatorOverrideController(MemLabelId label)
    : RuntimeAnimatorController(label), m_BindingAllocator(label), m_BaseLink(this)
{
}

// The link is taken out of the base's user list so that the list keeps no node of a destroyed
// object.
AnimatorOverrideController::~AnimatorOverrideController()
{
    ClearOverrideCaches();
    m_BaseLink.RemoveFromList();
}

// Returns the first controller in the chain that is not itself an override, which may be the
// argument. With overrides A and B over a plain controller C, A leads to B, B to C, and C is
// returned on the third step. The limit also bounds honest chains: 255 overrides before the plain
// controller still resolve, 256 give null.
RuntimeAnimatorController* AnimatorOverrideController::ResolveBaseController(RuntimeAnimatorController* controller)
{
    // A chain that loops back on itself ends with no base.
    for (int depth = 0; controller != nullptr && depth < 256; ++depth)
    {
        AnimatorOverrideController* override = dynamic_cast<AnimatorOverrideController*>(controller);
        if (override == nullptr)
            return controller;
        controller = override->GetBaseController();
    }
    return nullptr;
}

// Null is accepted and detaches the controller: the old link is removed and no new one made. The
// caches are dropped after the new base is stored, so whatever users ask for in response is
// derived from it.
void AnimatorOverrideController::SetBaseController(RuntimeAnimatorController* controller)
{
    m_Controller = PPtr<RuntimeAnimatorController>(controller);
    LinkToBase();
    OnBaseOrMotionChanged();
}

void AnimatorOverrideController::LinkToBase()
{
    // The one link node has to leave its old list before it can join another, and this also makes
    // repeated linking harmless.
    m_BaseLink.RemoveFromList();
    RuntimeAnimatorController* base = GetBaseController();
    // A controller that names itself as base is not added to its own users, where it would receive
    // its own messages.
    if (base != nullptr && base != this)
        base->GetUsers().push_back(m_BaseLink);
}

void AnimatorOverrideController::AwakeAfterLoad(int)
{
    if (GetBaseController() != nullptr)
        LinkToBase();
    // Raised by hand because this path does not go through OnBaseOrMotionChanged; a message that
    // returns here through a loop is then ignored.
    m_Notifying = true;
    NotifyUsers(kMsgOnDidModifyAnimatorController);
    m_Notifying = false;
    // Tested after the notification, since a user may have called GetClipBindings in response and
    // built them already.
    if (m_Bindings == nullptr)
        RebuildOverrides();
}

void AnimatorOverrideController::CleanupBeforeDestroy()
{
    m_BaseLink.RemoveFromList();
    ClearOverrideCaches();
    Super::CleanupBeforeDestroy();
}

// ---------------------------------------------------------------- forwarded

// Structure questions go straight to the end of the chain of overrides,
// which every override in between would forward anyway; a chain that loops
// has no end and answers as if it had no base.
ControllerConstant* AnimatorOverrideController::GetControllerConstant(bool forEvaluation)
{
    RuntimeAnimatorController* base = ResolveBaseController(this);
    return base != nullptr ? base->GetControllerConstant(forEvaluation) : nullptr;
}

core::string AnimatorOverrideController::GetStringForID(uint32_t id) const
{
    RuntimeAnimatorController* base = ResolveBaseController(const_cast<AnimatorOverrideController*>(this));
    return base != nullptr ? base->GetStringForID(id) : core::string();
}

const StateMachineBehaviourVector& AnimatorOverrideController::GetStateMachineBehaviours() const
{
    RuntimeAnimatorController* base = ResolveBaseController(const_cast<AnimatorOverrideController*>(this));
    return base != nullptr ? base->GetStateMachineBehaviours() : animator_override_controller::NoBehaviours();
}

const StateMachineBehaviourVectorDescription& AnimatorOverrideController::GetStateMachineBehaviourDescription() const
{
    RuntimeAnimatorController* base = ResolveBaseController(const_cast<AnimatorOverrideController*>(this));
    return base != nullptr ? base->GetStateMachineBehaviourDescription() : animator_override_controller::NoDescription();
}

bool AnimatorOverrideController::IsStateMachineMultiThreaded() const
{
    RuntimeAnimatorController* base = ResolveBaseController(const_cast<AnimatorOverrideController*>(this));
    // Without a base the answer is false, unlike the default of true in a plain controller.
    return base != nullptr && base->IsStateMachineMultiThreaded();
}

// ---------------------------------------------------------------- clips

const AnimationClipVector& AnimatorOverrideController::GetAnimationClips() const
{
    // A call that re-enters during the walk gets the still empty list instead of recursing. An
    // empty result does not count as cached, so it is worked out again on the next call.
    if (!m_EffectiveClips.empty() || m_Walking)
        return m_EffectiveClips;
    RuntimeAnimatorController* base = GetBaseController();
    if (base == nullptr || ResolveBaseController(base) == nullptr)
        return m_EffectiveClips;
    m_Walking = true;
    const AnimationClipVector clips = base->GetAnimationClips();
    m_Walking = false;
    m_EffectiveClips.reserve(clips.size());
    for (const AnimationClipPPtr& clip : clips)
    {
        // Order and duplicates of the base list are kept, so position i here stands for position i
        // there. Base clips 10, 11, 10 with an entry from 10 to 20 become 20, 11, 20.
        InstanceID chosen = clip.GetInstanceID();
        for (const AnimationClipOverride& entry : m_Clips)
            if (entry.m_OriginalClip.GetInstanceID() == clip.GetInstanceID())
            {
                // An override that does not resolve to a clip leaves the original in place. The
                // first entry for an original decides either way; later entries for it are not
                // consulted.
                if (animator_override_controller::ClipResolves(entry.m_OverrideClip.GetInstanceID()))
                    chosen = entry.m_OverrideClip.GetInstanceID();
                break;
            }
        m_EffectiveClips.push_back(AnimationClipPPtr(chosen));
    }
    return m_EffectiveClips;
}

// For a base that is itself an override, the originals are that base's effective clips, the same
// ids that GetAnimationClips matches entries against.
const dynamic_array<InstanceID>& AnimatorOverrideController::GetOriginalClips() const
{
    RuntimeAnimatorController* base = GetBaseController();
    if (!m_OriginalClips.empty() || base == nullptr || ResolveBaseController(base) == nullptr)
        return m_OriginalClips;
    const AnimationClipVector clips = base->GetAnimationClips();
    for (const AnimationClipPPtr& clip : clips)
        m_OriginalClips.push_back(clip.GetInstanceID());
    // Sorting brings equal ids together, which std::unique needs to drop repeats: 7, 3, 7 becomes
    // 3, 7. The order is therefore by id and not that of the controller's clip list.
    std::sort(m_OriginalClips.begin(), m_OriginalClips.end());
    m_OriginalClips.resize_uninitialized(
        static_cast<size_t>(std::unique(m_OriginalClips.begin(), m_OriginalClips.end()) - m_OriginalClips.begin()));
    return m_OriginalClips;
}

// Unlike GetAnimationClips, this gives one element per distinct original, in the order of
// GetOriginalClips, and holds only the overrides. An original without an entry yields id 0, and
// overrides are not tested for resolving. Originals 3 and 7 with an entry from 7 to 9 give 0, 9.
AnimationClipVector AnimatorOverrideController::GetAnimationClipsCopy() const
{
    AnimationClipVector copy;
    for (InstanceID original : GetOriginalClips())
    {
        InstanceID chosen = 0;
        for (const AnimationClipOverride& entry : m_Clips)
            if (entry.m_OriginalClip.GetInstanceID() == original)
            {
                chosen = entry.m_OverrideClip.GetInstanceID();
                break;
            }
        copy.push_back(AnimationClipPPtr(chosen));
    }
    return copy;
}

// Change messages only clear the bindings, so this is where they are normally built again. The
// result can still be null when the chain gives no controller constant, and the next call then
// tries once more.
ClipBindingSet* AnimatorOverrideController::GetClipBindings()
{
    if (m_Bindings == nullptr)
        RebuildOverrides();
    return m_Bindings;
}

// Lists handed out earlier by reference are emptied here, and earlier binding pointers are no
// longer valid.
void AnimatorOverrideController::ClearOverrideCaches()
{
    m_OriginalClips.clear();
    m_EffectiveClips.clear();
    DestroyAnimationSetBindings(m_Bindings, m_BindingAllocator);
    m_Bindings = nullptr;
}

void AnimatorOverrideController::RebuildOverrides()
{
    // Needed before the clips are read below, as GetAnimationClips would otherwise return its
    // cached list.
    ClearOverrideCaches();
    // Null both when the chain has no end and when the controller at its end holds corrupt data.
    if (GetControllerConstant(true) != nullptr)
    {
        RebuildClipDependencies();
        m_Bindings = CreateAnimationSetBindings(GetAnimationClips(), m_BindingAllocator);
        return;
    }
    // Without a usable base the overrides are lost.
    m_Clips.clear_dealloc();
}

void AnimatorOverrideController::OnBaseOrMotionChanged()
{
    // Overrides that name each other would pass the message round forever.
    if (m_Notifying)
        return;
    m_Notifying = true;
    // Cleared before the users hear of the change, so that none of them reads old clips or
    // bindings. Nothing is rebuilt here; the next request does that.
    ClearOverrideCaches();
    NotifyUsers(kMsgOnDidModifyAnimatorController);
    m_Notifying = false;
}

// ---------------------------------------------------------------- registration

void AnimatorOverrideController::RegisterMessages()
{
    MessageHandler& handler = GetMessageHandler();
    // The first message comes from the base through its user list, the other two from clips. All
    // lead to the same clearing of caches.
    for (const MessageIdentifier* message :
         {&kMsgOnDidModifyAnimatorController, &kMsgOnDidModifyMotion, &kMsgOnDidDeleteMotion})
        handler.RegisterMessageCallback(GetTypeStatic(), *message, animator_override_controller::OnChangeMessage,
                                        nullptr);
}

void AnimatorOverrideController::RegisterType()
{
    RegisterTypeWithModule(s_TypeRecord, "Animation", ProduceHelper<AnimatorOverrideController>,
                           &AnimatorOverrideController::RegisterMessages);
}

void RegisterAnimatorOverrideControllerType()
{
    AnimatorOverrideController::RegisterType();
}
