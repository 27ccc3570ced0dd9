#pragma once

// The analytics event queue: events are packed into one of two container
// slots on the cloud job thread; a container closes when full, when an event
// asks for it, when its time-out expires or when the queue flushes or stops,
// and each closed container is saved to the archive and handed to the
// dispatcher.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

#include "Modules/VezozAnalytics/EventContainer.h"
#include "Runtime/Utilities/CoreString.h"

class CloudJobQueue;
class DataProducer;

// One serialized event, shared by reference count.
class QueuedEvent
{
public:
    enum DispatchFlags : uint32_t
    {
        kCloseContainer = 1,
        kSaveAtOnce = 2,
        kAcceptWhenStopped = 4,
    };

    QueuedEvent(const core::string& typeName, const core::string& text, uint32_t dispatchFlags = 0,
                int32_t recordKind = 0, const core::string& url = core::string());

    void Retain() { m_RefCount.fetch_add(1); }
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(); }

    core::string typeName;
    core::string text;
    // Posted in place of text while the event is in memory; the archive
    // keeps only text (receipts never reach the disk).
    core::string sendText;
    // Where a record of kind 3 goes.
    core::string url;
    uint32_t dispatchFlags;
    DataProducer* owner = nullptr;
    // 0 or 1: the configured body format; 2: format 2; 3: format 3.
    int32_t recordKind;

private:
    ~QueuedEvent() = default;
    std::atomic<int32_t> m_RefCount{1};
};

class IDataProducerListener
{
public:
    virtual void OnContainerSavedEarly(EventContainer& container) = 0;
    virtual void OnContainerReady(EventContainer& container) = 0;
    virtual ~IDataProducerListener() = default;
};

class DataProducer
{
public:
    enum State : int32_t
    {
        kNotInitialized = 0,
        kRunning = 1,
        kPaused = 2,
        kStopped = 3,
    };
    static constexpr int kNoSlot = 2;

    // The clocks the queue reads: whole seconds since start-up and the event
    // clock in milliseconds since 1970 (tests give their own).
    struct Clock
    {
        uint32_t (*secondsSinceStartup)() = nullptr;
        uint64_t (*eventClockMs)() = nullptr;
    };

    DataProducer();

    bool Initialize(const core::string& archiveDirectory, CloudJobQueue* jobQueue);
    bool Start(const core::string& sessionHeader, uint32_t maxEventsPerContainer, uint32_t timeoutSeconds);
    bool Pause();
    bool Stop();
    bool Shutdown();
    void SetSessionHeader(const core::string& text);
    bool QueueEvent(QueuedEvent* event);
    // Main thread, once a frame.
    void CheckTimeout();
    // Closes the current container whatever its state (a job).
    void ScheduleFlush();
    // "archived_recent_containers", "queued_events", "dropped_events" and
    // "queued_event_names" as members of a JSON object's text.
    core::string WriteStatistics() const;

    void SetListener(IDataProducerListener* listener) { m_Listener = listener; }
    void SetClock(const Clock& clock) { m_Clock = clock; }
    int32_t GetState() const { return m_State.load(); }
    uint32_t GetArmedTimeout() const { return m_ArmedTimeout.load(); }
    uint64_t GetQueuedEvents() const { return m_QueuedEvents.load(); }
    uint64_t GetClosedContainers() const { return m_ClosedContainers.load(); }
    // Events a full pair of slots had no room for.
    uint64_t GetDroppedEvents() const { return m_DroppedEvents.load(); }
    EventContainer& GetSlot(int index) { return m_Slots[index]; }

private:
    static void AddEventJob(void* userData);
    static void CloseCheckJob(void* userData);
    static void FlushJob(void* userData);
    void AddEvent(QueuedEvent& event);
    EventContainer* AcquireContainer();
    void CloseContainer();
    void ScheduleCloseCheck();
    uint32_t SecondsNow() const;
    uint64_t EventClockNow() const;

    std::atomic<int32_t> m_State{kNotInitialized};
    // Set by Start on the main thread, read by the jobs.
    std::atomic<uint32_t> m_MaxEventsPerContainer{300};
    std::atomic<uint32_t> m_ContainerTimeoutSeconds{300};
    bool m_HeaderChanged = false;
    core::string m_SessionHeader;
    mutable std::mutex m_HeaderMutex;
    CloudJobQueue* m_JobQueue = nullptr;
    IDataProducerListener* m_Listener = nullptr;
    EventContainer m_Slots[2];
    int32_t m_CurrentSlot = kNoSlot;
    std::atomic<uint32_t> m_ArmedTimeout{0};
    std::atomic<bool> m_FlushRequested{false};
    std::atomic<uint32_t> m_TimerStart{0};
    std::atomic<uint64_t> m_QueuedEvents{0};
    std::atomic<uint64_t> m_ClosedContainers{0};
    std::atomic<uint64_t> m_DroppedEvents{0};
    std::map<core::string, uint64_t, core::StringLess> m_EventNameCounts;
    mutable std::mutex m_CountsMutex;
    Clock m_Clock;
};
