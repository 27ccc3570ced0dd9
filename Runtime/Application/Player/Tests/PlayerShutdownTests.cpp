/*
 * Drives the player through pausing, focus changes, low memory, a vetoed quit and a full shutdown,
 * and checks what callbacks, objects, managers and allocators show afterwards. The callbacks
 * registered here are plain functions, so they report through file-level statics that a test
 * clears before the step it measures and reads once that step is over. The fixture resets the
 * pause state and the recorders around each of its tests, and stops the player at the end.
 * Shutdown has two stages: PlayerCleanup can be refused and destroys the objects and managers,
 * then PlayerFinalCleanup ends the runtime and the memory routing. One last kind of check starts
 * no player and only compares the names of the shutdown steps.
 */
#include "Runtime/Application/Player/PlayerShutdown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/SanitizerBuild.h"
#include "Runtime/Application/EngineStartup.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/GrabPasses.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Application/Player/PlayerStartup.h"
#include "Runtime/Application/Player/Tests/PlayerTestSupport.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/TypeConversions.h"
#include "Modules/VezozAnalytics/CoreStats/AnalyticsSessionService.h"

namespace
{
    std::vector<bool> s_PauseEvents;
    void OnPause(bool paused) { s_PauseEvents.push_back(paused); }

    // Starts at the largest size_t, not 0, so that a later reading of 0 proves the callback ran
    // and found the registry empty.
    size_t s_ObjectsAtDestroyAll = size_t(-1);
    void OnDestroyedAll() { s_ObjectsAtDestroyAll = GetRegisteredObjectCount(); }

    // Shared by the tests that check callback order. Each clears it just before its own cleanup,
    // so entries from starting the player or from an earlier test don't count.
    std::vector<std::string> s_Order;
    void BeforeCleanup() { s_Order.push_back("beforeCleanupAllObjects"); }
    void SceneObjectsGone() { s_Order.push_back("didDestroySceneObjects"); }
    void AllGone() { s_Order.push_back("didDestroyAllObjects"); }
    void PlayEnded() { s_Order.push_back("exitPlayMode"); }
    void PlayerQuit() { s_Order.push_back("playerQuit"); }
    // The analytics session's changes: state and reason.
    std::vector<std::pair<int32_t, int32_t>> s_Sessions;
    // Keeps only the state and the reason. The ids and times that come with them differ between
    // runs or don't matter to the comparison, so a whole vector can be compared at once.
    void OnSession(void*, int32_t state, int64_t, uint64_t, int64_t, int32_t reason) { s_Sessions.push_back({state, reason}); }

    class PlayerLifecycle : public ::testing::Test
    {
    protected:
        // The recorders are statics and outlive a test, so whatever the previous test left in them
        // has to go before this one starts. The managed side agrees to quit by default; a test
        // that needs a veto sets it itself.
        void SetUp() override
        {
            // An accepted quit leaves the player paused.
            SetPlayerPauseState(kPlayerRunning);
            PlayerTestReceiver::s_Messages.clear();
            PlayerTestApplication::s_WantsToQuit = true;
            PlayerTestApplication::s_QuitCalls = 0;
            PlayerTestApplication::s_Focus.clear();
            s_PauseEvents.clear();
            GetGlobalCallbacks().Get<kGlobalCallbackPauseStateChanged>().Register(&OnPause);
        }
        void TearDown() override
        {
            // Unregistered before the player stops, so the stop can't add to s_PauseEvents, and
            // the next SetUp doesn't register the same function a second time.
            GetGlobalCallbacks().Get<kGlobalCallbackPauseStateChanged>().Unregister(&OnPause);
            StopTestPlayer();
            SetPlayerPauseState(kPlayerRunning);
        }

        // The component names form a variable argument list that must end in nullptr. The null
        // check is an EXPECT because gtest's ASSERT macros return without a value and can't be
        // used in a function that returns one, so a caller still gets the null pointer back.
        static GameObject* NewReceiver(const char* name)
        {
            GameObject* gameObject = CreateGameObject(name, true, 0, "Transform", "PlayerTestReceiver", nullptr);
            EXPECT_NE(gameObject, nullptr);
            return gameObject;
        }
    };
}

TEST_F(PlayerLifecycle, PauseBeforeTheBuildSettingsIsIgnored)
{
    // Only the runtime is initialized here, not the whole test player, which leaves the build
    // settings slot empty. The ASSERT below confirms that state, since the rest of the test means
    // nothing without it.
    SetPlayerEngineStartOptions(&PlayerTestOptions());
    PlayerInitializeRuntime();
    ASSERT_FALSE(IsManagerSlotSet(kBuildSettingsSlot));
    PlayerSetPauseState(kPlayerPaused, true);
    EXPECT_EQ(GetPlayerPauseState(), kPlayerRunning);
    EXPECT_TRUE(s_PauseEvents.empty());
}

TEST_F(PlayerLifecycle, PauseWorksOnceAndResumeNotifies)
{
    ASSERT_TRUE(StartTestPlayer(GetPlayerTestFolders().complete));
    PlayerSetPauseState(kPlayerPaused, true);
    // Asking for the state the player is already in must not notify again: two calls, one entry in
    // s_PauseEvents.
    PlayerSetPauseState(kPlayerPaused, true);
    EXPECT_EQ(s_PauseEvents, std::vector<bool>{true});
    PlayerSetPauseState(kPlayerPausing, true);
    EXPECT_EQ(GetPlayerPauseState(), kPlayerPaused) << "1 is ignored while paused";
    PlayerSetPauseState(kPlayerRunning, true);
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // comma inside the braces. The one-element list above has no comma and needs none.
    EXPECT_EQ(s_PauseEvents, (std::vector<bool>{true, false}));
    EXPECT_EQ(GetPlayerPauseState(), kPlayerRunning);
    // The state changes without a callback, so the count stays at the two entries from before. The
    // resume below is just as quiet.
    PlayerSetPauseState(kPlayerPaused, false);
    EXPECT_EQ(s_PauseEvents.size(), 2u) << "without notify no callbacks";
    PlayerSetPauseState(kPlayerRunning, false);
}

TEST_F(PlayerLifecycle, FocusIsSentOnChangeOrWhenForced)
{
    ASSERT_TRUE(StartTestPlayer(GetPlayerTestFolders().complete));
    PublishTestCoreModule();
    NewReceiver("Focused");
    // The first call counts as a change, so the player starts out focused. The second repeats the
    // value without force and is dropped, which leaves one message.
    PlayerSetFocus(false, false);
    PlayerSetFocus(false, false);
    EXPECT_EQ(PlayerTestReceiver::s_Messages, std::vector<std::string>{"OnApplicationFocus false"});
    PlayerSetFocus(false, true);
    EXPECT_EQ(PlayerTestReceiver::s_Messages,
              (std::vector<std::string>{"OnApplicationFocus false", "OnApplicationFocus false"}));
    PlayerSetFocus(true, false);
    EXPECT_EQ(PlayerTestReceiver::s_Messages.back(), "OnApplicationFocus true");
    // Four calls give three entries: the first false, the forced false and the true. The unforced
    // repeat reaches neither the objects nor the managed side.
    EXPECT_EQ(PlayerTestApplication::s_Focus, (std::vector<bool>{false, false, true})) << "the managed side hears each";
}

TEST_F(PlayerLifecycle, ManagedVetoCancelsAQuitThatIsNotForced)
{
    ASSERT_TRUE(StartTestPlayer(GetPlayerTestFolders().complete));
    PublishTestCoreModule();
    GameObject* receiver = NewReceiver("Quitter");
    const InstanceID id = receiver->GetInstanceID();
    // Counted after the receiver exists, so an equal count after the refused quit means nothing
    // was destroyed or added.
    const size_t objects = GetRegisteredObjectCount();
    PlayerTestApplication::s_WantsToQuit = false;

    EXPECT_FALSE(PlayerCleanup(false));
    EXPECT_EQ(GetPlayerPauseState(), kPlayerRunning);
    EXPECT_EQ(GetRegisteredObjectCount(), objects);
    EXPECT_EQ(FindObjectInRegistry(id), receiver);
    // The objects hear OnApplicationQuit even though the quit is then cancelled, so receiving that
    // message doesn't mean the player will end. The managed quit call, counted below, comes only
    // with an accepted quit.
    EXPECT_EQ(PlayerTestReceiver::s_Messages, std::vector<std::string>{"OnApplicationQuit"});
    EXPECT_EQ(PlayerTestApplication::s_QuitCalls, 0);
    EXPECT_TRUE(IsEngineStarted());
}

TEST_F(PlayerLifecycle, AcceptedQuitLeavesAnEmptyRegistryAndStopsEverything)
{
    ASSERT_TRUE(StartTestPlayer(GetPlayerTestFolders().complete));
    PublishTestCoreModule();
    GameObject* parent = NewReceiver("Parent");
    GameObject* child = NewReceiver("Child");
    child->QueryTransform()->SetParent(parent->QueryTransform());
    // Created directly because NewReceiver passes 0 for the hide flags. It is still a registered
    // object, so cleanup has to remove it although the scene list leaves it out.
    GameObject* hidden = CreateGameObject("Hidden", true, 4, "Transform", nullptr);
    ASSERT_NE(hidden, nullptr);

    dynamic_array<InstanceID> sceneObjects(kMemTempAlloc);
    ListSceneGameObjects(sceneObjects);
    // Three objects were made and two are listed. The child counts although it hangs under the
    // parent, so the list isn't limited to roots.
    EXPECT_EQ(sceneObjects.size(), 2u) << "hide flag 4 keeps an object out of the scene";

    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    // Two functions listen to this one event: this one measures the registry, and AllGone records
    // the event's place in the order.
    callbacks.Get<kGlobalCallbackDidDestroyAllObjects>().Register(&OnDestroyedAll);
    callbacks.Get<kGlobalCallbackBeforeCleanupAllObjects>().Register(&BeforeCleanup);
    callbacks.Get<kGlobalCallbackDidDestroySceneObjects>().Register(&SceneObjectsGone);
    callbacks.Get<kGlobalCallbackDidDestroyAllObjects>().Register(&AllGone);
    s_Order.clear();
    // The veto is set on purpose, so the cleanup below succeeds only because it is forced.
    PlayerTestApplication::s_WantsToQuit = false;

    const bool quit = PlayerCleanup(true);
    callbacks.Get<kGlobalCallbackDidDestroyAllObjects>().Unregister(&OnDestroyedAll);
    callbacks.Get<kGlobalCallbackBeforeCleanupAllObjects>().Unregister(&BeforeCleanup);
    callbacks.Get<kGlobalCallbackDidDestroySceneObjects>().Unregister(&SceneObjectsGone);
    callbacks.Get<kGlobalCallbackDidDestroyAllObjects>().Unregister(&AllGone);

    EXPECT_TRUE(quit) << "a forced quit ignores the veto";
    EXPECT_EQ(PlayerTestApplication::s_QuitCalls, 1);
    EXPECT_EQ(s_ObjectsAtDestroyAll, 0u);
    EXPECT_EQ(s_Order, (std::vector<std::string>{"beforeCleanupAllObjects", "didDestroySceneObjects",
                                                 "didDestroyAllObjects"}));
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
        EXPECT_FALSE(IsManagerSlotSet(slot)) << slot;
    EXPECT_EQ(GetJobQueue(), nullptr);
    EXPECT_EQ(GetAsyncReadManager(), nullptr);
    EXPECT_EQ(GetPersistentManagerIfExists(), nullptr);
    EXPECT_EQ(FindConversion("int", "float"), nullptr) << "the type conversions are emptied with the player";
    // The second stage, run after the managers are already gone. Only after it are the runtime and
    // the engine expected to report that they are down.
    PlayerFinalCleanup();
    EXPECT_FALSE(IsPlayerRuntimeInitialized());
    EXPECT_FALSE(IsEngineStarted());
}

TEST_F(PlayerLifecycle, AnAcceptedQuitEndsPlayBeforeItQuitsAndTheSessionHearsTheExitThenTheQuit)
{
    s_Sessions.clear();
    // Registered before the player starts, so no session change between the start and the scene
    // load is missed.
    GetSessionStateCallbacks().Register(&OnSession, nullptr);
    ASSERT_TRUE(StartTestPlayer(GetPlayerTestFolders().complete));
    ASSERT_NE(GetAnalyticsSessionService(), nullptr) << "the analytics module starts with the player";
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.Get<kGlobalCallbackExitPlayMode>().Register(&PlayEnded);
    callbacks.Get<kGlobalCallbackPlayerQuit>().Register(&PlayerQuit);
    // The first scene's load (mode 2) starts the session.
    GetAnalyticsSessionService()->OnSceneLoaded(2);
    s_Order.clear();
    // Taken now, because s_Sessions is cleared next, but asserted only after the callbacks are
    // unregistered: a failing ASSERT leaves the test at once and would leave them registered for
    // later tests.
    const bool started = !s_Sessions.empty() && s_Sessions.back().first == kSessionStarted;
    s_Sessions.clear();

    EXPECT_TRUE(PlayerCleanup(true));
    callbacks.Get<kGlobalCallbackExitPlayMode>().Unregister(&PlayEnded);
    callbacks.Get<kGlobalCallbackPlayerQuit>().Unregister(&PlayerQuit);
    GetSessionStateCallbacks().Unregister(&OnSession, nullptr);
    PlayerFinalCleanup();

    EXPECT_EQ(s_Order, (std::vector<std::string>{"exitPlayMode", "playerQuit"}));
    ASSERT_TRUE(started);
    // Stopped by the exit, the quit announced again.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{kSessionStopped, kSessionReasonExit}, {kSessionStopped, kSessionReasonQuit}};
    // Two entries with the same state and different reasons: the exit stops the session, and the
    // quit reports the stopped state again with its own reason.
    EXPECT_EQ(s_Sessions, expected);
}

namespace
{
    // What the pool holds of a grab texture when every object is about to go.
    InstanceID s_Grab = 0;
    RenderTextureDesc s_GrabDesc;
    bool s_GrabAlive = false;
    bool s_GrabFree = false;
    // Looks the texture up by id instead of keeping a pointer, so a texture that is already
    // destroyed gives null and both flags stay false. Being alive isn't enough: it must also be
    // among the pool's free textures for its description.
    void NoteTheGrab()
    {
        RenderTexture* grab = dynamic_cast<RenderTexture*>(FindObjectInRegistry(s_Grab));
        s_GrabAlive = grab != nullptr;
        const std::vector<RenderTexture*> free = GetRenderBufferManager().textures.GetFreeTextures(s_GrabDesc);
        s_GrabFree = grab != nullptr && std::find(free.begin(), free.end(), grab) != free.end();
    }
}

// Every object goes at exit, the pool's temporaries with them. What the grab
// passes hold (and the sprite run's picture) is back in the pool by then: one
// given back after it went would be read where it was.
TEST_F(PlayerLifecycle, HeldTemporariesAreBackInThePoolBeforeTheObjectsGo)
{
    ASSERT_TRUE(StartTestPlayer(GetPlayerTestFolders().complete));
    bool grabbed = false;
    RenderTexture* grab = GrabIntoRenderTexture(nullptr, 0, true, false, grabbed);
    ASSERT_NE(grab, nullptr);
    // The id and description are copied while the texture lives, because the callback needs both
    // and the id is looked up again after the texture is gone.
    s_Grab = grab->GetInstanceID();
    s_GrabDesc = grab->GetDesc();
    s_GrabAlive = s_GrabFree = false;
    // Registered after the engine's own, so it sees what they did.
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.Get<kGlobalCallbackBeforeCleanupAllObjects>().Register(&NoteTheGrab);
    EXPECT_TRUE(PlayerCleanup(true));
    callbacks.Get<kGlobalCallbackBeforeCleanupAllObjects>().Unregister(&NoteTheGrab);
    EXPECT_TRUE(s_GrabAlive);
    EXPECT_TRUE(s_GrabFree) << "the grab texture went back to the pool first";
    EXPECT_EQ(FindObjectInRegistry(s_Grab), nullptr);
}

// The last clean-up runs the allocators' upkeep with clean-up on, so a job
// block still held is reported, and then leaves the process on the bootstrap
// allocator, which still serves what comes after.
TEST_F(PlayerLifecycle, TheFinalCleanupReportsHeldJobMemoryAndFallsBackToTheBootstrapAllocator)
{
    if (VzSanitizerHeapInUse())
        GTEST_SKIP() << "sanitizer builds never leave the bootstrap allocator";
    ASSERT_TRUE(StartTestPlayer(GetPlayerTestFolders().complete));
    // Routing must be on at the start, or finding it off at the end would prove nothing.
    ASSERT_TRUE(GetMemoryManager().IsRoutingActive());
    // Held past the end on purpose; its allocator goes with the clean-up.
    void* held = AllocateWithLabel(64, kMemTempJobAlloc, 16);
    ASSERT_NE(held, nullptr);
    std::string console;
    {
        // The capture lives only in this block, so its text is copied out before the block ends
        // and checked outside it.
        PlayerOutputCapture capture;
        EXPECT_TRUE(PlayerCleanup(true));
        DestroyGfxDevice();
        PlayerFinalCleanup();
        console = capture.console;
    }

    EXPECT_NE(console.find("There are remaining Allocations on the JobTempAlloc"), std::string::npos) << console;
    EXPECT_FALSE(GetMemoryManager().IsRoutingActive());
    EXPECT_EQ(GetMemoryManager().GetAllocator(kMemDefault), GetMemoryManager().GetBootstrapAllocator());
    // An allocation made after the final cleanup must still succeed, and is freed under the same
    // label it was made with.
    void* late = AllocateWithLabel(32, kMemDefault, 16);
    ASSERT_NE(late, nullptr);
    FreeWithLabel(late, kMemDefault);
}

TEST(PlayerShutdownOrder, ThreadsStopBeforeWhatTheyReadIsDeleted)
{
    const std::vector<const char*> names = GetEngineShutdownStepNames();
    // Gives a step's position, or records a failure and gives -1. The explicit failure matters: a
    // missing earlier step would otherwise pass, since -1 is less than any real position.
    auto at = [&](const char* name) {
        for (size_t i = 0; i < names.size(); ++i)
            if (std::string(names[i]) == name)
                return int(i);
        ADD_FAILURE() << name;
        return -1;
    };
    // A selection in the required order; other steps may lie between these. The job system is shut
    // down before the persistent and async read managers are destroyed, and is itself destroyed
    // only after them.
    const char* const order[] = {"FinishGfxDevice",     "CleanupAllObjects",       "CallStaticCleanups",
                                 "CleanupEngineGraphics", "StopBatchDeleteThread",  "ReleaseScreenManager",
                                 "ShutdownJobSystem",   "DestroyPersistentManager", "DestroyAsyncReadManager",
                                 "DestroyJobSystem",    "RunCleanupCallbacks",     "DestroyGlobalFileSystem",
                                 "ReleasePlayerLoopLists", "FinishMemoryFrames",   "CleanupLogging",
                                 "ReleaseMemory"};
    // Comparing neighbours is enough, because if A is before B and B before C, A is before C. It
    // starts at 1 so that i - 1 is valid.
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        EXPECT_LT(at(order[i - 1]), at(order[i])) << order[i - 1] << " before " << order[i];
}

namespace
{
    int s_LowMemory = 0;
    void OnLowMemory() { ++s_LowMemory; }
}

TEST_F(PlayerLifecycle, LowMemoryWarningRunsItsList)
{
    ASSERT_TRUE(StartTestPlayer(GetPlayerTestFolders().complete));
    // Cleared after the start, so the expected 1 counts only the explicit call below.
    s_LowMemory = 0;
    GetGlobalCallbacks().Get<kGlobalCallbackLowMemory>().Register(&OnLowMemory);
    PlayerLowMemory();
    GetGlobalCallbacks().Get<kGlobalCallbackLowMemory>().Unregister(&OnLowMemory);
    EXPECT_EQ(s_LowMemory, 1);
}

namespace
{
    // The audio interface's two pauses, as the player calls them.
    struct PauseRecordingAudio : IAudio
    {
        // The two kinds of pause are recorded apart, so a pause sent through the wrong one shows
        // up in the wrong list instead of passing.
        std::vector<bool> byApplication;
        std::vector<bool> all;
        void SetPausedByApplication(bool paused) override { byApplication.push_back(paused); }
        void SetPause(bool paused) override { all.push_back(paused); }
    };
}

// The player's pause is the application's pause of the audio, not the pause
// of every source.
TEST_F(PlayerLifecycle, PauseAndResumeReachTheAudioAsTheApplicationsPause)
{
    ASSERT_TRUE(StartTestPlayer(GetPlayerTestFolders().complete));
    IAudio* previous = GetIAudio();
    PauseRecordingAudio audio;
    SetIAudio(&audio);
    PlayerSetPauseState(kPlayerPaused, true);
    PlayerSetPauseState(kPlayerRunning, true);
    // The recorder is a local object, so the previous interface goes back before it leaves scope
    // and before TearDown stops the player.
    SetIAudio(previous);
    EXPECT_EQ(audio.byApplication, (std::vector<bool>{true, false}));
    EXPECT_TRUE(audio.all.empty());
}
