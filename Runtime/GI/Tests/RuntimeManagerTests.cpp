/*
 * Drives the realtime GI manager through whole updates against a fixture scene and compares solve
 * counts, posted commands, queues and log lines before and after. The usual path is to build a
 * GISceneFixture, put a ManagerFixture beside it, call UpdateForLoadedScene or LoadScene so that
 * an update manager exists, and then call Update. The two queue tests replace parts of the update
 * through hooks; those are plain functions, so they share their results with the tests through
 * file-level statics, which a test sets or clears before it relies on them. Further tests cover
 * scene data paths, worker threads and the rebuild after a changed lightmaps mode.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/IAssetBundle.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/GI/Tests/RuntimeManagerTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Argv.h"

using namespace gitest;

namespace
{
// The worker threads write to the console too, so the record is locked.
std::mutex s_ConsoleMutex;
std::vector<std::string> s_ConsoleLines;

// Formats before taking the lock, so threads that print together wait just for the push. A text
// longer than 511 characters is cut to fit the buffer, and the line is kept with its newline if it
// has one.
bool RecordConsole(int, const char* format, va_list args)
{
    char text[512];
    std::vsnprintf(text, sizeof(text), format, args);
    std::lock_guard<std::mutex> lock(s_ConsoleMutex);
    s_ConsoleLines.push_back(text);
    return false;
}

// Compares whole lines, so the caller must pass the exact text including the trailing "\n"; a part
// of a line counts as no match.
int CountConsoleLines(const std::string& line)
{
    std::lock_guard<std::mutex> lock(s_ConsoleMutex);
    int n = 0;
    for (const std::string& l : s_ConsoleLines)
        n += l == line;
    return n;
}

// Puts the switch on the command line for the length of a block. The destructor parses a bare
// command line and does not bring back earlier arguments, so code after the block runs with none.
struct NoGraphicsSwitch
{
    NoGraphicsSwitch()
    {
        const char* withSwitch[] = {"player", "-nographics"};
        ParseCommandLine(2, withSwitch);
    }
    ~NoGraphicsSwitch()
    {
        const char* none[] = {"player"};
        ParseCommandLine(1, none);
    }
};
} // namespace

TEST(EnlightenRuntimeManager, UpdatesChangeNothingWithoutRealtimeLightmapsGraphicsOrAnUpdateManager)
{
    GISceneFixture scene({});
    ManagerFixture manager;
    manager->Update();
    EXPECT_EQ(manager->GetUpdateManagerIfExists(), nullptr) << "an update builds nothing";
    EXPECT_EQ(manager->GetSolveCount(), 0);

    manager->UpdateForLoadedScene(1);
    ASSERT_NE(manager->GetUpdateManagerIfExists(), nullptr) << "the first resynchronisation builds it";
    // The baselines are taken after the build, because building the update manager posts commands
    // of its own.
    const int64_t posted = manager.Posted();
    const int32_t solves = manager.Worker().GetSolveCount();
    scene.settings->GetGISettings().m_EnableRealtimeLightmaps = false;
    manager->Update();
    // Turned on again before the next check, so that each of the two idle updates has a single
    // cause: first the setting, then the missing graphics.
    scene.settings->GetGISettings().m_EnableRealtimeLightmaps = true;
    {
        NoGraphicsSwitch noGraphics;
        manager->Update();
    }
    EXPECT_EQ(manager.Posted(), posted) << "no command reached the kit";
    EXPECT_EQ(manager.Worker().GetSolveCount(), solves);
    // The counterpart to the idle updates: with both obstacles gone the same call solves once
    // more, so the equal counts above came from the obstacles and not from a manager with nothing
    // to do.
    manager->Update();
    EXPECT_EQ(manager.Worker().GetSolveCount(), solves + 1);
}

TEST(EnlightenRuntimeManager, UpdateToCompletionWithoutSystemsStepsOncePerUpdate)
{
    GISceneFixture scene({});
    ManagerFixture manager;
    manager->UpdateForLoadedScene(1);
    manager->SetUpdateToCompletion(true);
    // Updating to completion could repeat the solve until every system is done. With no systems
    // there is nothing to wait for, so one update must be one step: after three updates both the
    // worker's count and the manager's are 3.
    for (int i = 1; i <= 3; ++i)
    {
        manager->Update();
        EXPECT_EQ(manager.Worker().GetSolveCount(), i);
        EXPECT_EQ(manager->GetSolveCount(), i);
    }
}

TEST(EnlightenRuntimeManager, AForcedEnvironmentUpdateGoesToTheKitThoughNothingChanged)
{
    GISceneFixture scene({});
    ManagerFixture manager;
    manager->UpdateForLoadedScene(1);
    int64_t before = manager.Posted();
    ASSERT_TRUE(manager->SetEnvironmentData(UniformEnvironment(0.25f, 0.25f, 0.25f)));
    EXPECT_EQ(manager.Posted() - before, 2) << "sent at once, with a refresh of the systems";

    before = manager.Posted();
    manager->Update();
    // What an ordinary update posts is measured rather than assumed, so the forced one can be
    // stated as that amount plus two.
    const int64_t unchanged = manager.Posted() - before;
    manager->ForceEnvironmentUpdate();
    // Read again after the force call, so the difference holds just what the update itself posts.
    before = manager.Posted();
    manager->Update();
    EXPECT_EQ(manager.Posted() - before, unchanged + 2) << "the scene has no environment: removed, refreshed";
}

namespace
{
// Refreshes made in the current update; the test sets it to zero before each one.
int s_Refreshes = 0;
// Keeps counting for as long as the process runs. The keys start at 100001, far from the 5000 to
// 5099 the test queues, so a new system never coincides with a waiting one.
uint64_t s_NewSystems = 0;
bool s_BacklogRegrows = false;
// Each refresh takes 3 ms of the stepped clock; a regrowing backlog puts a
// new system behind every one refreshed.
void SlowRefresh(EnlightenRuntimeManager& manager, const Hash128&)
{
    // Moving the clock is what uses up the budget: after three refreshes it has advanced 9 ms,
    // which passes the 8 ms allowed, so a fourth does not start.
    SteppedClockMs() += 3.0;
    ++s_Refreshes;
    if (s_BacklogRegrows)
        manager.GetMaterialUpdateQueue().Insert(Key(100000 + ++s_NewSystems));
}
} // namespace

TEST(EnlightenRuntimeManager, AMaterialBacklogDelaysTheSolverAtMostFourFramesUnlessItShrinks)
{
    GISceneFixture scene({});
    scene.settings->GetGISettings().m_UpdateTimeBudgetMs = 8;
    struct Case
    {
        bool regrows;
        int updates;
        int expectedSolves;
    };
    // With regrowth each update takes three entries off and adds three, so the backlog stays at
    // 100 and the solver gets its turn in updates 5 and 10. Without it the backlog falls by three
    // each time and still holds 100 - 20 * 3 = 40 entries at the end, so the solver is held back
    // throughout. An update count large enough to empty the queue would break that second
    // expectation.
    for (const Case& c : {Case{true, 10, 2}, Case{false, 20, 0}})
    {
        // A new manager for each case, so neither the queue nor the count of delayed frames
        // carries over.
        ManagerFixture manager;
        manager->UpdateForLoadedScene(1);
        // Starting from the default hooks leaves every step that is not replaced here working as
        // usual.
        EnlightenRuntimeManager::UpdateHooks hooks = EnlightenRuntimeManager::GetDefaultUpdateHooks();
        hooks.now = &ReadSteppedClock;
        hooks.refreshMaterial = &SlowRefresh;
        manager->SetUpdateHooks(hooks);
        s_BacklogRegrows = c.regrows;
        for (int i = 0; i < 100; ++i)
            manager->GetMaterialUpdateQueue().Insert(Key(5000 + uint64_t(i)));
        std::vector<int> solvedAt;
        for (int update = 1; update <= c.updates; ++update)
        {
            s_Refreshes = 0;
            const int64_t before = manager->GetSolveCount();
            manager->Update();
            EXPECT_EQ(s_Refreshes, 3) << "three refreshes fill the budget of 8 ms";
            if (manager->GetSolveCount() > before)
                solvedAt.push_back(update);
        }
        EXPECT_EQ(int(solvedAt.size()), c.expectedSolves) << (c.regrows ? "a standing backlog" : "a shrinking backlog");
        if (c.regrows)
        {
            EXPECT_EQ(solvedAt, (std::vector<int>{5, 10})) << "four updates without a solve, then one";
        }
    }
}

namespace
{
std::vector<Hash128> s_Applied;
// Notes each attempt in order, the refused one included, and refuses Key(2) every time it is
// offered.
bool ApplyAllButTwo(EnlightenRuntimeManager&, const Hash128& system)
{
    s_Applied.push_back(system);
    return !(system == Key(2));
}
} // namespace

TEST(EnlightenRuntimeManager, AnAlbedoTheKitRefusesMovesBehindTheOthersWithOneErrorPerUpdate)
{
    GISceneFixture scene({});
    ManagerFixture manager;
    manager->UpdateForLoadedScene(1);
    EnlightenRuntimeManager::UpdateHooks hooks = EnlightenRuntimeManager::GetDefaultUpdateHooks();
    // ApplyAllButTwo does not advance the stepped clock, so time spent in it cannot end the update
    // before all three albedos were tried.
    hooks.now = &ReadSteppedClock;
    hooks.applyAlbedo = &ApplyAllButTwo;
    manager->SetUpdateHooks(hooks);
    for (uint64_t id : {1, 2, 3})
        manager->GetAlbedoApplyQueue().Insert(Key(id));

    LogRecorder log;
    s_Applied.clear();
    manager->Update();
    EXPECT_EQ(log.Count("Failed to issue albedo update."), 1);
    // Key(2) appears once, so a refused entry is not tried again within the same update although
    // it is back in the queue.
    EXPECT_EQ(s_Applied, (std::vector<Hash128>{Key(1), Key(2), Key(3)})) << "the others are still sent";
    ASSERT_EQ(manager->GetAlbedoApplyQueue().size(), 1u);
    EXPECT_EQ(manager->GetAlbedoApplyQueue()[0], Key(2));
    // Two albedos were accepted, yet the counter reads 1, so it does not count systems.
    EXPECT_EQ(manager->GetAlbedoUpdateCount(), 1);

    s_Applied.clear();
    manager->Update();
    EXPECT_EQ(log.Count("Failed to issue albedo update."), 2) << "tried again in the next update";
    EXPECT_EQ(s_Applied, (std::vector<Hash128>{Key(2)}));
}

TEST(EnlightenRuntimeManager, OutputIsReadyWithoutSystemsAndOnceTheFirstSolveWasUploaded)
{
    ManagerFixture manager;
    EXPECT_TRUE(manager->IsOutputReady()) << "no systems";

    GISceneFixture scene({SystemFixture{Key(10), Key(20)}});
    scene.WriteFiles();
    manager.LoadScene(scene);
    ASSERT_EQ(manager->GetSystemCount(), 1u);
    EXPECT_FALSE(manager->IsOutputReady()) << "before the first solve";
    manager->Update();
    EXPECT_TRUE(manager->IsOutputReady());

    // In lightmaps mode 0 the directionality texture does not count.
    AtlasTextureEntry* entry = manager->FindAtlasEntry(Key(900));
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(manager->GetLightmapsModeBuiltFor(), 0);
    entry->m_Changed[1].store(true);
    EXPECT_TRUE(manager->IsOutputReady());
    // Cleared before the other flag is set, so the failed check below can come from the irradiance
    // texture alone.
    entry->m_Changed[1].store(false);
    entry->m_Changed[0].store(true);
    EXPECT_FALSE(manager->IsOutputReady()) << "a changed irradiance texture not uploaded yet";
    entry->m_Changed[0].store(false);
}

TEST(EnlightenRuntimeManager, GIDataPathsComeFromTheSceneFolderAndStayInsideTheDataFolders)
{
    struct Case
    {
        const char* scene;
        bool accepted;
        const char* path;
    };
    // The file name loses its extension and moves into a GI folder beside it. A dot in a folder
    // name, as in Scenes.v2, is not taken for an extension. A ".." is refused when it is a whole
    // path component, while "..hidden" merely begins with dots and passes.
    const Case cases[] = {
        {"Assets/Scenes/Main.vezoz", true, "Assets/Scenes/GI/Main"},
        {"Main.vezoz", true, "GI/Main"},
        {"Assets/Scenes.v2/Main", true, "Assets/Scenes.v2/GI/Main"},
        {"Assets/../../etc/Main.vezoz", false, "unchanged"},
        {"..", false, "unchanged"},
        {"Assets/..hidden/Main.vezoz", true, "Assets/..hidden/GI/Main"},
    };
    LogRecorder log;
    for (const Case& c : cases)
    {
        // Filled beforehand so the test can see that a refusal leaves the caller's string alone.
        core::string out = "unchanged";
        EXPECT_EQ(EnlightenRuntimeManager::MakeGIDataPathFromScenePath(c.scene, out), c.accepted) << c.scene;
        EXPECT_STREQ(out.c_str(), c.path) << c.scene;
    }
    EXPECT_EQ(log.messages.size(), 2u) << "each refusal is reported";
}

TEST(EnlightenRuntimeManager, ASceneInTheBuildSettingsTakesItsPathFromThem)
{
    ManagerFixture manager;
    // The slot is shared by the whole process, so its former content is kept and put back at the
    // end, before the object made here is destroyed.
    Object* previousBuild = GetManagerFromSlotOrNull(kBuildSettingsSlot);
    BuildSettings* build = CreateObjectOfType<BuildSettings>(kMemManager);
    SetManagerInSlot(kBuildSettingsSlot, build);
    dynamic_array<core::string> scenes;
    scenes.push_back(core::string("Assets/Levels/Office.vezoz"));
    build->SetScenes(scenes);
    RuntimeSceneManager& manager2 = GetSceneManager();
    SceneRecord* scene = manager2.CreateScene("Copy");
    ASSERT_NE(scene, nullptr);
    scene->SetPath("Assets/Elsewhere/Copy.vezoz");

    core::string path;
    manager->GetSceneGIDataPath(scene->GetHandle(), path);
    EXPECT_STREQ(path.c_str(), "Assets/Elsewhere/GI/Copy") << "not in the build: its own path";
    // Index 0 selects the first path of the build list, which now wins over the scene's own path.
    scene->SetBuildIndex(0);
    manager->GetSceneGIDataPath(scene->GetHandle(), path);
    EXPECT_STREQ(path.c_str(), "Assets/Levels/GI/Office");

    // Outside the build, a loaded bundle that holds the scene names its path.
    struct BonusBundles final : public IAssetBundle
    {
        const char* GetArchivePathPrefix() override { return "archive:/"; }
        // Knows one scene name. For others it returns false and leaves the outputs unwritten, and
        // the path lookup then falls back to the scene's own path.
        bool GetStreamedSceneFiles(const core::string& name, core::string& scenePath, core::string& sceneFile, core::string& shared) override
        {
            if (name != "Bonus.vezoz")
                return false;
            scenePath = "Assets/Bundled/Bonus.vezoz";
            sceneFile = "archive:/CAB-bonus/BuildPlayer-Bonus";
            shared = sceneFile + ".sharedAssets";
            return true;
        }
        void CollectDependencies(const StringVector&, dynamic_array<int32_t>&, int) override {}
        void CollectLoadedBundleObjects(dynamic_array<int32_t>&) override {}
        bool IsAssetBundleType(const RuntimeTypeRecord*) override { return false; }
        bool CollectPreloadDataForPath(Object*, const core::string&, dynamic_array<int32_t>&) override { return false; }
    } bundles;
    IAssetBundle* previousBundles = GetIAssetBundle();
    SetIAssetBundle(&bundles);
    // Takes the scene out of the build list again; otherwise the list would answer before the
    // bundles are asked.
    scene->SetBuildIndex(-1);
    scene->SetPath("Bonus.vezoz");
    manager->GetSceneGIDataPath(scene->GetHandle(), path);
    EXPECT_STREQ(path.c_str(), "Assets/Bundled/GI/Bonus");
    scene->SetPath("Assets/Elsewhere/Copy.vezoz");
    manager->GetSceneGIDataPath(scene->GetHandle(), path);
    EXPECT_STREQ(path.c_str(), "Assets/Elsewhere/GI/Copy") << "a scene the bundles do not hold keeps its own path";
    // The bundle object is a local, so the global pointer must stop referring to it before the
    // test returns.
    SetIAssetBundle(previousBundles);

    core::string untouched = "kept";
    manager->GetSceneGIDataPath(-12345, untouched);
    EXPECT_STREQ(untouched.c_str(), "kept") << "no such scene";
    manager2.DestroyScene(scene);
    SetManagerInSlot(kBuildSettingsSlot, previousBuild);
    DestroySingleObject(build);
}

TEST(HLRTManager, WorkerThreadsFollowTheProcessorsAndTheTierShare)
{
    struct Case
    {
        int32_t processors;
        int32_t usage;
        int32_t threads;
    };
    // The count is processors times usage over 100, rounded down and held between 1 and the number
    // of processors: 6 at 25 percent is 1.5 and gives 1, 8 at 30 is 2.4 and gives 2, 6 at 150
    // would be 9 and gives 6. Zero and negative shares still give one thread.
    const Case cases[] = {{6, 25, 1}, {6, 50, 3}, {6, 100, 6}, {6, 0, 1}, {6, -20, 1}, {1, 100, 1}, {6, 150, 6}, {8, 30, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(ComputeEnlightenWorkerThreadCount(c.processors, c.usage), c.threads) << c.processors << " x " << c.usage;
}

TEST(HLRTManager, TheBuildStartsNamedWorkerThreadsThatRunTheSolve)
{
    ScopedRealtimeGIUsage usage(50);

    GISceneFixture scene({SystemFixture{Key(10), Key(20)}, SystemFixture{Key(11), Key(21), 8, 8, 0, 8, 0}});
    scene.WriteFiles();
    {
        std::lock_guard<std::mutex> lock(s_ConsoleMutex);
        s_ConsoleLines.clear();
    }
    // Installed before the manager exists, since the awaited line is printed while it is set up
    // and loads the scene, and removed straight after so later output is not recorded.
    SetLogOutputHook(&RecordConsole);
    {
        // Six processors at the 50 percent set above give the three threads expected below.
        ManagerFixture manager(true, 6);
        manager.LoadScene(scene);
        SetLogOutputHook(nullptr);
        EXPECT_EQ(manager->GetWorkerThreadCount(), 3);
        EXPECT_EQ(CountConsoleLines("Setting up 3 worker threads for Enlighten.\n"), 1);

        const Enlighten::UpdateManagerProperties& properties = manager->GetUpdateManager()->GetProperties();
        // The cast relies on the manager having put an HLRTThreadGroup here; the null check that
        // follows cannot detect another type.
        HLRTThreadGroup* group = static_cast<HLRTThreadGroup*>(properties.m_ThreadGroup);
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->GetThreads().size(), 3u);
        for (int i = 0; i < 3; ++i)
            manager->Update();
        EXPECT_TRUE(manager->IsOutputReady()) << "the solve ran on the group's threads";
        // Each thread has run a task, so it has named itself by now.
        for (Thread* thread : group->GetThreads())
        {
            EXPECT_STREQ(thread->GetName(), "EnlightenWorker");
            EXPECT_EQ(thread->GetPriority(), 1);
            // Asks the system as well as the Thread object. Linux keeps at most 15 characters of a
            // thread name, and this one has exactly 15, so a longer name would not fit.
            char name[32] = {};
            pthread_getname_np(thread->GetPlatformThread().GetHandle(), name, sizeof(name));
            EXPECT_STREQ(name, "EnlightenWorker");
        }
    }
}

TEST(HLRTManager, AChangedLightmapsModeRebuildsAndSendsEverythingAgain)
{
    GISceneFixture scene({SystemFixture{Key(10), Key(20)}});
    scene.WriteFiles();
    ManagerFixture manager;
    manager.LoadScene(scene);
    RealtimeLightEntry& light = manager->GetPendingLights().AppendUnsorted();
    light.key = Key(77);
    light.type = 1;
    light.colour[0] = light.colour[1] = light.colour[2] = 1.0f;
    // Called after the fields are filled in, as AppendUnsorted hands out the entry to be written
    // in place.
    manager->GetPendingLights().MarkChanged();
    manager->Update();
    EXPECT_EQ(manager->GetLights().size(), 1u);

    // Keep the light wanted, as the culling pass would every frame.
    const RealtimeLightEntry wanted = light;
    scene.settings->SetLightmapsMode(1);
    manager->Update();
    // Fetched after the update, because the rebuild happens inside it.
    HLRTManager* second = manager->GetUpdateManagerIfExists();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(manager->GetLightmapsModeBuiltFor(), 1);
    EXPECT_EQ(second->GetProperties().m_SolveType, 1);
    EXPECT_EQ(manager->GetSystemCount(), 1u) << "the loaded system is added again";
    EXPECT_NE(second->FindSystem(ToGeoGuid(Key(20))), nullptr);
    // An empty hash means no environment counts as sent, so the comparison in a later update finds
    // a difference.
    EXPECT_EQ(manager->GetSentEnvironmentHash(), Hash128()) << "the environment goes again";
    EXPECT_TRUE(manager->GetLights().empty()) << "the kit's lights are forgotten, so each goes again";
    manager->GetPendingLights().AppendUnsorted() = wanted;
    manager->GetPendingLights().MarkChanged();
    // Read after the light is queued, so the growth checked below comes from the update.
    const int64_t before = manager.Posted();
    manager->Update();
    EXPECT_EQ(manager->GetLights().size(), 1u);
    EXPECT_GT(manager.Posted(), before);
}

TEST(HLRTManager, WorkerPropertiesGoOnceUntilTheyChange)
{
    GISceneFixture scene({});
    ManagerFixture manager;
    // Called for its side effect: it builds the update manager, and the build sends the first
    // worker properties.
    manager->GetUpdateManager();
    int64_t before = manager.Posted();
    manager->UpdateWorkerProperties(false);
    manager->UpdateWorkerProperties(false);
    EXPECT_EQ(manager.Posted(), before) << "the build sent them already";
    EXPECT_EQ(manager->GetWorkerProperties().m_State, 2);
    EXPECT_FLOAT_EQ(manager->GetWorkerProperties().m_FourthValue, 0.2f);

    scene.settings->GetGISettings().m_BounceScale = 0.5f;
    before = manager.Posted();
    manager->UpdateWorkerProperties(false);
    manager->UpdateWorkerProperties(false);
    // The two calls together post 2 commands and not 4: the first sends the new bounce scale, the
    // second finds nothing changed.
    EXPECT_EQ(manager.Posted() - before, 2) << "the record and the update counter, once";
    EXPECT_FLOAT_EQ(manager.Worker().GetWorkerProperties().m_BounceScale, 0.5f);
    before = manager.Posted();
    manager->UpdateWorkerProperties(true);
    EXPECT_EQ(manager.Posted() - before, 2) << "forced";
}
