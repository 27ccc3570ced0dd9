/*
 * Plays an animator controller on a game object through a playable graph of its own, and builds,
 * swaps and tears down that graph as the component loads, is enabled, deactivated or destroyed.
 * Setup runs from Initialise through CreateGraph and CreateControllerPlayable to SetupCulling.
 * Graph, output and controller playable are held as handles and resolved at each use, so null
 * simply means there is none now. Visibility reported by the watched renderers pauses or resumes
 * the sources, and parameter calls go to the controller playables found below the bound outputs.
 * Default values must be written back while the bindings still exist, so that step precedes any
 * clearing.
 */
#include "Runtime/Director/Animation/Animator.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Director/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Director/Animation/AnimatorParameters.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(Animator, &Behaviour::s_TypeRecord, "Animator", "", 95, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);

IMPLEMENT_OBJECT_SERIALIZE(Animator)

Animator::Animator(MemLabelId label)
    : Behaviour(label), m_ControllerLink(this), m_AvatarLink(this), m_ClipUsers(this)
{
}

void Animator::LinkToController(RuntimeAnimatorController* controller)
{
    // Unlinked first, so the node sits in at most one user list and a former controller no longer
    // reaches this animator. Null stops here and leaves it unlinked.
    m_ControllerLink.RemoveFromList();
    if (controller != nullptr)
        controller->GetUsers().push_back(m_ControllerLink);
}

void Animator::OnControllerModified()
{
    // The controller's data changed: its playable goes; the next pass makes
    // a new one.
    FreeSavedDefaultValues();
    ClearBindings();
    // When a playable exists this also leaves the controller's user list; CreateControllerPlayable
    // links the animator again.
    DestroyControllerPlayable();
}

namespace
{
void OnDidModifyAnimatorController(void* receiver, int, MessageData&)
{
    // The pointer is read as Object first and then downcast. Animator has two base classes, and a
    // cast straight from void* would skip any address adjustment between them.
    static_cast<Animator*>(static_cast<Object*>(receiver))->OnControllerModified();
}

void OnDidModifyAnimatorAvatar(void* receiver, int, MessageData&)
{
    static_cast<Animator*>(static_cast<Object*>(receiver))->OnAvatarModified();
}

void OnDidModifyAnimatorClip(void* receiver, int, MessageData&)
{
    static_cast<Animator*>(static_cast<Object*>(receiver))->OnClipModified();
}

void OnAnimatorDidAddComponent(void* receiver, int, MessageData& data)
{
    static_cast<Animator*>(static_cast<Object*>(receiver))
        ->OnComponentAdded(static_cast<Object*>(data.value.pointerValue));
}
} // namespace

Animator::~Animator()
{
    FreeSavedDefaultValues();
    // With false the sources are left alone, because the outputs may be gone by now.
    // CleanupBeforeDestroy does the full clear while they can still be reached.
    ClearBindings(false);
    // Both nodes are members of this object, so they must leave their lists before its memory
    // goes.
    m_ControllerLink.RemoveFromList();
    m_AvatarLink.RemoveFromList();
}

// Sets the modes and three of the switches to their defaults; the avatar and controller references
// are not assigned here.
void Animator::Reset()
{
    Super::Reset();
    m_CullingMode = kAnimatorCullAlwaysAnimate;
    m_ApplyRootMotion = false;
    m_UpdateMode = kAnimatorUpdateNormal;
    m_HasTransformHierarchy = true;
    m_KeepAnimatorControllerStateOnDisable = false;
}

bool Animator::IsActiveInHierarchy() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

PlayableGraph* Animator::GetOwnGraph() const
{
    return m_Graph.Resolve();
}

AnimationPlayableOutput* Animator::GetOwnOutput() const
{
    return static_cast<AnimationPlayableOutput*>(m_Output.Resolve());
}

AnimatorControllerPlayable* Animator::GetControllerPlayable() const
{
    return static_cast<AnimatorControllerPlayable*>(m_ControllerPlayable.Resolve());
}

// A controller reference alone is not enough: its playable goes when the controller changes and
// comes back only with a later setup.
bool Animator::IsReady() const
{
    return IsActiveInHierarchy() && !m_Controller.IsNull() && GetControllerPlayable() != nullptr;
}

// ---------------------------------------------------------------- graph and controller playable

void Animator::CreateGraph()
{
    // Does nothing when a live graph exists or the controller does not resolve, so Initialise,
    // RegisterWithManagers and CreateControllerPlayable can each call it without checking.
    if (GetOwnGraph() != nullptr || GetRuntimeAnimatorController() == nullptr)
        return;
    PlayableGraph* graph = PlayableGraph::Create(FormatString("%s.Animator", GetName()).c_str());
    m_Graph = graph->GetHandle();
    // Built in place in memory taken under the director label. The output goes with its graph; the
    // animator keeps only a handle to it.
    AnimationPlayableOutput* output = new (AllocateWithLabel(sizeof(AnimationPlayableOutput), kMemDirector, 16))
        AnimationPlayableOutput(StringToHash(kAnimatorOutputName), graph);
    graph->AddOutput(output);
    m_Output = output->GetHandle();
    output->SetTarget(this);
    if (AnimatorControllerPlayable* playable = GetControllerPlayable())
        output->SetSourcePlayable(playable);
    // The clock is picked here, when the graph is made; ApplyUpdateMode sets only the stage.
    graph->SetTimeUpdateMode(m_UpdateMode == kAnimatorUpdateUnscaledTime ? kGraphTimeUnscaledGameTime
                                                                          : kGraphTimeGameTime);
    ApplyUpdateMode();
}

void Animator::ApplyUpdateMode()
{
    // The physics mode runs in stage 0, the normal and unscaled modes share stage 3. Without a
    // graph nothing is set, and CreateGraph calls this once it has made one.
    if (PlayableGraph* graph = GetOwnGraph())
        graph->SetUpdateStage(m_UpdateMode == kAnimatorUpdateAnimatePhysics ? 0 : 3);
}

void Animator::CreateControllerPlayable()
{
    RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    if (controller == nullptr)
        return;
    // Makes the graph on demand, so callers need not have called CreateGraph before.
    if (GetOwnGraph() == nullptr)
        CreateGraph();
    PlayableGraph* graph = GetOwnGraph();
    if (graph == nullptr)
        return;
    // A live playable is kept together with its state. After a disable with
    // m_KeepAnimatorControllerStateOnDisable set, this block is skipped and only the graph is
    // started again below.
    if (GetControllerPlayable() == nullptr)
    {
        AnimatorControllerPlayable* playable = CreateAnimationPlayable<AnimatorControllerPlayable>(graph);
        playable->SetAnimatorObject(this);
        playable->SetAnimatorController(controller);
        // A speed set while there was no playable was stored in m_Speed and takes effect here.
        playable->SetSpeed(m_Speed);
        m_ControllerPlayable = playable->GetHandle();
        SetControllerPlayable(playable);
        LinkToController(controller);
        if (AnimationPlayableOutput* output = GetOwnOutput())
            output->SetSourcePlayable(playable);
    }
    // Stands outside the block above because a kept playable needs it too: its graph was stopped
    // on disable. Outside play mode, or on a disabled animator, the graph is built but not
    // started.
    if (IsPlayMode() && IsActiveAndEnabled())
        graph->Play();
}

void Animator::DestroyControllerPlayable()
{
    AnimatorControllerPlayable* playable = GetControllerPlayable();
    // The handle may still name a playable that went with its graph, so it is emptied even when
    // nothing resolves.
    if (playable == nullptr)
    {
        m_ControllerPlayable = HPlayable();
        return;
    }
    // The output lets go of its source now, since the playable itself is freed only later.
    if (AnimationPlayableOutput* output = GetOwnOutput())
        output->SetSourcePlayable(nullptr);
    SetControllerPlayable(nullptr);
    m_ControllerPlayable = HPlayable();
    LinkToController(nullptr);
    // The graph frees it (with its sub-graph) at its next flush; it plays
    // nothing from here on.
    if (PlayableGraph* graph = playable->GetGraph())
        graph->DestroyPlayable(playable->GetHandle());
}

void Animator::DestroyOwnGraph()
{
    // The pointer is taken before the handles are emptied, and the handles are emptied before the
    // graph is destroyed, so code that asks this animator for them during the destruction finds
    // nothing.
    PlayableGraph* graph = GetOwnGraph();
    m_Graph = HPlayableGraph();
    m_Output = HPlayableOutput();
    m_ControllerPlayable = HPlayable();
    SetControllerPlayable(nullptr);
    if (graph != nullptr)
        PlayableGraph::DestroyNow(graph);
}

void Animator::Initialise()
{
    // Tests the game object, not the component's enabled switch: a disabled animator on an active
    // object still gets its graph and playable, only not playing.
    if (!IsActiveInHierarchy())
        return;
    // For an enabled animator this drops the bindings but leaves graph and playable in place, so
    // the two calls after it add only what is missing.
    Clear();
    CreateGraph();
    CreateControllerPlayable();
    SetupCulling();
}

void Animator::Clear()
{
    ClearBindings();
    PlayableGraph* graph = GetOwnGraph();
    // Only an animator that is disabled or inactive loses its playback here; an enabled one keeps
    // running on its playable.
    if (graph != nullptr && !IsActiveAndEnabled())
    {
        graph->Stop();
        if (!m_KeepAnimatorControllerStateOnDisable)
            DestroyControllerPlayable();
    }
    // Leaving the recorder modes also brings back the rule in SetSpeed that negative speeds become
    // 0.
    m_RecorderMode = 0;
}

// ---------------------------------------------------------------- culling

namespace
{
// Shared by all animators and empty until installed. WatchRenderersBelow calls firstRenderer
// without a test, so its caller has to check it first.
AnimatorRendererHooks s_RendererHooks;

// Walks the hierarchy depth first, parent before children, and appends at most one renderer per
// object. Ids are stored instead of pointers, so a renderer destroyed later resolves to null and
// is skipped.
void WatchRenderersBelow(Transform& transform, dynamic_array<InstanceID>& watched)
{
    if (GameObject* gameObject = transform.GetGameObjectPtr())
        if (Object* renderer = s_RendererHooks.firstRenderer(*gameObject))
            watched.push_back(renderer->GetInstanceID());
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild(static_cast<int>(i)))
            WatchRenderersBelow(*child, watched);
}
} // namespace

void SetAnimatorRendererHooks(const AnimatorRendererHooks& hooks)
{
    s_RendererHooks = hooks;
}

const AnimatorRendererHooks& GetAnimatorRendererHooks()
{
    return s_RendererHooks;
}

void Animator::SetCullingMode(int32_t mode)
{
    m_CullingMode = mode;
    // On an inactive object only the mode is stored; Initialise calls SetupCulling again once the
    // object is active.
    SetupCulling();
}

void Animator::UnwatchRenderers()
{
    // The removal names the same function and this pointer as the registration in SetupCulling.
    for (InstanceID id : m_WatchedRenderers)
        if (Object* renderer = PPtrResolve(id))
            Object::RemoveEventCallback(renderer, &Animator::OnRendererEvent, this);
    m_WatchedRenderers.clear();
}

bool Animator::AnyWatchedRendererVisible() const
{
    if (s_RendererHooks.isVisible == nullptr)
        return false;
    for (InstanceID id : m_WatchedRenderers)
        if (Object* renderer = PPtrResolve(id); renderer != nullptr && s_RendererHooks.isVisible(*renderer))
            return true;
    return false;
}

void Animator::SetupCulling()
{
    if (!IsActiveInHierarchy())
        return;
    // Old callbacks go before the list is refilled; otherwise renderers would be listed and
    // registered twice.
    UnwatchRenderers();
    Transform* root = GetRootTransform();
    // Without culling, a root or the hook there is nothing to judge by, so the animator counts as
    // visible and watches nothing.
    if (m_CullingMode == kAnimatorCullAlwaysAnimate || root == nullptr || s_RendererHooks.firstRenderer == nullptr)
    {
        m_Visible = true;
        return;
    }
    WatchRenderersBelow(*root, m_WatchedRenderers);
    for (InstanceID id : m_WatchedRenderers)
        if (Object* renderer = PPtrResolve(id))
            Object::AddEventCallback(renderer, &Animator::OnRendererEvent, this);
    // False when no renderer was found: with culling on, an animator with nothing to render counts
    // as invisible. The field is set directly, so no catch-up update, pause or play happens here.
    m_Visible = AnyWatchedRendererVisible();
}

void Animator::OnComponentAdded(Object* component)
{
    // A renderer on the animator's own object is watched from now on (the
    // first renderer of an object is the one watched).
    GameObject* gameObject = GetGameObjectPtr();
    // Any other addition, such as a second renderer on the same object, leaves the watched list as
    // it is.
    if (component != nullptr && gameObject != nullptr && s_RendererHooks.firstRenderer != nullptr &&
        s_RendererHooks.firstRenderer(*gameObject) == component)
        SetupCulling();
}

void Animator::OnRendererEvent(void* userData, Object* renderer, int eventCode)
{
    Animator& animator = *static_cast<Animator*>(userData);
    switch (eventCode)
    {
        // One renderer about to draw is enough, so the others are not asked.
        case kObjectEventRendererWillRender:
            animator.OnVisibilityChanged(true);
            break;
        // One renderer going out of view is not enough: with two watched and the other still
        // visible, the animator stays visible.
        case kObjectEventRendererBecameInvisible:
            animator.OnVisibilityChanged(animator.AnyWatchedRendererVisible());
            break;
        case kObjectEventWillDestroy:
        {
            // The last id takes the gone renderer's place.
            dynamic_array<InstanceID>& watched = animator.m_WatchedRenderers;
            // Order in the list carries no meaning, so the removal need not keep it: with A, B, C
            // watched and A destroyed, C, B remain.
            for (size_t i = 0; i < watched.size(); ++i)
                if (renderer != nullptr && watched[i] == renderer->GetInstanceID())
                {
                    watched[i] = watched.back();
                    watched.pop_back();
                    break;
                }
            // Asked after the removal, so the renderer being destroyed no longer counts.
            animator.OnVisibilityChanged(animator.AnyWatchedRendererVisible());
            break;
        }
        default:
            break;
    }
}

void Animator::OnVisibilityChanged(bool visible)
{
    // Worked out before m_Visible is overwritten. Repeated render events while already visible
    // give false and cause no further forced update.
    const bool becameVisible = visible && !m_Visible;
    m_Visible = visible;
    // The flag above is stored even for a disabled animator; only the update and the pausing are
    // left out.
    if (!IsActiveAndEnabled())
        return;
    if (becameVisible && EnsureInitialized())
    {
        // Brought up to date at once, not a frame late.
        dynamic_array<PlayableOutput*> outputs(kMemTempAlloc);
        // Copied into an array of the base output type, which is what UpdateAnimators takes.
        for (AnimationPlayableOutput* output : GetBoundOutputs())
            outputs.push_back(output);
        // With kAnimatorCullCompletely the sources were paused while hidden, so the state machines
        // step as well. With kAnimatorCullUpdateTransforms they were not paused, and only the
        // animation and its writes are due.
        UpdateAnimators(outputs, {.stateMachine = m_CullingMode == kAnimatorCullCompletely, .write = true, .forced = true});
    }
    if (!IsPlayMode())
        return;
    for (AnimationPlayableOutput* output : GetBoundOutputs())
        if (Playable* source = output != nullptr ? ResolvePlayableHandle(*output) : nullptr)
        {
            // Only this mode pauses. In the other modes an invisible animator's sources are told
            // to play, so their state keeps advancing.
            if (!m_Visible && m_CullingMode == kAnimatorCullCompletely)
                source->Pause();
            else
                source->Play();
        }
}

// ---------------------------------------------------------------- lifecycle

void Animator::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    Initialise();
}

void Animator::RegisterWithManagers()
{
    if (GetRuntimeAnimatorController() == nullptr)
        return;
    // On enabling again, the graph and any kept playable are reused and the graph is started.
    CreateGraph();
    CreateControllerPlayable();
}

void Animator::UnregisterFromManagers()
{
    // Only stops the graph. Whether the controller playable goes as well is decided in Clear, when
    // the animator is deactivated.
    if (PlayableGraph* graph = GetOwnGraph())
        graph->Stop();
}

void Animator::Deactivate(int mode)
{
    Super::Deactivate(mode);
    // What the clips wrote into the renderers' material properties goes
    // with the animator.
    if (s_RendererHooks.clearMaterialProperties != nullptr)
        for (InstanceID id : m_AnimatedRenderers)
            if (Object* renderer = PPtrResolve(id))
                s_RendererHooks.clearMaterialProperties(*renderer);
    // The list is used up and emptied before Clear drops the bindings it was gathered from.
    m_AnimatedRenderers.clear();
    Clear();
    UnwatchRenderers();
}

void Animator::CleanupBeforeDestroy()
{
    // The callbacks carry a raw pointer to this animator, so they must be removed before it goes.
    UnwatchRenderers();
    ClearBindings();
    m_StreamBindings.Release();
    FreeSavedDefaultValues();
    DestroyControllerPlayable();
    // Outputs of other graphs drop this animator as their target (each
    // leaves the bound list as it does); its own go with its graph.
    PlayableGraph* own = GetOwnGraph();
    // A copy is walked because SetTarget(nullptr) takes the output out of the live list during the
    // loop.
    dynamic_array<AnimationPlayableOutput*> bound(kMemTempAlloc);
    for (AnimationPlayableOutput* output : GetBoundOutputs())
        bound.push_back(output);
    for (AnimationPlayableOutput* output : bound)
        if (output != nullptr && output->GetGraph() != own)
            output->SetTarget(nullptr);
    // Comes after the loop, which needs the graph to tell the animator's own output from those of
    // others.
    DestroyOwnGraph();
    Super::CleanupBeforeDestroy();
}

void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller)
{
    const InstanceID id = controller != nullptr ? controller->GetInstanceID() : 0;
    // Compared by id, with 0 for null, so setting the current controller again neither restarts it
    // nor resets its state.
    if (id == m_Controller.GetInstanceID())
        return;
    // Refused before anything is changed: the current controller stays set and keeps playing.
    if (dynamic_cast<AnimatorOverrideController*>(controller) != nullptr &&
        controller->GetControllerConstant(true) == nullptr)
    {
        ErrorString(FormatString("Could not set Runtime Animator Controller. The controller %s is an "
                                 "AnimatorOverrideController with no AnimatorController to override.",
                                 controller->GetName()));
        return;
    }
    // Two controllers over one base: only the clips change, the state stays.
    RuntimeAnimatorController* base = AnimatorOverrideController::ResolveBaseController(controller);
    AnimatorControllerPlayable* playable = GetControllerPlayable();
    // Going from controller A to an override of A gives the same base on both sides, so the
    // playable and its current state survive. This also needs a live playable and an active
    // object; otherwise the full restart below is taken.
    if (base != nullptr && playable != nullptr && IsActiveInHierarchy() &&
        base == AnimatorOverrideController::ResolveBaseController(GetRuntimeAnimatorController()))
    {
        m_Controller.SetInstanceID(id);
        // Must run before ClearBindings, because the bindings know which properties to restore.
        WriteDefaultValues();
        LinkToController(controller);
        playable->AssignController(controller);
        // The clips are bound again only after the playable has the new controller, since they
        // come from it.
        playable->RebindStateClips();
        FreeSavedDefaultValues();
        ClearBindings();
        // Builds the bindings for the new clips at once instead of leaving that to a later pass.
        EnsureInitialized();
        return;
    }
    m_Controller.SetInstanceID(id);
    // What the old controller drove goes back to its bound values, so that
    // nothing the new one leaves alone keeps a value of the old one.
    WriteDefaultValues();
    FreeSavedDefaultValues();
    // Needed even though Initialise clears: Clear keeps the playable of an enabled animator, and
    // CreateControllerPlayable would then make none for the new controller.
    DestroyControllerPlayable();
    // With a null controller the graph stays, without a source.
    if (id == 0)
        return;
    // Returns at once on an inactive object; the new controller is then only stored until the
    // animator is set up again.
    Initialise();
}

void Animator::CollectControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& playables) const
{
    dynamic_array<AnimationPlayable*> found(kMemTempAlloc);
    // Outputs with no resolvable playable or source are passed over. Results are appended, so the
    // array is not emptied first.
    for (AnimationPlayableOutput* output : GetBoundOutputs())
        if (output != nullptr && ResolvePlayableHandle(*output) != nullptr && output->GetResolvedSource() != nullptr)
            output->GetResolvedSource()->CollectControllerPlayables(found);
    // The downcast relies on the collecting call adding nothing but controller playables.
    for (AnimationPlayable* playable : found)
        playables.push_back(static_cast<AnimatorControllerPlayable*>(playable));
}

// ---------------------------------------------------------------- parameters

int32_t Animator::ApplyParameter(int32_t operation, uint32_t id, bool value)
{
    dynamic_array<AnimatorControllerPlayable*> playables(kMemTempAlloc);
    CollectControllerPlayables(playables);
    // The flag is passed next to the count because both an animator with no bound outputs and one
    // whose outputs lead to no controller give a count of 0.
    const AnimatorParameterTargets targets{HasBoundPlayables(), playables.data(),
                                           static_cast<uint32_t>(playables.size())};
    return ApplyAnimatorParameter(targets, static_cast<AnimatorParameterOperation>(operation), id, value);
}

int32_t Animator::SetBool(uint32_t id, bool value)
{
    return ApplyParameter(kAnimatorSetBool, id, value);
}

int32_t Animator::SetTrigger(uint32_t id)
{
    return ApplyParameter(kAnimatorSetTrigger, id, true);
}

int32_t Animator::ResetTrigger(uint32_t id)
{
    return ApplyParameter(kAnimatorResetTrigger, id, false);
}

void Animator::SetBoolString(const char* name, bool value)
{
    // The forms by name report the name and id 0, the forms by id a null name and the id, so the
    // message can quote what the caller used.
    ReportAnimatorParameterResult(SetBool(StringToHash(name), value), name != nullptr ? name : "", 0,
                                  GetInstanceID());
}

void Animator::SetBoolID(int32_t id, bool value)
{
    // The signed id carries the bits of an unsigned hash, and the cast restores them: -1 becomes
    // 4294967295.
    ReportAnimatorParameterResult(SetBool(static_cast<uint32_t>(id), value), nullptr, id, GetInstanceID());
}

void Animator::SetTriggerString(const char* name)
{
    ReportAnimatorParameterResult(SetTrigger(StringToHash(name)), name != nullptr ? name : "", 0, GetInstanceID());
}

void Animator::SetTriggerID(int32_t id)
{
    ReportAnimatorParameterResult(SetTrigger(static_cast<uint32_t>(id)), nullptr, id, GetInstanceID());
}

void Animator::ResetTriggerString(const char* name)
{
    ReportAnimatorParameterResult(ResetTrigger(StringToHash(name)), name != nullptr ? name : "", 0,
                                  GetInstanceID());
}

bool Animator::GetAnimatorStateInfo(int32_t layer, int32_t which, AnimatorStateInfo& info) const
{
    dynamic_array<AnimatorControllerPlayable*> playables(kMemTempAlloc);
    CollectControllerPlayables(playables);
    const AnimatorParameterTargets targets{HasBoundPlayables(), playables.data(),
                                           static_cast<uint32_t>(playables.size())};
    // The leading :: picks the free function; without it the name would find this member.
    return ::GetAnimatorStateInfo(targets, layer, which, info);
}

void Animator::SetSpeed(float speed)
{
    // In recorder mode 0 a speed of -2 is stored as 0, and so is NaN, as it fails the comparison.
    // In the other modes -2 is kept. The value is stored even when there is no playable yet.
    m_Speed = m_RecorderMode == 0 ? (speed > 0 ? speed : 0.0f) : speed;
    if (AnimatorControllerPlayable* playable = GetControllerPlayable(); playable != nullptr && !m_Controller.IsNull())
    {
        // Playback is switched on only for a negative speed in mode 2; a later call with 1
        // switches it off again.
        playable->SetPlayback(m_RecorderMode == 2 && m_Speed < 0);
        playable->SetSpeed(m_Speed);
    }
}

void Animator::StopPlayback()
{
    m_RecorderMode = 0;
    // A negative speed is valid only in a recorder mode, so on leaving it -1 becomes 0, while 0.5
    // stays. Written as a negation so that NaN becomes 0 too.
    if (!(m_Speed > 0))
        m_Speed = 0;
    if (AnimatorControllerPlayable* playable = GetControllerPlayable(); playable != nullptr && !m_Controller.IsNull())
        playable->SetPlayback(false);
}

// ---------------------------------------------------------------- registration

void RegisterAnimatorType()
{
    RegisterTypeWithModule(Animator::s_TypeRecord, "Animation", ProduceHelper<Animator>, &Animator::RegisterMessages,
                           nullptr, &Animator::CleanupClass);
    // Set once for the class, not per animator: each call receives a whole list of outputs to work
    // through.
    SetAnimatorStageCallbacks(&Animator::PassBeginCallback, &Animator::PassEndCallback);
}

void Animator::RegisterMessages()
{
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), kMsgOnDidModifyAnimatorController,
                                                &OnDidModifyAnimatorController, nullptr);
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), kMsgOnDidModifyAvatar, &OnDidModifyAnimatorAvatar,
                                                nullptr);
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), kMsgOnDidAddComponent, &OnAnimatorDidAddComponent,
                                                nullptr);
    // A changed and a deleted clip share one handler, since either way the bindings made from it
    // are out of date.
    for (const MessageIdentifier* message : {&kMsgOnDidModifyMotion, &kMsgOnDidDeleteMotion})
        GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), *message, &OnDidModifyAnimatorClip, nullptr);
    // Behaviours and message methods belong to the managed classes loaded
    // before: once the assemblies (re)load, every animator is built again.
    GetGlobalCallbacks().Get<kGlobalCallbackDidLoadManagedAssemblies>().Register(&Animator::ReinitializeAllAnimators);
}

void Animator::CleanupClass()
{
    // Takes back the registration made at the end of RegisterMessages, with the same function.
    GetGlobalCallbacks().Get<kGlobalCallbackDidLoadManagedAssemblies>().Unregister(&Animator::ReinitializeAllAnimators);
}

void Animator::ReinitializeAllAnimators()
{
    dynamic_array<Object*> found(kMemTempAlloc);
    // The animators are gathered into an array first, so the setup work below does not run inside
    // the search.
    Object::FindObjectsOfType(GetTypeStatic(), found, false);
    for (Object* object : found)
    {
        Animator& animator = static_cast<Animator&>(*object);
        // The write-back reads the bindings; the animator is set up at its
        // next pass instead.
        if (animator.HasStatus(kStatusWriteBack | kStatusGlobalReinitialize))
            continue;
        // Marks the animator while its setup runs: should that lead back into this function, the
        // check above skips it instead of starting it over.
        animator.m_Status |= kStatusGlobalReinitialize;
        animator.Initialise();
        // Initialise has just dropped the bindings; they are built again here, not at the next
        // pass.
        animator.EnsureInitialized();
        // Clears this one bit alone, so marks set by a dispatch still under way stay.
        animator.m_Status &= ~static_cast<uint32_t>(kStatusGlobalReinitialize);
    }
}
