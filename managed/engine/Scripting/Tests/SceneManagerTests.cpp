/*
 * Drives the managed scene types against a live engine scene manager that holds two scenes made
 * for each test. Load requests pass through a recording internal call, which keeps their arguments
 * and hands them to the engine's binding, while event listeners write lines of text as they run.
 * Both records live at namespace level, so set-up empties them and tear-down clears the static
 * events; otherwise one test would see another's entries. Scenes are passed as plain integer
 * handles, which lets a test build an invalid one on purpose.
 */
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Scripting/CoreScriptingBindings.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Scripting/CoreScriptingInvokers.h"
#include "Runtime/Transform/Transform.h"
#include "managed/engine/Scripting/SceneManager.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

// Must come before the include below, since a header sees just the macros defined above it.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/SceneManager.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

// This file's own names: its test program compiles as one unit.
namespace SceneManagerTestsFile
{

using ManagedGameObject = VezozEngine::GameObject;
using VezozEngine::SceneManagement::LoadSceneMode;
using VezozEngine::SceneManagement::LocalPhysicsMode;
using VezozEngine::SceneManagement::Scene;
using VezozEngine::SceneManagement::SceneManager;

namespace
{
    // What the managed side asked the engine to load; the engine's own
    // binding then runs as usual.
    struct LoadRequest
    {
        // UTF-8 copy of the managed name. A null string is stored as empty text, so the two look
        // alike here.
        std::string name;
        // Stays -1 when the scene is asked for by name.
        int32_t buildIndex;
        // First integer of the parameter block: 0 for Single, 1 for Additive.
        int32_t mode;
        // Second integer of the block: 0 when left unset, 2 for Physics3D.
        int32_t physicsMode;
        // True from the blocking LoadScene calls, false from LoadSceneAsync.
        bool mustCompleteNextFrame;
    };
    // Requests in call order, so a test can match them to its own calls by position.
    std::vector<LoadRequest> s_Loads;

    // Takes the same arguments as the binding it forwards to and returns that binding's result, so
    // the caller still gets the engine's own answer, such as null for a scene that is not in the
    // build.
    mrt::Ref<mrt::Object> RecordLoad(mrt::String* name, int32_t buildIndex, void* parameters, bool mustCompleteNextFrame)
    {
        // The block is read as two integers in a row, mode and then physics mode. An additive load
        // with 3D physics reads as 1, 2. A change to the field order of the parameter struct would
        // break this.
        const int32_t* values = static_cast<const int32_t*>(parameters);
        s_Loads.push_back({name != nullptr ? name->ToUtf8() : std::string(), buildIndex, values[0], values[1], mustCompleteNextFrame});
        return SceneManagerBindings::LoadSceneAsyncNameIndexInternal_Injected(name, buildIndex, parameters, mustCompleteNextFrame);
    }

    // One line per listener call with its arguments, for example "first 7 1", so a single
    // comparison checks order and values together.
    std::vector<std::string> s_Events;

    // Sets the handle without looking it up, so 0 gives an invalid scene and a live handle gives a
    // scene equal to the engine's.
    Scene SceneWithHandle(int32_t handle)
    {
        Scene scene;
        scene.m_Handle = handle;
        return scene;
    }

    class SceneManagement : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // Under the full name, which is looked up before the bare one the
            // engine registers, and before the first call fills the slot.
            static const bool s_Recorder = [] {
                mrt::RegisterInternalCall("VezozEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal_Injected("
                                          "System.String,System.Int32,VezozEngine.SceneManagement.LoadSceneParameters&,System.Boolean)",
                                          &RecordLoad);
                return true;
            }();
            (void)s_Recorder;
            EngineFixture::SetUp();
            // Created when absent and not destroyed in TearDown, so later tests reuse it. That is
            // why scene counts are compared with what is there and not with a fixed number.
            if (GetSceneManagerPtr() == nullptr)
                CreateSceneManager();
            // The order matters: harbour is added last, and the index test expects it at count -
            // 1.
            town = GetSceneManager().CreateScene("Assets/Town");
            harbour = GetSceneManager().CreateScene("Assets/Harbour");
            s_Loads.clear();
            s_Events.clear();
        }
        void TearDown() override
        {
            // The events are static and outlive the fixture. A listener left behind would run in
            // the next test and add to its record.
            SceneManager::sceneLoaded.Clear();
            SceneManager::sceneUnloaded.Clear();
            SceneManager::activeSceneChanged.Clear();
            // The base fixture finishes first, while both scenes still exist; then the scenes go
            // in reverse order of creation.
            EngineFixture::TearDown();
            GetSceneManager().DestroyScene(harbour);
            GetSceneManager().DestroyScene(town);
        }
        // Leaves the old scene's root list before joining the new one, so the transform is not
        // listed in two scenes. Calls made one after another give the roots in that same order.
        void MoveToScene(const mrt::Ref<ManagedGameObject>& go, RuntimeScene* scene)
        {
            Transform* t = static_cast<::GameObject*>(go->GetCachedPtr())->QueryTransform();
            RemoveTransformFromSceneRoots(*t);
            AddTransformToSceneRoots(scene, *t);
        }
        // Owned by the scene manager: obtained from CreateScene and given back through
        // DestroyScene, not deleted here.
        RuntimeScene* town = nullptr;
        RuntimeScene* harbour = nullptr;
    };

    // Runs the callable and returns the message of the expected exception type. Another type is
    // not caught and fails the test by itself.
    template<class Exception, class F>
    std::string MessageOf(F f)
    {
        try
        {
            f();
        }
        catch (const typename Exception::Throwable& e)
        {
            return mrt::ToUtf8(e.Get()->GetMessage());
        }
        // Returned as text, so a call that fails to throw shows up as a plain string mismatch.
        return "(no exception)";
    }
}

TEST_F(SceneManagement, SetActiveSceneRefusesInvalidKeptAndUnloadedScenesWithTheirMessages)
{
    // A loading scene still has a valid handle, so it gets past the first check and reaches the
    // one for scenes that are not loaded.
    harbour->SetLoadingState(RuntimeScene::kLoading);
    const int32_t kept = GetSceneManager().GetDontDestroyOnLoadScene()->GetHandle();
    // Taken before the refusals, to compare with after each one.
    const Scene before = SceneManager::GetActiveScene();
    struct Case
    {
        int32_t handle;
        const char* message;
    };
    const Case cases[] = {
        {0, "SceneManager.SetActiveScene failed; invalid scene"},
        {kept, "SceneManager.SetActiveScene failed; the internal DontDestroyOnLoad scene cannot be set active."},
        {harbour->GetHandle(), "SceneManager.SetActiveScene failed; scene 'Assets/Harbour' is not loaded and therefore cannot be set active"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(MessageOf<mrt::ArgumentException>([&] { SceneManager::SetActiveScene(SceneWithHandle(c.handle)); }), c.message);
        EXPECT_TRUE(SceneManager::GetActiveScene() == before) << "a refusal changes nothing";
    }
    // The same call with a loaded scene succeeds, so the refusals above come from the scenes and
    // not from the set-up.
    EXPECT_TRUE(SceneManager::SetActiveScene(SceneWithHandle(town->GetHandle())));
    EXPECT_EQ(SceneManager::GetActiveScene().get_handle(), town->GetHandle());
    EXPECT_EQ(mrt::ToUtf8(SceneManager::GetActiveScene().get_name()), "Assets/Town");
}

TEST_F(SceneManagement, GetSceneAtOutsideTheListRaisesIndexOutOfRangeWithTheIndex)
{
    // Other scenes may be present, so just a lower bound of two is required.
    const int32_t count = SceneManager::get_sceneCount();
    ASSERT_GE(count, 2);
    // These are the nearest values outside the valid range 0 to count - 1, one on each side.
    for (int32_t bad : {-1, count})
        EXPECT_EQ(MessageOf<mrt::IndexOutOfRangeException>([&] { SceneManager::GetSceneAt(bad); }),
                  "Scene index \"" + std::to_string(bad) + "\" is out of range.");
    EXPECT_EQ(SceneManager::GetSceneAt(count - 1).get_handle(), harbour->GetHandle());
    // The name has no slash, so it is compared with the last part of "Assets/Town", ignoring case.
    EXPECT_EQ(SceneManager::GetSceneByName(mrt::Str("TOWN")).get_handle(), town->GetHandle());
    // A failed lookup raises nothing and yields a scene with handle 0.
    EXPECT_EQ(SceneManager::GetSceneByName(mrt::Str("Nowhere")).get_handle(), 0);
}

TEST_F(SceneManagement, LoadsPassTheirModeAndPhysicsModeByNameAndReportAMissingSceneAsNull)
{
    // No load needs to succeed here: the arguments are recorded before the engine turns the name
    // down.
    SceneManager::LoadScene(mrt::Str("Missing"));
    SceneManager::LoadScene(mrt::Str("Missing"), LoadSceneMode::Additive);
    // The constructor sets the mode alone; the physics mode is assigned afterwards and must arrive
    // as the second integer.
    VezozEngine::SceneManagement::LoadSceneParameters physics(LoadSceneMode::Additive);
    physics.localPhysicsMode = LocalPhysicsMode::Physics3D;
    SceneManager::LoadScene(mrt::Str("Missing"), physics);
    const mrt::Ref<VezozEngine::AsyncOperation> single = SceneManager::LoadSceneAsync(mrt::Str("Missing"), LoadSceneMode::Single);
    const mrt::Ref<VezozEngine::AsyncOperation> additive = SceneManager::LoadSceneAsync(mrt::Str("Missing"), physics);
    EXPECT_FALSE(single) << "the build has no such scene";
    EXPECT_FALSE(additive);

    struct Expected
    {
        int32_t mode;
        int32_t physicsMode;
        bool mustCompleteNextFrame;
    };
    // One row per call above, in order. The third call, additive with 3D physics through
    // LoadScene, gives 1, 2, true; the fifth passes the same parameters asynchronously and gives
    // 1, 2, false.
    const Expected expected[] = {{0, 0, true}, {1, 0, true}, {1, 2, true}, {0, 0, false}, {1, 2, false}};
    // Has to stop the test on a mismatch, because the loop indexes the expected rows by the
    // recorded count.
    ASSERT_EQ(s_Loads.size(), std::size(expected));
    for (size_t i = 0; i < s_Loads.size(); ++i)
    {
        EXPECT_EQ(s_Loads[i].name, "Missing");
        EXPECT_EQ(s_Loads[i].buildIndex, -1) << "scenes are named, never given by index";
        EXPECT_EQ(s_Loads[i].mode, expected[i].mode) << i;
        EXPECT_EQ(s_Loads[i].physicsMode, expected[i].physicsMode) << i;
        EXPECT_EQ(s_Loads[i].mustCompleteNextFrame, expected[i].mustCompleteNextFrame) << i;
    }
    // The engine logs this itself, which shows that the recorder passed the request on.
    EXPECT_TRUE(Logged("Scene 'Missing' couldn't be loaded because it has not been added to the build settings"));
}

TEST_F(SceneManagement, RootGameObjectsGrowASmallListAndComeInRootOrder)
{
    std::vector<mrt::Ref<ManagedGameObject>> roots;
    for (const char* name : {"R0", "R1", "R2", "R3", "R4"})
    {
        roots.push_back(NewGameObject(name));
        MoveToScene(roots.back(), harbour);
    }
    const Scene scene = SceneWithHandle(harbour->GetHandle());
    EXPECT_EQ(scene.get_rootCount(), 5);
    // Put in the list beforehand to prove that old contents are dropped. It sits in town, so
    // harbour still has exactly five roots.
    mrt::Ref<ManagedGameObject> stale = NewGameObject("Stale");
    MoveToScene(stale, town);
    // Room for two, with five roots to come, so the call has to enlarge the list before filling
    // it.
    auto list = mrt::New<mrt::List<mrt::Ref<ManagedGameObject>>>(2);
    list->Add(stale);
    scene.GetRootGameObjects(list);
    EXPECT_GE(list->Capacity(), 5);
    // Stops here on a wrong count, as the loop below reads indices 0 to 4.
    ASSERT_EQ(list->Count(), 5);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ((*list)[i].Get(), roots[i].Get()) << i;

    const mrt::Ref<mrt::Array<mrt::Ref<ManagedGameObject>>> array = scene.GetRootGameObjects();
    ASSERT_EQ(array->Length(), 5);
    EXPECT_EQ((*array)[4].Get(), roots[4].Get());
    // Added so that the loop below takes the stale object out of town too; both scenes are then
    // free of these roots when TearDown destroys them.
    roots.push_back(stale);
    for (const mrt::Ref<ManagedGameObject>& go : roots)
        RemoveTransformFromSceneRoots(*static_cast<::GameObject*>(go->GetCachedPtr())->QueryTransform());
}

TEST_F(SceneManagement, RootGameObjectsOfTheDefaultSceneClearTheListThenThrow)
{
    // Starts with one entry, so that clearing can be told apart from leaving the list alone.
    auto list = mrt::New<mrt::List<mrt::Ref<ManagedGameObject>>>(1);
    list->Add(NewGameObject("Stale"));
    const Scene none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_THROW(none.GetRootGameObjects(list), mrt::ArgumentException::Throwable);
    EXPECT_EQ(list->Count(), 0) << "cleared before the check";
    // The list is touched before the scene is checked, so a null list gives a null reference error
    // even though the scene is invalid as well.
    EXPECT_THROW(none.GetRootGameObjects(nullptr), mrt::NullReferenceException::Throwable);
    EXPECT_THROW(none.GetRootGameObjects(), mrt::ArgumentException::Throwable);

    // An empty valid scene leaves the list empty without asking for roots.
    const Scene empty = SceneWithHandle(town->GetHandle());
    // The array form returns an array of length 0 here, not null.
    EXPECT_EQ(empty.GetRootGameObjects()->Length(), 0);
}

TEST_F(SceneManagement, ScenesAreEqualByHandleAndOnlyToBoxedScenes)
{
    const Scene scene = SceneWithHandle(town->GetHandle());
    EXPECT_TRUE(scene.Equals(mrt::BoxValue(SceneWithHandle(town->GetHandle()))));
    EXPECT_FALSE(scene.Equals(mrt::BoxValue(SceneWithHandle(harbour->GetHandle()))));
    // The number in the box equals the handle, so it is the boxed type that makes the result
    // false.
    EXPECT_FALSE(scene.Equals(mrt::BoxValue<int32_t>(town->GetHandle()))) << "a boxed integer is no scene";
    EXPECT_FALSE(scene.Equals(nullptr));
    EXPECT_TRUE(Scene::op_Equality(scene, SceneWithHandle(town->GetHandle())));
    EXPECT_TRUE(Scene::op_Inequality(scene, Scene()));
    EXPECT_EQ(scene.GetHashCode(), town->GetHandle());
    // Goes through the box's own Equals, the path taken by code that holds a scene as a plain
    // object.
    EXPECT_TRUE(mrt::BoxValue(scene)->Equals(mrt::BoxValue(SceneWithHandle(town->GetHandle())).Get())) << "through the box too";
}

TEST_F(SceneManagement, TheEnginesCallsReachTheListenersInTheOrderTheyWereAdded)
{
    ScriptingExceptionPtr exception;
    // The 7 and 1 are just numbers to carry through; the listeners read back the handle and mode
    // without needing a real scene.
    SceneManagerProxy::Internal_SceneLoaded(7, 1, &exception);
    EXPECT_FALSE(exception) << "no listener: nothing happens";

    SceneManager::sceneLoaded += mrt::Delegate<void(Scene, LoadSceneMode)>::FromCallable([](Scene s, LoadSceneMode m) {
        s_Events.push_back("first " + std::to_string(s.get_handle()) + " " + std::to_string((int)m));
    });
    SceneManager::sceneLoaded += mrt::Delegate<void(Scene, LoadSceneMode)>::FromCallable(
        [](Scene s, LoadSceneMode) { s_Events.push_back("second " + std::to_string(s.get_handle())); });
    SceneManager::sceneUnloaded += mrt::Delegate<void(Scene)>::FromCallable(
        [](Scene s) { s_Events.push_back("unloaded " + std::to_string(s.get_handle())); });
    SceneManager::activeSceneChanged += mrt::Delegate<void(Scene, Scene)>::FromCallable([](Scene previous, Scene next) {
        s_Events.push_back("active " + std::to_string(previous.get_handle()) + " " + std::to_string(next.get_handle()));
    });

    SceneManagerProxy::Internal_SceneLoaded(7, 1, &exception);
    SceneManagerProxy::Internal_SceneUnloaded(7, &exception);
    SceneManagerProxy::Internal_ActiveSceneChanged(3, 7, &exception);
    EXPECT_FALSE(exception);
    // Four entries for three calls, because sceneLoaded has two listeners. The call made before
    // they were added left nothing.
    EXPECT_EQ(s_Events, (std::vector<std::string>{"first 7 1", "second 7", "unloaded 7", "active 3 7"}));
}

TEST_F(SceneManagement, AThrowingListenerStopsTheLaterOnesAndReachesTheEngine)
{
    SceneManager::sceneLoaded += mrt::Delegate<void(Scene, LoadSceneMode)>::FromCallable(
        [](Scene, LoadSceneMode) { mrt::Throw<mrt::InvalidOperationException>(mrt::Str("listener failed")); });
    SceneManager::sceneLoaded += mrt::Delegate<void(Scene, LoadSceneMode)>::FromCallable(
        [](Scene, LoadSceneMode) { s_Events.push_back("later"); });
    ScriptingExceptionPtr exception;
    // The listener's exception comes back through the out parameter and does not unwind into the
    // caller.
    SceneManagerProxy::Internal_SceneLoaded(town->GetHandle(), 0, &exception);
    ASSERT_TRUE(exception);
    EXPECT_EQ(mrt::ToUtf8(exception->GetMessage()), "listener failed");
    // The second listener was added after the throwing one, so an empty record means that the
    // event stopped at the first.
    EXPECT_TRUE(s_Events.empty());
}

}  // namespace SceneManagerTestsFile
