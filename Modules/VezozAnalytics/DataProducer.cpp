#include "Modules/VezozAnalytics/DataProducer.h"

#include <chrono>

#include "Modules/VezozAnalytics/RemoteSettings/CloudJobQueue.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/StringFormat.h"

QueuedEvent::QueuedEvent(const core::string& typeName_, const core::string& text_, uint32_t dispatchFlags_,
                         int32_t recordKind_, const core::string& url_)
    : typeName(typeName_), text(text_), url(url_), dispatchFlags(dispatchFlags_), recordKind(recordKind_)
{
}

void QueuedEvent::Release()
{
    if (m_RefCount.fetch_sub(1) == 1)
        delete this;
}

namespace
{
    struct AddEventJobData
    {
        DataProducer* producer;
        QueuedEvent* event;
    };

    uint32_t ProducerSecondsSinceStartup() { return (uint32_t)GetTimeSinceStartup(); }

    uint64_t ProducerEventClockMs()
    {
        return (uint64_t)std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

    // JSON string escaping for the statistics' member names.
    void AppendJsonName(core::string& out, const core::string& text)
    {
        out += '"';
        for (char c : text)
        {
            if (c == '"' || c == '\\')
            {
                out += '\\';
                out += c;
            }
            else if ((unsigned char)c < 0x20)
                out += FormatString("\\u%04x", (unsigned)(unsigned char)c);
            else
                out += c;
        }
        out += '"';
    }
}

DataProducer::DataProducer()
{
    m_Clock.secondsSinceStartup = &ProducerSecondsSinceStartup;
    m_Clock.eventClockMs = &ProducerEventClockMs;
}

uint32_t DataProducer::SecondsNow() const { return m_Clock.secondsSinceStartup(); }

uint64_t DataProducer::EventClockNow() const { return m_Clock.eventClockMs(); }

bool DataProducer::Initialize(const core::string& archiveDirectory, CloudJobQueue* jobQueue)
{
    if (m_State.load() != kNotInitialized)
        return false;
    m_JobQueue = jobQueue;
    m_CurrentSlot = kNoSlot;
    for (EventContainer& slot : m_Slots)
    {
        slot.Reset();
        slot.owner = this;
        slot.directory = archiveDirectory;
    }
    m_QueuedEvents.store(0);
    m_ClosedContainers.store(0);
    m_DroppedEvents.store(0);
    {
        std::lock_guard<std::mutex> lock(m_CountsMutex);
        m_EventNameCounts.clear();
    }
    m_State.store(kStopped);
    return true;
}

bool DataProducer::Start(const core::string& sessionHeader, uint32_t maxEventsPerContainer, uint32_t timeoutSeconds)
{
    const int32_t state = m_State.load();
    if (state == kNotInitialized)
        return false;
    if (state == kRunning)
        return true;
    {
        std::lock_guard<std::mutex> lock(m_HeaderMutex);
        m_SessionHeader = sessionHeader;
        m_HeaderChanged = true;
    }
    m_MaxEventsPerContainer.store(maxEventsPerContainer);
    m_ContainerTimeoutSeconds.store(timeoutSeconds);
    m_ArmedTimeout.store(0);
    m_FlushRequested.store(false);
    m_State.store(kRunning);
    ScheduleCloseCheck();
    return true;
}

bool DataProducer::Pause()
{
    int32_t expected = kRunning;
    return m_State.compare_exchange_strong(expected, kPaused);
}

bool DataProducer::Stop()
{
    int32_t state = m_State.load();
    while (state == kRunning || state == kPaused)
        if (m_State.compare_exchange_weak(state, kStopped))
        {
            ScheduleCloseCheck();
            return true;
        }
    return false;
}

bool DataProducer::Shutdown()
{
    if (m_State.exchange(kNotInitialized) == kNotInitialized)
        return false;
    ScheduleCloseCheck();
    return true;
}

void DataProducer::SetSessionHeader(const core::string& text)
{
    std::lock_guard<std::mutex> lock(m_HeaderMutex);
    m_SessionHeader = text;
    m_HeaderChanged = true;
}

bool DataProducer::QueueEvent(QueuedEvent* event)
{
    const int32_t state = m_State.load();
    if (event == nullptr ||
        (state != kRunning && state != kPaused && (event->dispatchFlags & QueuedEvent::kAcceptWhenStopped) == 0))
        return false;
    event->owner = this;
    event->Retain();
    AddEventJobData* data = new AddEventJobData{this, event};
    if (m_JobQueue == nullptr || !m_JobQueue->IsCreated())
    {
        // Nowhere to run: the reference taken goes back at once.
        delete data;
        event->Release();
        return true;
    }
    m_JobQueue->Schedule(&AddEventJob, data);
    return true;
}

void DataProducer::AddEventJob(void* userData)
{
    AddEventJobData* data = static_cast<AddEventJobData*>(userData);
    data->producer->AddEvent(*data->event);
    data->event->Release();
    delete data;
}

EventContainer* DataProducer::AcquireContainer()
{
    if (m_CurrentSlot != kNoSlot)
        return &m_Slots[m_CurrentSlot];
    for (int i = 0; i < 2; ++i)
        if (!m_Slots[i].inUse)
        {
            std::lock_guard<std::mutex> lock(m_HeaderMutex);
            EventContainer& slot = m_Slots[i];
            slot.inUse = true;
            slot.headerText = m_SessionHeader;
            slot.headerLine = m_SessionHeader;
            slot.headersChanged = true;
            m_HeaderChanged = false;
            m_CurrentSlot = i;
            return &slot;
        }
    return nullptr;
}

void DataProducer::AddEvent(QueuedEvent& event)
{
    core::string eventGroup;
    if (event.recordKind == 3)
        eventGroup = FormatString("%u|%s", 3u, event.url.c_str());
    else if (event.recordKind == 2)
        eventGroup = "2";

    EventContainer* container = nullptr;
    // Each pass either places the event or closes the container it could not
    // join; a fresh container always takes it, so this ends.
    for (int pass = 0; pass < 4; ++pass)
    {
        container = AcquireContainer();
        if (container == nullptr)
        {
            m_DroppedEvents.fetch_add(1);
            return;
        }
        const core::string& containerGroup = container->GetEffectiveGroup();
        if (!eventGroup.empty() || !containerGroup.empty())
        {
            if (!container->events.empty())
            {
                if (event.recordKind == 3 || eventGroup != containerGroup)
                {
                    CloseContainer();
                    container = nullptr;
                    continue;
                }
            }
            else
            {
                container->groupText = eventGroup;
                container->groupLine = eventGroup;
                container->headersChanged = true;
            }
        }
        bool headerChanged;
        {
            std::lock_guard<std::mutex> lock(m_HeaderMutex);
            headerChanged = m_HeaderChanged;
        }
        if (headerChanged)
        {
            CloseContainer();
            container = nullptr;
            continue;
        }
        break;
    }
    if (container == nullptr)
        return;

    m_QueuedEvents.fetch_add(1);
    {
        std::lock_guard<std::mutex> lock(m_CountsMutex);
        ++m_EventNameCounts[event.typeName];
    }
    const bool first = container->events.empty();
    container->AddEvent(event.text, event.dispatchFlags, event.sendText);
    container->MakeIdIfMissing(EventClockNow());
    if (container->GetEventCount() >= m_MaxEventsPerContainer.load() || (event.dispatchFlags & QueuedEvent::kCloseContainer) != 0)
    {
        CloseContainer();
        return;
    }
    if ((event.dispatchFlags & QueuedEvent::kSaveAtOnce) != 0)
    {
        container->Save();
        if (first && m_Listener != nullptr)
            m_Listener->OnContainerSavedEarly(*container);
    }
    uint32_t armed = m_ArmedTimeout.load();
    const uint32_t timeout = m_ContainerTimeoutSeconds.load();
    if (armed == 0 && timeout != 0)
    {
        m_TimerStart.store(SecondsNow());
        while (armed == 0 && !m_ArmedTimeout.compare_exchange_weak(armed, timeout))
        {
        }
        m_FlushRequested.store(false);
    }
}

void DataProducer::CloseContainer()
{
    m_ArmedTimeout.exchange(0);
    m_FlushRequested.store(false);
    if (m_CurrentSlot == kNoSlot)
        return;
    EventContainer& container = m_Slots[m_CurrentSlot];
    m_CurrentSlot = kNoSlot;
    m_ClosedContainers.fetch_add(1);
    if (container.dirty)
        container.Save();
    if (m_Listener != nullptr)
        m_Listener->OnContainerReady(container);
    if (!container.kept)
        container.Reset();
}

void DataProducer::CheckTimeout()
{
    const uint32_t armed = m_ArmedTimeout.load();
    if (armed == 0 || m_State.load() != kRunning)
        return;
    const int32_t elapsed = (int32_t)(SecondsNow() - m_TimerStart.load());
    if (elapsed < (int32_t)armed)
        return;
    uint32_t expected = armed;
    if (!m_ArmedTimeout.compare_exchange_strong(expected, 0))
        return;
    m_FlushRequested.store(true);
    ScheduleCloseCheck();
}

void DataProducer::ScheduleCloseCheck()
{
    if (m_JobQueue != nullptr)
        m_JobQueue->Schedule(&CloseCheckJob, this);
}

void DataProducer::CloseCheckJob(void* userData)
{
    DataProducer& producer = *static_cast<DataProducer*>(userData);
    const int32_t state = producer.m_State.load();
    if ((state != kRunning && state != kPaused) || producer.m_FlushRequested.load())
        producer.CloseContainer();
}

void DataProducer::ScheduleFlush()
{
    if (m_JobQueue != nullptr)
        m_JobQueue->Schedule(&FlushJob, this);
}

void DataProducer::FlushJob(void* userData) { static_cast<DataProducer*>(userData)->CloseContainer(); }

core::string DataProducer::WriteStatistics() const
{
    core::string out = FormatString("\"archived_recent_containers\":%llu,\"queued_events\":%llu,\"dropped_events\":%llu,"
                                    "\"queued_event_names\":{",
                                    (unsigned long long)m_ClosedContainers.load(), (unsigned long long)m_QueuedEvents.load(),
                                    (unsigned long long)m_DroppedEvents.load());
    std::lock_guard<std::mutex> lock(m_CountsMutex);
    bool firstName = true;
    for (const auto& entry : m_EventNameCounts)
    {
        if (!firstName)
            out += ',';
        firstName = false;
        AppendJsonName(out, entry.first);
        out += FormatString(":%llu", (unsigned long long)entry.second);
    }
    out += '}';
    return out;
}
