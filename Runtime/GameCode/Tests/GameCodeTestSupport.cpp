#include "Runtime/GameCode/Tests/GameCodeTestSupport.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Utilities/RuntimeInitialize.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

RUNTIME_TYPE_RECORD(GameCodeTestObject, &EditorExtension::s_TypeRecord, "GameCodeTestObject", "", 910001, 0, 0);

RUNTIME_TYPE_RECORD(GameCodeTestAsset, &NamedObject::s_TypeRecord, "GameCodeTestAsset", "", 910002, 0, 0);
IMPLEMENT_OBJECT_SERIALIZE(GameCodeTestAsset)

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
            RegisterTypeWithModule(GameCodeTestAsset::s_TypeRecord, "Core", ProduceHelper<GameCodeTestAsset>);
            GetTypeRegistry().InitializeAllTypes();
            FindManagerTypes();
        }
    };

    ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new GameCodeEnvironment);
}
