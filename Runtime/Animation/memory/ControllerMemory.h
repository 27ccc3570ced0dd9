#pragma once

// The per-instance evaluation memory of an animator controller: one memory
// per state machine, the layer weights and the parameter values, created
// from the controller's constant. Every reference inside is an offset
// pointer, so the recorder's contiguous copy is a valid memory wherever it
// lands.

#include <cstdint>

#include "Runtime/Animation/constants/ControllerConstant.h"
#include "Runtime/Allocator/RuntimeBaseAllocator.h"
#include "Runtime/serialize/OffsetPtr.h"

struct StateMachineMemory
{
    uint32_t m_SynchronizedLayerCount = 0;
    OffsetPtr<float> m_SynchronizedLayerAutoWeightArray;
    uint32_t m_CurrentStateIndex = 0;
    uint32_t m_NextStateIndex = 0;
    uint32_t m_ExitStateIndex = 0;
    uint32_t m_InterruptedStateIndex = 0;
    int32_t m_TransitionIndex = 0;
    int32_t m_TransitionSourceStateIndex = 0;
    uint32_t m_TransitionType = 0;
    float m_CurrentStatePreviousTime = 0;
    float m_NextStatePreviousTime = 0;
    float m_InterruptedStatePreviousTime = 0;
    float m_ExitStatePreviousTime = 0;
    float m_CurrentStateDuration = 0;
    float m_NextStateDuration = 0;
    float m_NextStateBaseDuration = 0;
    float m_ExitStateDuration = 0;
    float m_InterruptedStateDuration = 0;
    float m_CurrentStateSpeedModifier = 0;
    float m_NextStateSpeedModifier = 0;
    float m_ExitStateSpeedModifier = 0;
    float m_InterruptedStateSpeedModifier = 0;
    float m_TransitionStartTime = 0;
    float m_TransitionTime = 0;
    float m_TransitionDuration = 0;
    float m_TransitionOffset = 0;
    bool m_SourceFrozen = false;
    bool m_TransitionActive = false;
    bool m_RequestedTransition = false;
    bool m_PendingStartTime = false;
    bool m_FixedDurationTransition = false;
    bool m_TransitionCompleted = false;
    bool m_RebindStates = false;
};

struct ControllerMemory
{
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineMemory>> m_StateMachineMemory;
    uint32_t m_LayerCount = 0;
    OffsetPtr<float> m_LayerWeights;
    OffsetPtr<ValueArray> m_Values;
    // First-evaluation state shared by the animator and the controller
    // playable.
    uint32_t m_FirstEval = 0;
    // Kept by the copy; nothing here sets it.
    bool m_Reserved = false;

    StateMachineMemory* GetStateMachine(uint32_t i) const { return m_StateMachineMemory.Get()[i].Get(); }
};

static_assert(sizeof(StateMachineMemory) == 120 && offsetof(StateMachineMemory, m_SourceFrozen) == 112);
static_assert(sizeof(ControllerMemory) == 48);

// The memory of one state machine: its count of synchronized layers and
// their zeroed auto weights (none for 0). Null when the allocator gives
// nothing.
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, RuntimeBaseAllocator& allocator);
void DestroyStateMachineMemory(StateMachineMemory* memory, RuntimeBaseAllocator& allocator);

// Counts from the constant, the parameters at their defaults, each layer at
// its default weight, one memory per state machine. Null when the
// allocator gives nothing (what was made is given back).
ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, RuntimeBaseAllocator& allocator);
void DestroyControllerMemory(ControllerMemory* memory, RuntimeBaseAllocator& allocator);

// The memory copied depth first into one 16-aligned block of the
// allocator: the record, the machine pointers, each machine with its auto
// weights, the layer weights, the value array with its arrays. Null (size
// 0) when the allocator gives nothing.
void* SerializeControllerMemoryBlob(const ControllerMemory& memory, RuntimeBaseAllocator& allocator, uint64_t& size);

struct StateJumpRequest;

// The controller's input beside its memory: the speed the animator writes
// (1 at creation), two words kept zero, and one jump request per layer
// for the play and cross-fade calls.
struct ControllerInput
{
    float m_Speed = 1;
    uint32_t m_Reserved[2] = {0, 0};
    uint32_t m_LayerCount = 0;
    StateJumpRequest* m_JumpRequests = nullptr;
};

// Null when the allocator gives nothing (what was made is given back).
ControllerInput* CreateControllerInput(const ControllerConstant& constant, RuntimeBaseAllocator& allocator);
void DestroyControllerInput(ControllerInput* input, RuntimeBaseAllocator& allocator);

// Scratch beside the memory: per machine the largest leaf count of its
// blend trees (what its workspace and output are sized for), an int per
// synchronized layer of the machine that has the most, and a consumed flag
// per bool or trigger parameter (none when there are none).
struct ControllerWorkspace
{
    uint32_t m_StateMachineCount = 0;
    uint32_t* m_MachineLeafCapacity = nullptr;
    uint32_t m_ScratchCount = 0;
    int32_t* m_Scratch = nullptr;
    uint32_t m_TriggerCount = 0;
    bool* m_ConsumedTriggers = nullptr;
};

ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, RuntimeBaseAllocator& allocator);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, RuntimeBaseAllocator& allocator);

// Frees a constant of the shape an animator builds at run time for a single
// clip or tree: one layer over one machine of one state playing one blend
// tree. In order the tree, the state, the machine, the layer, the default
// values, the value constant, then the layer and machine arrays and the
// record. Null is ignored.
void DestroySingleStateControllerConstant(ControllerConstant* constant, RuntimeBaseAllocator& allocator);
