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
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/SpookyHash.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/Utilities/Word.h"

using VezozEngine::Analytics::EventWriter;
using VezozEngine::Analytics::WriteBoolMember;
using VezozEngine::Analytics::WriteIntMember;
using VezozEngine::Analytics::WriteMember;
using VezozEngine::Analytics::WriteStringListMember;
using VezozEngine::Analytics::WriteUintMember;

namespace
{
    std::atomic<PendingCrashReportLoader> s_PendingLoader{nullptr};

    // How long the worker waits for the crash service's answer.
    constexpr auto kUploadAnswerWait = std::chrono::seconds(30);

    void WriteCommon(EventWriter& w, const CrashReport& report)
    {
        const CrashReportCommon& c = report.common;
        WriteMember(w, "app_build", c.appBuild);
        WriteMember(w, "install_mode", c.installMode);
        WriteMember(w, "install_store", c.installStore);
        WriteMember(w, "name", c.name);
        WriteMember(w, "version", c.version);
        WriteMember(w, "build_guid", c.buildGuid);
        WriteStringListMember(w, "build_tags", c.buildTags);
        WriteMember(w, "client_report_id", report.clientReportId);
        WriteIntMember(w, "client_ts", c.clientTs);
        WriteMember(w, "userid", c.userId);
        WriteBoolMember(w, "debug_device", c.debugDevice);
        WriteMember(w, "cpu", c.cpu);
        WriteIntMember(w, "cpu_count", c.cpuCount);
        WriteIntMember(w, "cpu_freq", c.cpuFreq);
        WriteUintMember(w, "device_info_flags", c.deviceInfoFlags);
        WriteBoolMember(w, "rooted_or_jailbroken", c.rootedOrJailbroken);
        WriteMember(w, "device_model", c.deviceModel);
        WriteIntMember(w, "device_ram", c.deviceRam);
        WriteMember(w, "screen_size", c.screenSize);
        WriteIntMember(w, "screen_dpi", c.screenDpi);
        WriteIntMember(w, "refresh_rate", c.refreshRate);
        WriteUintMember(w, "sensor_flags", c.sensorFlags);
        WriteMember(w, "system_language", c.systemLanguage);
        WriteIntMember(w, "device_type", 1);
        WriteIntMember(w, "device_vram", c.deviceVram);
        WriteStringListMember(w, "enabled_vr_devices", c.enabledVrDevices);
        WriteUintMember(w, "gpu_api", c.gpuApi);
        WriteUintMember(w, "gpu_caps", c.gpuCaps);
        WriteUintMember(w, "gpu_copy_texture_support", c.gpuCopyTextureSupport);
        WriteIntMember(w, "gpu_device_id", c.gpuDeviceId);
        WriteIntMember(w, "gpu_vendor_id", c.gpuVendorId);
        WriteMember(w, "gpu_driver", c.gpuDriver);
        WriteIntMember(w, "gpu_max_cubemap_size", c.gpuMaxCubemapSize);
        WriteIntMember(w, "gpu_max_texture_size", c.gpuMaxTextureSize);
        WriteMember(w, "gfx", c.gfx);
        WriteUintMember(w, "gpu_render_texture_support", c.gpuRenderTextureSupport);
        WriteUintMember(w, "gpu_shader_caps", c.gpuShaderCaps);
        WriteIntMember(w, "gpu_supported_render_target_count", c.gpuSupportedRenderTargetCount);
        WriteUintMember(w, "gpu_texture_format_support", c.gpuTextureFormatSupport);
        WriteMember(w, "gpu_vendor", c.gpuVendor);
        WriteMember(w, "gpu_version", c.gpuVersion);
        WriteBoolMember(w, "is_editor", false);
        WriteBoolMember(w, "is_fullscreen", c.isFullscreen);
        WriteBoolMember(w, "is_wsar_remote", c.isWsarRemote);
        WriteBoolMember(w, "is_ar_app", c.isArApp);
        WriteMember(w, "localprojectid", c.localProjectId);
        WriteIntMember(w, "os_family", c.osFamily);
        WriteMember(w, "os", c.os);
        WriteMember(w, "platform", "iPhonePlayer");
        WriteUintMember(w, "platformid", 8);
        WriteMember(w, "appid", c.appId);
        WriteIntMember(w, "screen_orientation", c.screenOrientation);
        WriteMember(w, "scripting_backend", "DU2VED");
        WriteIntMember(w, "sessionid", c.sessionId);
        WriteMember(w, "sdk_ver", AnalyticsCoreStats::GetEngineVersionText());
        WriteMember(w, "sdk_ver_full", GetEngineVersionRevisionString());
        WriteMember(w, "vr_device_name", c.vrDeviceName);
        WriteMember(w, "vr_device_model", c.vrDeviceModel);
    }

    void WriteThreads(EventWriter& w, const CrashReport& report)
    {
        w.Key("threads");
        w.StartArray();
        for (const CrashThread& thread : report.threads)
        {
            w.StartObject();
            WriteUintMember(w, "number", thread.number);
            WriteMember(w, "name", thread.name);
            WriteBoolMember(w, "crashed", thread.crashed);
            w.Key("frames");
            w.StartArray();
            for (const CrashFrame& f : thread.frames)
            {
                w.StartObject();
                WriteMember(w, "image_uuid", f.imageUuid);
                WriteMember(w, "image_name", f.imageName);
                WriteIntMember(w, "image_base_address", f.imageBaseAddress);
                WriteMember(w, "pdb_name", f.pdbName);
                WriteBoolMember(w, "is_user_image", f.isUserImage);
                WriteIntMember(w, "absolute_pc", f.absolutePc);
                WriteIntMember(w, "relative_pc", f.relativePc);
                WriteBoolMember(w, "managed", f.managed);
                WriteMember(w, "managed_frame_desc", f.managedFrameDesc);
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
    WriteUintMember(w, "counter", report.counter);
    if (report.managedExceptionPresent)
    {
        w.Key("managed_exception");
        w.StartObject();
        WriteMember(w, "type", report.exceptionType);
        WriteMember(w, "message", report.exceptionMessage);
        WriteMember(w, "stack_trace", report.exceptionStackTrace);
        w.EndObject();
    }
    if (report.nativeCrashPresent)
    {
        w.Key("native_crash");
        w.StartObject();
        WriteMember(w, "signal_name", report.signalName);
        WriteMember(w, "signal_code", report.signalCode);
        WriteIntMember(w, "signal_address", report.signalAddress);
        WriteIntMember(w, "signal_pc", report.signalPc);
        WriteThreads(w, report);
        w.EndObject();
    }
    w.Key("log_messages");
    w.StartArray();
    for (const CrashLogEntry& entry : report.logMessages)
    {
        w.StartObject();
        WriteMember(w, "message", entry.message);
        WriteIntMember(w, "ts", entry.timeStamp);
        WriteUintMember(w, "frame", entry.frame);
        WriteIntMember(w, "type", entry.logType);
        w.EndObject();
    }
    w.EndArray();
    w.Key("user_metadata");
    w.StartArray();
    for (const CrashUserMetadataPair& pair : report.userMetadata)
    {
        w.StartObject();
        WriteMember(w, "key", pair.key);
        WriteMember(w, "value", pair.value);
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
