#pragma once

// The render thread "VezozGfxDeviceWorker": it reads the command stream the
// device client writes and performs every command on the real device. The
// main thread waits on its semaphores for answers, presents and fences.

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderValues.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"

class GfxDevice;
class Thread;
class ThreadedStreamBuffer;
class ThreadedDisplayList;
struct GpuProgram;
struct GpuProgramCreationData;

// A program the main thread asks for while the render thread owns the device.
struct GfxProgramRequest
{
    int32_t programType = 0;
    std::vector<char> source;
    GpuProgramCreationData* outData = nullptr;
    GpuProgram** result = nullptr;
    Semaphore done;
};

class GfxDeviceWorker
{
public:
    explicit GfxDeviceWorker(ThreadedStreamBuffer* mainStream);
    virtual ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    // Runs commands until one ends the loop, releasing the consumed space
    // after every 64.
    virtual void RunCommands(ThreadedStreamBuffer& stream);
    virtual void ReportUnhandledCommand(int32_t id, ThreadedStreamBuffer& stream);
    virtual int GetThreadProcessor() const { return -1; }
    virtual int GetThreadPriority() const { return 5; }

    void SetRealDevice(GfxDevice* device) { m_RealDevice = device; }
    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    ThreadedStreamBuffer* GetMainStream() const { return m_MainStream; }
    bool HasThread() const { return m_Thread != nullptr; }
    Thread* GetThread() const { return m_Thread; }

    // Main thread.
    void WaitForSignal() { m_CallerSemaphore.WaitForSignal(); }
    void WaitOnSemaphore(int index);
    bool HasCPUFencePassed(uint32_t fence) const;
    void WaitOnCPUFence(uint32_t fence);
    void GetFrameStats(FrameStats& out);
    void StopThread();
    void QueueProgramRequest(GfxProgramRequest* request);

    // Runs a display list's bytes on the calling thread.
    void ExecuteDisplayList(ThreadedDisplayList& list);

    // Render thread: the pieces ExecuteGfxCommand works with.
    void SignalCaller() { m_CallerSemaphore.Signal(); }
    void SignalPresent() { m_PresentSemaphore.Signal(); }
    void PassFence();
    void SetLastPresentedFrame(uint32_t frame);
    uint32_t GetLastPresentedFrame() const { return m_LastPresentedFrame.load(std::memory_order_acquire); }
    void SnapshotFrameStats(const FrameStats& stats);
    void ServiceProgramRequests();
    void SetOwnsDevice(bool owns) { m_OwnsDevice.store(owns, std::memory_order_release); }
    bool OwnsDevice() const { return m_OwnsDevice.load(std::memory_order_acquire); }
    int32_t GetLastCommand() const { return m_LastCommand; }
    void SetLastCommand(int32_t id) { m_LastCommand = id; }
    // A data block in whichever form it was written; ReleaseBufferData after use.
    const void* ReadBufferData(ThreadedStreamBuffer& stream, uint32_t size, bool byPointer);
    void ReleaseBufferData(ThreadedStreamBuffer& stream);

    // Thread start (StartGfxWorkerThread) and entry.
    void AttachThread(Thread* thread) { m_Thread = thread; }
    static void* ThreadStart(void* worker);

private:
    std::vector<uint8_t> m_Scratch;
    Semaphore m_PresentSemaphore;
    Semaphore m_FenceSemaphore;
    Semaphore m_CallerSemaphore;
    Mutex m_StatsMutex;
    FrameStats m_StatsSnapshot;
    int32_t m_LastCommand = 0;
    GfxDevice* m_RealDevice = nullptr;
    Thread* m_Thread = nullptr;
    ThreadedStreamBuffer* m_MainStream;
    std::atomic<uint32_t> m_FenceCounter{0};
    std::atomic<uint32_t> m_LastPresentedFrame{0};
    std::atomic<bool> m_OwnsDevice{true};
    Mutex m_RequestMutex;
    std::deque<GfxProgramRequest*> m_Requests;
};

// Starts the render thread: the main thread gives up the device, and the
// thread "VezozGfxDeviceWorker" takes it at its highest priority.
void StartGfxWorkerThread(GfxDeviceWorker& worker);

// Reads and performs one command; true for the commands that end a loop.
bool ExecuteGfxCommand(GfxDeviceWorker& worker, ThreadedStreamBuffer& stream);

// The worker of the calling thread (set on construction and at thread start).
GfxDeviceWorker* GetCurrentGfxDeviceWorker();

// The main thread's and the render thread's time spent waiting on the ring,
// in ticks.
uint64_t GetGfxMainThreadWaitTicks();
void ResetGfxMainThreadWaitTicks();
void GfxMainThreadWaitNotice(ThreadedStreamBuffer& stream, bool waiting);

// The render thread's half of the dynamic chunk commands (upload, draw,
// recycling), installed by the threaded dynamic geometry buffer.
using GfxDynamicChunkExecutor = void (*)(uint32_t id, GfxDeviceWorker& worker, ThreadedStreamBuffer& stream);
void SetGfxDynamicChunkExecutor(GfxDynamicChunkExecutor executor);

// The Metal stand-in's release scope around each render-thread command, when
// the real device is the Metal device; a test may watch how many were made.
struct GfxReleaseScopeHooks
{
    void* (*push)() = nullptr;
    void (*pop)(void* scope) = nullptr;
};
GfxReleaseScopeHooks& GetGfxReleaseScopeHooks();
