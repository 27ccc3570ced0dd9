#pragma once

// A second job queue of low-priority workers for long-running work, and a list
// of calls that any thread posts back to the main thread.

#include "Runtime/Jobs/JobQueue.h"

class BackgroundJobQueue
{
public:
    static constexpr int kWorkerCount = 16;
    static constexpr size_t kWorkerScratchBlockSize = 32 * 1024;

    explicit BackgroundJobQueue(int idleLimit = JobQueue::kDefaultIdleLoopLimit);
    // Stops the workers once they find no more work, drops queued calls unrun.
    ~BackgroundJobQueue();

    BackgroundJobQueue(const BackgroundJobQueue&) = delete;
    BackgroundJobQueue& operator=(const BackgroundJobQueue&) = delete;

    // One job on the background queue, without a default dependency; flags are
    // the schedule mode.
    JobFence ScheduleJobDepends(JobFunc* function, void* userData, const JobFence& dependsOn, int flags = 0);

    // Queues a call for the main thread; safe from any thread.
    void Enqueue(JobFunc* function, void* userData);
    // Runs every queued call, in the order posted; main thread only.
    void ExecuteMainThreadJobs();

    JobQueue& GetQueue() { return *m_Queue; }

private:
    struct MainThreadCall
    {
        JobFunc* function;
        void* userData;
    };

    JobQueue* m_Queue;
    AtomicQueue* m_MainThreadCalls;
    AtomicStack* m_NodePool;
    MemLabelId m_Label;
};

BackgroundJobQueue* GetBackgroundJobQueue();
void CreateBackgroundJobQueue(int idleLimit = JobQueue::kDefaultIdleLoopLimit);
void DestroyBackgroundJobQueue();
