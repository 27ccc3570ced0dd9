/*
 * Runs the player's analytics as a state machine driven by session changes: initialize, prepare by
 * reading and fetching a configuration, run, pause and stop. Session callbacks and jobs posted to
 * the main thread ask for a state, the request is resolved to the step actually allowed, and that
 * step's handler does the work and stores the new state. Events pass a limit check, are rendered
 * to text and go to the dispatcher, or wait in a list until the running state is reached.
 * Configuration arrives on a worker in a pending copy under a lock and is taken over on the main
 * thread.
 */
#include "Modules/VezozAnalytics/CoreStats/AnalyticsCoreStats.h"

#include <cstring>
#include <ctime>

#include "Modules/JSONSerialize/JsonReadVisitor.h"
#include "Modules/VezozAnalytics/AnalyticsConfigHandler.h"
#include "Modules/VezozAnalytics/CoreStats/AnalyticsSessionService.h"
#include "Modules/VezozAnalytics/CrashReportRecord.h"
#include "Modules/VezozAnalytics/EndpointPolicy.h"
#include "Modules/VezozAnalytics/UserCustomEvent.h"
#include "Modules/VezozConnect/VezozConnectSettings.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/Misc/PlatformServices.h"
#include "Runtime/File/PlayerData.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/Utilities/Word.h"

using VezozEngine::Analytics::BaseAnalyticsEvent;
using VezozEngine::Analytics::BaseAnalyticsEventWithParam;
using VezozEngine::Analytics::EventWriter;

namespace
{
    // Replaces the time source for the whole process, in seconds; null means the engine's time
    // since startup.
    AnalyticsCoreStats::Clock s_CoreClock = nullptr;
    const char kCorePlayerLoopSystem[] = "EarlyUpdate/AnalyticsCoreStatsUpdate";
    const char kDeviceIdKey[] = "vezoz.analytics_deviceid";
    constexpr uint64_t kHourMs = 3600000;

    // Guards the set of existing objects below. Both are function-local statics, so they are ready
    // however early the first object is constructed.
    std::mutex& LiveCoresLock()
    {
        static std::mutex s_Lock;
        return s_Lock;
    }
    std::set<const AnalyticsCoreStats*>& LiveCores()
    {
        static std::set<const AnalyticsCoreStats*> s_Live;
        return s_Live;
    }

    // Carries a bare pointer that may outlive its object, which is why RunCoreMainThreadJob looks
    // it up before using it.
    struct CoreMainThreadJob
    {
        void (*function)(void*);
        AnalyticsCoreStats* core;
    };

    // Calls the function if the object is still registered and frees the job in either case. The
    // lock is released before the call, so the object has to be destroyed on the thread that runs
    // these jobs.
    void RunCoreMainThreadJob(void* userData)
    {
        CoreMainThreadJob* job = static_cast<CoreMainThreadJob*>(userData);
        bool alive;
        {
            std::lock_guard<std::mutex> lock(LiveCoresLock());
            alive = LiveCores().count(job->core) != 0;
        }
        if (alive)
            job->function(job->core);
        delete job;
    }

    // The installation's own random id, kept in the preferences: the
    // machine's identifier is never sent.
    core::string AnalyticsDeviceId()
    {
        core::string id = PlayerPrefs::GetString(kDeviceIdKey);
        // A GUID prints as 32 hex digits. Anything of another length, including the empty string
        // of a first launch, is replaced by a new id.
        if (id.size() == 32)
            return id;
        const GUID guid = GenerateGUID();
        id = GUIDToString(guid.data);
        PlayerPrefs::SetString(kDeviceIdKey, id);
        // Written out at once, so that a process ending early does not come back with a different
        // id.
        PlayerPrefs::Sync();
        return id;
    }

    // Empty while the player settings are not loaded; InitializeFromConnectSettings then falls
    // back to a local app id.
    core::string CurrentCloudProjectId()
    {
        const PlayerSettings* settings = GetPlayerSettingsIfLoaded();
        return settings != nullptr ? settings->cloudProjectId : core::string();
    }

    core::string CurrentLocalProjectId()
    {
        const PlayerSettings* settings = GetPlayerSettingsIfLoaded();
        return settings != nullptr ? GUIDToString(settings->productGUID.data) : core::string();
    }

    // The player loop takes a plain function without user data, so the object is looked up at each
    // call and may be absent.
    void AnalyticsCoreStatsUpdateCallback()
    {
        if (AnalyticsCoreStats* core = GetAnalyticsCoreStats())
            core->Update();
    }

    // Uses the replaceable clock, so hourly limits follow it too: 1.5 seconds gives 1500.
    uint64_t CoreNowMs() { return static_cast<uint64_t>(AnalyticsCoreStats::Now() * 1000.0); }
}

bool IsDevelopmentBuild()
{
    const BuildSettings* build = GetBuildSettingsIfLoaded();
    return build != nullptr && build->GetIsDebugBuild();
}

// Gives UTC minus local time: two hours east of Greenwich, local 14:00 against UTC 12:00 yields
// -7200000. Both broken-down times go through mktime as if local, so the zone's own offset cancels
// out and the difference remains.
int32_t GetLocalTimeOffsetMs()
{
    const time_t now = time(nullptr);
    struct tm local = {};
    struct tm utc = {};
    localtime_r(&now, &local);
    gmtime_r(&now, &utc);
    // Lets mktime decide on daylight saving for both values alike. gmtime_r sets the flag to 0,
    // which in summer would put the two an hour apart.
    local.tm_isdst = -1;
    utc.tm_isdst = -1;
    const time_t localSeconds = mktime(&local);
    const time_t utcSeconds = mktime(&utc);
    return static_cast<int32_t>((utcSeconds - localSeconds) * 1000);
}

// Writes members into an object the caller has already opened, so the same fields can serve the
// bare session header and the one nested under "common".
void SessionHeader::Write(EventWriter& writer) const
{
    using VezozEngine::Analytics::WriteMember;
    WriteMember(writer, "appid", appId);
    WriteMember(writer, "userid", userId);
    writer.Key("sessionid");
    writer.Int64(sessionId);
    WriteMember(writer, "platform", platform);
    writer.Key("platformid");
    writer.Uint(platformId);
    WriteMember(writer, "sdk_ver", sdkVersion);
    // Zero, false and empty values are left out from here on, whereas the members above are
    // written even when empty.
    if (sessionCount != 0)
    {
        writer.Key("session_count");
        writer.Int64(sessionCount);
    }
    if (debugDevice)
    {
        writer.Key("debug_device");
        writer.Bool(true);
    }
    // Holds pointers to the members, so the table copies no strings. The entries are written in
    // this order.
    const std::pair<const char*, const core::string*> optional[] = {
        {"clouduserid", &cloudUserId},   {"cloudprojectid", &cloudProjectId}, {"organizationid", &organizationId},
        {"localprojectid", &localProjectId}, {"build_guid", &buildGuid},     {"machineid", &machineId},
        {"deviceid", &deviceId},         {"license_hash", &licenseHash},      {"license_kind", &licenseKind},
        {"hub_session_guid", &hubSessionGuid},
    };
    for (const auto& entry : optional)
        if (!entry.second->empty())
            WriteMember(writer, entry.first, *entry.second);
    if (serviceDisabled)
    {
        writer.Key("service_disabled");
        writer.Bool(true);
    }
    if (!sessionTags.empty())
    {
        writer.Key("session_tags");
        writer.StartArray();
        for (const core::string& tag : sessionTags)
            writer.String(tag.c_str(), static_cast<rapidjson::SizeType>(tag.size()));
        writer.EndArray();
    }
}

void AnalyticsCoreStats::SetClock(Clock clock) { s_CoreClock = clock; }

double AnalyticsCoreStats::Now() { return s_CoreClock != nullptr ? s_CoreClock() : GetTimeSinceStartup(); }

// Enters the object in the live set, without which a job posted for it would be dropped as
// belonging to a dead one.
AnalyticsCoreStats::AnalyticsCoreStats()
    : m_ConfigHandler(new AnalyticsConfigHandler()), m_PrefsBridge("prefs", &RemoteSettings::RaisePrefsUpdated, false)
{
    {
        std::lock_guard<std::mutex> lock(LiveCoresLock());
        LiveCores().insert(this);
    }
    UpdateDeviceStatsEnabled();
}

// Callbacks are detached first, so that no session change can start the machine again during
// teardown. The object leaves the live set before its members go, so jobs still waiting find it
// gone.
AnalyticsCoreStats::~AnalyticsCoreStats()
{
    UnregisterCallbacks();
    Shutdown();
    // Shutdown returns early when nothing was initialized or a state change is under way, so both
    // parts are stopped here as well.
    m_ContinuousEvents.Stop();
    m_DispatcherService.Shutdown();
    {
        std::lock_guard<std::mutex> lock(LiveCoresLock());
        LiveCores().erase(this);
    }
    // Comes after the shutdown steps, because the stop events they send may still add to the
    // waiting list.
    DiscardQueuedEvents();
    m_PrefsBridge.Detach();
    // The bridge is detached first because it was attached to this handler.
    m_ConfigHandler->Release();
}

// Without a background queue the job is not created and the work is dropped, so callers must not
// count on it having run.
void AnalyticsCoreStats::PostToMainThread(void (*function)(void*), AnalyticsCoreStats* self)
{
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->Enqueue(&RunCoreMainThreadJob, new CoreMainThreadJob{function, self});
}

// The flag makes repeated calls harmless and keeps the session callback from being registered
// twice for one object.
void AnalyticsCoreStats::RegisterCallbacks()
{
    if (m_CallbacksRegistered)
        return;
    m_CallbacksRegistered = true;
    GetSessionStateCallbacks().Register(&OnSessionStateChangedCallback, this);
    m_PrefsBridge.Attach(m_ConfigHandler);
    SetPlayerLoopSystemCallback(kCorePlayerLoopSystem, &AnalyticsCoreStatsUpdateCallback);
}

void AnalyticsCoreStats::UnregisterCallbacks()
{
    if (!m_CallbacksRegistered)
        return;
    m_CallbacksRegistered = false;
    SetPlayerLoopSystemCallback(kCorePlayerLoopSystem, nullptr);
    GetSessionStateCallbacks().Unregister(&OnSessionStateChangedCallback, this);
    m_PrefsBridge.Detach();
}

void AnalyticsCoreStats::OnSessionStateChangedCallback(void* self, int32_t state, int64_t id, uint64_t elapsed, int64_t count,
                                                       int32_t reason)
{
    static_cast<AnalyticsCoreStats*>(self)->OnSessionStateChanged(state, id, elapsed, count, reason);
}

// Turns a session change into state requests. Pausing and stopping return early; what remains is a
// session that has started or resumed.
void AnalyticsCoreStats::OnSessionStateChanged(int32_t sessionState, int64_t sessionId, uint64_t, int64_t sessionCount,
                                               int32_t reason)
{
    if (sessionState == kSessionPaused)
    {
        RequestState(kAnalyticsPaused);
        return;
    }
    if (sessionState == kSessionStopped)
    {
        // Leaving the application merely pauses, which keeps the dispatcher and its configuration;
        // other reasons tear everything down.
        if (reason == kSessionReasonExit)
            RequestState(kAnalyticsPaused);
        else
            Shutdown();
        return;
    }
    // Compared before the new id is stored. The flag stays set until OnStart has reported the
    // session, so a start delayed by configuration loading still counts as new.
    if (sessionId != m_Header.sessionId)
        m_NewSession = true;
    m_Header.sessionId = sessionId;
    m_Header.sessionCount = sessionCount;
    const int32_t state = GetState();
    if (state != kAnalyticsNone && state != kAnalyticsStopped)
    {
        // The app id is derived from the cloud project, so a changed project cannot simply resume:
        // it is shut down and initialized again below.
        if (m_InitializedCloudProjectId == CurrentCloudProjectId())
        {
            RequestState(kAnalyticsRunning);
            return;
        }
        Shutdown();
    }
    if (InitializeFromConnectSettings())
        RequestState(kAnalyticsRunning);
}

// Copies the endpoints and project ids out of the settings and enters the initialized state. The
// app id must be set before that request, because OnInitialize copies it to the header and passes
// it to the dispatcher.
bool AnalyticsCoreStats::InitializeFromConnectSettings()
{
    const connectsettings::AnalyticsCoreSettings settings = connectsettings::ReadAnalyticsCoreSettings(IsInteractiveRun());
    if (!settings.canInitialize)
    {
        // Nothing will ever take what is submitted: it is dropped, not kept.
        m_InitializeRefused = true;
        DiscardQueuedEvents();
        return false;
    }
    // Cleared again, so a refusal does not outlast a later session whose settings allow it.
    m_InitializeRefused = false;
    m_InitMode = settings.initMode;
    m_ConfigUrl = settings.configUrl;
    m_EventOldUrl = settings.eventOldUrl;
    m_EventUrl = settings.eventUrl;
    GetAnalyticsEndpointPolicy().ConfigureFromConnectSettings();

    // Kept for OnSessionStateChanged, which compares it with the project at the next session.
    m_InitializedCloudProjectId = CurrentCloudProjectId();
    m_CloudProjectId = m_InitializedCloudProjectId;
    m_LocalProjectId = CurrentLocalProjectId();
    // Without a cloud project the app is identified by its product GUID, as "local." followed by
    // 32 hex digits.
    m_AppId = m_CloudProjectId.empty() ? FormatString("local.%s", m_LocalProjectId.c_str()) : m_CloudProjectId;
    RequestState(kAnalyticsInitialized);
    return true;
}

// Maps a requested state to the one to enter, or -1 to refuse. A caller asks for running, and this
// decides whether preparing or pausing has to come instead.
int32_t AnalyticsCoreStats::ResolveStateTransition(int32_t current, int32_t target) const
{
    if (current == target)
        return -1;
    // From none or stopped the sole way on is initialized, so a late pause or run request cannot
    // revive a machine that was shut down.
    if (current == kAnalyticsNone || current == kAnalyticsStopped)
        return target == kAnalyticsInitialized ? kAnalyticsInitialized : -1;
    if (current == kAnalyticsInitialized)
    {
        if (target == kAnalyticsPaused)
            return -1;
        if (target == kAnalyticsRunning)
            return kAnalyticsPreparing;
    }
    // Preparing ends here once the configuration has been applied; if that switched analytics off,
    // the machine rests in paused instead of running.
    if (current == kAnalyticsPreparing && target == kAnalyticsRunning && !m_AnalyticsEnabled.load())
        return kAnalyticsPaused;
    if (current == kAnalyticsPaused && target == kAnalyticsRunning)
        return m_ConfigApplied.load() && !m_NewSession ? kAnalyticsRunning : kAnalyticsPreparing;
    return target;
}

// Lets one change run at a time. A request made from inside a handler is refused and not
// remembered, so handlers must not rely on requesting a follow-up state.
bool AnalyticsCoreStats::RequestState(int32_t target)
{
    if (m_StateChangeInProgress)
        return false;
    m_StateChangeInProgress = true;
    const int32_t resolved = ResolveStateTransition(GetState(), target);
    if (resolved < 0)
    {
        m_StateChangeInProgress = false;
        return false;
    }
    EnterState(resolved);
    m_StateChangeInProgress = false;
    return true;
}

// The handlers store the state themselves, because the moment matters: OnPause still sends its
// events as running, while OnStart switches first.
void AnalyticsCoreStats::EnterState(int32_t state)
{
    switch (state)
    {
        case kAnalyticsInitialized: OnInitialize(); break;
        case kAnalyticsPreparing: OnPrepare(); break;
        case kAnalyticsRunning: OnStart(); break;
        case kAnalyticsPaused: OnPause(); break;
        case kAnalyticsStopped: OnStop(); break;
        default: break;
    }
}

void AnalyticsCoreStats::OnInitialize()
{
    UpdateDeviceStatsEnabled();
    // Under limited tracking the id is neither read nor created, so none is left in the
    // preferences.
    m_Header.deviceId = m_UserTrackingLimited ? core::string("unknown") : AnalyticsDeviceId();
    const BuildSettings* build = GetBuildSettingsIfLoaded();
    m_Header.buildGuid = build != nullptr ? GUIDToString(build->buildGUID.data) : core::string();

    m_State.exchange(kAnalyticsInitialized);
    m_ConfigApplied.store(false);
    m_Header.appId = m_AppId;
    m_Header.sdkVersion = FormatString("u%s", GetEngineVersionText());
    m_Header.platform = "iPhonePlayer";
    m_Header.platformId = 8;
    m_Header.localProjectId = m_LocalProjectId;
    m_Header.debugDevice = IsDevelopmentBuild();
    {
        // Lives just long enough to read the user id.
        AnalyticsSessionService temporary;
        m_Header.userId = temporary.GetCloudUserId();
    }
    m_Header.serviceDisabled = !IsCollecting();
    // Decides for both loading and saving where the persistent values live: in a file if there is
    // a data path, otherwise in the preferences.
    m_ValuesInFile = !GetPersistentDataPath().empty();
    if (!m_DispatcherService.IsInitialized())
    {
        m_DispatcherService.SetServiceKind(DispatcherService::kAnalytics);
        // The flag keeps the listener from being added twice; Shutdown clears it when it removes
        // the listener, so a later initialization adds it again.
        if (!m_ConnectListenerRegistered)
        {
            m_ConnectListenerRegistered = true;
            m_ConfigHandler->GetListeners("connect").Register(&OnConnectConfigKey, this);
        }
    }
    m_DispatcherService.Initialize(m_AppId, m_InitMode);
    m_DispatcherService.SetListener(this);
    m_ContinuousEvents.Initialize();
}

// Starts the configuration sequence: read the stored file, perhaps request a newer one, read
// again, then apply.
void AnalyticsCoreStats::OnPrepare()
{
    const int32_t previous = m_State.exchange(kAnalyticsPreparing);
    // Back from a pause with the configuration still unapplied, the earlier sequence is still on
    // its way, and a second one would reset its flags halfway.
    if (previous == kAnalyticsPaused && !m_ConfigApplied.load())
        return;
    m_ConfigApplied.store(false);
    m_FirstConfigRead.store(false);
    m_ServerResponseKnown.store(false);
    // -1 stands for no response yet; 0 is used further down for a request that got none.
    m_ServerResponse.store(-1);
    m_ConfigHandler->ClearDocumentHash();
    LoadCachedConfig();
}

// Returns at once; the sequence continues in OnConfigFileLoaded.
void AnalyticsCoreStats::LoadCachedConfig() { m_DispatcherService.ReadFileAsync("config"); }

void AnalyticsCoreStats::OnConnectConfigKey(void* self, const core::string&, JsonReadVisitor& reader, bool, bool present)
{
    // A document without this section leaves the present configuration as it is.
    if (present)
        static_cast<AnalyticsCoreStats*>(self)->ApplyConnectConfig(reader);
}

void AnalyticsCoreStats::ApplyConnectConfig(JsonReadVisitor& reader)
{
    // Read on the cloud worker into a copy; the main thread takes it over,
    // so nothing the main thread reads changes under it.
    std::lock_guard<std::mutex> lock(m_ConfigLock);
    // Starts from the pending values, not from defaults, so whatever the section does not set
    // keeps its earlier value.
    AnalyticsCoreConfig::ConfigValue next = m_PendingCoreConfig;
    remoteconfig::ReadSection(reader, "connect", next);
    // Needs the old and the new endpoints side by side, so it has to run before next overwrites
    // the pending copy.
    GetAnalyticsEndpointPolicy().FilterDocumentEndpoints(next.configEndPoint, next.eventsEndPoint, next.eventsNewEndPoint,
                                                         m_PendingCoreConfig.configEndPoint, m_PendingCoreConfig.eventsEndPoint,
                                                         m_PendingCoreConfig.eventsNewEndPoint);
    m_PendingCoreConfig = next;
    // Posted with the lock held; the job takes the same lock and so cannot read a half-written
    // copy.
    PostToMainThread(&StoreCoreConfigJob, this);
    // Handed to the main thread by the manager itself.
    m_ContinuousEvents.ApplyEventConfigs(next.eventLimits);
}

// Takes the pending configuration over on the main thread. If two documents arrive before it runs,
// both jobs copy the newer one, which does no harm.
void AnalyticsCoreStats::StoreCoreConfigJob(void* self)
{
    AnalyticsCoreStats& core = *static_cast<AnalyticsCoreStats*>(self);
    bool limited;
    {
        std::lock_guard<std::mutex> lock(core.m_ConfigLock);
        core.m_CoreConfig = core.m_PendingCoreConfig;
        limited = core.m_CoreConfig.limitUserTracking;
    }
    const bool previous = core.m_UserTrackingLimited;
    core.m_UserTrackingLimited = limited;
    // A changed tracking limit has to reach a header already handed to the producer. Before
    // initialization the flag is enough, because OnInitialize reads it when it fills in the device
    // id.
    if (previous != limited && core.m_DispatcherService.IsInitialized())
    {
        core.m_Header.deviceId = limited ? core::string("unknown") : AnalyticsDeviceId();
        core.m_DispatcherService.GetProducer().SetSessionHeader(core.RenderSessionHeader());
    }
}

// Returns a copy, so callers can go on reading it while a worker stores the next configuration.
AnalyticsCoreConfig::ConfigValue AnalyticsCoreStats::GetCoreConfig() const
{
    std::lock_guard<std::mutex> lock(m_ConfigLock);
    return m_CoreConfig;
}

// Called after the first read of the stored file and again after the download. A load that failed
// still moves the sequence on, since success is passed to the handler and not tested here.
void AnalyticsCoreStats::OnConfigFileLoaded(const core::string&, const core::string& text, bool success)
{
    if (GetState() == kAnalyticsStopped)
        return;
    m_ConfigHandler->ApplyDocument(text, m_ServerResponseKnown.load(), success, m_ServerResponse.load());
    // The exchange makes this a one-time load. It comes before the jobs below are posted, so
    // OnStart finds the stored values when it asks whether the app was installed before.
    if (!m_PersistentValuesLoaded.exchange(true))
        LoadPersistentValues();
    // The first read leads to a request if m_StartupFlag is set, otherwise straight to applying
    // what was read. Later reads apply until a configuration has been applied; after that nothing
    // more is posted.
    if (!m_FirstConfigRead.exchange(true))
        PostToMainThread(m_StartupFlag ? &BuildConfigRequestJob : &ApplyLoadedConfigJob, this);
    else if (!m_ConfigApplied.load())
        PostToMainThread(&ApplyLoadedConfigJob, this);
}

void AnalyticsCoreStats::BuildConfigRequestJob(void* self) { static_cast<AnalyticsCoreStats*>(self)->BuildConfigRequest(); }

void AnalyticsCoreStats::ApplyLoadedConfigJob(void* self) { static_cast<AnalyticsCoreStats*>(self)->ApplyLoadedConfig(); }

void AnalyticsCoreStats::SendConfigRequestJob(void* self) { static_cast<AnalyticsCoreStats*>(self)->SendConfigRequest(); }

// Assembles the body on the main thread, where the session header is kept, and leaves the sending
// to the dispatcher's job queue.
void AnalyticsCoreStats::BuildConfigRequest()
{
    if (GetState() == kAnalyticsStopped)
        return;
    m_ConfigHandler->GetFetchListeners().Invoke();
    const core::string text = WriteCommonHeader();
    m_ConfigRequestBody = text.empty() ? core::string() : text + "\n";
    // Scheduled last, because the job reads the body stored just above.
    m_DispatcherService.GetJobQueue().Schedule(&SendConfigRequestJob, this);
}

void AnalyticsCoreStats::SendConfigRequest()
{
    core::string url;
    {
        std::lock_guard<std::mutex> lock(m_ConfigLock);
        // Reads the pending copy under its lock, so a new endpoint counts even before the main
        // thread has taken it over.
        url = m_PendingCoreConfig.configEndPoint;
    }
    if (url.empty())
        url = m_ConfigUrl;
    WebRequestRestHeaderMap headers;
    headers.Set("Accept", "*/*");
    headers.Set("Content-Type", "application/json");
    // Reset before the download starts, so the answer to an earlier request is not taken for this
    // one's.
    m_ServerResponseKnown.store(false);
    m_ServerResponse.store(-1);
    // A download that cannot start is finished by hand with response 0. Otherwise nothing would
    // read the file again and the machine would stay in preparing.
    if (!m_DispatcherService.DownloadFile("config", url, headers, m_ConfigRequestBody))
        OnConfigDownloadFinished("config", core::string(), true, 0);
}

void AnalyticsCoreStats::OnConfigDownloadFinished(const core::string&, const core::string& etag, bool, int32_t serverResponse)
{
    if (GetState() == kAnalyticsStopped)
        return;
    // An answer without a tag keeps the stored one.
    if (!etag.empty())
    {
        std::lock_guard<std::mutex> lock(m_ValuesLock);
        m_PersistentValues.configETag = etag;
    }
    m_ServerResponseKnown.store(serverResponse != 0);
    m_ServerResponse.store(serverResponse);
    // The first read is already marked, so this second one ends in ApplyLoadedConfigJob instead of
    // another request.
    LoadCachedConfig();
}

// Ends preparing. The enabled flag and the applied flag must both be stored before the state
// request, because ResolveStateTransition reads the first to choose between running and paused,
// and OnPause reads the second.
void AnalyticsCoreStats::ApplyLoadedConfig()
{
    const AnalyticsCoreConfig::ConfigValue config = GetCoreConfig();
    const bool enabled = config.enabled && !config.playerOptedOut;
    m_AnalyticsEnabled.store(enabled);
    // Events gathered while the configuration was loading are dropped; from now on DispatchOrQueue
    // turns new ones away.
    if (!enabled)
        DiscardQueuedEvents();
    // Opting out also removes what earlier sessions had stored for sending, not just what is
    // waiting in memory.
    if (config.playerOptedOut)
        m_DispatcherService.DiscardArchive();
    // A negative version means none was given and keeps the current default.
    if (config.protocolVersion >= 0)
        m_DefaultEventVersion = static_cast<uint32_t>(config.protocolVersion);
    m_AppRunningIndex = 0;
    // The list gives successive waits in seconds; without one the event goes out once an hour.
    m_AppRunningInterval = config.appRunningTimeoutInSec.empty() ? 3600 : config.appRunningTimeoutInSec[0];
    m_ConfigApplied.store(true);
    // The session may have been paused in the meantime. The applied flag then lets the next resume
    // go straight to running.
    if (GetState() == kAnalyticsPreparing)
        RequestState(kAnalyticsRunning);
}

core::string AnalyticsCoreStats::RenderSessionHeader() const
{
    EventWriter writer;
    writer.StartObject();
    m_Header.Write(writer);
    writer.EndObject();
    return writer.GetText();
}

core::string AnalyticsCoreStats::WriteCommonHeader() const
{
    EventWriter writer;
    writer.StartObject();
    writer.Key("common");
    writer.StartObject();
    m_Header.Write(writer);
    // Microseconds since the time origin: 2.5 seconds with an origin of 0 gives 2500000.
    const uint64_t sinceStart = static_cast<uint64_t>(Now() * 1000000.0) - m_TimeOrigin;
    if (sinceStart != 0)
    {
        writer.Key("t_since_start");
        writer.Uint64(sinceStart);
    }
    writer.EndObject();
    writer.EndObject();
    return writer.GetText();
}

void AnalyticsCoreStats::UpdateDispatcherHeader()
{
    const AnalyticsCoreConfig::ConfigValue config = GetCoreConfig();
    const core::string header = RenderSessionHeader();
    m_DispatcherService.GetProducer().SetSessionHeader(header);
    m_DispatcherService.StartProducer(header, config.session.grouping.maxNumInQueue, config.session.grouping.maxTimeoutInSec);
}

// Endpoints from the configuration document win over those in the connect settings, which fill in
// where the document has none.
void AnalyticsCoreStats::ConfigureDispatcher()
{
    const AnalyticsCoreConfig::ConfigValue config = GetCoreConfig();
    WebRequestRestHeaderMap headers;
    if (IsDevelopmentBuild())
        headers.Set("debug_device", "true");
    DispatcherConfig dispatcher;
    // The same mapping as recordKind in SubmitEvent: 2 for a version other than zero, 1 for zero.
    dispatcher.defaultFormat = m_ServiceVersion != 0 ? 2 : 1;
    dispatcher.maxEventsInGroup = config.session.grouping.maxNumInGroup;
    dispatcher.maxKilobytesInGroup = config.session.grouping.maxKBytesInGroup;
    dispatcher.archiveExpirySeconds = config.session.grouping.archivedSessionExpiryTimeInSec;
    dispatcher.maxContinuousRequests = config.session.grouping.maxContinuousRequest;
    dispatcher.continuousPauseSeconds = config.session.grouping.maxContinuousRequestTimeoutInSec;
    dispatcher.retryWaits = config.session.dispatchRetryInSec;
    dispatcher.formatOneUrl = config.eventsEndPoint.empty() ? m_EventOldUrl : config.eventsEndPoint;
    dispatcher.otherFormatUrl = config.eventsNewEndPoint.empty() ? m_EventUrl : config.eventsNewEndPoint;
    m_DispatcherService.StartDispatcher(dispatcher, headers);
}

void AnalyticsCoreStats::OnStart()
{
    // Asked for while m_NewSession is still set, because RequestAdvertisingId does nothing for a
    // resumed session.
    if (!m_UserTrackingLimited)
        RequestAdvertisingId();
    m_State.exchange(kAnalyticsRunning);
    m_ContinuousEvents.Start();
    // A copy, since the member is cleared at the end and may not change what this start reports.
    const bool newSession = m_NewSession;
    if (newSession)
        m_DispatcherService.RestartRetryWait();
    UpdateDispatcherHeader();
    ConfigureDispatcher();
    bool installed;
    {
        std::lock_guard<std::mutex> lock(m_ValuesLock);
        // Taken before the install branch sets the flag, so CheckDeviceInfo still sees whether
        // this is the first run.
        installed = m_PersistentValues.appInstalled;
    }
    if (newSession)
    {
        BaseAnalyticsEventWithParam appStart("appStart", 1);
        appStart.AddInt64("previous_sessionid", GetPreviousSessionId());
        SendCoreEvent(appStart);
        if (!installed)
        {
            core::string appVersion;
            GetPlatformServices().applicationVersion(appVersion);
            SendVersionEvent("appInstall", GetEngineVersionText(), appVersion);
            // Locked after the event has been sent, which keeps the lock away from the sending
            // code.
            std::lock_guard<std::mutex> lock(m_ValuesLock);
            m_PersistentValues.appInstalled = true;
        }
    }
    else
    {
        BaseAnalyticsEvent appResume("appResume", 1);
        SendEvent(appResume, true);
    }
    CheckDeviceInfo(installed);
    // Saved after both the install flag and the device hash are settled, so the next launch does
    // not report them again.
    SavePersistentValues();
    // Without this the first frame after a pause would hand the whole pause to the continuous
    // events as one long step.
    m_PreviousFrameTime = Now();
    std::vector<QueuedEvent*> queued;
    {
        std::lock_guard<std::mutex> lock(m_QueuedEventsLock);
        // Waiting events follow the start or resume event, so the session's opening comes first.
        // The list's reference is released once the dispatcher has been offered the event.
        queued.swap(m_QueuedEvents);
        for (QueuedEvent* event : queued)
        {
            m_DispatcherService.QueueEvent(event);
            event->Release();
        }
        m_NewSession = false;
    }
}

// Asks once per session, and the answer comes back through OnAdsIdReceived.
void AnalyticsCoreStats::RequestAdvertisingId()
{
    if (!connectsettings::AdsEnabled() || !IsInteractiveRun() || !m_NewSession)
        return;
    if (AdsIdHandler* handler = GetAdsIdHandler())
        handler->RequestAdsId(this);
}

void AnalyticsCoreStats::OnAdsIdReceived(AdsIdHandler& handler, bool trackingEnabled, const core::string& error)
{
    OnAdvertisingIdReceived(handler.GetAdsId(), trackingEnabled, error);
}

void AnalyticsCoreStats::OnAdvertisingIdReceived(const core::string& identifier, bool trackingEnabled,
                                                 const core::string& error)
{
    // An error or an empty identifier sends nothing at all, rather than an event without an id.
    if (!error.empty() || identifier.empty())
        return;
    VezozEngine::Analytics::DeviceInfoEvent advertising(identifier, trackingEnabled);
    SendEvent(advertising, false);
}

int64_t AnalyticsCoreStats::GetPreviousSessionId()
{
    const AnalyticsSessionService* service = GetAnalyticsSessionService();
    return service != nullptr ? service->GetPreviousSessionId() : 0;
}

// Empty versions are left out, so an appUpdate event names just what changed.
void AnalyticsCoreStats::SendVersionEvent(const char* name, const core::string& engineVersion, const core::string& appVersion)
{
    BaseAnalyticsEventWithParam event(name, 1);
    if (!engineVersion.empty())
        event.AddString("vezoz_ver", engineVersion);
    if (!appVersion.empty())
        event.AddString("app_ver", appVersion);
    SendEvent(event, true);
}

// Sends the device information when its hash differs from the stored one, and an appUpdate ahead
// of it when a version changed. The stored values are copied out first, so the lock is not held
// while events are sent.
void AnalyticsCoreStats::CheckDeviceInfo(bool installed)
{
    VezozEngine::Analytics::DeviceInfoEvent device;
    uint32_t storedHash;
    core::string storedEngine;
    core::string storedApp;
    {
        std::lock_guard<std::mutex> lock(m_ValuesLock);
        storedHash = m_PersistentValues.appInfoHash;
        storedEngine = m_PersistentValues.engineVersion;
        storedApp = m_PersistentValues.appVersion;
    }
    const uint32_t hash = CheckDeviceInfoChange(m_DeviceCache, device, storedHash, true);
    if (hash == storedHash)
        return;
    bool updateSent = false;
    // A first run has already sent appInstall, so it does not count as an update too.
    if (installed)
    {
        const bool engineChanged = storedEngine != GetEngineVersionText();
        const bool appChanged = device.info.appVersion != storedApp;
        if (engineChanged || appChanged)
        {
            SendVersionEvent("appUpdate", engineChanged ? core::string(GetEngineVersionText()) : core::string(),
                             appChanged ? device.info.appVersion : core::string());
            updateSent = true;
        }
    }
    SendEvent(device, true);
    std::lock_guard<std::mutex> lock(m_ValuesLock);
    m_PersistentValues.appInfoHash = hash;
    // The versions are stored when they were reported or when there were none before. A change
    // elsewhere in the device information updates the hash alone.
    if (updateSent || !installed)
    {
        m_PersistentValues.engineVersion = GetEngineVersionText();
        m_PersistentValues.appVersion = device.info.appVersion;
    }
}

// Renders the text under the lock and writes it after releasing it, so slow storage does not hold
// up other users of the values.
void AnalyticsCoreStats::SavePersistentValues()
{
    core::string text;
    {
        // The one-time load on the cloud worker and a save never overlap.
        std::lock_guard<std::mutex> lock(m_ValuesLock);
        text = m_PersistentValues.WriteValues();
    }
    if (m_ValuesInFile)
        m_DispatcherService.WriteFile("values", text.data(), text.size());
    else
        PlayerPrefs::SetString("vezoz.analytics_values", text);
}

void AnalyticsCoreStats::LoadPersistentValues()
{
    core::string text;
    if (m_ValuesInFile)
        m_DispatcherService.ReadFile("values", text);
    else
        text = PlayerPrefs::GetString("vezoz.analytics_values");
    std::lock_guard<std::mutex> lock(m_ValuesLock);
    VezozEngine::Analytics::ReadPersistentValuesText(text, m_PersistentValues);
}

// Adds the fields and also sends the event, so callers must not send it again. It is not sent as
// immediate, so outside the running state it goes to the waiting list.
void AnalyticsCoreStats::AddTimingFields(BaseAnalyticsEventWithParam& event)
{
    event.AddInt64("duration", static_cast<int64_t>(GetSessionElapsedTime() / 1000));
    event.AddInt32("local_time_offset", GetLocalTimeOffsetMs());
    SendEvent(event, false);
}

void AnalyticsCoreStats::SendAppRunning()
{
    BaseAnalyticsEventWithParam event("appRunning", 0);
    AddTimingFields(event);
}

// The dispatcher is served in whatever state the machine is, so stored events can still go out;
// sampling and the running timer need the running state.
void AnalyticsCoreStats::Update()
{
    m_DispatcherService.Update();
    if (m_UpdateEnabled && GetState() == kAnalyticsRunning)
        UpdateAppRunning(Now());
}

void AnalyticsCoreStats::UpdateAppRunning(double now)
{
    // Zero means no starting point yet: this call sets one and takes no sample. Below one second
    // the time truncates to 0, so the next frame sets it again.
    if (m_AppRunningAnchor == 0)
    {
        m_AppRunningAnchor = static_cast<uint32_t>(now);
        m_PreviousFrameTime = now;
        return;
    }
    m_ContinuousEvents.Update(static_cast<float>(now - m_PreviousFrameTime));
    const int32_t elapsed = static_cast<int32_t>(now - m_AppRunningAnchor);
    if (elapsed >= m_AppRunningInterval)
    {
        const AnalyticsCoreConfig::ConfigValue config = GetCoreConfig();
        const size_t count = config.appRunningTimeoutInSec.size();
        // Moves through the list and stays on its last entry: with {60, 300} the event goes out
        // after 60 seconds and then each 300.
        if (m_AppRunningIndex + 1 < count)
            ++m_AppRunningIndex;
        m_AppRunningInterval = count == 0 ? 3600 : config.appRunningTimeoutInSec[m_AppRunningIndex];
        m_AppRunningAnchor = static_cast<uint32_t>(now);
        SendAppRunning();
    }
    m_PreviousFrameTime = now;
}

// The pause event and the last continuous reports have to go out before the state changes, since
// outside the running state they would be put on the waiting list. The flush then comes before the
// producer is paused.
void AnalyticsCoreStats::OnPause()
{
    if (m_ConfigApplied.load())
    {
        BaseAnalyticsEventWithParam appPause("appPause", 1);
        AddTimingFields(appPause);
    }
    m_ContinuousEvents.Pause();
    SavePersistentValues();
    m_State.exchange(kAnalyticsPaused);
    m_DispatcherService.Flush();
    m_DispatcherService.PauseProducer();
}

void AnalyticsCoreStats::OnStop()
{
    // From paused these steps are skipped, because OnPause has already sent its timing event and
    // saved the values.
    if (GetState() == kAnalyticsRunning)
    {
        if (m_ConfigApplied.load())
            SendAppRunning();
        SavePersistentValues();
    }
    BaseAnalyticsEvent appStop("appStop", 1);
    // Sent as immediate, so it goes to the dispatcher even when the stop comes from the paused
    // state.
    SendEvent(appStop, true);
    m_ContinuousEvents.Pause();
    m_DispatcherService.Flush();
    m_State.exchange(kAnalyticsStopped);
    m_DispatcherService.StopProducer();
    m_DispatcherService.PauseDispatcher();
}

// False means nothing was shut down: no initialization yet, a dispatcher already down, or a call
// from inside a state change. The stop request comes first, because its handler still needs the
// dispatcher for the last events.
bool AnalyticsCoreStats::Shutdown()
{
    if (GetState() == kAnalyticsNone || !m_DispatcherService.IsInitialized() || m_StateChangeInProgress)
        return false;
    RequestState(kAnalyticsStopped);
    m_ContinuousEvents.Stop();
    if (m_ConnectListenerRegistered)
    {
        m_ConnectListenerRegistered = false;
        m_ConfigHandler->GetListeners("connect").Unregister(&OnConnectConfigKey, this);
    }
    m_DispatcherService.Shutdown();
    return true;
}

bool AnalyticsCoreStats::SendDispatcherStats()
{
    BaseAnalyticsEventWithParam stats("dispatcherStats", 5);
    m_DispatcherService.WriteStatistics(stats);
    return SendEvent(stats, true);
}

// Drops the event without counting it against a limit while collection or the configuration is
// off. With immediate set, it need not wait for the running state.
bool AnalyticsCoreStats::SendEvent(BaseAnalyticsEvent& event, bool immediate)
{
    if (!IsCollecting() || !GetCoreConfig().enabled)
        return false;
    return SubmitEvent(event, m_EventPrefix, static_cast<int32_t>(m_DefaultEventVersion), immediate, false);
}

bool AnalyticsCoreStats::SubmitEventDefault(BaseAnalyticsEvent& event, bool immediate, bool skipLimitCheck)
{
    return SubmitEvent(event, m_EventPrefix, static_cast<int32_t>(m_DefaultEventVersion), immediate, skipLimitCheck);
}

// Checks the limit, renders the event and hands the record on. An event refused by its limit
// returns true, so false means that the dispatching step turned it down.
bool AnalyticsCoreStats::SubmitEvent(BaseAnalyticsEvent& event, const core::string& prefix, int32_t version, bool immediate,
                                     bool skipLimitCheck)
{
    if (!skipLimitCheck && CheckEventLimit(event.name, static_cast<uint32_t>(version), prefix, true) != kLimitAccepted)
        return true;
    event.timestamp = GetEventTimestampMs();
    event.timeSinceStart = static_cast<uint64_t>(Now() * 1000000.0) - m_TimeOrigin;
    const core::string& usedPrefix = prefix.empty() ? m_EventPrefix : prefix;
    core::string text;
    const core::string typeName =
        VezozEngine::Analytics::BuildEventRecord(event, text, static_cast<uint32_t>(version), usedPrefix, true);
    // 0 leaves the format to the dispatcher's default. With a service version of 0, an event of
    // version 1 gets kind 2 and one of version 0 keeps 0.
    int32_t recordKind = 0;
    if (version != m_ServiceVersion)
        recordKind = version != 0 ? 2 : 1;
    QueuedEvent* record = new QueuedEvent(typeName, text, event.dispatchFlags, recordKind);
    // What the archive may not keep is posted only from memory.
    core::string full;
    VezozEngine::Analytics::BuildEventRecord(event, full, static_cast<uint32_t>(version), usedPrefix, false);
    // Set just when the two texts differ, so an ordinary event carries a single copy.
    if (full != text)
        record->sendText = full;
    return DispatchOrQueue(record, immediate);
}

// Takes over the caller's reference: it is released on the first two paths and kept by the waiting
// list on the third. The caller must not touch the record afterwards.
bool AnalyticsCoreStats::DispatchOrQueue(QueuedEvent* record, bool immediate)
{
    if (!m_AnalyticsEnabled.load() || !IsCollecting() || m_InitializeRefused)
    {
        record->Release();
        return false;
    }
    // Two conditions have to hold: a dispatcher that can take the record, or a flag that waives
    // this, and either an immediate event or the running state.
    if ((m_DispatcherService.IsInitialized() || (record->dispatchFlags & QueuedEvent::kAcceptWhenStopped) != 0) &&
        (immediate || GetState() == kAnalyticsRunning))
    {
        const bool accepted = m_DispatcherService.QueueEvent(record);
        record->Release();
        return accepted;
    }
    std::lock_guard<std::mutex> lock(m_QueuedEventsLock);
    m_QueuedEvents.push_back(record);
    // True here means kept for later. OnStart sends the list, and DiscardQueuedEvents drops it if
    // analytics turns out to be off.
    return true;
}

void AnalyticsCoreStats::DiscardQueuedEvents()
{
    std::vector<QueuedEvent*> queued;
    {
        std::lock_guard<std::mutex> lock(m_QueuedEventsLock);
        // Swapped out under the lock and released outside it, so new events are not held up by the
        // freeing.
        queued.swap(m_QueuedEvents);
    }
    for (QueuedEvent* event : queued)
        event->Release();
}

size_t AnalyticsCoreStats::GetQueuedEventCount()
{
    std::lock_guard<std::mutex> lock(m_QueuedEventsLock);
    return m_QueuedEvents.size();
}

// The version and prefix come from the caller, and an empty prefix falls back to the default.
// Without parameters the event goes out with its own fields alone.
bool AnalyticsCoreStats::SendEventWithParams(const core::string& name, const core::string& parametersJson, int32_t version,
                                             const core::string& prefix)
{
    if (!IsCollecting() || !GetCoreConfig().enabled)
        return false;
    BaseAnalyticsEventWithParam event(name, 0);
    if (!parametersJson.empty())
        event.AddMembersFromJson(parametersJson);
    return SubmitEvent(event, prefix, version, false, false);
}

bool AnalyticsCoreStats::SendApiUsage(const core::string& apiName)
{
    if (!IsCollecting() || !GetCoreConfig().enabled)
        return false;
    BaseAnalyticsEventWithParam event("apiUsage", 0);
    event.AddString("api_name", apiName);
    return SubmitEvent(event, core::string(), 1, false, false);
}

// Set and counter move together when the state really changes, so enabling the same name twice
// counts once.
void AnalyticsCoreStats::SetCoreStatsEnabled(const core::string& name, bool enabled)
{
    const bool present = m_EnabledStats.count(name) != 0;
    if (!present && enabled)
    {
        m_EnabledStats.insert(name);
        ++m_EnabledStatsCount;
    }
    else if (present && !enabled)
    {
        m_EnabledStats.erase(name);
        if (m_EnabledStatsCount > 0)
            --m_EnabledStatsCount;
    }
}

void AnalyticsCoreStats::UpdateDeviceStatsEnabled()
{
    SetCoreStatsEnabled("deviceStats", GetCoreConfig().enabled && connectsettings::DeviceStatsEnabled());
}

// Builds the key under which limits, counters and descriptions are stored: "game", "stat" and 2
// give "game.stat.v2". The names in the configuration's limit list must have the same form to be
// found.
core::string AnalyticsCoreStats::BuildEventName(const core::string& eventName, uint32_t version, const core::string& prefix) const
{
    return FormatString("%s.%s.v%u", prefix.empty() ? m_EventPrefix.c_str() : prefix.c_str(), eventName.c_str(), version);
}

int32_t AnalyticsCoreStats::CheckEventLimit(const core::string& eventName, uint32_t version, const core::string& prefix,
                                            bool registerWhenMissing)
{
    return CheckRegisteredEvent(BuildEventName(eventName, version, prefix), registerWhenMissing);
}

// Answers whether one more event of this name may go out and counts it if so. An unknown name is
// either registered with default limits or refused, as the caller chooses.
int32_t AnalyticsCoreStats::CheckRegisteredEvent(const core::string& fullName, bool registerWhenMissing)
{
    LimitEventConfig limits;
    EventHourlyCounter* counter;
    {
        std::lock_guard<std::recursive_mutex> lock(m_LimitsLock);
        auto registration = m_EventLimits.find(fullName);
        if (registration == m_EventLimits.end())
        {
            if (!registerWhenMissing)
                return kLimitDisabled;
            LimitEventConfig fresh;
            fresh.maxEventPerHour = 10000;
            fresh.maxNumOfItems = 100;
            registration = m_EventLimits.emplace(fullName, fresh).first;
        }
        limits = registration->second;
        // This takes m_ConfigLock while m_LimitsLock is held, so code holding m_ConfigLock must
        // not ask for the limits lock.
        const AnalyticsCoreConfig::ConfigValue config = GetCoreConfig();
        const auto configured = config.eventLimits.find(fullName);
        // A limit from the configuration replaces the registered one as a whole, not field by
        // field.
        if (configured != config.eventLimits.end())
            limits = configured->second;
        // Used after the lock is released, so entries of this container must not move or be erased
        // when others are added.
        counter = &m_EventCounters[fullName];
    }
    if (!limits.enabled)
        return kLimitDisabled;
    if (fullName.size() > limits.limits)
        return kLimitTooLong;
    // Called without the lock because it may submit an event of its own, which comes back through
    // this method under another name.
    return CheckHourlyLimit(limits.maxEventPerHour, *counter, fullName, false) ? kLimitAccepted : kLimitHourlyReached;
}

// Counts events in windows of one hour that start with the first event after the previous window
// ran out, not on the clock's full hour.
bool AnalyticsCoreStats::CheckHourlyLimit(uint32_t maxPerHour, EventHourlyCounter& counter, const core::string& name, bool custom)
{
    const uint64_t now = CoreNowMs();
    const uint64_t elapsed = now - counter.hourStartMs;
    if (elapsed >= kHourMs)
    {
        if (counter.dropped != 0)
        {
            VezozEngine::Analytics::EventLimitResumedEvent resumed(counter.dropped, name, custom);
            // Cleared before submitting, because the new event passes through the limit check too.
            // If it met this same counter, it would otherwise announce itself again without end.
            counter.dropped = 0;
            SubmitEvent(resumed, core::string(), static_cast<int32_t>(m_DefaultEventVersion), false, false);
        }
        counter.hourStartMs = now;
        // The event being checked is the first of the new window.
        counter.count = 1;
        return true;
    }
    // With a limit of 2 the count goes from 0 to 1 to 2; the third event would make 3 and is
    // refused.
    if (static_cast<uint32_t>(counter.count) + 1 <= maxPerHour)
    {
        ++counter.count;
        return true;
    }
    // The first refusal in a window sends one notice and later ones just add to the total, which
    // the resumed event reports. The mark is set before submitting, for the same reason as above.
    if (counter.dropped == 0)
    {
        counter.dropped = 1;
        // Passes the time gone and the time left: ten minutes into the window these are 600000 and
        // 3000000.
        VezozEngine::Analytics::EventLimitReachedEvent reached(static_cast<int32_t>(maxPerHour), static_cast<int64_t>(elapsed),
                                                               static_cast<int64_t>(kHourMs - elapsed), name, custom);
        SubmitEvent(reached, core::string(), static_cast<int32_t>(m_DefaultEventVersion), false, false);
        return false;
    }
    ++counter.dropped;
    return false;
}

int32_t AnalyticsCoreStats::RegisterEventLimits(const core::string& eventName, int32_t maxPerHour, int32_t maxItems,
                                                const core::string& key, int32_t version, const core::string& prefix,
                                                const core::string& description)
{
    if (!IsCollecting() || !GetCoreConfig().enabled)
        return kLimitDisabled;
    const core::string fullName = BuildEventName(eventName, static_cast<uint32_t>(version), prefix);
    // A limit of zero, or a key without the "vezoz." prefix, is refused before anything is stored.
    if (maxItems == 0 || maxPerHour == 0 || std::strncmp(key.c_str(), "vezoz.", 6) != 0)
        return kLimitInvalid;
    // The bounds themselves are allowed: 10000 per hour and 1000 items still pass.
    if (maxPerHour > 10000)
        return kLimitTooLong;
    if (maxItems > 1000)
        return kLimitTooManyItems;
    SetEventLimits(fullName, static_cast<uint32_t>(maxPerHour), static_cast<uint32_t>(maxItems));
    std::lock_guard<std::recursive_mutex> lock(m_LimitsLock);
    m_EventDescriptions[fullName] = {description, core::string(), core::string()};
    return kLimitAccepted;
}

// Creates the entry or overwrites these two numbers; the other fields of an existing entry stay as
// they were.
void AnalyticsCoreStats::SetEventLimits(const core::string& fullName, uint32_t maxPerHour, uint32_t maxItems)
{
    std::lock_guard<std::recursive_mutex> lock(m_LimitsLock);
    LimitEventConfig& registration = m_EventLimits[fullName];
    registration.maxEventPerHour = maxPerHour;
    registration.maxNumOfItems = maxItems;
}

// The name is already complete, with prefix and version, so it goes in without BuildEventName.
void AnalyticsCoreStats::SetRegisteredEventLimits(const core::string& eventName, uint32_t maxPerHour, uint32_t maxItems)
{
    SetEventLimits(eventName, maxPerHour, maxItems);
}

// Does not register a missing name, so an event whose limits were not set beforehand is refused.
// Passing also uses up one event of the hour.
bool AnalyticsCoreStats::PassesEventLimit(const core::string& fullName) { return CheckRegisteredEvent(fullName, false) == 0; }

void AnalyticsCoreStats::SubmitCustomEvent(VezozEngine::Analytics::UserCustomEvent& event)
{
    VezozEngine::Analytics::CustomEventRecord record(event);
    // Skips the limit check: the manager has already asked PassesEventLimit, and a second check
    // would count the report twice.
    SubmitEventDefault(record, false, true);
}

void AnalyticsCoreStats::SubmitEventWithParameters(const core::string& eventName, const core::string& prefix, uint32_t version,
                                                   const core::string& parametersJson)
{
    BaseAnalyticsEventWithParam event(eventName, 0);
    if (!parametersJson.empty())
        event.AddMembersFromJson(parametersJson);
    // The limit was likewise settled before this call, so the report goes out unchecked, and it
    // waits in the list if the machine is not running.
    SubmitEvent(event, prefix, static_cast<int32_t>(version), false, true);
}
