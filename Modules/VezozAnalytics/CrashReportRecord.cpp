#include "Modules/VezozAnalytics/CrashReportRecord.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

#include "Modules/VezozAnalytics/CoreStats/AnalyticsSessionService.h"
#include "Modules/VezozAnalytics/RemoteSettings/CloudJobQueue.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/ModuleComponentRequirements.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"

CrashLogBuffer::CrashLogBuffer()
    : m_Slots(kDefaultCapacity, CrashLogEntry(), kMemCrashReporter)
{
}

void CrashLogBuffer::Add(const char* message, int64_t timeStamp, uint32_t frame, int16_t logType)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Slots.empty())
        return;
    CrashLogEntry& slot = m_Slots[(size_t)m_Next];
    const char* text = message != nullptr ? message : "";
    slot.message.assign(text, std::min(std::strlen(text), (size_t)kMaxMessageBytes));
    slot.timeStamp = timeStamp;
    slot.frame = frame;
    slot.logType = logType;
    if ((size_t)++m_Next == m_Slots.size())
    {
        m_Next = 0;
        m_Wrapped = true;
    }
}

dynamic_array<CrashLogEntry> CrashLogBuffer::SnapshotLocked() const
{
    dynamic_array<CrashLogEntry> entries(kMemCrashReporter);
    if (m_Wrapped)
        for (size_t i = (size_t)m_Next; i < m_Slots.size(); ++i)
            entries.push_back(m_Slots[i]);
    for (size_t i = 0; i < (size_t)m_Next; ++i)
        entries.push_back(m_Slots[i]);
    return entries;
}

dynamic_array<CrashLogEntry> CrashLogBuffer::Snapshot() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return SnapshotLocked();
}

void CrashLogBuffer::SetCapacity(size_t capacity)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    capacity = std::min(capacity, (size_t)kMaxCapacity);
    if (capacity == m_Slots.size())
        return;
    const dynamic_array<CrashLogEntry> entries = SnapshotLocked();
    const size_t kept = std::min(capacity, entries.size());
    m_Slots.clear();
    m_Slots.resize(capacity);
    for (size_t i = 0; i < kept; ++i)
        m_Slots[i] = entries[entries.size() - kept + i];
    m_Wrapped = kept == capacity && capacity != 0;
    m_Next = m_Wrapped ? 0 : (int32_t)kept;
}

size_t CrashLogBuffer::GetCapacity() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Slots.size();
}

const char* InstallModeText(int32_t mode)
{
    switch (mode)
    {
        case 1: return "store";
        case 2: return "dev_release";
        case 3: return "adhoc";
        case 4: return "enterprise";
        case 5: return "editor";
        default: return "";
    }
}

uint64_t GetEventTimestampMs()
{
    // The wall clock is read once, with the process clock beside it.
    static const struct Origin
    {
        int64_t wallMs;
        double sinceStartup;
    } s_Origin = {std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count(),
                  GetTimeSinceStartup()};
    return (uint64_t)(s_Origin.wallMs + (int64_t)((GetTimeSinceStartup() - s_Origin.sinceStartup) * 1000.0));
}

namespace
{
    std::atomic<CrashReportingService*> s_Service{nullptr};

    void OnLogEntryCallback(void* service, const LogEntry& entry, LogType type, bool isMainThread)
    {
        (void)isMainThread;
        static_cast<CrashReportingService*>(service)->OnLogEntry(entry.message, entry.exceptionClassName,
                                                                 entry.stackTrace, type);
    }
}

CrashReportingService* CrashReportingService::Get()
{
    return s_Service.load(std::memory_order_acquire);
}

CrashReportingService::CrashReportingService()
{
    CrashReportingService* none = nullptr;
    s_Service.compare_exchange_strong(none, this, std::memory_order_acq_rel);
    RegisterEngineEvents();
    RegisterLogCallback(&OnLogEntryCallback, this);
}

CrashReportingService::~CrashReportingService()
{
    m_Started.store(false, std::memory_order_release);
    UnregisterEngineEvents();
    CrashReportingService* self = this;
    s_Service.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

void CrashReportingService::UnregisterEngineEvents()
{
    UnregisterLogCallback(&OnLogEntryCallback, this);
    if (!m_EventsRegistered)
        return;
    m_EventsRegistered = false;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.Get<kGlobalCallbackPlayerInitializedEngineGraphics>().Unregister(&OnConfigureEvent, this);
    callbacks.Get<kGlobalCallbackPlayerQuit>().Unregister(&OnFlushEvent, this);
    GetSessionStateCallbacks().Unregister(&OnSessionState, this);
}

namespace
{
    ModuleComponentRequirements s_Descriptor = {};

    void Registered() {}
    CrashReportingService* s_ModuleService = nullptr;

    void Initialize()
    {
        if (s_ModuleService == nullptr)
            s_ModuleService = new CrashReportingService();
    }
    void Cleanup()
    {
        delete s_ModuleService;
        s_ModuleService = nullptr;
        // An upload still running ends here (within its answer wait): its
        // worker shares the job system's pools, which go later in shut-down.
        GetCloudJobQueue().Destroy();
    }
}

void RegisterCrashReportingModule()
{
    for (const void* descriptor : GetModuleLifecycleCallbacks().moduleDescriptors)
        if (descriptor == &s_Descriptor)
            return;
    RegisterModuleLifecycle(&s_Descriptor, &Registered, &Initialize, &Cleanup);
}
