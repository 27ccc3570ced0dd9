/*
 * Every change to a group, whether from a setter, loading or registration, ends in one broadcast
 * from the group's transform, provided its GameObject is active. Nothing is cached here:
 * GetGroupAlpha walks up the parents on each call and multiplies the alphas it finds. The alpha is
 * kept within 0 to 1 on both ways in, the setter and the consistency check.
 */
#include "Runtime/UI/CanvasGroup.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(UI::CanvasGroup, &Behaviour::s_TypeRecord, "CanvasGroup", "UI", 225, kRuntimeTypeConcrete,
                    kRuntimeTypeSealed);

IMPLEMENT_OBJECT_SERIALIZE(UI::CanvasGroup)

namespace UI
{
namespace
{
    // NaN needs its own test because std::clamp would return it unchanged, and a single NaN would
    // spoil the whole product in GetGroupAlpha.
    float ClampAlpha(float value) { return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); }
}

CanvasGroup::CanvasGroup(MemLabelId label)
    : Behaviour(label), m_Alpha(1.0f), m_Interactable(true), m_BlocksRaycasts(true), m_IgnoreParentGroups(false)
{
}

CanvasGroup::~CanvasGroup() = default;

void CanvasGroup::NotifyGroupChanged(CanvasGroup& group)
{
    GameObject* gameObject = group.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    if (Transform* transform = gameObject->QueryTransform())
    {
        MessageData data;
        transform->BroadcastMessageAny(kMsgOnCanvasGroupChanged, data);
    }
}

void CanvasGroup::SetGroupAlpha(float value)
{
    if (value == m_Alpha)
        return;
    m_Alpha = ClampAlpha(value);
    // A disabled group stores the value silently, since GetGroupAlpha passes over disabled groups
    // anyway.
    if (GetEnabled())
        NotifyGroupChanged(*this);
}

void CanvasGroup::SetInteractable(bool value)
{
    if (value == m_Interactable)
        return;
    m_Interactable = value;
    if (GetEnabled())
        NotifyGroupChanged(*this);
}

void CanvasGroup::SetBlocksRaycasts(bool value)
{
    if (value == m_BlocksRaycasts)
        return;
    m_BlocksRaycasts = value;
    if (GetEnabled())
        NotifyGroupChanged(*this);
}

void CanvasGroup::RegisterWithManagers() { NotifyGroupChanged(*this); }

void CanvasGroup::UnregisterFromManagers() { NotifyGroupChanged(*this); }

void CanvasGroup::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // The broadcast is left out only when both bits are set; mode 1 or mode 4 alone still sends
    // it.
    if ((mode & 1) != 0 && (mode & 4) != 0)
        return;
    NotifyGroupChanged(*this);
}

void CanvasGroup::CheckConsistency()
{
    Super::CheckConsistency();
    // Transfer writes the field directly, past the setter's clamp, so a serialized 3.0 becomes 1.0
    // here.
    m_Alpha = ClampAlpha(m_Alpha);
}

// With groups of 0.5 on start and 0.8 on its parent and an inherited 0.5, the result is 0.2; if
// the parent's group ignores its parents, it is 0.4.
float GetGroupAlpha(Transform* start, Transform* boundary, float inherited)
{
    if (start == nullptr)
        return inherited;
    float alpha = 1.0f;
    for (Transform* transform = start; transform != nullptr; transform = transform->GetParent())
    {
        GameObject* gameObject = transform->GetGameObjectPtr();
        CanvasGroup* group = gameObject != nullptr ? gameObject->QueryComponent<CanvasGroup>() : nullptr;
        if (group != nullptr && group->GetEnabled())
        {
            alpha *= group->GetAlpha();
            if (group->GetIgnoreParentGroups())
                return alpha;
        }
        // Tested after the group is applied, so the boundary's own alpha counts. A null boundary,
        // or one that is not an ancestor, lets the walk run to the root.
        if (transform == boundary)
            break;
    }
    return alpha * inherited;
}
}

void RegisterCanvasGroupType()
{
    RegisterTypeWithModule(UI::CanvasGroup::s_TypeRecord, "UI", ProduceHelper<UI::CanvasGroup>);
}
