#pragma once

// The legacy animation component: an Animation on a game object owns a list
// of legacy clips and, built from them on demand, one AnimationState per
// clip. States advance under their wrap modes, fade, cross-fade, queue
// clones and fire the clip's events; every update samples the playing
// states and blends them by layer and weight into the bound properties.
// LegacyAnimationManager schedules the components in the frame step or in
// the fixed steps. Main thread only.

#include <cstdint>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationStateNetworkProvider.h"
#include "Runtime/Animation/LegacyCurveBinding.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObjectListNode.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

class Animation;
class Transform;
struct AnimationEvent;

enum LegacyWrapMode : int32_t
{
    kLegacyWrapDefault = 0,
    kLegacyWrapOnce = 1,
    kLegacyWrapLoop = 2,
    kLegacyWrapPingPong = 4,
    kLegacyWrapClampForever = 8,
};

enum LegacyPlayMode : int32_t
{
    kPlayStopSameLayer = 0,
    kPlayQueue = 1,
    kPlayStopAll = 4,
};

inline constexpr const char* kLegacyClipNotLegacyWarning =
    "The AnimationClip '%s' used by the Animation component '%s' must be marked as Legacy.";
inline constexpr const char* kLegacyStateNotFoundError =
    "The animation state %s could not be played because it couldn't be found!\nPlease attach an animation clip "
    "with the name '%s' or call this function only for existing animations.";
inline constexpr const char* kLegacyStateNotAttachedError =
    "The animation state %s could not be played because it is not attached to the animation component!\nYou have "
    "to provide an animation state that is attached to the same animation component.";
inline constexpr const char* kLegacyDefaultClipMissing = "Default clip could not be found in attached animations list.";
inline constexpr const char* kLegacyUnknownWrapMode = "Unknown wrapMode";
inline constexpr const char* kLegacyStateOutOfBounds = "Animation State out of bounds!";

// What the legacy component asks of the areas above it. Installed at engine
// start; while unset events go nowhere.
struct LegacyAnimationHooks
{
    // Delivers one event to the scripts of the component's game object.
    bool (*fireEvent)(AnimationEvent& event, Animation& component, const void* stateSender) = nullptr;
};
void SetLegacyAnimationHooks(const LegacyAnimationHooks& hooks);
const LegacyAnimationHooks& GetLegacyAnimationHooks();

// {start, stop} of a clip under a wrap mode.
double LegacyWrapTime(float start, float stop, int32_t wrapMode, double t);

class AnimationState
{
public:
    enum : uint16_t
    {
        kFading = 0x0001,
        kEnabled = 0x0002,
        kStopWhenFaded = 0x0004,
        kAutoCleanup = 0x0008,
        kOwnsCurves = 0x0010,
        kAutoFadeOutStarted = 0x0020,
        kMarkedForDestroy = 0x0040,
        kHasEvents = 0x0080,
        kIsClone = 0x0100,
        kEventIndexMask = 0x0600,
        kEventSearch = 0x0200,
        kEventNotFound = 0x0400,
        kEventHeld = 0x0600,
    };

    explicit AnimationState(Animation& owner);
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void Init(const core::string& name, AnimationClip* clip, int32_t wrapMode, bool isClone, double time);

    // Enabling a disabled state starts its clock at the current time, so no
    // time passes for the disabled period.
    void SetEnabled(bool enabled);
    bool GetEnabled() const { return (m_Flags & kEnabled) != 0; }
    void SetWeight(float weight) { m_Weight = weight; }
    float GetWeight() const { return m_Weight; }
    void SetTime(float time);
    double GetTime() const { return m_Time; }
    float GetWrappedTime() const { return m_WrappedTime; }
    void SetWrapMode(int32_t mode);
    int32_t GetWrapMode() const { return m_WrapMode; }
    int32_t GetLayer() const { return m_Layer; }
    // The component sorts its states again before its next sample.
    void SetLayer(int32_t layer)
    {
        m_Layer = layer;
        m_DirtyMask |= 2;
    }
    float GetSpeed() const { return m_Speed; }
    // Speed and synced speed both; asks for an event search from the
    // wrapped time, as a time change does. A handler that reverses a state
    // at its event holds it there (see FireEvents).
    void SetSpeed(float speed);
    int32_t GetBlendMode() const { return m_BlendMode; }
    void SetBlendMode(int32_t mode) { m_BlendMode = mode; }
    const core::string& GetName() const { return m_Name; }
    const core::string& GetParentName() const { return m_ParentName; }
    AnimationClip* GetClip() const { return m_Clip; }
    float GetClipStart() const { return m_ClipStart; }
    float GetClipStop() const { return m_ClipStop; }
    float GetFadeSpeed() const { return m_FadeSpeed; }
    float GetTargetWeight() const { return m_TargetWeight; }
    bool IsFading() const { return (m_Flags & kFading) != 0; }
    uint16_t GetFlags() const { return m_Flags; }
    bool Plays() const { return m_Clip != nullptr && GetEnabled() && m_Weight > 1e-4f; }

    void Stop();
    void SetupFade(bool stopWhenFaded, float target, float length);
    bool StepFade(bool instant, float delta);
    bool UpdateFading(float delta);
    // Advances an enabled state to now; true when a fade stopped it.
    bool UpdateTime(double now);
    void OnClipChanged(AnimationClip* clip);

    // The state's curve for each bound curve of its component (null where
    // its clip has none); shared, not owned, by a queued clone.
    const void** GetCurves() const { return m_Curves; }

    // The managed AnimationState of this state (a tracked reference whose
    // first field is this record's address); the state clears it when it
    // goes, so the managed side finds the state gone.
    ScriptingGCHandle& GetScriptingHandle() { return m_ScriptingHandle; }

private:
    friend class Animation;

    // Running time of a wrapped time in the pass being fired:
    // base + direction * wrapped.
    struct PassMapping
    {
        double base = 0;
        double direction = 1;
    };
    bool FireEvents(bool forward, float target, const PassMapping& mapping);
    void UpdateStopTime();
    void RequestEventSearch() { m_Flags = (uint16_t)((m_Flags & ~kEventIndexMask) | kEventSearch); }
    void ReleaseCurves();

    Animation& m_Owner;
    const void** m_Curves = nullptr;
    float m_Weight = 0;
    float m_WrappedTime = 0;
    double m_Time = 0;
    double m_LastUpdateTime = 0;
    int32_t m_Layer = 0;
    float m_Speed = 1;
    float m_SyncedSpeed = 1;
    float m_StopTime = 0;
    float m_FadeOutLength = 0;
    float m_TargetWeight = 0;
    uint16_t m_Flags = 0;
    int32_t m_NextEvent = -1;
    uint32_t m_DirtyMask = 3;
    int32_t m_WrapMode = 0;
    int32_t m_BlendMode = 0;
    float m_FadeSpeed = 0;
    float m_TimeAtStop = 0;
    float m_SavedWeight = 0;
    float m_ClipStart = 0;
    float m_ClipStop = 1;
    AnimationClip* m_Clip = nullptr;
    // In the clip's list of users; the node's owner is the component.
    ListNode<Object> m_ClipUserNode;
    core::string m_Name;
    core::string m_ParentName;
    // Set when a handler moved the time while events fired.
    bool m_TimeSetDuringEvents = false;
    bool m_FiringEvents = false;
    // One report per state of an unknown wrap mode.
    bool m_ReportedWrapMode = false;
    ScriptingGCHandle m_ScriptingHandle;
};

class Animation : public Behaviour, public AnimationStateNetworkTarget
{
    DECLARE_RUNTIME_TYPE(Animation, Behaviour)
public:
    explicit Animation(MemLabelId label);
    ~Animation() override;

    DECLARE_OBJECT_SERIALIZE()
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void Reset() override;
    void AwakeAfterLoad(int mode) override;
    void Deactivate(int mode) override;
    void CleanupBeforeDestroy() override;

    // Public operations of scripts.
    bool Play(const core::string& name, int32_t mode);
    bool PlayDefaultAnimation(int32_t mode);
    void Sample();
    void AddClip(AnimationClip* clip, const core::string& newName, int32_t firstFrame, int32_t lastFrame,
                 bool addLoopFrame);
    void AddClip(AnimationClip* clip, const core::string& newName);
    AnimationState* GetState(const core::string& name) { return FindStateByName(name); }
    // Raises the managed out-of-bounds exception for a bad index.
    AnimationState* GetStateAtIndex(int index);
    int GetStateCount();
    AnimationClip* GetClip() const { return m_Animation.Resolve(); }
    void SetClip(AnimationClip* clip) { m_Animation.SetInstanceID(clip != nullptr ? clip->GetInstanceID() : 0); }
    void Stop() { StopAllStates(); }

    void BuildAnimationStates();
    AnimationState* FindStateByName(const core::string& name);
    AnimationState* FindStateByClip(const AnimationClip* clip);
    void PlayState(AnimationState& state, int32_t mode);
    void CrossFade(AnimationState& target, int32_t mode, bool clearQueue, float fadeLength);
    AnimationState* QueueState(AnimationState& state, bool playNow, int32_t mode, float fadeLength);
    AnimationState* CloneStateForQueue(AnimationState& state);
    void StopAllStates();
    void UpdateAnimation(double time);
    void SampleInternal();
    void SynchronizeLayer(int32_t layer);
    // {all layers, the layer}: the longest time left of the enabled once
    // and default states; +infinity when another wrap mode plays.
    void GetRemainingPlayTime(int32_t layer, float& all, float& inLayer) const;

    // Culling.
    void SetVisible(bool visible);
    void RecomputeVisibility();
    static void OnRendererEvent(void* userData, Object* renderer, int eventCode);
    bool IsVisible() const { return m_Visible; }
    size_t GetVisibilityRendererCount() const { return m_VisibilityRenderers.size(); }

    void AddToManager();
    void RemoveFromManager();
    bool IsInManagerList() const { return m_ManagerNode.IsInList(); }

    // Sampling steps.
    bool ValidateBoundCurves();
    void RebuildBoundCurves();
    bool BuildActiveStates();
    void BlendMasked();
    void BlendUnmasked();
    void ApplyAdditive();
    void QueueTransformChanges();

    const dynamic_array<AnimationState*>& GetStates() const { return m_States; }
    const dynamic_array<LegacyBoundCurve>& GetBoundCurves() const { return m_BoundCurves; }
    size_t GetQueueLength() const { return m_Queue.size(); }
    const dynamic_array<PPtr<AnimationClip>>& GetClips() const { return m_Animations; }
    const dynamic_array<InstanceID>& GetClipCopies() const { return m_ClipCopies; }
    uint32_t GetDirtyFlags() const { return m_DirtyFlags; }
    // The state a clip-user node belongs to.
    AnimationState* StateOfClipUserNode(const ListNode<Object>* node) const;

    // AnimationStateNetworkTarget
    void EnsureStates() override { BuildAnimationStates(); }
    int GetStateCount() const override { return (int)m_States.size(); }
    bool IsStateEnabled(int state) const override { return m_States[state]->GetEnabled(); }
    void SetStateEnabled(int state, bool enabled) override { m_States[state]->SetEnabled(enabled); }
    float GetStateWeight(int state) const override { return m_States[state]->GetWeight(); }
    void SetStateWeight(int state, float weight) override { m_States[state]->SetWeight(weight); }
    double GetStateTime(int state) const override { return m_States[state]->GetTime(); }
    void SetStateTime(int state, double time) override { m_States[state]->SetTime((float)time); }

    int32_t m_WrapMode = 0;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    int32_t m_CullingType = 0;

    static void InitializeClass();
    static void CleanupClass();

protected:
    void RegisterWithManagers() override { AddToManager(); }
    void UnregisterFromManagers() override { RemoveFromManager(); }

private:
    friend class AnimationState;
    friend class LegacyAnimationManager;

    struct QueuedPlay
    {
        int32_t playMode;
        float fadeLength;
        AnimationState* state;
    };

    AnimationState* NewState(const core::string& name, AnimationClip* clip, bool isClone, double time);
    void DeleteAllStates();
    void DestroyState(size_t index);
    void ReleaseBoundCurves();
    void CollectVisibilityRenderers();
    void UnregisterVisibilityRenderers();
    bool IsActiveInHierarchy() const;
    int32_t ClipWrapMode(AnimationClip& clip) const;
    void WarnNotLegacy(AnimationClip& clip);
    void ReportNotAttached(const AnimationState& state);
    void WriteBlended(LegacyBoundCurve& bound, const float* weights, AnimationState* const* states, size_t count,
                      Object*& lastObject);
    void CalculateWeights(AnimationState* const* states, size_t count, const bool* participating, float* weights);
    bool ContainsState(const AnimationState* state) const;

    bool m_Visible = false;
    dynamic_array<Transform*> m_AffectedTransforms;
    dynamic_array<InstanceID> m_VisibilityRenderers;
    dynamic_array<LegacyBoundCurve> m_BoundCurves;
    dynamic_array<AnimationState*> m_States;
    AnimationState* m_ActiveStates[32] = {};
    int32_t m_ActiveStateCount = 0;
    uint32_t m_DirtyFlags = 0;
    ListNode<Animation> m_ManagerNode;
    dynamic_array<int32_t> m_SyncLayers;
    PPtr<AnimationClip> m_Animation;
    dynamic_array<PPtr<AnimationClip>> m_Animations;
    dynamic_array<InstanceID> m_ClipCopies;
    dynamic_array<QueuedPlay> m_Queue;
    // Clips already warned about while the states stay empty; cleared when
    // the clips change.
    dynamic_array<InstanceID> m_WarnedClips;
};

// The one scheduler of legacy animation components.
class LegacyAnimationManager
{
public:
    static void Initialize();
    static void Cleanup();
    void Update();
    List<Animation>& GetList(bool fixed) { return fixed ? m_Fixed : m_Regular; }

private:
    List<Animation> m_Regular;
    List<Animation> m_Fixed;
};
LegacyAnimationManager* GetLegacyAnimationManager();
void LegacyFixedAnimationUpdateCallback();
void LegacyAnimationUpdateCallback();

template<class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    if (transfer.IsReading() && transfer.IsVersion(2))
    {
        // The second form chose culling by a switch.
        bool animateOnlyIfVisible = m_CullingType != 0;
        transfer.Transfer(animateOnlyIfVisible, "m_AnimateOnlyIfVisible");
        m_CullingType = animateOnlyIfVisible ? 1 : 0;
    }
    transfer.Transfer(m_Animation, "m_Animation");
    transfer.Transfer(m_Animations, "m_Animations");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically");
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    transfer.Align();
    transfer.Transfer(m_CullingType, "m_CullingType");
    if (transfer.IsReading() && (m_CullingType == 2 || m_CullingType == 3))
        m_CullingType = 1;
}

void RegisterAnimationType();
