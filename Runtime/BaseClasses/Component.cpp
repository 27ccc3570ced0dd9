/*
 * Keeps the link between a component and the game object that lists it, and lets the component
 * answer through that owner. Name, messages and the reported dependency go to the owner when
 * m_GameObject is set. CheckConsistency restores a missing list entry, while CleanupBeforeDestroy
 * has a live owner drop it, so that list and back-link agree.
 */
#include "Runtime/BaseClasses/Component.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"
#include "Runtime/Utilities/StringFormat.h"

RUNTIME_TYPE_RECORD(Vezoz::Component, &EditorExtension::s_TypeRecord, "Component", "Vezoz", 2, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);

namespace Vezoz
{
IMPLEMENT_OBJECT_SERIALIZE(Component)
}

namespace Vezoz
{
void Component::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_GameObject == nullptr || m_GameObject->GetComponentIndex(this) >= 0)
        return;
    ErrorStringWithInstanceID(
        FormatString("CheckConsistency: GameObject does not reference component %s. Fixing.", GetTypeRecord()->GetName()),
        m_GameObject->GetInstanceID());
    // The entry goes in before the setup, since SetupAddedComponent gathers the message mask from
    // the list and then wakes the component.
    m_GameObject->AppendComponentEntry(MakeComponentPair(this));
    m_GameObject->SetupAddedComponent(this);
}

void Component::CleanupBeforeDestroy()
{
    // A list that still named it would hand freed memory to the next walk.
    // The owner may have gone first (it then cleared this link), or a
    // damaged file may link to an object that is gone: only a live owner is
    // touched.
    if (m_GameObject != nullptr && IsRegisteredObjectPointer(m_GameObject, GameObject::GetTypeStatic()->GetRuntimeTypeIndex()))
        m_GameObject->ForgetDestroyedComponent(this);
    Super::CleanupBeforeDestroy();
}

const char* Component::GetName() const
{
    return m_GameObject ? m_GameObject->GetName() : GetTypeRecord()->GetName();
}

void Component::SetName(const char* name)
{
    if (m_GameObject)
        m_GameObject->SetName(name);
}

// The fallback for classes without an enabled state: it warns and changes nothing, so a class that
// has one must override it.
void Component::SetEnabled(bool)
{
    WarningString(FormatString(
        "Component of class '%s' does not support SetEnabled calls. Do not call SetEnabled on this class.",
        GetTypeRecord()->GetName()));
}

void Component::SendMessageAny(const MessageIdentifier& message, MessageData& data)
{
    if (m_GameObject)
        m_GameObject->SendMessageAny(message, data);
}

// 0 stands for no owner, and ReportReferenced drops it.
InstanceID Component::GetReportedDependency() const { return m_GameObject ? m_GameObject->GetInstanceID() : 0; }

void Component::ReportDependencies(DependencyCollector& collector) const
{
    collector.ReportReferenced(GetReportedDependency());
}

InstanceID Component::GameObjectIDOf(const GameObject* gameObject)
{
    return gameObject ? gameObject->GetInstanceID() : 0;
}

GameObject* Component::ResolveGameObject(InstanceID id, uint32_t transferFlags)
{
    return static_cast<GameObject*>(ResolveReadReference(id, GameObject::GetTypeStatic(), transferFlags));
}
}
