#pragma once

// Performance reporting: frame-time statistics of the running player (count,
// long frames against the target frame rate, mean, bounds, variance,
// smoothed draw calls and batches, a histogram of frames per second), sent
// as "renderingInfo" events whenever something changes the rendering load;
// the timings of scene loads ("sceneLoadingTime") and of the start-up
// ("startupTime"); and a continuous event of frame delta times fed to the
// analytics core's continuous-event manager.
//
// The reporter reaches the analytics core and the engine through `Host`.

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "Modules/PerformanceReporting/PerformanceEvents.h"
#include "Runtime/Utilities/CoreString.h"

class JsonWriteVisitor;

namespace VezozEngine::Analytics::ContinuousEvent
{
    class Manager;
}

namespace VezozEngine::Analytics
{
    struct FrameTimeStats
    {
        static constexpr int kThresholdCount = 26;
        static constexpr int kBucketCount = 25;

        FrameTimeStats();
        void AddFrame(float frameTime, int32_t targetFrameRate, uint32_t lastDrawCalls, uint32_t lastBatches);
        void WriteParameters(JsonWriteVisitor& event, int32_t targetFrameRate) const;
        void Reset();

        float drawCalls = 0.0f;
        float batches = 0.0f;
        int32_t totalFrames = 0;
        int32_t framesSinceReset = 0;
        int32_t totalLongFrames = 0;
        int32_t longFramesSinceReset = 0;
        float timeSinceReset = 0.0f;
        float mean = 0.0f;
        float minimum = 0.0f;
        float maximum = 0.0f;
        float squaredDeviations = 0.0f;
        float secondAccumulator = 0.0f;
        float interval = 1.0f;
        int32_t framesInInterval = 0;
        // 0, 5 .. 60, 70 .. 170, 2147483647, 0.
        std::vector<int32_t> thresholds;
        std::vector<int32_t> histogram;
    };

    // Seconds to whole milliseconds (or microseconds), truncated; what no
    // unsigned count holds (negative, NaN, huge) is held to its bounds.
    uint64_t SecondsToUnits(double seconds, double unitsPerSecond);

    class PerformanceReporter
    {
    public:
        class Host
        {
        public:
            virtual ~Host() = default;
            // The connect settings are loaded and analytics or performance
            // reporting is enabled in them.
            virtual bool IsPerformanceReportingAllowed() = 0;
            virtual void SetCoreStatsEnabled(const char* name, bool enabled) = 0;
            virtual double GetTimeSinceStartup() = 0;
            virtual int32_t GetTargetFrameRate() = 0;
            virtual float GetDeltaTime() = 0;
            virtual void GetLastFrameCounts(uint32_t& drawCalls, uint32_t& batches) = 0;
            virtual ContinuousEvent::Manager* GetContinuousEvents() = 0;
            // Submits the event under prefix "perf" with the version, not
            // immediate, with the limit check.
            virtual void SubmitEvent(BaseAnalyticsEvent& event, uint32_t version) = 0;
            // The reporter started collecting (it joins the scene-load-time
            // list and the "performance" configuration) or stopped.
            virtual void OnReporterStarted(PerformanceReporter&) {}
            virtual void OnReporterStopped(PerformanceReporter&) {}
        };

        static constexpr const char* kFrameDeltaCollector = "col_frame_delta_time_ms";
        static constexpr const char* kFrameDeltaEvent = "perf.frame_delta_time_ms.v1";

        explicit PerformanceReporter(Host& host);
        ~PerformanceReporter();

        void Start();
        void Stop();
        void Update();
        void UpdateCollectingState();
        void CheckTargetFrameRate();

        // The contexts; a missing scene is named "null".
        void OnSceneUnloaded(const char* scene);
        void OnActiveSceneChanged(const char* previous, const char* next);
        void OnScenesMerged(const char* source, const char* destination);
        void OnSceneLoadedAfterAwake(const char* scene, int32_t loadMode);
        // Times in seconds, as the load operations report them.
        void OnSceneLoadTimes(int32_t sceneIndex, float background, float integrate, float tsIntegrate, float total, const char* sceneName);
        void SendStartupTime(const StartupTimeRecord& record);

        // The "performance" section's "enabled", written by the configuration
        // listener on its thread.
        void SetConfigEnabled(bool enabled) { m_ConfigEnabled.store(enabled); }
        bool IsStarted() const { return m_Started; }
        bool IsCollecting();
        const FrameTimeStats& GetStats() const { return m_Stats; }

    private:
        using ContextWriter = std::function<void(JsonWriteVisitor&)>;
        void SendRenderingInfo(const ContextWriter& context);

        Host& m_Host;
        bool m_Started = false;
        bool m_Enabled = true;
        std::atomic<bool> m_ConfigEnabled{true};
        FrameTimeStats m_Stats;
        int32_t m_LastTargetFrameRate;
        double m_LastUpdateTime = 0.0;
    };

    const char* SceneLoadModeName(int32_t loadMode);
}
