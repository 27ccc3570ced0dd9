/*
 * Drives the session service on a hand-moved clock, round-trips the persistent values as text, and
 * runs the dispatcher service against a temporary folder. Session tests call the service directly
 * or fire engine notifications, and read the outcome from the calls their fixture records. That
 * fixture shares PlayerPrefs, the clock and the state callbacks with the module's own services, so
 * it stops those first and starts them again at the end. The dispatcher tests use a real worker
 * and real files, and wait on a listener's counters.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Modules/VezozAnalytics/CoreStats/AnalyticsSessionService.h"
#include "Modules/VezozAnalytics/CoreStats/PersistentValues.h"
#include "Modules/VezozAnalytics/DispatcherService.h"
#include "Modules/VezozAnalytics/Public/VezozAnalytics.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/File/FileFunctions.h"
#include "Runtime/Utilities/PlayerPrefs.h"

namespace
{
    // Time in milliseconds, which moves when a test stores a new value; SetUp puts it back to
    // 1000.
    std::atomic<uint64_t> s_SessionMs{1000};
    uint64_t FakeSessionMs() { return s_SessionMs.load(); }

    // The fields follow the order of Record's arguments, since Record fills them by position.
    struct SessionCall
    {
        int32_t state;
        int64_t id;
        uint64_t elapsed;
        int64_t count;
        int32_t reason;
    };

    // A session service of its own (no engine notifications), the module's
    // services stopped, its calls recorded.
    class SessionServiceTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Stopped first, so that the module's own session service does not add calls to the
            // record. Without the stored keys, the count starts at 1 and there is no previous
            // session id.
            StopAnalyticsServices();
            for (const char* key : {"vezoz.player_sessionid", "vezoz.player_session_count", "vezoz.cloud_userid"})
                PlayerPrefs::DeleteKey(key);
            s_SessionMs.store(1000);
            AnalyticsSessionService::SetClock(&FakeSessionMs);
            GetSessionStateCallbacks().Register(&Record, this);
        }
        void TearDown() override
        {
            // Unregistered with the same function and pointer as in SetUp, and before the services
            // start again, so that nothing they report lands in a fixture about to be destroyed.
            GetSessionStateCallbacks().Unregister(&Record, this);
            AnalyticsSessionService::SetClock(nullptr);
            StartAnalyticsServices();
        }
        // Static because the callback list takes a plain function and a pointer; self carries the
        // fixture.
        static void Record(void* self, int32_t state, int64_t id, uint64_t elapsed, int64_t count, int32_t reason)
        {
            static_cast<SessionServiceTest*>(self)->calls.push_back({state, id, elapsed, count, reason});
        }

        // Built with the fixture, which is before SetUp deletes the keys and installs the clock.
        AnalyticsSessionService sessions;
        std::vector<SessionCall> calls;
    };
}

TEST_F(SessionServiceTest, AFirstSceneLoadStartsSessionOneAndPausesKeepOrEndTheSession)
{
    sessions.OnSceneLoaded(0);
    EXPECT_TRUE(calls.empty()) << "mode 0 touches nothing";
    sessions.OnSceneLoaded(2);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].state, kSessionStarted);
    EXPECT_EQ(calls[0].count, 1);
    EXPECT_EQ(calls[0].reason, kSessionReasonSceneLoaded);
    EXPECT_EQ(sessions.GetPreviousSessionId(), 0);
    EXPECT_EQ(PlayerPrefs::GetString("vezoz.player_session_count"), "1");
    const int64_t first = sessions.GetSessionId();
    EXPECT_GT(first, 0);

    // The session began at 1000, so it has 60000 ms of active time when this pause starts.
    s_SessionMs.store(61000);
    sessions.SetSessionState(kSessionPaused, kSessionReasonPause);
    s_SessionMs.store(61000 + 10 * 60000);
    sessions.SetSessionState(kSessionResumed, kSessionReasonResume);
    EXPECT_EQ(sessions.GetSessionId(), first);
    // 60000 ms before the pause plus 5000 after it make 65000; the ten minutes between are not
    // counted.
    s_SessionMs.store(61000 + 10 * 60000 + 5000);
    EXPECT_EQ(sessions.GetSessionElapsedTime(), 65000u) << "the pause is not active time";

    sessions.SetSessionState(kSessionPaused, kSessionReasonPause);
    // A pause of 31 minutes ends the session where ten minutes kept it. The resume then starts
    // session two, with the first id as the previous one and the elapsed time back at 0.
    s_SessionMs.store(s_SessionMs.load() + 31 * 60000);
    sessions.SetSessionState(kSessionResumed, kSessionReasonResume);
    EXPECT_NE(sessions.GetSessionId(), first);
    EXPECT_GT(sessions.GetSessionId(), 0);
    EXPECT_EQ(sessions.GetSessionCount(), 2);
    EXPECT_EQ(sessions.GetPreviousSessionId(), first);
    EXPECT_EQ(sessions.GetSessionElapsedTime(), 0u);

    // Quit while paused, and again once stopped.
    sessions.SetSessionState(kSessionPaused, kSessionReasonPause);
    calls.clear();
    sessions.SetSessionState(kSessionStopped, kSessionReasonQuit);
    sessions.SetSessionState(kSessionStopped, kSessionReasonQuit);
    sessions.SetSessionState(kSessionResumed, kSessionReasonResume);
    // Both stops are reported, even the one that finds the session already stopped; the resume
    // after them is dropped.
    ASSERT_EQ(calls.size(), 2u) << "a stopped session takes only a start";
    for (const SessionCall& call : calls)
    {
        EXPECT_EQ(call.state, kSessionStopped);
        EXPECT_EQ(call.reason, kSessionReasonQuit);
    }
}

// The service hears the engine through its six lists; unsubscribed, it hears
// none of them.
TEST_F(SessionServiceTest, EachEngineNotificationReachesTheSessionWithItsReason)
{
    GlobalCallbacks& engine = GetGlobalCallbacks();
    // The lambdas capture nothing, so they convert to plain function pointers and get the
    // callbacks as an argument.
    struct Case
    {
        const char* what;
        void (*fire)(GlobalCallbacks&);
        int32_t state;
        int32_t reason;
    };
    const Case cases[] = {
        {"pause", [](GlobalCallbacks& g) { g.Get<kGlobalCallbackPauseStateChanged>().Invoke(true); }, kSessionPaused,
         kSessionReasonPause},
        {"resume", [](GlobalCallbacks& g) { g.Get<kGlobalCallbackPauseStateChanged>().Invoke(false); },
         kSessionResumed, kSessionReasonResume},
        {"quit", [](GlobalCallbacks& g) { g.Get<kGlobalCallbackPlayerQuit>().Invoke(); }, kSessionStopped,
         kSessionReasonQuit},
        {"exit", [](GlobalCallbacks& g) { g.Get<kGlobalCallbackExitPlayMode>().Invoke(); }, kSessionStopped,
         kSessionReasonExit},
        {"clean-up", [](GlobalCallbacks& g) { g.Get<kGlobalCallbackBeforeCleanupAllObjects>().Invoke(); },
         kSessionStopped, kSessionReasonCleanup},
    };
    sessions.RegisterGlobalCallbacks();
    for (const Case& c : cases)
    {
        // Resume needs the paused state left by the case before it, so it has to stay right behind
        // pause in the table. The other cases begin from a newly started session. The clock stands
        // still here, so the pause lasts 0 ms and the resume keeps the session.
        if (c.reason != kSessionReasonResume)
        {
            sessions.OnSceneLoaded(4);
            ASSERT_EQ(sessions.GetState(), kSessionStarted) << c.what;
            EXPECT_EQ(calls.back().reason, kSessionReasonSceneLoaded) << c.what;
        }
        calls.clear();
        c.fire(engine);
        ASSERT_EQ(calls.size(), 1u) << c.what;
        EXPECT_EQ(calls[0].state, c.state) << c.what;
        EXPECT_EQ(calls[0].reason, c.reason) << c.what;
    }

    // The preference notice: the session keys are copied before the store
    // is replaced and written back after.
    PlayerPrefs::SetString("vezoz.cloud_userid", "0123456789abcdef0123456789abcdef");
    const int64_t count = sessions.GetSessionCount();
    // false announces that the store is about to be replaced and true that it has been. Deleting
    // the three keys in between plays the part of a new store that lacks them.
    PlayerPrefs::GetNotifications().Invoke(false);
    for (const char* key : {"vezoz.player_sessionid", "vezoz.player_session_count", "vezoz.cloud_userid"})
        PlayerPrefs::DeleteKey(key);
    PlayerPrefs::GetNotifications().Invoke(true);
    EXPECT_EQ(PlayerPrefs::GetString("vezoz.cloud_userid"), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(PlayerPrefs::GetString("vezoz.player_session_count"), std::to_string(count).c_str());
    EXPECT_TRUE(PlayerPrefs::HasKey("vezoz.player_sessionid"));

    sessions.UnregisterGlobalCallbacks();
    calls.clear();
    // A direct call still works after unsubscribing. It gives the service a running session, so a
    // notification that still got through would show up in calls.
    sessions.OnSceneLoaded(2);
    calls.clear();
    for (const Case& c : cases)
        c.fire(engine);
    EXPECT_TRUE(calls.empty());
    PlayerPrefs::DeleteKey("vezoz.cloud_userid");
    PlayerPrefs::GetNotifications().Invoke(false);
    PlayerPrefs::GetNotifications().Invoke(true);
    EXPECT_FALSE(PlayerPrefs::HasKey("vezoz.cloud_userid"));
}

TEST_F(SessionServiceTest, AStoredUserIdOfZerosIsReplacedAndANewIdIsKept)
{
    PlayerPrefs::SetString("vezoz.cloud_userid", "00000000000000000000000000000000");
    const core::string id = sessions.GetCloudUserId();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_NE(id, "00000000000000000000000000000000");
    // The getter itself stores the new id, so the second service below, which shares nothing with
    // this one but PlayerPrefs, finds it there.
    EXPECT_EQ(PlayerPrefs::GetString("vezoz.cloud_userid"), id);
    AnalyticsSessionService other;
    EXPECT_EQ(other.GetCloudUserId(), id);
}

TEST(PersistentValues, TextsReadAsFarAsTheyGoAndWriteInTheirFixedOrder)
{
    VezozEngine::Analytics::PersistentValues values;
    // The quotes are part of the value, so the round trip also covers escaping.
    values.configETag = "\"e\"";
    values.appInfoHash = 99;
    values.appInstalled = true;
    values.engineVersion = "6.4.24f1";
    values.appVersion = "1.2";
    // The map is written as an array of objects with first and second, not as an object keyed by
    // event name.
    values.registeredEvents["a.b.v1"] = 4;
    const core::string text = values.WriteValues();
    EXPECT_EQ(text, "{\"config_etag\":\"\\\"e\\\"\",\"app_info_hash\":99,\"app_installed\":true,\"engine_ver\":\"6.4.24f1\","
                    "\"app_ver\":\"1.2\",\"registered_events\":[{\"first\":\"a.b.v1\",\"second\":4}]}");
    VezozEngine::Analytics::PersistentValues read;
    EXPECT_TRUE(VezozEngine::Analytics::ReadPersistentValuesText(text, read));
    EXPECT_EQ(read.WriteValues(), text);

    VezozEngine::Analytics::PersistentValues untouched;
    EXPECT_FALSE(VezozEngine::Analytics::ReadPersistentValuesText("", untouched));
    EXPECT_EQ(untouched.WriteValues(), VezozEngine::Analytics::PersistentValues().WriteValues());
    VezozEngine::Analytics::PersistentValues cut;
    // The text breaks off inside the second key, so the read fails and the hash keeps its 0.
    EXPECT_FALSE(VezozEngine::Analytics::ReadPersistentValuesText("{\"config_etag\":\"x\",\"app_info", cut));
    EXPECT_EQ(cut.appInfoHash, 0u);
}

namespace
{
    // Keeps the last answer of each kind and counts them, so a test can wait for work done on the
    // worker thread.
    struct FileListener final : IDispatcherServiceListener
    {
        void OnConfigDownloadFinished(const core::string& name, const core::string& etag, bool changed, int32_t status) override
        {
            downloads.fetch_add(1);
            lastEtag = etag;
            lastChanged = changed;
            lastStatus = status;
            (void)name;
        }
        void OnConfigFileLoaded(const core::string&, const core::string& text, bool success) override
        {
            lastText = text;
            lastSuccess = success;
            // Counted last: a test that sees the new count also sees the text and the flag stored
            // before it.
            reads.fetch_add(1);
        }
        bool SendDispatcherStats() override { return false; }
        std::atomic<int> reads{0};
        std::atomic<int> downloads{0};
        core::string lastText;
        bool lastSuccess = false;
        core::string lastEtag;
        bool lastChanged = true;
        int32_t lastStatus = -1;
    };

    class DispatcherServiceTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // mkdtemp writes the final name over the six X characters, so this must be a writable
            // array.
            char pattern[] = "/tmp/vz-dispatch-XXXXXX";
            ASSERT_NE(nullptr, mkdtemp(pattern));
            root = pattern;
            service.SetRootPath(root);
            service.SetServiceKind(DispatcherService::kAnalytics);
            service.SetListener(&listener);
        }
        void TearDown() override
        {
            // Shut down before the folder is deleted, so that the service is no longer working in
            // it.
            service.Shutdown();
            DeleteFileOrDirectory(root.c_str(), true);
        }
        core::string root;
        // Declared before the service and so destroyed after it; the service holds a pointer to
        // it.
        FileListener listener;
        DispatcherService service;
    };
}

TEST_F(DispatcherServiceTest, TheTreeLivesUnderTheInstanceAndThePathFlagsStayInsideIt)
{
    core::string text;
    EXPECT_FALSE(service.ReadFile("values", text)) << "not initialised";
    EXPECT_FALSE(service.WriteFile("values", "x", 1));
    EXPECT_FALSE(service.ReadFileAsync("values"));
    // The name becomes one folder in the path, so names that would climb out of the tree or add a
    // level are refused.
    for (const char* bad : {"", ".", "..", "a/b", "../x"})
        EXPECT_FALSE(service.Initialize(bad, 2)) << bad;

    // A sentinel beside the service folder survives every flag.
    ASSERT_TRUE(CreateDirectoryRecursive(root + "/Vezoz"));
    ASSERT_TRUE(WriteBytesToFile("s", 1, root + "/Vezoz/sentinel"));
    ASSERT_TRUE(service.Initialize("local.app", 0));
    EXPECT_EQ(service.GetArchivePath(), root + "/Vezoz/local.app/Analytics/ArchivedEvents");
    EXPECT_TRUE(IsDirectoryCreated(service.GetArchivePath()));
    // A second Initialize fails while the service is running. After Shutdown it works again, which
    // the next steps rely on to try the other flags on the same tree.
    EXPECT_FALSE(service.Initialize("local.app", 0)) << "once";
    ASSERT_TRUE(service.WriteFile("values", "{}", 2));
    ASSERT_TRUE(WriteBytesToFile("e", 1, service.GetArchivePath() + "/old"));
    service.Shutdown();

    ASSERT_TRUE(service.Initialize("local.app", 1));
    EXPECT_FALSE(IsFileCreated(service.GetArchivePath() + "/old")) << "flag 1 empties the archive";
    // The values file lies outside the archive, so flag 1 leaves it alone.
    EXPECT_TRUE(service.ReadFile("values", text));
    EXPECT_EQ(text, "{}");
    service.Shutdown();
    ASSERT_TRUE(service.Initialize("local.app", 2));
    EXPECT_FALSE(service.ReadFile("values", text)) << "flag 2 empties the service folder";
    EXPECT_TRUE(IsFileCreated(root + "/Vezoz/sentinel"));
}

TEST_F(DispatcherServiceTest, FilesReadOnTheWorkerAndAReadAfterShutdownIsNotAnswered)
{
    ASSERT_TRUE(service.Initialize("local.app", 0));
    // True means the read was queued, not that the file exists. The missing file is answered
    // through the listener too, so the loop below waits for two answers.
    EXPECT_TRUE(service.ReadFileAsync("missing"));
    ASSERT_TRUE(service.WriteFile("config", "{\"a\":1}", 7));
    EXPECT_TRUE(service.ReadFileAsync("config"));
    // Gives up after 5000 waits of at least 1 ms, so a lost answer fails the test instead of
    // hanging it.
    for (int i = 0; i < 5000 && listener.reads.load() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(listener.reads.load(), 2);
    // The last answer belongs to config because the reads are answered in the order they were
    // queued.
    EXPECT_EQ(listener.lastText, "{\"a\":1}");
    EXPECT_TRUE(listener.lastSuccess);
    // A read still waiting when the shutdown begins is not answered: the
    // worker is held until the shutdown has begun.
    service.GetJobQueue().Schedule(
        [](void* s) {
            // Shutdown must make IsInitialized false before it waits for the worker, or this loop
            // would never end.
            while (static_cast<DispatcherService*>(s)->IsInitialized())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        &service);
    // Accepted because the service is still running, but stuck behind the job above. Shutdown then
    // drops it, so the count stays at 2.
    EXPECT_TRUE(service.ReadFileAsync("config"));
    service.Shutdown();
    EXPECT_FALSE(service.ReadFileAsync("config"));
    EXPECT_EQ(listener.reads.load(), 2);
}

TEST_F(DispatcherServiceTest, ALoadRacingAHundredSavesSeesOneWholeText)
{
    ASSERT_TRUE(service.Initialize("local.app", 0));
    VezozEngine::Analytics::PersistentValues values;
    // The texts differ in length and letter, so a cut or mixed read equals neither of them.
    values.appVersion = core::string(300, 'v');
    const core::string a = values.WriteValues();
    values.appVersion = core::string(900, 'w');
    const core::string b = values.WriteValues();
    // Puts a whole text in place before the loader starts. A read that fails is not counted as
    // torn; one that succeeds must match a or b.
    ASSERT_TRUE(service.WriteFile("values", a.data(), a.size()));
    std::atomic<bool> torn{false};
    std::thread loader([&] {
        for (int i = 0; i < 200; ++i)
        {
            core::string text;
            if (service.ReadFile("values", text) && text != a && text != b)
                torn.store(true);
        }
    });
    for (int i = 0; i < 100; ++i)
    {
        // Even rounds write b and odd ones a, so each save in the loop changes the content and the
        // length.
        const core::string& text = (i % 2) ? a : b;
        EXPECT_TRUE(service.WriteFile("values", text.data(), text.size()));
    }
    // The thread uses these locals by reference, so it has to end before they go out of scope and
    // before TearDown shuts the service down.
    loader.join();
    EXPECT_FALSE(torn.load());
}
