#pragma once

// Runs one controller inside a playable graph. Given a controller it loads
// the compiled constant, makes the evaluation memory, builds the sub-graph
// (a layer mixer over one state machine mixer per layer and motion set, each
// over two blend trees and a pose), and in every PrepareFrame steps all the
// state machines and sets the layer weights. It holds the parameters the
// animator reads and writes (answered with result codes) and the state
// information of each layer.

#include <cstdint>

#include "Runtime/Animation/AnimatorStateInfo.h"
#include "Runtime/Animation/StateMachineBehaviourDispatch.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Animation/kernels/StateMachineStep.h"
#include "Runtime/Animation/memory/ControllerMemory.h"
#include "Runtime/Director/Animation/AnimationPlayable.h"
#include "Runtime/Director/Animation/AnimationStateMachinePlayables.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

class AnimationLayerMixerPlayable;
class RuntimeAnimatorController;
struct ClipMuscleConstant;

// Answers of a parameter operation; the animator ORs them over all of its
// controller playables.
enum AnimatorParameterResult : int32_t
{
    kAnimatorParameterNoControllerPlayable = 0,
    kAnimatorParameterDone = 1,
    kAnimatorParameterTypeMismatch = 2,
    kAnimatorParameterDoesNotExist = 4,
    kAnimatorParameterNotValid = 8,
    kAnimatorParameterControlledByCurve = 16,
    kAnimatorParameterNoBoundOutput = 64,
};

// Which state GetStateInfo describes.
enum AnimatorStateInfoKind : int32_t
{
    kAnimatorCurrentState = 0,
    kAnimatorNextState = 1,
    kAnimatorExitState = 2,
    kAnimatorInterruptedState = 3,
};

inline constexpr const char* kInvalidControllerWarning =
    "The Animator Controller (%s) you have used is not valid. Animations will not play";
inline constexpr const char* kInvalidLayerIndexWarning = "Invalid Layer Index '%d'";
inline constexpr const char* kResetDuringAwakeError =
    "An animator Reset was caused during %s::Awake. This will lead to undefined behaviour";

// What the controller playable needs of state machine behaviours, which are
// scripts above this area; installed at engine start. While unset every
// behaviour reference is kept as it is.
struct StateMachineBehaviourHooks
{
    // The behaviour's script class name; empty for an object that is none.
    core::string (*scriptClassName)(Object& behaviour) = nullptr;
    // Its class carries "SharedBetweenAnimatorsAttribute".
    bool (*isShared)(Object& behaviour) = nullptr;
    // A copy (its Awake runs); null when none could be made.
    Object* (*clone)(Object& behaviour) = nullptr;
    void (*destroy)(Object& behaviour) = nullptr;
    // Parameters of the behaviour's method of a message slot (21 to 27), -1
    // when its script has none; whether it is enabled; and the call (false
    // when it threw).
    int32_t (*methodParameterCount)(Object& behaviour, int32_t slot) = nullptr;
    bool (*isEnabled)(Object& behaviour) = nullptr;
    bool (*invoke)(Object& behaviour, int32_t slot, Object* animator, const StateMachineMessageArguments& arguments,
                   bool appendPlayable, HPlayable playable) = nullptr;
};
void SetStateMachineBehaviourHooks(const StateMachineBehaviourHooks& hooks);
const StateMachineBehaviourHooks& GetStateMachineBehaviourHooks();

class AnimatorControllerPlayable : public AnimationPlayable,
                                   public StateMachineMessageSender,
                                   public StateMachineBehaviourSender
{
public:
    // The class of its managed values (the animation module's table).
    mrt::ClassInfo* GetScriptingClass() const override;
    AnimatorControllerPlayable();
    ~AnimatorControllerPlayable() override;

    void PrepareFrame(PlayableTraversalState& state) override;
    // The state machine step reaches scripts: it runs on the main thread.
    bool IsThreadSafe() const override { return false; }
    void* GetPlayedAsset() const override { return m_Controller; }
    void Destroy() override;
    void ProcessRootMotion(const AnimationPlayableEvaluationConstant& constant,
                           const AnimationPlayableEvaluationInput& input, EvaluationOutputRef& output) override;
    void ProcessAnimation(const AnimationPlayableEvaluationConstant& constant,
                          const AnimationPlayableEvaluationInput& input, EvaluationOutputRef& output) override;
    void CollectAnimationClips(dynamic_array<const AnimationClip*>& clips) override;
    void CollectControllerPlayables(dynamic_array<AnimationPlayable*>& playables) override;
    void CollectAnimationEvents(dynamic_array<AnimationClipEventRange>& events, float weight) override;
    void AllocateBindings(const AnimationPlayableEvaluationConstant& constant) override;
    void DeallocateBindings() override;

    // The same controller again does nothing.
    void SetAnimatorController(RuntimeAnimatorController* controller);
    RuntimeAnimatorController* GetAnimatorController() const { return m_Controller; }
    // The stored controller's constant, sub-graph and memory made again.
    void RebuildController();
    // Stores the controller and asks for a rebind, nothing else.
    void AssignController(RuntimeAnimatorController* controller);
    // The controller's clips changed (an override swap): the states playing
    // now take their clips again; a changed clip count rebuilds instead.
    void RebindStateClips();

    void StepStateMachines(float deltaTime);
    void PrepareControllerFrame(float deltaTime, Playable* traversalStart, bool force);
    void MarkFirstEvaluationDone();

    // False without a message while invalid; an index outside the layers
    // warns with the controller as context.
    bool ValidateLayerIndex(int32_t layer) const;
    int32_t GetLayerCount() const;
    bool GetStateInfo(int32_t layer, int32_t which, AnimatorStateInfo& info) const;
    bool IsInTransition(int32_t layer) const;
    const StateMachineMemory* GetLayerStateMachineMemory(int32_t layer) const;
    const StateMachineConstant* GetLayerStateMachineConstant(int32_t layer) const;
    // What the last step of a state machine reported; null past the machines.
    const StateMachineOutput* GetStateMachineOutput(uint32_t machine) const;
    StateJumpRequest* GetJumpRequest(int32_t layer);

    // Parameters by id (AnimatorParameterResult). Getters write 0 or false
    // on failure. Triggers read as booleans; each setter takes only its own
    // kind.
    int32_t GetFloat(uint32_t id, float& value) const;
    int32_t SetFloat(uint32_t id, float value);
    int32_t GetInteger(uint32_t id, int32_t& value) const;
    int32_t SetInteger(uint32_t id, int32_t value);
    int32_t GetBool(uint32_t id, bool& value) const;
    int32_t SetBool(uint32_t id, bool value);
    int32_t SetTrigger(uint32_t id);
    int32_t ResetTrigger(uint32_t id);

    // The speed the animator steps its state machines with.
    // Kept here and in the controller input the step reads.
    void SetSpeed(float speed)
    {
        m_Speed = speed;
        if (m_Input != nullptr)
            m_Input->m_Speed = speed;
    }
    float GetSpeed() const { return m_Speed; }

    const ControllerConstant* GetControllerConstant() const { return m_Constant; }
    ControllerMemory* GetControllerMemory() const { return m_Memory; }
    // Null once the sub-graph is gone (destroyed with the graph or by a script).
    AnimationLayerMixerPlayable* GetLayerMixer() const;
    // Per motion set of a machine, the weight its last step used.
    const float* GetMotionSetWeights(uint32_t machine) const;
    AnimationStateMachineMixerPlayable* GetStateMachineMixer(uint32_t machine, uint32_t motionSet) const;
    // Stepping stops while a recorded memory plays back.
    void SetPlayback(bool on) { m_Playback = on; }
    bool IsPlayback() const { return m_Playback; }

    // The sender the step hands its messages to, and the behaviours' sender.
    bool IsValid() const override { return m_Memory != nullptr; }
    uint32_t GetBehaviourCount() const override;
    const StateMachineBehaviourIndexEntry* GetBehaviourIndexTable(uint32_t& count) const override;
    bool IsBehaviourCallable(uint32_t index) const override;
    int32_t GetMethodParameterCount(uint32_t index, int32_t slot) const override;
    bool InvokeBehaviourMethod(uint32_t index, int32_t slot, const StateMachineMessageArguments& arguments,
                               bool appendPlayable) override;
    int32_t GetAnimatorInstanceID() const override { return m_Animator != nullptr ? m_Animator->GetInstanceID() : 0; }
    // The animator the behaviours' messages name.
    void SetAnimatorObject(Object* animator) { m_Animator = animator; }
    bool AcceptsStateMachineMessages() const override { return m_MessageSink != nullptr; }
    void SendStateMachineMessage(uint32_t fullPathID, int32_t layerIndex, int32_t messageId) override;
    // Where state machine messages go (the animator's behaviour dispatch); null for none.
    void SetStateMachineMessageSink(StateMachineMessageSender* sink) { m_MessageSink = sink; }

    // Drops the evaluation memory; the playable is invalid afterwards.
    void ReleaseControllerMemory();

    // The controller's behaviours, shared ones as they are, the others
    // copied for this playable. True when any was added; at once when
    // invalid or when there are some already.
    bool CreateStateMachineBehaviours();
    // Destroys the copies (never a shared behaviour) and empties the list.
    void DestroyStateMachineBehaviours();
    bool HasStateMachineBehaviours() const { return !m_BehaviourIDs.empty(); }
    const dynamic_array<InstanceID>& GetStateMachineBehaviours() const { return m_BehaviourIDs; }
    // The current values of the parameters that the animator's bound float
    // curves drive, into those floats of values (the animator's defaults
    // before it writes them back).
    void CopyCurveParametersInto(ValueArray& values) { CopyParameterCurves(values, true); }

private:
    struct MachineRecords
    {
        StateMachineOutput output;
        BlendTreeLayerRecords* blendTrees = nullptr;
        dynamic_array<AnimationStateMachineMixerPlayable*> mixers{kMemAnimation};
        dynamic_array<StateMachineMotionSet*> motionSets{kMemAnimation};
        dynamic_array<float> motionSetWeights{kMemAnimation};
        int32_t owningLayer = -1;
    };

    void LoadControllerConstant();
    void BuildSubGraph();
    void ReleaseSubGraph();
    void ResolveClips();
    void ApplyLayerWeights();
    // The step's input for machine s.
    StateMachineInput MachineInput(uint32_t machine, float deltaTime);
    StateMachineWorkspace MachineWorkspace(uint32_t machine);
    // Position of a parameter in the constant's values; -1 when absent.
    int32_t FindParameter(uint32_t id, uint32_t& kind, uint32_t& slot) const;
    template<class T>
    int32_t ReadParameter(uint32_t id, T& value, BlobArray<T> ValueArray::*array, uint32_t kind,
                          uint32_t otherKind) const;
    template<class T>
    int32_t WriteParameter(uint32_t id, T value, BlobArray<T> ValueArray::*array, uint32_t kind);
    // Parameters driven by curves into the values (or back from them).
    void CopyParameterCurves(ValueArray& values, bool intoValues);
    AnimationPlayableEvaluationInput PassInput(const AnimationPlayableEvaluationInput& input,
                                               bool evaluateParameterCurves) const;

    RuntimeAnimatorController* m_Controller = nullptr;
    ControllerConstant* m_Constant = nullptr;
    ControllerMemory* m_Memory = nullptr;
    ControllerWorkspace* m_Workspace = nullptr;
    float m_Speed = 1;
    bool m_Playback = false;
    // Per parameter (position in the constant's values) the animator float
    // slot that drives it; -1 for none.
    dynamic_array<int32_t> m_ParameterCurveMap{kMemDynamicArray};
    ValueArray* m_DefaultValues = nullptr;
    // By handle: the graph may destroy the layer mixer before this playable.
    HPlayable m_LayerMixer;
    dynamic_array<MachineRecords*> m_Machines{kMemAnimation};
    ControllerInput* m_Input = nullptr;
    dynamic_array<const AnimationClip*> m_Clips{kMemAnimation};
    dynamic_array<const ClipMuscleConstant*> m_ClipConstants{kMemAnimation};
    StateMachineMessageSender* m_MessageSink = nullptr;
    dynamic_array<InstanceID> m_BehaviourIDs{kMemDynamicArray};
    dynamic_array<StateMachineBehaviourIndexEntry> m_BehaviourIndexTable{kMemAnimation};
    Object* m_Animator = nullptr;
    Object* BehaviourAt(uint32_t index) const;
};
