#pragma once

// A component that can be switched on and off and that takes part in the
// per-frame update passes. It registers with its managers exactly while it is
// enabled and its game object is active in the hierarchy.

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"

class Behaviour : public Vezoz::Component
{
    DECLARE_RUNTIME_TYPE(Behaviour, Vezoz::Component)
public:
    explicit Behaviour(MemLabelId label) : Vezoz::Component(label), m_Enabled(1), m_IsActiveAndEnabled(0), m_CanvasOnlyPasses(0) {}

    void AwakeAfterLoad(int mode) override;
    void Deactivate(int mode) override;
    bool HasEnabledState() const override { return true; }
    bool GetEnabled() const override { return m_Enabled != 0; }
    void SetEnabled(bool value) override;

    // Called by the update, fixed-step and late passes of the managers.
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    // A subclass adds itself to the managers it needs, and removes itself from
    // every list it joined.
    virtual void RegisterWithManagers() = 0;
    virtual void UnregisterFromManagers() = 0;

    bool IsActiveAndEnabled() const { return m_IsActiveAndEnabled != 0; }
    // The one place that turns the registered state on or off.
    void UpdateEnabledState(bool active);

    // The passes whose message, the subclass found, only keeps the canvases
    // up to date: while the canvases stand still the managers pass over the
    // behaviour in those passes instead of calling it. The subclass marks a
    // pass when it refuses such a call and clears the marks whenever what it
    // decided from may change.
    uint8_t GetCanvasOnlyPasses() const { return m_CanvasOnlyPasses; }
    // pass: a BehaviourPass bit.
    void MarkCanvasOnlyPass(uint8_t pass) { m_CanvasOnlyPasses |= pass; }
    void ClearCanvasOnlyPasses()
    {
        if (m_CanvasOnlyPasses == 0)
            return;
        m_CanvasOnlyPasses = 0;
        NoteCanvasOnlyPassesCleared();
    }

    DECLARE_OBJECT_SERIALIZE()
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Enabled, "m_Enabled", kFieldMetaTruthValue | kFieldMetaRecorded);
        transfer.Align();
    }

    static void InitializeClass();
    static void CleanupClass();

private:
    bool IsGameObjectActiveInHierarchy() const;
    // The managers' runs set aside come back to be looked at again.
    static void NoteCanvasOnlyPassesCleared();

    uint8_t m_Enabled;
    uint8_t m_IsActiveAndEnabled;
    uint8_t m_CanvasOnlyPasses;
};

void RegisterBehaviourType();
