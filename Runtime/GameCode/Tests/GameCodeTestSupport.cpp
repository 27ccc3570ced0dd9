#include "Runtime/GameCode/Tests/GameCodeTestSupport.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

RUNTIME_TYPE_RECORD(GameCodeTestObject, &EditorExtension::s_TypeRecord, "GameCodeTestObject", "", 910001, 0, 0);

GameCodeTestObject* NewGameCodeTestObject()
{
    return CreateObjectOfType<GameCodeTestObject>();
}

namespace
{
    class GameCodeEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            RunInitCallbacks();
            InitializeObjectRegistry();
            RegisterBaseClassesTypes();
            RegisterDelayedCallManagerType();
            RegisterTypeWithModule(GameCodeTestObject::s_TypeRecord, "Core", ProduceHelper<GameCodeTestObject>);
            GetTypeRegistry().InitializeAllTypes();
            FindManagerTypes();
        }
    };

    ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new GameCodeEnvironment);
}
