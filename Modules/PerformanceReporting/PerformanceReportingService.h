#pragma once

// The module object of performance reporting: the reporter over the
// analytics core, its engine listeners (graphics start, session state, the
// scene lists, the "EarlyUpdate/PerformanceAnalyticsUpdate" system) and the
// start-up time listeners that fill the "startupTime" record.

#include "Modules/PerformanceReporting/PerformanceReporting.h"

class AnalyticsConfigHandler;
class LoadedObjectAwakeQueue;
class SceneRecord;

namespace VezozEngine::Analytics
{
    // The reporter's way to the analytics core, the connect settings, the
    // time manager, the graphics device and the load operations.
    class CoreReportingHost final : public PerformanceReporter::Host
    {
    public:
        bool IsPerformanceReportingAllowed() override;
        void SetCoreStatsEnabled(const char* name, bool enabled) override;
        double GetTimeSinceStartup() override;
        int32_t GetTargetFrameRate() override;
        float GetDeltaTime() override;
        void GetLastFrameCounts(uint32_t& drawCalls, uint32_t& batches) override;
        ContinuousEvent::Manager* GetContinuousEvents() override;
        void SubmitEvent(BaseAnalyticsEvent& event, uint32_t version) override;
        void OnReporterStarted(PerformanceReporter& reporter) override;
        void OnReporterStopped(PerformanceReporter& reporter) override;

    private:
        // The core's configuration handler, held while the reporter runs.
        AnalyticsConfigHandler* m_Handler = nullptr;
    };

    class PerformanceReportingService
    {
    public:
        // Nothing when the service exists.
        static void Create();
        static void Destroy();
        static PerformanceReportingService* Get();

        PerformanceReporter& GetReporter() { return m_Reporter; }
        const StartupTimeRecord& GetStartupTimes() const { return m_StartupTimes; }
        bool IsStartupEventSent() const { return m_StartupEventSent; }

    private:
        PerformanceReportingService();
        ~PerformanceReportingService();
        void RegisterListeners();
        void UnregisterListeners();

        static void OnInitGfxDevice(void* self);
        static void OnEngineGraphicsInitialized(void* self);
        static void OnPlayerGraphicsInitialized(void* self);
        static void OnFirstSceneLoad(void* self);
        static void OnSceneBeforeAwake(void* self, int32_t handle, LoadedObjectAwakeQueue& queue, int32_t mode);
        static void OnSceneAfterAwake(void* self, int handle, LoadedObjectAwakeQueue& queue, int mode);
        static void OnSessionState(void* self, int32_t state, int64_t id, uint64_t elapsed, int64_t count, int32_t reason);
        static void OnSceneUnloaded(void* self, int handle);
        static void OnActiveSceneChanged(void* self, SceneRecord* previous, SceneRecord* next);
        static void OnScenesMerged(void* self, SceneRecord* source, SceneRecord* destination);
        static void OnPerformanceUpdate();

        bool m_ListenersRegistered = false;
        bool m_StartupEventSent = false;
        CoreReportingHost m_Host;
        PerformanceReporter m_Reporter;
        StartupTimeRecord m_StartupTimes;
    };
}

// Lists the module with the engine: start-up creates the service, clean-up
// destroys it, each once.
void RegisterPerformanceReportingModule();
