#pragma once

// The uploader of the analytics archive: reads the containers the event
// queue closed (those left by earlier runs first), packs the events of one
// session and group into a body within the group limits, posts it to the
// events URL, deletes what was delivered and retries the rest after the
// configured waits. All its work runs on the cloud job thread; the main
// thread changes its mode, checks its retry timer and waits for it at
// shutdown (never longer than its deadline).

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Modules/VezozAnalytics/DataProducer.h"
#include "Modules/VezozAnalytics/RestClient.h"
#include "Runtime/Utilities/CoreString.h"

class CloudJobQueue;
struct DispatcherConfig;

class IDataDispatcherListener
{
public:
    virtual bool OnDispatcherShutdownNotice() = 0;
    virtual void OnDispatcherRequestSending(const core::string& body, const core::string& url, uint32_t attempt) = 0;
    virtual void OnDispatcherResponse(const core::string& body, const core::string& url, uint32_t attempt, uint32_t status) = 0;
    virtual void OnDispatcherContainerReady(EventContainer& container) = 0;
    virtual ~IDataDispatcherListener() = default;
};

namespace VezozEngine::Analytics
{
    class DataDispatcher final : public IDataProducerListener, private IRestDownloaderListener
    {
    public:
        enum Mode : int32_t
        {
            kModeOff = 0,
            kModeRunning = 1,
            kModePaused = 3,
        };
        enum StepState : int32_t
        {
            kIdle = 0,
            kRequestSent = 1,
            kWaiting = 2,
            kNothingToDo = 3,
            kStopped = 4,
        };
        // The longest Shutdown waits for the job thread.
        static constexpr uint32_t kShutdownDeadlineMs = 5000;

        struct Clock
        {
            // Whole seconds and milliseconds since start-up, the event clock (ms since 1970).
            uint32_t (*secondsSinceStartup)() = nullptr;
            uint64_t (*millisecondsSinceStartup)() = nullptr;
            uint64_t (*eventClockMs)() = nullptr;
        };

        DataDispatcher();
        ~DataDispatcher() override;

        bool Initialize(const core::string& archivePath, char* readBuffer, size_t readBufferSize, CloudJobQueue* jobQueue);
        bool Start(const DispatcherConfig* config, const WebRequestRestHeaderMap& headers);
        bool Pause();
        bool Shutdown();
        void RestartRetryWait();
        // Main thread, once a frame.
        void CheckRetryTimer();
        // The statistics members as the inside of a JSON object.
        core::string WriteStatistics() const;

        void SetListener(IDataDispatcherListener* listener) { m_Listener = listener; }
        void SetClock(const Clock& clock) { m_Clock = clock; }
        int32_t GetMode() const { return m_Mode.load(); }
        int32_t GetStepState() const { return m_StepState.load(); }
        uint32_t GetWaitLength() const { return m_WaitLength.load(); }

        // IDataProducerListener
        void OnContainerSavedEarly(EventContainer& container) override;
        void OnContainerReady(EventContainer& container) override;

    private:
        struct DispatchRequest
        {
            int32_t stopReason = 0;
            int32_t format = 1;
            core::string url;
            core::string body;
            core::string lastContainerName;
            uint32_t attempt = 0;
            uint32_t eventCount = 0;
            uint32_t badEventCount = 0;
            uint32_t sessionKey = 0;
        };
        struct ResponseTimes
        {
            uint32_t count = 0;
            uint32_t shortest = 0;
            uint32_t longest = 0;
        };
        enum Outcome : int32_t
        {
            kNoOutcome = 0,
            kSuccess = 1,
            kFailure = 2,
        };

        void OnRestDownloaderCompleted(RestDownloader& downloader) override;
        // On the job thread: takes over what Start handed in.
        void AdoptPendingConfig();
        static void StepJob(void* self);
        static void AbortJob(void* self);
        void ScheduleStep();
        void Step();
        void Reset();
        int32_t BuildAndSend(uint32_t expired);
        void CollectEvents(uint32_t maxEvents, uint32_t maxBytes, core::string& events, core::string& header);
        uint32_t AppendEvents(EventContainer& container, size_t start, size_t count, int32_t format, uint32_t remainingBytes,
                              bool bodyHasEvents, core::string& events, uint32_t& bad, uint32_t& bytes);
        void SetRequestHeaders();
        int32_t SendRequest();
        void CommitSuccess();
        void BeginRetryWait();
        int32_t ResumeAfterWait();
        bool NextContainerName(core::string& name);
        void AdvanceContainer();
        bool IsExpired(uint64_t createdSecond) const;
        EventContainer* LoadNextContainer();
        void DropContainer(const core::string& name);
        uint32_t SecondsNow() const;
        uint64_t MillisecondsNow() const;
        uint64_t EventClockNow() const;

        // The job thread's own copy; Start hands a new one over under the lock.
        const DispatcherConfig* m_Config = nullptr;
        std::unique_ptr<DispatcherConfig> m_OwnConfig;
        std::unique_ptr<DispatcherConfig> m_PendingConfig;
        WebRequestRestHeaderMap m_PendingHeaders;
        bool m_ConfigPending = false;
        mutable std::mutex m_ConfigLock;
        IDataDispatcherListener* m_Listener = nullptr;
        core::string m_ArchivePath;
        core::string m_LiveContainerName;
        CloudJobQueue* m_JobQueue = nullptr;
        std::atomic<int32_t> m_Mode{kModeOff};
        int32_t m_Phase = 0;
        std::atomic<int32_t> m_StepState{kIdle};
        DispatchRequest m_Request;
        char* m_ReadBuffer = nullptr;
        size_t m_ReadBufferSize = 0;
        uint32_t m_BuildExpired = 0;
        uint32_t m_BuildUnreadable = 0;
        uint32_t m_LastSessionKey = 0;
        std::map<core::string, uint64_t, core::StringLess> m_Counters;
        std::atomic<uint64_t> m_RequestStartMs{0};
        bool m_StopNoticeGiven = false;
        uint32_t m_DispatchedSessionKey = 0;
        uint32_t m_ExpiredSinceReport = 0;
        std::atomic<uint32_t> m_RetryIndex{0};
        std::atomic<uint32_t> m_WaitStart{0};
        std::atomic<uint32_t> m_WaitLength{0};
        uint32_t m_ContinuousRequests = 0;
        uint32_t m_ShutdownAbortSeconds = 2;
        std::atomic<int32_t> m_Outcome{kNoOutcome};
        std::atomic<uint32_t> m_LastResponse{0};
        WebRequestRestClient m_Client;
        RestDownloader m_Sink;
        EventContainer* m_CurrentContainer = nullptr;
        EventContainer m_OwnContainer;
        std::vector<core::string> m_ArchivedNames;
        size_t m_ArchivedCursor = 0;
        std::deque<core::string> m_RecentNames;
        mutable std::mutex m_RecentLock;
        std::vector<core::string> m_RequestContainers;
        mutable std::mutex m_StatsLock;
        std::map<uint32_t, ResponseTimes> m_Responses;
        Clock m_Clock;
    };
}
