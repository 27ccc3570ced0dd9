/*
 * Drives the analytics core through launches, pauses, limits, refusals and shutdowns, and judges
 * it by its states, its return codes, the requests the server counted and the events read back.
 * ArchivedEvents returns the whole history of a case, so cases note its size before an action and
 * look only at what comes after that index. Session and timer lengths pass by moving the fake
 * clock, while network results need real waiting. Two cases work without the launched services:
 * one runs a dispatcher service alone, the other a core that calls Shutdown on itself.
 */
#include "Modules/VezozAnalytics/Tests/AnalyticsCoreTestSupport.h"

#include <algorithm>

#include "Modules/VezozAnalytics/Public/Events/AnalyticsEvents.h"
#include "Runtime/Utilities/Word.h"

using analyticstest::AnalyticsCoreTest;

namespace
{
    // Returns the first match, which is the oldest. The event belongs to the vector, so the
    // pointer is valid only as long as that vector keeps it.
    const analyticstest::ReadEvent* FindCoreEvent(const std::vector<std::unique_ptr<analyticstest::ReadEvent>>& events, const char* name)
    {
        for (const auto& event : events)
            if (event->name == name)
                return event.get();
        return nullptr;
    }

    // A separate load and store is enough because only the case's own thread moves the clock.
    void AdvanceCoreClock(double seconds) { analyticstest::FakeSeconds().store(analyticstest::FakeSeconds().load() + seconds); }
}

TEST_F(AnalyticsCoreTest, AFirstRunSendsStartInstallAndDeviceInfoWithTheLocalAppIdAndTheSettingsUrls)
{
    LaunchToRunning();
    VezozAnalytics& service = Service();
    const core::string digits = GUIDToString(player->productGUID.data);
    EXPECT_EQ(service.GetSessionHeader().appId, "local." + digits);
    EXPECT_EQ(service.GetSessionHeader().localProjectId, digits);
    // The two event addresses go to different formats: m_EventOldUrl ("/a") becomes formatOneUrl
    // and m_EventUrl ("/b") becomes otherFormatUrl.
    EXPECT_EQ(service.GetDispatcherService().GetDispatcherConfig().formatOneUrl, Url("/a"));
    EXPECT_EQ(service.GetDispatcherService().GetDispatcherConfig().otherFormatUrl, Url("/b"));
    EXPECT_EQ(configRequests.load(), 1);

    // The request body is the common header on one line.
    rapidjson::Document body;
    body.Parse(service.GetConfigRequestBody().c_str());
    ASSERT_TRUE(body.IsObject());
    ASSERT_TRUE(body.HasMember("common"));
    EXPECT_STREQ(body["common"]["appid"].GetString(), ("local." + digits).c_str());
    // One, because SetUp deleted the stored session count.
    EXPECT_EQ(body["common"]["session_count"].GetInt64(), 1);
    EXPECT_EQ(service.GetConfigRequestBody().back(), '\n');

    const auto events = ArchivedEvents();
    std::vector<std::string> names;
    for (const auto& event : events)
        names.push_back(event->name);
    // Both the order and the number of events matter, and the assertion also guards the indexed
    // reads below.
    ASSERT_EQ((std::vector<std::string>{"appStart", "appInstall", "deviceInfo"}), names);
    EXPECT_EQ(events[0]->type, "analytics.appStart.v1");
    // There was no session before this one, which is reported as 0.
    EXPECT_EQ(events[0]->Fields()["previous_sessionid"].GetInt64(), 0);
    EXPECT_STREQ(events[1]->Fields()["vezoz_ver"].GetString(), "6.4.24f1");
    EXPECT_TRUE(events[1]->Fields().HasMember("app_ver"));
    // The device's own identity stays at home.
    EXPECT_STREQ(events[2]->Fields()["device_name"].GetString(), "Linux device");
    EXPECT_EQ(events[2]->Fields()["gfx_api"].GetUint(), 0u) << "no graphics device in this program";
    EXPECT_EQ(service.GetSessionHeader().deviceId.size(), 32u);
    // The id is also written to the preferences, under a key that SetUp clears for each case.
    EXPECT_EQ(service.GetSessionHeader().deviceId, PlayerPrefs::GetString("vezoz.analytics_deviceid"));
}

TEST_F(AnalyticsCoreTest, TheNextLaunchSendsOnlyAppStartAndAnEngineUpgradeSendsAppUpdateThenDeviceInfo)
{
    LaunchToRunning();
    StopServices();
    const auto first = ArchivedEvents().size();

    LaunchToRunning();
    auto names = ArchivedNames();
    // Drops what was there before the second launch, since the list covers both launches.
    names.erase(names.begin(), names.begin() + first);
    // The first launch's stop left its appStop behind it.
    names.erase(std::remove(names.begin(), names.end(), "appStop"), names.end());
    EXPECT_EQ((std::vector<std::string>{"appStart"}), names);
    StopServices();

    // An older engine wrote the values: same application, another engine.
    const core::string values = root + "/Vezoz/" + AppId() + "/Analytics/values";
    core::string text(4096, '\0');
    const uint64_t size = GetFileLength(values);
    ASSERT_GT(size, 0u);
    text.resize((size_t)size);
    ASSERT_TRUE(ReadFromFile(values, &text[0], 0, size));
    const size_t at = text.find("6.4.24f1");
    ASSERT_NE(at, core::string::npos);
    // Both versions are 8 characters long, so the rest of the file keeps its place.
    text.replace(at, 8, "6.4.20f1");
    const size_t hash = text.find("\"app_info_hash\":");
    // Replaces the member from its key up to the next comma. With both the version and the hash
    // altered, the stored values no longer match the running application.
    text.replace(hash, text.find(',', hash) - hash, "\"app_info_hash\":7");
    // Written while the services are stopped, so the next launch reads the edited values.
    ASSERT_TRUE(WriteBytesToFile(text.data(), text.size(), values));
    const size_t before = ArchivedEvents().size();

    LaunchToRunning();
    const auto events = ArchivedEvents();
    std::vector<std::string> latest;
    for (size_t i = before; i < events.size(); ++i)
        latest.push_back(events[i]->name);
    ASSERT_EQ((std::vector<std::string>{"appStart", "appUpdate", "deviceInfo"}), latest);
    // The event at before is appStart, so the one after it is appUpdate. The reference points into
    // events, which has to stay alive.
    const rapidjson::Value& update = events[before + 1]->Fields();
    EXPECT_STREQ(update["vezoz_ver"].GetString(), "6.4.24f1");
    EXPECT_FALSE(update.HasMember("app_ver")) << "the application did not change";
    // The launch also replaced the edited version in the stored values, so the update is not
    // pending any more.
    EXPECT_EQ(Service().GetPersistentValues().engineVersion, "6.4.24f1");
}

namespace
{
    // Waits at the provider: answered whenever anyone's request is.
    struct WaitingAdsListener : IAdsIdListener
    {
        int calls = 0;
        void OnAdsIdReceived(AdsIdHandler&, bool, const core::string&) override { ++calls; }
    };
}

// A new session asks the provider only with ads on; this platform gives no
// identifier, so no advertising event follows. One that comes without an
// error is sent as the advertising form of the device information.
TEST_F(AnalyticsCoreTest, ANewSessionWithAdsOnAsksForTheAdvertisingIdAndSendsOnlyARealOne)
{
    AdsIdHandler* handler = GetAdsIdHandler();
    ASSERT_NE(handler, nullptr);
    // Outlives the case, should an assertion leave it waiting.
    static WaitingAdsListener waiting;
    // The listener is static and keeps its count, so it is reset in case the test is repeated in
    // the same process.
    waiting.calls = 0;
    handler->AddListener(&waiting);
    LaunchToRunning();
    EXPECT_EQ(waiting.calls, 0) << "ads are off";
    StopServices();

    connect->m_VezozAdsSettings.m_Enabled = true;
    LaunchToRunning();
    // Read before NotifyListeners, because that call would itself raise the count if the listener
    // were still waiting.
    const int answered = waiting.calls;
    // Never left waiting past the case.
    handler->NotifyListeners();
    EXPECT_EQ(answered, 1) << "the new session's request answered the waiting listener too";
    const size_t before = ArchivedEvents().size();

    // Three answers are given by hand: an identifier without an error, one with an error, and an
    // empty one without an error. Only the first may become an event.
    Service().OnAdvertisingIdReceived("ads-7", true, "");
    Service().OnAdvertisingIdReceived("ads-8", true, "refused");
    Service().OnAdvertisingIdReceived("", false, "");
    const auto events = ArchivedEvents();
    int advertising = 0;
    for (size_t i = 0; i < events.size(); ++i)
    {
        if (!events[i]->Fields().HasMember("adsid"))
            continue;
        ++advertising;
        // An earlier index would mean that the launch had already sent an advertising event.
        EXPECT_GE(i, before) << "the platform's empty identifier sent nothing";
        EXPECT_EQ(events[i]->name, "deviceInfo");
        EXPECT_STREQ(events[i]->Fields()["adsid"].GetString(), "ads-7");
        EXPECT_TRUE(events[i]->Fields()["ads_tracking"].GetBool());
        EXPECT_FALSE(events[i]->Fields().HasMember("os_ver")) << "the advertising form alone";
    }
    EXPECT_EQ(advertising, 1);
}

TEST_F(AnalyticsCoreTest, PauseAndResumeInOneSessionKeepTheConfigurationAndALongPauseStartsANewSession)
{
    LaunchToRunning();
    const int64_t firstSession = Service().GetSessionHeader().sessionId;
    // These 60 seconds are the duration that appPause must report below.
    AdvanceCoreClock(60);
    Sessions().SetSessionState(kSessionPaused, kSessionReasonPause);
    // Checked without pumping: pausing, and resuming within the session, take effect during the
    // call.
    EXPECT_EQ(Service().GetState(), kAnalyticsPaused);
    // Ten minutes away still counts as the same session; the 31 minutes further down do not.
    AdvanceCoreClock(600);
    Sessions().SetSessionState(kSessionResumed, kSessionReasonResume);
    EXPECT_EQ(Service().GetState(), kAnalyticsRunning);
    EXPECT_EQ(configRequests.load(), 1) << "same session: no new request";
    auto events = ArchivedEvents();
    const analyticstest::ReadEvent* pause = FindCoreEvent(events, "appPause");
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->Fields()["duration"].GetInt64(), 60);
    EXPECT_TRUE(pause->Fields().HasMember("local_time_offset"));
    EXPECT_NE(FindCoreEvent(events, "appResume"), nullptr);

    Sessions().SetSessionState(kSessionPaused, kSessionReasonPause);
    AdvanceCoreClock(31 * 60);
    Sessions().SetSessionState(kSessionResumed, kSessionReasonResume);
    // A new session fetches the configuration again, so running is reached only after the reply
    // and has to be waited for.
    ASSERT_TRUE(ReachState(kAnalyticsRunning));
    EXPECT_EQ(configRequests.load(), 2) << "a new session asks again";
    // The assignment destroys the earlier events, so pause must not be used from here on.
    events = ArchivedEvents();
    int starts = 0;
    const analyticstest::ReadEvent* last = nullptr;
    for (const auto& event : events)
        if (event->name == "appStart")
        {
            ++starts;
            last = event.get();
        }
    ASSERT_EQ(starts, 2);
    // The second appStart names the session that the long pause ended.
    EXPECT_EQ(last->Fields()["previous_sessionid"].GetInt64(), firstSession);
}

TEST_F(AnalyticsCoreTest, AppRunningFollowsTheTimeoutsAndAStopWhileRunningSendsItBeforeAppStop)
{
    // Each timeout counts from the previous report, so the reports are due at 300, 300 + 600 = 900
    // and 900 + 900 = 1800 seconds.
    configDocument = "{\"connect\":{\"app_running_timeout_in_sec\":[300,600,900]}}";
    LaunchToRunning();
    Service().Update();  // arms the timer
    std::vector<double> sentAt;
    size_t seen = 0;
    for (int second = 1; second <= 1800; ++second)
    {
        AdvanceCoreClock(1);
        Service().Update();
        // Looking only every 300 seconds keeps the case quick, since each look flushes and settles
        // the dispatcher. A report at another time would be noted at the next multiple of 300.
        if (second % 300 == 0)
        {
            const auto names = ArchivedNames();
            const size_t running = std::count(names.begin(), names.end(), "appRunning");
            if (running > seen)
                sentAt.push_back(second);
            seen = running;
        }
    }
    EXPECT_EQ((std::vector<double>{300, 900, 1800}), sentAt);

    Sessions().SetSessionState(kSessionStopped, kSessionReasonQuit);
    const auto names = ArchivedNames();
    ASSERT_GE(names.size(), 2u);
    // The stop comes right after the report at 1800, yet it must add one more appRunning directly
    // before appStop.
    EXPECT_EQ(names[names.size() - 2], "appRunning");
    EXPECT_EQ(names.back(), "appStop");
}

TEST_F(AnalyticsCoreTest, AnEmptyTimeoutListBeforeAnyDocumentGivesAnHour)
{
    StartServices();
    EXPECT_EQ(Service().GetAppRunningInterval(), 3600);
    // Set before the scene load, which is what starts the request.
    configDocument = "{\"connect\":{\"app_running_timeout_in_sec\":[]}}";
    Sessions().OnSceneLoaded(4);
    ASSERT_TRUE(ReachState(kAnalyticsRunning));
    // The interval was 3600 before a document came. Applying one brings in the timeouts, and the
    // empty list does not replace them, so the first is 300.
    EXPECT_EQ(Service().GetAppRunningInterval(), 300) << "an empty list keeps the default timeouts";
}

TEST_F(AnalyticsCoreTest, EmptySettingsUrlsLeaveTheCoreIdleAndDropWhatIsSubmitted)
{
    // Only these two addresses are emptied; m_EventOldUrl keeps its value, and the core must still
    // stay idle.
    connect->m_ConfigUrl.clear();
    connect->m_EventUrl.clear();
    StartServices();
    Sessions().OnSceneLoaded(2);
    // Nothing signals that nothing happened, so the jobs are run for 300 milliseconds of real time
    // to give a wrong start the chance to show.
    const auto moment = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    PumpUntil([&] { return std::chrono::steady_clock::now() > moment; });
    EXPECT_EQ(Service().GetState(), kAnalyticsNone);
    // The call answers 0 although the event is dropped, so the code alone does not tell a caller
    // that something was queued.
    EXPECT_EQ(Service().SendCustomEventName("tapped"), 0);
    EXPECT_EQ(Service().GetQueuedEventCount(), 0u);
    EXPECT_EQ(configRequests.load(), 0);
    // An idle core must not even create its folder.
    EXPECT_FALSE(IsDirectoryCreated(root + "/Vezoz"));
}

TEST_F(AnalyticsCoreTest, AnUnavailableServerFallsBackToTheCachedDocumentOrTheDefaults)
{
    // No cache yet: a closed port gives the defaults and still runs.
    connect->m_ConfigUrl = "http://127.0.0.1:1/config";
    LaunchToRunning();
    EXPECT_EQ(Service().GetAppRunningInterval(), 300);
    StopServices();

    // A good answer is cached; a later 503 keeps the cached copy in use and on disk.
    connect->m_ConfigUrl = Url("/config");
    // A value unlike the default of 300 shows later whether the cached document or the defaults
    // are in use.
    configDocument = "{\"connect\":{\"app_running_timeout_in_sec\":[42]}}";
    LaunchToRunning();
    EXPECT_EQ(Service().GetAppRunningInterval(), 42);
    StopServices();
    // From here the server answers "unavailable" with a 503, which must neither be applied nor be
    // written over the cache.
    configStatus.store(503);
    LaunchToRunning();
    EXPECT_EQ(Service().GetAppRunningInterval(), 42);
    core::string cached(256, '\0');
    const core::string path = root + "/Vezoz/" + AppId() + "/Analytics/config";
    const uint64_t size = GetFileLength(path);
    cached.resize((size_t)size);
    ASSERT_TRUE(ReadFromFile(path, &cached[0], 0, size));
    // The file holds exactly the text of the last good reply.
    EXPECT_EQ(std::string(cached.c_str()), configDocument);
}

TEST_F(AnalyticsCoreTest, ADisabledDocumentPausesTheCoreAndOptingOutEmptiesQueueAndArchive)
{
    configDocument = "{\"connect\":{\"enabled\":false}}";
    StartServices();
    Sessions().OnSceneLoaded(2);
    // The document arrives and is applied, but the core goes to paused and not to running.
    ASSERT_TRUE(ReachState(kAnalyticsPaused));
    EXPECT_FALSE(Service().IsAnalyticsEnabled());
    EXPECT_EQ(Service().GetQueuedEventCount(), 0u);
    Service().SendCustomEventName("later");
    EXPECT_EQ(Service().GetQueuedEventCount(), 0u) << "dropped, not queued";
    StopServices();

    // A document enables it again; that run's events cannot be delivered
    // and stay in the archive; then the player opts out.
    configDocument = "{\"connect\":{\"enabled\":true}}";
    // Stays at 503 to the end of the case. ArchivedEvents also lists delivered events, so a single
    // accepted body would make the last check fail.
    eventsStatus.store(503);
    LaunchToRunning();
    StopServices();
    // Read with the services stopped, so nothing is sent. It proves that there was something for
    // the opt-out to remove.
    ASSERT_FALSE(ArchivedEvents().empty());
    configDocument = "{\"connect\":{\"player_opted_out\":true}}";
    StartServices();
    Sessions().OnSceneLoaded(2);
    ASSERT_TRUE(ReachState(kAnalyticsPaused));
    // The worker has to finish what the opt-out gave it before the folder is read.
    DrainWorker();
    EXPECT_TRUE(ArchivedEvents().empty());
}

TEST_F(AnalyticsCoreTest, ShutdownAnswersFalseWithNothingToStop)
{
    StartServices();
    EXPECT_FALSE(Service().Shutdown()) << "state none";
    // This makes a new service, so Service() below is not the one that answered false above.
    LaunchToRunning();
    EXPECT_TRUE(Service().Shutdown());
    EXPECT_EQ(Service().GetState(), kAnalyticsStopped);
    EXPECT_FALSE(Service().Shutdown()) << "the dispatcher service is down";
}

TEST_F(AnalyticsCoreTest, HourlyLimitsDropTheFourthReportOnceAndResumeInTheNextHour)
{
    LaunchToRunning();
    VezozAnalytics& service = Service();
    EXPECT_EQ(service.RegisterEventLimits("tick", 3, 10, "vezoz.tick", 1, "", "d"), 0);
    const size_t before = ArchivedEvents().size();
    // With a limit of 3, the first three are recorded, the fourth gives eventLimitReached and the
    // fifth leaves no trace. All five calls still answer true.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(service.SendEventWithParams("tick", "{\"n\":1}", 1, ""));
    // One hour later the next send first reports the resumption, with the 2 dropped events, and is
    // then recorded itself.
    AdvanceCoreClock(3600);
    EXPECT_TRUE(service.SendEventWithParams("tick", "{\"n\":2}", 1, ""));
    const auto events = ArchivedEvents();
    std::vector<std::string> names;
    for (size_t i = before; i < events.size(); ++i)
        names.push_back(events[i]->name);
    EXPECT_EQ((std::vector<std::string>{"tick", "tick", "tick", "eventLimitReached", "eventLimitResumed", "tick"}), names);
    const analyticstest::ReadEvent* reached = FindCoreEvent(events, "eventLimitReached");
    ASSERT_NE(reached, nullptr);
    EXPECT_EQ(reached->Fields()["limit"].GetUint(), 3u);
    EXPECT_STREQ(reached->Fields()["name"].GetString(), "analytics.tick.v1");
    EXPECT_EQ(FindCoreEvent(events, "eventLimitResumed")->Fields()["dropped_events"].GetUint(), 2u);

    // Registration refusals, and a full name past the limit's length.
    EXPECT_EQ(service.RegisterEventLimits("a", 10001, 10, "vezoz.a", 1, "", ""), 4);
    EXPECT_EQ(service.RegisterEventLimits("a", 10, 1001, "vezoz.a", 1, "", ""), 3);
    EXPECT_EQ(service.RegisterEventLimits("a", 10, 10, "other.a", 1, "", ""), 6);
    // The full name is "analytics.", the name and ".v1". The fixed part has 13 characters, so 88
    // more give 101, and that is refused.
    const std::string longName(101 - std::string("analytics..v1").size(), 'x');
    EXPECT_EQ(service.CheckEventLimit(longName.c_str(), 1, "", true), 4);
}

TEST_F(AnalyticsCoreTest, ServiceEventsAnswerTheirCodes)
{
    LaunchToRunning();
    VezozAnalytics& service = Service();
    VezozEngine::Analytics::TransactionEvent purchase;
    purchase.productId = "coins";
    EXPECT_EQ(service.Transaction(purchase), 6) << "no currency";
    purchase.currency = "EUR";
    purchase.receiptPurchaseData = "secret-receipt";
    purchase.signature = "secret-signature";
    // With the dispatcher idle, the server refuses it for now: the body is
    // kept for a retry, the container stays in the archive.
    SettleDispatcher();
    // Taken once the dispatcher has settled, so a later rise in posted comes from the transaction
    // below.
    size_t before;
    {
        std::lock_guard<std::mutex> lock(bodiesLock);
        before = posted.size();
    }
    eventsStatus.store(503);
    EXPECT_EQ(service.Transaction(purchase), 0);
    ASSERT_TRUE(PumpUntil([&] {
        std::lock_guard<std::mutex> lock(bodiesLock);
        return posted.size() > before;
    }));
    SettleDispatcher();
    {
        std::lock_guard<std::mutex> lock(bodiesLock);
        ASSERT_FALSE(posted.empty());
        // The receipt is in the body that was posted, while the loop below checks that it is not
        // in the files of the archive.
        EXPECT_NE(posted.back().find("\"receipt\":{\"data\":\"secret-receipt\",\"signature\":\"secret-signature\"}"),
                  std::string::npos)
            << "posted from memory";
    }
    const core::string archive = root + "/Vezoz/" + AppId() + "/Analytics/ArchivedEvents";
    FolderContentsSet containers;
    GetFolderContentsAtPath(archive, 0, containers, kFolderContentsRelativeToBase, archive);
    // With no container the loop below would pass without checking anything.
    ASSERT_FALSE(containers.empty());
    for (const core::string& container : containers)
        for (const char* file : {"/e", "/s", "/g"})
        {
            const core::string path = archive + "/" + container + file;
            // A missing file counts as empty and is skipped.
            const uint64_t size = IsFileCreated(path) ? GetFileLength(path) : 0;
            std::string bytes(size, '\0');
            if (size > 0 && ReadFromFile(path, &bytes[0], 0, size))
            {
                EXPECT_EQ(bytes.find("secret"), std::string::npos) << path.c_str();
            }
        }
    // Accepts events again, so that what was refused and what follows can be delivered.
    eventsStatus.store(200);

    EXPECT_EQ(service.SendCustomEventName(std::string(101, 'n').c_str()), 4);
    VezozEngine::Analytics::UserCustomEvent many("many");
    // Eleven parameters, k0 to k10, are one more than the event may carry, as the next line shows
    // with code 3.
    for (int i = 0; i < 11; ++i)
        many.AddInt32(FormatString("k%d", i), i);
    EXPECT_EQ(service.SendCustom(many), 3);
    VezozEngine::Analytics::UserCustomEvent large("large");
    // The key has 4 characters and the value 497, which makes 501 together.
    large.AddString("text", std::string(497, 'v').c_str());
    EXPECT_EQ(service.SendCustom(large), 4);
    VezozEngine::Analytics::UserCustomEvent score("scored");
    EXPECT_TRUE(score.AddInt32("score", 1));
    // A repeated key is refused and the first value stays, which the check on the sent event
    // confirms with 1.
    EXPECT_FALSE(score.AddInt32("score", 2));
    EXPECT_EQ(service.SendCustom(score), 0);
    EXPECT_EQ(service.SendCustomEventName("plain"), 0);

    const auto events = ArchivedEvents();
    ASSERT_NE(FindCoreEvent(events, "transaction"), nullptr);
    bool sawScore = false;
    bool sawPlain = false;
    for (const auto& event : events)
        if (event->name == "custom")
        {
            const std::string name = event->Fields()["name"].GetString();
            if (name == "scored")
            {
                sawScore = true;
                EXPECT_EQ(event->Fields()["custom_params"]["score"].GetInt(), 1);
            }
            if (name == "plain")
            {
                sawPlain = true;
                // Without parameters the member is left out altogether, not written as an empty
                // object.
                EXPECT_FALSE(event->Fields().HasMember("custom_params"));
            }
        }
    EXPECT_TRUE(sawScore);
    EXPECT_TRUE(sawPlain);

    // The slot's front reaches the service.
    EXPECT_EQ(GetVezozAnalytics(), static_cast<BaseVezozAnalytics*>(&service));
    EXPECT_EQ(GetVezozAnalytics()->CheckState(), 0);

    // The setting works at once, without a new launch.
    connect->m_VezozAnalyticsSettings.m_Enabled = false;
    EXPECT_EQ(service.SendCustomEventName("off"), 1);
    VezozEngine::Analytics::TransactionEvent empty;
    // The disabled state is tested before the fields, so the answer is 1 and not a code about the
    // missing product.
    EXPECT_EQ(service.Transaction(empty), 1) << "even without a product";
}

TEST_F(AnalyticsCoreTest, TheConfigurationDownloadComparesETagsAndAFailedOneStillReports)
{
    struct DownloadListener final : IDispatcherServiceListener
    {
        void OnConfigDownloadFinished(const core::string&, const core::string& etag, bool changed, int32_t status) override
        {
            lastEtag = etag;
            lastChanged = changed;
            lastStatus = status;
            // Raised last: whoever sees the new count also sees the fields written above it.
            calls.fetch_add(1);
        }
        void OnConfigFileLoaded(const core::string&, const core::string&, bool) override {}
        bool SendDispatcherStats() override { return false; }
        std::atomic<int> calls{0};
        core::string lastEtag;
        // The first download must give false and 200, so these starting values would show a field
        // that was never written.
        bool lastChanged = true;
        int32_t lastStatus = -1;
    } listener;
    // No core is launched in this case, so the case sets up the endpoint policy itself before it
    // downloads.
    GetAnalyticsEndpointPolicy().ConfigureFromConnectSettings();
    DispatcherService service;
    service.SetRootPath(root);
    service.SetServiceKind(DispatcherService::kAnalytics);
    service.SetListener(&listener);
    WebRequestRestHeaderMap headers;
    EXPECT_FALSE(service.DownloadFile("config", Url("/config"), headers, "")) << "not initialised";
    ASSERT_TRUE(service.Initialize("local.etag", 0));

    // The same tag that the server sends. The server still answers 200 with a full body, so the
    // unchanged result must come from comparing the tags.
    headers.Set("If-None-Match", "\"c1\"");
    ASSERT_TRUE(service.DownloadFile("config", Url("/config"), headers, "{}\n"));
    ASSERT_TRUE(PumpUntil([&] { return listener.calls.load() == 1; }));
    EXPECT_EQ(listener.lastEtag, "\"c1\"");
    EXPECT_FALSE(listener.lastChanged);
    EXPECT_EQ(listener.lastStatus, 200);

    // A second download replaces a running first, which is never heard of.
    headers.Clear();
    ASSERT_TRUE(service.DownloadFile("config", Url("/config?slow"), headers, "{}\n"));
    // The first request is still held back by its three-second pause when this one takes its
    // place.
    ASSERT_TRUE(service.DownloadFile("config", Url("/config"), headers, "{}\n"));
    ASSERT_TRUE(PumpUntil([&] { return listener.calls.load() >= 2; }));
    // Jobs run on for 200 milliseconds after the second report, so that an extra one in that time
    // shows in the count.
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    PumpUntil([&] { return std::chrono::steady_clock::now() > settle; });
    EXPECT_EQ(listener.calls.load(), 2);
    EXPECT_TRUE(listener.lastChanged);

    // A closed port: the listener hears of it with no status.
    ASSERT_TRUE(service.DownloadFile("config", "http://127.0.0.1:1/config", headers, ""));
    ASSERT_TRUE(PumpUntil([&] { return listener.calls.load() == 3; }));
    // No HTTP reply arrived at all, so there is no status to give and the value is 0.
    EXPECT_EQ(listener.lastStatus, 0);
    service.Shutdown();
}

namespace
{
    // A constant sample makes the expected maximum exact. The return type has to match the
    // factory's template argument.
    unsigned long long CoreTestFrameMilliseconds() { return 17; }
}

TEST_F(AnalyticsCoreTest, ContinuousEventsSampleEachFrameAndReportAtThePause)
{
    LaunchToRunning();
    VezozAnalytics& service = Service();
    auto* factory = new VezozEngine::Analytics::ContinuousEvent::FactoryForFunctorT<unsigned long long>(&CoreTestFrameMilliseconds);
    service.GetContinuousEvents().RegisterCollector("col_test_frame", factory);
    // The case gives up its own reference once the collector is registered.
    factory->Release();
    EventDataConfig config;
    config.collectorName = "col_test_frame";
    // Far longer than the three seconds that pass below, so only the pause can bring about a
    // report.
    config.period = 300.0f;
    ASSERT_NE(nullptr, service.GetContinuousEvents().ConfigureEvent("perf.test_frame.v2", true, config));
    service.Update();  // arms the frame clock
    for (int frame = 0; frame < 3; ++frame)
    {
        // Each update needs the clock to have moved. The update that arms the clock takes no
        // sample, so the count is 3 and not 4.
        AdvanceCoreClock(1);
        service.Update();
    }
    const size_t before = ArchivedEvents().size();
    Sessions().SetSessionState(kSessionPaused, kSessionReasonPause);
    const auto events = ArchivedEvents();
    const analyticstest::ReadEvent* report = nullptr;
    for (size_t i = before; i < events.size(); ++i)
        if (events[i]->name == "test_frame")
            report = events[i].get();
    ASSERT_NE(nullptr, report) << "the pause reports what the frames sampled";
    EXPECT_EQ(report->Fields()["count"].GetInt(), 3);
    EXPECT_EQ(report->Fields()["max"].GetInt64(), 17);
}

namespace
{
    // A core that tries to shut down from inside its own initialisation.
    class ShutdownProbeCore final : public AnalyticsCoreStats
    {
    public:
        // Fixed answers are enough, since the case looks only at the state changes of the base
        // class.
        int32_t CheckState() override { return 0; }
        int32_t SendCustomEvent(const VezozEngine::Analytics::UserCustomEvent&) override { return 0; }
        void WriteTransactionEvent(const VezozEngine::Analytics::TransactionEvent&) override {}
        int32_t QueueEvent(const VezozEngine::Analytics::UserCustomEvent&, const core::string&, int32_t) override { return 0; }
        int64_t GetSessionId() override { return 0; }
        core::string GetUserId() override { return core::string(); }

        // -1 means that OnInitialize has not run, 0 that Shutdown answered false and 1 that it
        // answered true.
        int answer = -1;
        int32_t stateAfter = -1;

    protected:
        void OnInitialize() override
        {
            // The base class goes first, so that there is a working dispatcher service for
            // Shutdown to act on.
            AnalyticsCoreStats::OnInitialize();
            answer = Shutdown() ? 1 : 0;
            stateAfter = GetState();
        }
    };
}

TEST_F(AnalyticsCoreTest, ShutdownFromInsideAStateOperationAnswersFalseAndChangesNothing)
{
    InitializeSessionService();
    {
        ShutdownProbeCore probe;
        probe.SetServiceRootPath(root);
        ASSERT_TRUE(probe.InitializeFromConnectSettings());
        EXPECT_EQ(0, probe.answer);
        EXPECT_EQ(kAnalyticsInitialized, probe.stateAfter);
        EXPECT_EQ(kAnalyticsInitialized, probe.GetState());
        // The refused call must not have taken the dispatcher service down while leaving the state
        // as it was.
        EXPECT_TRUE(probe.GetDispatcherService().IsInitialized());
        // The same call succeeds once initialisation has returned, so the earlier refusal came
        // from where it was made.
        EXPECT_TRUE(probe.Shutdown()) << "outside the state operation";
        EXPECT_EQ(kAnalyticsStopped, probe.GetState());
    }
    CleanupSessionService();
}
