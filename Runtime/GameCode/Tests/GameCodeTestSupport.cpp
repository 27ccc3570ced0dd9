/*
 * Supplies the object types that the game code tests create, clone and destroy, along with an
 * event log they can inspect. A static setup object hooks the type and message registration into
 * engine start, so the types can be produced by the time tests run. The component then writes to
 * the log when it awakes or when its transform's children change.
 */
#include "Runtime/GameCode/Tests/GameCodeTestSupport.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "testing/EngineTestEnvironment.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

RUNTIME_TYPE_RECORD(GameCodeTestObject, &EditorExtension::s_TypeRecord, "GameCodeTestObject", "", 910001, 0, 0);

RUNTIME_TYPE_RECORD(GameCodeTestAsset, &NamedObject::s_TypeRecord, "GameCodeTestAsset", "", 910002, 0, 0);
IMPLEMENT_OBJECT_SERIALIZE(GameCodeTestAsset)

RUNTIME_TYPE_RECORD(GameCodeTestComponent, &Vezoz::Component::s_TypeRecord, "GameCodeTestComponent", "", 910003, 0, 0);
IMPLEMENT_OBJECT_SERIALIZE(GameCodeTestComponent)

std::vector<std::string>& GameCodeTestEvents()
{
    // Created on first use and shared by everything that logs, so a test has to clear it before
    // counting entries.
    static std::vector<std::string> events;
    return events;
}

// Logs entries such as "awake Tank 4". The event is written before the optional destruction, which
// also ends this component, so nothing may touch its members after that call.
void GameCodeTestComponent::AwakeAfterLoad(int mode)
{
    awakeMode = mode;
    GameCodeTestEvents().push_back("awake " + std::string(GetName()) + " " + std::to_string(mode));
    if (destroyOnAwake && GetGameObjectPtr() != nullptr)
        DestroyObjectHighLevel(GetGameObjectPtr(), false);
}

GameCodeTestObject* NewGameCodeTestObject()
{
    return CreateObjectOfType<GameCodeTestObject>();
}

namespace
{
    // The receiver arrives untyped; the cast holds because the callback is registered for this
    // component type.
    void OnChildrenChanged(void* receiver, int, MessageData&)
    {
        GameCodeTestEvents().push_back("children " + std::string(static_cast<GameCodeTestComponent*>(receiver)->GetName()));
    }

    void RegisterGameCodeTestTypes()
    {
        RegisterTypeWithModule(GameCodeTestObject::s_TypeRecord, "Core", ProduceHelper<GameCodeTestObject>);
        RegisterTypeWithModule(GameCodeTestAsset::s_TypeRecord, "Core", ProduceHelper<GameCodeTestAsset>);
        RegisterTypeWithModule(GameCodeTestComponent::s_TypeRecord, "Core", ProduceHelper<GameCodeTestComponent>);
    }

    void RegisterGameCodeTestMessages()
    {
        GetMessageHandler().RegisterMessageCallback(GameCodeTestComponent::GetTypeStatic(), kMsgOnTransformChildrenChanged,
                                                    OnChildrenChanged, nullptr);
    }

    void FillOptions(EngineStartOptions& options)
    {
        // Only the addresses are stored here; the registration functions run later, during engine
        // start.
        options.registerNativeTypes.push_back(&RegisterGameCodeTestTypes);
        options.registerMessageCallbacks.push_back(&RegisterGameCodeTestMessages);
    }
    const EngineTestSetup s_Setup(&FillOptions);
}
