// The reporter in the running engine: its listeners reach it from the engine
// lists, and its events reach the analytics core's queue under "perf".

#include "Modules/VezozAnalytics/Tests/AnalyticsCoreTestSupport.h"

#include "Modules/PerformanceReporting/PerformanceReportingService.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/SceneManager/LoadSceneOperation.h"

namespace
{
    using VezozEngine::Analytics::PerformanceReportingService;
    // Adds nothing to the core fixture; it gives these cases a suite name of their own.
    class PerformanceCoreTest : public analyticstest::AnalyticsCoreTest
    {
    };

    // Returns the first event whose full type matches, or null. The pointer belongs to the
    // vector's element, so the vector must outlive it.
    const analyticstest::ReadEvent* FindPerformanceEvent(const std::vector<std::unique_ptr<analyticstest::ReadEvent>>& events,
                                                          const char* type)
    {
        for (const auto& event : events)
            if (event->type == type)
                return event.get();
        return nullptr;
    }
}

// Drives the reporter through the engine's own callback lists instead of calling its handlers, so
// a missing registration fails here as well as a wrong value.
TEST_F(PerformanceCoreTest, PerformanceReportsReachTheCoreFromTheEngineLists)
{
    LaunchToRunning();
    // A service of the case's own over the case's core.
    PerformanceReportingService::Destroy();
    // Create does nothing while a service exists, hence the Destroy before it.
    PerformanceReportingService::Create();
    PerformanceReportingService& service = *PerformanceReportingService::Get();
    // Started by hand because the new service's session listener hears only state changes that
    // come after its creation.
    service.GetReporter().Start();
    ASSERT_TRUE(service.GetReporter().IsStarted()) << "the settings enable analytics";

    const int32_t update = FindPlayerLoopSystemIndex("EarlyUpdate/PerformanceAnalyticsUpdate");
    ASSERT_GE(update, 0);
    PlayerLoopSystemCallback frame = GetPlayerLoopSystemCallback(update);
    ASSERT_NE(nullptr, frame);
    // Calls the installed loop callback directly, three frames without running the player loop.
    for (int i = 0; i < 3; ++i)
        frame();
    EXPECT_EQ(3, service.GetReporter().GetStats().framesSinceReset);

    GetGlobalCallbacks().Get<kGlobalCallbackSceneUnloaded>().Invoke(987654);
    // The times are in milliseconds. The background time of 500.0 becomes 0.5 s in the forwarder
    // and 500000 microseconds in the event; the total of 1000.0 becomes 1000000.
    const SceneLoadTimes times = {1, 500.0, 250.0, 125.0, 1000.0};
    GetSceneLoadTimeCallbacks().Invoke(times, "Office");
    const SceneLoadTimes hidden = {-1, 1.0, 1.0, 1.0, 1.0};
    GetSceneLoadTimeCallbacks().Invoke(hidden, "Hidden");

    const auto events = ArchivedEvents();
    const analyticstest::ReadEvent* rendering = FindPerformanceEvent(events, "perf.renderingInfo.v3");
    ASSERT_NE(nullptr, rendering);
    EXPECT_STREQ("unload_scene", rendering->Fields()["ctx_name"].GetString());
    EXPECT_STREQ("null", rendering->Fields()["ctx_scene"].GetString()) << "no scene has that handle";
    EXPECT_EQ(3, rendering->Fields()["frames_since_reset"].GetInt());
    EXPECT_TRUE(rendering->Fields().HasMember("ts"));
    const analyticstest::ReadEvent* load = FindPerformanceEvent(events, "perf.sceneLoadingTime.v1");
    ASSERT_NE(nullptr, load);
    EXPECT_STREQ("Office", load->Fields()["scene_name"].GetString());
    EXPECT_EQ(1, load->Fields()["scene_index"].GetInt());
    EXPECT_EQ(500000u, load->Fields()["background_time"].GetUint64());
    EXPECT_EQ(1000000u, load->Fields()["total_time"].GetUint64());
    // Counts every load event, since the search above stops at the first and would not notice one
    // sent for "Hidden".
    int loads = 0;
    for (const auto& event : events)
        loads += event->type == "perf.sceneLoadingTime.v1";
    EXPECT_EQ(1, loads) << "index -1 sends nothing";

    // A stopped session stops the reporter: nothing more is collected.
    GetSessionStateCallbacks().Invoke(kSessionStopped, 1, 0, 1, kSessionReasonQuit);
    EXPECT_FALSE(service.GetReporter().IsStarted());
    PerformanceReportingService::Destroy();
    // Leaves a newly created service in place of the case's own, with its listeners registered.
    PerformanceReportingService::Create();
}
