/*
 * Ties the performance reporter to the running engine. A single service object registers static
 * callbacks on the engine's lists; they stamp a start-up time, pass the call on to the reporter,
 * or both, with scene handles and records turned into names first. In the other direction the
 * reporter calls the host, which looks up the analytics core, time manager or graphics device at
 * the moment of use and answers with null, zero or no action when there is none. Session state
 * starts and stops the reporter, and the host listens for scene load times and configuration only
 * between the reporter's started and stopped notices. Tear-down takes the listeners off before the
 * members they point to are destroyed.
 */
#include "Modules/PerformanceReporting/PerformanceReportingService.h"

#include "Modules/VezozAnalytics/AnalyticsConfigHandler.h"
#include "Modules/VezozAnalytics/CoreStats/AnalyticsCoreStats.h"
#include "Modules/VezozAnalytics/CoreStats/AnalyticsSessionService.h"
#include "Modules/VezozAnalytics/RemoteSettings/ConfigRecords.h"
#include "Modules/VezozConnect/VezozConnectSettings.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/ModuleComponentRequirements.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerFacts.h"
#include "Runtime/SceneManager/LoadSceneOperation.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"

namespace VezozEngine::Analytics
{
    namespace
    {
        const char kPerformanceLoopSystem[] = "EarlyUpdate/PerformanceAnalyticsUpdate";
        const char kPerformanceSection[] = "performance";

        // Owned by Create and Destroy. The player loop callback carries no user pointer, so
        // OnPerformanceUpdate can reach the service only through this.
        PerformanceReportingService* s_PerformanceService = nullptr;

        // Whole microseconds since start-up, with the fraction cut off: 1.2345678 s gives 1234567.
        uint64_t StartupMicroseconds() { return SecondsToUnits(::GetTimeSinceStartup(), 1000000.0); }

        // A null result is passed on as it is; the reporter names a missing scene.
        const char* SceneNameOf(const SceneRecord* scene) { return scene != nullptr ? scene->GetName() : nullptr; }

        // Null both when there is no scene manager and when the handle finds no scene, for example
        // after the scene is gone.
        const char* SceneNameByHandle(int handle)
        {
            RuntimeSceneManager* scenes = GetSceneManagerPtr();
            return scenes != nullptr ? SceneNameOf(scenes->GetSceneByHandle(handle)) : nullptr;
        }

        // The load operations report milliseconds; the reporter takes seconds.
        void ForwardSceneLoadTimes(void* reporter, const SceneLoadTimes& times, const char* sceneName)
        {
            // Divided as doubles and narrowed only afterwards, so 500.0 ms arrives as 0.5f. The
            // build index passes unchanged; the reporter decides what a negative one means.
            static_cast<PerformanceReporter*>(reporter)->OnSceneLoadTimes(
                times.buildIndex, (float)(times.performMs / 1000.0), (float)(times.integrateMainThreadMs / 1000.0),
                (float)(times.timeSlicedMs / 1000.0), (float)(times.totalMs / 1000.0), sceneName);
        }

        void OnPerformanceConfigKey(void* reporter, const core::string&, JsonReadVisitor& reader, bool, bool present)
        {
            // A configuration without this section leaves the enabled flag at its last value
            // instead of setting it back to a default.
            if (!present)
                return;
            // Built anew on each call, so the read starts from the type's own defaults and not
            // from what an earlier configuration held.
            PerformanceConfig::ConfigValue config;
            remoteconfig::ReadSection(reader, kPerformanceSection, config);
            static_cast<PerformanceReporter*>(reporter)->SetConfigEnabled(config.enabled);
        }
    }

    // ------------------------------------------------------------------
    // The host over the engine

    bool CoreReportingHost::IsPerformanceReportingAllowed() { return connectsettings::PerformanceReportingActive(); }

    void CoreReportingHost::SetCoreStatsEnabled(const char* name, bool enabled)
    {
        if (AnalyticsCoreStats* core = GetAnalyticsCoreStats())
            core->SetCoreStatsEnabled(name, enabled);
    }

    double CoreReportingHost::GetTimeSinceStartup() { return ::GetTimeSinceStartup(); }

    int32_t CoreReportingHost::GetTargetFrameRate() { return ::GetTargetFrameRate(); }

    float CoreReportingHost::GetDeltaTime()
    {
        // Without a time manager the frame counts as taking 0 seconds.
        const TimeManager* time = GetTimeManagerPtr();
        return time != nullptr ? time->GetDeltaTime() : 0.0f;
    }

    void CoreReportingHost::GetLastFrameCounts(uint32_t& drawCalls, uint32_t& batches)
    {
        // Cleared first so that both outputs are defined on the early return before a graphics
        // device exists.
        drawCalls = batches = 0;
        if (!IsGfxDeviceCreated())
            return;
        const FrameStats& stats = GetGfxDevice().GetSavedFrameStats();
        drawCalls = (uint32_t)stats.drawCalls;
        batches = (uint32_t)stats.batches;
    }

    ContinuousEvent::Manager* CoreReportingHost::GetContinuousEvents()
    {
        AnalyticsCoreStats* core = GetAnalyticsCoreStats();
        return core != nullptr ? &core->GetContinuousEvents() : nullptr;
    }

    // An event submitted while there is no core is dropped, not kept for later. The prefix and
    // version become part of the event's full name, as in "perf.renderingInfo.v3".
    void CoreReportingHost::SubmitEvent(BaseAnalyticsEvent& event, uint32_t version)
    {
        if (AnalyticsCoreStats* core = GetAnalyticsCoreStats())
            core->SubmitEvent(event, "perf", (int32_t)version, false, false);
    }

    // The load-time listener needs no core and is registered first, so scene loads are reported
    // even when the configuration listener can't be added. The reporter itself is the user
    // pointer, and OnReporterStopped must pass the same function and pointer pairs to remove them.
    void CoreReportingHost::OnReporterStarted(PerformanceReporter& reporter)
    {
        GetSceneLoadTimeCallbacks().Register(&ForwardSceneLoadTimes, &reporter);
        AnalyticsCoreStats* core = GetAnalyticsCoreStats();
        // A handler already held means the configuration listener is in place; going on would
        // retain and register a second time against a single release.
        if (m_Handler != nullptr || core == nullptr)
            return;
        // The handler is kept with a reference of its own, so stopping uses this very object and
        // needn't ask the core for it again.
        m_Handler = &core->GetConfigHandler();
        m_Handler->Retain();
        m_Handler->GetListeners(kPerformanceSection).Register(&OnPerformanceConfigKey, &reporter);
    }

    void CoreReportingHost::OnReporterStopped(PerformanceReporter& reporter)
    {
        GetSceneLoadTimeCallbacks().Unregister(&ForwardSceneLoadTimes, &reporter);
        // No handler is held when the reporter started without a core, and there is then no
        // configuration listener to remove.
        if (m_Handler == nullptr)
            return;
        // Unregister before Release: the release may drop the last reference, and the listener
        // list belongs to the handler. Clearing the pointer lets the next start register again.
        m_Handler->GetListeners(kPerformanceSection).Unregister(&OnPerformanceConfigKey, &reporter);
        m_Handler->Release();
        m_Handler = nullptr;
    }

    // ------------------------------------------------------------------
    // The service

    PerformanceReportingService::PerformanceReportingService() : m_Reporter(m_Host) {}

    // Runs while the host and the reporter are still alive, which the Stop at the end of
    // UnregisterListeners relies on, since stopping calls back into the host.
    PerformanceReportingService::~PerformanceReportingService() { UnregisterListeners(); }

    void PerformanceReportingService::Create()
    {
        if (s_PerformanceService != nullptr)
            return;
        // The pointer is set before the listeners are registered, so a frame callback finds the
        // service as soon as it is installed.
        s_PerformanceService = new PerformanceReportingService();
        s_PerformanceService->RegisterListeners();
    }

    void PerformanceReportingService::Destroy()
    {
        // Deleting null does nothing, so a call without a service is harmless. With the pointer
        // cleared, Create can build a new service with empty start-up times and the start-up event
        // unsent.
        delete s_PerformanceService;
        s_PerformanceService = nullptr;
    }

    PerformanceReportingService* PerformanceReportingService::Get() { return s_PerformanceService; }

    // Each registration is a function plus this object. A listener added here needs its
    // counterpart in UnregisterListeners, or the list would keep calling into a deleted service.
    void PerformanceReportingService::RegisterListeners()
    {
        if (m_ListenersRegistered)
            return;
        m_ListenersRegistered = true;
        GlobalCallbacks& callbacks = GetGlobalCallbacks();
        callbacks.Get<kGlobalCallbackInitializingGfxDevice>().Register(&OnInitGfxDevice, this);
        callbacks.Get<kGlobalCallbackInitializedEngineGraphics>().Register(&OnEngineGraphicsInitialized, this);
        callbacks.Get<kGlobalCallbackPlayerInitializedEngineGraphics>().Register(&OnPlayerGraphicsInitialized, this);
        callbacks.Get<kGlobalCallbackBeforeFirstSceneLoad>().Register(&OnFirstSceneLoad, this);
        callbacks.Get<kGlobalCallbackDidLoadSceneBeforeAwake>().Register(&OnSceneBeforeAwake, this);
        callbacks.Get<kGlobalCallbackDidLoadSceneAfterAwake>().Register(&OnSceneAfterAwake, this);
        callbacks.Get<kGlobalCallbackSceneUnloaded>().Register(&OnSceneUnloaded, this);
        callbacks.Get<kGlobalCallbackActiveSceneChanged>().Register(&OnActiveSceneChanged, this);
        callbacks.Get<kGlobalCallbackScenesMerged>().Register(&OnScenesMerged, this);
        GetSessionStateCallbacks().Register(&OnSessionState, this);
        // The system holds one callback without a user pointer, so setting it replaces the one
        // before and setting null removes it.
        SetPlayerLoopSystemCallback(kPerformanceLoopSystem, &OnPerformanceUpdate);
    }

    // Undoes RegisterListeners in reverse order. The reporter is stopped last, when neither the
    // frame system nor a session change can reach it through these lists any more. The flag makes
    // a second call return at once.
    void PerformanceReportingService::UnregisterListeners()
    {
        if (!m_ListenersRegistered)
            return;
        m_ListenersRegistered = false;
        SetPlayerLoopSystemCallback(kPerformanceLoopSystem, nullptr);
        GetSessionStateCallbacks().Unregister(&OnSessionState, this);
        GlobalCallbacks& callbacks = GetGlobalCallbacks();
        callbacks.Get<kGlobalCallbackScenesMerged>().Unregister(&OnScenesMerged, this);
        callbacks.Get<kGlobalCallbackActiveSceneChanged>().Unregister(&OnActiveSceneChanged, this);
        callbacks.Get<kGlobalCallbackSceneUnloaded>().Unregister(&OnSceneUnloaded, this);
        callbacks.Get<kGlobalCallbackDidLoadSceneAfterAwake>().Unregister(&OnSceneAfterAwake, this);
        callbacks.Get<kGlobalCallbackDidLoadSceneBeforeAwake>().Unregister(&OnSceneBeforeAwake, this);
        callbacks.Get<kGlobalCallbackBeforeFirstSceneLoad>().Unregister(&OnFirstSceneLoad, this);
        callbacks.Get<kGlobalCallbackPlayerInitializedEngineGraphics>().Unregister(&OnPlayerGraphicsInitialized, this);
        callbacks.Get<kGlobalCallbackInitializedEngineGraphics>().Unregister(&OnEngineGraphicsInitialized, this);
        callbacks.Get<kGlobalCallbackInitializingGfxDevice>().Unregister(&OnInitGfxDevice, this);
        m_Reporter.Stop();
    }

    void PerformanceReportingService::OnInitGfxDevice(void* self)
    {
        PerformanceReportingService& service = *static_cast<PerformanceReportingService*>(self);
        // The time is taken before the collecting state is updated, so the work done there isn't
        // counted in it.
        service.m_StartupTimes.gfxBeforeInit = StartupMicroseconds();
        service.m_Reporter.UpdateCollectingState();
    }

    void PerformanceReportingService::OnEngineGraphicsInitialized(void* self)
    {
        static_cast<PerformanceReportingService*>(self)->m_StartupTimes.gfxInitialized = StartupMicroseconds();
    }

    void PerformanceReportingService::OnPlayerGraphicsInitialized(void* self)
    {
        static_cast<PerformanceReportingService*>(self)->m_StartupTimes.gfxDone = StartupMicroseconds();
    }

    void PerformanceReportingService::OnFirstSceneLoad(void* self)
    {
        static_cast<PerformanceReportingService*>(self)->m_StartupTimes.firstScene = StartupMicroseconds();
    }

    // Overwritten at each scene load. The start-up event reads it in the first after-awake
    // callback, where it holds the latest load's time.
    void PerformanceReportingService::OnSceneBeforeAwake(void* self, int32_t, LoadedObjectAwakeQueue&, int32_t)
    {
        static_cast<PerformanceReportingService*>(self)->m_StartupTimes.sceneInit = StartupMicroseconds();
    }

    void PerformanceReportingService::OnSceneAfterAwake(void* self, int handle, LoadedObjectAwakeQueue&, int mode)
    {
        // The start-up event goes out ahead of the scene-load report for the same scene. Later
        // loads skip the block, so sceneDone keeps the first scene's time.
        PerformanceReportingService& service = *static_cast<PerformanceReportingService*>(self);
        // The start-up event once, when the first loaded scene is awake; it
        // is lost for the run when the reporter is not collecting then.
        if (!service.m_StartupEventSent)
        {
            service.m_StartupEventSent = true;
            service.m_StartupTimes.sceneDone = StartupMicroseconds();
            service.m_Reporter.SendStartupTime(service.m_StartupTimes);
        }
        service.m_Reporter.OnSceneLoadedAfterAwake(SceneNameByHandle(handle), mode);
    }

    // States other than started and stopped leave the reporter as it is.
    void PerformanceReportingService::OnSessionState(void* self, int32_t state, int64_t, uint64_t, int64_t, int32_t)
    {
        PerformanceReporter& reporter = static_cast<PerformanceReportingService*>(self)->m_Reporter;
        if (state == kSessionStarted)
            reporter.Start();
        else if (state == kSessionStopped)
            reporter.Stop();
    }

    void PerformanceReportingService::OnSceneUnloaded(void* self, int handle)
    {
        static_cast<PerformanceReportingService*>(self)->m_Reporter.OnSceneUnloaded(SceneNameByHandle(handle));
    }

    void PerformanceReportingService::OnActiveSceneChanged(void* self, SceneRecord* previous, SceneRecord* next)
    {
        static_cast<PerformanceReportingService*>(self)->m_Reporter.OnActiveSceneChanged(SceneNameOf(previous), SceneNameOf(next));
    }

    void PerformanceReportingService::OnScenesMerged(void* self, SceneRecord* source, SceneRecord* destination)
    {
        static_cast<PerformanceReportingService*>(self)->m_Reporter.OnScenesMerged(SceneNameOf(source), SceneNameOf(destination));
    }

    void PerformanceReportingService::OnPerformanceUpdate()
    {
        if (s_PerformanceService != nullptr)
            s_PerformanceService->m_Reporter.Update();
    }
}

namespace
{
    // The module's descriptor in the lifecycle record, which reads every
    // descriptor as a requirements list: this module requires nothing.
    ModuleComponentRequirements s_PerformanceReportingModule = {};
    // Pairs start-up with clean-up: a repeated call of either does nothing, and a start-up after a
    // clean-up creates the service again.
    bool s_PerformanceReportingStarted = false;

    // Fills the lifecycle slot for which this module has no work.
    void PerformanceReportingNothing() {}

    void PerformanceReportingStartup()
    {
        if (s_PerformanceReportingStarted)
            return;
        s_PerformanceReportingStarted = true;
        VezozEngine::Analytics::PerformanceReportingService::Create();
    }

    void PerformanceReportingCleanup()
    {
        if (!s_PerformanceReportingStarted)
            return;
        s_PerformanceReportingStarted = false;
        VezozEngine::Analytics::PerformanceReportingService::Destroy();
    }
}

// The module is recognised by the address of its descriptor, so repeated calls list it once. The
// lists themselves are searched instead of a local flag, which would still be set after a restart
// had emptied them.
void RegisterPerformanceReportingModule()
{
    // A restart clears the lists: the module is listed again then.
    for (const void* listed : GetModuleLifecycleCallbacks().moduleDescriptors)
        if (listed == &s_PerformanceReportingModule)
            return;
    RegisterModuleLifecycle(&s_PerformanceReportingModule, &PerformanceReportingNothing, &PerformanceReportingStartup,
                            &PerformanceReportingCleanup);
}
