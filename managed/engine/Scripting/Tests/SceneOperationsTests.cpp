/*
 * Exercises the native scene operations that work on integer handles, below the managed types. A
 * handle of 0 stands for no scene, and failures come back through an exception out parameter
 * together with a 0 or false result. Each test gets two scenes whose names differ just in case,
 * which makes the order of name lookup visible. Some tests move object roots between scenes, so
 * they depend on the scenes living until the base fixture has been torn down.
 */
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/ScriptingSceneOperations.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Transform/Transform.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace SceneOperationsTestsFile
{

using ManagedGameObject = VezozEngine::GameObject;

TEST(SceneNames, ANameWithoutSlashMatchesTheLastPartAndOneWithSlashTheWholeText)
{
    struct Case
    {
        const char* scene;
        const char* name;
        bool matches;
    };
    // "Levels/Town" fails because a slash makes it compare with the whole path, and "Tow" fails
    // because a part must match to its end. A path ending in a slash has an empty last part, which
    // the empty name matches. Case is ignored for ASCII letters but not for the accented one in
    // the last row.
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
            // Both names match "TOWN" once case is ignored, so a lookup must choose, and creation
            // order decides.
            first = GetSceneManager().CreateScene("Assets/Town");
            second = GetSceneManager().CreateScene("Assets/town");
        }
        void TearDown() override
        {
            // Objects made by a test are dealt with while the scenes they sit in still exist.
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
    // An invalid handle gives a null name and not an empty one.
    EXPECT_EQ(SceneGetName(0), nullptr);
    EXPECT_EQ(SceneManagerGetSceneByName("TOWN"), first->GetHandle()) << "the earlier scene wins";
    EXPECT_EQ(SceneManagerGetSceneByName("Elsewhere"), 0);

    const int32_t count = (int32_t)GetSceneManager().GetSceneCount();
    ScriptingExceptionPtr exception;
    for (int32_t bad : {-1, count})
    {
        // The 0 alone could be taken for a plain miss; the exception is what marks the index as
        // bad.
        EXPECT_EQ(SceneManagerGetSceneAt(bad, &exception), 0);
        ASSERT_TRUE(exception) << bad;
        EXPECT_EQ(exception->GetClass()->Name(), "IndexOutOfRangeException");
        EXPECT_EQ(mrt::ToUtf8(exception->GetMessage()), "Scene index \"" + std::to_string(bad) + "\" is out of range.");
    }
    // The exception variable still holds the last failure from the loop, so the check after this
    // call also proves that success resets it.
    EXPECT_EQ(SceneManagerGetSceneAt(count - 1, &exception), second->GetHandle());
    EXPECT_FALSE(exception);
}

TEST_F(SceneOperations, SettingTheActiveSceneRefusesInvalidKeptAndUnloadedScenes)
{
    const int32_t kept = GetSceneManager().GetDontDestroyOnLoadScene()->GetHandle();
    // Valid but not loaded, which is what the third case needs. The message quotes the scene's
    // name in its own case, 'Assets/town'.
    second->SetLoadingState(RuntimeScene::kLoading);
    const int32_t before = SceneManagerGetActiveScene();
    struct Case
    {
        int32_t handle;
        const char* message;
    };
    const Case cases[] = {
        {0, "SceneManager.SetActiveScene failed; invalid scene"},
        {kept, "SceneManager.SetActiveScene failed; the internal DontDestroyOnLoad scene cannot be set active."},
        {second->GetHandle(), "SceneManager.SetActiveScene failed; scene 'Assets/town' is not loaded and therefore cannot be set active"},
    };
    for (const Case& c : cases)
    {
        // Fresh for each case, so an exception cannot be carried over from the one before.
        ScriptingExceptionPtr exception;
        EXPECT_FALSE(SceneManagerSetActiveScene(c.handle, &exception));
        ASSERT_TRUE(exception) << c.message;
        EXPECT_EQ(exception->GetClass()->Name(), "ArgumentException");
        EXPECT_EQ(mrt::ToUtf8(exception->GetMessage()), c.message);
        EXPECT_EQ(SceneManagerGetActiveScene(), before) << "a refusal changes nothing";
    }
    ScriptingExceptionPtr exception;
    EXPECT_TRUE(SceneManagerSetActiveScene(first->GetHandle(), &exception));
    EXPECT_FALSE(exception);
    EXPECT_EQ(SceneManagerGetActiveScene(), first->GetHandle());
}

TEST_F(SceneOperations, LoadedMeansTheLoadedState)
{
    EXPECT_TRUE(SceneIsLoaded(first->GetHandle()));
    EXPECT_FALSE(SceneIsLoaded(0));
    // Walks through the other states: the scene stops counting as loaded in each, while its handle
    // stays valid throughout.
    for (RuntimeScene::LoadingState state : {RuntimeScene::kNotLoaded, RuntimeScene::kLoading})
    {
        first->SetLoadingState(state);
        EXPECT_FALSE(SceneIsLoaded(first->GetHandle())) << state;
        EXPECT_TRUE(SceneIsValid(first->GetHandle()));
    }
}

TEST_F(SceneOperations, TheSceneKeptAcrossLoadsIsValidButNeitherListedNorFoundByName)
{
    // Reached through its own getter, because neither the index nor the name leads to it.
    RuntimeScene* kept = GetSceneManager().GetDontDestroyOnLoadScene();
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(SceneIsValid(kept->GetHandle()));
    for (size_t i = 0; i < GetSceneManager().GetSceneCount(); ++i)
        EXPECT_NE(GetSceneManager().GetSceneAt(i), kept);
    // Even its exact name finds nothing, so the lookup passes over this scene and it is not a
    // matter of spelling.
    EXPECT_EQ(SceneManagerGetSceneByName(kept->GetName()), 0);
    EXPECT_EQ(SceneManagerGetSceneByName("dontdestroyonload"), 0);
}

TEST_F(SceneOperations, DontDestroyOnLoadMovesARootToTheKeptScene)
{
    mrt::Ref<ManagedGameObject> root = NewGameObject("Keeper");
    ::GameObject* native = static_cast<::GameObject*>(root->GetCachedPtr());
    Transform* t = native->QueryTransform();
    // Moved into the first scene by hand, so the later root counts of 0 and 1 show that the object
    // left there and arrived in the kept scene.
    RemoveTransformFromSceneRoots(*t);
    AddTransformToSceneRoots(first, *t);
    RuntimeScene* kept = GetSceneManager().GetDontDestroyOnLoadScene();
    GetSceneManager().DontDestroyOnLoad(*native);
    EXPECT_EQ(t->GetScene(), kept);
    EXPECT_EQ(SceneGetRootCount(first->GetHandle()), 0);
    EXPECT_EQ(SceneGetRootCount(kept->GetHandle()), 1);
    // TearDown does not destroy the kept scene, so a root left in it would still be counted by
    // later tests.
    RemoveTransformFromSceneRoots(*t);
}

TEST_F(SceneOperations, RootGameObjectsFillTheCallersList)
{
    mrt::Ref<ManagedGameObject> a = NewGameObject("RootA");
    mrt::Ref<ManagedGameObject> b = NewGameObject("RootB");
    // Added as a and then b; the filled list is expected in the same order.
    for (const mrt::Ref<ManagedGameObject>& go : {a, b})
    {
        Transform* t = static_cast<::GameObject*>(go->GetCachedPtr())->QueryTransform();
        RemoveTransformFromSceneRoots(*t);
        AddTransformToSceneRoots(second, *t);
    }
    EXPECT_EQ(SceneGetRootCount(second->GetHandle()), 2);
    // Capacity 4 already holds the two roots, so no growth is involved in this case.
    auto list = mrt::New<mrt::List<mrt::Ref<ManagedGameObject>>>(4);
    const int32_t version = list->Version();
    SceneGetRootGameObjects(second->GetHandle(), list.Get());
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ((*list)[0].Get(), a.Get());
    EXPECT_EQ((*list)[1].Get(), b.Get());
    // The whole fill counts as one change to the list, not one per root, and code that watches the
    // version sees a single step.
    EXPECT_EQ(list->Version(), version + 1);
}

}  // namespace SceneOperationsTestsFile
