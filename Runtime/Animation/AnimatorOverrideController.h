#pragma once

// A controller that plays another one, its base, with some of the base's
// clips replaced. It owns no state machines: structure questions go to the
// base (which may itself be an override controller); only the clip list,
// the bindings built from it and the clip dependencies are its own. Caches
// are built lazily and dropped by the change messages of the base and of
// the clips.

#include <cstdint>

#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/Animation/constants/RuntimeAllocators.h"
#include "Runtime/BaseClasses/GameObjectListNode.h"

struct AnimationClipOverride
{
    AnimationClipPPtr m_OriginalClip;
    AnimationClipPPtr m_OverrideClip;

    static const char* GetTypeString() { return "AnimationClipOverride"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_OriginalClip, "m_OriginalClip");
        transfer.Transfer(m_OverrideClip, "m_OverrideClip");
    }
};

class AnimatorOverrideController : public RuntimeAnimatorController
{
    DECLARE_RUNTIME_TYPE(AnimatorOverrideController, RuntimeAnimatorController)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit AnimatorOverrideController(MemLabelId label);
    ~AnimatorOverrideController() override;

    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;
    void CheckConsistency() override {}

    // Forwarded to the base: null, empty or false without one.
    ControllerConstant* GetControllerConstant(bool forEvaluation = false) override;
    core::string GetStringForID(uint32_t id) const override;
    const StateMachineBehaviourVector& GetStateMachineBehaviours() const override;
    const StateMachineBehaviourVectorDescription& GetStateMachineBehaviourDescription() const override;
    bool IsStateMachineMultiThreaded() const override;

    // The bindings of the effective clips, built on first use.
    ClipBindingSet* GetClipBindings() override;
    // The base's clip list (duplicates kept) with each overridden clip that
    // resolves in its place.
    const AnimationClipVector& GetAnimationClips() const override;
    // Per distinct original clip (ascending ids), the first override entry's
    // clip as stored, 0 where none.
    AnimationClipVector GetAnimationClipsCopy() const override;
    const void* GetOverrideTable() const override { return &m_Clips; }

    RuntimeAnimatorController* GetBaseController() const { return m_Controller.ResolveChecked(); }
    // The last controller of the chain of overrides that is not one; null
    // when the chain ends without one.
    static RuntimeAnimatorController* ResolveBaseController(RuntimeAnimatorController* controller);
    void SetBaseController(RuntimeAnimatorController* controller);
    dynamic_array<AnimationClipOverride>& GetClipOverrides() { return m_Clips; }
    const dynamic_array<AnimationClipOverride>& GetClipOverrides() const { return m_Clips; }
    // The distinct clips of the base, ascending by id.
    const dynamic_array<InstanceID>& GetOriginalClips() const;

    void RebuildOverrides();
    void ClearOverrideCaches();
    // A change of the base, or of a clip: caches dropped, users told.
    void OnBaseOrMotionChanged();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static void RegisterType();
    static void RegisterMessages();

private:
    void LinkToBase();

    PPtr<RuntimeAnimatorController> m_Controller;
    dynamic_array<AnimationClipOverride> m_Clips{kMemDynamicArray};
    rivorid::memory::HeapAllocator m_BindingAllocator;
    ClipBindingSet* m_Bindings = nullptr;
    ListNode<Object> m_BaseLink;
    // Guards against chains of overrides that loop back.
    mutable bool m_Walking = false;
    bool m_Notifying = false;
    mutable dynamic_array<InstanceID> m_OriginalClips;
    mutable AnimationClipVector m_EffectiveClips;
};

template<class TransferFunction>
void AnimatorOverrideController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_Clips, "m_Clips");
    transfer.Align();
}

void RegisterAnimatorOverrideControllerType();
