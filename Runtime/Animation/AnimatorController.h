#pragma once

// The controller asset: one compiled controller constant with the tables
// around it (the clips its states play, the names of the hashed ids, the
// state machine behaviours and which state runs which). Read from stored
// data, never built here; the constant lives in the asset's chained
// allocator, the clip bindings in one of their own that each rebuild starts
// afresh.

#include <algorithm>
#include <cstdint>
#include <map>

#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/constants/ControllerConstant.h"
#include "Runtime/Animation/constants/RuntimeAllocators.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Animation/ConstantAssetTransfer.h"
#include "Runtime/serialize/SerializedMap.h"
#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"

// Builds the bindings of a controller's clips in its allocator (the animator
// side installs it at start-up); while unset, controllers build none.
typedef ClipBindingSet* (*ClipBindingSetBuilder)(const AnimationClipVector& clips,
                                                  rivorid::memory::ChainedAllocator& allocator);
void SetClipBindingSetBuilder(ClipBindingSetBuilder builder);
ClipBindingSetBuilder GetClipBindingSetBuilder();

// Reported when a controller's stored data fails to read or names an entry
// outside its arrays; such a controller plays nothing.
inline constexpr const char* kCorruptControllerDataMessage = "Animator controller data is corrupt.";

class AnimatorController : public RuntimeAnimatorController
{
    DECLARE_RUNTIME_TYPE(AnimatorController, RuntimeAnimatorController)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit AnimatorController(MemLabelId label);
    ~AnimatorController() override;

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override {}

    // Null before a load and for data found corrupt.
    ControllerConstant* GetControllerConstant(bool forEvaluation = false) override;
    ClipBindingSet* GetClipBindings() override { return m_ClipBindings; }
    const AnimationClipVector& GetAnimationClips() const override { return m_AnimationClips; }
    core::string GetStringForID(uint32_t id) const override;
    const StateMachineBehaviourVector& GetStateMachineBehaviours() const override { return m_StateMachineBehaviours; }
    const StateMachineBehaviourVectorDescription& GetStateMachineBehaviourDescription() const override
    {
        return m_StateMachineBehaviourVectorDescription;
    }
    bool IsStateMachineMultiThreaded() const override { return m_MultiThreadedStateMachine; }
    AnimationClipVector GetAnimationClipsCopy() const override;

    bool IsControllerDataCorrupt() const { return m_Corrupt; }
    uint32_t GetControllerSize() const { return m_ControllerSize; }
    const std::map<uint32_t, core::string>& GetStringTable() const { return m_TOS; }
    rivorid::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }
    rivorid::memory::ChainedAllocator& GetBindingAllocator() { return m_BindingAllocator; }

    // A clip changed or went: the bindings are built again from the clips
    // and every user is told.
    void OnMotionChanged();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Fills the type record's factory, module and message hook and registers it.
    static void RegisterType();
    // Clip changes and deletions reach OnMotionChanged.
    static void RegisterMessages();

private:
    template<class TransferFunction>
    void TransferConstant(TransferFunction& transfer);
    template<class TransferFunction>
    void TransferStringTable(TransferFunction& transfer);
    template<class TransferFunction>
    void TransferBehaviourRanges(TransferFunction& transfer);
    ControllerConstant* MakeEmptyConstant(uint64_t reserve);
    void CheckReadData(bool readFailed);
    void BuildClipBindings();

    AnimationClipVector m_AnimationClips;
    rivorid::memory::ChainedAllocator m_Allocator;
    // Only m_ClipBindings: a chained allocator frees nothing alone, so a
    // rebuild resets this one instead of adding to the constant's.
    rivorid::memory::ChainedAllocator m_BindingAllocator;
    ControllerConstant* m_Controller = nullptr;
    uint32_t m_ControllerSize = 0;
    ClipBindingSet* m_ClipBindings = nullptr;
    std::map<uint32_t, core::string> m_TOS;
    bool m_MultiThreadedStateMachine = true;
    // Set by a read that failed or left an index outside its array; never stored.
    bool m_Corrupt = false;
    StateMachineBehaviourVectorDescription m_StateMachineBehaviourVectorDescription;
    StateMachineBehaviourVector m_StateMachineBehaviours;
};

template<class TransferFunction>
void AnimatorController::TransferConstant(TransferFunction& transfer)
{
    if (!transfer.IsReading() && !transfer.IsWriting())
    {
        ControllerConstant declared;
        transfer.Transfer(declared, "m_Controller");
        return;
    }
    if (m_Controller == nullptr)
    {
        m_Controller = MakeEmptyConstant(ConstantBlobReserve<ControllerConstant>(transfer, m_ControllerSize));
        if (m_Controller == nullptr)
            return;
    }
    transfer.Transfer(*m_Controller, "m_Controller");
}

template<class TransferFunction>
void AnimatorController::TransferStringTable(TransferFunction& transfer)
{
    TransferConstantStringTable(transfer, m_TOS);
}

template<class TransferFunction>
void AnimatorController::TransferBehaviourRanges(TransferFunction& transfer)
{
    SerializedMap<BehaviourStateKey, StateRange> ranges;
    dynamic_array<StateMachineBehaviourRange>& kept = m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourRanges;
    if (!transfer.IsReading())
        ranges.assign(kept.begin(), kept.end());
    if (transfer.Transfer(ranges, "m_StateMachineBehaviourRanges") && transfer.IsReading())
        kept.assign(ranges.data(), ranges.data() + ranges.size());
}

template<class TransferFunction>
void AnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Align();
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        // The constant holds no object references.
        TRANSFER(m_AnimationClips);
        TRANSFER(m_StateMachineBehaviours);
    }
    else
    {
        RuntimeBaseAllocator* previous = nullptr;
        if constexpr (requires { transfer.SetAllocator(&m_Allocator); })
        {
            previous = transfer.GetAllocator();
            transfer.SetAllocator(&m_Allocator);
        }
        TRANSFER(m_ControllerSize);
        TransferConstant(transfer);
        TransferStringTable(transfer);
        TRANSFER(m_AnimationClips);
        transfer.Align();
        // The description is a record of its own in type trees.
        struct Description
        {
            AnimatorController& owner;
            static const char* GetTypeString() { return "StateMachineBehaviourVectorDescription"; }
            void Transfer(TransferFunction& t)
            {
                owner.TransferBehaviourRanges(t);
                t.Transfer(owner.m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourIndices,
                           "m_StateMachineBehaviourIndices");
                t.Align();
            }
        } description{*this};
        transfer.Transfer(description, "m_StateMachineBehaviourVectorDescription");
        TRANSFER(m_StateMachineBehaviours);
        transfer.Align();
        transfer.Transfer(m_MultiThreadedStateMachine, "m_MultiThreadedStateMachine", kFieldMetaRecorded);
        transfer.Align();
        if constexpr (requires { transfer.SetAllocator(previous); })
        {
            transfer.SetAllocator(previous);
            bool failed = transfer.HasError();
            if constexpr (requires { transfer.ReadPastEnd(); })
                failed = failed || transfer.ReadPastEnd();
            CheckReadData(failed);
        }
    }
}

// The factory of the type record: the object in memory of the label, aligned 8.
Object* ProduceAnimatorController(MemLabelId label, ObjectCreationMode mode);

// The controller base and the controller asset.
void RegisterAnimatorControllerTypes();
