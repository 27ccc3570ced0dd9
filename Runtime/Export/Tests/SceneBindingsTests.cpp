/*
 * Runs the scene bindings against a live scene manager, passing plain 32-bit integers where
 * managed code would pass Scene structs. The fixture adds one scene per test and removes it
 * afterwards, so expectations are relative to the count taken beforehand. The tests cover lookups
 * that succeed, lookups that find nothing, and refusals, which must raise and leave both output
 * and active scene unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Mono/Tests/MonoTestSupport.h"
#include "Runtime/SceneManager/SceneManager.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Scene.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/SceneManager.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

namespace
{
    class SceneBindingsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A manager that already exists is reused, and one created here is left in place, so
            // other scenes may be present.
            if (GetSceneManagerPtr() == nullptr)
                CreateSceneManager();
            // Taken before the scene is created, so this number is also the index at which the new
            // scene is found.
            before = static_cast<int32_t>(GetSceneManager().GetSceneCount());
            scene = GetSceneManager().CreateScene("Assets/Levels/Harbour");
        }
        void TearDown() override { GetSceneManager().DestroyScene(scene); }

        // Returns the message when the call raises E; an exception of another class escapes and
        // fails the test.
        template<class E, class F>
        static std::string Raised(F call)
        {
            try
            {
                call();
            }
            catch (const typename E::Throwable& e)
            {
                return mrt::ToUtf8(e.Get()->GetMessage());
            }
            return "<nothing raised>";
        }

        int32_t before = 0;
        RuntimeScene* scene = nullptr;
    };
}

TEST_F(SceneBindingsTest, HandlesComeBackThroughTheScenePointer)
{
    EXPECT_EQ(SceneManagerBindings::get_sceneCount(), before + 1);
    // Starts at -1 so that a written 0, meaning no scene, can be told from an output left
    // untouched.
    int32_t found = -1;
    // The name matches the last part of the path Assets/Levels/Harbour, and letter case is
    // ignored.
    mrt::Ref<mrt::String> name = mrt::Str("harbour");
    SceneManagerBindings::GetSceneByName_Injected(name.Get(), &found);
    EXPECT_EQ(found, scene->GetHandle());
    SceneManagerBindings::GetSceneByName_Injected(nullptr, &found);
    EXPECT_EQ(found, 0);
    int32_t at = -1;
    SceneManagerBindings::GetSceneAt_Injected(before, &at);
    EXPECT_EQ(at, scene->GetHandle());

    EXPECT_TRUE(SceneBindings::IsValidInternal(scene->GetHandle()));
    EXPECT_EQ(mrt::ToUtf8(SceneBindings::GetNameInternal(scene->GetHandle())), "Assets/Levels/Harbour");
    // Handle 0 names no scene, and the result is a null string, not an empty one.
    EXPECT_FALSE(SceneBindings::GetNameInternal(0));
    EXPECT_TRUE(SceneBindings::GetIsLoadedInternal(scene->GetHandle()));
    EXPECT_EQ(SceneBindings::GetRootCountInternal(scene->GetHandle()), 0);
}

TEST_F(SceneBindingsTest, RefusalsAreRaisedAndChangeNothing)
{
    int32_t out = -1;
    // With before + 1 scenes, this is the first index past the end.
    EXPECT_EQ(Raised<mrt::IndexOutOfRangeException>([&] { SceneManagerBindings::GetSceneAt_Injected(before + 1, &out); }),
              "Scene index \"" + std::to_string(before + 1) + "\" is out of range.");
    EXPECT_EQ(out, -1);

    int32_t active = 0;
    SceneManagerBindings::GetActiveScene_Injected(&active);
    // A scene that is still loading exists but may not become active; the same handle is accepted
    // below once its state is loaded.
    scene->SetLoadingState(RuntimeScene::kLoading);
    int32_t handle = scene->GetHandle();
    EXPECT_EQ(Raised<mrt::ArgumentException>([&] { SceneManagerBindings::SetActiveScene_Injected(&handle); }),
              "SceneManager.SetActiveScene failed; scene 'Assets/Levels/Harbour' is not loaded and therefore cannot be set active");
    int32_t after = 0;
    SceneManagerBindings::GetActiveScene_Injected(&after);
    EXPECT_EQ(after, active);

    scene->SetLoadingState(RuntimeScene::kLoaded);
    EXPECT_TRUE(SceneManagerBindings::SetActiveScene_Injected(&handle));
    SceneManagerBindings::GetActiveScene_Injected(&after);
    EXPECT_EQ(after, handle);
}
