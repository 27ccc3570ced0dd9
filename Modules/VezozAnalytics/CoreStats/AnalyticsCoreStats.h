#pragma once

// The analytics core: the one analytics object's lifecycle (none,
// initialized, preparing, running, paused, stopped) driven by the session
// service, the configuration cycle against the configuration endpoint, the
// application's lifecycle events ("appStart", "appInstall", "appUpdate",
// "deviceInfo", "appRunning", "appPause", "appResume", "appStop") with the
// session header, the hourly event limits, and the one submission path of
// every analytics event of the process.
//
// The engine's slot interface (BaseVezozAnalytics) is the top of the
// hierarchy; this class holds both layers of the core below the service.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "Modules/VezozAnalytics/ContinuousEvent/ContinuousEvent.h"
#include "Modules/VezozAnalytics/CoreStats/DeviceInfoEvent.h"
#include "Modules/VezozAnalytics/CoreStats/PersistentValues.h"
#include "Modules/VezozAnalytics/DispatcherService.h"
#include "Modules/VezozAnalytics/Public/Events/AnalyticsEvents.h"
#include "Modules/VezozAnalytics/RemoteSettings/ConfigRecords.h"
#include "Modules/VezozAnalytics/RemoteSettings/RemoteSettings.h"
#include "Runtime/BaseClasses/IVezozAnalytics.h"
#include "Runtime/Utilities/AdsIdHandler.h"
#include "Runtime/Utilities/CoreString.h"

class AnalyticsConfigHandler;
class JsonReadVisitor;

enum AnalyticsState : int32_t
{
    kAnalyticsNone = 0,
    kAnalyticsInitialized = 1,
    kAnalyticsPreparing = 2,
    kAnalyticsRunning = 3,
    kAnalyticsPaused = 4,
    kAnalyticsStopped = 5,
};

// Result codes of the limit checks.
enum AnalyticsLimitResult : int32_t
{
    kLimitAccepted = 0,
    kLimitDisabled = 2,
    kLimitTooManyItems = 3,
    kLimitTooLong = 4,
    kLimitHourlyReached = 5,
    kLimitInvalid = 6,
};

struct SessionHeader
{
    core::string appId;
    core::string userId;
    int64_t sessionId = 0;
    int64_t sessionCount = 0;
    core::string sdkVersion;
    bool debugDevice = false;
    core::string platform;
    uint32_t platformId = 0;
    core::string cloudUserId;
    core::string cloudProjectId;
    core::string organizationId;
    core::string localProjectId;
    core::string buildGuid;
    core::string machineId;
    core::string deviceId;
    core::string licenseHash;
    core::string licenseKind;
    core::string hubSessionGuid;
    bool serviceDisabled = false;
    std::set<core::string> sessionTags;

    // The members as one object's inside (no braces), in their fixed order.
    void Write(VezozEngine::Analytics::EventWriter& writer) const;
};

struct EventHourlyCounter
{
    int32_t count = 0;
    int32_t dropped = 0;
    uint64_t hourStartMs = 0;
};

class AnalyticsCoreStats : public BaseVezozAnalytics,
                           private IDispatcherServiceListener,
                           private VezozEngine::Analytics::ContinuousEvent::Owner,
                           private IAdsIdListener
{
public:
    AnalyticsCoreStats();
    ~AnalyticsCoreStats() override;

    AnalyticsCoreStats(const AnalyticsCoreStats&) = delete;
    AnalyticsCoreStats& operator=(const AnalyticsCoreStats&) = delete;

    virtual void RegisterCallbacks();
    virtual void UnregisterCallbacks();

    // Session service notification (main thread).
    void OnSessionStateChanged(int32_t sessionState, int64_t sessionId, uint64_t elapsedMs, int64_t sessionCount, int32_t reason);
    bool InitializeFromConnectSettings();
    bool RequestState(int32_t target);
    // False, changing nothing, with nothing to stop or inside a state change.
    bool Shutdown();
    // Once a frame from "EarlyUpdate/AnalyticsCoreStatsUpdate".
    void Update();

    // The submission path: true when handed on or queued (or refused by
    // its limits), false when dropped because nothing is collected.
    bool SubmitEvent(VezozEngine::Analytics::BaseAnalyticsEvent& event, const core::string& prefix, int32_t version,
                     bool immediate, bool skipLimitCheck);
    bool SubmitEventDefault(VezozEngine::Analytics::BaseAnalyticsEvent& event, bool immediate, bool skipLimitCheck);
    bool SendEvent(VezozEngine::Analytics::BaseAnalyticsEvent& event, bool immediate);
    bool SendEventWithParams(const core::string& name, const core::string& parametersJson, int32_t version,
                             const core::string& prefix);
    bool SendApiUsage(const core::string& apiName);
    // The result code; the engine interface answers true exactly for 0.
    int32_t RegisterEventLimits(const core::string& eventName, int32_t maxPerHour, int32_t maxItems,
                                const core::string& key, int32_t version, const core::string& prefix,
                                const core::string& description);
    void SetEventLimits(const core::string& fullName, uint32_t maxPerHour, uint32_t maxItems);

    void SetCoreStatsEnabled(const core::string& name, bool enabled);
    bool IsCollecting() const { return m_EnabledStatsCount > 0; }

    // Limit checks (hourly counters on the core's clock).
    core::string BuildEventName(const core::string& eventName, uint32_t version, const core::string& prefix) const;
    int32_t CheckEventLimit(const core::string& eventName, uint32_t version, const core::string& prefix, bool registerWhenMissing);
    int32_t CheckRegisteredEvent(const core::string& fullName, bool registerWhenMissing);
    bool CheckHourlyLimit(uint32_t maxPerHour, EventHourlyCounter& counter, const core::string& name, bool custom);

    int32_t GetState() const { return m_State.load(); }
    const SessionHeader& GetSessionHeader() const { return m_Header; }
    core::string RenderSessionHeader() const;
    // {"common":{...header, "t_since_start"}} as the configuration request body.
    core::string WriteCommonHeader() const;
    const core::string& GetConfigRequestBody() const { return m_ConfigRequestBody; }
    DispatcherService& GetDispatcherService() { return m_DispatcherService; }
    // The continuous events the core samples, reports and configures.
    VezozEngine::Analytics::ContinuousEvent::Manager& GetContinuousEvents() { return m_ContinuousEvents; }
    const VezozEngine::Analytics::PersistentValues& GetPersistentValues() const { return m_PersistentValues; }
    bool IsConfigurationApplied() const { return m_ConfigApplied.load(); }
    bool IsAnalyticsEnabled() const { return m_AnalyticsEnabled.load(); }
    int32_t GetAppRunningInterval() const { return m_AppRunningInterval; }
    uint32_t GetDefaultEventVersion() const { return m_DefaultEventVersion; }
    AnalyticsCoreConfig::ConfigValue GetCoreConfig() const;
    size_t GetQueuedEventCount();
    AnalyticsConfigHandler& GetConfigHandler() { return *m_ConfigHandler; }
    // The folder the dispatcher service's tree goes under (tests).
    void SetServiceRootPath(const core::string& root) { m_DispatcherService.SetRootPath(root); }

    // Seconds since start-up; tests give their own clock (null: the process clock).
    typedef double (*Clock)();
    static void SetClock(Clock clock);
    static double Now();

    static const char* GetEngineVersionText() { return "6.4.24f1"; }

    // A new interactive session with ads on asks the platform for its
    // advertising identifier; the answer comes back at once.
    void RequestAdvertisingId();
    // An identifier that came without an error is sent as the advertising
    // form of the device information.
    void OnAdvertisingIdReceived(const core::string& identifier, bool trackingEnabled, const core::string& error);

protected:
    // The state operations.
    virtual void OnInitialize();
    void OnPrepare();
    void OnStart();
    void OnPause();
    void OnStop();
    void SavePersistentValues();
    void LoadPersistentValues();
    bool SendCoreEvent(VezozEngine::Analytics::BaseAnalyticsEvent& event) { return SendEvent(event, true); }
    void AddTimingFields(VezozEngine::Analytics::BaseAnalyticsEventWithParam& event);

    int64_t GetPreviousSessionId();

    AnalyticsConfigHandler* m_ConfigHandler;
    // Whether the configuration request follows the first cached read.
    bool m_StartupFlag = false;
    // The per-frame app-running timer runs only when set.
    bool m_UpdateEnabled = false;

private:
    // IDispatcherServiceListener
    void OnConfigDownloadFinished(const core::string& fileName, const core::string& etag, bool changed, int32_t serverResponse) override;
    void OnConfigFileLoaded(const core::string& fileName, const core::string& text, bool success) override;
    bool SendDispatcherStats() override;
    // IAdsIdListener
    void OnAdsIdReceived(AdsIdHandler& handler, bool trackingEnabled, const core::string& error) override;

    int32_t ResolveStateTransition(int32_t current, int32_t target) const;
    void EnterState(int32_t state);
    void LoadCachedConfig();
    void SendVersionEvent(const char* name, const core::string& engineVersion, const core::string& appVersion);
    void CheckDeviceInfo(bool installed);
    void SendAppRunning();
    void UpdateAppRunning(double now);
    void UpdateDispatcherHeader();
    void ConfigureDispatcher();
    bool DispatchOrQueue(QueuedEvent* record, bool immediate);
    void DiscardQueuedEvents();
    void UpdateDeviceStatsEnabled();
    void ApplyConnectConfig(JsonReadVisitor& reader);

    // Main-thread steps posted from the cloud worker.
    static void BuildConfigRequestJob(void* self);
    static void ApplyLoadedConfigJob(void* self);
    static void StoreCoreConfigJob(void* self);
    static void SendConfigRequestJob(void* self);
    static void OnConnectConfigKey(void* self, const core::string& key, JsonReadVisitor& reader, bool fromServer, bool present);
    static void OnSessionStateChangedCallback(void* self, int32_t state, int64_t id, uint64_t elapsed, int64_t count, int32_t reason);
    static void PostToMainThread(void (*function)(void*), AnalyticsCoreStats* self);
    void BuildConfigRequest();
    void ApplyLoadedConfig();
    void SendConfigRequest();

    std::atomic<int32_t> m_State{kAnalyticsNone};
    int32_t m_ServiceVersion = 0;
    uint32_t m_DefaultEventVersion = 1;
    uint64_t m_TimeOrigin = 0;
    core::string m_EventPrefix = "analytics";
    core::string m_AppId;
    core::string m_CloudProjectId;
    core::string m_LocalProjectId;
    std::atomic<int32_t> m_ServerResponse{-1};
    std::atomic<bool> m_ServerResponseKnown{false};
    std::atomic<bool> m_PersistentValuesLoaded{false};
    uint32_t m_AppRunningAnchor = 0;
    uint32_t m_AppRunningIndex = 0;
    double m_PreviousFrameTime = 0.0;
    int32_t m_AppRunningInterval = 3600;
    bool m_NewSession = false;
    // The connect settings allowed no start: what is submitted is dropped.
    bool m_InitializeRefused = false;
    bool m_ValuesInFile = true;
    std::atomic<bool> m_ConfigApplied{false};
    std::atomic<bool> m_FirstConfigRead{false};
    std::atomic<bool> m_AnalyticsEnabled{true};
    bool m_StateChangeInProgress = false;
    core::string m_ConfigUrl;
    core::string m_EventOldUrl;
    core::string m_EventUrl;
    core::string m_ConfigRequestBody;
    int32_t m_InitMode = 0;
    DeviceInfoCache m_DeviceCache;
    SessionHeader m_Header;
    mutable std::mutex m_ConfigLock;
    AnalyticsCoreConfig::ConfigValue m_CoreConfig;
    AnalyticsCoreConfig::ConfigValue m_PendingCoreConfig;
    std::mutex m_ValuesLock;
    VezozEngine::Analytics::PersistentValues m_PersistentValues;
    // Recursive: a limit check submits its own limit events.
    std::recursive_mutex m_LimitsLock;
    std::map<core::string, LimitEventConfig, core::StringLess> m_EventLimits;
    std::map<core::string, EventHourlyCounter, core::StringLess> m_EventCounters;
    std::map<core::string, std::vector<core::string>, core::StringLess> m_EventDescriptions;
    std::mutex m_QueuedEventsLock;
    std::vector<QueuedEvent*> m_QueuedEvents;
    DispatcherService m_DispatcherService;
    VezozEngine::Analytics::ContinuousEvent::Manager m_ContinuousEvents{this};

    // What the continuous events ask of the core.
    void SetRegisteredEventLimits(const core::string& eventName, uint32_t maxPerHour, uint32_t maxItems) override;
    bool PassesEventLimit(const core::string& fullName) override;
    void SubmitCustomEvent(VezozEngine::Analytics::UserCustomEvent& event) override;
    void SubmitEventWithParameters(const core::string& eventName, const core::string& prefix, uint32_t version,
                                   const core::string& parametersJson) override;
    RemoteSettings m_PrefsBridge;
    bool m_CallbacksRegistered = false;
    bool m_ConnectListenerRegistered = false;
    bool m_UserTrackingLimited = false;
    std::set<core::string> m_EnabledStats;
    int32_t m_EnabledStatsCount = 0;
    core::string m_InitializedCloudProjectId;
};

void InitializeAnalyticsCore();
void CleanupAnalyticsCore();
// The service instance as the core (null outside the module's life).
AnalyticsCoreStats* GetAnalyticsCoreStats();

// The development-build flag of the loaded build settings.
bool IsDevelopmentBuild();
// Minus the local zone's offset from UTC, in milliseconds.
int32_t GetLocalTimeOffsetMs();
