#pragma once

// The state machines a controller's layers run: states with their blend
// trees and outgoing transitions, transitions from any state, and the entry
// and exit selectors. Layouts equal blob layouts.

#include <cstdint>

#include "Runtime/Animation/constants/BlendTreeConstant.h"
#include "Runtime/serialize/BlobArray.h"
#include "Runtime/serialize/OffsetPtr.h"
#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"

// Destinations below this are states of the machine; from it up, selector
// v - kSelectorStateEncoding.
inline constexpr uint32_t kSelectorStateEncoding = 30000;
inline constexpr uint32_t kNoDestination = 0xFFFFFFFFu;

inline bool IsSelectorDestination(uint32_t destination)
{
    return destination != kNoDestination && destination >= kSelectorStateEncoding;
}
inline uint32_t SelectorIndexOfDestination(uint32_t destination) { return destination - kSelectorStateEncoding; }
inline uint32_t DestinationOfSelector(uint32_t selectorIndex) { return kSelectorStateEncoding + selectorIndex; }

enum ConditionMode : uint32_t
{
    kConditionIf = 1,
    kConditionIfNot = 2,
    kConditionGreater = 3,
    kConditionLess = 4,
    kConditionEquals = 6,
    kConditionNotEqual = 7
};

enum InterruptionSource : int32_t
{
    kInterruptionNone = 0,
    kInterruptionSource = 1,
    kInterruptionDestination = 2,
    kInterruptionSourceThenDestination = 3,
    kInterruptionDestinationThenSource = 4
};

struct ConditionConstant
{
    uint32_t m_ConditionMode = kConditionIf;
    uint32_t m_EventID = 0;
    float m_EventThreshold = 0;
    float m_ExitTime = 0;

    static const char* GetTypeString() { return "ConditionConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ConditionMode);
        TRANSFER(m_EventID);
        TRANSFER(m_EventThreshold);
        TRANSFER(m_ExitTime);
    }
};

struct TransitionConstant
{
    BlobArray<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;
    uint32_t m_DestinationState = 0;
    uint32_t m_FullPathID = 0;
    uint32_t m_ID = 0;
    uint32_t m_UserID = 0;
    float m_TransitionDuration = 0;
    float m_TransitionOffset = 0;
    float m_ExitTime = 0.9f;
    bool m_HasExitTime = false;
    bool m_HasFixedDuration = false;
    int32_t m_InterruptionSource = kInterruptionNone;
    bool m_OrderedInterruption = true;
    bool m_CanTransitionToSelf = false;

    static const char* GetTypeString() { return "TransitionConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ConditionConstantArray);
        TRANSFER(m_DestinationState);
        TRANSFER(m_FullPathID);
        TRANSFER(m_ID);
        TRANSFER(m_UserID);
        TRANSFER(m_TransitionDuration);
        TRANSFER(m_TransitionOffset);
        TRANSFER(m_ExitTime);
        TRANSFER(m_HasExitTime);
        TRANSFER(m_HasFixedDuration);
        transfer.Align();
        TRANSFER(m_InterruptionSource);
        TRANSFER(m_OrderedInterruption);
        TRANSFER(m_CanTransitionToSelf);
        transfer.Align();
    }
};

struct SelectorTransitionConstant
{
    uint32_t m_Destination = 0;
    BlobArray<OffsetPtr<ConditionConstant>> m_ConditionConstantArray;

    static const char* GetTypeString() { return "SelectorTransitionConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Destination);
        TRANSFER(m_ConditionConstantArray);
    }
};

struct SelectorStateConstant
{
    BlobArray<OffsetPtr<SelectorTransitionConstant>> m_TransitionConstantArray;
    uint32_t m_FullPathID = 0;
    bool m_IsEntry = false;

    static const char* GetTypeString() { return "SelectorStateConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_TransitionConstantArray);
        TRANSFER(m_FullPathID);
        TRANSFER(m_IsEntry);
        transfer.Align();
    }
};

// How states stored before version 3 numbered their clips: a leaf's id is
// looked up in each leaf info's id list and becomes its position there plus
// the info's offset. Read to convert, never kept.
struct LeafInfoConstant
{
    BlobArray<uint32_t> m_IDArray;
    uint32_t m_IndexOffset = 0;

    static const char* GetTypeString() { return "LeafInfoConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_IDArray);
        TRANSFER(m_IndexOffset);
    }
};

struct StateConstant
{
    BlobArray<OffsetPtr<TransitionConstant>> m_TransitionConstantArray;
    // Per synchronized layer of the machine: the blend tree it plays, -1 none.
    BlobArray<int32_t> m_BlendTreeConstantIndexArray;
    BlobArray<OffsetPtr<BlendTreeConstant>> m_BlendTreeConstantArray;
    uint32_t m_NameID = 0;
    uint32_t m_PathID = 0;
    uint32_t m_FullPathID = 0;
    uint32_t m_TagID = 0;
    uint32_t m_SpeedParamID = 0;
    uint32_t m_MirrorParamID = 0;
    uint32_t m_CycleOffsetParamID = 0;
    uint32_t m_TimeParamID = 0;
    float m_Speed = 1.0f;
    float m_CycleOffset = 0;
    bool m_IKOnFeet = true;
    bool m_WriteDefaultValues = true;
    bool m_Loop = false;
    bool m_Mirror = false;

    static const char* GetTypeString() { return "StateConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct StateMachineConstant
{
    BlobArray<OffsetPtr<StateConstant>> m_StateConstantArray;
    BlobArray<OffsetPtr<TransitionConstant>> m_AnyStateTransitionConstantArray;
    BlobArray<OffsetPtr<SelectorStateConstant>> m_SelectorStateConstantArray;
    uint32_t m_DefaultState = 0;
    uint32_t m_SynchronizedLayerCount = 0;

    static const char* GetTypeString() { return "StateMachineConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_StateConstantArray);
        TRANSFER(m_AnyStateTransitionConstantArray);
        TRANSFER(m_SelectorStateConstantArray);
        TRANSFER(m_DefaultState);
        TRANSFER(m_SynchronizedLayerCount);
    }
};

static_assert(sizeof(ConditionConstant) == 16 && alignof(ConditionConstant) == 4);
static_assert(sizeof(TransitionConstant) == 56 && offsetof(TransitionConstant, m_InterruptionSource) == 48);
static_assert(sizeof(SelectorTransitionConstant) == 24 && sizeof(SelectorStateConstant) == 24);
static_assert(sizeof(StateConstant) == 96 && offsetof(StateConstant, m_Speed) == 80);
static_assert(sizeof(StateMachineConstant) == 56);

template<> constexpr uint64_t MinimumStreamSize<OffsetPtr<ConditionConstant>>() { return 16; }
template<> constexpr uint64_t MinimumStreamSize<OffsetPtr<TransitionConstant>>() { return 44; }
template<> constexpr uint64_t MinimumStreamSize<OffsetPtr<SelectorTransitionConstant>>() { return 8; }
template<> constexpr uint64_t MinimumStreamSize<OffsetPtr<SelectorStateConstant>>() { return 12; }
template<> constexpr uint64_t MinimumStreamSize<LeafInfoConstant>() { return 8; }
template<> constexpr uint64_t MinimumStreamSize<OffsetPtr<StateConstant>>() { return 56; }
template<> constexpr uint64_t MinimumStreamSize<OffsetPtr<StateMachineConstant>>() { return 20; }

// Renumbers the clip ids of the state's blend-tree nodes by the leaf infos,
// in order, the last matching position deciding.
void RenumberClipsByLeafInfo(StateConstant& state, const BlobArray<LeafInfoConstant>& leafInfos);

template<class TransferFunction>
void StateConstant::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    TRANSFER(m_TransitionConstantArray);
    TRANSFER(m_BlendTreeConstantIndexArray);
    TRANSFER(m_BlendTreeConstantArray);
    TRANSFER(m_NameID);
    TRANSFER(m_PathID);
    TRANSFER(m_FullPathID);
    TRANSFER(m_TagID);
    TRANSFER(m_SpeedParamID);
    TRANSFER(m_MirrorParamID);
    TRANSFER(m_CycleOffsetParamID);
    TRANSFER(m_TimeParamID);
    TRANSFER(m_Speed);
    TRANSFER(m_CycleOffset);
    // The first stored form had no cycle offset of its own.
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
        m_CycleOffset = 0;
    TRANSFER(m_IKOnFeet);
    TRANSFER(m_WriteDefaultValues);
    TRANSFER(m_Loop);
    TRANSFER(m_Mirror);
    transfer.Align();
    if constexpr (requires { transfer.GetAllocator(); })
        if (transfer.IsReading() && transfer.IsVersionAtMost(2))
        {
            BlobArray<LeafInfoConstant> leafInfos;
            if (transfer.Transfer(leafInfos, "m_LeafInfoArray"))
                RenumberClipsByLeafInfo(*this, leafInfos);
        }
}

// The test a condition applies to a value of the given kind (the value
// kinds of ControllerConstant.h); kinds a mode does not apply to and unknown
// modes fail.
bool ConditionHolds(uint32_t mode, uint32_t valueKind, float floatValue, int32_t intValue, bool boolValue,
                    float threshold);

// Checks a machine: default state, destinations of every transition and
// selector transition, each state's blend-tree indices (one at most per
// synchronized layer), the trees themselves (ValidateBlendTree).
bool ValidateStateMachine(const StateMachineConstant& machine, uint32_t clipCount);
