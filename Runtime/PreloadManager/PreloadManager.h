#pragma once

// The loading thread "VezozPreload" and the two queues every asynchronous
// load passes through: operations wait in the queue until the thread performs
// them (reading objects from serialized files), then in the integration queue
// until the main thread has integrated them in bounded time slices and
// finished them.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "Runtime/PreloadManager/AsyncOperation.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

// An asynchronous load step. The thread calls Perform; the main thread calls
// IntegrateTimeSliced until it answers true, then IntegrateMainThread.
// Made with NewAsyncOperation; counted references: the creator's, the
// manager's, a managed wrapper's, a waiting coroutine's.
class PreloadManager;

class PreloadManagerOperation : public AsyncOperation
{
public:
    enum State : int
    {
        kQueued = 0,
        kPerformed = 1,
        kDone = 2,
    };

    explicit PreloadManagerOperation(MemLabelId label);
    ~PreloadManagerOperation() override;

    bool IsDone() const override { return GetState() == kDone; }
    float GetProgress() const override { return m_Progress.load(std::memory_order_acquire); }
    int GetPriority() const override { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int priority) override { m_Priority.store(priority, std::memory_order_relaxed); }
    State GetState() const { return (State)m_State.load(std::memory_order_acquire); }

    // Called at shut-down for an operation that never ran.
    virtual void CancelCoroutineCallback() { CancelCoroutine(); }

    virtual void ReportLoadTimes(double /*performMs*/, double /*integrateMainThreadMs*/, double /*timeSlicedMs*/,
                                 double /*totalMs*/)
    {
    }
    virtual void Perform() = 0;
    virtual bool IntegrateTimeSliced(int timeSliceMs) = 0;
    virtual void IntegrateMainThread() = 0;
    virtual bool MustCompleteNextFrame() { return false; }
    virtual bool CanPerformWhileIntegrating() { return true; }
    virtual core::string GetDebugName() { return core::string(); }

protected:
    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_release); }
    // For an IntegrateTimeSliced that answers "not yet" with nothing left to
    // wait for (the next step gets further at once): a wait for every load
    // polls again without pausing.
    void SignalReadyForNextStep();

private:
    friend class PreloadManager;

    // The manager that queued the operation.
    PreloadManager* m_Manager = nullptr;

    std::atomic<int> m_State;
    uint64_t m_StartTicks;
    uint64_t m_TimeSlicedTicks;
    uint64_t m_PerformTicks;
    std::atomic<int> m_Priority;
    std::atomic<float> m_Progress;
};

// Flags of UpdatePreloadingSingleStep.
enum PreloadStepFlags : int
{
    // Shutting down: do not start the thread, finish what is there.
    kPreloadStepStopping = 1,
    // Waiting for everything: finish operations at once.
    kPreloadStepWaitForAll = 2,
};

class PreloadManager
{
public:
    PreloadManager();
    ~PreloadManager();

    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Takes a reference to the operation and wakes the thread.
    void AddToQueue(PreloadManagerOperation* operation);
    // Once per frame on the main thread, within the priority's time slice.
    void UpdatePreloading();
    // One integration step; true when an operation was finished.
    bool UpdatePreloadingSingleStep(int flags, int timeSliceMs);
    // Blocks the main thread until both queues are empty.
    void WaitForAllAsyncOperationsToComplete();
    bool IsLoadingOrQueued();

    // Also the background loading priority (0 lowest .. 4 high).
    void SetThreadPriority(int priority);
    int GetThreadPriority() const { return m_Thread.GetPriority(); }
    bool IsThreadRunning() const { return m_Thread.IsRunning(); }
    // Main-thread time per update at a priority.
    static int TimeSliceForPriority(int priority);

    // Shut-down: finishes what was taken, cancels what never ran.
    void Stop();

    // Wakes a wait for every load from its pause between polls: something
    // it polls for has changed.
    void SignalProgress();
    // Test hook: pauses of that wait that ran their whole length.
    uint64_t GetFullPauseCount() const { return m_FullPauseCount; }

private:
    static void* ThreadEntry(void* manager);
    void ThreadLoop();
    void PerformOneOperation();
    void StartThreadIfNeeded();

    Thread m_Thread;
    dynamic_array<PreloadManagerOperation*> m_Queue;
    dynamic_array<PreloadManagerOperation*> m_IntegrationQueue;
    Mutex m_QueueMutex;
    // The operations in either queue, changed under the queue's lock: a
    // frame with none asks nothing of the queues.
    std::atomic<size_t> m_OperationCount{0};
    Semaphore m_WorkSemaphore;
    Semaphore m_IntegrationDoneSemaphore;
    // Changes a wait for every load polls for (an operation performed, an
    // integration ready for its next step); each wakes the wait from its
    // pause instead of letting it sleep it out.
    uint64_t m_ProgressCount = 0;
    // The thread has left its loop: it takes no operation any more (set
    // under the progress lock, announced through m_Progressed).
    bool m_LoopLeft = false;
    std::mutex m_ProgressMutex;
    std::condition_variable m_Progressed;
    uint64_t m_FullPauseCount = 0;
};

// Created on first use (on the main thread).
PreloadManager& GetPreloadManager();
PreloadManager* GetPreloadManagerIfExists();
// Player clean-up: stops the thread and forgets the manager.
void DestroyPreloadManager();

// Orders preload lists for the asset bundles: scripts first, then by file
// index and local id; with scriptsOnly every other id is dropped.
void SortPreloadAssets(dynamic_array<int32_t>& instanceIDs, bool scriptsOnly);

// The high-resolution clock of load timing.
uint64_t GetPreloadTicks();
double PreloadTicksToMilliseconds(uint64_t ticks);
