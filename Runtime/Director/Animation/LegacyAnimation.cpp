// The legacy animation component: its states, playing, fading, the queue,
// culling and its place in the legacy animation manager's lists.
#include "Runtime/Director/Animation/LegacyAnimation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Application/Player/PlayerLoop.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/Director/Animation/Animator.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(Animation, &Behaviour::s_TypeRecord, "Animation", "", 111, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);

IMPLEMENT_OBJECT_SERIALIZE(Animation)

namespace legacy_animation
{
// Without a time manager the clock reads 0 rather than failing.
double NowOfTimeManager()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

const char* NameOf(const AnimationState& state) { return state.GetName().c_str(); }

// Keeps the range [first, last] / rate of every curve of a copied clip.
template<class Curves>
void CutCurves(Curves& curves, float start, float end, bool addLoopFrame, float loopTime, int wrapInfinity)
{
    Curves kept(kMemAnimation);
    for (size_t i = 0; i < curves.size(); ++i)
    {
        typename Curves::value_type cut;
        cut.path = curves[i].path;
        // A curve with nothing to extract in the range is left out of the cut clip altogether.
        if (!ExtractCurveRange(curves[i].curve, cut.curve, start, end))
            continue;
        cut.curve.SetPreInfinity(wrapInfinity);
        cut.curve.SetPostInfinity(wrapInfinity);
        if (addLoopFrame && cut.curve.GetKeyCount() > 0)
        {
            // The loop key repeats the first key's value at loopTime, so the last stretch of the
            // clip leads back to its start. It is appended at the end without sorting, so loopTime
            // has to lie after the cut keys.
            auto key = cut.curve.GetKey(0);
            key.time = loopTime;
            cut.curve.GetArray().push_back(key);
            // The key went straight into the array, past the curve's own methods, so its cached
            // evaluation has to be dropped by hand.
            cut.curve.InvalidateCache();
        }
        kept.push_back(cut);
    }
    curves.swap(kept);
}

// Does for float curves what CutCurves does for the others. It is separate because a float curve
// is also identified by attribute, class and script, and without these the cut curve would no
// longer name its property.
void CutFloatCurves(AnimationClip::FloatCurves& curves, float start, float end, bool addLoopFrame, float loopTime,
                    int wrapInfinity)
{
    AnimationClip::FloatCurves kept(kMemAnimation);
    for (size_t i = 0; i < curves.size(); ++i)
    {
        FloatCurve cut;
        cut.path = curves[i].path;
        cut.attribute = curves[i].attribute;
        cut.classID = curves[i].classID;
        cut.script = curves[i].script;
        if (!ExtractCurveRange(curves[i].curve, cut.curve, start, end))
            continue;
        cut.curve.SetPreInfinity(wrapInfinity);
        cut.curve.SetPostInfinity(wrapInfinity);
        if (addLoopFrame && cut.curve.GetKeyCount() > 0)
        {
            Keyframe key = cut.curve.GetKey(0);
            key.time = loopTime;
            cut.curve.GetArray().push_back(key);
            cut.curve.InvalidateCache();
        }
        kept.push_back(cut);
    }
    curves.swap(kept);
}
} // namespace legacy_animation

// ---------------------------------------------------------------- construction

Animation::Animation(MemLabelId label)
    : Behaviour(label)
    , m_AffectedTransforms(kMemAnimation)
    , m_VisibilityRenderers(kMemAnimation)
    , m_BoundCurves(kMemAnimation)
    , m_States(kMemAnimation)
    , m_ManagerNode(this)
    , m_SyncLayers(kMemAnimation)
    , m_Animations(kMemAnimation)
    , m_ClipCopies(kMemAnimation)
    , m_Queue(kMemAnimation)
    , m_WarnedClips(kMemAnimation)
{
}

// After CleanupBeforeDestroy both steps find nothing left to do; they matter for an object deleted
// without it. The node must leave the manager's list before its memory goes.
Animation::~Animation()
{
    m_ManagerNode.RemoveFromList();
    DeleteAllStates();
}

void Animation::Reset()
{
    Super::Reset();
    StopAllStates();
    m_WrapMode = 0;
    m_PlayAutomatically = true;
    m_AnimatePhysics = false;
    m_CullingType = 0;
    m_Animation.SetInstanceID(0);
    m_Animations.clear();
    m_WarnedClips.clear();
}

bool Animation::IsActiveInHierarchy() const
{
    GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActiveInHierarchy();
}

void Animation::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // Callbacks of an earlier awake are removed first. Renderers are collected here only if states
    // exist; otherwise BuildAnimationStates does it once it has made some.
    UnregisterVisibilityRenderers();
    if (m_CullingType == 1 && !m_States.empty())
        CollectVisibilityRenderers();
    // The default animation starts only for certain awake modes, and only on an active game
    // object.
    if ((mode & (0x1 | 0x4 | 0x8)) != 0 && m_PlayAutomatically && IsActiveInHierarchy())
        PlayDefaultAnimation(kPlayStopAll);
}

void Animation::Deactivate(int mode)
{
    Super::Deactivate(mode);
    StopAllStates();
    if (!m_BoundCurves.empty())
        ReleaseBoundCurves();
}

// The states go before the clip copies that they may be playing, and the renderer callbacks go
// while this object is still alive to be their user data.
void Animation::CleanupBeforeDestroy()
{
    DeleteAllStates();
    m_ManagerNode.RemoveFromList();
    // The copies were made by AddClip and belong to this component. They are held by id, so one
    // destroyed elsewhere resolves to null and is skipped.
    for (InstanceID id : m_ClipCopies)
        if (Object* copy = PPtrResolve(id))
            DestroySingleObject(copy);
    m_ClipCopies.clear();
    UnregisterVisibilityRenderers();
    ReleaseBoundCurves();
    Super::CleanupBeforeDestroy();
}

// Drops the curve bindings and what was derived from them. Bit 1 of the dirty flags records that
// they are gone; BuildAnimationStates and AddClip raise the same bit when the set of clips
// changes.
void Animation::ReleaseBoundCurves()
{
    m_BoundCurves.clear();
    m_AffectedTransforms.clear();
    m_ActiveStateCount = 0;
    m_DirtyFlags |= 1;
}

// ---------------------------------------------------------------- states

AnimationState* Animation::NewState(const core::string& name, AnimationClip* clip, bool isClone, double time)
{
    // The state is built in labelled memory, so it has to be released the way DestroyState does
    // it, by an explicit destructor call and FreeWithLabel with the same label, not by delete.
    AnimationState* state = new (AllocateWithLabel(sizeof(AnimationState), kMemAnimation, alignof(AnimationState)))
        AnimationState(*this);
    // A clip's own wrap mode comes first; a state without a clip takes the component's.
    state->Init(name, clip, clip != nullptr ? ClipWrapMode(*clip) : m_WrapMode, isClone, time);
    return state;
}

// Unlinks the state from m_States and from the queue before freeing it, so neither list keeps a
// dangling pointer. Later states move down one place, so a loop that destroys index i must look at
// i again instead of advancing.
void Animation::DestroyState(size_t index)
{
    AnimationState* state = m_States[index];
    m_States.erase(m_States.begin() + index);
    for (size_t i = 0; i < m_Queue.size();)
        if (m_Queue[i].state == state)
            m_Queue.erase(m_Queue.begin() + i);
        else
            ++i;
    state->~AnimationState();
    FreeWithLabel(state, kMemAnimation);
    // Bit 2 marks a change in the set of states, as cloning and AddClip do too. The active count
    // is reset along with it, since it was taken over the old list.
    m_DirtyFlags |= 2;
    m_ActiveStateCount = 0;
}

void Animation::DeleteAllStates()
{
    // Emptying the queue first leaves DestroyState nothing to search there, and going from the
    // back means erasing moves no other state.
    m_Queue.clear();
    while (!m_States.empty())
        DestroyState(m_States.size() - 1);
    m_ActiveStateCount = 0;
}

// Zero means the clip leaves the choice to the component: a clip at 0 under a component at 2 gives
// 2, a clip at 1 gives 1.
int32_t Animation::ClipWrapMode(AnimationClip& clip) const
{
    return clip.GetWrapMode() != 0 ? clip.GetWrapMode() : m_WrapMode;
}

void Animation::WarnNotLegacy(AnimationClip& clip)
{
    // Once per clip until the clips change: every query retries the build.
    if (std::find(m_WarnedClips.begin(), m_WarnedClips.end(), clip.GetInstanceID()) != m_WarnedClips.end())
        return;
    m_WarnedClips.push_back(clip.GetInstanceID());
    WarningStringWithInstanceID(FormatString(kLegacyClipNotLegacyWarning, clip.GetName(), GetName()), GetInstanceID());
}

void Animation::ReportNotAttached(const AnimationState& state)
{
    ErrorStringWithInstanceID(FormatString(kLegacyStateNotAttachedError, legacy_animation::NameOf(state)),
                              GetInstanceID());
}

// Makes the states on first use, which is why the lookups call it. It does nothing while any state
// exists, so clips added later need AddClip to make their state. If no clip is usable the list
// stays empty and the next query tries again.
void Animation::BuildAnimationStates()
{
    if (!m_States.empty() || m_Animations.empty())
        return;
    m_States.reserve(m_Animations.size());
    const double now = legacy_animation::NowOfTimeManager();
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = reference.ResolveChecked();
        if (clip == nullptr)
            continue;
        if (!clip->IsLegacy())
        {
            WarnNotLegacy(*clip);
            continue;
        }
        m_States.push_back(NewState(clip->GetName(), clip, false, now));
    }
    if (m_States.empty())
        return;
    if (m_CullingType == 1)
        CollectVisibilityRenderers();
    m_DirtyFlags |= 1;
    // This has to follow the filling of m_States, because AddToManager refuses a component without
    // states.
    AddToManager();
}

AnimationState* Animation::FindStateByName(const core::string& name)
{
    // The first match wins when names repeat. A queued clone carries a suffix in its name, so
    // asking for the plain name does not normally find it.
    BuildAnimationStates();
    for (AnimationState* state : m_States)
        if (state->GetName() == name)
            return state;
    return nullptr;
}

// Queued clones share their source's clip, so several states can match; the earliest in the list
// is returned.
AnimationState* Animation::FindStateByClip(const AnimationClip* clip)
{
    BuildAnimationStates();
    for (AnimationState* state : m_States)
        if (state->GetClip() == clip)
            return state;
    return nullptr;
}

int Animation::GetStateCount()
{
    BuildAnimationStates();
    return (int)m_States.size();
}

AnimationState* Animation::GetStateAtIndex(int index)
{
    // Queued clones are counted as well, and destroying a state shifts those after it, so an index
    // is good only until the list changes.
    BuildAnimationStates();
    if (index < 0 || index >= (int)m_States.size())
        RaiseManagedException("System", "IndexOutOfRangeException", "Animation State out of bounds!");
    return m_States[index];
}

// Each state embeds its clip user node, so comparing addresses is enough to get from a node back
// to its state.
AnimationState* Animation::StateOfClipUserNode(const ListNode<Object>* node) const
{
    for (AnimationState* state : m_States)
        if (&state->m_ClipUserNode == node)
            return state;
    return nullptr;
}

// Compares addresses without reading through the pointer, so it can be asked about a state that
// may already be gone.
bool Animation::ContainsState(const AnimationState* state) const
{
    return std::find(m_States.begin(), m_States.end(), state) != m_States.end();
}

// ---------------------------------------------------------------- playing

bool Animation::Play(const core::string& name, int32_t mode)
{
    AnimationState* state = FindStateByName(name);
    if (state == nullptr)
    {
        ErrorStringWithInstanceID(FormatString(kLegacyStateNotFoundError, name.c_str(), name.c_str()), GetInstanceID());
        return true;
    }
    // Queueing makes a clone that waits for its layer to run out, with no fade; the other modes
    // start the state at once and clear the affected queue.
    if (mode == kPlayQueue)
        QueueState(*state, false, kPlayStopSameLayer, 0);
    else
        CrossFade(*state, mode, true, 0);
    return true;
}

bool Animation::PlayDefaultAnimation(int32_t mode)
{
    // Without a default clip this ends quietly. A clip that has no state, for example one that is
    // not legacy or not among the component's clips, is logged.
    AnimationClip* clip = m_Animation.ResolveChecked();
    if (clip == nullptr)
        return false;
    if (AnimationState* state = FindStateByClip(clip))
    {
        PlayState(*state, mode);
        return true;
    }
    LogStringWithInstanceID(kLegacyDefaultClipMissing, GetInstanceID());
    return false;
}

void Animation::PlayState(AnimationState& state, int32_t mode)
{
    if (mode == kPlayQueue)
        QueueState(state, false, kPlayStopSameLayer, 0);
    else
        CrossFade(state, mode, true, 0);
}

// Enables the target and fades out or stops the other states, on its layer or, with bit 4 of the
// mode, on all layers. Fades of up to 0.001 are treated as a cut. With 0.3 the target heads for
// weight 1 and the others for 0 over that length; with 0 they take those weights at once. The
// target must belong to this component, otherwise it is not enabled and an error is logged.
void Animation::CrossFade(AnimationState& target, int32_t mode, bool clearQueue, float fadeLength)
{
    const bool allLayers = (mode & 4) != 0;
    bool found = false;
    for (AnimationState* state : m_States)
    {
        if (!allLayers && state->GetLayer() != target.GetLayer())
            continue;
        if (state == &target)
        {
            found = true;
            // A state that was disabled has an old time stamp, so it is set to now; one already
            // running keeps its own and carries on without a jump.
            if (!state->GetEnabled())
                state->m_LastUpdateTime = legacy_animation::NowOfTimeManager();
            state->m_Flags |= AnimationState::kEnabled;
            if (fadeLength <= 0.001f)
            {
                // A cut also ends any fade in progress. Left set, the flags could go on changing
                // the weight or stop the state that was just started.
                state->m_Weight = 1;
                state->m_Flags &=
                    (uint16_t)~(AnimationState::kFading | AnimationState::kStopWhenFaded | AnimationState::kAutoFadeOutStarted);
            }
            else
                state->SetupFade(false, 1, fadeLength);
            state->m_FadeOutLength = fadeLength;
        }
        else if (fadeLength <= 0.001f)
        {
            state->Stop();
            state->m_Weight = 0;
        }
        else
            state->SetupFade(true, 0, fadeLength);
    }
    if (clearQueue)
    {
        // Queued clones are only stopped and marked here; UpdateAnimation destroys them on its
        // next walk. A target still in the queue would be caught too, which is why UpdateAnimation
        // takes its entry out first and passes clearQueue as false.
        for (size_t i = 0; i < m_Queue.size();)
        {
            AnimationState* queued = m_Queue[i].state;
            if (allLayers || queued->GetLayer() == target.GetLayer())
            {
                m_Queue.erase(m_Queue.begin() + i);
                queued->Stop();
                queued->m_Flags |= AnimationState::kMarkedForDestroy | AnimationState::kAutoCleanup;
            }
            else
                ++i;
        }
    }
    if (!found)
        ReportNotAttached(target);
}

// Makes a second state on the same clip, so a state can be queued behind itself while it is still
// playing. Null means that the given state is not one of this component's.
AnimationState* Animation::CloneStateForQueue(AnimationState& state)
{
    BuildAnimationStates();
    if (!ContainsState(&state))
        return nullptr;
    AnimationState* clone = new (AllocateWithLabel(sizeof(AnimationState), kMemAnimation, alignof(AnimationState)))
        AnimationState(*this);
    // A clone of "Walk" is called "Walk - Queued Clone"; the plain name is kept as its parent
    // name.
    clone->Init(state.GetName() + " - Queued Clone", state.GetClip(), state.GetWrapMode(), true,
                legacy_animation::NowOfTimeManager());
    clone->m_ParentName = state.GetName();
    clone->m_Layer = state.GetLayer();
    clone->m_Curves = state.m_Curves;
    // The clone's own mask starts clean, and the component's bit 2 below announces the new state
    // instead.
    clone->m_DirtyMask = 0;
    // m_States owns the clone from here on; a queue entry merely points at it.
    m_States.push_back(clone);
    m_DirtyFlags |= 2;
    return clone;
}

AnimationState* Animation::QueueState(AnimationState& state, bool playNow, int32_t mode, float fadeLength)
{
    AnimationState* clone = CloneStateForQueue(state);
    if (clone == nullptr)
    {
        ReportNotAttached(state);
        return nullptr;
    }
    // Marks the clone as temporary, unlike the states made from the component's clips.
    clone->m_Flags |= AnimationState::kAutoCleanup;
    // Playing now clears the affected queue as well. The clone is not in the queue at that point,
    // so it does not mark itself for destruction.
    if (playNow)
        CrossFade(*clone, mode, true, fadeLength);
    else
        m_Queue.push_back(QueuedPlay{mode, fadeLength, clone});
    return clone;
}

// Stops the states without destroying them. Clearing the queue drops the waiting entries, while
// their clones remain in m_States.
void Animation::StopAllStates()
{
    for (AnimationState* state : m_States)
        state->Stop();
    m_Queue.clear();
}

// Gives the longest time left over the enabled states, once for all layers and once for the given
// one. A once state ending at 2.0 and now at 1.7 has 0.3 left; a loop on another layer makes the
// overall figure infinite but leaves the layer's at 0.3. With nothing enabled both are 0.
void Animation::GetRemainingPlayTime(int32_t layer, float& all, float& inLayer) const
{
    all = 0;
    inLayer = 0;
    const float infinity = std::numeric_limits<float>::infinity();
    for (const AnimationState* state : m_States)
    {
        if (!state->GetEnabled())
            continue;
        float left = infinity;
        if (state->GetWrapMode() == kLegacyWrapDefault || state->GetWrapMode() == kLegacyWrapOnce)
            left = (float)((double)state->GetClipStop() - state->GetTime());
        // Starting from 0 also means a state already past its stop counts as 0, not as a negative
        // time.
        all = std::max(all, left);
        if (state->GetLayer() == layer)
            inLayer = std::max(inLayer, left);
    }
}

void Animation::SynchronizeLayer(int32_t layer)
{
    float weightSum = 0, speedSum = 0, timeSum = 0;
    for (AnimationState* state : m_States)
    {
        // Clips whose stop is not above 0 are left out, as the sums divide by it.
        if (!state->GetEnabled() || state->GetLayer() != layer || !(state->GetClipStop() > 0))
            continue;
        const float w = std::max(state->GetWeight(), 0.0f);
        weightSum += w;
        speedSum += w * state->GetSpeed() / state->GetClipStop();
        timeSum += w * (float)state->GetTime() / state->GetClipStop();
    }
    // With next to no weight there is no meaningful mean, and dividing by it would blow up; times
    // and speeds stay as they were.
    if (!(weightSum > 1e-4f))
        return;
    for (AnimationState* state : m_States)
    {
        if (!state->GetEnabled() || state->GetLayer() != layer)
            continue;
        const float length = state->GetClipStop();
        state->m_SyncedSpeed = speedSum / weightSum * length;
        state->m_Time = timeSum / weightSum * length;
        // The wrapped time is derived from m_Time, so it has to be worked out again after the
        // jump.
        state->m_WrappedTime =
            (float)LegacyWrapTime(state->GetClipStart(), state->GetClipStop(), state->GetWrapMode(), state->m_Time);
        // The time was set rather than advanced, so the state's place among the clip's events must
        // be looked up afresh.
        state->RequestEventSearch();
    }
}

// One frame of the component, in fixed order: synchronise the layers, advance the states and
// destroy marked ones, start queued clones that are due, sample. The queue comes after the advance
// so that it sees this frame's remaining times, and before sampling so that a clone just started
// is in the pose.
void Animation::UpdateAnimation(double time)
{
    for (int32_t layer : m_SyncLayers)
        SynchronizeLayer(layer);
    bool anyPlaying = false;
    dynamic_array<AnimationState*> stopped(kMemTempAlloc);
    for (size_t i = 0; i < m_States.size();)
    {
        AnimationState* state = m_States[i];
        // UpdateTime answers true for a state that has just come to its end. States marked for
        // destruction are not collected, as they are deleted further down in the same pass.
        if (state->GetEnabled() && state->UpdateTime(time) && (state->m_Flags & AnimationState::kMarkedForDestroy) == 0)
            stopped.push_back(state);
        // An event handler may have destroyed the component's states.
        if (i >= m_States.size() || m_States[i] != state)
            continue;
        if (state->Plays())
            anyPlaying = true;
        // Changes noted on the state are handed to the component and cleared, so each is reported
        // once. This happens before the state can be destroyed, or its last changes would be lost.
        m_DirtyFlags |= state->m_DirtyMask;
        state->m_DirtyMask = 0;
        if ((state->m_Flags & AnimationState::kMarkedForDestroy) != 0)
        {
            // The pointer has to leave the stopped list before the state is freed, because that
            // list is used again after the loop. The index stays put since the next state moves
            // into this place.
            stopped.erase(std::remove(stopped.begin(), stopped.end(), state), stopped.end());
            DestroyState(i);
            continue;
        }
        ++i;
    }

    // Queued clones start once what plays before them has (nearly) ended.
    {
        // The remaining times are worked out again only when the layer changes or a clone has just
        // started.
        bool cached = false;
        int32_t cachedLayer = 0;
        float all = 0, inLayer = 0;
        for (size_t i = 0; i < m_Queue.size();)
        {
            // Taken as a copy, because the entry is still needed after it is erased from the
            // queue.
            QueuedPlay entry = m_Queue[i];
            const int32_t layer = entry.state->GetLayer();
            if (!cached || layer != cachedLayer)
            {
                GetRemainingPlayTime(layer, all, inLayer);
                cached = true;
                cachedLayer = layer;
            }
            const float left = entry.playMode == kPlayStopAll ? all : inLayer;
            // An entry with a fade of 0.3 starts when 0.3 or less is left, so it blends over the
            // end of what is playing; with 0 it waits for the end itself. Behind a looping state
            // the time left is infinite and the entry keeps waiting.
            if (left <= entry.fadeLength)
            {
                m_Queue.erase(m_Queue.begin() + i);
                CrossFade(*entry.state, entry.playMode, false, entry.fadeLength);
                anyPlaying = true;
                // The clone just started now counts as playing, so the next entry on its layer has
                // to wait for it. With the old figures, several queued clones could all start in
                // one frame.
                cached = false;
                continue;
            }
            ++i;
        }
    }

    // A state that just stopped shows the pose it stopped at once more.
    for (AnimationState* state : stopped)
    {
        // The state is switched on for a single sample, with a tiny weight and its stop time
        // swapped in for the wrapped time. The loop after the sampling undoes all of it, so
        // nothing in between may return early.
        state->m_SavedWeight = state->m_Weight;
        state->m_Weight = 0.0001001f;
        std::swap(state->m_WrappedTime, state->m_TimeAtStop);
        state->m_Flags |= AnimationState::kEnabled;
        // Forces the sample even if nothing else plays; otherwise the last state to end would not
        // show its final pose.
        anyPlaying = true;
    }
    if (anyPlaying)
        SampleInternal();
    for (AnimationState* state : stopped)
    {
        state->m_Weight = state->m_SavedWeight;
        // The same swap a second time puts both times back as they were.
        std::swap(state->m_WrappedTime, state->m_TimeAtStop);
        state->m_Flags &= (uint16_t)~AnimationState::kEnabled;
    }
}

// Applies the current pose without advancing time, starting queued states or destroying marked
// ones; that is left to UpdateAnimation.
void Animation::Sample()
{
    bool anyPlaying = false;
    for (AnimationState* state : m_States)
    {
        if (state->Plays())
            anyPlaying = true;
        m_DirtyFlags |= state->m_DirtyMask;
        state->m_DirtyMask = 0;
    }
    if (anyPlaying)
        SampleInternal();
}

// ---------------------------------------------------------------- clips

void Animation::AddClip(AnimationClip* clip, const core::string& newName)
{
    // The two integer limits stand for no range, so the clip is not cut.
    AddClip(clip, newName, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), false);
}

void Animation::AddClip(AnimationClip* clip, const core::string& newName, int32_t firstFrame, int32_t lastFrame,
                        bool addLoopFrame)
{
    if (clip == nullptr)
        return;
    if (!clip->IsLegacy())
    {
        WarningStringWithInstanceID(FormatString(kLegacyClipNotLegacyWarning, clip->GetName(), GetName()),
                                    GetInstanceID());
        return;
    }
    const bool range = addLoopFrame || firstFrame != std::numeric_limits<int32_t>::min() ||
                       lastFrame != std::numeric_limits<int32_t>::max();
    AnimationClip* added = clip;
    // A clip added whole under its own name is used directly. A range or a new name needs a copy,
    // because the change would otherwise show in the caller's clip.
    if (range || newName != clip->GetName())
    {
        AnimationClip* copy = CreateObjectOfType<AnimationClip>(kMemAnimation);
        CopySerialized(*clip, *copy);
        copy->SetName(newName.c_str());
        if (range)
        {
            // A sample rate of 0 or less would spoil the division, so 60 is used.
            const float rate = clip->GetSampleRate() > 0 ? clip->GetSampleRate() : 60.0f;
            // The frames may come in either order. Frames 30 to 60 at rate 30 give start 1.0 and
            // end 2.0, with the loop key at 1.0 + 1/30, about 1.033.
            const float start = (float)std::min(firstFrame, lastFrame) / rate;
            const float end = (float)std::max(firstFrame, lastFrame) / rate;
            // One frame after the last, in the seconds the cut keys are in.
            const float loopTime = (end - start) + 1.0f / rate;
            const int infinity = AnimationCurve::WrapModeToInternal(kLegacyWrapOnce);
            legacy_animation::CutCurves(copy->GetRotationCurves(), start, end, addLoopFrame, loopTime, infinity);
            for (QuaternionCurve& rotation : copy->GetRotationCurves())
            {
                // The loop key keeps the hemisphere of the key before it.
                auto& keys = rotation.curve.GetArray();
                if (addLoopFrame && keys.size() >= 2 && Dot(keys[keys.size() - 1].value, keys[keys.size() - 2].value) < 0)
                {
                    // A quaternion and its negative are the same rotation, so the flip leaves the
                    // pose alone but keeps the blend to the loop key from going the long way
                    // round. The slopes are flipped with the value so that they still belong to
                    // it.
                    keys.back().value = -keys.back().value;
                    keys.back().inSlope = -keys.back().inSlope;
                    keys.back().outSlope = -keys.back().outSlope;
                }
            }
            legacy_animation::CutCurves(copy->GetEulerCurves(), start, end, addLoopFrame, loopTime, infinity);
            legacy_animation::CutCurves(copy->GetPositionCurves(), start, end, addLoopFrame, loopTime, infinity);
            legacy_animation::CutCurves(copy->GetScaleCurves(), start, end, addLoopFrame, loopTime, infinity);
            legacy_animation::CutFloatCurves(copy->GetFloatCurves(), start, end, addLoopFrame, loopTime, infinity);
            // Sent once after all curve kinds are cut, since the curves were changed behind the
            // clip's back.
            copy->NotifyClipChanged(true);
        }
        // Noted as this component's own, to be destroyed in CleanupBeforeDestroy.
        m_ClipCopies.push_back(copy->GetInstanceID());
        added = copy;
    }
    // The clips change here, so a clip already warned about may be reported again.
    m_WarnedClips.clear();
    bool replaced = false;
    for (PPtr<AnimationClip>& entry : m_Animations)
    {
        // Entries are matched by clip name, and the first one found is replaced in place.
        // References that resolve to nothing are passed over.
        AnimationClip* existing = entry.ResolveChecked();
        if (existing != nullptr && newName == existing->GetName())
        {
            entry.SetInstanceID(added->GetInstanceID());
            replaced = true;
            break;
        }
    }
    if (!replaced)
    {
        PPtr<AnimationClip> reference;
        reference.SetInstanceID(added->GetInstanceID());
        m_Animations.push_back(reference);
    }
    // Before the first build there is no state to replace; BuildAnimationStates will pick the clip
    // up from m_Animations.
    if (m_States.empty())
        return;
    m_DirtyFlags |= 1;
    for (size_t i = 0; i < m_States.size(); ++i)
        if (m_States[i]->GetName() == newName)
        {
            // The old state goes before its successor is made, so the name does not stand for two
            // clips. The new state is appended, which changes the index it is found at.
            DestroyState(i);
            break;
        }
    m_States.push_back(NewState(newName, added, false, legacy_animation::NowOfTimeManager()));
    m_DirtyFlags |= 2;
}

// ---------------------------------------------------------------- manager lists

void Animation::AddToManager()
{
    // Leaving the list first makes this a full re-check: a component that no longer meets the
    // conditions ends up unlisted, and one that does is listed once, at the end. It can therefore
    // be called after any change to them.
    m_ManagerNode.RemoveFromList();
    LegacyAnimationManager* manager = GetLegacyAnimationManager();
    if (manager == nullptr || !GetEnabled() || !(m_CullingType == 0 || m_Visible) || !IsActiveInHierarchy() ||
        m_States.empty())
        return;
    // The animate-physics setting picks the list, and LegacyAnimationManager::Update picks with
    // the fixed-step state in the same way.
    manager->GetList(m_AnimatePhysics).push_back(m_ManagerNode);
}

void Animation::RemoveFromManager()
{
    m_ManagerNode.RemoveFromList();
}

// ---------------------------------------------------------------- culling

namespace legacy_animation
{
// Culling watches renderers the way the animator's does.
void CollectRenderersBelow(Transform& transform, dynamic_array<InstanceID>& out)
{
    // Takes at most one renderer per game object, and none if no renderer hook is installed. Ids
    // are stored instead of pointers, so a renderer that has gone resolves to null later.
    if (GameObject* go = transform.GetGameObjectPtr(); go != nullptr && GetAnimatorRendererHooks().firstRenderer != nullptr)
        if (Object* renderer = GetAnimatorRendererHooks().firstRenderer(*go))
            out.push_back(renderer->GetInstanceID());
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* child = transform.GetChild((int)i))
            CollectRenderersBelow(*child, out);
}
} // namespace legacy_animation

void Animation::CollectVisibilityRenderers()
{
    // Removes the earlier callbacks first, so that a second collection does not register a
    // renderer twice.
    UnregisterVisibilityRenderers();
    GameObject* go = GetGameObjectPtr();
    Transform* root = go != nullptr ? go->QueryTransform() : nullptr;
    if (root != nullptr)
        legacy_animation::CollectRenderersBelow(*root, m_VisibilityRenderers);
    for (InstanceID id : m_VisibilityRenderers)
        if (Object* renderer = PPtrResolve(id))
            Object::AddEventCallback(renderer, &Animation::OnRendererEvent, this);
    // This can reach SetVisible and from there a whole UpdateAnimation, so the states should be
    // ready before the renderers are collected.
    RecomputeVisibility();
}

void Animation::UnregisterVisibilityRenderers()
{
    for (InstanceID id : m_VisibilityRenderers)
        if (Object* renderer = PPtrResolve(id))
            Object::RemoveEventCallback(renderer, &Animation::OnRendererEvent, this);
    m_VisibilityRenderers.clear();
}

// One visible renderer is enough. With no renderers, or no visibility hook, the component counts
// as invisible, which keeps culling type 1 out of the manager's list.
void Animation::RecomputeVisibility()
{
    bool visible = false;
    if (GetAnimatorRendererHooks().isVisible != nullptr)
        for (InstanceID id : m_VisibilityRenderers)
            if (Object* renderer = PPtrResolve(id); renderer != nullptr && GetAnimatorRendererHooks().isVisible(*renderer))
                visible = true;
    SetVisible(visible);
}

void Animation::SetVisible(bool visible)
{
    // Has to be set before AddToManager, which reads it.
    m_Visible = visible;
    // Noted beforehand because AddToManager takes the node out and puts it back; afterwards a
    // component newly listed could not be told from one that was listed all along.
    const bool wasListed = m_ManagerNode.IsInList();
    AddToManager();
    // The pose catches up before the next frame.
    if (!wasListed && m_ManagerNode.IsInList())
        UpdateAnimation(legacy_animation::NowOfTimeManager());
}

void Animation::OnRendererEvent(void* userData, Object* renderer, int eventCode)
{
    Animation& animation = *static_cast<Animation*>(userData);
    switch (eventCode)
    {
        // One renderer about to render settles the question, so no search is needed. One turning
        // invisible does not, since another may still be seen, hence the recomputation below.
        case kObjectEventRendererWillRender: animation.SetVisible(true); break;
        case kObjectEventRendererBecameInvisible: animation.RecomputeVisibility(); break;
        case kObjectEventWillDestroy:
        {
            dynamic_array<InstanceID>& list = animation.m_VisibilityRenderers;
            for (size_t i = 0; i < list.size(); ++i)
                if (renderer != nullptr && list[i] == renderer->GetInstanceID())
                {
                    // The last id fills the gap, as the order of the list does not matter. The
                    // renderer must be out before the recomputation, or it could still count as
                    // visible.
                    list[i] = list.back();
                    list.pop_back();
                    break;
                }
            animation.RecomputeVisibility();
            break;
        }
        default: break;
    }
}

// ---------------------------------------------------------------- the manager

namespace legacy_animation
{
LegacyAnimationManager* s_Manager = nullptr;
AnimationStateNetworkProvider* s_NetworkProvider = nullptr;

void OnLegacyClipChanged(AnimationClip* clip, List<Object>& users)
{
    // The states are gathered before any is told, so the walk over the clip's users does not
    // depend on what OnClipChanged does to that list. The cast requires that the nodes' owners are
    // Animation components.
    dynamic_array<AnimationState*> states(kMemTempAlloc);
    for (ListNode<Object>* node = users.first(); node != nullptr; node = users.nextOf(node))
        if (Animation* owner = static_cast<Animation*>(node->owner))
            if (AnimationState* state = owner->StateOfClipUserNode(node))
                states.push_back(state);
    for (AnimationState* state : states)
        state->OnClipChanged(clip);
}
} // namespace legacy_animation

LegacyAnimationManager* GetLegacyAnimationManager()
{
    return legacy_animation::s_Manager;
}

void LegacyAnimationManager::Initialize()
{
    // A second call changes nothing, so the manager and the network provider are made once until
    // Cleanup.
    if (legacy_animation::s_Manager != nullptr)
        return;
    legacy_animation::s_Manager = new (AllocateWithLabel(sizeof(LegacyAnimationManager), kMemAnimation, alignof(LegacyAnimationManager))) LegacyAnimationManager();
    SetPlayerLoopSystemCallback("FixedUpdate/LegacyFixedAnimationUpdate", &LegacyFixedAnimationUpdateCallback);
    SetPlayerLoopSystemCallback("PreLateUpdate/LegacyAnimationUpdate", &LegacyAnimationUpdateCallback);
    legacy_animation::s_NetworkProvider = new (AllocateWithLabel(sizeof(AnimationStateNetworkProvider), kMemAnimation, alignof(AnimationStateNetworkProvider)))
        AnimationStateNetworkProvider();
    SetAnimationStateNetworkProvider(legacy_animation::s_NetworkProvider);
}

void LegacyAnimationManager::Cleanup()
{
    // The callbacks are taken off the player loop before the manager they use is freed.
    SetPlayerLoopSystemCallback("FixedUpdate/LegacyFixedAnimationUpdate", nullptr);
    SetPlayerLoopSystemCallback("PreLateUpdate/LegacyAnimationUpdate", nullptr);
    if (legacy_animation::s_Manager != nullptr)
    {
        legacy_animation::s_Manager->~LegacyAnimationManager();
        FreeWithLabel(legacy_animation::s_Manager, kMemAnimation);
        legacy_animation::s_Manager = nullptr;
    }
    if (legacy_animation::s_NetworkProvider != nullptr)
    {
        // Unset only if it is still the one made here; a provider installed by other code stays in
        // place.
        if (GetAnimationStateNetworkProvider() == legacy_animation::s_NetworkProvider)
            SetAnimationStateNetworkProvider(nullptr);
        legacy_animation::s_NetworkProvider->~AnimationStateNetworkProvider();
        FreeWithLabel(legacy_animation::s_NetworkProvider, kMemAnimation);
        legacy_animation::s_NetworkProvider = nullptr;
    }
}

// Serves both player loop callbacks: the fixed-step state decides which list is updated, and all
// its components get the same time.
void LegacyAnimationManager::Update()
{
    if (m_Regular.empty() && m_Fixed.empty())
        return;
    TimeManager& timeManager = GetTimeManager();
    const double time = timeManager.GetCurTime();
    List<Animation>& list = GetList(timeManager.IsInsideFixedStep());
    // More than a shortcut: the relinking below needs at least one node, since the head of an
    // empty list points to itself and the walk would then take it for a component.
    if (list.empty())
        return;
    // The walk runs over a list of its own: a component goes back into the
    // real list before its update, so one removed meanwhile is not updated.
    List<Animation> pending;
    // The whole chain is moved by giving its two end nodes a new head; the real list is then
    // closed on itself and starts out empty.
    pending.head.next = list.head.next;
    pending.head.prev = list.head.prev;
    pending.head.next->prev = &pending.head;
    pending.head.prev->next = &pending.head;
    list.head.next = list.head.prev = &list.head;
    while (ListNode<Animation>* node = pending.first())
    {
        // A component destroyed or disabled by another's update unlinks its node from whichever
        // list holds it, so the walk does not meet it. One listed anew during the walk goes into
        // the real list and is not visited in this pass.
        list.push_back(*node);
        node->owner->UpdateAnimation(time);
    }
}

void LegacyFixedAnimationUpdateCallback()
{
    // The manager test covers a call outside the span between Initialize and Cleanup.
    if (PlayerLoopUpdatesEnabled() && legacy_animation::s_Manager != nullptr)
        legacy_animation::s_Manager->Update();
}

void LegacyAnimationUpdateCallback()
{
    if (PlayerLoopUpdatesEnabled() && legacy_animation::s_Manager != nullptr)
        legacy_animation::s_Manager->Update();
}

void Animation::InitializeClass()
{
    // Clip changes reach the states through this callback; CleanupClass removes it again before
    // the manager is destroyed.
    AnimationClip::SetClipUserCallback(&legacy_animation::OnLegacyClipChanged);
    LegacyAnimationManager::Initialize();
}

void Animation::CleanupClass()
{
    AnimationClip::SetClipUserCallback(nullptr);
    LegacyAnimationManager::Cleanup();
}

void RegisterAnimationType()
{
    // Hands the class set-up and tear-down to the type registration, which ties the manager's
    // lifetime to that of the registered type.
    RegisterTypeWithModule(Animation::s_TypeRecord, "Animation", ProduceHelper<Animation>, &Animation::InitializeClass,
                           nullptr, &Animation::CleanupClass);
}
