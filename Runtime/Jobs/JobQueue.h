#pragma once

// Short pieces of work (jobs) spread over worker threads. Jobs are gathered in
// job groups; a group may depend on one earlier group, and the scheduler hands
// back a JobFence to wait for the group's completion. The scheduling path is
// lock-free: jobs and groups move through tagged lock-free stacks and queues,
// and each group's state is one 128-bit {pointer, tag} word. The tag counts the
// group's uses, so a fence kept after its group was recycled reads as complete.
// Waiting threads run ready jobs themselves; only the main thread sleeps.

#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/TaggedState.h"
#include "Runtime/Utilities/CoreString.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class AtomicStack;
class AtomicQueue;
class CappedSemaphore;
class Thread;
class JobQueue;
struct JobGroup;

typedef void JobFunc(void* userData);
typedef void JobForEachFunc(void* userData, unsigned index);

// Handle of scheduled work. The empty fence {null, 0} counts as complete.
struct JobFence
{
    JobGroup* group = nullptr;
    uint32_t tag = 0;

    bool IsEmpty() const { return group == nullptr; }
    friend bool operator==(const JobFence& a, const JobFence& b) { return a.group == b.group && a.tag == b.tag; }
    friend bool operator!=(const JobFence& a, const JobFence& b) { return !(a == b); }
};

// One entry of ScheduleMultipleJobs.
struct JobDescription
{
    JobFunc* function;
    void* userData;
};

// Schedule flags: the low bit is the schedule mode, bit 1 drops the default
// dependency on the queue's null-dependency group.
enum JobScheduleFlags
{
    kJobScheduleQueued = 0,     // a worker starts the group from the group queue
    kJobScheduleImmediate = 1,  // the jobs go straight onto the ready stack
    kJobNoDefaultDependency = 2,
};

// Job record; its node links it into the pools, the ready stack and the
// continuation lists of groups.
struct JobInfo
{
    enum : uint32_t
    {
        kIndexMask = 0x1FFFFFFFu,
        kForEachCall = 1u << 29,       // call (user data, index)
        kInGroupOfDifferentJobs = 1u << 30,
        kDependencyFromArray = 1u << 31, // dependency is entry [index] of the group's array
    };

    AtomicNode node;
    JobFunc* function;
    void* userData;
    int32_t flags;
    JobGroup* group;

    JobInfo* Next() const { return reinterpret_cast<JobInfo*>(node.Next()); }
    static JobInfo* FromNode(AtomicNode* n) { return reinterpret_cast<JobInfo*>(n); }
};

struct alignas(16) JobGroup
{
    // Tag T even: not started, pointer = first job. T + 1: started, pointer =
    // continuations. T + 2: complete, pointer null.
    TaggedState state;
    // Bits 0-30: jobs not yet finished (+1 with a completion function); bit 31:
    // a queue entry or a batch still refers to the group.
    std::atomic<uint32_t> count;
    int32_t jobCount;
    JobInfo* lastJob;
    JobFunc* completionFunction;
    void* completionData;
    AtomicNode* node; // data[0] points back at the group
    JobFence* dependencies;
    uint32_t dependencyCount;
    JobFence dependency;
    uint8_t scheduleMode;
    // Read through fences that may outlive the group's use, hence atomic.
    std::atomic<bool> isNullDependency;
    std::atomic<JobQueue*> queue; // whose ready stack receives the group's jobs

    bool IsNullDependency() const { return isNullDependency.load(std::memory_order_relaxed); }
    JobQueue* GetQueue() const { return queue.load(std::memory_order_relaxed); }
};

class JobQueue
{
public:
    enum QuitMode { kQuitNone = 0, kQuitImmediately = 1, kQuitWhenIdle = 2 };

    static constexpr size_t kWorkerScratchBlockSize = 256 * 1024;
    static constexpr int kMaxWorkerCount = 128;

    // Default of the boot option "max-num-loops-no-job-before-going-idle".
    static constexpr int kDefaultIdleLoopLimit = 10;

    // idleLimit: rounds an idle worker yields before it sleeps (the boot
    // option above, which CreateJobSystem reads).
    JobQueue(int workerCount, size_t scratchBlockSize, int processor, const char* namePrefix, const char* name,
             int idleLimit = kDefaultIdleLoopLimit);
    ~JobQueue();

    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // Worker count of the main queue (0 when there is none).
    static int GetWorkerThreadCount();
    // Processor count - 1, clamped to 0..128, and 1 when that gives 0.
    static int CalculateWorkerCount(int processorCount);

    int GetThreadCount() const { return m_WorkerCount; }
    Thread* GetWorkerThreads() { return m_Workers; }
    JobFence GetNullDependencyFence() const;

    JobFence ScheduleJob(JobFunc* function, void* userData, const JobFence& dependsOn, int flags);
    JobFence ScheduleJobForEach(JobForEachFunc* function, void* userData, int count,
                                const JobFence& dependsOn, JobFunc* completion, int flags);
    JobFence ScheduleMultipleJobs(const JobDescription* jobs, int count, const JobFence& dependsOn, int flags);

    // Creates a group of jobCount jobs depending on dependency; the caller fills
    // the jobs and then schedules or batches the group.
    JobGroup* CreateGroup(int jobCount, const JobFence& dependency);
    JobFence ScheduleGroup(JobGroup* group, int mode);

    void WaitForJobGroup(JobGroup* group, uint32_t fenceTag);
    JobFence CombineFences(const JobFence* fences, int count);

    // Runs one ready job or starts one queued group on the calling thread.
    bool ExecuteOneJob();

    // Appends a chain of groups (linked through their nodes) to the group queue
    // in one step and wakes workers for jobCount jobs.
    void EnqueueGroupChain(AtomicNode* first, AtomicNode* last, int jobCount);

    // Stops the workers once (see QuitMode) and runs whatever they left behind on
    // the calling thread, so that no fence of this queue waits forever.
    void Shutdown(int quitMode);
    bool IsStopped() const { return m_Stopped.load(std::memory_order_acquire); }
    int GetQuitMode() const { return m_QuitMode.load(std::memory_order_acquire); }

    int GetPendingJobCount() const { return m_PendingJobs.load(std::memory_order_relaxed); }
    int GetIdleLimit() const { return m_IdleLimit; }

private:
    static void* WorkerLoop(void* userData);
    void RunWorker();

    // What the records of a new group hold: one function and user data for
    // all, or entry i of a list; flags, plus the index i when indexed.
    struct JobFill
    {
        JobFunc* function = nullptr;
        void* userData = nullptr;
        const JobDescription* list = nullptr;
        uint32_t flags = 0;
        bool indexed = false;
    };
    // A group from the pool, its fields set, without jobs or a published state.
    JobGroup* TakeGroup(int jobCount, const JobFence& dependency);
    // Jobs begin..end - 1 of the group, linked in order; gives first and last.
    JobInfo* BuildJobs(JobGroup* group, const JobFill& fill, int begin, int end, JobInfo*& last);
    JobFence ScheduleFilled(int jobCount, const JobFence& dependency, const JobFill& fill, JobFunc* completion,
                            void* completionData, int mode);
    // The records of a large immediate group, built in chunks by the thread
    // that schedules it and by idle threads of the queue, which find it here.
    struct StreamBuild
    {
        std::atomic<int32_t> active{0};
        std::atomic<int32_t> builders{0};
        std::atomic<int32_t> nextChunk{0};
        int32_t chunkCount = 0;
        int32_t jobCount = 0;
        JobGroup* group = nullptr;
        JobFill fill;
    };
    // Builds and pushes claimed chunks until none is left; a helper instead
    // gets its first chunk back to run (null when none was left).
    JobInfo* BuildStreamChunks(bool helper);
    bool HelpBuildStream();

    // ScheduleGroup for a group whose first job and tag the caller knows;
    // published: its state already reads {first, tag}.
    JobFence ScheduleGroupFrom(JobGroup* group, int mode, JobInfo* first, uint64_t tag, bool published);

    bool ExecuteOneReadyJob();
    JobInfo* PopReadyJob();
    // A thread that waits and is no worker: takes several ready jobs and runs
    // them all. -1 when there was none, else 1 when the waited group completed.
    int RunSeveralReadyJobs(JobGroup* waited);
    // How many ready jobs a thread takes at once: a share of the pending ones.
    int ReadyBatchWant() const;
    // True when next runs with first as one run, counted once.
    static bool JoinsRun(const JobInfo* first, const JobInfo* next);
    // Runs count ready jobs of first's group; 1 when it completed the group.
    int ExecuteRun(JobInfo** run, int count);
    // Runs count ready jobs of one group that share the group's dependency,
    // with one update of the counters for all of them.
    int ExecuteJobRun(JobInfo** jobs, int count, uint64_t completionTag);
    // Takes countDelta finished jobs off their group's count, runs the
    // completion function before the last one and, when the group is done,
    // recycles it and schedules its continuations. 1 when it completed it.
    static int FinishGroupJobs(JobGroup* group, uint64_t completionTag, uint32_t countDelta);
    bool HasQueuedWork();
    bool ProcessOneGroup();
    int StartGroup(JobGroup* group, JobInfo* first, uint64_t tag, uint32_t countDelta);
    int ExecuteJob(JobInfo* job, uint64_t completionTag, uint32_t countDelta);
    void AttachJobs(JobInfo* first, JobInfo* last, JobFence dependency);
    void ScheduleContinuations(AtomicNode* list);
    void ResolveDependency(const JobFence& dependency);
    void ReleaseQueueReference(JobGroup* group);
    void Drain();
    void Signal(int jobCount);
    void PushReady(JobInfo* first, JobInfo* last);

    friend class JobBatchDispatcher;

    AtomicStack* m_ReadyStack;
    AtomicQueue* m_GroupQueue;
    JobGroup* m_NullDependency;
    uint32_t m_NullDependencyTag;
    int32_t m_WorkerCount;
    Thread* m_Workers;
    CappedSemaphore* m_WakeUp;
    // Changed by every scheduler and worker: kept off the lines the workers
    // only read (quit mode, active workers, the fields above).
    [[maybe_unused]] char m_PendingPaddingBefore[64];
    std::atomic<int32_t> m_PendingJobs;
    [[maybe_unused]] char m_PendingPaddingAfter[64];
    std::atomic<int32_t> m_ActiveWorkers;
    [[maybe_unused]] char m_StreamPadding[64];
    std::atomic<bool> m_StreamBusy{false};
    StreamBuild m_Stream;
    std::atomic<int32_t> m_QuitMode;
    std::atomic<bool> m_Stopped;
    int32_t m_IdleLimit;
    core::string m_NamePrefix;
    core::string m_Name;
};

// True when the group of the fence has a real dependency on another group.
bool IsRealDependency(const JobFence& fence);

// Fence operations on the main queue.
inline void ClearFence(JobFence& fence) { fence = JobFence(); }
void SyncFenceNoClear(const JobFence& fence);
inline void SyncFence(JobFence& fence)
{
    if (fence.group == nullptr)
        return;
    SyncFenceNoClear(fence);
    ClearFence(fence);
}
bool IsFenceDone(const JobFence& fence);
void WaitForFences(const JobFence* fences, int count);

// Scheduling on the main queue. Each completes and clears a non-empty fence it
// is given first, then fills it with the new group's fence.
void ScheduleJob(JobFence& fence, JobFunc* function, void* userData, int flags = 0);
void ScheduleJobDepends(JobFence& fence, JobFunc* function, void* userData, const JobFence& dependsOn, int flags = 0);
void ScheduleJobForEach(JobFence& fence, JobForEachFunc* function, void* userData, int count,
                        JobFunc* completion = nullptr, int flags = 0);
void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc* function, void* userData, int count,
                               const JobFence& dependsOn, JobFunc* completion = nullptr, int flags = 0);
void ScheduleMultipleJobs(JobFence& fence, const JobDescription* jobs, int count, int flags = 0);
void ScheduleMultipleJobsDepends(JobFence& fence, const JobDescription* jobs, int count,
                                 const JobFence& dependsOn, int flags = 0);
JobFence ScheduleJobAndGetFence(JobFunc* function, void* userData, int flags = 0);

// The calling thread runs one ready job or starts one queued group; false when
// there was nothing, or no queue.
bool ExecuteOneJobQueueJob();

// The main queue, or null outside CreateJobSystem .. DestroyJobSystem.
JobQueue* GetJobQueue();

void CreateJobSystem();
// The same with a fixed number of workers (at least 1), whatever the
// processors: tests that compare results across worker counts.
void CreateJobSystemWithWorkers(int workerCount);
void ShutdownJobSystem();
void DestroyJobSystem();
