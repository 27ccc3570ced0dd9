/*
 * Enters the base classes of the object hierarchy and the tag manager into the type registry under
 * the "Core" module, followed by the message parameter types.
 */
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/TagManager.h"

void RegisterBaseClassesTypes()
{
    // A null producer marks a type that is registered for its place in the hierarchy; TagManager
    // alone gets one here.
    RegisterTypeWithModule(EditorExtension::s_TypeRecord, "Core", nullptr);
    RegisterTypeWithModule(NamedObject::s_TypeRecord, "Core", nullptr);
    RegisterTypeWithModule(GameManager::s_TypeRecord, "Core", nullptr);
    RegisterTypeWithModule(GlobalGameManager::s_TypeRecord, "Core", nullptr);
    RegisterTypeWithModule(LevelGameManager::s_TypeRecord, "Core", nullptr);
    RegisterTypeWithModule(TagManager::s_TypeRecord, "Core", ProduceHelper<TagManager>);
    RegisterMessageParameterTypes();
}
