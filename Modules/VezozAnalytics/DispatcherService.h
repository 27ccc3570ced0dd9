#pragma once

// The analytics module's transport and storage service: its folder under
// "<persistent>/Vezoz/<instance id>/<kind>" with the event archive in
// "ArchivedEvents", the cloud job queue all file and queue work runs on, the
// event queue, the configuration download with its ETag, and the small file
// operations the analytics core keeps its cached configuration and values
// with. It reports to one listener, the analytics core.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "Modules/VezozAnalytics/DataDispatcher.h"
#include "Modules/VezozAnalytics/DataProducer.h"
#include "Modules/VezozAnalytics/RemoteSettings/CloudJobQueue.h"
#include "Modules/VezozAnalytics/RestClient.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace VezozEngine::Analytics
{
    class BaseAnalyticsEventWithParam;
}

class IDispatcherServiceListener
{
public:
    virtual void OnConfigDownloadFinished(const core::string& fileName, const core::string& etag, bool changed,
                                          int32_t serverResponse) = 0;
    virtual void OnConfigFileLoaded(const core::string& fileName, const core::string& text, bool success) = 0;
    virtual bool SendDispatcherStats() = 0;
    virtual void OnRequestSending(const core::string&, const core::string&, int32_t) {}
    virtual void OnResponse(const core::string&, const core::string&, int32_t, int32_t) {}
    virtual void OnContainerReady(const core::string&, const dynamic_array<core::string>&, const dynamic_array<uint32_t>&) {}
    virtual ~IDispatcherServiceListener() = default;
};

// The upload settings the analytics core hands to the dispatcher.
struct DispatcherConfig
{
    int32_t defaultFormat = 1;
    uint32_t maxEventsInGroup = 30;
    uint32_t maxKilobytesInGroup = 300;
    uint32_t archiveExpirySeconds = 2592000;
    uint32_t maxContinuousRequests = 20;
    uint32_t continuousPauseSeconds = 60;
    core::string headerKey = "header";
    core::string commonKey = "common";
    core::string eventsKey = "events";
    core::string formatOneUrl;
    core::string otherFormatUrl;
    dynamic_array<int32_t> retryWaits;
};

typedef WebFileDownloader<WebRequestRestClient, WebRequestRestHeaderMap> ConfigFileDownloader;

class DispatcherService final : public VezozEngine::Analytics::IRestDownloaderListener, private IDataDispatcherListener
{
public:
    enum Kind : int32_t
    {
        kUnknownType = 0,
        kAnalytics = 1,
        kEditor = 2,
    };
    enum PathFlags : int32_t
    {
        kClearArchive = 1,
        kClearServiceFolder = 2,
    };

    DispatcherService();
    ~DispatcherService() override;
    DispatcherService(const DispatcherService&) = delete;
    DispatcherService& operator=(const DispatcherService&) = delete;

    void SetServiceKind(int32_t kind);
    void SetListener(IDispatcherServiceListener* listener) { m_Listener = listener; }
    // The folder the service's tree goes under instead of the persistent
    // data folder (empty: the persistent data folder, else the cache folder).
    void SetRootPath(const core::string& root) { m_RootPath = root; }

    // False when initialised already or when the instance id is not one
    // plain path component.
    bool Initialize(const core::string& instanceId, int32_t pathFlags);
    bool Shutdown();
    bool IsInitialized() const { return m_Initialized.load() != 0; }

    bool StartProducer(const core::string& sessionHeader, uint32_t maxEventsPerContainer, uint32_t timeoutSeconds);
    bool QueueEvent(QueuedEvent* event);
    bool Flush();
    bool PauseProducer();
    bool StopProducer();
    bool StartDispatcher(const DispatcherConfig& config, const WebRequestRestHeaderMap& headers);
    bool PauseDispatcher();
    void RestartRetryWait();
    // Deletes every archived container (a job on the cloud queue, after
    // what was scheduled before).
    bool DiscardArchive();
    // Once a frame.
    void Update();

    bool DownloadFile(const core::string& fileName, const core::string& url, const WebRequestRestHeaderMap& headers,
                      const core::string& body);
    bool WriteFile(const core::string& fileName, const void* bytes, size_t length);
    bool ReadFile(const core::string& fileName, core::string& text);
    bool ReadFileAsync(const core::string& fileName);

    // "config_response", "config_time_in_ms", then the queue's members.
    void WriteStatistics(VezozEngine::Analytics::BaseAnalyticsEventWithParam& event) const;

    DataProducer& GetProducer() { return m_Producer; }
    CloudJobQueue& GetJobQueue() { return m_JobQueue; }
    const DispatcherConfig& GetDispatcherConfig() const { return m_DispatcherConfig; }
    const WebRequestRestHeaderMap& GetDispatcherHeaders() const { return m_DispatcherHeaders; }
    const core::string& GetBasePath() const { return m_BasePath; }
    const core::string& GetArchivePath() const { return m_ArchivePath; }
    const core::string& GetKindName() const { return m_KindName; }
    uint32_t GetConfigResponse() const { return m_ConfigResponse.load(); }
    bool IsDispatcherRunning() const { return m_Dispatcher.GetMode() == VezozEngine::Analytics::DataDispatcher::kModeRunning; }
    VezozEngine::Analytics::DataDispatcher& GetDispatcher() { return m_Dispatcher; }

    // An instance id is one path component: not empty, no separator, not
    // "." or "..", no control characters.
    static bool IsSafeInstanceId(const core::string& id);

private:
    void OnRestDownloaderCompleted(VezozEngine::Analytics::RestDownloader& downloader) override;
    bool OnDispatcherShutdownNotice() override;
    void OnDispatcherRequestSending(const core::string& body, const core::string& url, uint32_t attempt) override;
    void OnDispatcherResponse(const core::string& body, const core::string& url, uint32_t attempt, uint32_t status) override;
    void OnDispatcherContainerReady(EventContainer& container) override;
    static void ReadFileJob(void* userData);
    static void DiscardArchiveJob(void* userData);
    void DestroyDownloader();
    // Deletes a folder only below "<root>/Vezoz/".
    bool DeleteBelowServiceRoot(const core::string& path);

    int32_t m_Kind = kUnknownType;
    core::string m_InstanceId;
    core::string m_KindName = "UnknownType";
    core::string m_RootPath;
    core::string m_ServiceRoot;
    core::string m_BasePath;
    core::string m_ArchivePath;
    DispatcherConfig m_DispatcherConfig;
    WebRequestRestHeaderMap m_DispatcherHeaders;
    CloudJobQueue m_JobQueue;
    DataProducer m_Producer;
    VezozEngine::Analytics::DataDispatcher m_Dispatcher;
    char* m_ReadBuffer = nullptr;
    std::atomic<int32_t> m_Initialized{0};
    std::atomic<uint32_t> m_ConfigResponse{0};
    uint64_t m_ConfigRequestStartMs = 0;
    std::atomic<uint64_t> m_ConfigTimeMs{0};
    std::mutex m_DownloaderLock;
    ConfigFileDownloader* m_ConfigDownloader = nullptr;
    IDispatcherServiceListener* m_Listener = nullptr;
    std::mutex m_FileLock;
};
