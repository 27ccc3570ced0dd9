#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/ScriptingSceneOperations.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Transform/Transform.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

using ManagedGameObject = VezozEngine::GameObject;

TEST(SceneNames, ANameWithoutSlashMatchesTheLastPartAndOneWithSlashTheWholeText)
{
    struct Case
    {
        const char* scene;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"Assets/Levels/Town", "town", true},        {"Assets/Levels/Town", "TOWN", true},
        {"Assets/Levels/Town", "Levels/Town", false}, {"Assets/Levels/Town", "assets/levels/town", true},
        {"Town", "Town", true},                      {"Assets/Levels/Town", "Tow", false},
        {"Assets/Levels/", "", true},                {"Caf\xc3\xa9", "CAF\xc3\x89", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SceneNameMatches(c.scene, c.name), c.matches) << c.scene << " / " << c.name;
}

namespace
{
    class SceneOperations : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            if (GetSceneManagerPtr() == nullptr)
                CreateSceneManager();
            first = GetSceneManager().CreateScene("Assets/Town");
            second = GetSceneManager().CreateScene("Assets/town");
        }
        void TearDown() override
        {
            EngineFixture::TearDown();
            GetSceneManager().DestroyScene(second);
            GetSceneManager().DestroyScene(first);
        }
        RuntimeScene* first = nullptr;
        RuntimeScene* second = nullptr;
    };
}

TEST_F(SceneOperations, LookupsByHandleNameAndIndex)
{
    EXPECT_FALSE(SceneIsValid(0));
    EXPECT_TRUE(SceneIsValid(first->GetHandle()));
    EXPECT_STREQ(SceneGetName(first->GetHandle()), "Assets/Town");
    EXPECT_EQ(SceneGetName(0), nullptr);
    EXPECT_EQ(SceneManagerGetSceneByName("TOWN"), first->GetHandle()) << "the earlier scene wins";
    EXPECT_EQ(SceneManagerGetSceneByName("Elsewhere"), 0);

    const int32_t count = (int32_t)GetSceneManager().GetSceneCount();
    ScriptingExceptionPtr exception;
    for (int32_t bad : {-1, count})
    {
        EXPECT_EQ(SceneManagerGetSceneAt(bad, &exception), 0);
        ASSERT_TRUE(exception) << bad;
        EXPECT_EQ(exception->GetClass()->Name(), "IndexOutOfRangeException");
        EXPECT_EQ(mrt::ToUtf8(exception->GetMessage()), "Scene index \"" + std::to_string(bad) + "\" is out of range.");
    }
    EXPECT_EQ(SceneManagerGetSceneAt(count - 1, &exception), second->GetHandle());
    EXPECT_FALSE(exception);
}

TEST_F(SceneOperations, SettingTheActiveSceneRefusesAnInvalidHandle)
{
    ScriptingExceptionPtr exception;
    EXPECT_FALSE(SceneManagerSetActiveScene(0, &exception));
    ASSERT_TRUE(exception);
    EXPECT_EQ(mrt::ToUtf8(exception->GetMessage()), "SceneManager.SetActiveScene failed; invalid scene");
    EXPECT_TRUE(SceneManagerSetActiveScene(first->GetHandle(), &exception));
    EXPECT_EQ(SceneManagerGetActiveScene(), first->GetHandle());
}

TEST_F(SceneOperations, RootGameObjectsFillTheCallersList)
{
    mrt::Ref<ManagedGameObject> a = NewGameObject("RootA");
    mrt::Ref<ManagedGameObject> b = NewGameObject("RootB");
    for (const mrt::Ref<ManagedGameObject>& go : {a, b})
    {
        Transform* t = static_cast<::GameObject*>(go->GetCachedPtr())->QueryTransform();
        RemoveTransformFromSceneRoots(*t);
        AddTransformToSceneRoots(second, *t);
    }
    EXPECT_EQ(SceneGetRootCount(second->GetHandle()), 2);
    auto list = mrt::New<mrt::List<mrt::Ref<ManagedGameObject>>>(4);
    const int32_t version = list->Version();
    SceneGetRootGameObjects(second->GetHandle(), list.Get());
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ((*list)[0].Get(), a.Get());
    EXPECT_EQ((*list)[1].Get(), b.Get());
    EXPECT_EQ(list->Version(), version + 1);
}
