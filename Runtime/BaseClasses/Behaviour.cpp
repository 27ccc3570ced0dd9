/*
 * Turns changes in a behaviour's enabled flag and in its game object's activity into calls of
 * RegisterWithManagers and UnregisterFromManagers. SetEnabled and AwakeAfterLoad pass the current
 * activity to UpdateEnabledState, which calls the subclass only when the state really changes.
 * Registering the type also hooks up the creation and destruction of the behaviour managers.
 */
#include "Runtime/BaseClasses/Behaviour.h"

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

RUNTIME_TYPE_RECORD(Behaviour, &Vezoz::Component::s_TypeRecord, "Behaviour", "", 8, kRuntimeTypeAbstract, kRuntimeTypeNotSealed);

IMPLEMENT_OBJECT_SERIALIZE(Behaviour)

bool Behaviour::IsGameObjectActiveInHierarchy() const
{
    // A component without a game object counts as inactive and is therefore not registered.
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

void Behaviour::UpdateEnabledState(bool active)
{
    // The flag is written before the virtual call, so the registration sees
    // the new state.
    if (active)
    {
        // Testing both flags makes repeated calls harmless: a subclass never gets two
        // registrations in a row from here.
        if (m_Enabled && !m_IsActiveAndEnabled)
        {
            m_IsActiveAndEnabled = 1;
            RegisterWithManagers();
        }
        else if (!m_Enabled && m_IsActiveAndEnabled)
        {
            m_IsActiveAndEnabled = 0;
            UnregisterFromManagers();
        }
    }
    else if (m_IsActiveAndEnabled)
    {
        m_IsActiveAndEnabled = 0;
        UnregisterFromManagers();
    }
}

void Behaviour::SetEnabled(bool value)
{
    if ((m_Enabled != 0) == value)
        return;
    m_Enabled = value ? 1 : 0;
    UpdateEnabledState(IsGameObjectActiveInHierarchy());
}

void Behaviour::AwakeAfterLoad(int mode)
{
    // Loading writes m_Enabled directly, without SetEnabled, so the state is brought up to date
    // here.
    Super::AwakeAfterLoad(mode);
    UpdateEnabledState(IsGameObjectActiveInHierarchy());
}

void Behaviour::Deactivate(int)
{
    // m_Enabled stays as it is, so a later UpdateEnabledState(true) registers an enabled behaviour
    // again.
    if (m_IsActiveAndEnabled)
    {
        m_IsActiveAndEnabled = 0;
        UnregisterFromManagers();
    }
}

void Behaviour::InitializeClass()
{
    CreateBehaviourManagers();
}

void Behaviour::CleanupClass()
{
    DestroyBehaviourManagers();
}

void RegisterBehaviourType()
{
    RegisterTypeWithModule(Behaviour::s_TypeRecord, "Core", nullptr, Behaviour::InitializeClass, nullptr,
                           Behaviour::CleanupClass);
}
