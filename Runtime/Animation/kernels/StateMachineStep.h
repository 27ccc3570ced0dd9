#pragma once

// One evaluation step of a controller layer's state machine: a pending jump
// request, the current state's clock, transitions by conditions and exit
// times (with the interruption rules), the destination's clock, the
// transition's progress, the weights of the layer's motion sets and which
// behaviour messages are due. Everything that persists lives in the layer's
// StateMachineMemory; constants are only read. The step runs on the main
// thread, since the selector messages it sends reach scripts.

#include <cstdint>

#include "Runtime/Animation/constants/StateMachineConstant.h"
#include "Runtime/Animation/kernels/BlendTreeWeights.h"
#include "Runtime/Animation/memory/ControllerMemory.h"

// Message sets: one bit per message; the step stores only enter, exit or
// update together with move and IK, or none.
enum StateMachineMessageBits : int32_t
{
    kStateMessageEnter = 1,
    kStateMessageExit = 2,
    kStateMessageUpdate = 4,
    kStateMessageMove = 8,
    kStateMessageIK = 16,
    kStateMachineMessageEnter = 32,
    kStateMachineMessageExit = 64,
    kStateMessageNone = 128,
    kStateMessagesEntering = kStateMessageEnter | kStateMessageMove | kStateMessageIK,
    kStateMessagesLeaving = kStateMessageExit | kStateMessageMove | kStateMessageIK,
    kStateMessagesStaying = kStateMessageUpdate | kStateMessageMove | kStateMessageIK,
};

// Which of the two states of a layer's mixers: the current one (input 0) or
// the destination of a transition (input 1).
enum StateSlot : int32_t
{
    kCurrentStateSlot = 0,
    kNextStateSlot = 1,
};

// What the step needs of the mixer of one motion set (the state machine mixer
// playable and the blend tree playables on its inputs).
class StateMachineMotionSet
{
public:
    virtual ~StateMachineMotionSet() = default;
    virtual void SetStateWeights(float current, float next) = 0;
    // Binds the state's tree of this set (null: none) to the slot's blend tree.
    virtual void BindState(StateSlot slot, const StateConstant& state, const BlendTreeConstant* tree) = 0;
    // Clears the slot's clip weights, then, with a tree, weighs it; the
    // weighed duration is left in output.duration.
    virtual void WeighState(StateSlot slot, const StateConstant& state, const BlendTreeConstant* tree,
                            const BlendTreeInput& input, BlendTreeOutput& output, BlendTreeWorkspace& workspace,
                            const BlendTreeClipTable& clips, bool mirror, float cycleOffset) = 0;
    // Gives the slot's clips their times; true when any clip input has weight.
    virtual bool SetStateTime(StateSlot slot, float duration, float speedModifier, bool parameterDriven, float time,
                              float normalizedTime, float previousNormalizedTime, StateMachineMemory* link) = 0;
    virtual void SetDefaultValuesInput(StateSlot slot, bool on) = 0;
    // A frozen source counts as weighted unless it was frozen empty.
    virtual bool HasWeightedMotion(StateSlot slot) const = 0;
    virtual void FreezeCurrentState(bool ikOnFeet, bool sourceEmpty) = 0;
    virtual void FlagFrozenPoseActive() = 0;
    virtual void Reset() = 0;
};

// The step's view of the behaviour message sender of the controller.
class StateMachineMessageSender
{
public:
    virtual ~StateMachineMessageSender() = default;
    // False once the animator can no longer receive messages.
    virtual bool IsValid() const = 0;
    virtual bool AcceptsStateMachineMessages() const = 0;
    virtual void SendStateMachineMessage(uint32_t fullPathID, int32_t layerIndex, int32_t messageId) = 0;
};

// Written by the controller's play and cross-fade paths and by the step.
struct StateJumpRequest
{
    uint32_t stateID = 0;
    float normalizedTime = 0;
    float timeOffset = 0;
    float transitionDuration = 0;
    float transitionTime = 0;
    bool fixedDuration = false;
};

struct StateMachineInput
{
    float deltaTime = 0;
    BlendTreeClipTable clips;
    float speed = 1;
    const ValueArray* values = nullptr;
    // Per motion set: 1 for the layer's own, a synchronized layer's weight
    // when it affects timing, else 0.
    const float* motionSetWeights = nullptr;
    StateJumpRequest* request = nullptr;
    int32_t firstEval = 0;
    StateMachineMessageSender* sender = nullptr;
    int32_t layerIndex = 0;
};

struct StateMachineOutput
{
    int32_t currentMessages = kStateMessageNone;
    int32_t nextMessages = kStateMessageNone;
    int32_t exitMessages = kStateMessageNone;
    // Index = motion set.
    StateMachineMotionSet* const* mixers = nullptr;
    bool ikOnFeet = false;
    bool noWriteDefaults = false;
    bool interrupted = false;
    bool transitionCompleted = false;
};

struct StateMachineWorkspace
{
    // One blend tree input, output and workspace per motion set.
    BlendTreeLayerRecords* records = nullptr;
    const ValueArrayConstant* values = nullptr;
    // One flag per entry of the parameters' bool array, shared by the
    // controller's machines.
    bool* consumedTriggers = nullptr;
    uint32_t consumedTriggerCount = 0;
};

struct TransitionTestResult
{
    bool fired = false;
    float overshoot = 0;
};

// Fields of a new memory: the default state current, no transition, type 1,
// zero auto weights and everything else cleared.
void ResetStateMachineMemory(const StateMachineConstant& constant, StateMachineMemory& memory);

bool TestCondition(const ConditionConstant& condition, const ValueArrayConstant* values, const ValueArray* parameters);
bool TestAllConditions(const BlobArray<OffsetPtr<ConditionConstant>>& conditions, const ValueArrayConstant* values,
                       const ValueArray* parameters);
// t and p the state's normalized time now and at the step before, s its speed
// modifier.
TransitionTestResult TestTransition(const TransitionConstant& transition, float t, float p, float s,
                                    const ValueArrayConstant* values, const ValueArray* parameters);
int32_t FindStateByID(const StateMachineConstant& constant, uint32_t id);
const TransitionConstant* GetActiveTransition(const StateMachineConstant& constant, const StateMachineMemory& memory);
// The pass (0 the any-state list) that holds the running transition's own
// list for its interruption source and origin; -1 for none.
int32_t InterruptionPassOf(int32_t source, int32_t origin);

void StepStateMachine(const StateMachineConstant& constant, StateMachineInput& input, StateMachineOutput& output,
                      StateMachineMemory& memory, StateMachineWorkspace& workspace);
void AdvanceCurrentStateOnly(const StateMachineConstant& constant, StateMachineInput& input,
                             StateMachineOutput& output, StateMachineMemory& memory,
                             StateMachineWorkspace& workspace);
