/*
 * Starts and stops the whole engine inside the test process and checks what a start puts in place
 * and what a stop takes away. Most tests follow one path: StartEngine with some options, a look at
 * process-wide getters, StopEngine, and a second look. Two tests start nothing and instead check
 * the tables of start and stop rows for matching pairs and for order. Engine state is
 * process-wide, so a test has to stop what it started and put back any global it changed, or the
 * next test begins from the wrong state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/JSONSerialize/JsonManagedFields.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Runtime/Application/EngineStartup.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/CoreModuleRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GrabPasses.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Graphics/AsyncReadbackManager.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/PreloadManager/UnloadUnusedAssetsOperation.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Utilities/BootConfig.h"
#include "Runtime/Application/Player/PlayerLoop.h"
#include "Runtime/Misc/ScriptComponentHooks.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingLoadedAssemblies.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/ScriptingClassProxy.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"
#include "Runtime/serialize/PersistentManager.h"
#include "testing/TestCoreModule.h"

// A type of the test's own, which reaches the type registry through the start options. Finding it
// in a running engine shows that the options' registrations were used.
class StartupProbeAsset : public NamedObject
{
    DECLARE_RUNTIME_TYPE(StartupProbeAsset, NamedObject)
public:
    explicit StartupProbeAsset(MemLabelId label) : NamedObject(label) {}
};
RUNTIME_TYPE_RECORD(StartupProbeAsset, &NamedObject::s_TypeRecord, "StartupProbeAsset", "", 0x7FFF3001, 0, 0);

namespace
{
    // These counters are not set back between runs. What happens on each start is therefore
    // compared with a count taken beforehand, and what happens once per process with the plain
    // number 1.
    int s_NativeRegistrations = 0;
    int s_MessageRegistrations = 0;
    int s_AssemblyRegistrations = 0;
    int s_ClassRegistrations = 0;

    void RegisterProbeType()
    {
        ++s_NativeRegistrations;
        // Passing a producer along with the record makes this a type that objects can be created
        // from, which ExpectRunning does.
        RegisterTypeWithModule(StartupProbeAsset::s_TypeRecord, "Core", ProduceHelper<StartupProbeAsset>);
    }
    void RegisterProbeMessages() { ++s_MessageRegistrations; }
    void RegisterProbeAssembly(mrt::Assembly&) { ++s_AssemblyRegistrations; }
    void RegisterProbeClasses() { ++s_ClassRegistrations; }

    // One callback for each kind of registration the options carry, so each counter stands for one
    // list.
    EngineStartOptions ProbeOptions()
    {
        EngineStartOptions options;
        options.registerNativeTypes.push_back(&RegisterProbeType);
        options.registerMessageCallbacks.push_back(&RegisterProbeMessages);
        options.managedAssemblies.push_back(EngineManagedAssembly{"StartupProbe.dll", &RegisterProbeAssembly});
        options.registerManagedClasses.push_back(&RegisterProbeClasses);
        return options;
    }

    // The ASSERT lines return from this helper only. After a failure the calling test carries on
    // and still reaches its StopEngine.
    void ExpectRunning()
    {
        EXPECT_TRUE(IsEngineStarted());
        EXPECT_NE(GetJobQueue(), nullptr);
        EXPECT_NE(GetFileSystem(), nullptr);
        EXPECT_NE(GetAsyncReadManager(), nullptr);
        EXPECT_NE(GetManagedAttributeManager(), nullptr);
        EXPECT_TRUE(HasTypeExecutionOrderTable());
        EXPECT_TRUE(IsAssetBundleInterfaceInstalled()) << "the modules' initialise list ran";
        EXPECT_TRUE(IsJsonSerializeModuleInitialized());
        EXPECT_TRUE(IsCoreModuleInitialized());
        EXPECT_NE(GetActiveGameObjectLists(), nullptr) << "the classes' static initialisers ran";
        ASSERT_TRUE(HasTypeRegistry());
        for (const char* name : {"GameObject", "Transform", "MonoBehaviour", "AssetBundle", "StartupProbeAsset"})
        {
            const RuntimeTypeRecord* type = GetTypeRegistry().FindTypeByName(name);
            ASSERT_NE(type, nullptr) << name;
            // Being found by name shows that the type was registered; a defined runtime index
            // shows that the types were initialised afterwards as well.
            EXPECT_NE(type->runtimeTypeIndex, RuntimeTypeRecord::kUndefinedRuntimeTypeIndex) << name;
        }
        EXPECT_TRUE(StartupProbeAsset::GetTypeStatic()->IsDerivedFrom(NamedObject::GetTypeStatic()));
        EXPECT_NE(mrt::Registry::Get().FindAssembly("StartupProbe.dll"), nullptr);
        EXPECT_EQ(GetScriptingClassProxyRegistry().size(), size_t(kScriptingClassProxyCount)) << "one entry per managed-class proxy";

        // A fixture object lives and dies in the running engine.
        StartupProbeAsset* probe = CreateObjectOfType<StartupProbeAsset>();
        ASSERT_NE(probe, nullptr);
        // The id is taken while the object lives, because the pointer must not be followed after
        // the destruction. The second lookup goes by the id alone.
        const InstanceID id = probe->GetInstanceID();
        EXPECT_EQ(FindObjectInRegistry(id), probe);
        DestroySingleObject(probe);
        EXPECT_EQ(FindObjectInRegistry(id), nullptr);
    }

    // The mirror of ExpectRunning: the getters have to give null or false here, not leftovers of
    // the earlier run.
    void ExpectStopped()
    {
        EXPECT_FALSE(IsEngineStarted());
        EXPECT_EQ(GetJobQueue(), nullptr);
        EXPECT_EQ(GetFileSystem(), nullptr);
        EXPECT_EQ(GetAsyncReadManager(), nullptr);
        EXPECT_EQ(GetManagedAttributeManager(), nullptr);
        EXPECT_FALSE(HasTypeExecutionOrderTable());
        EXPECT_FALSE(IsAssetBundleInterfaceInstalled()) << "the modules' clean-up list ran";
        EXPECT_FALSE(IsJsonSerializeModuleInitialized());
        EXPECT_FALSE(IsCoreModuleInitialized());
        EXPECT_EQ(GetActiveGameObjectLists(), nullptr);
        EXPECT_FALSE(HasTypeRegistry()) << "the static clean-up pass took the registries down";
    }
}

TEST(EngineStartup, StartsStopsAndStartsAgainInOneProcess)
{
    const EngineStartOptions options = ProbeOptions();
    // Checks the starting state too, so an engine left running by another test shows up here and
    // not as a confusing count later.
    ExpectStopped();
    // Counted from here: an earlier run of the test in this process started too.
    const int nativeBefore = s_NativeRegistrations;
    const int messagesBefore = s_MessageRegistrations;
    size_t firstModuleCount = 0;
    for (int round = 1; round <= 2; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_TRUE(StartEngine(options));
        const size_t modules = GetModuleLifecycleCallbacks().moduleDescriptors.size();
        // The first round sets the yardstick. A record that kept its old entries over the stop
        // would make the second round's count larger, and a module that registers only once would
        // make it smaller.
        if (round == 1)
            firstModuleCount = modules;
        EXPECT_EQ(modules, firstModuleCount) << "every module is listed again after a restart";
        EXPECT_GE(modules, 3u) << "the core module and the static modules";
        // The refused start comes before the counters are read, so they also prove that it
        // registered nothing: after round 2 the difference is 2, although StartEngine has been
        // called four times.
        EXPECT_FALSE(StartEngine(options)) << "a second start does nothing";
        EXPECT_EQ(s_NativeRegistrations - nativeBefore, round) << "fixture types come with every start";
        EXPECT_EQ(s_MessageRegistrations - messagesBefore, round);
        ExpectRunning();
        StopEngine();
        ExpectStopped();
        // Stopping an engine that is already stopped must be harmless and leave the same state.
        StopEngine();
        ExpectStopped();
    }
    // Plain totals, not differences: two starts have happened, yet the managed side was registered
    // in the first alone. This also holds when the test is repeated in the same process.
    EXPECT_EQ(s_AssemblyRegistrations, 1) << "managed classes are registered once per process";
    EXPECT_EQ(s_ClassRegistrations, 1);
}

TEST(EngineStartup, HooksLentBetweenAreasLiveAsLongAsTheEngine)
{
    // The command-line reader asks the boot options for "headless" through
    // a hook that the start installs and the stop removes.
    BootConfigData& data = GetBootConfigData();
    // The boot options are process-wide and outlive the engine, so the test clears them before and
    // after its own entry. A leftover "headless=1" would reach later tests.
    data.Clear();
    ASSERT_TRUE(data.ParseText(nullptr, 0, "headless=1"));
    ASSERT_FALSE(IsHeadless()) << "no hook before the start";
    const EngineStartOptions options;
    ASSERT_TRUE(StartEngine(options));
    EXPECT_TRUE(IsHeadless());
    StopEngine();
    // The option is still in the boot data at this point. The answer turns false because the hook
    // is gone, not because the setting is.
    EXPECT_FALSE(IsHeadless());
    data.Clear();
}

TEST(EngineStartup, TheDeviceSkipsMipsByTheTexturesLevelSizesWhileTheEngineRuns)
{
    // A 4096 x 4096 RGBA32 texture over a 2048 limit drops its top level:
    // 64 MiB of data are passed over only while the engine lends the size rule.
    const auto skip = []
    {
        // The limit is lowered for the one call and put back before returning, so the lambda gives
        // the same conditions with and without an engine.
        GraphicsCaps& caps = GetGraphicsCaps();
        const int32_t saved = caps.maxTextureSize;
        caps.maxTextureSize = 2048;
        uint32_t offset = 0;
        int32_t width = 4096, height = 4096, skipped = 0;
        SkipMipsForLimit(0, 4, 13, offset, width, height, skipped, false);
        caps.maxTextureSize = saved;
        return offset;
    };
    const EngineStartOptions options;
    ASSERT_TRUE(StartEngine(options));
    // Level 0 takes 4096 * 4096 * 4 = 67108864 bytes. The next level is 2048 wide, which meets the
    // limit, so the offset stops after one level.
    EXPECT_EQ(skip(), 4096u * 4096u * 4u);
    StopEngine();
    EXPECT_EQ(skip(), 0u);
}

TEST(EngineStartup, UnloadingUnusedAssetsEmptiesTheTemporaryTexturePoolsAndForgetsTheGrabs)
{
    const EngineStartOptions options;
    ASSERT_TRUE(StartEngine(options));
    RenderBufferManager::Textures& pool = GetRenderBufferManager().textures;
    // Taken and given back at once, this buffer leaves one free description, while the grab below
    // stays lent. The unload thus has one entry of each kind to clear, and the two counts of 1
    // confirm it.
    pool.ReleaseTempBuffer(pool.GetTempBufferSimple(16, 16, 0, 0, 0, 0, 1, 0));
    GameObject* cameraObject = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
    bool already = false;
    RenderTexture* grab = GrabIntoRenderTexture(cameraObject->QueryComponent<Camera>(), GetPropertyNameId("_Refraction"),
                                                false, false, already);
    ASSERT_NE(grab, nullptr);
    ASSERT_EQ(pool.GetFreeDescriptionCount(), 1u);
    ASSERT_EQ(pool.GetLentCount(), 1u);

    // The main-thread step is called directly, so the unload is complete when the call returns and
    // no frame loop is needed. Release then gives up the test's hold on the operation.
    UnloadUnusedAssetsOperation* unload = NewAsyncOperation<UnloadUnusedAssetsOperation>(kMemSerialization, true, false);
    unload->IntegrateMainThread();
    unload->Release();
    EXPECT_EQ(pool.GetFreeDescriptionCount(), 0u);
    EXPECT_EQ(pool.GetLentCount(), 0u);
    // The grab went back and was destroyed with the pool: nothing is left
    // to hand back at the camera's end.
    ReleaseGrabTextures();
    // Had the grab still been remembered, handing it back would have raised this count to 1.
    EXPECT_EQ(pool.GetFreeDescriptionCount(), 0u);
    // Set to true beforehand, so that the false expected below can only have been written by the
    // call.
    already = true;
    EXPECT_NE(GrabIntoRenderTexture(cameraObject->QueryComponent<Camera>(), GetPropertyNameId("_Refraction"), false,
                                    false, already),
              nullptr);
    EXPECT_FALSE(already) << "the name is grabbed anew";
    // The second grab is handed back before its camera and the engine go. The next test covers the
    // case where this is left out.
    ReleaseGrabTextures();
    DestroyObjectHighLevel(cameraObject, true);
    StopEngine();
}

// Here nobody calls ReleaseGrabTextures before the stop, so the pool has to destroy the lent
// texture and the list of grabs must forget it.
TEST(EngineStartup, GrabTexturesStillHeldAtTheEndGoWithTheirPool)
{
    const EngineStartOptions options;
    ASSERT_TRUE(StartEngine(options));
    GameObject* cameraObject = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
    bool already = false;
    RenderTexture* grab = GrabIntoRenderTexture(cameraObject->QueryComponent<Camera>(), GetPropertyNameId("_Behind"), false,
                                                false, already);
    ASSERT_NE(grab, nullptr);
    // After the stop the pointer may no longer be used, so the id is kept for the lookup.
    const InstanceID id = grab->GetInstanceID();
    DestroyObjectHighLevel(cameraObject, true);
    StopEngine();
    EXPECT_EQ(FindObjectInRegistry(id), nullptr);
    // Nothing of the earlier run is handed to a pool of the next one.
    ASSERT_TRUE(StartEngine(options));
    // A grab remembered from the first run would be handed to the new pool here and show up as a
    // free description.
    ReleaseGrabTextures();
    EXPECT_EQ(GetRenderBufferManager().textures.GetFreeDescriptionCount(), 0u);
    StopEngine();
}

// Readbacks stay in flight until someone waits for them.
class SlowReadbackDevice : public RecordingGfxDevice
{
public:
    GfxAsyncReadbackData* CreateAsyncReadbackData() override
    {
        GfxAsyncReadbackData* data = RecordingGfxDevice::CreateAsyncReadbackData();
        // A status of 1 keeps the request pending. In this device it falls to 0 in
        // UpdateAsyncReadback alone, and there only for a call that waits.
        data->status = 1;
        return data;
    }
    // Left empty so that the base class cannot complete the request at once.
    void RequestAsyncReadback(AsyncReadbackRequest*, GfxAsyncReadbackData*) override {}
    void UpdateAsyncReadback(const AsyncReadbackRequest* request, bool wait) override
    {
        // Polls without waiting are not counted and leave the status alone, so the counter tells a
        // forced wait from an ordinary update.
        waited += wait ? 1 : 0;
        if (wait && request->data != nullptr)
            request->data->status = 0;
    }
    int waited = 0;
};

TEST(EngineStartup, ReadbacksInFlightAreRecycledBeforeTheManagedAssembliesGo)
{
    const EngineStartOptions options;
    ASSERT_TRUE(StartEngine(options));
    SlowReadbackDevice device;
    // The device is a local of this test, so the previous one must be put back before the function
    // ends. That happens before StopEngine, which then works with the engine's own device again.
    GfxDevice* previous = SetGfxDevice(&device);
    Texture2D* texture = CreateObjectOfType<Texture2D>(kMemTexture);
    ASSERT_TRUE(texture->InitTexture(8, 8, 4, 0, 1, 1));
    AsyncReadbackManager& readbacks = GetAsyncReadbackManager();
    const AsyncReadbackHandle request = readbacks.RequestTexture(texture, 0, 0, 8, 0, 8, 0, 1, 4);
    ASSERT_NE(request.node, nullptr);
    ASSERT_EQ(readbacks.GetPendingCount(), 1u);
    // The moment the script manager or the runtime's clean-up announces.
    NotifyScriptingAssembliesUnloaded();
    // Exactly one wait is expected for one request. Zero would mean that the request was dropped
    // while still in flight.
    EXPECT_EQ(device.waited, 1) << "the request in flight was waited for";
    EXPECT_EQ(readbacks.GetPendingCount(), 0u);
    EXPECT_EQ(readbacks.GetData(request), nullptr) << "recycled, its callback let go";
    DestroySingleObject(texture);
    SetGfxDevice(previous);
    StopEngine();
    // The render textures' services left the list with the engine.
    EXPECT_EQ(GetGlobalCallbacks().Get<kGlobalCallbackBeforeDomainUnload>().GetCount(), 0u);
}

// One table of probes is read three times: before the start, while running and after the stop. A
// new hook needs one more row here and is then checked in all three states.
TEST(EngineStartup, HooksOfTheTablesRowsLiveAsLongAsTheEngine)
{
    // Lent by the table's rows, not by the classes' own set-up.
    struct Case
    {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers. Each call reads
        // the hook afresh, which lets the same row give different answers over time.
        bool (*installed)();
    };
    const Case cases[] = {
        {"the script component's answers", [] { return GetScriptComponentHooks().scriptComponentType != nullptr; }},
        {"managed code's before-render moment", [] { return GetPlayerLoopHook(kHookBeforeRender) != nullptr; }},
        {"the materials' operations for the graphics settings", [] { return GetGraphicsSettingsHooks().createMaterial != nullptr; }},
        {"the render manager's camera queries", [] { return GetRenderTextureCameraQueries().currentCameraTargetSize != nullptr; }},
        {"the canvases' update", [] { return GetPlayerLoopHook(kHookCanvasUpdate1) != nullptr; }},
        {"the text cache's per-frame eviction", [] { return GetPlayerLoopHook(kHookCachedData) != nullptr; }},
    };
    // An ASSERT, because a hook already present before the start would make the later check that
    // the start installed it meaningless.
    for (const Case& c : cases)
        ASSERT_FALSE(c.installed()) << c.what;
    const EngineStartOptions options;
    ASSERT_TRUE(StartEngine(options));
    for (const Case& c : cases)
        EXPECT_TRUE(c.installed()) << c.what;
    StopEngine();
    for (const Case& c : cases)
        EXPECT_FALSE(c.installed()) << c.what;
}

// Works on the two tables alone and starts no engine. The first loop goes from each start row to
// its undoing row, and the second goes back from the "Remove" rows to the start.
TEST(EngineStartup, EveryRowThatLeavesSomethingBehindNamesTheRowThatUndoesIt)
{
    const std::vector<EngineStartupPair> up = GetEngineStartupPairs();
    const std::vector<EngineShutdownRow> down = GetEngineShutdownRows();
    // Collects the undoing rows named so far, to catch duplicates in the first loop and to answer
    // the second loop.
    std::set<std::string> named;
    for (const EngineStartupPair& step : up)
    {
        const std::string start = step.start;
        // A search from the back limited to position 0 is a prefix test: it matches names that
        // begin with "Install" and not those that contain it further on.
        if (start.rfind("Install", 0) == 0)
        {
            // A hook goes with its own row, named for it.
            ASSERT_NE(step.stop, nullptr) << start;
            // The 7 is the length of "Install", so a row called "InstallCanvasHooks" would have to
            // name "RemoveCanvasHooks".
            EXPECT_EQ(std::string(step.stop), "Remove" + start.substr(7));
        }
        // Rows other than the "Install" ones may leave the stop name null, which says that nothing
        // has to be undone.
        if (step.stop == nullptr)
            continue;
        auto undo = std::find_if(down.begin(), down.end(), [&](const EngineShutdownRow& row) { return std::strcmp(row.name, step.stop) == 0; });
        // An ASSERT, because undo is dereferenced below and the end iterator must not be.
        ASSERT_NE(undo, down.end()) << start << " names " << step.stop << ", which the way down lacks";
        // The insertion reports false for a name already in the set, that is, when two start rows
        // claim the same undoing row.
        EXPECT_TRUE(named.insert(step.stop).second) << step.stop << " undoes two rows";
        // The undoing row runs in the walks that ran the row, and no earlier
        // than the stage that mirrors the row's: what the process part made
        // goes in the final clean-up, the data folder's part in the player's.
        EXPECT_EQ(undo->player, step.player) << start;
        EXPECT_EQ(undo->program, step.program) << start;
        // The stages mirror each other: a row of start stage 0 may be undone no earlier than the
        // final stage, one of stage 1 no earlier than the stage before it. Later is allowed.
        EXPECT_GE(int(undo->stage), int(kEngineShutdownFinal) - int(step.stage)) << start << " is undone too early";
    }
    for (const EngineShutdownRow& row : down)
    {
        // Only the "Remove" rows are held to this. Other shutdown rows may do work that no start
        // row names.
        if (std::strncmp(row.name, "Remove", 6) == 0)
        {
            EXPECT_EQ(named.count(row.name), 1u) << row.name << " undoes no row of the start";
        }
    }
}

TEST(EngineStartup, StepsFollowTheEngineInitialisationOrder)
{
    const std::vector<const char*> names = GetEngineStartupStepNames();
    // Gives the position of a step. A missing name is reported and yields the size of the list,
    // which is past every real position, so the comparison with the step after it fails as well.
    auto at = [&](const char* name) {
        auto it = std::find_if(names.begin(), names.end(), [&](const char* n) { return std::strcmp(n, name) == 0; });
        EXPECT_NE(it, names.end()) << name;
        return it - names.begin();
    };
    // Only the relative order counts, and other steps may stand between these. A new step needs an
    // entry here only if its place matters.
    const char* const order[] = {"RecordMainThread",          "InitializeMemory",         "RunInitCallbacks",         "CreateJobSystem",
                                 "RegisterAllClasses",        "InitializeAllTypes",       "CreateTypeExecutionOrderTable",
                                 "CreateManagedAttributeManager", "CreateAsyncReadManager", "InitializeMessageHandler",
                                 "FindManagerTypes",          "InitializeEngineModulesOnce", "CreateScreenManager", "CallStaticInitializers",
                                 "BuildMessageMatrix",        "RegisterAllInternalCalls"};
    // Comparing neighbours is enough, since "before" carries over: 16 names give 15 comparisons
    // that fix the whole order.
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        EXPECT_LT(at(order[i - 1]), at(order[i])) << order[i - 1] << " before " << order[i];
}

TEST(EngineStartup, PlayerOnlyStepsStayOutOfTheProgramsStart)
{
    // The player's own persistent manager and the destruction of every
    // object belong to its entry points; test programs bring their own.
    const std::vector<EngineStartupPair> up = GetEngineStartupPairs();
    const std::vector<EngineShutdownRow> down = GetEngineShutdownRows();
    // Both tables must hold at least one row kept out of the program's start or stop, or the flag
    // would separate nothing.
    EXPECT_TRUE(std::any_of(up.begin(), up.end(), [](const EngineStartupPair& step) { return !step.program; }));
    EXPECT_TRUE(std::any_of(down.begin(), down.end(), [](const EngineShutdownRow& row) { return !row.program; }));
    EXPECT_STREQ(up.back().start, "FillPlayerLoopCoreFunctions");

    const EngineStartOptions options;
    ASSERT_TRUE(StartEngine(options));
    // StartEngine walks the program's rows, so no persistent manager may exist even though the
    // engine is up.
    EXPECT_EQ(GetPersistentManagerIfExists(), nullptr);
    StopEngine();
}

namespace
{
    void RegisterProbeCoreModule(mrt::Assembly&)
    {
        TestCoreModule::DeclareAbsentEntries();
    }
}

// A program without a scripting manager fills the core class table at its
// start, from its registered assemblies, so that threads it starts later
// only read it; its stop releases the table and withdraws the list.
TEST(EngineStartup, AProgramWithACoreModuleFillsTheCoreClassTableAtStart)
{
    EngineStartOptions options;
    options.managedAssemblies.push_back(EngineManagedAssembly{"VezozEngine.CoreModule.dll", &RegisterProbeCoreModule});
    ASSERT_TRUE(StartEngine(options));
    // This getter reports the table without filling it, so a pointer here means that the start
    // itself did the work.
    const CoreScriptingClasses* filled = GetCoreScriptingClassesIfFilled();
    ASSERT_NE(filled, nullptr);
    mrt::Assembly* core = mrt::Registry::Get().FindAssembly("VezozEngine.CoreModule.dll");
    // The entry must be the very class object that the registered assembly holds, not merely one
    // of the same name.
    EXPECT_EQ(filled->waitForSeconds, core->FindClass("VezozEngine", "WaitForSeconds"));
    EXPECT_NE(filled->application_CallLowMemory, nullptr);
    ASSERT_NE(GetScriptingLoadedAssemblies(), nullptr);
    EXPECT_EQ(GetScriptingLoadedAssemblies(), GetProgramScriptingLoadedAssemblies());
    EXPECT_GE(GetScriptingLoadedAssemblies()->FindIndex("VezozEngine.CoreModule.dll"), 0);

    const CoreScriptingClasses* seen = nullptr;
    std::thread reader([&] { seen = &ReadCoreScriptingClasses(); });
    // The join comes before seen is read, so the plain pointer needs no lock.
    reader.join();
    // The same address shows that the other thread read the table made at the start and did not
    // get one of its own.
    EXPECT_EQ(seen, filled);

    StopEngine();
    // From here on filled and seen may point to released memory, so the checks ask the getters
    // again.
    EXPECT_EQ(GetCoreScriptingClassesIfFilled(), nullptr);
    EXPECT_EQ(GetScriptingLoadedAssemblies(), nullptr);
    EXPECT_EQ(GetProgramScriptingLoadedAssemblies(), nullptr);
}
