#pragma once
// Fades and gates a sub-tree of UI elements: its alpha multiplies the alpha
// of every canvas renderer below it; its flags are read by the UI package.
#include "Runtime/BaseClasses/Behaviour.h"

class Transform;

namespace UI
{
class CanvasGroup : public Behaviour
{
    DECLARE_RUNTIME_TYPE(CanvasGroup, Behaviour)
public:
    explicit CanvasGroup(MemLabelId label);
    ~CanvasGroup() override;

    DECLARE_OBJECT_SERIALIZE()
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Alpha, "m_Alpha");
        transfer.Transfer(m_Interactable, "m_Interactable");
        transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts");
        transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups");
    }

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;

    float GetAlpha() const { return m_Alpha; }
    void SetGroupAlpha(float value);
    bool GetInteractable() const { return m_Interactable; }
    void SetInteractable(bool value);
    bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
    void SetBlocksRaycasts(bool value);
    bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }
    void SetIgnoreParentGroupsForLoad(bool value) { m_IgnoreParentGroups = value; }

    static void NotifyGroupChanged(CanvasGroup& group);

protected:
    void RegisterWithManagers() override;
    void UnregisterFromManagers() override;

private:
    float m_Alpha;
    bool m_Interactable;
    bool m_BlocksRaycasts;
    bool m_IgnoreParentGroups;
};

// The product of the enabled group alphas from start upwards, boundary
// included; a group that ignores its parents ends the walk without the
// inherited value.
float GetGroupAlpha(Transform* start, Transform* boundary, float inherited);
}

void RegisterCanvasGroupType();
