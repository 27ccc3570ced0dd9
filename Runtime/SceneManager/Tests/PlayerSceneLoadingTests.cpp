/*
 * Checks how the player loads its first scene, both synchronously and as an operation that waits
 * behind the splash. A callback registered in SetUp takes a snapshot of the scene manager just
 * before the first scene loads, and the synchronous test compares it with the state after the
 * load. What happened during a load is read from the shared event record, where IndexOf turns an
 * event into a position so that order can be checked.
 */
#include "Runtime/SceneManager/PlayerSceneLoading.h"

#include "Runtime/Application/Player/PlayerRenderFrame.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/LoadSceneOperation.h"
#include "Runtime/SceneManager/Tests/SceneLoadTestSupport.h"
#include "Runtime/Threads/Thread.h"

// This file's own names: its test program compiles as one unit.
namespace PlayerSceneLoadingTestsFile
{

using namespace SceneLoadTest;

namespace
{
    // The defaults differ from what the callback leaves behind, so a callback that did not run
    // shows: calls stays 0 and activePath stays "unset".
    struct BeforeFirstScene
    {
        int calls = 0;
        int activeHandle = 0;
        std::string activePath = "unset";
        bool activeLoaded = false;
        size_t sceneCount = 0;
    };
    BeforeFirstScene s_Before;

    // Registered without user data, hence the static record it fills. It copies the handle, path
    // and state instead of keeping the scene pointer, because the load removes the empty scene.
    void RecordBeforeFirstScene()
    {
        RuntimeSceneManager& scenes = GetSceneManager();
        SceneRecord* active = scenes.GetActiveScene();
        ++s_Before.calls;
        s_Before.activeHandle = active ? active->GetHandle() : 0;
        s_Before.activePath = active ? active->GetPath().c_str() : "none";
        s_Before.activeLoaded = active && active->IsLoaded();
        s_Before.sceneCount = scenes.GetSceneCount();
    }

    class PlayerSceneLoadingTest : public Fixture
    {
    protected:
        void SetUp() override
        {
            Fixture::SetUp();
            // The record is static and outlives a test, so it is reset before the callback is
            // registered.
            s_Before = BeforeFirstScene();
            GetGlobalCallbacks().Get<kGlobalCallbackBeforeFirstSceneLoad>().Register(&RecordBeforeFirstScene);
        }
        void TearDown() override
        {
            GetGlobalCallbacks().Get<kGlobalCallbackBeforeFirstSceneLoad>().Unregister(&RecordBeforeFirstScene);
            Fixture::TearDown();
        }
        // Returns the position of the first match, or events.size() if there is none. A result
        // below the size therefore means present, and one equal to it means absent.
        static size_t IndexOf(const std::vector<std::string>& events, const std::string& event)
        {
            for (size_t i = 0; i < events.size(); ++i)
                if (events[i] == event)
                    return i;
            return events.size();
        }
    };
}

TEST_F(PlayerSceneLoadingTest, TheFirstSceneLoadsSynchronouslyAndReplacesTheEmptyScene)
{
    WriteLevel(0, LevelSpec());
    EXPECT_EQ(PlayerLoadFirstSceneIfAllowed(false), nullptr);

    // Before the load the created empty scene was the active one.
    EXPECT_EQ(s_Before.calls, 1);
    EXPECT_NE(s_Before.activeHandle, 0);
    EXPECT_EQ(s_Before.activePath, "");
    EXPECT_TRUE(s_Before.activeLoaded);
    EXPECT_EQ(s_Before.sceneCount, 1u);

    RuntimeSceneManager& scenes = GetSceneManager();
    ASSERT_EQ(scenes.GetSceneCount(), 1u);
    SceneRecord* first = scenes.GetActiveScene();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetPath(), "Assets/Scenes/First.vezoz");
    EXPECT_STREQ(first->GetName(), "First");
    EXPECT_EQ(first->GetBuildIndex(), 0);
    EXPECT_TRUE(first->IsLoaded());
    EXPECT_EQ(scenes.GetSceneByHandle(s_Before.activeHandle), nullptr) << "the empty scene is gone";
    EXPECT_EQ(first->GetRootCount(), 1u);
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());

    const std::vector<std::string> events = TakeEvents();
    const std::string loaded = "sceneLoaded " + std::to_string(first->GetHandle()) + " 2";
    // Awake before the call returns, hence before any frame.
    EXPECT_LT(IndexOf(events, "awake Root 3"), events.size());
    // If the sceneLoaded event were absent, its position would be the size and this check would
    // pass, so the next line checks its presence.
    EXPECT_LT(IndexOf(events, "awake Root 3"), IndexOf(events, loaded));
    EXPECT_LT(IndexOf(events, loaded), events.size());
    EXPECT_EQ(IndexOf(events, "levelWasLoaded Root 0"), events.size()) << "the first scene gets no level-loaded message";
    // Both changes carry 0 as the previous handle, so the second one does not name the empty scene
    // that is being replaced.
    EXPECT_LT(IndexOf(events, "activeSceneChanged 0 " + std::to_string(s_Before.activeHandle)), events.size());
    EXPECT_LT(IndexOf(events, "activeSceneChanged 0 " + std::to_string(first->GetHandle())), events.size());
    EXPECT_LT(IndexOf(events, "sceneUnloaded " + std::to_string(s_Before.activeHandle)), events.size());
}

TEST_F(PlayerSceneLoadingTest, BehindTheSplashTheFirstSceneWaitsForActivation)
{
    WriteLevel(0, LevelSpec());
    LoadSceneOperation* operation = PlayerLoadFirstSceneIfAllowed(true);
    ASSERT_NE(operation, nullptr);
    EXPECT_EQ(operation->GetMode(), kSceneLoadFirstScene);
    EXPECT_EQ(operation->GetLevelFile(), "level0");
    operation->SetAllowSceneActivation(false);
    for (int i = 0; i < 20000 && operation->GetState() == PreloadManagerOperation::kQueued; ++i)
    {
        GetPreloadManager().UpdatePreloading();
        PlayerRenderFrame(true);
        Thread::Sleep(0.0005);
    }
    ASSERT_EQ(operation->GetState(), PreloadManagerOperation::kPerformed);
    // Three more updates give activation the chance to happen, should the flag fail to hold it
    // back.
    for (int i = 0; i < 3; ++i)
    {
        GetPreloadManager().UpdatePreloading();
        PlayerRenderFrame(true);
    }
    EXPECT_FALSE(HasEvent(TakeEvents(), "awake Root 3")) << "nothing is activated while the splash shows";
    EXPECT_EQ(GetSceneManager().GetActiveScene()->GetPath(), "") << "the empty scene is still active";
    operation->SetAllowSceneActivation(true);
    GetPreloadManager().UpdatePreloading();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(GetSceneManager().GetActiveScene(), operation->GetScene());
    // The earlier TakeEvents emptied the record, so this awake came after activation was allowed.
    EXPECT_TRUE(HasEvent(TakeEvents(), "awake Root 3"));
    operation->Release();
}

}  // namespace PlayerSceneLoadingTestsFile
