#include "Runtime/SceneManager/LoadSceneOperation.h"
#include "Platform/AppShell/Tests/FakeKeyboard.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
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
        void Perform() override
        {
            while (hold.load())
                Thread::Sleep(0.0005);
        }
        bool IntegrateTimeSliced(int) override { return true; }
        void IntegrateMainThread() override {}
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
                GetPreloadManager().UpdatePreloading();
                Thread::Sleep(0.0005);
            }
            ASSERT_NE(operation.GetState(), PreloadManagerOperation::kQueued);
        }

        SceneRecord* LoadFirstScene(const LevelSpec& spec = LevelSpec())
        {
            WriteLevel(0, spec);
            EXPECT_EQ(PlayerLoadFirstSceneIfAllowed(false), nullptr);
            return Scenes().GetActiveScene();
        }

        LoadSceneOperation* StartLoad(int buildIndex, SceneLoadMode mode)
        {
            LoadSceneParameters parameters;
            parameters.loadSceneMode = mode == kSceneLoadAdditive ? 1 : 0;
            LoadSceneOperation* operation = Scenes().LoadSceneAsyncByNameOrIndex("", buildIndex, parameters, false);
            if (operation)
            {
                EXPECT_EQ(operation->GetMode(), mode);
            }
            return operation;
        }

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
    for (int i = 0; i < 5; ++i)
        GetPreloadManager().UpdatePreloading();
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

TEST_F(LoadSceneOperationTest, ActivationComesOneUpdateAfterTheUpdateThatIntegratedTheLastObject)
{
    WriteLevel(1, LevelSpec());
    LoadSceneOperation* operation = StartLoad(1, kSceneLoadAdditive);
    ASSERT_NE(operation, nullptr);
    SceneRecord* scene = operation->GetScene();
    // Starts the thread without integrating anything, then waits for it.
    GetPreloadManager().UpdatePreloadingSingleStep(0, 0);
    for (int i = 0; i < 20000 && operation->GetState() == PreloadManagerOperation::kQueued; ++i)
        Thread::Sleep(0.0005);
    ASSERT_EQ(operation->GetState(), PreloadManagerOperation::kPerformed);
    EXPECT_EQ(scene->GetLoadingState(), kSceneLoading);
    // This update integrates what the thread handed over, the last object too.
    GetPreloadManager().UpdatePreloading();
    EXPECT_EQ(scene->GetLoadingState(), kSceneLoading);
    EXPECT_FALSE(operation->IsDone());
    GetPreloadManager().UpdatePreloading();
    EXPECT_EQ(scene->GetLoadingState(), kSceneLoaded);
    EXPECT_TRUE(operation->IsDone());
    operation->Release();
}

TEST_F(LoadSceneOperationTest, ProgressReadsNineTenthsOfLoadedOverTotalWhileReading)
{
    WriteLevel(1, LevelSpec());
    BlockingOperation* blocker = NewAsyncOperation<BlockingOperation>(kMemTest);
    GetPreloadManager().AddToQueue(blocker);
    LoadSceneOperation* operation = StartLoad(1, kSceneLoadAdditive);
    ASSERT_NE(operation, nullptr);
    Seen().reading = operation;
    blocker->hold = false;
    blocker->Release();
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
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
    EXPECT_FLOAT_EQ(seen[1], 1.0f * 0.9f / 7.0f);
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    operation->Release();
}

TEST_F(LoadSceneOperationTest, ASecondManagerOfOneTypeIsReportedAndTheFirstStays)
{
    LevelSpec spec;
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
    EXPECT_FALSE(HasEvent(TakeEvents(), "levelWasLoaded Root 0"));
    WriteLevel(2, LevelSpec{{"Third"}, 1, 1, true});
    LoadSceneOperation* operation = StartLoad(2, kSceneLoadSingle);
    ASSERT_NE(operation, nullptr);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    const std::vector<std::string> events = TakeEvents();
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

TEST_F(LoadSceneOperationTest, TheSceneOwnsTheAssetsOfItsFileAndReportsItsLoadTimes)
{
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
        spec.danglingLocalID = localID;
        WriteLevel(1, spec);
        LoadSceneOperation* operation = StartLoad(1, kSceneLoadAdditive);
        ASSERT_NE(operation, nullptr);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        GameObject* root = FindGameObject("Root");
        ASSERT_NE(root, nullptr);
        const InstanceID target = root->QueryComponent<SceneProbe>()->target.GetInstanceID();
        EXPECT_EQ(FindObjectInRegistry(target), nullptr);
        SceneRecord* other = Scenes().CreateScene(0);
        EXPECT_TRUE(Scenes().UnloadScene(operation->GetScene(), true));
        Scenes().DestroyScene(other);
        operation->Release();
    }
}

}  // namespace LoadSceneOperationTestsFile
