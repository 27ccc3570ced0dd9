#pragma once

// The component that plays an animator controller on its game object. It
// owns one playable graph ("<name>.Animator") with the output
// "AnimatorOuput" whose source is its own controller playable; other graphs
// may bind further animation outputs to it. Its stored record holds the
// avatar and controller references, the culling and update modes and five
// switches kept out of the animatable fields.

#include <cstdint>

#include "Runtime/Animation/AnimatorStateInfo.h"
#include "Runtime/Animation/AvatarPlayback.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/humanoid/HumanoidPasses.h"
#include "Runtime/Animation/constants/RuntimeAllocators.h"
#include "Runtime/Animation/kernels/ClipValues.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameObjectListNode.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TransferFlags.h"
#include "Runtime/BaseClasses/UsageList.h"
#include "Runtime/Director/Animation/AnimationPlayableOutput.h"
#include "Runtime/Director/Animation/AnimatorStreamBindings.h"
#include "Runtime/Director/Core/DirectorHandles.h"
#include "Runtime/Jobs/JobQueue.h"

class AnimatorControllerPlayable;
class Avatar;
struct AvatarConstant;
struct BoundAnimationOutput;
struct AnimationClipEventRange;
class PlayableGraph;
class Transform;
struct AnimatorPropertyBindingRecord;
struct BoundCurve;
struct SkeletonTransformBinding;
struct ClipBindingSet;

// Held by reference under the avatar's stored name.
struct AvatarPPtr : PPtr<Object>
{
    AvatarPPtr() = default;
    explicit AvatarPPtr(InstanceID id) : PPtr<Object>(id) {}
    static const char* GetTypeString() { return "PPtr<Avatar>"; }
};

enum AnimatorCullingMode : int32_t
{
    kAnimatorCullAlwaysAnimate = 0,
    kAnimatorCullUpdateTransforms = 1,
    kAnimatorCullCompletely = 2,
};

inline constexpr const char* kAnimatorOutputName = "AnimatorOuput";

// What culling asks of renderers, which sit above this area: the first
// renderer of a game object, and whether a renderer is in the render scene
// with its visible bit set. Installed at engine start; while unset no
// renderer is watched.
struct AnimatorRendererHooks
{
    Object* (*firstRenderer)(GameObject& gameObject) = nullptr;
    bool (*isVisible)(Object& renderer) = nullptr;
    // Whether a bound curve writes a renderer's material properties, and
    // the clearing of the properties so written.
    bool (*isMaterialPropertyTarget)(const BoundCurve& target) = nullptr;
    void (*clearMaterialProperties)(Object& renderer) = nullptr;
};
void SetAnimatorRendererHooks(const AnimatorRendererHooks& hooks);
// The legacy animation component watches renderers through the same hooks.
const AnimatorRendererHooks& GetAnimatorRendererHooks();

class Animator : public Behaviour, public AnimationOutputTarget
{
    DECLARE_RUNTIME_TYPE(Animator, Behaviour)
public:
    explicit Animator(MemLabelId label);
    ~Animator() override;

    DECLARE_OBJECT_SERIALIZE()
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void Reset() override;
    void AwakeAfterLoad(int mode) override;
    void Deactivate(int mode) override;
    void CleanupBeforeDestroy() override;
    int32_t GetUpdateMode() const override { return m_UpdateMode; }

    // Same controller: nothing; null clears it; else the animator starts over
    // on the new one (when its game object is active).
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);
    RuntimeAnimatorController* GetRuntimeAnimatorController() const { return m_Controller.ResolveChecked(); }
    AnimatorControllerPlayable* GetControllerPlayable() const;
    // Null while there is no live graph of its own.
    PlayableGraph* GetOwnGraph() const;
    AnimationPlayableOutput* GetOwnOutput() const;
    bool HasBoundPlayables() const { return !GetBoundOutputs().empty(); }
    // The controller playables below the bound outputs, in output order.
    void CollectControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& playables) const;
    // The active game object, a controller and its playable.
    bool IsReady() const;

    // Parameters by id (combined result codes, no message) and by name or
    // id with the message of a single failure.
    int32_t SetBool(uint32_t id, bool value);
    int32_t SetTrigger(uint32_t id);
    int32_t ResetTrigger(uint32_t id);
    void SetBoolString(const char* name, bool value);
    void SetBoolID(int32_t id, bool value);
    void SetTriggerString(const char* name);
    void SetTriggerID(int32_t id);
    void ResetTriggerString(const char* name);
    bool GetAnimatorStateInfo(int32_t layer, int32_t which, AnimatorStateInfo& info) const;

    void SetSpeed(float speed);
    float GetSpeed() const { return m_Speed; }
    void StopPlayback();
    int32_t GetRecorderMode() const { return m_RecorderMode; }
    // Work that reads the evaluation data (a skinning job) waits on it and
    // puts its own fence there; a clear completes it first.
    JobFence& GetEvaluationFence() { return m_EvaluationFence; }
    // Never set up by the engine: it stays empty.
    AvatarPlayback& GetRecorder() { return m_Recorder; }

    void ApplyUpdateMode();
    // "OnDidModifyAnimatorController" from the controller.
    void OnControllerModified();
    // Makes the graph and the controller playable when the controller
    // resolves and the game object is active.
    void Initialise();
    static void RegisterMessages();
    static void CleanupClass();
    // Every live animator set up again (its bindings, controller playable
    // and behaviours built anew), as after the managed assemblies load.
    static void ReinitializeAllAnimators();

    // Bindings built on the hierarchy and the evaluation records made; the
    // passes skip an animator that is not.
    bool IsInitialized() const { return m_Initialized; }
    // Builds the bindings when the animator can have them; true when it has.
    bool EnsureInitialized();
    bool IsVisible() const { return m_Visible; }
    // Culling mode 0 watches nothing and is always visible; the others watch
    // the first renderer of the animator's object and of each object below.
    void SetCullingMode(int32_t mode);
    void SetupCulling();
    const dynamic_array<InstanceID>& GetWatchedRenderers() const { return m_WatchedRenderers; }
    // The renderers whose material properties the bindings animate.
    const dynamic_array<InstanceID>& GetAnimatedRenderers() const { return m_AnimatedRenderers; }
    // Visibility from the watched renderers: an animator that becomes
    // visible is brought up to date at once, and with culling mode 2 its
    // sources pause while it is invisible.
    void OnVisibilityChanged(bool visible);
    const AnimationPlayableEvaluationConstant& GetEvaluationConstant() const { return m_EvaluationConstant; }
    const AnimationPlayableEvaluationOutput* GetEvaluationOutput() const { return m_EvaluationOutput; }
    const AnimatorPropertyBindingRecord* GetPropertyBinding() const { return m_PropertyBinding; }
    // The animator's own transform (root motion moves it, culling watches
    // the renderers below it).
    Transform* GetRootTransform() const;
    // The transform the bindings treat as the root: the animator's own,
    // unless its avatar has a skeleton; then the transform at or below it
    // that matches the skeleton best (by structure with a transform
    // hierarchy, by child names without). Cached until "OnDidModifyAvatar"
    // or a clear.
    Transform* GetAvatarRootTransform();

    // m_Avatar as an avatar asset, null when it does not resolve to one.
    Avatar* GetAvatar() const;
    // Binds the avatar when not yet bound (links into its user list, takes
    // its constant) and answers the constant in use: null without an avatar
    // (an animator keeping its hierarchy then binds as if it had an empty
    // one, see IsAvatarBound).
    const AvatarConstant* GetBoundAvatarConstant();
    bool IsAvatarBound() const { return m_AvatarBound; }
    // "OnDidModifyAvatar": the root is chosen again and the bindings rebuilt.
    void OnAvatarModified();
    // A clip it binds changed or goes: its bindings are built again.
    void OnClipModified();
    // "OnDidAddComponent" on its object.
    void OnComponentAdded(Object* component);

    // Status bits guarding an animator against re-entry from the scripts its
    // passes call: root-motion, IK, event dispatch and the write-back (while
    // that runs, bindings are neither built nor cleared).
    // The object event the animator raises when its bindings (and the
    // skeleton data they hold) are released.
    static constexpr int kAnimatorEventBindingsCleared = 3;

    enum StatusBits : uint32_t
    {
        kStatusRootMotionDispatch = 0x2,
        kStatusIKDispatch = 0x4,
        kStatusEventDispatch = 0x8,
        kStatusWriteBack = 0x10,
        kStatusGlobalReinitialize = 0x40,
    };
    uint32_t GetStatus() const { return m_Status; }
    // Extra bindings outside code asks for; empty in the engine.
    AnimatorStreamBindings& GetStreamBindings() { return m_StreamBindings; }
    bool HasStatus(uint32_t bits) const { return (m_Status & bits) != 0; }
    // The delta time of the animator's last pass: the real frame time for
    // the unscaled update mode in play mode, else its graph's.
    float GetPassDeltaTime() const { return m_PassDeltaTime; }
    static float ComputePassDeltaTime(int32_t updateMode, double graphDelta);

    // The stage callbacks: pass begin runs the root-motion pass, pass end the
    // animation pass and the writes, each animator's work on the job workers.
    static void PassBeginCallback(const dynamic_array<PlayableOutput*>& outputs);
    static void PassEndCallback(const dynamic_array<PlayableOutput*>& outputs);
    // The passes of one update: the state machines with root motion, the
    // animation with its writes; forced takes disabled animators too.
    struct UpdatePasses
    {
        bool stateMachine = false;
        bool write = false;
        bool forced = false;
    };
    static void UpdateAnimators(const dynamic_array<PlayableOutput*>& outputs, const UpdatePasses& passes);
    // The state machine behaviours' messages of the last step whose bits
    // are in mask, on every layer (-1) or one; true when a behaviour method
    // ran without an exception. Scripts may destroy a controller playable
    // or reset the animator from a message: the walk stops for them.
    bool SendBehaviourMessages(int32_t mask, int32_t layer);
    bool HasStateMachineBehaviours() const;
    // The events of the clips the step crossed (collected from the trees
    // of its sources at weight 1, in the root-motion step), delivered to
    // this animator's scripts with the state and clip information (through
    // the clips' event dispatcher); stops when a handler leaves the animator
    // uninitialized.
    void FireAnimationEvents(const dynamic_array<AnimationClipEventRange>& events);
    // After the step's messages: a script's "OnAnimatorMove" or the
    // behaviours' OnStateMove take the root's motion over; else, with
    // m_ApplyRootMotion, the motion moves the animator's transform (unless a
    // body takes it through "OnAnimatorMoveBuiltin"). The transform's own
    // animated position and rotation are written only when nothing moved it;
    // its scale always. Without behaviours (as the pass found) no
    // OnStateMove is looked for.
    void ApplyRootMotion(bool behaviours = true);
    // The job block size of a parallel step over n animators: ceil(sqrt(n)).
    static uint32_t PassBlockSize(uint32_t count);
    // Up to this many animators a step or group write runs on the calling
    // thread: waking a worker and waiting for it costs more than their work.
    static constexpr uint32_t kPassCallingThreadLimit = 8;
    static bool PassRunsOnCallingThread(uint32_t count) { return count <= kPassCallingThreadLimit; }

    // The humanoid steps after the animation pass (on the job workers): the
    // retarget puts the blended human pose on the human skeleton; the IK
    // step (limb hints when it follows the retarget) solves the goals and
    // carries the human skeleton into the avatar's skeleton pose that the
    // write puts on the bound transforms. Nothing without a human pose.
    void RunRetargetStep();
    void RunIKStep(bool retargetFirst);
    // m_AvatarX of the motion memory from the animator transform's world
    // pose.
    void RecordAvatarTransform();
    // The evaluation input's target-matching request (target -1 for none;
    // the root 0 and 1, else goal target - 2) at a normalized time of the
    // clips; a controller whose first state machine completes a transition
    // ends it. Nothing in the engine makes one; a rebind drops it.
    void SetTargetMatchingRequest(int32_t target, float normalizedTime);
    int32_t GetTargetMatchingTarget() const { return m_EvaluationInput.targetIndex; }
    const AvatarMotionMemory& GetMotionMemory() const { return m_MotionMemory; }
    const SkeletonPose* GetAvatarSkeletonPose() const { return m_AvatarLocalPose; }
    // The avatar skeleton's global pose the write pass left (valid while the
    // motion memory says the pose output was written).
    const SkeletonPose* GetAvatarGlobalPose() const { return m_AvatarGlobalPose; }
    const AvatarConstant* GetAvatarConstantInUse() const { return m_AvatarConstant; }

    // IK rounds of a humanoid animator: one per layer of its controllers;
    // a layer takes part when its IK pass is on. Each round sends
    // "OnAnimatorIK" with the layer, then the behaviours' OnStateIK of that
    // layer.
    int32_t GetIKLayerCount() const;
    bool WantsIKOnLayer(int32_t layer) const;
    void SendIKMessages(int32_t layer);

private:
    bool ApplyBuiltinRootMotion(Transform& root);
    bool HasHumanoidPose() const;

public:

    void OnBoundOutputsChanged() override { ClearBindings(); }
    void OnPlayableOutputSourceChanged(AnimationPlayableOutput& output, int32_t port) override;

    AvatarPPtr m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    int32_t m_CullingMode = kAnimatorCullAlwaysAnimate;
    int32_t m_UpdateMode = kAnimatorUpdateNormal;
    bool m_ApplyRootMotion = false;
    bool m_LinearVelocityBlending = false;
    bool m_HasTransformHierarchy = true;
    bool m_AllowConstantClipSamplingOptimization = true;
    bool m_KeepAnimatorControllerStateOnDisable = false;


protected:
    void RegisterWithManagers() override;
    void UnregisterFromManagers() override;

private:
    bool IsActiveInHierarchy() const;
    void LinkToController(RuntimeAnimatorController* controller);
    void UnwatchRenderers();
    bool AnyWatchedRendererVisible() const;
    static void OnRendererEvent(void* userData, Object* renderer, int eventCode);
    void CreateGraph();
    void CreateControllerPlayable();
    void DestroyControllerPlayable();
    void DestroyOwnGraph();
    // Stops the graph of an animator that is no longer added; drops the
    // controller playable unless its state is kept.
    void Clear();
    int32_t ApplyParameter(int32_t operation, uint32_t id, bool value);
    bool BuildBindings();
    void CollectAnimatedRenderers();
    // Before a rebuild: every bound property and transform takes the value
    // it had when it was bound (the animator's own transform stays where
    // root motion moves it).
    void WriteDefaultValues();
    void FreeSavedDefaultValues();
    // The sources' bindings are dropped too unless the outputs may be gone.
    void ClearBindings(bool releaseSources = true);

    friend struct AnimatorPass;

    // In the controller's user list, so its change messages come here.
    ListNode<Object> m_ControllerLink;
    // In the avatar's user list, for "OnDidModifyAvatar".
    ListNode<Object> m_AvatarLink;
    // In the user lists of the clips it bound, for "OnDidModifyMotion" and
    // "OnDidDeleteMotion".
    UsageList m_ClipUsers;
    const AvatarConstant* m_AvatarConstant = nullptr;
    bool m_AvatarBound = false;
    InstanceID m_AvatarRootID = 0;
    uint32_t m_Status = 0;
    float m_PassDeltaTime = 0;
    AnimatorStreamBindings m_StreamBindings;
    AvatarMotionMemory m_MotionMemory;
    // Humanoid records, made with the bindings of a human avatar.
    SkeletonTransformBinding* m_SkeletonBinding = nullptr;
    SkeletonPose* m_HumanLocalPose = nullptr;
    SkeletonPose* m_HumanGlobalPose = nullptr;
    SkeletonPose* m_HumanScratchPose = nullptr;
    SkeletonPose* m_AvatarLocalPose = nullptr;
    SkeletonPose* m_AvatarGlobalPose = nullptr;
    HumanPose* m_RetargetPose = nullptr;
    void UnbindAvatar();
    bool CreateHumanoidRecords(Transform& root);
    void DestroyHumanoidRecords();
    HPlayableGraph m_Graph;
    HPlayableOutput m_Output;
    HPlayable m_ControllerPlayable;
    float m_Speed = 1;
    int32_t m_RecorderMode = 0;
    AvatarPlayback m_Recorder{kMemAnimation};
    JobFence m_EvaluationFence;

    bool m_Initialized = false;
    bool m_Visible = true;
    dynamic_array<InstanceID> m_WatchedRenderers{kMemAnimation};
    dynamic_array<InstanceID> m_AnimatedRenderers{kMemAnimation};
    // Everything the bindings made, in one heap allocator of the animator.
    rivorid::memory::HeapAllocator m_BindingAllocator{kMemAnimation};
    // The bound values' defaults from before a rebuild that kept the
    // controller's state (m_KeepAnimatorControllerStateOnDisable); null
    // otherwise.
    ValueArray* m_SavedDefaultValues = nullptr;
    ClipBindingSet* m_SetBindings = nullptr;
    AnimatorPropertyBindingRecord* m_PropertyBinding = nullptr;
    dynamic_array<const AnimationClip*> m_BoundClips{kMemAnimation};
    dynamic_array<ClipValueCurves> m_ClipCurves{kMemAnimation};
    dynamic_array<ClipValueBindings> m_ClipBindings{kMemAnimation};
    // The bound float curves on the animator itself (no path): each drives
    // the controller parameter its attribute names.
    dynamic_array<AnimatorParameterCurve> m_ParameterCurves{kMemAnimation};
    AnimationPlayableEvaluationConstant m_EvaluationConstant;
    AnimationPlayableEvaluationInput m_EvaluationInput;
    AnimationPlayableEvaluationOutput* m_EvaluationOutput = nullptr;
};

template<class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Avatar, "m_Avatar");
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_CullingMode, "m_CullingMode");
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kFieldMetaNotBindable);
    transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending", kFieldMetaNotBindable);
    if (transfer.IsReading() && transfer.IsVersionAtMost(2))
    {
        // The first forms chose the physics step by a switch.
        bool animatePhysics = false;
        transfer.Transfer(animatePhysics, "m_AnimatePhysics", kFieldMetaNotBindable);
        m_UpdateMode = animatePhysics ? kAnimatorUpdateAnimatePhysics : kAnimatorUpdateNormal;
    }
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kFieldMetaNotBindable);
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization",
                      kFieldMetaNotBindable);
    transfer.Transfer(m_KeepAnimatorControllerStateOnDisable, "m_KeepAnimatorControllerStateOnDisable",
                      kFieldMetaNotBindable);
    transfer.Align();
}

void RegisterAnimatorType();
