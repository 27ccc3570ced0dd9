/*
 * Drives the scene manager directly with created scenes and checks which requests it accepts, what
 * it logs and which scene callbacks fire. The cases run on a common fixture that resets state
 * around them and supplies the event record, log capture and level files. Most follow one pattern:
 * build scenes and roots, drain the events recorded so far, make the call, then compare scene
 * counts, root ownership and the new events. Scenes may be gone after an unload or merge, so
 * handles and instance ids are copied beforehand and looked up afterwards. The last case runs a
 * real load from written files through the preload manager.
 */
#include "Runtime/SceneManager/SceneManager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/LoadSceneOperation.h"
#include "Runtime/SceneManager/Tests/SceneLoadTestSupport.h"
#include "Runtime/Transform/Transform.h"

// This file's own names: its test program compiles as one unit.
namespace SceneManagerTestsFile
{

using namespace SceneLoadTest;

namespace
{
    class SceneManagerTest : public Fixture
    {
    protected:
        RuntimeSceneManager& Scenes() { return GetSceneManager(); }
        // A null scene becomes "0", the same text the activeSceneChanged event carries when no
        // scene was active before. Real handles are never 0, so the two cannot be confused.
        static std::string Handle(const SceneRecord* scene) { return std::to_string(scene ? scene->GetHandle() : 0); }
    };
}

// The name and index together choose the message. An empty name with index 5 or 3 gets the
// build-index text, "Nowhere" with -1 gets the scene-name text, and an empty name with -1 is
// reported as an invalid request.
TEST_F(SceneManagerTest, RequestsThatCannotBeResolvedLogOneErrorAndCreateNothing)
{
    struct Case
    {
        const char* name;
        int buildIndex;
        const char* message;
    };
    const Case cases[] = {
        {"", 5,
         "Scene with build index: 5 couldn't be loaded because it has not been added to the build settings.\nTo add a scene to "
         "the build settings use the menu File->Build Settings..."},
        {"", 3,
         "Scene with build index: 3 couldn't be loaded because it has not been added to the build settings.\nTo add a scene to "
         "the build settings use the menu File->Build Settings..."},
        {"Nowhere", -1,
         "Scene 'Nowhere' couldn't be loaded because it has not been added to the build settings or the AssetBundle has not "
         "been loaded.\nTo add a scene to the build settings use the menu File->Build Settings..."},
        {"", -1, "Cannot load scene: Invalid scene name (empty string) and invalid build index -1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // Declared inside the loop so that the entries start empty for each case; otherwise the
        // check for exactly one entry would fail from the second case on.
        LogCapture log;
        EXPECT_EQ(Scenes().LoadSceneAsyncByNameOrIndex(c.name, c.buildIndex, LoadSceneParameters(), false), nullptr);
        EXPECT_EQ(log.Count(c.message), 1);
        EXPECT_EQ(log.entries.size(), 1u);
        // A refused request must leave neither a listed scene nor one counted as loading, since a
        // leftover would also disturb the cases that follow.
        EXPECT_EQ(Scenes().GetSceneCount(), 0u);
        EXPECT_EQ(Scenes().GetLoadingSceneCount(), 0u);
    }
}

TEST_F(SceneManagerTest, RequestsResolveByNamePathAndIndexAgainstTheBuildSettings)
{
    SceneLoadInfo info;
    // The short name and the full path must lead to the same build entry. Its position gives the
    // file names: index 1 yields "level1" and "sharedassets1.assets".
    for (const char* name : {"Second", "Assets/Scenes/Second.vezoz"})
    {
        ASSERT_TRUE(Scenes().GetSceneLoadInfo(name, -1, info)) << name;
        EXPECT_EQ(info.buildIndex, 1);
        EXPECT_EQ(info.scenePath, "Assets/Scenes/Second.vezoz");
        EXPECT_EQ(info.levelFile, "level1");
        EXPECT_EQ(info.sharedAssetsFile, "sharedassets1.assets");
    }
    // With an empty name the index alone decides, and the path is filled in from the build
    // settings: index 2 gives "Assets/Scenes/Third.vezoz".
    ASSERT_TRUE(Scenes().GetSceneLoadInfo("", 2, info));
    EXPECT_EQ(info.levelFile, "level2");
    EXPECT_EQ(info.scenePath, "Assets/Scenes/Third.vezoz");
    // Negative indices other than -1 are also rejected when there is no name to fall back on.
    EXPECT_FALSE(Scenes().GetSceneLoadInfo("", -7, info));
}

TEST_F(SceneManagerTest, TheOnlyLoadedSceneIsNotUnloadedALoadingSceneIsRefusedSilently)
{
    SceneRecord* first = Scenes().CreateScene(0);
    ASSERT_TRUE(Scenes().SetActiveScene(first));
    {
        LogCapture log;
        EXPECT_FALSE(Scenes().UnloadScene(first, false));
        // The message shows build index -1 because the scene came from CreateScene and has no
        // build settings entry.
        EXPECT_EQ(log.Count("Unloading the last loaded scene (build index: -1), is not supported. Please use "
                            "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene."),
                  1);
        EXPECT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].type, kLogTypeWarning);
    }
    SceneRecord* second = Scenes().CreateScene(0);
    // While it is loading, the second scene is refused without a log entry, unlike the last loaded
    // scene above, which gets a warning.
    second->SetLoadingState(kSceneLoading);
    {
        LogCapture log;
        EXPECT_FALSE(Scenes().UnloadScene(second, false));
        EXPECT_TRUE(log.entries.empty());
    }
    // With another loaded scene the active one may go; the other takes over.
    second->SetLoadingState(kSceneLoaded);
    // Taken before the unload because the record must not be touched afterwards; the checks below
    // go through the number instead.
    const int firstHandle = first->GetHandle();
    GameObject* root = CreateGameObjectWithComponents("Doomed", "Transform", nullptr);
    Transform* transform = root->QueryTransform();
    // The transform leaves its present root list before joining the one of the chosen scene, so it
    // is listed in a single scene whichever one it was created in.
    RemoveTransformFromSceneRoots(*transform);
    AddTransformToSceneRoots(first, *transform);
    const InstanceID rootID = root->GetInstanceID();
    // The result is dropped on purpose: this clears the event from activating the first scene, so
    // the checks below see what the unload caused.
    TakeEvents();
    EXPECT_TRUE(Scenes().UnloadScene(first, true));
    EXPECT_EQ(Scenes().GetSceneCount(), 1u);
    EXPECT_EQ(Scenes().GetSceneByHandle(firstHandle), nullptr);
    EXPECT_EQ(Scenes().GetActiveScene(), second);
    EXPECT_EQ(FindObjectInRegistry(rootID), nullptr) << "the scene's roots are destroyed";
    const std::vector<std::string> events = TakeEvents();
    EXPECT_TRUE(HasEvent(events, "activeSceneChanged " + std::to_string(firstHandle) + " " + Handle(second)));
    EXPECT_TRUE(HasEvent(events, "sceneUnloaded " + std::to_string(firstHandle)));
    // A scene the manager does not list cannot be unloaded.
    EXPECT_FALSE(Scenes().CanUnloadScene(Scenes().GetDontDestroyOnLoadScene()));
}

TEST_F(SceneManagerTest, DontDestroyOnLoadMovesRootsOnlyAndIgnoresObjectsOutsideScenes)
{
    SceneRecord* scene = Scenes().CreateScene(0);
    Scenes().SetActiveScene(scene);
    GameObject* root = CreateGameObjectWithComponents("Keeper", "Transform", "SceneProbe", nullptr);
    GameObject* child = CreateGameObjectWithComponents("KeeperChild", "Transform", nullptr);
    // Parenting makes the child a non-root, which is what the refusals below depend on. Both
    // objects start in the active scene, as the next check confirms.
    child->QueryTransform()->SetParent(root->QueryTransform());
    ASSERT_EQ(root->QueryTransform()->GetScene(), scene);
    SceneRecord* kept = Scenes().GetDontDestroyOnLoadScene();

    // The child's game object and its transform are tried in turn, as either may be passed in. A
    // refusal logs one error and leaves the root where it was.
    for (Object* object : {static_cast<Object*>(child), static_cast<Object*>(child->QueryTransform())})
    {
        LogCapture log;
        EXPECT_FALSE(Scenes().DontDestroyOnLoad(*object));
        EXPECT_EQ(log.Count("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects."), 1);
        EXPECT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(root->QueryTransform()->GetScene(), scene);
    }
    {
        // An asset belongs to no game object, so the call returns false but logs nothing, in
        // contrast to the error for a child object.
        SceneTestAsset* asset = CreateObjectOfType<SceneTestAsset>();
        LogCapture log;
        EXPECT_FALSE(Scenes().DontDestroyOnLoad(*asset));
        EXPECT_TRUE(log.entries.empty());
        DestroySingleObject(asset);
    }
    // A component of the root moves the whole root; a second call is a no-op.
    EXPECT_TRUE(Scenes().DontDestroyOnLoad(*root->QueryComponent<SceneProbe>()));
    EXPECT_EQ(root->QueryTransform()->GetScene(), kept);
    EXPECT_EQ(child->QueryTransform()->GetScene(), kept);
    EXPECT_EQ(scene->GetRootCount(), 0u);
    // The repeated call still reports success, and the root count staying at 1 shows that the root
    // was not listed twice.
    EXPECT_TRUE(Scenes().DontDestroyOnLoad(*root));
    EXPECT_EQ(kept->GetRootCount(), 1u);
    // The kept scene can be found by handle although walking the scene list by index never reaches
    // it. Code that iterates over scenes therefore does not see kept objects.
    EXPECT_EQ(Scenes().GetSceneByHandle(kept->GetHandle()), kept);
    for (size_t i = 0; i < Scenes().GetSceneCount(); ++i)
        EXPECT_NE(Scenes().GetSceneAt(i), kept) << "the kept scene is never counted";

    dynamic_array<InstanceID> referenced(kMemTempAlloc);
    // The collected references must cover the hierarchy below a kept root, not just the root: the
    // child and its transform are expected as well.
    Scenes().CollectDontDestroyOnLoadReferences(referenced);
    for (Object* object : {static_cast<Object*>(root), static_cast<Object*>(child), static_cast<Object*>(child->QueryTransform())})
        EXPECT_NE(std::find(referenced.begin(), referenced.end(), object->GetInstanceID()), referenced.end());
}

TEST_F(SceneManagerTest, ActivatingASceneInstallsItsLevelManagersAndTellsManagedCode)
{
    SceneRecord* first = Scenes().CreateScene(0);
    SceneRecord* second = Scenes().CreateScene(0);
    // The render and lightmap settings are registered in this program; the other two stay absent.
    for (SceneRecord* scene : {first, second})
    {
        Object* settings = Scenes().GetLevelGameManager(*scene, kSceneRenderSettings);
        ASSERT_NE(settings, nullptr);
        EXPECT_TRUE(settings->Is<RenderSettings>());
        EXPECT_STREQ(settings->GetName(), "RenderSettings");
        Object* lightmaps = Scenes().GetLevelGameManager(*scene, kSceneLightmapSettings);
        ASSERT_NE(lightmaps, nullptr);
        EXPECT_STREQ(lightmaps->GetName(), "LightmapSettings");
        // An id of 0 means the scene has no manager of that kind.
        EXPECT_EQ(scene->GetLevelGameManagerID(kSceneOcclusionCullingSettings), 0);
        EXPECT_EQ(scene->GetLevelGameManagerID(kSceneNavMeshSettings), 0);
    }
    TakeEvents();
    // Creating scenes does not activate one; that takes an explicit SetActiveScene.
    EXPECT_EQ(Scenes().GetActiveScene(), nullptr);
    ASSERT_TRUE(Scenes().SetActiveScene(first));
    // The global slot follows the active scene, so after each switch it must hold that scene's own
    // settings object.
    EXPECT_EQ(GetManagerFromSlotOrNull(kRenderSettingsSlot), Scenes().GetLevelGameManager(*first, kSceneRenderSettings));
    ASSERT_TRUE(Scenes().SetActiveScene(second));
    EXPECT_EQ(GetManagerFromSlotOrNull(kRenderSettingsSlot), Scenes().GetLevelGameManager(*second, kSceneRenderSettings));
    EXPECT_FALSE(Scenes().SetActiveScene(second)) << "already active";
    first->SetLoadingState(kSceneLoading);
    EXPECT_FALSE(Scenes().SetActiveScene(first)) << "not loaded";
    first->SetLoadingState(kSceneLoaded);
    // Comparing the full list also proves that the two refused activations sent nothing. The first
    // event has 0 as the previous scene because none was active.
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"activeSceneChanged 0 " + Handle(first),
                                                      "activeSceneChanged " + Handle(first) + " " + Handle(second)}));

    // The collector keeps every scene's level managers.
    dynamic_array<InstanceID> roots(kMemTempAlloc);
    Scenes().CollectLevelManagerRoots(roots);
    // Two scenes with two registered managers each give 2 * 2 = 4, so neither the absent managers
    // nor the kept scene add an entry.
    EXPECT_EQ(roots.size(), 4u);
    // Handles come from the runtime instance-id counter: negative, even, never 0.
    for (SceneRecord* scene : {first, second, Scenes().GetDontDestroyOnLoadScene()})
    {
        EXPECT_LT(scene->GetHandle(), 0);
        // The remainder keeps the sign of the dividend, so an even negative handle gives 0 (-6 %
        // 2) and an odd one gives -1 (-7 % 2).
        EXPECT_EQ(scene->GetHandle() % 2, 0);
    }
}

TEST_F(SceneManagerTest, ASingleLoadDropsEveryLoadedSceneButKeepsTheLoadingOnes)
{
    SceneRecord* old = Scenes().CreateScene(0);
    Scenes().SetActiveScene(old);
    SceneRecord* loading = Scenes().CreateScene(0);
    loading->SetLoadingState(kSceneLoading);
    GameObject* root = CreateGameObjectWithComponents("OldRoot", "Transform", nullptr);
    Transform* transform = root->QueryTransform();
    RemoveTransformFromSceneRoots(*transform);
    AddTransformToSceneRoots(old, *transform);
    const int oldHandle = old->GetHandle();
    TakeEvents();
    // Unlike UnloadScene, this may remove the last loaded scene, and it leaves no active scene
    // behind. The roots are detached rather than destroyed, which is why the transform can still
    // be read below and the root is destroyed at the end.
    Scenes().UnloadAllScenesForSingleLoad();
    EXPECT_EQ(Scenes().GetSceneCount(), 1u);
    EXPECT_EQ(Scenes().GetSceneAt(0), loading);
    EXPECT_EQ(Scenes().GetActiveScene(), nullptr);
    EXPECT_EQ(transform->GetScene(), nullptr) << "the old roots are detached";
    EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"sceneUnloaded " + std::to_string(oldHandle)}));
    // The integrating scene stands in while no scene is active.
    Scenes().PushIntegratingScene(loading);
    EXPECT_EQ(Scenes().GetActiveScene(), loading);
    // After the load is finished the scene is loaded and still returned as active, without a
    // separate SetActiveScene call.
    Scenes().FinishSceneLoad(loading, kSceneLoadSingle);
    EXPECT_EQ(Scenes().GetActiveScene(), loading);
    EXPECT_TRUE(loading->IsLoaded());
    DestroyObjectHighLevel(root, true);
}

TEST_F(SceneManagerTest, AnAcceptedQuitUnloadsEverySceneButTheKeptOne)
{
    SceneRecord* first = Scenes().CreateScene(0);
    SceneRecord* second = Scenes().CreateScene(0);
    // The second scene is active while the doomed root goes into the first, so the quit is checked
    // on an active and an inactive scene.
    Scenes().SetActiveScene(second);
    GameObject* root = CreateGameObjectWithComponents("QuitRoot", "Transform", nullptr);
    Transform* transform = root->QueryTransform();
    RemoveTransformFromSceneRoots(*transform);
    AddTransformToSceneRoots(first, *transform);
    const InstanceID rootID = root->GetInstanceID();
    GameObject* kept = CreateGameObjectWithComponents("QuitKept", "Transform", nullptr);
    // The object was created in the active scene, so it has to be moved to the kept scene before
    // the quit to survive it.
    ASSERT_TRUE(Scenes().DontDestroyOnLoad(*kept));
    const std::string firstHandle = Handle(first), secondHandle = Handle(second);
    TakeEvents();

    ISceneUnloading* unloading = GetSceneUnloading();
    ASSERT_NE(unloading, nullptr) << "the player's quit reaches the scene manager";
    unloading->UnloadAllScenes();
    // The rule that the last loaded scene cannot be unloaded does not hold here: the count goes
    // down to zero.
    EXPECT_EQ(Scenes().GetSceneCount(), 0u);
    EXPECT_EQ(Scenes().GetActiveScene(), nullptr);
    EXPECT_EQ(FindObjectInRegistry(rootID), nullptr) << "the scenes' roots are destroyed";
    EXPECT_EQ(kept->QueryTransform()->GetScene(), Scenes().GetDontDestroyOnLoadScene());
    const std::vector<std::string> events = TakeEvents();
    EXPECT_NE(std::find(events.begin(), events.end(), "sceneUnloaded " + firstHandle), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "sceneUnloaded " + secondHandle), events.end());
    DestroyObjectHighLevel(kept, true);
}

TEST_F(SceneManagerTest, MergingMovesEveryRootToTheDestinationAndUnloadsTheSource)
{
    SceneRecord* source = Scenes().CreateScene(0);
    SceneRecord* destination = Scenes().CreateScene(0);
    Scenes().SetActiveScene(destination);
    std::vector<Transform*> moved;
    for (const char* name : {"A", "B"})
    {
        GameObject* root = CreateGameObjectWithComponents(name, "Transform", nullptr);
        // New roots land in the active scene, here the destination. Without moving them to the
        // source first, the merge would have nothing to move and the final root count would prove
        // nothing.
        RemoveTransformFromSceneRoots(*root->QueryTransform());
        AddTransformToSceneRoots(source, *root->QueryTransform());
        moved.push_back(root->QueryTransform());
    }
    const int sourceHandle = source->GetHandle();
    // Merging a scene into itself must return early, since the normal path ends by unloading the
    // source and would take its own roots with it.
    Scenes().MergeScenes(source, source);
    EXPECT_EQ(source->GetRootCount(), 2u) << "merging a scene into itself does nothing";
    Scenes().MergeScenes(source, destination);
    EXPECT_EQ(Scenes().GetSceneByHandle(sourceHandle), nullptr);
    EXPECT_EQ(destination->GetRootCount(), 2u);
    for (Transform* t : moved)
        EXPECT_EQ(t->GetScene(), destination);
}

TEST_F(SceneManagerTest, AScenePathSetsTheNameAndPathQueriesFindIt)
{
    SceneRecord* scene = nullptr;
    SceneLoadParameters parameters;
    parameters.mode = kSceneLoadAdditive;
    // The level files have to exist before the load starts, because the operation reads them.
    WriteLevel(1, LevelSpec());
    LoadSceneOperation* operation =
        Scenes().StartSceneLoad("Assets/Scenes/Second.vezoz", "level1", "sharedassets1.assets", 1, parameters, &scene);
    ASSERT_NE(operation, nullptr);
    // The name is the last part of the path without its extension, and it is already set while the
    // scene is still loading.
    EXPECT_STREQ(scene->GetName(), "Second");
    EXPECT_EQ(scene->GetSharedAssetsPath(), "sharedassets1.assets");
    EXPECT_EQ(scene->GetLoadingState(), kSceneLoading);
    // The mask has just the top bit, bit 63, set.
    EXPECT_EQ(scene->GetSceneCullingMask(), 0x8000000000000000ull);
    // Lookup ignores case and accepts the bare name or the full path, with or without the
    // extension. A partial path such as "Scenes/Second" does not match.
    for (const char* query : {"second", "Assets/Scenes/Second.vezoz", "assets/scenes/second"})
        EXPECT_EQ(Scenes().GetSceneByName(query), scene) << query;
    EXPECT_EQ(Scenes().GetSceneByName("Scenes/Second"), nullptr);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    // Gives up the caller's reference to the operation once the wait has finished; the pointer is
    // not used after this.
    operation->Release();
    EXPECT_TRUE(scene->IsLoaded());
    EXPECT_EQ(scene->GetReferenceCount(), 1) << "only the scene list holds it after the load";
}

}  // namespace SceneManagerTestsFile
