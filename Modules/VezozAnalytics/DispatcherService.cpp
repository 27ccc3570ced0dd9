/*
 * Binds an event producer, a dispatcher and a job queue into one service that works inside a
 * single folder. Events enter through the producer, which has the dispatcher as its listener; the
 * dispatcher reports back here, and those reports are forwarded to the one registered listener. A
 * configuration download runs beside this with its own lock, and small file reads and writes share
 * another. The kind and root path must be set before Initialize, which builds the folder paths
 * from them. The atomic m_Initialized gates queueing, downloads and file access, and Shutdown
 * clears it before taking anything down.
 */
#include "Modules/VezozAnalytics/DispatcherService.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Modules/VezozAnalytics/Public/Events/AnalyticsEvents.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileFunctions.h"
#include "Runtime/File/PlayerData.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    constexpr size_t kDispatcherReadBufferSize = 2048;
    // The stored files the core reads are small; a larger one is not read.
    constexpr uint64_t kLargestServiceFile = 4u << 20;

    const char* ServiceKindName(int32_t kind)
    {
        switch (kind)
        {
            case DispatcherService::kAnalytics: return "Analytics";
            case DispatcherService::kEditor: return "Editor";
            default: return "UnknownType";
        }
    }

    // Seconds since startup cut to whole milliseconds, so 1.2345 s gives 1234. Only differences
    // between two readings are used.
    uint64_t DispatcherNowMs() { return static_cast<uint64_t>(GetTimeSinceStartup() * 1000.0); }

    // Allocated by ReadFileAsync and deleted by ReadFileJob, which owns it once it is scheduled.
    struct ReadFileRequest
    {
        DispatcherService* service;
        core::string fileName;
    };

    // A file name below the service folder: one plain component.
    bool IsPlainFileName(const core::string& name) { return DispatcherService::IsSafeInstanceId(name); }
}

DispatcherService::DispatcherService() = default;

DispatcherService::~DispatcherService() { Shutdown(); }

bool DispatcherService::IsSafeInstanceId(const core::string& id)
{
    // Only the whole names "." and ".." are refused; a name such as "a..b" passes, since it cannot
    // climb out of a folder without a separator.
    if (id.empty() || id == "." || id == "..")
        return false;
    // The cast to unsigned matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise
    // be negative and count as a control character.
    for (char c : id)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

// The name becomes the last component of the base path, so a change after Initialize does not move
// the folder.
void DispatcherService::SetServiceKind(int32_t kind)
{
    m_Kind = kind;
    m_KindName = ServiceKindName(kind);
}

bool DispatcherService::DeleteBelowServiceRoot(const core::string& path)
{
    // The paths are built from checked components; this keeps any deletion
    // inside "<root>/Vezoz/" even so.
    const core::string prefix = m_ServiceRoot + "/";
    // The prefix ends in a slash, so a sibling such as "/data/VezozOther" does not match
    // "/data/Vezoz/". The size test refuses the service root itself, and an empty root refuses
    // everything.
    if (m_ServiceRoot.empty() || path.size() <= prefix.size() || std::strncmp(path.c_str(), prefix.c_str(), prefix.size()) != 0 ||
        path.find("/../") != core::string::npos)
        return false;
    return DeleteFileOrDirectory(path.c_str(), true);
}

// Builds the folders first, then the queue and buffer, then the two workers that are handed them.
// With root "/data", id "abc" and the analytics kind, the base path is "/data/Vezoz/abc/Analytics"
// and the archive lies in "ArchivedEvents" below it.
bool DispatcherService::Initialize(const core::string& instanceId, int32_t pathFlags)
{
    if (IsInitialized() || !IsSafeInstanceId(instanceId))
        return false;
    m_InstanceId = instanceId;
    core::string root = m_RootPath;
    if (root.empty())
        root = GetPersistentDataPath();
    if (root.empty())
        root = GetTemporaryCachePath();
    m_ServiceRoot = FormatString("%s%c%s", root.c_str(), '/', "Vezoz");
    m_BasePath = FormatString("%s%c%s%c%s%c%s", root.c_str(), '/', "Vezoz", '/', instanceId.c_str(), '/', m_KindName.c_str());
    // Clearing the service folder takes the archive with it, as the archive lies inside. Both
    // deletions come before the folder is created again below.
    if ((pathFlags & kClearServiceFolder) != 0)
        DeleteBelowServiceRoot(m_BasePath);
    m_ArchivePath = m_BasePath + "/ArchivedEvents";
    if ((pathFlags & kClearArchive) != 0)
        DeleteBelowServiceRoot(m_ArchivePath);
    if (!IsDirectoryCreated(m_ArchivePath))
        CreateDirectoryRecursive(m_ArchivePath);
    m_JobQueue.Create();
    m_ReadBuffer = static_cast<char*>(std::malloc(kDispatcherReadBufferSize));
    m_Producer.Initialize(m_ArchivePath, &m_JobQueue);
    m_Dispatcher.Initialize(m_ArchivePath, m_ReadBuffer, kDispatcherReadBufferSize, &m_JobQueue);
    // The listeners chain producer to dispatcher to this service, so both links must exist before
    // any event is accepted.
    m_Dispatcher.SetListener(this);
    m_Producer.SetListener(&m_Dispatcher);
    // Set last, so a call that passes the IsInitialized check finds the paths, queue and workers
    // already set up.
    m_Initialized.store(1);
    return true;
}

bool DispatcherService::Shutdown()
{
    // The exchange lets only one caller do the teardown; a second call, such as the one from the
    // destructor, returns false and touches nothing.
    if (m_Initialized.exchange(0) == 0)
        return false;
    // The workers stop while the queue still exists, because they may schedule closing work on it.
    // The read buffer is freed only after the queue has joined, since the dispatcher was given
    // that memory.
    m_Producer.Shutdown();
    m_Dispatcher.Shutdown();
    // Runs what was scheduled (the closing of the current container) and joins.
    m_JobQueue.Destroy();
    std::free(m_ReadBuffer);
    m_ReadBuffer = nullptr;
    DestroyDownloader();
    return true;
}

bool DispatcherService::StartProducer(const core::string& sessionHeader, uint32_t maxEventsPerContainer, uint32_t timeoutSeconds)
{
    return IsInitialized() && m_Producer.Start(sessionHeader, maxEventsPerContainer, timeoutSeconds);
}

bool DispatcherService::QueueEvent(QueuedEvent* event) { return IsInitialized() && m_Producer.QueueEvent(event); }

bool DispatcherService::Flush()
{
    if (!IsInitialized() || m_Producer.GetState() == DataProducer::kNotInitialized)
        return false;
    // A true result means the flush was scheduled, not that it has finished.
    m_Producer.ScheduleFlush();
    return true;
}

bool DispatcherService::PauseProducer() { return IsInitialized() && m_Producer.Pause(); }

bool DispatcherService::StopProducer() { return IsInitialized() && m_Producer.Stop(); }

bool DispatcherService::StartDispatcher(const DispatcherConfig& config, const WebRequestRestHeaderMap& headers)
{
    if (!IsInitialized())
        return false;
    // The dispatcher receives the configuration by address, so it is copied into a member that
    // outlives the caller's argument.
    m_DispatcherConfig = config;
    m_DispatcherHeaders = headers;
    return m_Dispatcher.Start(&m_DispatcherConfig, m_DispatcherHeaders);
}

bool DispatcherService::PauseDispatcher()
{
    return IsInitialized() && m_Dispatcher.Pause();
}

void DispatcherService::RestartRetryWait()
{
    if (IsInitialized())
        m_Dispatcher.RestartRetryWait();
}

void DispatcherService::Update()
{
    if (!IsInitialized())
        return;
    m_Producer.CheckTimeout();
    m_Dispatcher.CheckRetryTimer();
}

void DispatcherService::OnDispatcherContainerReady(EventContainer& container)
{
    if (m_Listener != nullptr)
    {
        // The listener gets its own copy of the flags, while the header and events come from the
        // container itself.
        const dynamic_array<uint32_t> flags = container.eventFlags;
        m_Listener->OnContainerReady(container.GetEffectiveHeader(), container.events, flags);
    }
}

// Without a listener the answer is false, the same as a listener that sends no statistics.
bool DispatcherService::OnDispatcherShutdownNotice() { return m_Listener != nullptr && m_Listener->SendDispatcherStats(); }

void DispatcherService::OnDispatcherRequestSending(const core::string& body, const core::string& url, uint32_t attempt)
{
    if (m_Listener != nullptr)
        m_Listener->OnRequestSending(body, url, (int32_t)attempt);
}

void DispatcherService::OnDispatcherResponse(const core::string& body, const core::string& url, uint32_t attempt, uint32_t status)
{
    if (m_Listener != nullptr)
        m_Listener->OnResponse(body, url, (int32_t)attempt, (int32_t)status);
}

// The pointer is detached under the lock, and the abort and deletion happen outside it. A
// completion that arrives afterwards finds null and returns without using the object.
void DispatcherService::DestroyDownloader()
{
    ConfigFileDownloader* downloader = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_DownloaderLock);
        downloader = m_ConfigDownloader;
        m_ConfigDownloader = nullptr;
    }
    if (downloader == nullptr)
        return;
    downloader->m_Client.Abort();
    delete downloader;
}

// Allows one download at a time: starting a new one first aborts and deletes the previous one. A
// non-empty body makes it a POST, an empty one a GET.
bool DispatcherService::DownloadFile(const core::string& fileName, const core::string& url,
                                     const WebRequestRestHeaderMap& headers, const core::string& body)
{
    if (!IsInitialized() || !IsPlainFileName(fileName))
        return false;
    DestroyDownloader();
    ConfigFileDownloader* downloader = new ConfigFileDownloader(this);
    downloader->m_Client.SetUrl(url);
    downloader->m_Client.SetDownloader(downloader);
    // The answer lands beside the file and replaces it only when it is a
    // success: an error page never overwrites the cached copy.
    if (!downloader->PrepareFile(m_BasePath + "/" + fileName + ".download"))
    {
        delete downloader;
        return false;
    }
    downloader->m_FileName = fileName;
    for (const auto& header : headers.GetEntries())
        downloader->m_Client.SetHeader(header.first, header.second);
    downloader->m_Body = body;
    // The client is given a pointer and a length, so it must point into the downloader's own copy;
    // the caller's string may be gone while the request runs.
    if (!body.empty())
        downloader->m_Client.SetBody(downloader->m_Body.data(), downloader->m_Body.size());
    // The start time and the pointer are both set before the request is sent. A completion
    // subtracts this time, and is ignored unless its downloader is the published one.
    m_ConfigRequestStartMs = DispatcherNowMs();
    {
        std::lock_guard<std::mutex> lock(m_DownloaderLock);
        m_ConfigDownloader = downloader;
    }
    // Get and Post answer true on failure, the reverse of the methods here. DownloadFile still
    // returns true then, because the outcome goes to the listener.
    const bool failed = body.empty() ? downloader->m_Client.Get() : downloader->m_Client.Post();
    if (failed)
    {
        // No request left: the listener still hears of the end, with no status.
        downloader->Failed();
    }
    return true;
}

// Copies what the listener needs into locals under the lock, so nothing is read from the
// downloader once another thread could replace it.
void DispatcherService::OnRestDownloaderCompleted(VezozEngine::Analytics::RestDownloader& finished)
{
    core::string fileName;
    core::string etag;
    bool changed = true;
    uint32_t status = 0;
    {
        std::lock_guard<std::mutex> lock(m_DownloaderLock);
        if (m_ConfigDownloader == nullptr || &finished != m_ConfigDownloader || !IsInitialized())
            return;
        ConfigFileDownloader& downloader = *m_ConfigDownloader;
        m_ConfigTimeMs.store(DispatcherNowMs() - m_ConfigRequestStartMs);
        status = downloader.m_Client.GetResponseCode();
        m_ConfigResponse.store(status);
        // The content counts as unchanged only when the ETag sent in If-None-Match equals the one
        // returned. If either header is absent, changed stays true.
        if (const core::string* tag = downloader.m_Client.GetResponseHeader("ETag"))
        {
            downloader.m_ETag = *tag;
            if (const core::string* sent = downloader.m_Client.GetRequestHeader("If-None-Match"))
                changed = *sent != *tag;
        }
        downloader.m_Changed = changed;
        etag = downloader.m_ETag;
        fileName = downloader.m_FileName;
        const core::string partial = downloader.GetPath();
        // A 304 answer falls outside 200 to 299, so the partial file is removed and the cached
        // copy stays in place.
        if (!downloader.IsError() && status >= 200 && status < 300)
            std::rename(partial.c_str(), (m_BasePath + "/" + fileName).c_str());
        else
            std::remove(partial.c_str());
    }
    // Called with the lock released: the mutex is not recursive, and a listener that reached
    // DestroyDownloader while it was held would deadlock.
    if (m_Listener != nullptr)
        m_Listener->OnConfigDownloadFinished(fileName, etag, changed, static_cast<int32_t>(status));
}

bool DispatcherService::WriteFile(const core::string& fileName, const void* bytes, size_t length)
{
    if (!IsInitialized() || !IsPlainFileName(fileName))
        return false;
    std::lock_guard<std::mutex> lock(m_FileLock);
    VezozEngine::Analytics::RestFileDownloader file;
    if (!file.Prepare(m_BasePath + "/" + fileName))
        return false;
    // A zero length skips the write and counts as success, since 0 equals 0.
    const uint64_t written = length == 0 ? 0 : file.Write(bytes, length);
    file.Completed();
    return written == length;
}

bool DispatcherService::ReadFile(const core::string& fileName, core::string& text)
{
    if (!IsInitialized() || !IsPlainFileName(fileName))
        return false;
    // The same lock as in WriteFile, so a read waits for a write in progress instead of seeing
    // half of it.
    std::lock_guard<std::mutex> lock(m_FileLock);
    FileAccessor file;
    if (!file.OpenPath((m_BasePath + "/" + fileName).c_str(), kFileOpenRead))
        return false;
    const uint64_t size = file.Size();
    // An empty file counts as a failed read. The limit is inclusive: 4194304 bytes are still read.
    if (size == 0 || size > kLargestServiceFile)
    {
        file.Close();
        return false;
    }
    text.resize(static_cast<size_t>(size));
    uint64_t read = 0;
    const bool ok = file.Read(size, &text[0], &read) && read == size;
    file.Close();
    // After a short read the text keeps only the bytes that arrived, although the result is false.
    if (!ok)
        text.resize(static_cast<size_t>(read));
    return ok;
}

// The name is not checked here; a bad one fails in ReadFile on the queue, and the listener then
// hears of it with success false.
bool DispatcherService::ReadFileAsync(const core::string& fileName)
{
    if (!IsInitialized())
        return false;
    m_JobQueue.Schedule(&ReadFileJob, new ReadFileRequest{this, fileName});
    return true;
}

void DispatcherService::ReadFileJob(void* userData)
{
    ReadFileRequest* request = static_cast<ReadFileRequest*>(userData);
    DispatcherService& service = *request->service;
    // Jobs drained during Shutdown find the flag cleared, so they only free their request and do
    // not call the listener.
    if (service.IsInitialized())
    {
        core::string text;
        const bool ok = service.ReadFile(request->fileName, text);
        if (service.m_Listener != nullptr)
            service.m_Listener->OnConfigFileLoaded(request->fileName, text, ok);
    }
    delete request;
}

void DispatcherService::WriteStatistics(VezozEngine::Analytics::BaseAnalyticsEventWithParam& event) const
{
    event.AddUInt32("config_response", m_ConfigResponse.load());
    event.AddInt64("config_time_in_ms", static_cast<int64_t>(m_ConfigTimeMs.load()));
    // Both workers return bare members without braces, so the braces added here turn them into
    // JSON objects.
    event.AddMembersFromJson("{" + m_Producer.WriteStatistics() + "}");
    event.AddMembersFromJson("{" + m_Dispatcher.WriteStatistics() + "}");
}

bool DispatcherService::DiscardArchive()
{
    if (!IsInitialized())
        return false;
    m_JobQueue.Schedule(&DiscardArchiveJob, this);
    return true;
}

void DispatcherService::DiscardArchiveJob(void* userData)
{
    DispatcherService& service = *static_cast<DispatcherService*>(userData);
    service.DeleteBelowServiceRoot(service.m_ArchivePath);
    // The folder is created again because the producer and dispatcher were given this path in
    // Initialize and continue to use it.
    CreateDirectoryRecursive(service.m_ArchivePath);
}
