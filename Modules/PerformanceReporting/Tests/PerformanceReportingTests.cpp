/*
 * Drives the performance reporter, its frame statistics and its service from outside and checks
 * what comes out. FakeHost takes the engine's place: a test sets its fields, calls the reporter,
 * then reads the events back as JSON text through Field. The statistics are also tested alone
 * through StatsJson, with frame times chosen so that the results can be worked out by hand. The
 * last test uses the engine's own callback lists and replaces the running service, so it has to
 * leave a service behind when it ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/JSONSerialize/JsonWriteVisitor.h"
#include "Modules/PerformanceReporting/PerformanceReporting.h"
#include "Modules/PerformanceReporting/PerformanceReportingService.h"
#include "Modules/VezozAnalytics/CoreStats/AnalyticsSessionService.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/serialize/AwakeFromLoadQueue.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Modules/VezozAnalytics/ContinuousEvent/ContinuousEvent.h"
#include "Runtime/Utilities/CallbackArray.h"

namespace
{
    namespace VA = VezozEngine::Analytics;

    // The public fields are the inputs a test changes between calls, while coreStats and sent
    // collect what the reporter did, in call order. The clock (now) moves only when a test moves
    // it, so no result depends on real time.
    class FakeHost final : public VA::PerformanceReporter::Host
    {
    public:
        bool IsPerformanceReportingAllowed() override { return allowed; }
        void SetCoreStatsEnabled(const char* name, bool enabled) override { coreStats.push_back(std::string(name) + (enabled ? "=on" : "=off")); }
        double GetTimeSinceStartup() override { return now; }
        int32_t GetTargetFrameRate() override { return target; }
        float GetDeltaTime() override { return delta; }
        void GetLastFrameCounts(uint32_t& d, uint32_t& b) override { d = drawCalls, b = batches; }
        VA::ContinuousEvent::Manager* GetContinuousEvents() override { return events; }
        void SubmitEvent(VA::BaseAnalyticsEvent& event, uint32_t version) override
        {
            // The event is turned into text during the call because it is only borrowed here. The
            // object is opened and closed around TransferFields so that the fields land in one
            // JSON object.
            VA::EventWriter writer;
            writer.StartObject();
            event.TransferFields(writer);
            writer.EndObject();
            // Sent holds std::string copies, so a record stays valid after the event and the
            // writer are gone.
            sent.push_back({event.name.c_str(), version, writer.GetText().c_str(), event.dispatchFlags});
        }

        struct Sent
        {
            std::string name;
            uint32_t version;
            std::string fields;
            uint32_t flags;
        };
        bool allowed = true;
        double now = 10.0;
        int32_t target = -1;
        float delta = 0.016f;
        uint32_t drawCalls = 0, batches = 0;
        VA::ContinuousEvent::Manager* events = nullptr;
        std::vector<std::string> coreStats;
        std::vector<Sent> sent;
    };

    // Returns the raw text of a value: strings keep their quotes, which is why the expectations
    // below contain escaped ones. The first match of the key wins, at whatever depth it stands.
    std::string Field(const std::string& json, const std::string& key)
    {
        const size_t at = json.find("\"" + key + "\":");
        if (at == std::string::npos)
            return "<missing>";
        // Skips the two quotes and the colon around the key: for "ts":0 found at 0, begin is 2 + 3
        // = 5, the position of the 0.
        const size_t begin = at + key.size() + 3;
        // An object is returned with both braces and ends at its first closing brace, so it must
        // not hold another object. Any other value ends before the next comma or brace, so a
        // string with a comma in it would be cut there.
        size_t end = json[begin] == '{' ? json.find('}', begin) + 1 : json.find_first_of(",}", begin);
        return json.substr(begin, end - begin);
    }

    std::string StatsJson(const VA::FrameTimeStats& stats, int32_t target)
    {
        JsonWriteVisitor event(0);
        stats.WriteParameters(event, target);
        core::string text;
        event.OutputToString(text, 0);
        return text.c_str();
    }
}

TEST(PerformanceReporting, FrameStatisticsLongFramesVarianceAndTheSecondsHistogram)
{
    VA::FrameTimeStats stats;
    // Must be an ASSERT: the lines below index up to 24, which a shorter list would not allow.
    ASSERT_EQ(26u, stats.thresholds.size());
    EXPECT_EQ(60, stats.thresholds[12]);
    EXPECT_EQ(170, stats.thresholds[23]);
    EXPECT_EQ(2147483647, stats.thresholds[24]);
    // Right after a reset: no bounds, no variance, no seconds.
    std::string json = StatsJson(stats, -1);
    EXPECT_EQ("0", Field(json, "target_frame_rate"));
    EXPECT_EQ("0", Field(json, "min_dtms"));
    EXPECT_EQ("0", Field(json, "max_dtms"));
    EXPECT_EQ("0", Field(json, "variance_dtms"));
    EXPECT_EQ("{}", Field(json, "frame_count_by_second"));

    // A target of -1 never marks a frame long; at 60 a frame just over 1/60 s is.
    stats.AddFrame(0.5f, -1, 0, 0);
    EXPECT_EQ(0, stats.totalLongFrames);
    stats.Reset();
    // A frame of exactly the target time is not long; the limit itself still passes.
    stats.AddFrame(1.0f / 60.0f, 60, 0, 0);
    EXPECT_EQ(0, stats.longFramesSinceReset);
    stats.AddFrame(1.0f / 60.0f + 0.0001f, 60, 0, 0);
    EXPECT_EQ(1, stats.longFramesSinceReset);

    // Two frames: the squared deviations x 1000 undivided; three: divided by 2.
    stats.Reset();
    stats.AddFrame(0.010f, -1, 0, 0);
    stats.AddFrame(0.030f, -1, 0, 0);
    // The mean is 0.02, so each frame deviates by 0.01 and the squares add up to 0.0001 + 0.0001 =
    // 0.0002.
    EXPECT_NEAR(0.0002f, stats.squaredDeviations, 1e-7f);
    EXPECT_EQ("0", Field(StatsJson(stats, -1), "variance_dtms")) << "0.2 truncates";
    VA::FrameTimeStats wide;
    // Whole seconds keep the numbers exact: the mean of 1 and 3 is 2, the squares sum to 2, and
    // times 1000 that is 2000.
    for (float x : {1.0f, 3.0f})
        wide.AddFrame(x, -1, 0, 0);
    EXPECT_EQ("2000", Field(StatsJson(wide, -1), "variance_dtms"));
    // With 5 added the mean is 3 and the squares sum to 4 + 0 + 4 = 8; divided by 2 and times 1000
    // that gives 4000.
    wide.AddFrame(5.0f, -1, 0, 0);
    EXPECT_EQ("4000", Field(StatsJson(wide, -1), "variance_dtms"));
    EXPECT_EQ("1000", Field(StatsJson(wide, -1), "min_dtms"));
    EXPECT_EQ("5000", Field(StatsJson(wide, -1), "max_dtms"));

    // A second completed at its 60th frame counts in the bucket named 60;
    // names are listed in byte order ("10" before "5").
    VA::FrameTimeStats seconds;
    // 60 frames of 1/59 s last about 1.017 s, just enough to complete one second.
    for (int i = 0; i < 60; ++i)
        seconds.AddFrame(1.0f / 59.0f, 60, 0, 0);
    for (int i = 0; i < 5; ++i)
        seconds.AddFrame(0.25f, 60, 0, 0);
    // Nine frames of 0.101 s come to only 0.909 s, so a second can complete here only with time
    // left from the quarter-second frames: 0.25 + 8 x 0.101 = 1.058 s.
    for (int i = 0; i < 9; ++i)
        seconds.AddFrame(0.1f + 0.001f, 60, 0, 0);
    EXPECT_EQ("{\"10\":1,\"5\":1,\"60\":1}", Field(StatsJson(seconds, 60), "frame_count_by_second"));
    EXPECT_EQ("60", Field(StatsJson(seconds, 60), "target_frame_rate"));

    // Draw calls smoothed by 0.9 of the old value and 0.1 of the frame's.
    VA::FrameTimeStats draws;
    draws.AddFrame(0.016f, 60, 100, 10);
    draws.AddFrame(0.016f, 60, 100, 10);
    // The average starts from 0: the first frame gives 0.1 x 100 = 10, the second 0.9 x 10 + 10 =
    // 19. Batches go 1, then 1.9, which is written as 1.
    EXPECT_EQ("19", Field(StatsJson(draws, 60), "draw_calls"));
    EXPECT_EQ("1", Field(StatsJson(draws, 60), "batches"));
}

TEST(PerformanceReporting, ContextsCarryTheStatisticsAndAFrameRateChangeGoesFirst)
{
    FakeHost host;
    VA::PerformanceReporter reporter(host);
    reporter.Start();
    ASSERT_TRUE(reporter.IsStarted());
    EXPECT_EQ((std::vector<std::string>{"performance=on"}), host.coreStats);
    for (int i = 0; i < 3; ++i)
    {
        // The clock has to move before each Update, as the reporter gets its time from the host;
        // the three passes are the three frames expected below.
        host.now += 0.02;
        reporter.Update();
    }
    // The target changes and a scene goes in the same frame, before the
    // update has seen the change: two events, the change with the frames.
    host.target = 30;
    reporter.OnSceneUnloaded("Office");
    // One call has to send two events, and the order matters: the frames drawn so far belong to
    // the old target rate.
    ASSERT_EQ(2u, host.sent.size());
    EXPECT_EQ("renderingInfo", host.sent[0].name);
    EXPECT_EQ(3u, host.sent[0].version);
    EXPECT_EQ("\"changed_target_frame_rate\"", Field(host.sent[0].fields, "ctx_name"));
    EXPECT_EQ("-1", Field(host.sent[0].fields, "ctx_prev_frame_rate"));
    // The change event takes the three frames with it. The scene event right behind it therefore
    // reports 0 since the reset, while the total stays at 3.
    EXPECT_EQ("3", Field(host.sent[0].fields, "frames_since_reset"));
    EXPECT_EQ("\"unload_scene\"", Field(host.sent[1].fields, "ctx_name"));
    EXPECT_EQ("\"Office\"", Field(host.sent[1].fields, "ctx_scene"));
    EXPECT_EQ("0", Field(host.sent[1].fields, "frames_since_reset"));
    EXPECT_EQ("3", Field(host.sent[1].fields, "total_frames"));
    EXPECT_EQ(0u, host.sent[1].fields.find("{\"ctx_name\""));
    EXPECT_NE(std::string::npos, host.sent[1].fields.find("},\"ts\":0}")) << "the parameters, then the time stamp";

    reporter.OnActiveSceneChanged(nullptr, "Menu");
    // Skips the opening quote and compares just four characters, so whatever follows "null" in the
    // value is not checked.
    EXPECT_EQ("null", Field(host.sent.back().fields, "ctx_prev_scene").substr(1, 4));
    reporter.OnSceneLoadedAfterAwake("Menu", 1);
    EXPECT_EQ("\"scene_load_additive\"", Field(host.sent.back().fields, "ctx_mode"));

    // Scene load times, in microseconds; index -1 sends nothing.
    const size_t before = host.sent.size();
    reporter.OnSceneLoadTimes(-1, 0.1f, 0.2f, 0.3f, 0.6f, "Hidden");
    EXPECT_EQ(before, host.sent.size());
    // The times go in as seconds, so 0.5 becomes 500000. Halves, quarters and eighths are exact in
    // a float, which lets the whole text be compared without a tolerance.
    reporter.OnSceneLoadTimes(1, 0.5f, 0.25f, 0.125f, 1.0f, "Office");
    ASSERT_EQ(before + 1, host.sent.size());
    EXPECT_EQ("sceneLoadingTime", host.sent.back().name);
    EXPECT_EQ(1u, host.sent.back().version);
    EXPECT_EQ(0u, host.sent.back().flags);
    EXPECT_EQ("{\"ts\":0,\"scene_name\":\"Office\",\"scene_index\":1,\"background_time\":500000,\"integrate_time\":250000,"
              "\"ts_integrate_time\":125000,\"total_time\":1000000}",
              host.sent.back().fields);

    // Start-up times: only those that were captured; never the two that the
    // player does not raise, nor splash times without a splash screen.
    VA::StartupTimeRecord record;
    // Each time is different, so two fields swapped in the output would show. The fields left
    // unset must not appear in the text at all.
    record.gfxBeforeInit = 10, record.gfxInitialized = 20, record.gfxDone = 30, record.firstScene = 40, record.sceneInit = 50,
    record.sceneDone = 60;
    reporter.SendStartupTime(record);
    EXPECT_EQ("startupTime", host.sent.back().name);
    EXPECT_EQ(1u, host.sent.back().flags);
    EXPECT_EQ("{\"ts\":0,\"gfx_before_init\":10,\"gfx_initialized\":20,\"gfx_done\":30,\"first_scene\":40,\"scene_init\":50,\"scene_done\":60}",
              host.sent.back().fields);
}

// Either switch alone is enough to keep the reporter stopped, so each case turns off just one of
// them.
TEST(PerformanceReporting, NothingIsCollectedWhenReportingIsOff)
{
    struct Case
    {
        bool allowed;
        bool config;
    };
    for (const Case& c : {Case{false, true}, Case{true, false}})
    {
        FakeHost host;
        host.allowed = c.allowed;
        VA::PerformanceReporter reporter(host);
        // Set before Start, which is where the switch decides whether the reporter runs.
        reporter.SetConfigEnabled(c.config);
        reporter.Start();
        EXPECT_FALSE(reporter.IsStarted());
        // The host is told even when reporting stays off, and exactly once: one entry is expected
        // for both cases.
        EXPECT_EQ((std::vector<std::string>{"performance=off"}), host.coreStats);
        // Calls to a stopped reporter are allowed and must leave no trace, neither an event nor a
        // counted frame.
        reporter.Update();
        reporter.OnSceneUnloaded("Office");
        reporter.OnSceneLoadTimes(0, 1, 1, 1, 1, "Office");
        EXPECT_TRUE(host.sent.empty());
        EXPECT_EQ(0, reporter.GetStats().totalFrames);
    }
    // Started, then switched off by the configuration: the frames stop.
    FakeHost host;
    VA::PerformanceReporter reporter(host);
    reporter.Start();
    reporter.SetConfigEnabled(false);
    // A full second passes, so a reporter that was still collecting would have a frame to count.
    host.now += 1.0;
    reporter.Update();
    EXPECT_EQ(0, reporter.GetStats().totalFrames);
}

TEST(PerformanceReporting, TheFrameDeltaEventSamplesMillisecondsWithItsNineThresholds)
{
    // Owner that keeps each report as one line of prefix, name, version and parameters, such as
    // "perf.frame_delta_time_ms.v1 {...}".
    struct NoOwner final : VA::ContinuousEvent::Owner
    {
        void SetRegisteredEventLimits(const core::string&, uint32_t, uint32_t) override {}
        // Lets each event through, so a limit cannot be the reason for a missing report.
        bool PassesEventLimit(const core::string&) override { return true; }
        void SubmitCustomEvent(VA::UserCustomEvent&) override {}
        void SubmitEventWithParameters(const core::string& name, const core::string& prefix, uint32_t version, const core::string& p) override
        {
            reports.push_back(std::string(prefix.c_str()) + "." + name.c_str() + ".v" + std::to_string(version) + " " + p.c_str());
        }
        std::vector<std::string> reports;
    } owner;
    VA::ContinuousEvent::Manager events(&owner);
    FakeHost host;
    // The manager has to be in place before the reporter is built and started, or there would be
    // nowhere to register the event. It is also declared before the reporter and so outlives it.
    host.events = &events;
    VA::PerformanceReporter reporter(host);
    reporter.Start();
    auto* data = dynamic_cast<VA::ContinuousEvent::EventDataT<unsigned long long>*>(events.FindEvent(VA::PerformanceReporter::kFrameDeltaEvent));
    // The cast gives null both for an event that was not registered and for one with another value
    // type, so this covers both.
    ASSERT_NE(nullptr, data);
    EXPECT_EQ((std::vector<unsigned long long>{0, 8, 11, 16, 22, 33, 66, 142, 250, 1000}), data->GetThresholds());
    EXPECT_FLOAT_EQ(300.0f, data->GetPeriod());
    // The sample comes from the host's delta: 0.017 s is taken as 17 whole milliseconds.
    host.delta = 0.017f;
    events.Update(0.017f);
    EXPECT_EQ(17ull, data->GetMaximum());
    // Pausing sends the report at once; otherwise the test would have to run through the period of
    // 300.
    events.Pause();
    ASSERT_EQ(1u, owner.reports.size());
    EXPECT_EQ(0u, owner.reports[0].find("perf.frame_delta_time_ms.v1 "));
    // 17 lies between the thresholds 16 and 22 and is counted under the upper one.
    EXPECT_NE(std::string::npos, owner.reports[0].find("\"histogram\":{\"22\":1}")) << owner.reports[0];
}

namespace
{
    // The list and the call log are at namespace scope because the callbacks are plain functions
    // and can't carry any state of their own.
    CallbackArray<> s_PerformanceCallbacks;
    std::vector<int> s_PerformanceCalls;
    // Takes itself off the list while Invoke is still walking it, which is the case under test.
    void PerformanceFirst() { s_PerformanceCalls.push_back(1); s_PerformanceCallbacks.Unregister(&PerformanceFirst); }
    void PerformanceSecond() { s_PerformanceCalls.push_back(2); }
}

TEST(PerformanceReporting, ACallbackLeavingItsListDuringThePassLetsTheRestRun)
{
    s_PerformanceCallbacks.Register(&PerformanceFirst);
    s_PerformanceCallbacks.Register(&PerformanceSecond);
    s_PerformanceCallbacks.Invoke();
    EXPECT_EQ((std::vector<int>{1, 2}), s_PerformanceCalls);
    // The second pass shows that the first callback really left: only a 2 is added.
    s_PerformanceCallbacks.Invoke();
    EXPECT_EQ((std::vector<int>{1, 2, 2}), s_PerformanceCalls);
    // Leaves the shared list empty, as the first callback has already removed itself.
    s_PerformanceCallbacks.Unregister(&PerformanceSecond);
}

TEST(PerformanceReporting, TheServiceCapturesTheStartupTimesFromTheEngineListsOnce)
{
    using VA::PerformanceReportingService;
    // A fresh service, not the one the running engine made.
    PerformanceReportingService::Destroy();
    PerformanceReportingService::Create();
    PerformanceReportingService* service = PerformanceReportingService::Get();
    ASSERT_NE(nullptr, service);
    PerformanceReportingService::Create();
    EXPECT_EQ(service, PerformanceReportingService::Get()) << "a second start keeps the service";

    // The process clock starts at its first read.
    while (VA::SecondsToUnits(GetTimeSinceStartup(), 1000000.0) == 0)
    {
    }
    GlobalCallbacks& lists = GetGlobalCallbacks();
    // The lists are raised by hand in the order of a real start, and each one stamps its own time.
    // The wait above makes sure that no stamp is 0, the value of a time not yet captured.
    lists.Get<kGlobalCallbackInitializingGfxDevice>().Invoke();
    lists.Get<kGlobalCallbackInitializedEngineGraphics>().Invoke();
    lists.Get<kGlobalCallbackPlayerInitializedEngineGraphics>().Invoke();
    lists.Get<kGlobalCallbackBeforeFirstSceneLoad>().Invoke();
    LoadedObjectAwakeQueue queue(kMemTempAlloc);
    lists.Get<kGlobalCallbackDidLoadSceneBeforeAwake>().Invoke(1, queue, 2);
    // A reference, not a copy: the checks further down see the values that later callbacks write.
    const VA::StartupTimeRecord& times = service->GetStartupTimes();
    EXPECT_NE(0u, times.gfxBeforeInit);
    // Equal times are accepted because two callbacks can fall within the same microsecond.
    EXPECT_GE(times.gfxInitialized, times.gfxBeforeInit);
    EXPECT_GE(times.gfxDone, times.gfxInitialized);
    EXPECT_GE(times.firstScene, times.gfxDone);
    EXPECT_GE(times.sceneInit, times.firstScene);
    EXPECT_EQ(0u, times.sceneDone);
    EXPECT_FALSE(service->IsStartupEventSent());

    // The first awake scene hands the record on; no session runs, so the
    // event is lost for the run, and a later load only moves "scene_init".
    lists.Get<kGlobalCallbackDidLoadSceneAfterAwake>().Invoke(1, queue, 2);
    EXPECT_TRUE(service->IsStartupEventSent());
    // Copied, since the record behind the reference may change with the second load and the old
    // value is needed for comparison.
    const uint64_t done = times.sceneDone;
    EXPECT_NE(0u, done);
    EXPECT_FALSE(service->GetReporter().IsStarted());
    const uint64_t firstInit = times.sceneInit;
    // Waits until the clock has left the microsecond of the first stamp; without this the second
    // one could be equal and the "greater than" check would fail by chance.
    while (VA::SecondsToUnits(GetTimeSinceStartup(), 1000000.0) == firstInit)
    {
    }
    lists.Get<kGlobalCallbackDidLoadSceneBeforeAwake>().Invoke(2, queue, 1);
    lists.Get<kGlobalCallbackDidLoadSceneAfterAwake>().Invoke(2, queue, 1);
    EXPECT_GT(times.sceneInit, firstInit);
    EXPECT_EQ(done, times.sceneDone);

    // Without connect settings reporting is not allowed: a session start
    // leaves the reporter stopped.
    GetSessionStateCallbacks().Invoke(kSessionStarted, 7, 0, 1, 0);
    EXPECT_FALSE(service->GetReporter().IsStarted());

    PerformanceReportingService::Destroy();
    EXPECT_EQ(nullptr, PerformanceReportingService::Get());
    // Raised with no service alive, so a callback that Destroy had left registered would run here
    // without its service.
    lists.Get<kGlobalCallbackInitializingGfxDevice>().Invoke();
    // Puts a service back for whatever runs later in the same process.
    PerformanceReportingService::Create();
}
