// The crash reporter's reports: the JSON of one report, the exception
// groups with their repeat counts and limits, the engine events that
// configure and flush, and the POST to the crash service, made on the
// analytics worker with its answer checked.

#include <chrono>
#include <cstring>
#include <thread>

#include "Modules/VezozAnalytics/CoreStats/AnalyticsCoreStats.h"
#include "Modules/VezozAnalytics/CoreStats/AnalyticsSessionService.h"
#include "Modules/VezozAnalytics/CoreStats/DeviceInfoEvent.h"
#include "Modules/VezozAnalytics/CrashReportRecord.h"
#include "Modules/VezozAnalytics/EndpointPolicy.h"
#include "Modules/VezozAnalytics/Public/Events/AnalyticsEvents.h"
#include "Modules/VezozAnalytics/RemoteSettings/CloudJobQueue.h"
#include "Modules/VezozAnalytics/RestClient.h"
#include "Modules/VezozConnect/VezozConnectSettings.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/SpookyHash.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/Utilities/Word.h"

using VezozEngine::Analytics::EventWriter;

namespace
{
    std::atomic<PendingCrashReportLoader> s_PendingLoader{nullptr};

    // How long the worker waits for the crash service's answer.
    constexpr auto kUploadAnswerWait = std::chrono::seconds(30);

    void PutString(EventWriter& w, const char* key, const core::string& value) { VezozEngine::Analytics::WriteMember(w, key, value); }
    void PutInt(EventWriter& w, const char* key, int64_t value)
    {
        w.Key(key);
        w.Int64(value);
    }
    void PutUnsigned(EventWriter& w, const char* key, uint64_t value)
    {
        w.Key(key);
        w.Uint64(value);
    }
    void PutBool(EventWriter& w, const char* key, bool value)
    {
        w.Key(key);
        w.Bool(value);
    }
    void PutStrings(EventWriter& w, const char* key, const std::vector<core::string>& values)
    {
        w.Key(key);
        w.StartArray();
        for (const core::string& value : values)
            w.String(value.c_str(), (rapidjson::SizeType)value.size());
        w.EndArray();
    }

    void WriteCommon(EventWriter& w, const CrashReport& report)
    {
        const CrashReportCommon& c = report.common;
        PutString(w, "app_build", c.appBuild);
        PutString(w, "install_mode", c.installMode);
        PutString(w, "install_store", c.installStore);
        PutString(w, "name", c.name);
        PutString(w, "version", c.version);
        PutString(w, "build_guid", c.buildGuid);
        PutStrings(w, "build_tags", c.buildTags);
        PutString(w, "client_report_id", report.clientReportId);
        PutInt(w, "client_ts", c.clientTs);
        PutString(w, "userid", c.userId);
        PutBool(w, "debug_device", c.debugDevice);
        PutString(w, "cpu", c.cpu);
        PutInt(w, "cpu_count", c.cpuCount);
        PutInt(w, "cpu_freq", c.cpuFreq);
        PutUnsigned(w, "device_info_flags", c.deviceInfoFlags);
        PutBool(w, "rooted_or_jailbroken", c.rootedOrJailbroken);
        PutString(w, "device_model", c.deviceModel);
        PutInt(w, "device_ram", c.deviceRam);
        PutString(w, "screen_size", c.screenSize);
        PutInt(w, "screen_dpi", c.screenDpi);
        PutInt(w, "refresh_rate", c.refreshRate);
        PutUnsigned(w, "sensor_flags", c.sensorFlags);
        PutString(w, "system_language", c.systemLanguage);
        PutInt(w, "device_type", 1);
        PutInt(w, "device_vram", c.deviceVram);
        PutStrings(w, "enabled_vr_devices", c.enabledVrDevices);
        PutUnsigned(w, "gpu_api", c.gpuApi);
        PutUnsigned(w, "gpu_caps", c.gpuCaps);
        PutUnsigned(w, "gpu_copy_texture_support", c.gpuCopyTextureSupport);
        PutInt(w, "gpu_device_id", c.gpuDeviceId);
        PutInt(w, "gpu_vendor_id", c.gpuVendorId);
        PutString(w, "gpu_driver", c.gpuDriver);
        PutInt(w, "gpu_max_cubemap_size", c.gpuMaxCubemapSize);
        PutInt(w, "gpu_max_texture_size", c.gpuMaxTextureSize);
        PutString(w, "gfx", c.gfx);
        PutUnsigned(w, "gpu_render_texture_support", c.gpuRenderTextureSupport);
        PutUnsigned(w, "gpu_shader_caps", c.gpuShaderCaps);
        PutInt(w, "gpu_supported_render_target_count", c.gpuSupportedRenderTargetCount);
        PutUnsigned(w, "gpu_texture_format_support", c.gpuTextureFormatSupport);
        PutString(w, "gpu_vendor", c.gpuVendor);
        PutString(w, "gpu_version", c.gpuVersion);
        PutBool(w, "is_editor", false);
        PutBool(w, "is_fullscreen", c.isFullscreen);
        PutBool(w, "is_wsar_remote", c.isWsarRemote);
        PutBool(w, "is_ar_app", c.isArApp);
        PutString(w, "localprojectid", c.localProjectId);
        PutInt(w, "os_family", c.osFamily);
        PutString(w, "os", c.os);
        PutString(w, "platform", "iPhonePlayer");
        PutUnsigned(w, "platformid", 8);
        PutString(w, "appid", c.appId);
        PutInt(w, "screen_orientation", c.screenOrientation);
        PutString(w, "scripting_backend", "DU2VED");
        PutInt(w, "sessionid", c.sessionId);
        PutString(w, "sdk_ver", AnalyticsCoreStats::GetEngineVersionText());
        PutString(w, "sdk_ver_full", "6.4.24f1_5e0c2b7d41a8");
        PutString(w, "vr_device_name", c.vrDeviceName);
        PutString(w, "vr_device_model", c.vrDeviceModel);
    }

    void WriteThreads(EventWriter& w, const CrashReport& report)
    {
        w.Key("threads");
        w.StartArray();
        for (const CrashThread& thread : report.threads)
        {
            w.StartObject();
            PutUnsigned(w, "number", thread.number);
            PutString(w, "name", thread.name);
            PutBool(w, "crashed", thread.crashed);
            w.Key("frames");
            w.StartArray();
            for (const CrashFrame& f : thread.frames)
            {
                w.StartObject();
                PutString(w, "image_uuid", f.imageUuid);
                PutString(w, "image_name", f.imageName);
                PutInt(w, "image_base_address", f.imageBaseAddress);
                PutString(w, "pdb_name", f.pdbName);
                PutBool(w, "is_user_image", f.isUserImage);
                PutInt(w, "absolute_pc", f.absolutePc);
                PutInt(w, "relative_pc", f.relativePc);
                PutBool(w, "managed", f.managed);
                PutString(w, "managed_frame_desc", f.managedFrameDesc);
                w.EndObject();
            }
            w.EndArray();
            w.EndObject();
        }
        w.EndArray();
    }

    core::string CutText(const char* text, size_t limit)
    {
        const char* value = text != nullptr ? text : "";
        return core::string(value, std::min(std::strlen(value), limit));
    }

    // The POST of one report, run on the analytics worker.
    struct CrashUploadJob
    {
        core::string url;
        core::string body;
    };

    void RunCrashUpload(void* userData)
    {
        std::unique_ptr<CrashUploadJob> job(static_cast<CrashUploadJob*>(userData));
        WebRequestRestClient client;
        client.SetUrl(job->url);
        client.SetHeader("Content-Type", "application/json");
        client.SetBody(job->body.c_str(), job->body.size());
        if (client.Post())
        {
            PrintConsole("Crash report upload refused: %s\n", job->url.c_str());
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + kUploadAnswerWait;
        while (!client.IsDone() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (!client.IsDone())
        {
            client.Abort();
            PrintConsole("Crash report upload timed out\n");
            return;
        }
        const uint32_t code = client.GetResponseCode();
        if (code < 200 || code >= 300)
            PrintConsole("Crash report upload failed with status %u\n", code);
    }
}

core::string CrashReportUploadUrl(const core::string& eventUrl, const core::string& cloudProjectId)
{
    return FormatString("%s/api/v2/projects/%s/reports", eventUrl.c_str(), cloudProjectId.c_str());
}

core::string WriteCrashReportJson(const CrashReport& report)
{
    EventWriter w;
    w.StartObject();
    WriteCommon(w, report);
    PutUnsigned(w, "counter", report.counter);
    if (report.managedExceptionPresent)
    {
        w.Key("managed_exception");
        w.StartObject();
        PutString(w, "type", report.exceptionType);
        PutString(w, "message", report.exceptionMessage);
        PutString(w, "stack_trace", report.exceptionStackTrace);
        w.EndObject();
    }
    if (report.nativeCrashPresent)
    {
        w.Key("native_crash");
        w.StartObject();
        PutString(w, "signal_name", report.signalName);
        PutString(w, "signal_code", report.signalCode);
        PutInt(w, "signal_address", report.signalAddress);
        PutInt(w, "signal_pc", report.signalPc);
        WriteThreads(w, report);
        w.EndObject();
    }
    w.Key("log_messages");
    w.StartArray();
    for (const CrashLogEntry& entry : report.logMessages)
    {
        w.StartObject();
        PutString(w, "message", entry.message);
        PutInt(w, "ts", entry.timeStamp);
        PutUnsigned(w, "frame", entry.frame);
        PutInt(w, "type", entry.logType);
        w.EndObject();
    }
    w.EndArray();
    w.Key("user_metadata");
    w.StartArray();
    for (const CrashUserMetadataPair& pair : report.userMetadata)
    {
        w.StartObject();
        PutString(w, "key", pair.key);
        PutString(w, "value", pair.value);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return w.GetText();
}

void SetPendingCrashReportLoader(PendingCrashReportLoader loader) { s_PendingLoader.store(loader); }

// ----------------------------------------------------------------------
// The service's reports

void CrashReportingService::Configure()
{
    if (GetVezozConnectSettings() == nullptr)
        return;
    const CrashReportingSettings& record = GetCrashReportingSettings();
    CrashReportingSettingsValues values;
    values.enabled = record.m_Enabled;
    values.logBufferSize = record.m_LogBufferSize > (uint32_t)CrashLogBuffer::kMaxCapacity ? CrashLogBuffer::kMaxCapacity + 1
                                                                                           : (int32_t)record.m_LogBufferSize;
    values.eventUrl = record.m_EventUrl;
    const PlayerSettings* player = GetPlayerSettingsIfLoaded();
    values.cloudProjectId = player != nullptr ? player->cloudProjectId : core::string();
    ApplySettings(values);
}

void CrashReportingService::ApplySettings(const CrashReportingSettingsValues& settings)
{
    if (m_ShutOff.load(std::memory_order_acquire))
        return;
    m_Enabled.store(settings.enabled, std::memory_order_release);
    if (!settings.enabled)
        return;
    m_UploadUrl = CrashReportUploadUrl(settings.eventUrl, settings.cloudProjectId);
    if (!settings.eventUrl.empty())
        GetAnalyticsEndpointPolicy().Allow(m_UploadUrl);
    if (settings.logBufferSize >= 0 && settings.logBufferSize <= CrashLogBuffer::kMaxCapacity)
        m_LogBuffer.SetCapacity((size_t)settings.logBufferSize);
    VezozEngine::Analytics::ReadGraphicsApiAndFlags(m_GraphicsApi, m_GraphicsCaps);
    if (!m_PendingReportChecked)
    {
        m_PendingReportChecked = true;
        if (PendingCrashReportLoader loader = s_PendingLoader.load())
            if (std::unique_ptr<CrashReport> pending = loader())
            {
                FillCommonFields(*pending, false);
                Upload(*pending);
            }
    }
    m_Started.store(true, std::memory_order_release);
}

void CrashReportingService::FillCommonFields(CrashReport& report, bool withLogsAndMetadata)
{
    if (withLogsAndMetadata)
    {
        report.logMessages = m_LogBuffer.Snapshot();
        report.userMetadata.clear();
        for (const auto& pair : m_UserMetadata)
        {
            CrashUserMetadataPair entry;
            entry.key = pair.first;
            entry.value = pair.second;
            report.userMetadata.push_back(entry);
        }
    }
    const BuildSettings* build = GetBuildSettingsIfLoaded();
    const PlayerSettings* player = GetPlayerSettingsIfLoaded();
    if (build == nullptr || player == nullptr)
        return;
    VezozEngine::Analytics::DeviceInfoSources d;
    VezozEngine::Analytics::ReadDeviceInfoSources(d);
    CrashReportCommon& c = report.common;
    c.appBuild = d.buildVersion;
    c.installMode = d.installMode;
    c.installStore = d.installStore;
    c.name = d.appName;
    c.version = d.appVersion;
    c.buildGuid = GUIDToString(build->buildGUID.data);
    c.buildTags = d.buildTags;
    c.clientTs = (int64_t)GetEventTimestampMs();
    if (AnalyticsSessionService* session = GetAnalyticsSessionService())
    {
        c.userId = session->GetCloudUserId();
        c.sessionId = session->GetSessionId();
    }
    c.debugDevice = IsDevelopmentBuild();
    c.cpu = d.cpu;
    c.cpuCount = (int32_t)d.cpuCount;
    c.deviceInfoFlags = d.flags;
    c.rootedOrJailbroken = d.jailbroken;
    c.deviceModel = d.model;
    c.deviceRam = (int32_t)d.ram;
    c.screenDpi = (int32_t)d.dpi;
    c.sensorFlags = d.sensors;
    c.systemLanguage = d.language;
    c.deviceVram = (int32_t)d.vram;
    c.enabledVrDevices = d.vrDevices;
    c.gpuApi = m_GraphicsApi;
    c.gpuCaps = m_GraphicsCaps;
    c.gpuCopyTextureSupport = d.copyTextureSupport;
    c.gpuDeviceId = d.gfxDeviceId;
    c.gpuVendorId = d.gfxVendorId;
    c.gpuDriver = d.gfxDriver;
    c.gpuMaxCubemapSize = d.maxCubemapSize;
    c.gpuMaxTextureSize = d.maxTextureSize;
    c.gfx = d.gfxName;
    c.gpuRenderTextureSupport = d.gfxRt;
    c.gpuShaderCaps = d.gfxShader;
    c.gpuSupportedRenderTargetCount = d.renderTargetCount;
    c.gpuTextureFormatSupport = d.gfxTex;
    c.gpuVendor = d.gfxVendor;
    c.gpuVersion = d.gfxVersion;
    c.isArApp = d.arPluginLoaded;
    c.localProjectId = GUIDToString(player->productGUID.data);
    c.os = d.operatingSystem;
    c.appId = player->cloudProjectId;
    c.vrDeviceName = d.vrDeviceName;
    c.vrDeviceModel = d.vrDeviceModel;
    if (const ScreenManager* screen = GetScreenManagerPtr())
    {
        c.screenSize = d.screen;
        c.refreshRate = screen->GetCurrentResolution().refreshRate;
        c.isFullscreen = screen->IsFullscreen();
        c.screenOrientation = screen->GetScreenOrientation();
    }
}

void CrashReportingService::Upload(const CrashReport& report)
{
    PrintConsole("Uploading Crash Report\n");
    CloudJobQueue& queue = GetCloudJobQueue();
    queue.Create();
    queue.Schedule(&RunCrashUpload, new CrashUploadJob{m_UploadUrl, WriteCrashReportJson(report)});
}

void CrashReportingService::OnLogEntry(const char* message, LogType type) { OnLogEntry(message, "", "", type); }

void CrashReportingService::OnLogEntry(const char* message, const char* exceptionType, const char* stackTrace, LogType type)
{
    if (!m_Started.load(std::memory_order_acquire) || !m_Enabled.load(std::memory_order_acquire))
        return;
    if (type != kLogTypeException)
    {
        if (m_LogBuffer.GetCapacity() == 0)
            return;
        const TimeManager* time = GetTimeManagerPtr();
        m_LogBuffer.Add(message, (int64_t)GetEventTimestampMs(), time != nullptr ? (uint32_t)time->GetFrameCount() : 0,
                        (int16_t)type);
        return;
    }
    const char* typeName = exceptionType != nullptr && exceptionType[0] != '\0' ? exceptionType : (message != nullptr ? message : "");
    const core::string keyText = core::string(typeName) + (stackTrace != nullptr ? stackTrace : "");
    Hash128 key;
    SpookyHash::Hash128(keyText.c_str(), keyText.size(), &key.hashData.u64[0], &key.hashData.u64[1]);

    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    auto found = m_Groups.find(key);
    bool limitReached;
    if (found == m_Groups.end())
    {
        CrashReport report;
        report.counter = 1;
        report.clientReportId = GUIDToString(GenerateGUID().data);
        report.managedExceptionPresent = true;
        report.exceptionType = exceptionType != nullptr ? exceptionType : "";
        report.exceptionMessage = CutText(message, CrashReport::kMaxExceptionMessageBytes);
        report.exceptionStackTrace = CutText(stackTrace, CrashReport::kMaxStackTraceBytes);
        FillCommonFields(report, true);
        Upload(report);
        report.counter = 0;
        m_Groups.emplace(key, std::move(report));
        limitReached = m_Groups.size() > kMaxGroups;
    }
    else
    {
        FillCommonFields(found->second, true);
        ++found->second.counter;
        limitReached = found->second.counter > kMaxRepeats || m_Groups.size() > kMaxGroups;
    }
    if (limitReached)
        ShutOff();
}

int CrashReportingService::Flush()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    int posted = 0;
    for (auto& group : m_Groups)
        if (group.second.counter != 0)
        {
            Upload(group.second);
            group.second.counter = 0;
            ++posted;
        }
    m_Groups.clear();
    return posted;
}

size_t CrashReportingService::GetGroupCount()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_Groups.size();
}

void CrashReportingService::ShutOff()
{
    Flush();
    m_Started.store(false, std::memory_order_release);
    m_ShutOff.store(true, std::memory_order_release);
    UnregisterEngineEvents();
}

// ----------------------------------------------------------------------
// The engine events

void CrashReportingService::RegisterEngineEvents()
{
    if (m_EventsRegistered)
        return;
    m_EventsRegistered = true;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.Get<kGlobalCallbackPlayerInitializedEngineGraphics>().Register(&OnConfigureEvent, this);
    callbacks.Get<kGlobalCallbackPlayerQuit>().Register(&OnFlushEvent, this);
    GetSessionStateCallbacks().Register(&OnSessionState, this);
}

void CrashReportingService::OnSessionState(void* self, int32_t state, int64_t, uint64_t, int64_t, int32_t)
{
    CrashReportingService& service = *static_cast<CrashReportingService*>(self);
    if (state == kSessionStopped || state == kSessionPaused)
        service.Flush();
    else if (state == kSessionStarted)
        service.Configure();
}

void CrashReportingService::OnConfigureEvent(void* self) { static_cast<CrashReportingService*>(self)->Configure(); }

void CrashReportingService::OnFlushEvent(void* self) { static_cast<CrashReportingService*>(self)->Flush(); }
