/*
 * Checks UnloadLoadedScenes in a running engine: which objects and scenes survive it, what it
 * prints, how often it announces the unload, and that graphics jobs end first. The fixture starts
 * each test with no scenes, an empty console capture and a zeroed call counter, and it records the
 * id of each object made through New so that TearDown can destroy the survivors. Survival is
 * checked by id, because a pointer to a destroyed object must not be used.
 */
#include "Runtime/SceneManager/UnloadLoadedScenes.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GeometryJobTable.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Transform/Transform.h"
#include "testing/EngineTestEnvironment.h"

namespace
{
    void NoOptions(EngineStartOptions&) {}
    const EngineTestSetup s_Setup(&NoOptions);

    // At file level because the log hook is a plain function with no context argument.
    std::vector<std::string> s_Console;
    bool CaptureConsole(int level, const char* format, va_list args)
    {
        if (level != kLogOutputConsole)
            return true;
        char text[256];
        // Keeps at most 255 characters plus the terminator, ample for the short timing line.
        std::vsnprintf(text, sizeof(text), format, args);
        s_Console.push_back(text);
        return false;
    }

    int s_DidUnloadCalls = 0;
    void OnDidUnloadScene() { ++s_DidUnloadCalls; }

    // Kept objects carry hide-flag value 4 (flag-word bit 15) for the call.
    constexpr uint32_t kKeepFlag = 4;

    class UnloadLoadedScenesTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            s_Console.clear();
            s_DidUnloadCalls = 0;
            SetLogOutputHook(&CaptureConsole);
            GetGlobalCallbacks().Get<kGlobalCallbackDidUnloadScene>().Register(&OnDidUnloadScene);
            RuntimeSceneManager& manager = GetSceneManager();
            // Scenes left by an earlier test would change the counts that the tests compare.
            while (manager.GetSceneCount() != 0)
                manager.DestroyScene(manager.GetLastScene());
        }
        void TearDown() override
        {
            GetGlobalCallbacks().Get<kGlobalCallbackDidUnloadScene>().Unregister(&OnDidUnloadScene);
            SetLogOutputHook(nullptr);
            for (InstanceID id : owned)
                if (Object* object = FindObjectInRegistry(id))
                {
                    // The stored-file test leaves this mark set on its objects, so it is taken off
                    // before they are destroyed.
                    object->SetIsPersistent(false);
                    DestroyObjectUnchecked(object);
                }
        }
        GameObject* New(const char* name, GameObject* parent = nullptr)
        {
            GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
            if (parent)
                gameObject->QueryTransform()->SetParent(parent->QueryTransform());
            owned.push_back(gameObject->GetInstanceID());
            return gameObject;
        }
        static bool Alive(InstanceID id) { return FindObjectInRegistry(id) != nullptr; }
        std::vector<InstanceID> owned;
    };
}

TEST_F(UnloadLoadedScenesTest, KeptRootsSurviveWithTheirKeptChildrenAndUnkeptChildrenGo)
{
    GameObject* kept = New("Kept");
    GameObject* keptChild = New("KeptChild", kept);
    GameObject* plainChild = New("PlainChild", kept);
    GameObject* plainRoot = New("PlainRoot");
    GameObject* plainRootChild = New("PlainRootChild", plainRoot);
    const InstanceID ids[] = {kept->GetInstanceID(), keptChild->GetInstanceID(), plainChild->GetInstanceID(),
                              plainRoot->GetInstanceID(), plainRootChild->GetInstanceID()};
    const InstanceID keptTransform = kept->QueryTransform()->GetInstanceID();
    kept->SetHideFlags(kKeepFlag);
    // Flagged by itself: the mark on the parent does not cover its children, as PlainChild shows.
    keptChild->SetHideFlags(kKeepFlag);

    UnloadLoadedScenes();

    EXPECT_TRUE(Alive(ids[0]));
    EXPECT_TRUE(Alive(ids[1]));
    EXPECT_TRUE(Alive(keptTransform));
    EXPECT_FALSE(Alive(ids[2]));
    EXPECT_FALSE(Alive(ids[3]));
    EXPECT_FALSE(Alive(ids[4]));
    // ASSERT ends the test here if the object is gone, since the next line goes through its
    // pointer.
    ASSERT_TRUE(Alive(ids[0]));
    // Two children before the call, the one without the flag destroyed: 2 - 1 = 1.
    EXPECT_EQ(kept->QueryTransform()->GetChildrenCount(), 1u);
}

TEST_F(UnloadLoadedScenesTest, ObjectsFromStoredFilesAreNeverDestroyed)
{
    GameObject* stored = New("Stored");
    GameObject* storedChild = New("StoredChild", stored);
    stored->SetIsPersistent(true);
    storedChild->SetIsPersistent(true);
    // An unmarked object that has to go, which proves that the unload did destroy something.
    const InstanceID scene = New("Scene")->GetInstanceID();

    UnloadLoadedScenes();
    EXPECT_TRUE(Alive(stored->GetInstanceID()));
    EXPECT_TRUE(Alive(storedChild->GetInstanceID()));
    EXPECT_FALSE(Alive(scene));
}

TEST_F(UnloadLoadedScenesTest, LoadedScenesAreDroppedWhileLoadingOnesStay)
{
    RuntimeSceneManager& manager = GetSceneManager();
    RuntimeScene* old = manager.CreateScene("Old");
    manager.SetActiveScene(old);
    RuntimeScene* loading = manager.CreateScene("New");
    // The state is what spares this scene: the unload switches only kLoaded scenes to kUnloading.
    loading->SetLoadingState(RuntimeScene::kLoading);

    UnloadLoadedScenes();
    ASSERT_EQ(manager.GetSceneCount(), 1u);
    EXPECT_EQ(manager.GetSceneAt(0), loading);
    EXPECT_EQ(loading->GetLoadingState(), RuntimeScene::kLoading);
    EXPECT_EQ(s_DidUnloadCalls, 1);
}

TEST_F(UnloadLoadedScenesTest, TheTimeIsPrintedAlsoWithNoScenesAndNoObjects)
{
    ASSERT_EQ(GetSceneManager().GetSceneCount(), 0u);
    UnloadLoadedScenes();
    ASSERT_EQ(s_Console.size(), 1u);
    // A negative start makes the range check below fail as well if nothing is parsed.
    float ms = -1.0f;
    EXPECT_EQ(std::sscanf(s_Console[0].c_str(), "UnloadTime: %f ms\n", &ms), 1) << s_Console[0];
    EXPECT_GE(ms, 0.0f);
    // Needed besides sscanf, because a newline in its format also matches when no white space is
    // there.
    EXPECT_EQ(s_Console[0].back(), '\n');
    EXPECT_EQ(s_DidUnloadCalls, 1);
}

namespace
{
    // Set by the job, which may run on another thread, and read by the test, hence atomic.
    std::atomic<bool> s_SlowJobDone{false};
    void SlowGeometryJob(GfxGeometryJobData*, uint32_t)
    {
        // Long enough that the flag would most likely still be false if the unload did not wait
        // for the job.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        s_SlowJobDone = true;
    }
}

TEST_F(UnloadLoadedScenesTest, TheDevicesGraphicsJobsAreFinishedFirst)
{
    GfxDevice* device = CreateNullGfxDevice();
    GfxDevice* previous = SetGfxDevice(device);
    s_SlowJobDone = false;
    GfxGeometryJobOutput output;
    GfxGeometryJobData job;
    job.jobId = GetGeometryJobTable().AllocateJobId(false);
    job.output = &output;
    device->ScheduleGeometryJobs(SlowGeometryJob, &job, 1);
    ASSERT_EQ(device->GetPendingGeometryJobFenceCount(), 1u);
    UnloadLoadedScenes();
    EXPECT_TRUE(s_SlowJobDone.load());
    EXPECT_EQ(device->GetPendingGeometryJobFenceCount(), 0u);
    // The job data and output live in this stack frame and the device is destroyed below, so no
    // job may still be running, even if an expectation above failed.
    device->CompleteAllGeometryJobs();
    SetGfxDevice(previous);
    DestroyNullGfxDevice(device);
}
