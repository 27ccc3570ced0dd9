#pragma once

// Reads byte ranges of files on a thread of its own, so that the main thread
// and the loading thread can ask for data and carry on. Requests are plain
// records owned by the requester; the manager fills them and reports
// completion through the callback or the status field.

#include <atomic>

#include "Runtime/File/File.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

enum AsyncReadStatus : int32_t
{
    kAsyncReadDone = 0,
    kAsyncReadInProgress = 1,
    kAsyncReadFailed = 2,
};

struct AsyncReadBlock
{
    void* buffer;
    uint64_t offset;
    uint64_t size;
};

struct AsyncReadRequest;
typedef void (*AsyncReadCallback)(AsyncReadRequest* request, int32_t status);

// The requester keeps the request, its path and its buffers alive until it
// completes.
struct AsyncReadRequest
{
    AsyncReadRequest() : path(kMemFile), buffer(nullptr), size(0), offset(0), status(kAsyncReadDone), cancelled(0),
        blocks(nullptr), blockCount(0), userData(nullptr), callback(nullptr), priority(0) {}

    core::string path;
    void* buffer;
    uint64_t size;
    uint64_t offset;
    // Written by the manager's thread and read by the requester.
    std::atomic<int32_t> status;
    int32_t cancelled;
    AsyncReadBlock* blocks;
    uint32_t blockCount;
    void* userData;
    AsyncReadCallback callback;
    int32_t priority;
};

// Keeps the last ten files it opened open, closing the least recently used
// one when another is needed. Not locked: its owner holds a mutex around it.
class AsyncReadFileCache
{
public:
    enum { kSlotCount = 10 };

    AsyncReadFileCache();
    ~AsyncReadFileCache() { CloseAll(); }

    // The open file of the path, opened (and a slot evicted) when needed;
    // null when it cannot be opened.
    File* Open(const core::string& path);
    void CloseFile(const core::string& path);
    void CloseAll();

    bool IsCached(const core::string& path) const;
    // Opens made so far, to tell a cached file from a reopened one.
    uint32_t GetOpenCount() const { return m_OpenCount; }

private:
    File m_Files[kSlotCount];
    core::string m_Paths[kSlotCount];
    uint32_t m_Stamps[kSlotCount];
    uint32_t m_Clock;
    uint32_t m_OpenCount;
};

class AsyncReadManager
{
public:
    AsyncReadManager();
    ~AsyncReadManager();

    AsyncReadManager(const AsyncReadManager&) = delete;
    AsyncReadManager& operator=(const AsyncReadManager&) = delete;

    void StartThread();
    // Serves what is still queued, then stops the thread.
    void StopThread();

    // Queues the request and returns at once.
    void Request(AsyncReadRequest* request);
    // Reads a single range on the calling thread and completes the request
    // before returning (its callback runs while the sync cache is locked).
    void ReadSync(AsyncReadRequest* request);
    // Closes the path's file in both caches.
    void CloseCachedFile(const core::string& path);

    // Test access to the caches; hold the matching mutex.
    AsyncReadFileCache& GetWorkerCache() { return m_WorkerCache; }
    AsyncReadFileCache& GetSyncCache() { return m_SyncCache; }
    Mutex& GetWorkerCacheMutex() { return m_WorkerCacheMutex; }
    Mutex& GetSyncCacheMutex() { return m_SyncCacheMutex; }

private:
    static void* ThreadEntry(void* self);
    void ThreadLoop();
    bool ServeOne(dynamic_array<AsyncReadRequest*>& normal, dynamic_array<AsyncReadRequest*>& high);

    dynamic_array<AsyncReadRequest*> m_Pending;
    Mutex m_PendingMutex;
    Thread m_Thread;
    Semaphore m_Wake;
    AsyncReadFileCache m_WorkerCache;
    Mutex m_WorkerCacheMutex;
    AsyncReadFileCache m_SyncCache;
    Mutex m_SyncCacheMutex;
    bool m_ThreadStarted;
};

void CreateAsyncReadManager();
void DestroyAsyncReadManager();
// Null before CreateAsyncReadManager.
AsyncReadManager* GetAsyncReadManager();
