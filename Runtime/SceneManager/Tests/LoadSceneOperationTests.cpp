/*
 * Follows scene loads from the queue to the finished scene: files are read on the loading thread,
 * objects are integrated by preload updates on the test's thread, and activation completes the
 * scene. A test writes small level files with WriteLevel, starts a load through StartLoad, then
 * either steps the preload manager by hand or waits for all operations. Results come from the
 * scene records and from a shared event record, which TakeEvents empties, so an expectation covers
 * the events since the last take. Further tests watch which files stay open, what the realtime GI
 * is told and how lightmap indices shift.
 */
#include "Runtime/SceneManager/LoadSceneOperation.h"
#include "Platform/AppShell/Tests/FakeKeyboard.h"

#include <gtest/gtest.h>

#include <utility>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/SceneManager/SceneLighting.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/PlayerSceneLoading.h"
#include "Runtime/SceneManager/Tests/SceneLoadTestSupport.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Transform/Transform.h"

// This file's own names: its test program compiles as one unit.
namespace LoadSceneOperationTestsFile
{

using namespace SceneLoadTest;

namespace
{
    // Keeps the loading thread busy until released, so that a test can get
    // ready for the operations queued behind it.
    class BlockingOperation : public PreloadManagerOperation
    {
    public:
        explicit BlockingOperation(MemLabelId label) : PreloadManagerOperation(label) {}
        // Occupies the loading thread until hold turns false. A test must clear hold before it
        // waits for all operations, or that wait has no end.
        void Perform() override
        {
            while (hold.load())
                Thread::Sleep(0.0005);
        }
        bool IntegrateTimeSliced(int) override { return true; }
        void IntegrateMainThread() override {}
        // Atomic because the test's thread clears it while the loading thread polls it.
        std::atomic<bool> hold{true};
    };

    class LoadSceneOperationTest : public Fixture
    {
    protected:
        RuntimeSceneManager& Scenes() { return GetSceneManager(); }

        // Drives the preload updates until the loading thread has performed
        // the operation (bounded: a stuck load fails the test).
        static void UpdateUntilPerformed(PreloadManagerOperation& operation)
        {
            for (int i = 0; i < 20000 && operation.GetState() == PreloadManagerOperation::kQueued; ++i)
            {
                // Updating inside the loop means that objects may be integrated before Perform has
                // ended. A test that counts updates needs AwaitPerformIntegratingNothing instead.
                GetPreloadManager().UpdatePreloading();
                Thread::Sleep(0.0005);
            }
            // A failed ASSERT returns from this helper and not from the test that called it; a
            // caller that must stop as well wraps the call in ASSERT_NO_FATAL_FAILURE.
            ASSERT_NE(operation.GetState(), PreloadManagerOperation::kQueued);
        }

        // Starts the thread without integrating anything, then waits for it
        // to perform the operation (bounded).
        static void AwaitPerformIntegratingNothing(PreloadManagerOperation& operation)
        {
            // One step is needed to get the thread going. The loop below makes no further update,
            // so what the thread hands over stays waiting and the caller can count the updates
            // that follow.
            GetPreloadManager().UpdatePreloadingSingleStep(0, 0);
            for (int i = 0; i < 20000 && operation.GetState() == PreloadManagerOperation::kQueued; ++i)
                Thread::Sleep(0.0005);
            // Stricter than UpdateUntilPerformed: kPerformed is the one state accepted, since
            // without an update the operation has no way to go further.
            ASSERT_EQ(operation.GetState(), PreloadManagerOperation::kPerformed);
        }

        // Writes build index 0 and loads it synchronously, which the null operation confirms, so
        // the scene returned is the active one. The EXPECT does not stop the test; callers that
        // use the scene check it for null.
        SceneRecord* LoadFirstScene(const LevelSpec& spec = LevelSpec())
        {
            WriteLevel(0, spec);
            EXPECT_EQ(PlayerLoadFirstSceneIfAllowed(false), nullptr);
            return Scenes().GetActiveScene();
        }

        LoadSceneOperation* StartLoad(int buildIndex, SceneLoadMode mode)
        {
            LoadSceneParameters parameters;
            // Here 1 asks for an additive load and 0 for a single one, and the same numbers end
            // the recorded sceneLoaded events. A mode other than kSceneLoadAdditive becomes 0, so
            // the first-scene mode can't be requested through this helper.
            parameters.loadSceneMode = mode == kSceneLoadAdditive ? 1 : 0;
            LoadSceneOperation* operation = Scenes().LoadSceneAsyncByNameOrIndex("", buildIndex, parameters, false);
            if (operation)
            {
                EXPECT_EQ(operation->GetMode(), mode);
            }
            return operation;
        }

        // Searches game objects, components and plain objects in turn and stops at the first one
        // with the bit set, so false means that none of the three searches found one.
        static bool AnyObjectKeepsTheMark()
        {
            for (const RuntimeTypeRecord* type : {GameObject::GetTypeStatic(), Vezoz::Component::GetTypeStatic(), Object::GetTypeStatic()})
            {
                dynamic_array<Object*> objects(kMemTempAlloc);
                Object::FindObjectsOfType(type, objects, false);
                for (Object* object : objects)
                    if (Object::TestHideFlagBit2(object))
                        return true;
            }
            return false;
        }
    };
}

TEST_F(LoadSceneOperationTest, WithActivationOffProgressStopsAtNineTenthsAndTheSceneStaysLoading)
{
    WriteLevel(1, LevelSpec());
    LoadSceneOperation* operation = StartLoad(1, kSceneLoadAdditive);
    ASSERT_NE(operation, nullptr);
    operation->SetAllowSceneActivation(false);
    SceneRecord* scene = operation->GetScene();
    UpdateUntilPerformed(*operation);
    // Two updates are enough to integrate and activate a performed load, so a scene that is still
    // loading after five is held back by the flag.
    for (int i = 0; i < 5; ++i)
        GetPreloadManager().UpdatePreloading();
    // The last tenth stands for activation: with everything read and integrated the value rests at
    // 0.9, and it reaches 1.0 below once the operation is done.
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
    EXPECT_EQ(scene->GetLoadingState(), kSceneLoading);
    EXPECT_FALSE(operation->IsDone());
    EXPECT_FALSE(HasEvent(TakeEvents(), "awake Root 3")) << "nothing of the scene is awake yet";

    operation->SetAllowSceneActivation(true);
    GetPreloadManager().UpdatePreloading();
    EXPECT_EQ(scene->GetLoadingState(), kSceneLoaded);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    const std::vector<std::string> events = TakeEvents();
    EXPECT_TRUE(HasEvent(events, "awake Root 3"));
    EXPECT_TRUE(HasEvent(events, "sceneLoaded " + std::to_string(scene->GetHandle()) + " 1"));
    operation->Release();
}

// Counts updates, so no update may run while the thread is still reading; otherwise integration
// could be over before the count begins.
TEST_F(LoadSceneOperationTest, ActivationComesOneUpdateAfterTheUpdateThatIntegratedTheLastObject)
{
    WriteLevel(1, LevelSpec());
    LoadSceneOperation* operation = StartLoad(1, kSceneLoadAdditive);
    ASSERT_NE(operation, nullptr);
    SceneRecord* scene = operation->GetScene();
    ASSERT_NO_FATAL_FAILURE(AwaitPerformIntegratingNothing(*operation));
    EXPECT_EQ(scene->GetLoadingState(), kSceneLoading);
    // This update integrates what the thread handed over, the last object too.
    GetPreloadManager().UpdatePreloading();
    // All objects are in by now, yet the scene is still loading: the update that integrates the
    // last object does not also activate. Code that polls for completion must allow for one more
    // update.
    EXPECT_EQ(scene->GetLoadingState(), kSceneLoading);
    EXPECT_FALSE(operation->IsDone());
    GetPreloadManager().UpdatePreloading();
    EXPECT_EQ(scene->GetLoadingState(), kSceneLoaded);
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
}

TEST_F(LoadSceneOperationTest, WaitingForAllDoesNotPauseForTheHeldBackActivation)
{
    WriteLevel(1, LevelSpec());
    LoadSceneOperation* operation = StartLoad(1, kSceneLoadAdditive);
    ASSERT_NE(operation, nullptr);
    SceneRecord* scene = operation->GetScene();
    ASSERT_NO_FATAL_FAILURE(AwaitPerformIntegratingNothing(*operation));
    // One poll integrates and holds the activation back, the next activates:
    // nothing between them to pause for.
    const uint64_t before = GetPreloadManager().GetFullPauseCount();
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ(GetPreloadManager().GetFullPauseCount(), before);
    EXPECT_EQ(scene->GetLoadingState(), kSceneLoaded);
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
}

TEST_F(LoadSceneOperationTest, ProgressReadsNineTenthsOfLoadedOverTotalWhileReading)
{
    WriteLevel(1, LevelSpec());
    // Queued ahead of the load, it holds the loading thread until Seen().reading is set. Without
    // it the first asset could be read unrecorded, and the count of two values below would fail.
    BlockingOperation* blocker = NewAsyncOperation<BlockingOperation>(kMemTest);
    GetPreloadManager().AddToQueue(blocker);
    LoadSceneOperation* operation = StartLoad(1, kSceneLoadAdditive);
    ASSERT_NE(operation, nullptr);
    Seen().reading = operation;
    blocker->hold = false;
    blocker->Release();
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    // Cleared before the operation is released, so that a later asset read does not ask a released
    // operation for its progress.
    Seen().reading = nullptr;
    // The preload list (asset 0) and the six scene objects make a total of
    // 7; the first asset is read with nothing done yet, the second after
    // the first object: then the shared-assets file adds its three.
    std::vector<float> seen;
    {
        std::lock_guard<std::mutex> lock(Seen().lock);
        seen = Seen().progressWhileReading;
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FLOAT_EQ(seen[0], 0.0f);
    // One of seven is done, so the value is 0.9 * 1 / 7, about 0.129. The factor leaves the last
    // tenth to activation.
    EXPECT_FLOAT_EQ(seen[1], 1.0f * 0.9f / 7.0f);
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    operation->Release();
}

TEST_F(LoadSceneOperationTest, ASecondManagerOfOneTypeIsReportedAndTheFirstStays)
{
    LevelSpec spec;
    // WriteLevel gives the two settings the fog modes 7 and 8, which lets the last check tell the
    // first stored manager from the second.
    spec.renderSettings = 2;
    WriteLevel(1, spec);
    LogCapture log;
    LoadSceneOperation* operation = StartLoad(1, kSceneLoadAdditive);
    ASSERT_NE(operation, nullptr);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ(log.Count("Multiple managers are loaded of type: RenderSettings"), 1);
    Object* settings = Scenes().GetLevelGameManager(*operation->GetScene(), kSceneRenderSettings);
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(settings->Is<RenderSettings>());
    EXPECT_EQ(static_cast<RenderSettings*>(settings)->m_FogMode, 7) << "the first stored manager";
    operation->Release();
}

TEST_F(LoadSceneOperationTest, ASingleLoadKeepsWhatTheKeptRootsReferAndLeavesNoKeepMark)
{
    LevelSpec first;
    first.roots = {"Root", "Keeper"};
    SceneRecord* firstScene = LoadFirstScene(first);
    ASSERT_NE(firstScene, nullptr);
    GameObject* keeper = FindGameObject("Keeper");
    ASSERT_NE(keeper, nullptr);
    // The kept root refers to a game object of the old scene, which alone
    // uses an asset made at run time; another such asset nothing uses.
    GameObject* helper = CreateGameObjectWithComponents("Helper", "Transform", "SceneProbe", nullptr);
    ASSERT_EQ(helper->QueryTransform()->GetScene(), firstScene);
    // The chain runs from Keeper to Helper to used. Helper itself is not passed to
    // DontDestroyOnLoad, so it has to survive through this reference.
    keeper->QueryComponent<SceneProbe>()->target = PPtr<Object>(helper->GetInstanceID());
    SceneTestAsset* used = CreateObjectOfType<SceneTestAsset>();
    SceneTestAsset* loose = CreateObjectOfType<SceneTestAsset>();
    helper->QueryComponent<SceneProbe>()->target = PPtr<Object>(used->GetInstanceID());
    const InstanceID usedID = used->GetInstanceID();
    const InstanceID looseID = loose->GetInstanceID();
    ASSERT_TRUE(Scenes().DontDestroyOnLoad(*keeper));
    const InstanceID helperTransform = helper->QueryTransform()->GetInstanceID();

    LevelSpec second;
    second.roots = {"Second"};
    WriteLevel(1, second);
    LoadSceneOperation* operation = StartLoad(1, kSceneLoadSingle);
    ASSERT_NE(operation, nullptr);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_EQ(FindGameObject("Root"), nullptr) << "the old scene's objects are gone";
    EXPECT_EQ(FindGameObject("RootChild"), nullptr);
    // Compares pointers: the very same object must still be there, not another one loaded under
    // the same name.
    EXPECT_EQ(FindGameObject("Keeper"), keeper);
    EXPECT_EQ(FindGameObject("Helper"), helper);
    EXPECT_NE(FindObjectInRegistry(helperTransform), nullptr);
    // The collection queued behind a single load keeps what the kept objects use.
    EXPECT_NE(FindObjectInRegistry(usedID), nullptr);
    EXPECT_EQ(FindObjectInRegistry(looseID), nullptr);
    EXPECT_NE(FindGameObject("Second"), nullptr);
    EXPECT_FALSE(AnyObjectKeepsTheMark());
    EXPECT_EQ(Scenes().GetSceneCount(), 1u);
    EXPECT_EQ(Scenes().GetActiveScene(), operation->GetScene());
    operation->Release();
}

TEST_F(LoadSceneOperationTest, AnAdditiveLoadKeepsTheActiveSceneAndTheGlobalLevelManagers)
{
    SceneRecord* firstScene = LoadFirstScene();
    ASSERT_NE(firstScene, nullptr);
    Object* globalSettings = GetManagerFromSlotOrNull(kRenderSettingsSlot);
    ASSERT_NE(globalSettings, nullptr);
    // Establishes that the global slot holds the first scene's own settings; the same pointer has
    // to be there after the additive load.
    EXPECT_EQ(globalSettings, Scenes().GetLevelGameManager(*firstScene, kSceneRenderSettings));

    WriteLevel(1, LevelSpec{{"Second"}, 1, 2, true});
    LoadSceneOperation* operation = StartLoad(1, kSceneLoadAdditive);
    ASSERT_NE(operation, nullptr);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    SceneRecord* added = operation->GetScene();
    EXPECT_TRUE(added->IsLoaded());
    EXPECT_EQ(Scenes().GetSceneCount(), 2u);
    EXPECT_EQ(Scenes().GetActiveScene(), firstScene);
    EXPECT_EQ(GetManagerFromSlotOrNull(kRenderSettingsSlot), globalSettings);
    EXPECT_NE(Scenes().GetLevelGameManager(*added, kSceneRenderSettings), nullptr);
    EXPECT_NE(FindGameObject("Root"), nullptr);
    EXPECT_FALSE(HasEvent(TakeEvents(), "levelWasLoaded Second 1")) << "only single loads send the message";
    operation->Release();
}

TEST_F(LoadSceneOperationTest, ALaterSingleLoadSendsTheLevelLoadedMessageWithItsBuildIndex)
{
    LoadFirstScene();
    // Taking the events also empties the record, so the list taken further down starts after the
    // first scene's load.
    EXPECT_FALSE(HasEvent(TakeEvents(), "levelWasLoaded Root 0"));
    WriteLevel(2, LevelSpec{{"Third"}, 1, 1, true});
    LoadSceneOperation* operation = StartLoad(2, kSceneLoadSingle);
    ASSERT_NE(operation, nullptr);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    const std::vector<std::string> events = TakeEvents();
    // The 2 is the build index carried by the message, while the 0 that ends the sceneLoaded text
    // is the single load mode.
    EXPECT_TRUE(HasEvent(events, "levelWasLoaded Third 2"));
    EXPECT_TRUE(HasEvent(events, "sceneLoaded " + std::to_string(operation->GetScene()->GetHandle()) + " 0"));
    EXPECT_EQ(operation->GetScene()->GetBuildIndex(), 2);
    operation->Release();
}

TEST_F(LoadSceneOperationTest, ACompletedSingleLoadHidesTheOnScreenKeyboard)
{
    appshell::FakeKeyboard keyboard;
    keyboard.active = true;
    LoadFirstScene();
    // Installed after the first scene has loaded, so that what clears active is the single load
    // that follows.
    appshell::Keyboard* previous = appshell::SetKeyboard(&keyboard);
    WriteLevel(2, LevelSpec{{"Third"}, 1, 1, true});
    LoadSceneOperation* operation = StartLoad(2, kSceneLoadSingle);
    ASSERT_NE(operation, nullptr);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_FALSE(keyboard.active);
    appshell::SetKeyboard(previous);
    operation->Release();
}

TEST_F(LoadSceneOperationTest, MissingPreloadDataOrFilesLeaveTheLoadGoing)
{
    LevelSpec spec;
    // The shared assets file then has no object at local id 1, while its assets stay at 2 and up.
    spec.preloadData = false;
    WriteLevel(1, spec);
    LoadSceneOperation* operation = StartLoad(1, kSceneLoadAdditive);
    ASSERT_NE(operation, nullptr);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(operation->GetScene()->IsLoaded());
    EXPECT_NE(FindGameObject("Root"), nullptr);
    operation->Release();

    // A scene whose files do not exist loads as an empty scene.
    operation = StartLoad(2, kSceneLoadAdditive);
    ASSERT_NE(operation, nullptr);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(operation->GetScene()->IsLoaded());
    EXPECT_EQ(operation->GetScene()->GetRootCount(), 0u);
    operation->Release();
}

// Once read, the scene file and its shared assets leave memory, unless the
// persistent manager keeps their paths; a later request opens them again.
TEST_F(LoadSceneOperationTest, TheScenesFilesAreLetGoAfterTheReadUnlessKept)
{
    PersistentManager& files = GetPersistentManager();
    const struct
    {
        int buildIndex;
        bool keepLevel;
        bool keepShared;
        // The number of files that should stay open: one for each keep flag that is set.
        size_t filesLeft;
    } cases[] = {{1, false, false, 0}, {2, true, false, 1}, {0, true, true, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.buildIndex);
        WriteLevel(c.buildIndex, LevelSpec());
        const std::string level = "level" + std::to_string(c.buildIndex);
        const std::string shared = "sharedassets" + std::to_string(c.buildIndex) + ".assets";
        files.RetainPath(level.c_str(), c.keepLevel);
        files.RetainPath(shared.c_str(), c.keepShared);
        // Read anew in each pass, because files kept open by an earlier pass, such as level2 from
        // the second one, may still be counted.
        const size_t before = files.GetLoadedFileCount();
        LoadSceneOperation* operation = StartLoad(c.buildIndex, kSceneLoadAdditive);
        ASSERT_NE(operation, nullptr);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        EXPECT_TRUE(operation->GetScene()->IsLoaded());
        EXPECT_EQ(files.GetLoadedFileCount(), before + c.filesLeft);
        EXPECT_EQ(files.IsRetainedPath(level.c_str()), c.keepLevel);
        files.RetainPath(level.c_str(), false);
        files.RetainPath(shared.c_str(), false);
        operation->Release();
    }
    ASSERT_NE(FindGameObject("Root"), nullptr);
    // Local id 2 is where WriteLevel puts the first shared asset. Build index 1 was the pass
    // without keep flags, so its file was let go.
    const InstanceID asset = files.InstanceIDForPathAndLocalID("sharedassets1.assets", 2);
    ASSERT_NE(asset, 0);
    EXPECT_NE(files.LoadObjectByInstanceID(asset, 0), nullptr) << "the released file opens again";
}

TEST_F(LoadSceneOperationTest, TheSceneOwnsTheAssetsOfItsFileAndReportsItsLoadTimes)
{
    // Collects what the load time callback delivers. Record is static and reaches the object
    // through self; it copies both values, so they can be read after the callback has returned.
    struct Times
    {
        std::vector<std::string> names;
        std::vector<SceneLoadTimes> records;
        static void Record(void* self, const SceneLoadTimes& times, const char* name)
        {
            static_cast<Times*>(self)->records.push_back(times);
            static_cast<Times*>(self)->names.push_back(name);
        }
    } times;
    GetSceneLoadTimeCallbacks().Register(&Times::Record, &times);
    LevelSpec spec;
    spec.levelAssets = 2;
    WriteLevel(1, spec);
    LoadSceneOperation* operation = StartLoad(1, kSceneLoadAdditive);
    ASSERT_NE(operation, nullptr);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    GetSceneLoadTimeCallbacks().Unregister(&Times::Record, &times);
    SceneRecord* scene = operation->GetScene();
    ASSERT_EQ(times.records.size(), 1u);
    EXPECT_EQ(times.names[0], "Second");
    EXPECT_EQ(times.records[0].buildIndex, 1);
    EXPECT_GE(times.records[0].totalMs, times.records[0].performMs);

    // Game objects, components and level managers are the hierarchy's; the
    // file's assets are the scene's own and go with it when asked.
    const dynamic_array<InstanceID> owned = scene->GetOwnedObjects();
    // This is the spec's levelAssets count. The array is a copy, so its ids can still be looked up
    // after the scene is unloaded.
    ASSERT_EQ(owned.size(), 2u);
    for (InstanceID id : owned)
    {
        Object* object = FindObjectInRegistry(id);
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->Is<SceneTestAsset>());
        EXPECT_FALSE(object->IsPersistent()) << "scene objects get ids of their own";
    }
    // Another loaded scene lets this one go.
    SceneRecord* other = Scenes().CreateScene(0);
    ASSERT_TRUE(other->IsLoaded());
    EXPECT_TRUE(Scenes().UnloadScene(scene, true));
    for (InstanceID id : owned)
        EXPECT_EQ(FindObjectInRegistry(id), nullptr);
    EXPECT_EQ(FindGameObject("Root"), nullptr);
    operation->Release();
}

TEST_F(LoadSceneOperationTest, AReferenceToALocalIdPastTheSceneFileResolvesToNothing)
{
    // Far past the ids the load reserves for the file: mapped into that range
    // it would overflow, or name another object.
    for (int64_t localID : {int64_t(1000), int64_t(0x7000000000000000ll), int64_t(-6)})
    {
        SCOPED_TRACE(localID);
        LevelSpec spec;
        // WriteLevel points the first root's probe at this local id, where it writes no object.
        spec.danglingLocalID = localID;
        WriteLevel(1, spec);
        LoadSceneOperation* operation = StartLoad(1, kSceneLoadAdditive);
        ASSERT_NE(operation, nullptr);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        GameObject* root = FindGameObject("Root");
        ASSERT_NE(root, nullptr);
        // The reference may still hold some id; what counts is that no live object answers to it.
        const InstanceID target = root->QueryComponent<SceneProbe>()->target.GetInstanceID();
        EXPECT_EQ(FindObjectInRegistry(target), nullptr);
        // With a second loaded scene present, the tested one can be unloaded. Both go at the end
        // of the pass, so the next FindGameObject meets the Root of its own pass and not an
        // earlier one.
        SceneRecord* other = Scenes().CreateScene(0);
        EXPECT_TRUE(Scenes().UnloadScene(operation->GetScene(), true));
        Scenes().DestroyScene(other);
        operation->Release();
    }
}

namespace
{
    // Records what the scene loading asks of the realtime GI, in order.
    class RecordingRealtimeGI : public IRealtimeGI
    {
    public:
        // Puts itself in the global place for its lifetime and remembers the earlier
        // implementation, which the destructor puts back. Nested instances must therefore end in
        // the reverse order of their creation.
        RecordingRealtimeGI() : m_Previous(GetIRealtimeGI()) { SetIRealtimeGI(this); }
        ~RecordingRealtimeGI() override { SetIRealtimeGI(m_Previous); }

        void GetSceneGIDataPath(int32_t scene, core::string& out) override
        {
            calls.push_back("path " + std::to_string(scene));
            // A fixed text, so that its arrival in the LoadSceneData call can be recognised.
            out = "gi-folder";
        }
        void UpdateForLoadedScene(int32_t scene) override
        {
            // Counts the systems of the active settings and not those of the scene, so the number
            // shows whether the merge came before this call. With one active system and two added
            // ones it is 3; without active settings it is 0.
            LightmapSettings* active = GetLightmapSettingsOrNull();
            calls.push_back("loaded " + std::to_string(scene) + " with " +
                            std::to_string(active ? active->GetEnlightenSceneMapping().m_Systems.size() : 0) + " systems");
        }
        void UpdateForUnloadedScene(int32_t scene, const core::string&, EnlightenSceneMapping& mapping) override
        {
            calls.push_back("unloaded " + std::to_string(scene) + " leaving " + std::to_string(mapping.m_Systems.size()) + " systems");
        }
        bool LoadSceneData(int32_t scene, const core::string& path, EnlightenSceneMapping& mapping) override
        {
            // Here the number counts the scene's own systems, before they join the active ones.
            calls.push_back("data " + std::to_string(scene) + " '" + std::string(path.c_str()) + "' " + std::to_string(mapping.m_Systems.size()) +
                            " systems");
            return true;
        }
        void QueueAllMaterialUpdates() override { calls.push_back("materials"); }
        void ForceEnvironmentUpdate() override { calls.push_back("environment"); }
        void PauseUpdates() override { calls.push_back("pause"); }

        std::vector<std::string> Take() { return std::exchange(calls, {}); }
        std::vector<std::string> calls;

    private:
        IRealtimeGI* m_Previous;
    };
}

// The realtime GI pauses when a load starts, is handed the scene's GI data
// folder and mapping once its lightmap settings are known, which ends the
// pause, and hears of the merged scene; an additive scene's lightmaps and GI systems join the active
// settings behind theirs and leave again with the scene.
TEST_F(LoadSceneOperationTest, TheRealtimeGIHearsEachLoadAndTheActiveLightmapsTakeInAndGiveBackAnAdditiveScene)
{
    RecordingRealtimeGI gi;
    LevelSpec first;
    first.lightmaps = 2;
    first.lightmapsMode = 0;
    first.giSystems = 1;
    SceneRecord* firstScene = LoadFirstScene(first);
    ASSERT_NE(firstScene, nullptr);
    const std::string h1 = std::to_string(firstScene->GetHandle());
    EXPECT_EQ(gi.Take(), (std::vector<std::string>{"pause", "path " + h1, "data " + h1 + " 'gi-folder' 1 systems", "materials", "environment",
                                                   "loaded " + h1 + " with 1 systems"}));
    LightmapSettings* active = GetLightmapSettingsOrNull();
    ASSERT_NE(active, nullptr);
    ASSERT_EQ(active->GetEnlightenSceneMapping().m_SceneRanges.size(), 1u);

    LevelSpec second{{"Second"}};
    second.lightmaps = 3;
    second.lightmapsMode = 1;
    second.giSystems = 2;
    WriteLevel(1, second);
    LogCapture log;
    LoadSceneOperation* operation = StartLoad(1, kSceneLoadAdditive);
    ASSERT_NE(operation, nullptr);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    SceneRecord* added = operation->GetScene();
    const std::string h2 = std::to_string(added->GetHandle());
    EXPECT_EQ(gi.Take(), (std::vector<std::string>{"pause", "path " + h2, "data " + h2 + " 'gi-folder' 2 systems", "materials", "environment",
                                                   "loaded " + h2 + " with 3 systems"}));
    EXPECT_EQ(log.Count("The loaded level has a different lightmaps mode than the current one. Current: Non-Directional. Loaded: "
                        "Directional. Will use: Non-Directional."),
              1);
    // The active mode stays in force: it is still 0 although the added scene brings 1, and the
    // difference is reported once.
    EXPECT_EQ(active->GetLightmapsMode(), 0);
    EXPECT_EQ(active->GetLightmaps().size(), 5u);
    const EnlightenSceneMapping& mapping = active->GetEnlightenSceneMapping();
    ASSERT_EQ(mapping.m_Systems.size(), 3u);
    // In its file the added scene's second system has atlas 1. One active atlas comes first, so
    // the index becomes 2. Its atlas names system 1 there and moves past the one active system to
    // 2 in the same way.
    EXPECT_EQ(mapping.m_Systems[2].atlasIndex, 2) << "the added systems' atlases follow the active ones";
    EXPECT_EQ(mapping.m_SystemAtlases[2].firstSystemId, 2);
    ASSERT_EQ(mapping.m_SceneRanges.size(), 2u);
    EXPECT_EQ(mapping.m_SceneRanges[1].firstIndex, 1);
    EXPECT_EQ(mapping.m_SceneRanges[1].count, 2);

    // A scene that stores no lightmap settings gets default ones, which name
    // no GI data.
    WriteLevel(2, LevelSpec{{"Third"}});
    LoadSceneOperation* plain = StartLoad(2, kSceneLoadAdditive);
    ASSERT_NE(plain, nullptr);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    const std::string h3 = std::to_string(plain->GetScene()->GetHandle());
    EXPECT_EQ(gi.Take(), (std::vector<std::string>{"pause", "path " + h3, "data " + h3 + " 'gi-folder' 0 systems", "materials", "environment",
                                                   "loaded " + h3 + " with 3 systems"}));

    // Unloads a scene that another one was loaded after. Two of the three systems go, which leaves
    // 1; three of the five lightmaps go, which leaves 2; and the atlases drop from 3 to 1.
    EXPECT_TRUE(Scenes().UnloadScene(added, true));
    EXPECT_EQ(gi.Take(), (std::vector<std::string>{"unloaded " + h2 + " leaving 1 systems"}));
    EXPECT_EQ(active->GetLightmaps().size(), 2u);
    EXPECT_EQ(active->GetEnlightenSceneMapping().m_SystemAtlases.size(), 1u);
    plain->Release();
    operation->Release();
}

// Renderers of a scene appended behind 5 lightmaps and 2 atlases: indices
// 0..2 become 5..7, the markers stay; a removal's shift moves only what
// lies past the removed entries.
TEST(SceneLighting, RendererLightmapIndicesMoveByTheirShiftsAndMarkersStay)
{
    dynamic_array<Renderer*> renderers(kMemTempAlloc);
    // The last two are the markers. Adding 5 to them in plain 16-bit arithmetic would wrap them to
    // 3 and 4, which are ordinary indices.
    const uint16_t indices[] = {0, 2, 0xFFFE, 0xFFFF};
    for (uint16_t index : indices)
    {
        MeshRenderer* renderer = CreateObjectOfType<MeshRenderer>();
        renderer->GetRendererData().lightmapIndex = index;
        renderer->GetRendererData().dynamicLightmapIndex = index;
        renderers.push_back(renderer);
    }
    LightmapIndexShift baked, dynamic;
    // Index 0 has to move with a threshold of 0, so an index equal to the threshold is shifted
    // too.
    baked.threshold = dynamic.threshold = 0;
    baked.delta = 5;
    dynamic.delta = 2;
    SceneLighting::RemapRendererLightmapIndices(renderers, baked, dynamic);
    const uint16_t bakedAfter[] = {5, 7, 0xFFFE, 0xFFFF}, dynamicAfter[] = {2, 4, 0xFFFE, 0xFFFF};
    for (size_t i = 0; i < renderers.size(); ++i)
    {
        EXPECT_EQ(renderers[i]->GetRendererData().lightmapIndex, bakedAfter[i]) << i;
        EXPECT_EQ(renderers[i]->GetRendererData().dynamicLightmapIndex, dynamicAfter[i]) << i;
    }
    // Scene ranges {5..7} removed from 8 lightmaps of which the last scene
    // held 7: what came after moves down by 3.
    const LightmapIndexShift removal = SceneLighting::BakedShiftFromRemoval((int64_t)(((uint64_t)(uint32_t)-3 << 32) | 8u));
    // The packed value carries the delta in its upper 32 bits and the threshold in its lower 32
    // bits: 0xFFFFFFFD reads as -3, and 8 is the first index that moves. Index 8 thus becomes 5,
    // while 7 stays.
    EXPECT_EQ(removal.threshold, 8);
    EXPECT_EQ(removal.delta, -3);
    // The upper half is zero here, so the delta is 0 and no index moves, whatever the lower half
    // holds.
    EXPECT_TRUE(SceneLighting::BakedShiftFromRemoval(0xFFFFFFFFll).MovesNothing());
    // A plain TEST has no fixture to clean up after it, so the renderers are destroyed here.
    for (Renderer* renderer : renderers)
        DestroySingleObject(renderer);
}

}  // namespace LoadSceneOperationTestsFile
