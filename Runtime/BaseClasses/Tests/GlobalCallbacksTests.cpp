/*
 * Exercises process-wide state: the global callback lists, the module interface slots, the player
 * loop type table and the core module's lifecycle lists. Tests that need empty lists or slots, or
 * an uninitialized core module, hold a StoppedEngineScope for their whole body. The threading test
 * runs without one and compares the list's count with a baseline taken at its start. Callbacks and
 * the type look-up are plain functions, so they leave their results in file-level variables or in
 * a counter passed as user data.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Application/EngineStartup.h"
#include "testing/EngineTestEnvironment.h"
#include "Runtime/BaseClasses/CoreModuleRegistration.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"

// Tests that look at the lists and slots of a bare process stop the running
// engine first (its modules and managers fill them).

namespace
{
    // Atomic because CountFired runs on the invoker thread while the test thread polls the value.
    std::atomic<int> s_Fired{0};
    void CountFired() { s_Fired.fetch_add(1); }
    void CountWithData(void* userData) { static_cast<std::atomic<int>*>(userData)->fetch_add(1); }

    std::vector<int> s_LogLevels;
    void OnLog(const LogEntry&, LogType type, bool mainThread)
    {
        // Packs both arguments into one number: the type in the tens and the main-thread flag in
        // the units. A warning on the main thread gives 2 * 10 + 1 = 21.
        s_LogLevels.push_back((int)type * 10 + (mainThread ? 1 : 0));
    }
}

TEST(GlobalCallbacks, ListsStartEmptyAndAreAddressedByPosition)
{
    StoppedEngineScope stopped;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    for (size_t i = 0; i < kGlobalCallbackCount; ++i)
    {
        ASSERT_NE(callbacks.GetBase(i), nullptr);
        EXPECT_EQ(callbacks.GetBase(i)->GetCount(), 0u) << i;
    }
    // The first position past the end gives null, so callers can probe an index without knowing
    // the count.
    EXPECT_EQ(callbacks.GetBase(kGlobalCallbackCount), nullptr);
    // Ties the numeric position to the named list; moving an entry in the list order would break
    // code that addresses lists by number.
    EXPECT_EQ(callbacks.GetBase(17), &callbacks.Get<kGlobalCallbackInitializedEngineNoGraphics>());

    auto& log = callbacks.Get<kGlobalCallbackLogMessage>();
    s_LogLevels.clear();
    log.Register(OnLog);
    LogEntry entry = MakeLogEntry("text", kLogModeLog);
    // The entry was made with kLogModeLog but is sent as a warning. The recorded 21 shows that the
    // callback gets the type passed to Invoke, not one derived from the entry.
    log.Invoke(entry, kLogTypeWarning, true);
    log.Unregister(OnLog);
    EXPECT_EQ(s_LogLevels, std::vector<int>{21});
    EXPECT_EQ(log.GetCount(), 0u);
}

TEST(GlobalCallbacks, RegisteringWhileAnotherThreadInvokesIsSafe)
{
    auto& list = GetGlobalCallbacks().Get<kGlobalCallbackBeforeDomainUnload>();
    // Started modules (the GUI among them) keep their own entries on this list.
    list.CompactDeferred();
    // Taken right after a compaction, as the final count is, so that both are measured in the same
    // state.
    const uint32_t before = list.GetCount();
    s_Fired = 0;
    list.Register(CountFired);
    std::atomic<bool> stop{false};
    std::thread invoker([&] {
        while (!stop.load())
            list.Invoke();
    });
    std::atomic<int> counters[32];
    for (int round = 0; round < 200; ++round)
    {
        // The same function is registered 32 times and told apart by its user data, so Unregister
        // has to be given the matching counter address.
        for (auto& c : counters)
            list.Register(CountWithData, &c);
        for (auto& c : counters)
            list.Unregister(CountWithData, &c);
    }
    // The invoker has run at least once alongside the registrations.
    while (s_Fired.load() == 0)
        std::this_thread::yield();
    // CountFired stays registered until the thread is joined. The wait above depends on it,
    // because no other entry raises s_Fired, and the counters are still alive for any call in
    // progress.
    stop = true;
    invoker.join();
    list.Unregister(CountFired);
    list.CompactDeferred();
    EXPECT_EQ(list.GetCount(), before);
}

TEST(ModuleInterfaceSlots, EmptyUntilAModuleStoresItsInterface)
{
    StoppedEngineScope stopped;
    EXPECT_EQ(GetIMGUIModule(), nullptr);
    EXPECT_EQ(GetIPhysics(), nullptr);
    EXPECT_EQ(GetTextRenderingModule(), nullptr);
    EXPECT_EQ(GetIAnimation(), nullptr);
    EXPECT_EQ(GetCaptureScreenshotInterface(), nullptr);
    EXPECT_EQ(GetWindManager(), nullptr);
    EXPECT_EQ(GetParticlesModule(), nullptr);
    EXPECT_EQ(GetIPhysics2D(), nullptr);
    EXPECT_EQ(GetIRaycast(), nullptr);
    EXPECT_EQ(GetAnimationStateNetworkProvider(), nullptr);
    EXPECT_EQ(GetIAssetBundle(), nullptr);
    EXPECT_EQ(GetIAudio(), nullptr);
    EXPECT_EQ(GetVRDevice(), nullptr);
    EXPECT_EQ(GetOptionalCullingModule(), nullptr);
    EXPECT_EQ(GetOptionalShadowCullingModule(), nullptr);
    EXPECT_EQ(GetOptionalPhysicsModule(), nullptr);
    EXPECT_EQ(GetOptionalSkinningPhysicsModule(), nullptr);

    IAudio audio;
    IAudio replacement;
    SetIAudio(&audio);
    EXPECT_EQ(GetIAudio(), &audio);
    // Storing a second interface simply replaces the first.
    SetIAudio(&replacement);
    EXPECT_EQ(GetIAudio(), &replacement);
    // Both objects live on the stack, so the process-wide slot is emptied before they go out of
    // scope.
    SetIAudio(nullptr);
    EXPECT_EQ(GetIAudio(), nullptr);
}

namespace
{
    std::vector<std::string> s_Lookups;
    // Just the addresses matter: the nth accepted look-up is given the nth element as its class.
    int s_Classes[kPlayerLoopSystemCount];
    void* LookUp(const char* assembly, const char* nameSpace, const char* nested)
    {
        if (std::strcmp(assembly, "VezozEngine.CoreModule.dll") != 0 ||
            std::strcmp(nameSpace, "VezozEngine.Experimental.PlayerLoop") != 0)
            return nullptr;
        // A wrong assembly or namespace returns before this line and is not recorded, so it would
        // show up as a list shorter than 112. Recording comes first, which is why the index below
        // is size() - 1: the first name gets element 0.
        s_Lookups.push_back(nested);
        return &s_Classes[s_Lookups.size() - 1];
    }
}

TEST(PlayerLoopTypes, TableFollowsThePhaseOrder)
{
    EXPECT_EQ(GetPlayerLoopSystemType(0), nullptr);
    FillPlayerLoopSystemTypes(LookUp);
    // An ASSERT, because the checks below index s_Lookups up to 111.
    ASSERT_EQ(s_Lookups.size(), 112u);
    const struct { int index; const char* name; } rows[] = {
        {0, "Initialization/PlayerUpdateTime"}, {5, "EarlyUpdate/PollPlayerConnection"},
        {37, "FixedUpdate/ClearLines"}, {49, "PreUpdate/PhysicsUpdate"}, {58, "Update/ScriptRunBehaviourUpdate"},
        {62, "PreLateUpdate/AIUpdatePostScript"}, {76, "PostLateUpdate/UpdateRectTransform"},
        {111, "PostLateUpdate/ProfilerEndFrame"},
    };
    // Look-up order, name table and type table have to agree. Row 58 expects the 59th look-up to
    // be Update/ScriptRunBehaviourUpdate and its type to be &s_Classes[58].
    for (const auto& r : rows)
    {
        EXPECT_EQ(s_Lookups[r.index], r.name);
        EXPECT_STREQ(GetPlayerLoopSystemTypeName(r.index), r.name);
        EXPECT_EQ(GetPlayerLoopSystemType(r.index), &s_Classes[r.index]);
    }
    // Every phase's systems carry the phase's name.
    for (const PlayerLoopPhase& phase : kPlayerLoopPhases)
        for (int i = phase.first; i < phase.first + phase.count; ++i)
            EXPECT_EQ(s_Lookups[i].substr(0, s_Lookups[i].find('/')), phase.name) << i;
    EXPECT_EQ(GetPlayerLoopSystemType(112), nullptr);
}

TEST(CoreModule, LifecycleListsSetAndClearTheFlag)
{
    StoppedEngineScope stopped;
    ModuleLifecycleCallbacks& lists = GetModuleLifecycleCallbacks();
    // The list may already hold descriptors, so the test checks for growth by one and looks at the
    // last entry.
    const size_t descriptors = lists.moduleDescriptors.size();
    RegisterCoreModule();
    EXPECT_EQ(lists.moduleDescriptors.size(), descriptors + 1);
    EXPECT_EQ(lists.moduleDescriptors.back(), static_cast<const void*>(GetCoreModuleDescriptor()));
    EXPECT_FALSE(IsCoreModuleInitialized());
    // Running the registered list leaves the flag alone; it takes the initialize list to set it.
    lists.registered.Invoke();
    EXPECT_FALSE(IsCoreModuleInitialized());
    lists.initialize.Invoke();
    EXPECT_TRUE(IsCoreModuleInitialized());
    lists.initialize.Invoke();
    EXPECT_TRUE(IsCoreModuleInitialized());
    // One cleanup undoes two initialize runs, so the state is a flag and not a counter.
    lists.cleanup.Invoke();
    EXPECT_FALSE(IsCoreModuleInitialized());
}
