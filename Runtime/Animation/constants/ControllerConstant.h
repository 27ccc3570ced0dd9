#pragma once

// The compiled description of an animator controller: its layers with their
// masks, the state machines they run, the layout of the animator's value set
// (parameters and animated values) and that set's defaults. Layouts equal
// blob layouts; the whole constant lives in its asset's chained allocator.

#include <cstdint>

#include "Runtime/Animation/constants/ConstantMath.h"
#include "Runtime/Animation/constants/StateMachineConstant.h"
#include "Runtime/Animation/humanoid/HumanData.h"
#include "Runtime/Animation/humanoid/SkeletonPoseOps.h"
#include "Runtime/Allocator/RuntimeBaseAllocator.h"
#include "Runtime/serialize/BlobArray.h"
#include "Runtime/serialize/OffsetPtr.h"
#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"

struct SkeletonMask
{
    BlobArray<SkeletonMaskElement> m_Data;

    static const char* GetTypeString() { return "SkeletonMask"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TRANSFER(m_Data); }
};

struct LayerConstant
{
    uint32_t m_StateMachineIndex = 0;
    uint32_t m_StateMachineSynchronizedLayerIndex = 0;
    HumanPoseMask m_BodyMask;
    OffsetPtr<SkeletonMask> m_SkeletonMask;
    // Kept through every transfer; nothing evaluates it.
    uint32_t m_Binding = 0;
    int32_t m_LayerBlendingMode = 0;
    float m_DefaultWeight = 0;
    bool m_IKPass = true;
    bool m_SyncedLayerAffectsTiming = false;

    static const char* GetTypeString() { return "LayerConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_StateMachineIndex);
        TRANSFER(m_StateMachineSynchronizedLayerIndex);
        TRANSFER(m_BodyMask);
        TRANSFER(m_SkeletonMask);
        TRANSFER(m_Binding);
        transfer.Transfer(m_LayerBlendingMode, "(int&)m_LayerBlendingMode");
        TRANSFER(m_DefaultWeight);
        TRANSFER(m_IKPass);
        TRANSFER(m_SyncedLayerAffectsTiming);
        transfer.Align();
    }
};

// Kinds of the values of an animator's value set and the array of the
// default values each is kept in.
enum ValueKind : uint32_t
{
    kValueFloat = 1,
    kValueInt = 3,
    kValueBool = 4,
    kValuePosition = 6,
    kValueQuaternion = 7,
    kValueScale = 8,
    // A bool that conditions test only for being set.
    kValueTrigger = 9,
    // What a newly made element holds; stored nowhere.
    kValueUnset = 10
};

struct ValueConstant
{
    uint32_t m_ID = 0;
    uint32_t m_Type = kValueUnset;
    // Position in the array of its kind.
    uint32_t m_Index = 0;

    static const char* GetTypeString() { return "ValueConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ID);
        TRANSFER(m_Type);
        TRANSFER(m_Index);
    }
};

struct ValueArrayConstant
{
    BlobArray<ValueConstant> m_ValueArray;

    static const char* GetTypeString() { return "ValueArrayConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TRANSFER(m_ValueArray); }
};

struct ValueArray
{
    BlobArray<float3> m_PositionValues;
    BlobArray<float4> m_QuaternionValues;
    BlobArray<float3> m_ScaleValues;
    BlobArray<float> m_FloatValues;
    BlobArray<int32_t> m_IntValues;
    BlobArray<bool> m_BoolValues;

    static const char* GetTypeString() { return "ValueArray"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_PositionValues);
        TRANSFER(m_QuaternionValues);
        TRANSFER(m_ScaleValues);
        TRANSFER(m_FloatValues);
        TRANSFER(m_IntValues);
        TRANSFER(m_BoolValues);
        transfer.Align();
    }
};

struct ControllerConstant
{
    BlobArray<OffsetPtr<LayerConstant>> m_LayerArray;
    BlobArray<OffsetPtr<StateMachineConstant>> m_StateMachineArray;
    OffsetPtr<ValueArrayConstant> m_Values;
    OffsetPtr<ValueArray> m_DefaultValues;

    static const char* GetTypeString() { return "ControllerConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_LayerArray);
        TRANSFER(m_StateMachineArray);
        TRANSFER(m_Values);
        TRANSFER(m_DefaultValues);
    }
};

static_assert(sizeof(SkeletonMaskElement) == 8 && alignof(SkeletonMaskElement) == 4);
static_assert(sizeof(LayerConstant) == 48 && offsetof(LayerConstant, m_SkeletonMask) == 24);
static_assert(offsetof(LayerConstant, m_IKPass) == 44);
static_assert(sizeof(ValueConstant) == 12 && alignof(ValueConstant) == 4);
static_assert(sizeof(ValueArray) == 96 && sizeof(ControllerConstant) == 48);

template<> constexpr uint64_t MinimumStreamSize<OffsetPtr<LayerConstant>>() { return 40; }

// An empty constant (no layers, no machines, no values) in the allocator;
// null when it gives nothing.
ControllerConstant* CreateEmptyControllerConstant(RuntimeBaseAllocator& allocator);

// Where a value of the set is kept: the length of the default-value array of
// its kind, 0 for kinds stored nowhere.
uint32_t DefaultValueCountOfKind(const ValueArray& values, uint32_t kind);

// Checks every index of a constant just read against the array it names:
// layers to machines and synchronized layers, values to their default
// arrays, and each machine (ValidateStateMachine) with leaf clips inside the
// clip list. False means the constant must not be evaluated.
bool ValidateControllerConstant(const ControllerConstant& constant, uint32_t clipCount);
