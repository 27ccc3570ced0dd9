/*
 * Runs the player shell inside the test program, on small data bundles written once to a temporary
 * folder, and checks its start, frames, pauses, quit and exit status. One fixture goes through the
 * process entry and gets a callback in the host loop; a second, built on it, owns the controller
 * and loop and moves them one step at a time. A replaced exit function records statuses instead of
 * ending the program. Console text, logged messages and the messages a scene object receives are
 * the evidence, so those shared lists are cleared before they are counted.
 */
#include "Classes/VezozAppController.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <memory>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Classes/UI/SplashScreen.h"
#include "Platform/AppShell/DeviceServices.h"
#include "Platform/AppShell/GLContext.h"
#include "Platform/AppShell/PngImage.h"
#include "Platform/AppShell/WindowBackend.h"
#include "Platform/AppShell/HostLoop.h"
#include "Platform/AppShell/UserDefaults.h"
#include "PlatformDependent/iPhonePlayer/IosPlayer.h"
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "PlatformDependent/iPhonePlayer/ShellServices.h"
#include "Runtime/Application/EngineStartup.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Application/Player/PlayerLoop.h"
#include "Runtime/Application/Player/PlayerShutdown.h"
#include "Runtime/Application/Player/PlayerStartup.h"
#include "Runtime/Application/Player/Tests/PlayerTestSupport.h"
#include "Runtime/Misc/PlayerFacts.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Graphics/SplashScreen.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Misc/ProcessExit.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
    // Shared by the whole program, so SetUp empties it; a test that starts the player more than
    // once must empty it between runs.
    std::vector<int> s_ExitStatuses;

    // Stands in for the end of the process: the status is kept and the
    // host loop stops, as the process would.
    void RecordExit(int status)
    {
        s_ExitStatuses.push_back(status);
        // This function returns to its caller, unlike a real exit. Stopping the loop is what lets
        // the process entry come back to the test. There may be no loop when the status arrives.
        if (appshell::HostLoop* loop = appshell::HostLoop::Current())
            loop->Stop();
    }

    void OnPause(void*, int, MessageData& data)
    {
        // The value is put into the text, so a test can count "OnApplicationPause true" apart from
        // "OnApplicationPause false".
        PlayerTestReceiver::s_Messages.push_back(std::string("OnApplicationPause ") + (data.value.boolValue ? "true" : "false"));
    }

    void RegisterPauseMessage()
    {
        GetMessageHandler().RegisterMessageCallback(PlayerTestReceiver::GetTypeStatic(), kMsgOnApplicationPause, OnPause,
                                                    &kMessageParameterBool);
    }

    const EngineStartOptions& ShellOptions()
    {
        // Built on first use and kept for the whole program, because SetUp hands its address to
        // the player.
        static const EngineStartOptions s_Options = [] {
            EngineStartOptions options = PlayerTestOptions();
            options.registerMessageCallbacks.push_back(&RegisterPauseMessage);
            return options;
        }();
        return s_Options;
    }

    struct Bundles
    {
        // Also marks whether the bundles are built: GetBundles does its work while this is empty.
        std::string root;
        std::string complete;
        std::string noManagers;
        std::string noPreloadData;
        std::string prefs;
    };

    // The first scene: one root game object that receives the messages.
    void WriteLevel0(const std::string& folder)
    {
        // Objects are created here, so the engine must be running. They exist just to be written,
        // and are destroyed again before the function returns.
        std::vector<Object*> made;
        SerializedFileWriter shared;
        PreloadData* preload = CreateObjectOfType<PreloadData>();
        made.push_back(preload);
        shared.AddObject(1, *preload);
        ASSERT_TRUE(shared.WriteToFile(core::string((folder + "/sharedassets0.assets").c_str())));

        SerializedFileWriter level;
        level.AddExternal("sharedassets0.assets");
        GameObject* root = CreateGameObjectWithComponents("Receiver", "Transform", "PlayerTestReceiver", nullptr);
        std::vector<Object*> objects{root, root->QueryTransform(), root->QueryComponent<PlayerTestReceiver>()};
        int64_t pathID = 10;
        // Two passes, because the objects refer to one another: the identifiers must all be mapped
        // before the first object is written. The root gets 10, its transform 11 and the receiver
        // 12.
        for (Object* object : objects)
            level.MapReference(object->GetInstanceID(), 0, pathID++);
        // Starts again from the same number, so that an object is written under the identifier its
        // references were mapped to.
        pathID = 10;
        for (Object* object : objects)
            level.AddObject(pathID++, *object);
        ASSERT_TRUE(level.WriteToFile(core::string((folder + "/level0").c_str())));
        DestroyObjectHighLevel(root, true);
        for (Object* object : made)
            DestroySingleObject(object);
    }

    // A bundle is a folder whose Data entry is a link. A file put into the data folder, such as a
    // boot config, therefore shows up in the bundle without a copy. Making the link throws if the
    // name is taken, so a name is used once under a root.
    std::string MakeBundle(const std::string& root, const char* name, const std::string& dataFolder)
    {
        const std::string bundle = root + "/" + name;
        std::filesystem::create_directories(bundle);
        std::filesystem::create_symlink(dataFolder, bundle + "/Data");
        return bundle;
    }

    // The first call does the building and later calls return the same bundles. That first call
    // starts and stops an engine of its own, so it must come before a test's player is up; SetUp
    // makes it first of all.
    const Bundles& GetBundles()
    {
        static Bundles s_Bundles;
        if (!s_Bundles.root.empty())
            return s_Bundles;
        char pattern[] = "/tmp/vezoz-shell-XXXXXX";
        // mkdtemp writes the chosen name over the X letters in this array, so it must be a
        // writable array and not a literal.
        EXPECT_NE(mkdtemp(pattern), nullptr);
        s_Bundles.root = pattern;
        const PlayerTestFolders& folders = GetPlayerTestFolders();
        EXPECT_TRUE(StartEngine(ShellOptions()));
        WriteLevel0(folders.complete);
        WriteLevel0(folders.withoutPreloadData);
        StopEngine();
        s_Bundles.complete = MakeBundle(s_Bundles.root, "Complete", folders.complete);
        s_Bundles.noManagers = MakeBundle(s_Bundles.root, "NoManagers", folders.empty);
        s_Bundles.noPreloadData = MakeBundle(s_Bundles.root, "NoPreloadData", folders.withoutPreloadData);
        s_Bundles.prefs = s_Bundles.root + "/prefs.store";
        // Registered after the static bundles were constructed, so it runs before their strings
        // are destroyed. Setting VZ_KEEP leaves the folder in place for a look at the files.
        std::atexit([] {
            std::error_code ignored;
            if (std::getenv("VZ_KEEP") == nullptr)
                std::filesystem::remove_all(s_Bundles.root, ignored);
        });
        return s_Bundles;
    }

    // A missing part gives one past the text's size: for a text of 3 characters, 4. It then
    // compares greater than the place of a part that was found. In a chain of "less than" checks
    // this lets a missing last part pass, so such a chain ends with a check against the text's
    // size.
    size_t Find(const std::string& text, const std::string& part)
    {
        const size_t at = text.find(part);
        return at == std::string::npos ? text.size() + 1 : at;
    }

    int CountOf(const std::vector<std::string>& list, const std::string& value)
    {
        return (int)std::count(list.begin(), list.end(), value);
    }

    // Gives a test an empty preference store, the test's engine options and the recording exit
    // function, and puts the exit function and signals back afterwards. RunPlayer is for tests of
    // the whole process entry.
    class ShellTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            GetBundles();
            appshell::OpenStandardUserDefaults(GetBundles().prefs);
            // The file goes away between the two opens, so the second one does not find values
            // that an earlier test wrote.
            std::filesystem::remove(GetBundles().prefs);
            appshell::OpenStandardUserDefaults(GetBundles().prefs);
            SetPlayerEngineStartOptions(&ShellOptions());
            m_PreviousExit = SetProcessExitFunction(&RecordExit);
            s_ExitStatuses.clear();
            PlayerTestReceiver::s_Messages.clear();
            appshell::HostLoop::ClearTerminationRequest();
        }

        void TearDown() override
        {
            // Whatever a failed start left up goes down.
            IosPlayerQuit();
            IosShellSetBundlePath(nullptr);
            SetProcessExitFunction(m_PreviousExit);
            appshell::HostLoop::ClearTerminationRequest();
            // Back to the default action, so that a signal sent to the test program between tests
            // ends it as usual.
            std::signal(SIGTERM, SIG_DFL);
            std::signal(SIGINT, SIG_DFL);
        }

        // The process entry on a bundle, with a call run on every pass of
        // the host loop.
        int RunPlayer(const std::string& bundle, std::vector<const char*> arguments, std::function<void()> everyPass)
        {
            // Set before the entry runs, since the start reads its data from the bundle.
            IosShellSetBundlePath(bundle.c_str());
            // The entry expects the program's name first, as in a real argument list, so tests
            // pass just the options.
            arguments.insert(arguments.begin(), "vezoz-player");
            m_EveryPass = std::move(everyPass);
            m_Watching = true;
            // The loop exists once the entry runs: the first posted call is
            // made from the launch's observer.
            s_Test = this;
            appshell::AddLifeCycleObserver(appshell::LifeCycleEvent::kDidFinishLaunching, &ShellTest::OnLaunched, this);
            const int status = IosShellRunPlayer((int)arguments.size(), const_cast<char**>(arguments.data()));
            // The observer holds a pointer to this fixture, which is gone once the test ends.
            appshell::RemoveLifeCycleObservers(this);
            // A watch call that is still queued would post itself again; PostWatch stops at this
            // flag.
            m_Watching = false;
            return status;
        }

        static void OnLaunched(void* test) { static_cast<ShellTest*>(test)->PostWatch(); }

        // Keeps itself going: the posted call runs the test's callback and then posts the next
        // one. The chain ends when there is no current loop or RunPlayer has finished watching.
        void PostWatch()
        {
            appshell::HostLoop* loop = appshell::HostLoop::Current();
            if (loop == nullptr || !m_Watching)
                return;
            loop->Post([this] {
                // A test that just waits for the run to end passes no callback.
                if (m_EveryPass)
                    m_EveryPass();
                PostWatch();
            });
        }

        static uint64_t Frames()
        {
            // Without a controller the count is 0, so conditions such as "frame 3 reached" simply
            // do not hold before the launch or after the shutdown.
            VezozAppController* controller = GetShellState().appController;
            return controller != nullptr ? controller->GetPlayerFrameCount() : 0;
        }

        static inline ShellTest* s_Test = nullptr;
        ProcessExitFunction m_PreviousExit = nullptr;
        std::function<void()> m_EveryPass;
        bool m_Watching = false;
    };
}

TEST_F(ShellTest, StartRunsTheStagesAndAQuitEndsTheProcessWithStatusZero)
{
    PlayerOutputCapture capture;
    bool batchFrame = false;
    bool frameActive = true;
    bool hadFocus = false;
    uint64_t framesBeforeQuit = 0;
    const int status = RunPlayer(GetBundles().complete, {"-batchmode", "-nographics"}, [&] {
        // The values are read while the player is alive, since the shutdown has happened by the
        // time RunPlayer returns.
        if (Frames() == 3)
        {
            framesBeforeQuit = Frames();
            batchFrame = IsBatchMode();
            hadFocus = GetPlayerFocus();
            frameActive = GetPlayerFrameActiveFlag();
            // What Application.Quit asks for.
            GetInputManager().SetShouldQuit(true);
        }
    });
    EXPECT_EQ(status, 0);
    // Compared as a whole list: a second exit call would fail this as much as a wrong status.
    ASSERT_EQ(s_ExitStatuses, std::vector<int>{0});
    EXPECT_TRUE(batchFrame);
    EXPECT_FALSE(frameActive) << "batch frames keep the frame-active flag false";
    EXPECT_EQ(framesBeforeQuit, 3u) << "frames ran until the quit";
    EXPECT_FALSE(IsEngineStarted()) << "the player was shut down before the exit";
    EXPECT_TRUE(GetShellState().appResignedActive);

    const std::string& out = capture.console;
    const size_t built = Find(out, "Built from '");
    const size_t launched = Find(out, "-> applicationDidFinishLaunching()\n");
    const size_t engine = Find(out, "Initialize engine version: ");
    const size_t active = Find(out, "-> applicationDidBecomeActive()\n");
    EXPECT_LT(built, launched);
    // The engine's version comes with the graphics, in the deferred start.
    EXPECT_LT(launched, active);
    EXPECT_LT(active, engine);
    // Closes the chain of order checks above. If the engine text were missing, its place would be
    // one past the size and the check before this one would still pass; this one would not.
    EXPECT_LE(engine, out.size());
    EXPECT_EQ(capture.CountLogs("no boot config - using default values"), 1);
    EXPECT_TRUE(hadFocus);
    EXPECT_EQ(CountOf(PlayerTestReceiver::s_Messages, "OnApplicationQuit"), 1);
}

TEST_F(ShellTest, AQuitWithAStatusEndsTheProcessWithThatStatus)
{
    PlayerOutputCapture capture;
    RunPlayer(GetBundles().complete, {"-batchmode", "-nographics"}, [] {
        // The status goes in with the quit request and must come out at the exit function
        // unchanged.
        if (Frames() == 2)
            GetInputManager().SetShouldQuit(true, 3);
    });
    EXPECT_EQ(s_ExitStatuses, std::vector<int>{3}) << "a failed start-up quits with 1, and the process reports it";
}

TEST_F(ShellTest, SigtermTerminatesThroughTheDelegate)
{
    PlayerOutputCapture capture;
    const int status = RunPlayer(GetBundles().complete, {"-batchmode", "-nographics"}, [] {
        if (Frames() == 2)
            std::raise(SIGTERM);
    });
    EXPECT_EQ(status, 0);
    // Here the entry returns its status in the ordinary way, whereas a quit from a script goes
    // through the exit function.
    EXPECT_TRUE(s_ExitStatuses.empty());
    EXPECT_LT(Find(capture.console, "-> applicationWillTerminate()\n"), capture.console.size());
    EXPECT_FALSE(IsEngineStarted()) << "the player was shut down";
    EXPECT_EQ(CountOf(PlayerTestReceiver::s_Messages, "OnApplicationQuit"), 1);
}

// Uses a real child process, because in the test program the exit function is replaced and the
// true exit status cannot be seen.
TEST_F(ShellTest, ThePlayerProcessEndsWithStatusZeroOnSigterm)
{
    // The executable's folder is the bundle: a copy sits next to the data.
    const std::string bundle = GetBundles().root + "/Process";
    std::filesystem::create_directories(bundle);
    std::filesystem::copy_file(VZ_PLAYER_EXECUTABLE, bundle + "/vezoz-player",
                               std::filesystem::copy_options::overwrite_existing);
    // The error is ignored because the link may be there already from an earlier run of this test
    // in the same program.
    std::error_code ignored;
    std::filesystem::create_symlink(GetPlayerTestFolders().complete, bundle + "/Data", ignored);
    const std::string output = bundle + "/output.txt";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Both output streams go into one file, which keeps their lines in the order they were
        // written. The descriptors stay open across the exec.
        std::FILE* out = std::freopen(output.c_str(), "w", stdout);
        if (out == nullptr || dup2(fileno(out), 2) < 0)
            _exit(99);
        const std::string program = bundle + "/vezoz-player";
        execl(program.c_str(), program.c_str(), "-batchmode", "-nographics", (char*)nullptr);
        // Reached just when the exec fails. _exit skips the exit handlers the child inherited, one
        // of which would delete the parent's bundles; 98 and 99 tell the two early failures apart.
        _exit(98);
    }
    // Reads the whole file afresh, as the child is still adding to it.
    auto read = [&] {
        std::ifstream in(output);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    // Running frames once the deferred start has brought graphics up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The engine text is the sign that the deferred start has reached graphics. After 60 seconds
    // the wait ends anyway, and the signal is sent so that the child can be collected.
    while (read().find("Initialize engine version: ") == std::string::npos && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Leaves time for some frames after that text, so that the signal meets a running player and
    // not one in the middle of its start.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(child, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string text = read();
    // Tells an exit from a death by signal: a child killed by the default action has no exit
    // status to compare. The output is printed to explain a failure.
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
    EXPECT_LT(Find(text, "-> applicationDidFinishLaunching()\n"), Find(text, "-> applicationDidBecomeActive()\n"));
    EXPECT_LT(Find(text, "-> applicationDidBecomeActive()\n"), Find(text, "-> applicationWillTerminate()\n"));
    EXPECT_LE(Find(text, "-> applicationWillTerminate()\n"), text.size());
}

TEST_F(ShellTest, AFailingStagePrintsItsTextAndEndsWithStatusOne)
{
    struct Case
    {
        std::string bundle;
        std::vector<const char*> arguments;
        const char* text;
    };
    // The cases fail at three different stages. The first has no managers to load, the second
    // leaves out -nographics so that the device stage fails, and the third gets past those but
    // lacks preload data. The texts are matched character for character, with their leading spaces
    // and line end.
    const std::vector<Case> cases = {
        {GetBundles().noManagers, {"-batchmode", "-nographics"}, "   engine intialization failed\n"},
        {GetBundles().complete, {"-batchmode"}, "   gfx device intialization failed\n"},
        {GetBundles().noPreloadData, {"-batchmode", "-nographics"}, "   gfx intialization failed\n"},
    };
    for (const Case& c : cases)
    {
        // The cases share one fixture, so what SetUp clears once has to be cleared here for each.
        s_ExitStatuses.clear();
        PlayerOutputCapture capture;
        // No callback is needed to end the run: the failed start asks for the exit, and the
        // recording function stops the loop.
        RunPlayer(c.bundle, c.arguments, nullptr);
        EXPECT_EQ(s_ExitStatuses, std::vector<int>{1}) << c.text;
        EXPECT_LT(Find(capture.console, c.text), capture.console.size()) << c.text;
        EXPECT_FALSE(GetShellState().engineReady) << c.text;
        // Takes down what the failed start left running, so that the next case begins from
        // nothing. TearDown would do this just for the last one.
        IosPlayerQuit();
    }
}

TEST_F(ShellTest, ABootConfigIsReadWithoutTheDefaultsMessage)
{
    // Written into the shared data folder, which the complete bundle reaches through its Data
    // link.
    const std::string config = GetPlayerTestFolders().complete + "/boot.config";
    {
        std::FILE* file = std::fopen(config.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("shell-test-key=7\n", file);
        std::fclose(file);
    }
    PlayerOutputCapture capture;
    RunPlayer(GetBundles().complete, {"-batchmode", "-nographics"}, [] {
        if (Frames() == 1)
            GetInputManager().SetShouldQuit(true);
    });
    // Removed before the checks, because the folder serves the other tests too, and the first one
    // counts on the message about a missing boot config.
    std::filesystem::remove(config);
    EXPECT_EQ(s_ExitStatuses, std::vector<int>{0});
    EXPECT_EQ(capture.CountLogs("no boot config - using default values"), 0);
}

// The life cycle, driven one event and one pass at a time.
class ShellLifeCycleTest : public ShellTest
{
protected:
    // Launches but does not activate: the engine is not ready yet, and a test decides when the
    // first activation comes. Tests that need a running player call Start.
    void SetUp() override
    {
        ShellTest::SetUp();
        static const char* const kArguments[] = {"vezoz-player", "-batchmode", "-nographics"};
        IosShellSetBundlePath(GetBundles().complete.c_str());
        IosPlayerInitRuntime(3, kArguments);
        m_Controller = std::make_unique<VezozAppController>();
        m_Loop = std::make_unique<appshell::HostLoop>(*m_Controller);
        ASSERT_TRUE(m_Loop->Launch());
    }

    void TearDown() override
    {
        // The order matters: the loop refers to the controller, so it terminates and goes away
        // while the controller still exists. The base fixture then quits whatever remains.
        m_Loop->Terminate();
        m_Loop.reset();
        m_Controller.reset();
        ShellTest::TearDown();
    }

    // The first activation and the start it schedules.
    void Start()
    {
        // The activation does not start the engine itself but posts one call that does. The call
        // is run by hand and must be the single one waiting.
        m_Loop->Activate();
        ASSERT_EQ(m_Loop->RunPostedCalls(), 1u);
        ASSERT_TRUE(GetShellState().engineReady);
        m_Loop->RunOnePass();
        // Drops the messages of the start and its first frame, so that a test counts just what it
        // causes itself.
        PlayerTestReceiver::s_Messages.clear();
    }

    std::unique_ptr<VezozAppController> m_Controller;
    std::unique_ptr<appshell::HostLoop> m_Loop;
};

TEST_F(ShellLifeCycleTest, TheStartRunsOnceAfterTheFirstActivation)
{
    m_Loop->Activate();
    // The second activation comes before the posted start has run, which is when a start could be
    // scheduled twice.
    m_Loop->Activate();
    EXPECT_FALSE(GetShellState().engineReady) << "the start waits for the next pass";
    EXPECT_EQ(m_Loop->RunPostedCalls(), 1u) << "a second activation schedules nothing further";
    EXPECT_TRUE(GetShellState().engineReady);
    EXPECT_EQ(m_Loop->RunPostedCalls(), 0u);

    dynamic_array<Object*> receivers(kMemTempAlloc);
    // The first scene holds one receiver, so the number of receivers tells how many times it was
    // loaded: 2 would mean a second load.
    Object::FindObjectsOfType(PlayerTestReceiver::GetTypeStatic(), receivers, false);
    ASSERT_EQ(receivers.size(), 1u);

    // A repeated start reports and returns: no second scene, no second device.
    PlayerOutputCapture capture;
    m_Controller->startVezoz();
    EXPECT_EQ(capture.CountLogs("[VezozAppController startVezoz:] called after Vezoz has been initialized"), 1);
    receivers.clear();
    Object::FindObjectsOfType(PlayerTestReceiver::GetTypeStatic(), receivers, false);
    EXPECT_EQ(receivers.size(), 1u);
}

namespace
{
    // The splash reads its time from here, so a test moves it by hand and does not depend on the
    // speed of the machine.
    double s_SplashNow = 0.0;
    double SplashClock() { return s_SplashNow; }
    Sprite* NoEngineLogo() { return nullptr; }

    // Used as the sign that the first scene is there: 0 before it activates, 1 after.
    size_t CountReceivers()
    {
        dynamic_array<Object*> receivers(kMemTempAlloc);
        Object::FindObjectsOfType(PlayerTestReceiver::GetTypeStatic(), receivers, false);
        return receivers.size();
    }
}

// With the player settings' splash on, the first scene loads behind it: not
// active while the splash shows, allowed to activate once it fades (its
// clock held while the scene finishes loading), and the fade then runs out.
TEST_F(ShellLifeCycleTest, WithTheSplashOnTheFirstSceneActivatesOnceTheSplashFades)
{
    PlayerSplashSettings splash{nullptr};
    splash.m_ShowVezozSplashScreen = true;
    splash.m_ShowVezozSplashLogo = false;
    // An arbitrary start away from zero; the test relies on differences alone.
    s_SplashNow = 50.0;
    EngineSplashScreen::SetClock(&SplashClock);
    EngineSplashScreen::UseSettings(&splash);
    EngineSplashScreen::SetEngineLogoLoader(&NoEngineLogo);
    EngineSplashScreen::Reset();
    // The splash is given the address of a local settings object. This guard is declared after it
    // and so is destroyed first, taking the pointer back while the object still exists, also when
    // an ASSERT leaves the test early.
    struct Restore
    {
        ~Restore()
        {
            EngineSplashScreen::Reset();
            EngineSplashScreen::SetClock(nullptr);
            EngineSplashScreen::UseSettings(nullptr);
            EngineSplashScreen::SetEngineLogoLoader(nullptr);
        }
    } restore;

    // Start is not used here, because it would run a pass, and the state before the first pass is
    // part of what is checked.
    m_Loop->Activate();
    ASSERT_EQ(m_Loop->RunPostedCalls(), 1u);
    ASSERT_TRUE(GetShellState().engineReady);
    EXPECT_EQ(CountReceivers(), 0u) << "the scene waits behind the splash";
    EXPECT_EQ(EngineSplashScreen::GetState(), EngineSplashScreen::kNotStarted);

    // Without logos the first render-only frame goes straight to the fade.
    m_Loop->RunOnePass();
    EXPECT_EQ(EngineSplashScreen::GetState(), EngineSplashScreen::kFadingOut);
    EXPECT_EQ(CountReceivers(), 0u);

    // The fading splash lets the scene activate; its clock stands still
    // until the load, on the loading thread, is done.
    for (int pass = 0; pass < 10000 && CountReceivers() == 0; ++pass)
    {
        // The limit of 10000 passes, with half a millisecond of sleep in each, gives the loading
        // thread at least 5 seconds before the test gives up.
        m_Loop->RunOnePass();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        // Time moves on a full second a pass while the splash is held. After 20 passes the clock
        // has gone from 50 to 70, and the splash must still be fading, as none of the held time
        // counts.
        s_SplashNow += 1.0;
        // Counted again, since the pass just run may have activated the scene, and then the clock
        // need not be held any longer.
        if (CountReceivers() == 0)
        {
            EXPECT_TRUE(EngineSplashScreen::IsPaused());
        }
    }
    ASSERT_EQ(CountReceivers(), 1u);
    EXPECT_FALSE(EngineSplashScreen::IsPaused());
    EXPECT_EQ(EngineSplashScreen::GetState(), EngineSplashScreen::kFadingOut) << "the held time does not count";

    // If the loop ended with the clock at 70, the next pass sees 70.6, which must be enough to run
    // out the rest of the fade now that the clock is no longer held.
    s_SplashNow += 0.6;
    m_Loop->RunOnePass();
    EXPECT_EQ(EngineSplashScreen::GetState(), EngineSplashScreen::kFinished);
}

TEST_F(ShellLifeCycleTest, AResignPausesOnceThroughTheExtraFrameAndTheActivationResumes)
{
    Start();
    PlayerPrefs::SetInt(core::string("shell-pause"), 5);
    // Taken right before the resign: one more frame is expected from the resign itself and none
    // from the passes after it.
    const uint64_t before = Frames();
    m_Loop->Resign();
    EXPECT_EQ(Frames(), before + 1) << "the extra repaint";
    EXPECT_TRUE(IosPlayerIsPaused());
    EXPECT_EQ(CountOf(PlayerTestReceiver::s_Messages, "OnApplicationPause true"), 1);
    EXPECT_EQ(CountOf(PlayerTestReceiver::s_Messages, "OnApplicationFocus false"), 1);
    {
        // A second store opened on the same file shows what has reached the disk; the player's own
        // store would show the value even if it were never written.
        appshell::UserDefaults written(GetBundles().prefs);
        EXPECT_TRUE(written.Contains("shell-pause")) << "the pause writes the preferences";
    }

    m_Loop->RunOnePass();
    EXPECT_EQ(Frames(), before + 1) << "no frame while resigned";

    PlayerTestReceiver::s_Messages.clear();
    m_Loop->Activate();
    // The paused state ends with the activation, but the scene hears of it in the next frame. The
    // checks on both sides of the pass hold the two apart.
    EXPECT_FALSE(IosPlayerIsPaused());
    EXPECT_EQ(CountOf(PlayerTestReceiver::s_Messages, "OnApplicationPause false"), 0) << "the resume waits for a frame";
    m_Loop->RunOnePass();
    EXPECT_EQ(CountOf(PlayerTestReceiver::s_Messages, "OnApplicationPause false"), 1);
    EXPECT_EQ(CountOf(PlayerTestReceiver::s_Messages, "OnApplicationPause true"), 0);
}

TEST_F(ShellLifeCycleTest, AResignWhilePausedNeitherPausesAgainNorUnpausesLater)
{
    Start();
    // Paused by the caller and not by the resign, so the resign must remember this and the
    // activation must not undo it.
    m_Controller->setPaused(true);
    EXPECT_EQ(CountOf(PlayerTestReceiver::s_Messages, "OnApplicationPause true"), 1) << "sent at once";
    const uint64_t before = Frames();
    m_Loop->Resign();
    EXPECT_TRUE(GetShellState().wasPausedAtResign);
    // No extra repaint this time: that frame belongs to a pause the resign makes itself, and here
    // the player was paused already.
    EXPECT_EQ(Frames(), before);
    EXPECT_EQ(CountOf(PlayerTestReceiver::s_Messages, "OnApplicationPause true"), 1);
    m_Loop->Activate();
    EXPECT_TRUE(IosPlayerIsPaused());

    // Paused, the tick runs no player frame but still runs the shell's part
    // (here: a call posted from another thread).
    testing::internal::CaptureStdout();
    // The join makes sure the call has been posted before the flag is read. Anything it prints is
    // captured and dropped.
    std::thread([] { IosPlayerWillResume(); }).join();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(IsResumePending());
    // Runs the posted call without a player frame, so the flag changes while the frame count stays
    // the same.
    m_Controller->repaint();
    EXPECT_TRUE(IsResumePending());
    EXPECT_EQ(Frames(), before);
}

TEST_F(ShellLifeCycleTest, CustomBackgroundBehaviourTakesTheFocusWithoutPausing)
{
    Start();
    GetPlayerSettings().iosUseCustomAppBackgroundBehavior = true;
    const uint64_t before = Frames();
    m_Loop->Resign();
    // Put back before the checks, as the settings are shared with later tests. The setting matters
    // during the resign alone.
    GetPlayerSettings().iosUseCustomAppBackgroundBehavior = false;
    EXPECT_FALSE(IosPlayerIsPaused());
    EXPECT_EQ(Frames(), before);
    EXPECT_EQ(CountOf(PlayerTestReceiver::s_Messages, "OnApplicationFocus false"), 1);
    EXPECT_EQ(CountOf(PlayerTestReceiver::s_Messages, "OnApplicationPause true"), 0);
}

TEST_F(ShellLifeCycleTest, PauseCallsOffTheMainThreadRunOnItBeforeTheNextFrame)
{
    Start();
    testing::internal::CaptureStdout();
    // The thread is joined first, so the checks below see everything the call did at once: it
    // prints its warning and leaves the pause for the main thread.
    std::thread([] { VezozPause(1); }).join();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Warning: Calling VezozPause functions should be done on the main thread!"), std::string::npos);
    EXPECT_FALSE(IosPlayerIsPaused()) << "nothing changed on the other thread";
    EXPECT_TRUE(PlayerTestReceiver::s_Messages.empty());

    const uint64_t before = Frames();
    // Posted calls run ahead of the frame in a pass. The pause is therefore in force when the
    // frame's turn comes, and the frame count does not move.
    m_Loop->RunOnePass();
    EXPECT_TRUE(IosPlayerIsPaused());
    EXPECT_EQ(CountOf(PlayerTestReceiver::s_Messages, "OnApplicationPause true"), 1);
    EXPECT_EQ(Frames(), before) << "paused before the frame, so no frame ran";
}

TEST_F(ShellLifeCycleTest, TheFrameRateFollowsTheTargetUpToTheDisplaysMaximum)
{
    Start();
    struct Case
    {
        int32_t target;
        int32_t expected;
    };
    const int32_t max = IosShellMaxFramesPerSecond();
    // Zero and negative targets mean the rate of 30, and 24 is taken as it is. The target of 120
    // must come down to the display's maximum, so this case supposes a maximum of 120 or less.
    for (const Case& c : {Case{-1, 30}, Case{0, 30}, Case{24, 24}, Case{120, max}})
    {
        SetTargetFrameRate(c.target);
        m_Controller->callbackFramerateChange(-1);
        ASSERT_NE(m_Controller->vezozDisplayLink(), nullptr);
        EXPECT_EQ(m_Controller->vezozDisplayLink()->GetPreferredFramesPerSecond(), c.expected) << c.target;
        // Touch events are pumped when the rate reaches the display's maximum on a machine with
        // more than one processor. With a maximum of 60, the target 24 gives false, and 120, held
        // to 60, gives true on two processors.
        EXPECT_EQ(GetShellState().pumpTouchEvents, c.expected >= max && IosShellProcessorCount() > 1) << c.target;
    }
    // A script's setting reaches the link without the shell asking.
    SetTargetFrameRate(20);
    EXPECT_EQ(m_Controller->vezozDisplayLink()->GetPreferredFramesPerSecond(), 20);
    EXPECT_TRUE(m_Controller->vezozDisplayLink()->IsPaced() || IsBatchMode());
    SetTargetFrameRate(-1);
    EXPECT_EQ(m_Controller->vezozDisplayLink()->GetPreferredFramesPerSecond(), 30);
}

TEST_F(ShellLifeCycleTest, TheQuitWritesThePreferences)
{
    Start();
    PlayerPrefs::SetFloat(core::string("shell-quit"), 2.5f);
    // Terminates inside the test, so that the file can be read after the shutdown; TearDown then
    // calls Terminate once more.
    m_Loop->Terminate();
    EXPECT_FALSE(IsEngineStarted());
    appshell::UserDefaults written(GetBundles().prefs);
    ASSERT_TRUE(written.Find("shell-quit").has_value());
    // 2.5 has an exact binary form, so it goes from float to double without rounding and can be
    // compared for equality.
    EXPECT_EQ(written.Find("shell-quit")->real, 2.5);
}

namespace
{
    // The colour at the centre of the window on the X screen, through xwd
    // and netpbm; empty when it cannot be read.
    std::vector<int> WindowCentreOnScreen()
    {
        appshell::WindowBackend* backend = appshell::WindowBackend::Current();
        if (backend == nullptr)
            return {};
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(SDL_GetWindowFromID(backend->GetWindowID()), &wx, &wy);
        // The centre in screen coordinates: a window at 100, 50 with 640 by 480 pixels gives 420,
        // 290.
        const int cx = wx + backend->GetPixelWidth() / 2, cy = wy + backend->GetPixelHeight() / 2;
        // Takes the whole screen and not the window's own buffer, so the colour is what a user
        // would see. The tools cut out one pixel, scale it to a maximum of 255 and print it as
        // plain text.
        FILE* pipe = popen(("xwd -silent -root | xwdtopnm 2>/dev/null | pnmcut " + std::to_string(cx) + " " + std::to_string(cy) +
                            " 1 1 | pnmdepth 255 | pnmtoplainpnm")
                               .c_str(),
                           "r");
        std::vector<int> centre;
        if (pipe != nullptr)
        {
            int w = 0, h = 0, max = 0, r = 0, g = 0, b = 0;
            // The text is the P3 mark, width, height and maximum, then the three colours: six
            // numbers in all. If a tool is missing or fails, fewer are read and the result stays
            // empty.
            if (std::fscanf(pipe, "P3 %d %d %d %d %d %d", &w, &h, &max, &r, &g, &b) == 6)
                centre = {r, g, b};
            pclose(pipe);
        }
        return centre;
    }

    // The window test's device maker: it reads the screen, then makes the
    // device the engine would. The device is made in the middle of the
    // start, with the first scene still to come.
    std::vector<int> s_CentreDuringStart;
    GfxDevice* (*s_EngineDeviceMaker)(GfxDeviceRenderer) = nullptr;
    GfxDevice* ReadScreenThenMakeDevice(GfxDeviceRenderer renderer)
    {
        s_CentreDuringStart = WindowCentreOnScreen();
        // With no device maker saved, a null device is returned so that the start can still go on.
        return s_EngineDeviceMaker != nullptr ? s_EngineDeviceMaker(renderer) : CreateNullGfxDevice();
    }
}

TEST_F(ShellTest, WindowPlayerShowsTheLaunchImageStartsOnceAndEndsOnClose)
{
    // Needs a display and an explicit request, since it opens a real window and reads the screen.
    if (std::getenv("VZ_WINDOW_TESTS") == nullptr || std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "run on an X server by Classes.WindowPlayerUnderX";
    const std::string bundle = GetBundles().complete;
    // A flat launch image, drawn large enough that the window's scaling keeps
    // its centre flat.
    appshell::Image launch;
    launch.width = 64;
    launch.height = 48;
    // Four bytes a pixel: 64 times 48 is 3072 pixels, so 12288 bytes.
    launch.rgba.resize((size_t)64 * 48 * 4);
    for (size_t i = 0; i < (size_t)64 * 48; ++i)
    {
        launch.rgba[i * 4 + 0] = 0xE8;
        launch.rgba[i * 4 + 1] = 0xB0;
        launch.rgba[i * 4 + 2] = 0x4B;
        launch.rgba[i * 4 + 3] = 0xFF;
    }
    std::vector<uint8_t> png;
    ASSERT_TRUE(appshell::EncodePngImage(launch, png));
    // The stream is a temporary and closes at the end of this statement, so the image is complete
    // on disk before the player looks for it.
    std::ofstream(bundle + "/LaunchImage.png", std::ios::binary).write((const char*)png.data(), (std::streamsize)png.size());
    // Drops cached answers about bundle images, so that the file just written is looked up afresh.
    ClearBundleImageCache();
    GfxDeviceModuleSlots& slots = GetGfxDeviceModuleSlots();
    // The slots are shared by the whole program, and one of them is replaced during the run; this
    // copy puts them back afterwards.
    const GfxDeviceModuleSlots previousSlots = slots;
    slots.renderingApi = &VezozSelectedRenderingAPI;

    PlayerOutputCapture capture;
    s_CentreDuringStart.clear();
    int passes = 0;
    int apiAtLaunch = -1;
    int contextVersion = 0;
    std::vector<int> centre;
    uint64_t frameAtFocus = 0;
    const int status = RunPlayer(bundle, {}, [&] {
        appshell::WindowBackend* backend = appshell::WindowBackend::Current();
        ++passes;
        if (passes == 1 && backend != nullptr)
        {
            // The splash, before the start, as the window shows it of its own.
            apiAtLaunch = VezozSelectedRenderingAPI();
            if (appshell::GLContext* context = IosShellSelectedGLContext())
                contextVersion = context->GetMajorVersion();
            centre = WindowCentreOnScreen();
            // The engine is up without graphics: its device maker is set.
            s_EngineDeviceMaker = slots.createGLESDevice;
            slots.createGLESDevice = &ReadScreenThenMakeDevice;
        }
        // The window events below wait until the engine is ready, so they meet a running player
        // and not one that is still starting.
        if (backend == nullptr || !GetShellState().engineReady)
            return;
        const uint32_t id = backend->GetWindowID();
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        // The steps follow one another by these conditions: focus is lost once at frame 2 or
        // later, regained while resigned, and the window closed 4 frames after the loss. With the
        // loss at frame 2, the close comes from frame 6 on. SDL copies a pushed event, so the
        // local one may be reused.
        if (Frames() >= 2 && frameAtFocus == 0)
        {
            frameAtFocus = Frames();
            e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            SDL_PushEvent(&e);
        }
        else if (frameAtFocus != 0 && passes % 5 == 0 && GetShellState().appResignedActive)
        {
            e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            SDL_PushEvent(&e);
        }
        else if (Frames() >= frameAtFocus + 4 && frameAtFocus != 0)
        {
            e.window.event = SDL_WINDOWEVENT_CLOSE;
            SDL_PushEvent(&e);
        }
    });
    slots = previousSlots;
    EXPECT_EQ(status, 0);
    // Closing the window ends the run through the entry's return, so the exit function is not
    // called.
    EXPECT_TRUE(s_ExitStatuses.empty());
    EXPECT_TRUE(apiAtLaunch == apiOpenGLES3 || apiAtLaunch == apiOpenGLES2) << apiAtLaunch;
    EXPECT_GE(contextVersion, 2) << "a real context of the choice";
    // From the window's first show until the first scene's first frame.
    const struct
    {
        const char* when;
        std::vector<int> shot;
    } shots[] = {{"at the first pass", centre}, {"during the start", s_CentreDuringStart}};
    for (const auto& [when, shot] : shots)
    {
        // An empty shot means the screen could not be read; checking the size first keeps the
        // indexing below within the vector.
        ASSERT_EQ(shot.size(), 3u) << "no screenshot " << when;
        // A tolerance of 2 allows for rounding on the way to the screen: red, written as 232, may
        // read from 230 to 234.
        EXPECT_NEAR(shot[0], 0xE8, 2) << when;
        EXPECT_NEAR(shot[1], 0xB0, 2) << when;
        EXPECT_NEAR(shot[2], 0x4B, 2) << when;
    }
    const std::string& text = capture.console;
    EXPECT_LT(Find(text, "-> applicationDidFinishLaunching()\n"), Find(text, "-> applicationDidBecomeActive()\n"));
    EXPECT_LT(Find(text, "-> applicationDidBecomeActive()\n"), Find(text, "-> applicationWillResignActive()\n"));
    const size_t resign = Find(text, "-> applicationWillResignActive()\n");
    // Collects the life cycle lines into one string, to show in a failure message what order they
    // really came in.
    std::string lifeCycle;
    for (size_t at = text.find("-> "); at != std::string::npos; at = text.find("-> ", at + 1))
        lifeCycle += text.substr(at, text.find('\n', at) - at) + "; ";
    // Searches from the resign on, so the first activation does not count. If there was no resign,
    // the search begins past the end, finds nothing, and the check fails as it should.
    EXPECT_LT(text.find("-> applicationDidBecomeActive()\n", resign), text.size()) << "focus regained: " << lifeCycle;
    EXPECT_LE(Find(text, "-> applicationWillTerminate()\n"), text.size());
    EXPECT_EQ(text.find("[VezozAppController startVezoz:] called after"), std::string::npos) << "one start";
    // The complete bundle is shared, and a launch image left in it would show up in other tests.
    std::remove((bundle + "/LaunchImage.png").c_str());
    appshell::ShutdownGL();
}
