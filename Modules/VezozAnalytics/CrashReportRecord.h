#pragma once

// The crash reporter's pieces that the shell's crash glue works with: the
// ring of recent log messages (which every report carries and which the
// shell's crash callback writes into a native crash log), the report record
// the shell fills from a pending native report, the user metadata of every
// report and the install mode texts. Everything is allocated under the
// crash reporter's label.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Hash128.h"

struct CrashLogEntry
{
    core::string message{kMemCrashReporter};
    int64_t timeStamp = 0;
    uint32_t frame = 0;
    // 0 error, 1 assert, 2 warning, 3 log, 4 exception.
    int16_t logType = 0;
};

// The most recent log messages, in a ring of a fixed number of slots.
class CrashLogBuffer
{
public:
    enum
    {
        kDefaultCapacity = 10,
        kMaxCapacity = 50,
        kMaxMessageBytes = 1024,
    };

    CrashLogBuffer();

    // Writes at the next position and advances; at the capacity the next
    // position returns to 0 and the ring has wrapped. A capacity of 0 keeps
    // nothing. The message is cut to kMaxMessageBytes.
    void Add(const char* message, int64_t timeStamp, uint32_t frame, int16_t logType);
    // Oldest first.
    dynamic_array<CrashLogEntry> Snapshot() const;
    // At most kMaxCapacity slots; keeps the newest entries that fit.
    void SetCapacity(size_t capacity);
    size_t GetCapacity() const;

    // For the crash callback, which runs while the process dies and takes no
    // lock: the slots, the next position and whether every slot is filled.
    const dynamic_array<CrashLogEntry>& GetSlotsUnlocked() const { return m_Slots; }
    int32_t GetNextPositionUnlocked() const { return m_Next; }
    bool IsWrappedUnlocked() const { return m_Wrapped; }

private:
    dynamic_array<CrashLogEntry> SnapshotLocked() const;

    mutable std::mutex m_Mutex;
    bool m_Wrapped = false;
    int32_t m_Next = 0;
    dynamic_array<CrashLogEntry> m_Slots;
};

// Extra key and value pairs of every report, in key order.
typedef std::map<core::string, core::string> CrashUserMetadata;

struct CrashFrame
{
    core::string imageUuid{kMemCrashReporter};
    core::string imageName{kMemCrashReporter};
    int64_t imageBaseAddress = 0;
    core::string pdbName{kMemCrashReporter};
    bool isUserImage = false;
    int64_t absolutePc = 0;
    int64_t relativePc = 0;
    bool managed = false;
    core::string managedFrameDesc{kMemCrashReporter};
};

struct CrashThread
{
    enum
    {
        kMaxFrames = 2048,
    };
    uint32_t number = 0;
    core::string name{kMemCrashReporter};
    bool crashed = false;
    dynamic_array<CrashFrame> frames{kMemCrashReporter};
};

struct CrashUserMetadataPair
{
    core::string key{kMemCrashReporter};
    core::string value{kMemCrashReporter};
};

// What every report tells of the device, the build and the session, in the
// order the report writes it.
struct CrashReportCommon
{
    core::string appBuild;
    core::string installMode;
    core::string installStore;
    core::string name;
    core::string version;
    core::string buildGuid;
    std::vector<core::string> buildTags;
    int64_t clientTs = 0;
    core::string userId;
    bool debugDevice = false;
    core::string cpu;
    int32_t cpuCount = 0;
    int32_t cpuFreq = 0;
    uint32_t deviceInfoFlags = 0;
    bool rootedOrJailbroken = false;
    core::string deviceModel;
    int32_t deviceRam = 0;
    core::string screenSize;
    int32_t screenDpi = 0;
    int32_t refreshRate = 0;
    uint32_t sensorFlags = 0;
    core::string systemLanguage;
    int32_t deviceVram = 0;
    std::vector<core::string> enabledVrDevices;
    uint32_t gpuApi = 0;
    uint32_t gpuCaps = 0;
    uint32_t gpuCopyTextureSupport = 0;
    int32_t gpuDeviceId = 0;
    int32_t gpuVendorId = 0;
    core::string gpuDriver;
    int32_t gpuMaxCubemapSize = 0;
    int32_t gpuMaxTextureSize = 0;
    core::string gfx;
    uint32_t gpuRenderTextureSupport = 0;
    uint32_t gpuShaderCaps = 0;
    int32_t gpuSupportedRenderTargetCount = 0;
    uint32_t gpuTextureFormatSupport = 0;
    core::string gpuVendor;
    core::string gpuVersion;
    bool isFullscreen = false;
    bool isWsarRemote = false;
    bool isArApp = false;
    core::string localProjectId;
    int32_t osFamily = 0;
    core::string os;
    core::string appId;
    int32_t screenOrientation = 0;
    int64_t sessionId = 0;
    core::string vrDeviceName;
    core::string vrDeviceModel;
};

// One report: a native crash of an earlier run, or a managed exception of
// this one, with the log messages and metadata of its moment.
struct CrashReport
{
    enum
    {
        kMaxThreads = 1024,
        kMaxExceptionMessageBytes = 1024,
        kMaxStackTraceBytes = 65535,
    };

    CrashReportCommon common;
    // A new GUID per report, 32 lowercase hex digits.
    core::string clientReportId;
    // Occurrences not yet reported.
    uint32_t counter = 1;

    bool managedExceptionPresent = false;
    core::string exceptionType{kMemCrashReporter};
    core::string exceptionMessage{kMemCrashReporter};
    core::string exceptionStackTrace{kMemCrashReporter};

    bool nativeCrashPresent = false;
    core::string signalName{kMemCrashReporter};
    core::string signalCode{kMemCrashReporter};
    int64_t signalAddress = 0;
    int64_t signalPc = 0;
    dynamic_array<CrashThread> threads{kMemCrashReporter};

    dynamic_array<CrashLogEntry> logMessages{kMemCrashReporter};
    dynamic_array<CrashUserMetadataPair> userMetadata{kMemCrashReporter};
};

// The texts under which the install mode is reported: 1 "store",
// 2 "dev_release", 3 "adhoc", 4 "enterprise", 5 "editor", else empty.
const char* InstallModeText(int32_t mode);

// Milliseconds since 1970, from the wall clock read once and advanced by the
// process clock since, so that the stamps never go back when the device's
// clock is set.
uint64_t GetEventTimestampMs();

// The crash reporter's module object, as far as the crash glue needs it:
// its log buffer, filled from the engine's log once reporting is enabled,
// and its user metadata.
struct CrashReportingSettingsValues
{
    CrashReportingSettingsValues(bool enabledValue = false, int32_t bufferSize = CrashLogBuffer::kDefaultCapacity)
        : enabled(enabledValue), logBufferSize(bufferSize)
    {
    }

    bool enabled;
    int32_t logBufferSize;
    // The crash service's address and the project the reports go under.
    core::string eventUrl;
    core::string cloudProjectId;
};

// "%s/api/v2/projects/%s/reports".
core::string CrashReportUploadUrl(const core::string& eventUrl, const core::string& cloudProjectId);
// The report as one compact JSON object.
core::string WriteCrashReportJson(const CrashReport& report);
// Where the first configuration of a run finds an earlier run's native
// crash (the shell's pending report, read and then deleted); null: none.
typedef std::unique_ptr<CrashReport> (*PendingCrashReportLoader)();
void SetPendingCrashReportLoader(PendingCrashReportLoader loader);

class CrashReportingService
{
public:
    // The module's object (the first one made, which registers itself), or
    // null outside its life.
    static CrashReportingService* Get();

    CrashReportingService();
    ~CrashReportingService();

    enum
    {
        // Past these the reporter flushes and shuts itself off for the run.
        kMaxRepeats = 10000,
        kMaxGroups = 100,
    };

    // Applies the loaded connect settings' crash-reporting record.
    void Configure();
    // Enabled follows the settings; when enabled, the log buffer takes the
    // settings' size (a size above the maximum leaves it unchanged), the
    // upload address is set and, the first time, an earlier run's native
    // crash is posted; the reporter is started.
    void ApplySettings(const CrashReportingSettingsValues& settings);
    bool IsStarted() const { return m_Started.load(std::memory_order_acquire); }
    bool IsEnabled() const { return m_Enabled.load(std::memory_order_acquire); }
    // Shut off by its limits for the rest of the process.
    bool IsShutOff() const { return m_ShutOff.load(std::memory_order_acquire); }

    // The log callback: exceptions are grouped by type and stack trace and
    // posted (the first of a group at once, repeats counted); every other
    // entry goes into the buffer while the reporter is started and enabled.
    void OnLogEntry(const char* message, LogType type);
    void OnLogEntry(const char* message, const char* exceptionType, const char* stackTrace, LogType type);
    // Posts every group's unreported repeats and forgets the groups; the
    // number posted.
    int Flush();
    // Queues the report's POST on the analytics worker.
    void Upload(const CrashReport& report);
    void FillCommonFields(CrashReport& report, bool withLogsAndMetadata);

    CrashLogBuffer& GetLogBuffer() { return m_LogBuffer; }
    CrashUserMetadata& GetUserMetadata() { return m_UserMetadata; }
    const core::string& GetUploadUrl() const { return m_UploadUrl; }
    size_t GetGroupCount();

private:
    void RegisterEngineEvents();
    void UnregisterEngineEvents();
    void ShutOff();
    static void OnSessionState(void* self, int32_t state, int64_t id, uint64_t elapsed, int64_t count, int32_t reason);
    static void OnConfigureEvent(void* self);
    static void OnFlushEvent(void* self);

    // Read by the log callback on whichever thread logs.
    std::atomic<bool> m_Started{false};
    std::atomic<bool> m_Enabled{false};
    std::atomic<bool> m_ShutOff{false};
    bool m_EventsRegistered = false;
    bool m_PendingReportChecked = false;
    core::string m_UploadUrl;
    uint32_t m_GraphicsApi = 0;
    uint32_t m_GraphicsCaps = 0;
    // Guards the groups; the shut-off path flushes while holding it.
    std::recursive_mutex m_Lock;
    std::map<Hash128, CrashReport> m_Groups;
    CrashLogBuffer m_LogBuffer;
    CrashUserMetadata m_UserMetadata;
};

// Registers the crash-reporting module with the engine's module list: its
// start creates the module object, its clean-up destroys it.
void RegisterCrashReportingModule();
