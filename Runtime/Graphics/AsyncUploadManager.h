#pragma once

// Streams file ranges to the device without stalling the main thread: a
// command's bytes are read into one shared staging ring by the asynchronous
// file reader, post-processed on a job when the client asks, and handed to
// the client's upload callback on the device's thread within a time budget
// per frame.

#include <atomic>
#include <cstdint>

#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

class GfxDevice;
class Object;
class RingBufferBlockAllocator;

struct AsyncUploadArgs
{
    void* userData;
    uint8_t* staging;
    uint32_t byteCount;
    uint8_t* extra;
    uint32_t extraSize;
};

enum AsyncUploadResult : int32_t
{
    kAsyncUploadDone = 0,
    kAsyncUploadNotFinished = 1,
    kAsyncUploadPostpone = 2,
};

// Stage 0: the read failed; stage 1: the bytes are in the staging buffer (the
// callback may hand back a fence of post-processing work).
typedef JobFence (*AsyncUploadReadCallback)(int32_t stage, const AsyncUploadArgs& args);
typedef int32_t (*AsyncUploadCallback)(GfxDevice& device, const AsyncUploadArgs& args);

struct AsyncUploadCallbacks
{
    AsyncUploadReadCallback read = nullptr;
    AsyncUploadCallback upload = nullptr;
    void* userData = nullptr;
};

class AsyncUploadManager;
class AtomicQueue;
class AtomicStack;

struct AsyncUploadCommand
{
    // The command pool's link; its first payload word is the command.
    AtomicNode poolNode{};
    // The manager's list of every command it made (freed at destruction).
    AsyncUploadCommand* nextMade = nullptr;
    AsyncUploadManager* owner = nullptr;
    // Advances each time the command completes; published with release.
    std::atomic<uint32_t> completionCounter{0};
    core::string path;
    uint32_t offset = 0;
    uint32_t byteCount = 0;
    uint8_t* staging = nullptr;
    uint8_t* extra = nullptr;
    uint32_t extraSize = 0;
    uint32_t totalSize = 0;
    AsyncUploadCallbacks callbacks;
    JobFence fence;
};

class AsyncUploadManager
{
public:
    enum { kReadSlotCount = 32, kInitialPoolSize = 32 };

    AsyncUploadManager();
    // Completes the reads and uploads in flight first.
    ~AsyncUploadManager();
    AsyncUploadManager(const AsyncUploadManager&) = delete;
    AsyncUploadManager& operator=(const AsyncUploadManager&) = delete;

    AsyncUploadHandle QueueUpload(const char* path, uint32_t offset, uint32_t byteCount, uint32_t extraSize,
                                  const AsyncUploadCallbacks& callbacks);
    bool IsComplete(const AsyncUploadHandle& handle) const;
    void Pump();
    void ProcessUploads(GfxDevice& device, int32_t timeSliceMs, const AsyncUploadSettings& settings);
    void WaitForCompletion(GfxDevice& device, const AsyncUploadHandle& handle, const AsyncUploadSettings& settings);
    void Signal() { m_Semaphore.Signal(); }

    // Test access.
    const RingBufferBlockAllocator* GetRingBuffer() const { return m_Ring; }
    int32_t GetPendingCount() const { return m_Pending.load(std::memory_order_acquire); }
    uint32_t GetReadsIssued() const { return m_ReadsIssued.load(std::memory_order_acquire); }

private:
    struct ReadSlot
    {
        AsyncReadRequest request;
        AsyncUploadManager* owner = nullptr;
        AsyncUploadCommand* command = nullptr;
        bool busy = false;
    };

    bool TryStart(AsyncUploadCommand* command);
    static void OnReadDone(AsyncReadRequest* request, int32_t status);
    void ReadDone(AsyncUploadCommand* command, int32_t status);
    static void OnPostProcessDone(void* command);
    void CompleteCommand(AsyncUploadCommand* command);
    AsyncUploadCommand* TakeCommand();
    AsyncUploadCommand* MakeCommand();
    void ReturnCommand(AsyncUploadCommand* command);
    // The queues carry commands in nodes of the node pool.
    void Enqueue(AtomicQueue* queue, AsyncUploadCommand* command);
    AsyncUploadCommand* Dequeue(AtomicQueue* queue);
    void EnqueueReady(AsyncUploadCommand* command);
    void CancelQueued(AsyncUploadCommand* command);
    void ReleaseStaging(AsyncUploadCommand* command);
    void DrainInFlight();

    std::atomic<int32_t> m_Pending{0};
    std::atomic<uint32_t> m_ReadsIssued{0};
    // Clients queue from any thread, reads complete on the reader's thread
    // and uploads run on the device's: the queues and pools take no lock.
    // Incoming: waiting for a read slot; ready: the bytes are in memory;
    // deferred: postponed to the next time slice.
    AtomicQueue* m_Incoming = nullptr;
    AtomicQueue* m_Ready = nullptr;
    AtomicQueue* m_Deferred = nullptr;
    AtomicStack* m_CommandPool = nullptr;
    AtomicStack* m_NodePool = nullptr;
    std::atomic<AsyncUploadCommand*> m_MadeCommands{nullptr};
    // The command waiting for a slot or ring space; only the pump loop (one
    // caller at a time) touches it.
    AsyncUploadCommand* m_Current = nullptr;
    Mutex m_SlotMutex;
    ReadSlot m_Slots[kReadSlotCount];
    // Guards the ring: allocation on the pump, release on the device thread.
    Mutex m_RingMutex;
    RingBufferBlockAllocator* m_Ring = nullptr;
    Semaphore m_Semaphore;
    std::atomic<int32_t> m_PumpGuard{0};
    std::atomic<int32_t> m_RingSizeMB{-1};
    std::atomic<uint8_t> m_Persistent{1};
    std::atomic<int32_t> m_InFlight{0};
    // Commands queued and not yet completed or failed, wherever they are
    // (incoming, reading, ready, deferred); and whether the ring exists
    // (changed under its lock). With neither, a time slice has nothing to do.
    std::atomic<int32_t> m_Outstanding{0};
    std::atomic<bool> m_RingExists{false};
};

AsyncUploadManager& GetAsyncUploadManager();
AsyncUploadManager* GetAsyncUploadManagerPtr();
void CreateAsyncUploadManager();
void DestroyAsyncUploadManager();
// The current quality level's upload settings (defaults without one).
AsyncUploadSettings GetCurrentAsyncUploadSettings(int32_t* timeSliceMs = nullptr);
// Once a frame and while loading: the device processes the uploads of one time slice.
void UpdateAsyncUploadSettings();
// The handle of a texture's or mesh's pending upload, else a null handle.
AsyncUploadHandle GetAsyncUploadHandle(Object* object);
