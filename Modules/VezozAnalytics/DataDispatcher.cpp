#include "Modules/VezozAnalytics/DataDispatcher.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "Modules/VezozAnalytics/CrashReportRecord.h"
#include "Modules/VezozAnalytics/DispatcherService.h"
#include "Modules/VezozAnalytics/RemoteSettings/CloudJobQueue.h"
#include "Modules/VezozWebRequest/Public/VezozWebRequest.h"
#include "Runtime/File/FileFunctions.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/SpookyHash.h"
#include "Runtime/Utilities/StringFormat.h"

namespace VezozEngine::Analytics
{
    namespace
    {
        uint64_t ContainerIdOf(const core::string& name)
        {
            uint64_t value = 0;
            for (size_t i = 0; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i)
                value = value * 10 + (uint64_t)(name[i] - '0');
            return value;
        }

        bool IsObjectText(const core::string& text) { return !text.empty() && text.front() == '{' && text.back() == '}'; }

        // Delivered: every answer below 500 but those that ask for a retry
        // (408 request time-out, 429 too many requests).
        bool IsDeliveredStatus(uint32_t status, bool transportError)
        {
            if (status == 408 || status == 429)
                return false;
            if (status >= 400 && status <= 499)
                return true;
            return status >= 1 && status <= 499 && !transportError;
        }

        const char* const kCounterNames[] = {
            "found_past_containers", "received_recent_containers", "dispatched_bytes", "min_dispatched_bytes",
            "max_dispatched_bytes",  "dispatched_events",          "min_dispatched_events", "max_dispatched_events",
            "dispatched_containers", "dispatched_sessions",        "max_retries",        "sessions",
            "containers",            "events",                     "bad_containers",     "expired_containers",
            "bad_events",            "dropped_bad_events",         "dropped_containers", "max_continuous_request",
            "continuous_limit_reached",
        };
        // The signed 64-bit members.
        bool IsByteCounter(const char* name) { return std::strstr(name, "_bytes") != nullptr; }
    }

    DataDispatcher::DataDispatcher() { m_Sink.SetListener(this); }

    DataDispatcher::~DataDispatcher() { m_Client.ReleaseRequest(); }

    uint32_t DataDispatcher::SecondsNow() const
    {
        return m_Clock.secondsSinceStartup ? m_Clock.secondsSinceStartup() : (uint32_t)GetTimeSinceStartup();
    }
    uint64_t DataDispatcher::MillisecondsNow() const
    {
        return m_Clock.millisecondsSinceStartup ? m_Clock.millisecondsSinceStartup() : (uint64_t)(GetTimeSinceStartup() * 1000.0);
    }
    uint64_t DataDispatcher::EventClockNow() const { return m_Clock.eventClockMs ? m_Clock.eventClockMs() : GetEventTimestampMs(); }

    void DataDispatcher::Reset()
    {
        m_Phase = 0;
        m_StepState.store(kIdle);
        m_ShutdownAbortSeconds = 2;
        m_StopNoticeGiven = false;
        m_RequestStartMs.store(0);
        {
            std::lock_guard<std::mutex> lock(m_StatsLock);
            m_Counters.clear();
        }
        m_WaitStart.store(0);
        m_WaitLength.store(0);
        m_RetryIndex = 0;
        m_ContinuousRequests = 0;
        m_ExpiredSinceReport = 0;
        m_ArchivedNames.clear();
        m_ArchivedCursor = 0;
        {
            std::lock_guard<std::mutex> lock(m_RecentLock);
            m_RecentNames.clear();
            m_LiveContainerName.clear();
        }
        m_RequestContainers.clear();
        m_OwnContainer.Reset();
        m_Request = DispatchRequest();
        if (m_CurrentContainer != nullptr)
            m_CurrentContainer->Reset();
        m_CurrentContainer = nullptr;
        m_Outcome.store(kNoOutcome);
    }

    bool DataDispatcher::Initialize(const core::string& archivePath, char* readBuffer, size_t readBufferSize, CloudJobQueue* jobQueue)
    {
        if (m_Mode.load() != kModeOff)
            return false;
        m_ReadBuffer = readBuffer;
        m_ReadBufferSize = readBufferSize;
        m_JobQueue = jobQueue;
        Reset();
        m_ArchivePath = archivePath;
        m_OwnContainer.directory = archivePath;
        m_Client.SetDownloader(&m_Sink);
        m_Mode.store(kModePaused);
        return true;
    }

    bool DataDispatcher::Start(const DispatcherConfig* config, const WebRequestRestHeaderMap& headers)
    {
        const int32_t mode = m_Mode.load();
        if (mode == kModeOff)
            return false;
        if (mode == kModeRunning)
            return true;
        if (config != nullptr)
        {
            std::lock_guard<std::mutex> lock(m_ConfigLock);
            m_PendingConfig.reset(new DispatcherConfig(*config));
            m_PendingHeaders = headers;
            m_ConfigPending = true;
        }
        m_Mode.store(kModeRunning);
        ScheduleStep();
        return true;
    }

    bool DataDispatcher::Pause()
    {
        int32_t expected = kModeRunning;
        if (!m_Mode.compare_exchange_strong(expected, kModePaused))
            return false;
        ScheduleStep();
        return true;
    }

    bool DataDispatcher::Shutdown()
    {
        if (m_Mode.exchange(kModeOff) == kModeOff)
            return false;
        ScheduleStep();
        const auto begin = std::chrono::steady_clock::now();
        auto lastAbort = begin;
        while (m_StepState.load() != kStopped)
        {
            const auto now = std::chrono::steady_clock::now();
            // Never hang the exit: past the deadline the dispatcher is left
            // as it is and its containers stay for the next run.
            if (now - begin >= std::chrono::milliseconds(kShutdownDeadlineMs))
                break;
            if (m_StepState.load() == kRequestSent && now - lastAbort > std::chrono::seconds(m_ShutdownAbortSeconds))
            {
                // The client belongs to the job thread: the abort runs there.
                if (m_JobQueue != nullptr)
                    m_JobQueue->Schedule(&AbortJob, this);
                lastAbort = now;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    void DataDispatcher::AdoptPendingConfig()
    {
        std::lock_guard<std::mutex> lock(m_ConfigLock);
        if (!m_ConfigPending)
            return;
        m_ConfigPending = false;
        m_OwnConfig = std::move(m_PendingConfig);
        m_Config = m_OwnConfig.get();
        for (const auto& header : m_PendingHeaders.GetEntries())
            m_Client.SetHeader(header.first, header.second);
    }

    void DataDispatcher::RestartRetryWait()
    {
        m_RetryIndex = 0;
        if (m_WaitLength.load() != 0)
        {
            uint32_t first = 60;
            std::lock_guard<std::mutex> lock(m_ConfigLock);
            const DispatcherConfig* config = m_ConfigPending ? m_PendingConfig.get() : m_OwnConfig.get();
            if (config != nullptr && !config->retryWaits.empty() && config->retryWaits[0] > 0)
                first = (uint32_t)config->retryWaits[0];
            m_WaitStart.store(SecondsNow());
            m_WaitLength.store(first);
        }
    }

    void DataDispatcher::CheckRetryTimer()
    {
        const uint32_t length = m_WaitLength.load();
        if (length == 0 || m_Mode.load() != kModeRunning)
            return;
        if (SecondsNow() - m_WaitStart.load() < length)
            return;
        uint32_t expected = length;
        if (m_WaitLength.compare_exchange_strong(expected, 0))
            ScheduleStep();
    }

    void DataDispatcher::ScheduleStep()
    {
        if (m_JobQueue != nullptr)
            m_JobQueue->Schedule(&StepJob, this);
    }

    void DataDispatcher::StepJob(void* self) { static_cast<DataDispatcher*>(self)->Step(); }

    void DataDispatcher::AbortJob(void* self)
    {
        DataDispatcher& dispatcher = *static_cast<DataDispatcher*>(self);
        if (dispatcher.m_StepState.load() != kRequestSent)
            return;
        // Released, the request reports nothing more: the failure is noted here.
        dispatcher.m_Client.Abort();
        int32_t none = kNoOutcome;
        dispatcher.m_Outcome.compare_exchange_strong(none, kFailure);
        dispatcher.Step();
    }

    void DataDispatcher::Step()
    {
        AdoptPendingConfig();
        const int32_t state = m_StepState.load();
        const int32_t mode = m_Mode.load();
        int32_t result = state;
        if (state == kWaiting)
        {
            if (mode == kModeOff && m_Phase != 2)
                result = kNothingToDo;
            else if (m_WaitLength.load() != 0 && mode == kModeRunning)
                result = kWaiting;
            else
                result = ResumeAfterWait();
        }
        else if (state == kRequestSent)
        {
            const int32_t outcome = m_Outcome.load();
            if (outcome == kFailure)
            {
                if (mode == kModeOff)
                    result = kNothingToDo;
                else if (mode == kModeRunning)
                {
                    m_Outcome.store(kNoOutcome);
                    BeginRetryWait();
                    result = kWaiting;
                }
                else
                    result = kRequestSent;
            }
            else if (outcome == kSuccess)
            {
                CommitSuccess();
                result = (mode != kModeOff || m_Phase == 2) ? BuildAndSend(0) : kNothingToDo;
            }
        }
        else if (state == kIdle)
            result = BuildAndSend(0);
        else
            return;
        m_StepState.store(result);
        if (m_Mode.load() == kModeOff && (result == kIdle || result == kNothingToDo))
        {
            if (m_Phase != 0 && !m_StopNoticeGiven && m_Listener != nullptr)
            {
                m_StopNoticeGiven = true;
                if (m_Listener->OnDispatcherShutdownNotice() && m_StepState.load() != kNothingToDo)
                {
                    // The final statistics are on their way: one more round.
                    ScheduleStep();
                    return;
                }
            }
            m_Client.Abort();
            m_StepState.store(kStopped);
        }
    }

    int32_t DataDispatcher::BuildAndSend(uint32_t expired)
    {
        if (m_Config == nullptr)
            return kIdle;
        const uint32_t maxEvents = m_Config->maxEventsInGroup == 0 ? 1 : m_Config->maxEventsInGroup;
        const uint32_t maxBytes = m_Config->maxKilobytesInGroup * 1024u;
        m_BuildExpired = expired;
        m_BuildUnreadable = 0;
        core::string events;
        core::string header;
        CollectEvents(maxEvents, maxBytes, events, header);
        m_ExpiredSinceReport += m_BuildExpired;
        {
            std::lock_guard<std::mutex> lock(m_StatsLock);
            m_Counters["expired_containers"] += m_BuildExpired;
            m_Counters["bad_containers"] += m_BuildUnreadable;
            m_Counters["bad_events"] += m_Request.badEventCount;
            if (m_Request.eventCount != 0)
                m_Counters["events"] += m_Request.eventCount;
        }
        if (m_Request.eventCount == 0)
        {
            m_ContinuousRequests = 0;
            return kIdle;
        }
        core::string& body = m_Request.body;
        if (m_Request.format == 3)
            body = events;
        else if (m_Request.format == 1)
        {
            body = "{";
            if (!header.empty())
                body += "\"" + m_Config->headerKey + "\":" + header;
            if (!events.empty())
            {
                if (!header.empty())
                    body += ",";
                body += "\"" + m_Config->eventsKey + "\":" + events;
            }
            body += "}";
        }
        else
        {
            body.clear();
            if (!header.empty())
                body = "{\"" + m_Config->commonKey + "\":" + header + "}\n";
            body += events;
        }
        ++m_ContinuousRequests;
        SetRequestHeaders();
        m_ExpiredSinceReport = 0;
        if (m_Mode.load() != kModeOff && m_Config->maxContinuousRequests != 0 && m_Config->continuousPauseSeconds != 0 &&
            m_ContinuousRequests > m_Config->maxContinuousRequests)
        {
            {
                std::lock_guard<std::mutex> lock(m_StatsLock);
                ++m_Counters["continuous_limit_reached"];
            }
            m_ContinuousRequests = 1;
            m_WaitStart.store(SecondsNow());
            m_WaitLength.store(m_Config->continuousPauseSeconds);
            return kWaiting;
        }
        return SendRequest();
    }

    void DataDispatcher::CollectEvents(uint32_t maxEvents, uint32_t maxBytes, core::string& events, core::string& header)
    {
        m_Request = DispatchRequest();
        uint32_t allowed = maxEvents;
        uint32_t bytes = 0;
        core::string firstGroup;
        bool haveFirst = false;
        while (m_Request.stopReason == 0)
        {
            if (m_CurrentContainer == nullptr)
                m_CurrentContainer = LoadNextContainer();
            if (allowed == 0)
                m_Request.stopReason = 3;
            else if (m_Request.eventCount != 0 && m_Request.format == 3)
                m_Request.stopReason = 4;
            else if (maxBytes != 0 && bytes >= maxBytes)
                m_Request.stopReason = 5;
            else if (m_CurrentContainer == nullptr)
                m_Request.stopReason = 6;
            if (m_Request.stopReason != 0)
                break;
            EventContainer& container = *m_CurrentContainer;
            const uint32_t key = container.GetSessionKey();
            if (key != m_LastSessionKey)
            {
                m_LastSessionKey = key;
                std::lock_guard<std::mutex> lock(m_StatsLock);
                ++m_Counters["sessions"];
            }
            if (m_Request.eventCount != 0 && key != m_Request.sessionKey)
            {
                m_Request.stopReason = 7;
                break;
            }
            const core::string& group = container.GetEffectiveGroup();
            if (!haveFirst)
            {
                haveFirst = true;
                firstGroup = group;
                m_Request.sessionKey = key;
                header = container.GetEffectiveHeader();
                // The group text names the body format only. A URL it might
                // carry is not followed: the archive is outside input.
                const uint64_t format = ContainerIdOf(group);
                m_Request.format = (!group.empty() && group[0] >= '0' && group[0] <= '9' && format <= 3)
                                       ? (int32_t)format
                                       : (int32_t)m_Config->defaultFormat;
            }
            else if (group != firstGroup)
            {
                m_Request.stopReason = 8;
                break;
            }
            const size_t total = container.GetEventCount();
            const size_t start = std::min<size_t>((size_t)container.dispatchedPosition, total);
            const size_t count = std::min<size_t>(allowed, total - start);
            uint32_t appended = 0;
            uint32_t bad = 0;
            uint32_t appendedBytes = 0;
            if (m_Request.format == 3)
            {
                if (count > 0)
                {
                    events = container.GetSendText(start);
                    appended = 1;
                    appendedBytes = (uint32_t)events.size();
                }
            }
            else
                appended = AppendEvents(container, start, count, m_Request.format, maxBytes == 0 ? 0 : maxBytes - bytes,
                                        m_Request.eventCount != 0, events, bad, appendedBytes);
            const size_t consumed = appended + bad;
            m_Request.eventCount += appended;
            m_Request.badEventCount += bad;
            m_Request.lastContainerName = container.name;
            if (start + consumed < total)
            {
                container.inUse = true;
                container.kept = true;
                container.dispatchedPosition = start + consumed;
                if (consumed == 0)
                    m_Request.stopReason = 9;
            }
            else
            {
                m_RequestContainers.push_back(container.name);
                container.Reset();
                m_CurrentContainer = nullptr;
                AdvanceContainer();
            }
            allowed -= std::min<uint32_t>(allowed, appended);
            bytes += appendedBytes;
        }
        // Record kind 3 and every other format go to the policy's URLs.
        m_Request.url = m_Request.format == 1 ? m_Config->formatOneUrl : m_Config->otherFormatUrl;
    }

    uint32_t DataDispatcher::AppendEvents(EventContainer& container, size_t start, size_t count, int32_t format,
                                          uint32_t remainingBytes, bool bodyHasEvents, core::string& events, uint32_t& bad,
                                          uint32_t& bytes)
    {
        uint32_t appended = 0;
        for (size_t i = start; i < start + count; ++i)
        {
            const core::string& text = container.GetSendText(i);
            if (!IsObjectText(text))
            {
                ++bad;
                continue;
            }
            const bool separator = bodyHasEvents || appended != 0;
            if (separator && remainingBytes != 0 && bytes + text.size() >= remainingBytes)
                break;
            if (format == 1)
            {
                if (separator)
                {
                    events += ",";
                    ++bytes;
                }
                events += text;
                bytes += (uint32_t)text.size();
            }
            else
            {
                events += text;
                events += "\n";
                bytes += (uint32_t)text.size() + 1;
            }
            ++appended;
        }
        return appended;
    }

    void DataDispatcher::SetRequestHeaders()
    {
        m_Client.SetUrl(m_Request.url);
        m_Client.SetHeader("Accept", "*/*");
        m_Client.SetHeader("Content-Type", "application/json");
        m_Client.SetHeader("event_count", FormatString("%u", m_Request.eventCount));
        m_Client.SetBody(m_Request.body.data(), m_Request.body.size());
        uint64_t halves[2] = {0, 0};
        SpookyHash::Hash128(m_Request.body.data(), m_Request.body.size(), &halves[0], &halves[1]);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(halves);
        core::string id;
        for (int i = 0; i < 16; ++i)
            id += FormatString("%02x", (unsigned)bytes[i]);
        m_Client.SetHeader("data_block_id", id);
        m_Client.SetHeader("expired_session_dropped", FormatString("%u", m_ExpiredSinceReport));
    }

    int32_t DataDispatcher::SendRequest()
    {
        ++m_Request.attempt;
        m_Client.SetHeader("data_retry_count", FormatString("%u", m_Request.attempt));
        m_Client.SetHeader("continuous_request", FormatString("%u", m_ContinuousRequests));
        m_Client.SetHeader("request_ts", FormatString("%llu", (unsigned long long)EventClockNow()));
        m_RequestStartMs.store(MillisecondsNow());
        {
            std::lock_guard<std::mutex> lock(m_StatsLock);
            uint64_t& most = m_Counters["max_continuous_request"];
            most = std::max<uint64_t>(most, m_ContinuousRequests);
        }
        if (m_Listener != nullptr)
            m_Listener->OnDispatcherRequestSending(m_Request.body, m_Request.url, m_Request.attempt);
        m_Outcome.store(kNoOutcome);
        m_Sink.Reset();
        // The state is "sent" before the answer can arrive.
        m_StepState.store(kRequestSent);
        if (m_Client.Post())
            m_Sink.Failed();
        return kRequestSent;
    }

    void DataDispatcher::OnRestDownloaderCompleted(RestDownloader& downloader)
    {
        const uint32_t status = m_Client.GetResponseCode();
        const uint64_t elapsed = MillisecondsNow() - m_RequestStartMs.load();
        m_LastResponse.store(status);
        {
            std::lock_guard<std::mutex> lock(m_StatsLock);
            ResponseTimes& times = m_Responses[status];
            ++times.count;
            times.longest = std::max<uint32_t>(times.longest, (uint32_t)elapsed);
            if (times.shortest == 0 || (elapsed != 0 && elapsed < times.shortest))
                times.shortest = (uint32_t)elapsed;
        }
        // The listener first: once the outcome is set, the job thread may
        // build the next body into the request.
        if (m_Listener != nullptr)
            m_Listener->OnDispatcherResponse(m_Request.body, m_Request.url, m_Request.attempt, status);
        m_Outcome.store(IsDeliveredStatus(status, downloader.IsError()) ? kSuccess : kFailure);
        ScheduleStep();
    }

    void DataDispatcher::CommitSuccess()
    {
        {
            std::lock_guard<std::mutex> lock(m_StatsLock);
            auto follow = [&](const char* total, const char* least, const char* most, uint64_t value) {
                m_Counters[total] += value;
                uint64_t& low = m_Counters[least];
                if (value != 0 && (low == 0 || value < low))
                    low = value;
                uint64_t& high = m_Counters[most];
                high = std::max(high, value);
            };
            follow("dispatched_events", "min_dispatched_events", "max_dispatched_events", m_Request.eventCount);
            follow("dispatched_bytes", "min_dispatched_bytes", "max_dispatched_bytes", m_Request.body.size());
            m_Counters["dropped_bad_events"] += m_Request.badEventCount;
            m_Counters["dispatched_containers"] += m_RequestContainers.size();
            if (m_Request.sessionKey != m_DispatchedSessionKey)
            {
                m_DispatchedSessionKey = m_Request.sessionKey;
                ++m_Counters["dispatched_sessions"];
            }
            uint64_t& retries = m_Counters["max_retries"];
            retries = std::max<uint64_t>(retries, m_Request.attempt);
        }
        if (m_CurrentContainer != nullptr && m_CurrentContainer->dispatchedPosition != 0)
            m_CurrentContainer->WriteDispatchedPosition();
        for (const core::string& name : m_RequestContainers)
            DropContainer(name);
        m_RequestContainers.clear();
        m_WaitLength.store(0);
        m_RetryIndex = 0;
        m_Outcome.store(kNoOutcome);
    }

    void DataDispatcher::BeginRetryWait()
    {
        uint32_t wait = 60;
        if (m_Config != nullptr && !m_Config->retryWaits.empty())
        {
            const int32_t entry = m_Config->retryWaits[std::min<size_t>(m_RetryIndex.load(), m_Config->retryWaits.size() - 1)];
            if (entry > 0)
                wait = (uint32_t)entry;
            if (m_RetryIndex + 1 < m_Config->retryWaits.size())
                ++m_RetryIndex;
        }
        m_WaitStart.store(SecondsNow());
        m_WaitLength.store(wait);
    }

    int32_t DataDispatcher::ResumeAfterWait()
    {
        const uint64_t created = ContainerIdOf(m_Request.lastContainerName) / 100000u;
        if (!IsExpired(created))
            return SendRequest();
        if (m_CurrentContainer != nullptr)
        {
            m_CurrentContainer->Reset();
            m_CurrentContainer = nullptr;
        }
        const uint32_t expired = (uint32_t)m_RequestContainers.size();
        for (const core::string& name : m_RequestContainers)
            DropContainer(name);
        m_RequestContainers.clear();
        return BuildAndSend(expired);
    }

    bool DataDispatcher::IsExpired(uint64_t createdSecond) const
    {
        const uint64_t now = EventClockNow() / 1000;
        const uint64_t expiry = m_Config != nullptr ? m_Config->archiveExpirySeconds : 0;
        return createdSecond >= 1 && createdSecond <= now && expiry != 0 && now - createdSecond >= expiry;
    }

    bool DataDispatcher::NextContainerName(core::string& name)
    {
        if (m_Phase == 0)
        {
            m_Phase = 1;
            FolderContentsSet entries;
            GetFolderContentsAtPath(m_ArchivePath, 0, entries, kFolderContentsRelativeToBase, m_ArchivePath);
            m_ArchivedNames.clear();
            for (const core::string& entry : entries)
            {
                const size_t slash = entry.rfind('/');
                m_ArchivedNames.push_back(slash == core::string::npos ? entry : entry.substr(slash + 1));
            }
            std::stable_sort(m_ArchivedNames.begin(), m_ArchivedNames.end(),
                             [](const core::string& a, const core::string& b) { return ContainerIdOf(a) < ContainerIdOf(b); });
            m_ArchivedNames.erase(std::unique(m_ArchivedNames.begin(), m_ArchivedNames.end(),
                                              [](const core::string& a, const core::string& b) {
                                                  return ContainerIdOf(a) == ContainerIdOf(b);
                                              }),
                                  m_ArchivedNames.end());
            {
                std::lock_guard<std::mutex> lock(m_StatsLock);
                m_Counters["found_past_containers"] = m_ArchivedNames.size();
            }
            m_ArchivedCursor = 0;
        }
        if (m_Phase == 1)
        {
            core::string live;
            {
                std::lock_guard<std::mutex> lock(m_RecentLock);
                live = m_LiveContainerName;
            }
            if (m_ArchivedCursor < m_ArchivedNames.size() && m_ArchivedNames[m_ArchivedCursor] != live)
            {
                name = m_ArchivedNames[m_ArchivedCursor];
                return true;
            }
            m_ArchivedNames.clear();
            m_ArchivedCursor = 0;
            m_Phase = 2;
            // The containers closed so far were listed by the scan already.
            std::lock_guard<std::mutex> lock(m_RecentLock);
            m_RecentNames.clear();
        }
        std::lock_guard<std::mutex> lock(m_RecentLock);
        if (m_RecentNames.empty())
            return false;
        name = m_RecentNames.front();
        return true;
    }

    void DataDispatcher::AdvanceContainer()
    {
        {
            std::lock_guard<std::mutex> lock(m_StatsLock);
            ++m_Counters["containers"];
        }
        if (m_Phase == 1)
        {
            if (++m_ArchivedCursor >= m_ArchivedNames.size())
            {
                m_ArchivedNames.clear();
                m_ArchivedCursor = 0;
                m_Phase = 2;
                std::lock_guard<std::mutex> lock(m_RecentLock);
                m_RecentNames.clear();
            }
        }
        else if (m_Phase == 2)
        {
            std::lock_guard<std::mutex> lock(m_RecentLock);
            if (!m_RecentNames.empty())
                m_RecentNames.pop_front();
        }
    }

    void DataDispatcher::DropContainer(const core::string& name)
    {
        const core::string path = m_ArchivePath + "/" + name;
        if (name.empty() || name == "." || name == ".." || name.find('/') != core::string::npos)
            return;
        WriteBytesToFile("", 0, path + "/d");
        DeleteFileOrDirectory(path.c_str(), true);
    }

    EventContainer* DataDispatcher::LoadNextContainer()
    {
        core::string name;
        while (NextContainerName(name))
        {
            m_OwnContainer.Reset();
            m_OwnContainer.directory = m_ArchivePath;
            const core::string path = m_ArchivePath + "/" + name;
            if (IsExpired(ContainerIdOf(name) / 100000u))
                ++m_BuildExpired;
            else if (IsFileCreated(path + "/d"))
            {
                std::lock_guard<std::mutex> lock(m_StatsLock);
                ++m_Counters["dropped_containers"];
            }
            else if (m_OwnContainer.Load(name, m_ReadBuffer, m_ReadBufferSize))
                return &m_OwnContainer;
            else
                ++m_BuildUnreadable;
            DropContainer(name);
            AdvanceContainer();
        }
        return nullptr;
    }

    void DataDispatcher::OnContainerSavedEarly(EventContainer& container)
    {
        std::lock_guard<std::mutex> lock(m_RecentLock);
        m_LiveContainerName = container.name;
    }

    void DataDispatcher::OnContainerReady(EventContainer& container)
    {
        AdoptPendingConfig();
        if (m_Listener != nullptr)
            m_Listener->OnDispatcherContainerReady(container);
        bool only;
        {
            std::lock_guard<std::mutex> lock(m_RecentLock);
            m_LiveContainerName.clear();
            m_RecentNames.push_back(container.name);
            only = m_RecentNames.size() == 1;
        }
        {
            std::lock_guard<std::mutex> lock(m_StatsLock);
            ++m_Counters["received_recent_containers"];
        }
        // Sent at once from memory when nothing else is in hand: what the
        // archive may not keep (receipts) goes only this way.
        if (m_Phase == 2 && m_StepState.load() == kIdle && only && m_Mode.load() != kModeOff && m_CurrentContainer == nullptr)
        {
            m_CurrentContainer = &container;
            container.kept = true;
            m_StepState.store(BuildAndSend(0));
        }
    }

    core::string DataDispatcher::WriteStatistics() const
    {
        std::lock_guard<std::mutex> lock(m_StatsLock);
        core::string out;
        auto counter = [&](const char* name) {
            const auto found = m_Counters.find(name);
            const uint64_t value = found == m_Counters.end() ? 0 : found->second;
            if (!out.empty())
                out += ",";
            out += IsByteCounter(name) ? FormatString("\"%s\":%lld", name, (long long)value)
                                       : FormatString("\"%s\":%u", name, (unsigned)value);
        };
        for (const char* name : kCounterNames)
            counter(name);
        auto map = [&](const char* name, uint32_t ResponseTimes::*field) {
            out += FormatString(",\"%s\":{", name);
            bool first = true;
            for (const auto& entry : m_Responses)
            {
                out += FormatString("%s\"%u\":%u", first ? "" : ",", entry.first, entry.second.*field);
                first = false;
            }
            out += "}";
        };
        map("response", &ResponseTimes::count);
        map("min_response_in_ms", &ResponseTimes::shortest);
        map("max_response_in_ms", &ResponseTimes::longest);
        out += FormatString(",\"last_response\":%u", m_LastResponse.load());
        return out;
    }
}
