/*
 * Serves file reads in two ways: queued requests run one at a time on a worker thread, while
 * synchronous ones run on the caller's thread. Each way has its own small cache of open files and
 * its own mutex, so a synchronous read does not wait for the worker's current read. Queued
 * requests pass from a shared pending list into two lists local to the worker, and both ways
 * report their result through the same completion step.
 */
#include "Runtime/File/AsyncReadManager.h"

#include <new>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"

AsyncReadFileCache::AsyncReadFileCache() : m_Clock(0), m_OpenCount(0)
{
    for (int i = 0; i < kSlotCount; ++i)
    {
        m_Paths[i] = core::string(kMemFile);
        m_Stamps[i] = 0;
    }
}

File* AsyncReadFileCache::Open(const core::string& path)
{
    // Incremented before use so that the first stamp is 1, which leaves 0 to mark a free slot.
    ++m_Clock;
    for (int i = 0; i < kSlotCount; ++i)
    {
        if (m_Paths[i] == path && m_Files[i].IsValid())
        {
            m_Stamps[i] = m_Clock;
            return &m_Files[i];
        }
    }

    // The least recently used slot; free slots (stamp 0) come first.
    int slot = 0;
    // With stamps 5, 3, 4 this picks slot 1; on a tie the lowest index stays.
    for (int i = 1; i < kSlotCount; ++i)
    {
        if (m_Stamps[i] < m_Stamps[slot])
            slot = i;
    }
    if (m_Files[slot].IsValid())
        m_Files[slot].Close();

    ++m_OpenCount;
    if (m_Files[slot].Open(path, kFileOpenRead))
    {
        m_Stamps[slot] = m_Clock;
        m_Paths[slot] = path;
        return &m_Files[slot];
    }
    ErrorString(FormatString("Could not open file %s for read", path.c_str()));
    // The old file is already closed, so the slot is marked free and loses its old path.
    m_Stamps[slot] = 0;
    m_Paths[slot].clear();
    return nullptr;
}

void AsyncReadFileCache::CloseFile(const core::string& path)
{
    for (int i = 0; i < kSlotCount; ++i)
    {
        if (!m_Paths[i].empty() && m_Paths[i] == path)
        {
            m_Files[i].Close();
            m_Paths[i].clear();
            m_Stamps[i] = 0;
            return;
        }
    }
}

void AsyncReadFileCache::CloseAll()
{
    for (int i = 0; i < kSlotCount; ++i)
    {
        m_Files[i].Close();
        m_Paths[i].clear();
        m_Stamps[i] = 0;
    }
}

bool AsyncReadFileCache::IsCached(const core::string& path) const
{
    for (int i = 0; i < kSlotCount; ++i)
    {
        if (m_Paths[i] == path && m_Files[i].IsValid())
            return true;
    }
    return false;
}

namespace
{
    // Reads every byte of one range; the file reports short reads by count.
    bool ReadRange(File& file, uint64_t offset, void* buffer, uint64_t size)
    {
        return file.Read(offset, buffer, size) == size;
    }

    // With a callback the status field is left untouched, so the callback must record the result
    // itself if anyone polls it. Without one, the release store makes the filled buffer visible to
    // a thread that loads the status with acquire.
    void Complete(AsyncReadRequest* request, int32_t status)
    {
        if (request->callback)
            request->callback(request, status);
        else
            request->status.store(status, std::memory_order_release);
    }

    AsyncReadManager* g_AsyncReadManager = nullptr;
}

AsyncReadManager::AsyncReadManager() : m_Pending(kMemFile), m_ThreadStarted(false)
{
    m_Pending.reserve(16);
    m_Thread.SetName("AsyncReadManager");
}

AsyncReadManager::~AsyncReadManager()
{
    StopThread();
    {
        ScopedMutexLock lock(m_SyncCacheMutex);
        m_SyncCache.CloseAll();
    }
    {
        ScopedMutexLock lock(m_WorkerCacheMutex);
        m_WorkerCache.CloseAll();
    }
}

void AsyncReadManager::StartThread()
{
    if (m_ThreadStarted)
        return;
    m_Thread.Run(&AsyncReadManager::ThreadEntry, this, 0, -1);
    m_ThreadStarted = true;
}

void AsyncReadManager::StopThread()
{
    if (!m_ThreadStarted)
        return;
    // Quit is set before the wake so that the woken worker sees it and leaves its loop.
    m_Thread.SignalQuit();
    m_Wake.Signal();
    m_Thread.WaitForExit(true);
    m_ThreadStarted = false;
}

// Only the pointer is queued, so the request, its buffers and its blocks must stay alive until
// completion.
void AsyncReadManager::Request(AsyncReadRequest* request)
{
    {
        ScopedMutexLock lock(m_PendingMutex);
        // Set before the worker can take the request; a later store could overwrite its final
        // status.
        request->status.store(kAsyncReadInProgress, std::memory_order_release);
        m_Pending.push_back(request);
    }
    m_Wake.Signal();
}

void* AsyncReadManager::ThreadEntry(void* self)
{
    static_cast<AsyncReadManager*>(self)->ThreadLoop();
    return nullptr;
}

void AsyncReadManager::ThreadLoop()
{
    dynamic_array<AsyncReadRequest*> normal(kMemFile);
    dynamic_array<AsyncReadRequest*> high(kMemFile);
    normal.reserve(16);
    high.reserve(16);
    while (!m_Thread.IsQuitSignaled())
    {
        m_Wake.WaitForSignal();
        // Drains everything, so one wake is enough for several requests.
        while (ServeOne(normal, high))
        {
        }
    }
    // Requests that arrived with the quit signal are still served: none is dropped.
    while (ServeOne(normal, high))
    {
    }
}

// Serves one request and returns false when nothing is left. New arrivals are collected on every
// call, so a high priority request overtakes normal ones already waiting, though not the read in
// progress. Within a priority, order of arrival is kept.
bool AsyncReadManager::ServeOne(dynamic_array<AsyncReadRequest*>& normal, dynamic_array<AsyncReadRequest*>& high)
{
    {
        ScopedMutexLock lock(m_PendingMutex);
        for (size_t i = 0; i < m_Pending.size(); ++i)
        {
            AsyncReadRequest* r = m_Pending[i];
            (r->priority != 0 ? high : normal).push_back(r);
        }
        m_Pending.clear();
    }
    if (normal.empty() && high.empty())
        return false;

    dynamic_array<AsyncReadRequest*>& queue = high.empty() ? normal : high;
    AsyncReadRequest* request = queue[0];

    // A cancelled request skips the read but still completes, as failed.
    int32_t status = kAsyncReadFailed;
    if (!request->cancelled)
    {
        // Held through the read, so CloseCachedFile waits instead of closing a file in use.
        ScopedMutexLock lock(m_WorkerCacheMutex);
        if (File* file = m_WorkerCache.Open(request->path))
        {
            bool ok = true;
            if (request->blockCount != 0)
            {
                // Stops at the first block that fails; earlier buffers are already filled, yet the
                // whole request fails.
                for (uint32_t i = 0; i < request->blockCount && ok; ++i)
                {
                    const AsyncReadBlock& b = request->blocks[i];
                    ok = ReadRange(*file, b.offset, b.buffer, b.size);
                }
            }
            else
                ok = ReadRange(*file, request->offset, request->buffer, request->size);
            status = ok ? kAsyncReadDone : kAsyncReadFailed;
        }
    }
    queue.erase(queue.begin());
    // The callback may free or reuse the request: nothing touches it afterwards.
    Complete(request, status);
    return true;
}

void AsyncReadManager::ReadSync(AsyncReadRequest* request)
{
    ScopedMutexLock lock(m_SyncCacheMutex);
    int32_t status = kAsyncReadFailed;
    if (File* file = m_SyncCache.Open(request->path))
        status = ReadRange(*file, request->offset, request->buffer, request->size) ? kAsyncReadDone : kAsyncReadFailed;
    Complete(request, status);
}

void AsyncReadManager::CloseCachedFile(const core::string& path)
{
    {
        ScopedMutexLock lock(m_WorkerCacheMutex);
        m_WorkerCache.CloseFile(path);
    }
    {
        ScopedMutexLock lock(m_SyncCacheMutex);
        m_SyncCache.CloseFile(path);
    }
}

void CreateAsyncReadManager()
{
    if (g_AsyncReadManager)
        return;
    g_AsyncReadManager = new (AllocateWithLabel(sizeof(AsyncReadManager), kMemFile)) AsyncReadManager();
    g_AsyncReadManager->StartThread();
}

void DestroyAsyncReadManager()
{
    AsyncReadManager* manager = g_AsyncReadManager;
    if (!manager)
        return;
    // The worker finishes its remaining requests here while the global is still set, so their
    // callbacks can still get the manager. The destructor's own StopThread then does nothing.
    manager->StopThread();
    g_AsyncReadManager = nullptr;
    manager->~AsyncReadManager();
    FreeWithLabel(manager, kMemFile);
}

AsyncReadManager* GetAsyncReadManager() { return g_AsyncReadManager; }
