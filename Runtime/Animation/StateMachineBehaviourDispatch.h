#pragma once

// Sending a state machine message to the behaviours of a state or state
// machine: the behaviours' index range is looked up by (hash, layer) in the
// sender's sorted table, and each enabled behaviour in it whose script
// defines the message's method is invoked, with the controller playable as a
// last argument when the method takes it. A behaviour that disables or
// destroys the animator ends the round through the sender's validity.

#include <cstdint>

#include "Runtime/Animation/AnimatorStateInfo.h"

// One entry of a sender's behaviour index table, sorted by hash (unsigned)
// then layer (signed).
struct StateMachineBehaviourIndexEntry
{
    uint32_t hash = 0;
    int32_t layerIndex = 0;
    uint32_t firstIndex = 0;
    uint32_t count = 0;
};

// The method-cache slot of a message id; -1 for an id that is not one
// message.
int32_t StateMachineMessageMethodSlot(int32_t messageId);

// The prepared arguments of one message.
struct StateMachineMessageArguments
{
    bool stateMessage = true;
    AnimatorStateInfo stateInfo;
    uint32_t stateMachinePathHash = 0;
    int32_t layerIndex = 0;
};

// What the dispatch needs of the controller playable's sender and of the
// behaviours it lists.
class StateMachineBehaviourSender
{
public:
    virtual ~StateMachineBehaviourSender() = default;
    virtual bool IsValid() const = 0;
    virtual uint32_t GetBehaviourCount() const = 0;
    virtual const StateMachineBehaviourIndexEntry* GetBehaviourIndexTable(uint32_t& count) const = 0;
    // False for a missing behaviour, one without a managed instance or one
    // that is not enabled.
    virtual bool IsBehaviourCallable(uint32_t index) const = 0;
    // Parameters of the behaviour's method in that cache slot; -1 when its
    // script does not define it.
    virtual int32_t GetMethodParameterCount(uint32_t index, int32_t slot) const = 0;
    // Invokes it (the animator, then the arguments, then the controller
    // playable when appendPlayable); false when it threw (the invocation
    // logs it).
    virtual bool InvokeBehaviourMethod(uint32_t index, int32_t slot, const StateMachineMessageArguments& arguments,
                                       bool appendPlayable) = 0;
    // The animator, as the context of the unknown-id warning.
    virtual int32_t GetAnimatorInstanceID() const { return 0; }
};

// The range of a (hash, layer) key; empty when the table lacks it.
void FindBehaviourRange(const StateMachineBehaviourIndexEntry* table, uint32_t count, uint32_t hash,
                        int32_t layerIndex, uint32_t& first, uint32_t& rangeCount);

bool DispatchStateMachineBehaviourMessage(StateMachineBehaviourSender& sender, uint32_t hash,
                                          const StateMachineMessageArguments& arguments, int32_t messageId);
bool SendStateMessage(StateMachineBehaviourSender& sender, const AnimatorStateInfo& stateInfo, int32_t layerIndex,
                      int32_t messageId);
bool SendStateMachineMessage(StateMachineBehaviourSender& sender, uint32_t stateMachinePathHash, int32_t layerIndex,
                             int32_t messageId);
inline bool IsBehaviourProviderValid(const StateMachineBehaviourSender& sender) { return sender.IsValid(); }
