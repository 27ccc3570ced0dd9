/*
 * Takes the player through start-up, failing starts and shutdown, and checks at each stage which
 * callbacks fired, which manager slots are filled, what the console printed and whether a graphics
 * device exists. The tests start from data folders and arguments that the global test environment
 * prepares before the first of them. Callbacks and alerts are recorded by plain functions into
 * vectors at file scope, so a test clears its vector before relying on it. The argument list, boot
 * config and batch mode are process-wide too, and a test that changes them puts back what later
 * tests need.
 */
#include "Runtime/Application/Player/PlayerStartup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/BootConfig.h"
#include "Runtime/Application/Player/PlayerShutdown.h"
#include "Runtime/Application/Player/Tests/PlayerTestSupport.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
    // gtest calls TearDown even when an ASSERT has returned early from the test body, so a failed
    // test can't leave a half-started player for the next one.
    class PlayerStartup : public ::testing::Test
    {
    protected:
        void TearDown() override { StopTestPlayer(); }
    };

    std::vector<std::string> s_Events;
    void OnGlobalManagers() { s_Events.push_back("didLoadGlobalGameManagers"); }
    void OnEngineGraphics() { s_Events.push_back("initializedEngineGraphics"); }
    void OnManagerAssets() { s_Events.push_back("didLoadManagerAssets"); }

    std::vector<std::string> s_Alerts;
    void RecordAlert(const char* message) { s_Alerts.push_back(message); }
}

TEST_F(PlayerStartup, RuntimeInitialisesOnce)
{
    // The options are passed by address. PlayerTestOptions returns a function-local static, so the
    // pointer stays valid across every start in the process.
    SetPlayerEngineStartOptions(&PlayerTestOptions());
    ASSERT_FALSE(IsPlayerRuntimeInitialized());
    PlayerInitializeRuntime();
    ASSERT_TRUE(IsPlayerRuntimeInitialized());
    GlobalFileSystem* fs = GetFileSystem();
    ASSERT_NE(fs, nullptr);
    PlayerInitializeRuntime();
    EXPECT_EQ(GetFileSystem(), fs) << "a second call builds nothing again";
    // Any non-empty folder would do: it makes the empty string checked further down proof of a
    // reset, not of a value never set.
    GetFileSystem()->SetCurrentDirectory("/tmp");
    PlayerFinalCleanup();
    EXPECT_FALSE(IsPlayerRuntimeInitialized());
    EXPECT_EQ(GetFileSystem(), nullptr);
    // The clean-up left no file system, so one is built by hand to look at its initial folder,
    // then destroyed by hand to leave the pointer null again before TearDown.
    CreateGlobalFileSystem();
    EXPECT_EQ(std::string(GetFileSystem()->GetCurrentDirectory().c_str()), "") << "the final clean-up forgets the data folder";
    DestroyGlobalFileSystem();
}

TEST_F(PlayerStartup, CompleteFolderStartsInOrderWithoutAnArchive)
{
    const PlayerTestFolders& folders = GetPlayerTestFolders();
    // Guards the premise of the archive check below: without this, a stray archive in the folder
    // could change what the console says.
    ASSERT_FALSE(std::filesystem::exists(folders.complete + "/data.vezoz3d"));
    s_Events.clear();
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    // All three events fire inside StartTestPlayer, so the recorders have to be registered before
    // it.
    callbacks.Get<kGlobalCallbackDidLoadGlobalGameManagers>().Register(&OnGlobalManagers);
    callbacks.Get<kGlobalCallbackInitializedEngineGraphics>().Register(&OnEngineGraphics);
    callbacks.Get<kGlobalCallbackDidLoadManagerAssets>().Register(&OnManagerAssets);

    PlayerOutputCapture capture;
    const bool started = StartTestPlayer(folders.complete);
    // Unregistered before the ASSERT on the result, which would return from the test and leave the
    // recorders attached for later starts.
    callbacks.Get<kGlobalCallbackDidLoadGlobalGameManagers>().Unregister(&OnGlobalManagers);
    callbacks.Get<kGlobalCallbackInitializedEngineGraphics>().Unregister(&OnEngineGraphics);
    callbacks.Get<kGlobalCallbackDidLoadManagerAssets>().Unregister(&OnManagerAssets);
    ASSERT_TRUE(started) << capture.console;

    // Comparing whole vectors catches a missing, repeated or reordered event alike.
    EXPECT_EQ(s_Events, (std::vector<std::string>{"didLoadGlobalGameManagers", "initializedEngineGraphics",
                                                  "didLoadManagerAssets"}));
    for (int slot : {kPlayerSettingsSlot, kInputManagerSlot, kBuildSettingsSlot, kGraphicsSettingsSlot,
                     kQualitySettingsSlot, kRuntimeInitializeOnLoadManagerSlot, kTimeManagerSlot,
                     kDelayedCallManagerSlot})
        EXPECT_TRUE(IsManagerSlotSet(slot)) << GetManagerSlotClassName(slot);
    EXPECT_NE(GetJobQueue(), nullptr);
    EXPECT_TRUE(IsEngineGraphicsInitialized());
    EXPECT_NE(capture.console.find("Initialize engine version: "), std::string::npos);
    EXPECT_EQ(capture.console.find("Failed to install"), std::string::npos) << "no archive, no complaint";

    EXPECT_EQ(std::string(GetFileSystem()->GetCurrentDirectory().c_str()), folders.complete) << "the data folder";
    EXPECT_TRUE(InitializeEngineGraphics()) << "a second call returns at once";
    // First and last occurrence at the same offset means the line was printed once. If it were
    // absent both would be npos and also equal, which is why its presence is checked separately
    // above.
    EXPECT_EQ(capture.console.find("Initialize engine version: "), capture.console.rfind("Initialize engine version: "));
}

// The device writes sRGB exactly when the player settings ask for the
// linear colour space, told again once all managers are in.
TEST_F(PlayerStartup, TheDeviceWritesSRGBForALinearColourSpace)
{
    const PlayerTestFolders& folders = GetPlayerTestFolders();
    for (const int colorSpace : {0, 1})
    {
        PlayerOutputCapture capture;
        // Passing false stops after the part without graphics: the player settings are loaded by
        // then, but no device has been created yet.
        ASSERT_TRUE(StartTestPlayer(folders.complete, false)) << capture.console;
        // Overrides the loaded value before graphics start. 0 must end with sRGB writes off, 1
        // with them on.
        GetPlayerSettings().m_ActiveColorSpace = colorSpace;
        ASSERT_NE(InitGfxDevice(), nullptr);
        ASSERT_TRUE(PlayerInitEngineGraphics()) << capture.console;
        EXPECT_EQ(GetGfxDevice().GetSRGBWrite(), colorSpace == 1) << colorSpace;
        // The second round needs a player that is down, and TearDown only runs after the whole
        // loop.
        StopTestPlayer();
    }
}

TEST_F(PlayerStartup, MissingGlobalManagersStopsBeforeAnyManagerLoads)
{
    const PlayerTestFolders& folders = GetPlayerTestFolders();
    PlayerOutputCapture capture;
    EXPECT_FALSE(StartTestPlayer(folders.empty));
    EXPECT_NE(capture.console.find("No GlobalGameManagers file was found at " + folders.empty + ", quitting player!\n"),
              std::string::npos)
        << capture.console;
    // Walks the full slot range, so a manager loaded before the missing file was noticed would
    // show up here.
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
        EXPECT_FALSE(IsManagerSlotSet(slot)) << slot;
}

TEST_F(PlayerStartup, FailedLoadsPrintTheirTexts)
{
    const PlayerTestFolders& folders = GetPlayerTestFolders();
    {
        PlayerOutputCapture capture;
        EXPECT_FALSE(StartTestPlayer(folders.withoutBuildSettings));
        // The text is matched byte for byte: its inner line breaks are \r\n, while the last one is
        // a bare \n.
        EXPECT_NE(capture.console.find("PlayerInitEngineNoGraphics settings: Failed to load BuildSettings (internal "
                                       "index #10).\r\nMost likely data file is corrupted, or built with "
                                       "mismatching\r\neditor and platform support versions.\n"),
                  std::string::npos)
            << capture.console;
        // Stops this player before the next folder is started. The capture is still alive, so
        // shutdown output lands in this block's console and not in the next one's.
        StopTestPlayer();
    }
    {
        PlayerOutputCapture capture;
        // This folder has all its managers, so the start gets through the part without graphics
        // and fails in PlayerInitEngineGraphics, as the prefix of the expected text shows.
        EXPECT_FALSE(StartTestPlayer(folders.withoutPreloadData));
        EXPECT_NE(capture.console.find("PlayerInitEngineGraphics: PreloadData is missing. It should always be there.\n"),
                  std::string::npos)
            << capture.console;
    }
}

TEST_F(PlayerStartup, GraphicsDeviceNeedsTheNoGraphicsSwitch)
{
    ASSERT_FALSE(IsGfxDeviceCreated());
    // Replaces the process-wide arguments that the environment set once with a list lacking the
    // switch, so no device may be made.
    static const char* const kWithout[] = {"player"};
    SetupArgv(1, kWithout);
    EXPECT_EQ(InitGfxDevice(), nullptr);
    static const char* const kWith[] = {"player", "-nographics"};
    // Also restores the arguments for later tests, which can't create a device without the switch.
    SetupArgv(2, kWith);
    GfxDevice* device = InitGfxDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(InitGfxDevice(), device);
    EXPECT_TRUE(device->IsValidState());
    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDeviceCreated());
}

// Runs last of this suite's waits: each alert is offered once per process.
TEST_F(PlayerStartup, DebuggerWaitsFollowTheirBootKeys)
{
    SetDebugAlertFunction(&RecordAlert);
    BootConfigData& boot = GetBootConfigData();
    s_Alerts.clear();

    // The silent case comes first: once the alert has been offered it isn't offered again, and an
    // empty list would then prove nothing.
    boot.Clear();
    ASSERT_TRUE(boot.ParseText(nullptr, 0, "wait-for-native-debugger=OFF"));
    WaitForNativeDebugger();
    EXPECT_TRUE(s_Alerts.empty()) << "OFF in capitals is off";

    // Cleared so that the OFF value parsed above can't linger beside the new text.
    boot.Clear();
    ASSERT_TRUE(boot.ParseText(nullptr, 0, "wait-for-native-debugger"));
    WaitForNativeDebugger();
    WaitForNativeDebugger();
    EXPECT_EQ(s_Alerts, std::vector<std::string>{"You can attach a native debugger now if you want"})
        << "a key without a value waits, once";

    s_Alerts.clear();
    // With no key at all nothing is shown, and that silent call doesn't use up the single alert,
    // as the next step confirms.
    boot.Clear();
    WaitForManagedDebugger();
    EXPECT_TRUE(s_Alerts.empty());
    ASSERT_TRUE(boot.ParseText(nullptr, 0, "wait-for-managed-debugger=yes"));
    WaitForManagedDebugger();
    WaitForManagedDebugger();
    EXPECT_EQ(s_Alerts, std::vector<std::string>{"You can attach a managed debugger now if you want"});
    boot.Clear();
    SetDebugAlertFunction(nullptr);
}

// Needs no player, so it uses plain TEST. Reaching the line after ShowDebugAlert is itself the
// check that nothing waited for a person to answer.
TEST(PlayerDebugAlert, HeadlessInBatchModePrintsWithoutWaiting)
{
    SetBatchMode(true);
    PlayerOutputCapture capture;
    ShowDebugAlert("You can attach a native debugger now if you want");
    EXPECT_NE(capture.console.find("You can attach a native debugger now if you want"), std::string::npos);
    SetBatchMode(false);
}
