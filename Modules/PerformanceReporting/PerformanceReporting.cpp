/*
 * Measures frame times and sends them as analytics events whenever something ends a stretch of
 * play, such as a scene change or a new target frame rate. Update adds a frame to the running
 * statistics, and the scene callbacks lead to SendRenderingInfo, which writes the context and the
 * statistics, resets them and submits the event. Scene-load and start-up timings bypass the
 * statistics and go out directly. Start must have succeeded before anything is gathered or sent,
 * and the Host supplies clock, permissions and delivery.
 */
#include "Modules/PerformanceReporting/PerformanceReporting.h"

#include <cfloat>
#include <cmath>
#include <map>
#include <string>

#include "Modules/JSONSerialize/JsonWriteVisitor.h"
#include "Modules/VezozAnalytics/ContinuousEvent/ContinuousEvent.h"
#include "Runtime/Utilities/StringFormat.h"

namespace VezozEngine::Analytics
{
    namespace
    {
        // The collector's source: the frame delta of the reporter that
        // registered it, in whole milliseconds.
        std::atomic<PerformanceReporter::Host*> s_DeltaHost{nullptr};

        // The collector takes a plain function without an object, so the host is found through the
        // atomic pointer. With none registered the delta is 0.
        unsigned long long CollectFrameDeltaMilliseconds()
        {
            PerformanceReporter::Host* host = s_DeltaHost.load();
            return host != nullptr ? SecondsToUnits(host->GetDeltaTime(), 1000.0) : 0;
        }

        template<class T> void Put(JsonWriteVisitor& event, const char* key, T value) { event.Transfer(value, key); }

        // A missing text is sent as the word null in quotes, not as a JSON null, so the key keeps
        // its string type.
        void PutText(JsonWriteVisitor& event, const char* key, const char* text)
        {
            core::string value(text != nullptr ? text : "null");
            event.Transfer(value, key);
        }

        // The value goes out as a signed 64-bit integer, exact up to 9223372036854775807.
        void PutUnits(JsonWriteVisitor& event, const char* key, uint64_t value)
        {
            int64_t asInteger = (int64_t)value;
            event.Transfer(asInteger, key);
        }
    }

    // Converts to whole units by cutting off the fraction: 0.0339 seconds at 1000 units a second
    // gives 33.
    uint64_t SecondsToUnits(double seconds, double unitsPerSecond)
    {
        const double units = seconds * unitsPerSecond;
        // Written as a negated comparison so that NaN, which fails every comparison, ends up here
        // along with zero and negative values.
        if (!(units > 0.0))
            return 0;
        // The limit is 2 to the power 64, the first double outside the result's range. Casting
        // from there up would be undefined, so the result is held at the maximum.
        if (units >= 18446744073709551616.0)
            return ~0ull;
        return (uint64_t)units;
    }

    const char* SceneLoadModeName(int32_t loadMode)
    {
        static const char* const kNames[] = {"scene_load",        "scene_load_additive",        "scene_load_first_scene",
                                             "scene_open_editor", "scene_open_editor_playmode", "scene_open_additive_editor"};
        // The range is checked before the table is read, and the 6 has to follow the number of
        // names.
        return loadMode >= 0 && loadMode < 6 ? kNames[loadMode] : "null";
    }

    // ------------------------------------------------------------------
    // Frame statistics

    FrameTimeStats::FrameTimeStats()
    {
        // The limits run 0 to 60 in fives (13 entries) and 70 to 170 in tens (11), and the two
        // pushes after the loops make 26. The histogram loops index this list up to kBucketCount,
        // so the two must be changed together.
        for (int32_t t = 0; t <= 60; t += 5)
            thresholds.push_back(t);
        for (int32_t t = 70; t <= 170; t += 10)
            thresholds.push_back(t);
        thresholds.push_back(2147483647);
        thresholds.push_back(0);
        histogram.assign(kBucketCount, 0);
        Reset();
    }

    // Starts a new stretch between two events. The total frame counters are left alone, so they go
    // on counting across events.
    void FrameTimeStats::Reset()
    {
        drawCalls = batches = 0.0f;
        framesSinceReset = longFramesSinceReset = 0;
        timeSinceReset = mean = squaredDeviations = secondAccumulator = 0.0f;
        minimum = FLT_MAX;
        maximum = FLT_MIN;
        framesInInterval = 0;
        histogram.assign(kBucketCount, 0);
    }

    void FrameTimeStats::AddFrame(float x, int32_t targetFrameRate, uint32_t lastDrawCalls, uint32_t lastBatches)
    {
        timeSinceReset += x;
        // A moving average that gives the newest frame a tenth of the weight. It starts at 0 after
        // a reset, so a steady 100 draw calls reads 10, then 19, then 27.1.
        drawCalls = 0.9f * drawCalls + 0.100000024f * (float)lastDrawCalls;
        batches = 0.9f * batches + 0.100000024f * (float)lastBatches;
        totalFrames += 1;
        framesSinceReset += 1;
        // A target below 1 means no limit to compare with, so no frame counts as long. At a target
        // of 60, frames above about 16.7 ms do.
        if (targetFrameRate >= 1 && x > 1.0f / (float)targetFrameRate)
        {
            totalLongFrames += 1;
            longFramesSinceReset += 1;
        }
        minimum = std::min(minimum, x);
        maximum = std::max(maximum, x);
        // Running mean and sum of squared deviations without storing the frames. The first factor
        // uses the old mean and the second the new one, so the order matters. Frames of 0.01 and
        // 0.03 give a mean of 0.02 and a sum of 0.02 * 0.01 = 0.0002. The frame counter was raised
        // above, so the division is never by 0.
        const float d = x - mean;
        mean += d / (float)framesSinceReset;
        squaredDeviations += d * (x - mean);

        // Holds the frames before this one, so the frame that completes the interval is not
        // counted in it.
        const int32_t k = framesInInterval;
        framesInInterval = k + 1;
        secondAccumulator += x;
        if (secondAccumulator >= interval)
        {
            int bucket = kBucketCount - 1;
            // The first limit above the count wins, so a limit is an exclusive upper bound: 59
            // frames fall under 60, while 60 frames fall under 70.
            for (int i = 0; i < kBucketCount; ++i)
                if (k < thresholds[i])
                {
                    bucket = i;
                    break;
                }
            histogram[bucket] += 1;
            // Carries the excess into the next interval: with an interval of 1, 2.3 leaves 0.3. A
            // frame that spans several intervals still adds a single histogram entry.
            secondAccumulator = std::fmod(secondAccumulator, interval);
            framesInInterval = 0;
        }
    }

    void FrameTimeStats::WriteParameters(JsonWriteVisitor& event, int32_t targetFrameRate) const
    {
        // Before the first frame the minimum and maximum hold their starting values, not
        // measurements, so they are reported as 0.
        const bool counted = framesSinceReset > 0;
        Put(event, "target_frame_rate", std::max(targetFrameRate, 0));
        Put(event, "total_frames", totalFrames);
        Put(event, "total_long_frames", totalLongFrames);
        Put(event, "frames_since_reset", framesSinceReset);
        Put(event, "long_frames_since_reset", longFramesSinceReset);
        PutUnits(event, "time_since_reset_dtms", SecondsToUnits(timeSinceReset, 1000.0));
        PutUnits(event, "mean_dtms", SecondsToUnits(mean, 1000.0));
        PutUnits(event, "min_dtms", counted ? SecondsToUnits(minimum, 1000.0) : 0);
        PutUnits(event, "max_dtms", counted ? SecondsToUnits(maximum, 1000.0) : 0);
        // Divides by one less than the frame count. Two frames would divide by 1 and a single
        // frame has a sum of 0, so the undivided sum gives the same result there and a division by
        // 0 is avoided.
        const double variance = framesSinceReset >= 3 ? (double)(squaredDeviations * 1000.0f) / (double)(framesSinceReset - 1)
                                                      : (double)(squaredDeviations * 1000.0f);
        PutUnits(event, "variance_dtms", SecondsToUnits(variance, 1.0));
        PutUnits(event, "draw_calls", SecondsToUnits(drawCalls, 1.0));
        PutUnits(event, "batches", SecondsToUnits(batches, 1.0));
        // Keys are text, so the buckets come out in string order: 10, 100, 15, 5. Empty buckets
        // are left out.
        std::map<std::string, int32_t> buckets;
        for (int i = 0; i < kBucketCount; ++i)
            if (histogram[i] != 0)
                buckets.emplace(std::to_string(thresholds[i]), histogram[i]);
        event.BeginObject("frame_count_by_second");
        for (const auto& bucket : buckets)
            Put(event, bucket.first.c_str(), bucket.second);
        event.EndObject();
    }

    // ------------------------------------------------------------------
    // The reporter

    PerformanceReporter::PerformanceReporter(Host& host) : m_Host(host), m_LastTargetFrameRate(host.GetTargetFrameRate()) {}

    PerformanceReporter::~PerformanceReporter()
    {
        Stop();
        PerformanceReporter::Host* self = &m_Host;
        // Clears the pointer just when it still names this host, so a reporter started later with
        // another host keeps its registration. The local copy is needed because a failed exchange
        // overwrites it.
        s_DeltaHost.compare_exchange_strong(self, nullptr);
    }

    bool PerformanceReporter::IsCollecting()
    {
        return m_Started && m_Enabled && m_Host.IsPerformanceReportingAllowed() && m_ConfigEnabled.load();
    }

    void PerformanceReporter::UpdateCollectingState()
    {
        // Leaves out m_Started, unlike IsCollecting, because Start calls this before setting that
        // flag.
        m_Host.SetCoreStatsEnabled("performance", m_Enabled && m_Host.IsPerformanceReportingAllowed() && m_ConfigEnabled.load());
    }

    void PerformanceReporter::Start()
    {
        if (m_Started)
            return;
        UpdateCollectingState();
        // Returning before the flag is set lets a later Start try again once the conditions are
        // met.
        if (!m_Enabled || !m_Host.IsPerformanceReportingAllowed() || !m_ConfigEnabled.load())
            return;
        m_Started = true;
        m_Host.OnReporterStarted(*this);
        // The first Update measures from this moment, so the time before Start does not appear as
        // one long frame.
        m_LastUpdateTime = m_Host.GetTimeSinceStartup();
        ContinuousEvent::Manager* events = m_Host.GetContinuousEvents();
        // Without continuous events the reporter still counts as started, and the frame statistics
        // work as usual.
        if (events == nullptr)
            return;
        // Set before the collector is registered, so a first call already finds its host.
        s_DeltaHost.store(&m_Host);
        ContinuousEvent::FactoryForFunctorT<unsigned long long>* factory =
            new ContinuousEvent::FactoryForFunctorT<unsigned long long>(&CollectFrameDeltaMilliseconds);
        events->RegisterCollector(kFrameDeltaCollector, factory);
        // Gives up this function's own reference now that the collector is registered; the factory
        // must not be used here afterwards.
        factory->Release();
        EventDataConfig config;
        config.collectorName = kFrameDeltaCollector;
        config.interval = 0.0f;
        config.period = 300.0f;
        config.custom = false;
        events->ConfigureEvent(kFrameDeltaEvent, true, config);
        // The cast yields null both when the event is not found and when its values have another
        // type, and the thresholds are then not set.
        if (auto* data = dynamic_cast<ContinuousEvent::EventDataT<unsigned long long>*>(events->FindEvent(kFrameDeltaEvent)))
        {
            // 1000 ms divided by 1, 4, 7, 15, 30, 45, 60, 90 and 120 frames.
            const unsigned long long limits[] = {1000, 250, 142, 66, 33, 22, 16, 11, 8};
            data->SetHistogramThresholds(9, limits);
        }
    }

    void PerformanceReporter::Stop()
    {
        if (!m_Started)
            return;
        // Cleared before the host is told, so a call back into the reporter finds it no longer
        // collecting. Gathered statistics are not sent here.
        m_Started = false;
        m_Host.OnReporterStopped(*this);
    }

    void PerformanceReporter::Update()
    {
        if (!IsCollecting())
            return;
        // Comes before the new frame is added, so frames gathered under the old target leave in
        // their own event.
        CheckTargetFrameRate();
        const double now = m_Host.GetTimeSinceStartup();
        uint32_t drawCalls = 0, batches = 0;
        m_Host.GetLastFrameCounts(drawCalls, batches);
        // The subtraction is done in double and then narrowed, which keeps short frame times
        // precise late in a long run.
        m_Stats.AddFrame((float)(now - m_LastUpdateTime), m_Host.GetTargetFrameRate(), drawCalls, batches);
        m_LastUpdateTime = now;
    }

    void PerformanceReporter::CheckTargetFrameRate()
    {
        const int32_t target = m_Host.GetTargetFrameRate();
        if (target == m_LastTargetFrameRate)
            return;
        const int32_t previous = m_LastTargetFrameRate;
        // Must be stored before sending: SendRenderingInfo calls this method again, and with the
        // old value still in place the two would recurse without end.
        m_LastTargetFrameRate = target;
        // The statistics report the new target, so the context carries the old one.
        SendRenderingInfo([previous](JsonWriteVisitor& event) {
            PutText(event, "ctx_name", "changed_target_frame_rate");
            Put(event, "ctx_prev_frame_rate", previous);
        });
    }

    void PerformanceReporter::SendRenderingInfo(const ContextWriter& context)
    {
        if (!IsCollecting())
            return;
        // A change of target sends its own event first, with what was gathered.
        CheckTargetFrameRate();
        JsonWriteVisitor parameters(0);
        // The context runs first, so its keys lead the event. It runs before this method returns,
        // so the raw name pointers captured by the callers below need to live just for that call.
        context(parameters);
        m_Stats.WriteParameters(parameters, m_Host.GetTargetFrameRate());
        // Follows the writing at once, so the next event covers the frames after this one and none
        // is reported twice.
        m_Stats.Reset();
        core::string text;
        parameters.OutputToString(text, 0);
        RenderingInfoEvent2 event;
        event.AddMembersFromJson(text);
        m_Host.SubmitEvent(event, RenderingInfoEvent2::kVersion);
    }

    void PerformanceReporter::OnSceneUnloaded(const char* scene)
    {
        SendRenderingInfo([scene](JsonWriteVisitor& event) {
            PutText(event, "ctx_name", "unload_scene");
            PutText(event, "ctx_scene", scene);
        });
    }

    void PerformanceReporter::OnActiveSceneChanged(const char* previous, const char* next)
    {
        SendRenderingInfo([previous, next](JsonWriteVisitor& event) {
            PutText(event, "ctx_name", "change_active_scene");
            PutText(event, "ctx_prev_scene", previous);
            PutText(event, "ctx_new_scene", next);
        });
    }

    void PerformanceReporter::OnScenesMerged(const char* source, const char* destination)
    {
        SendRenderingInfo([source, destination](JsonWriteVisitor& event) {
            PutText(event, "ctx_name", "merge_scenes");
            PutText(event, "ctx_scene1", source);
            PutText(event, "ctx_scene2", destination);
        });
    }

    // The numeric load mode is sent as its name; a mode outside the known range goes out as the
    // text null.
    void PerformanceReporter::OnSceneLoadedAfterAwake(const char* scene, int32_t loadMode)
    {
        SendRenderingInfo([scene, loadMode](JsonWriteVisitor& event) {
            PutText(event, "ctx_name", "scene_loaded_after_awake");
            PutText(event, "ctx_scene", scene);
            PutText(event, "ctx_mode", SceneLoadModeName(loadMode));
        });
    }

    void PerformanceReporter::OnSceneLoadTimes(int32_t sceneIndex, float background, float integrate, float tsIntegrate, float total,
                                               const char* sceneName)
    {
        // A negative scene index is dropped without an event.
        if (!IsCollecting() || sceneIndex < 0)
            return;
        SceneLoadTimeEvent event;
        // Times arrive in seconds and are sent as whole microseconds, so 0.25 becomes 250000. A
        // missing name turns into an empty string here, not the word null used in the rendering
        // events.
        event.Set(sceneName != nullptr ? sceneName : "", sceneIndex, SecondsToUnits(background, 1000000.0),
                  SecondsToUnits(integrate, 1000000.0), SecondsToUnits(tsIntegrate, 1000000.0), SecondsToUnits(total, 1000000.0));
        m_Host.SubmitEvent(event, SceneLoadTimeEvent::kVersion);
    }

    void PerformanceReporter::SendStartupTime(const StartupTimeRecord& record)
    {
        // A record that arrives while the reporter is not collecting is dropped, not kept for
        // later.
        if (!IsCollecting())
            return;
        StartupTimeEvent event;
        event.Set(record);
        m_Host.SubmitEvent(event, StartupTimeEvent::kVersion);
    }
}
