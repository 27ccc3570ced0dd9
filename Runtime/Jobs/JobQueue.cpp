// The job queue, in this order:
//   worker count, fences and the ready list (CalculateWorkerCount, PushReady)
//   groups: taking, building, stream chunks, scheduling (TakeGroup .. EnqueueGroupChain)
//   starting a group and resolving its dependency (ProcessOneGroup, StartGroup, ResolveDependency)
//   running jobs: one, a run of like jobs, several ready ones (ExecuteJob .. RunSeveralReadyJobs)
//   waiting, fence combination and the schedule calls (WaitForJobGroup .. ScheduleMultipleJobs)
//   the workers' loop, drain and shutdown (WorkerLoop .. Shutdown)
//   the free functions over the global queue and its creation (SyncFenceNoClear .. DestroyJobSystem)

#include "Runtime/Jobs/JobQueue.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/BootConfig.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/FormatText.h"
#include "Runtime/Utilities/PlatformSystemInfo.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
    constexpr uint32_t kQueueReference = 0x80000000u;
    constexpr uint32_t kJobCountMask = 0x7FFFFFFFu;
    // Freed job records a thread keeps before it gives them back to the pool
    // in one exchange.
    constexpr int kRecordCacheLimit = 1024;
    // Groups of at least this many jobs take the whole pool in one exchange.
    constexpr int kBulkRecordRequest = 64;
    // Most ready jobs a worker takes at once.
    constexpr int kReadyBatchSize = 64;
    // Records of a large immediate group built and pushed at a time.
    constexpr int kStreamChunk = 512;

    AtomicStack* s_JobPool = nullptr;
    AtomicStack* s_GroupPool = nullptr;
    JobQueue* s_MainQueue = nullptr;

    thread_local Semaphore* t_WaitSemaphore = nullptr;

    // Free records of the calling thread, one cache for jobs and one for
    // groups: records it freed (kept with their tail, so that they go back to
    // the pool in one exchange) and the rest of a list it took from the pool
    // in one exchange.
    struct NodeCache
    {
        AtomicNode* loose;
        AtomicNode* looseTail;
        int looseCount;
        AtomicNode* bulk;
    };
    thread_local NodeCache t_JobCache __attribute__((tls_model("initial-exec"))) = {};
    thread_local NodeCache t_GroupCache __attribute__((tls_model("initial-exec"))) = {};
    thread_local bool t_CacheRegistered __attribute__((tls_model("initial-exec"))) = false;

    // Ready jobs a worker took from its queue's stack together; the worker
    // runs them before it looks at the stack again, and so do its nested waits.
    struct ReadyBatch
    {
        JobQueue* queue;
        int begin;
        int end;
        JobInfo* jobs[kReadyBatchSize];
    };
    thread_local ReadyBatch t_ReadyBatch __attribute__((tls_model("initial-exec"))) = {};
    thread_local bool t_IsWorker __attribute__((tls_model("initial-exec"))) = false;

    void FlushRecordCaches();
    // Gives a thread's records back when it ends.
    struct RecordCacheOwner
    {
        ~RecordCacheOwner() { FlushRecordCaches(); }
    };

    void WakeUpMarker(void*) {}
    void CombinedJob(void*, unsigned) {}

    // A for-each of more indices than the queue's threads can use runs as one
    // job per thread, each taking chunks of indices from a shared counter
    // until none is left: a record per index costs more than a small item's
    // work, and a thread that is held up (preempted, or busy elsewhere) keeps
    // no unstarted indices from the others. Up to this many indices per
    // thread, each index keeps its own job.
    constexpr int kForEachJobsPerThreadLimit = 8;
    // Chunks per thread: enough to balance items of uneven cost and threads
    // that start late, few enough that the shared counter is rarely touched.
    constexpr int kForEachChunksPerThread = 32;

    // What the jobs of one for-each share; the last job to finish frees it.
    struct ForEachRanges
    {
        JobForEachFunc* function;
        void* userData;
        uint32_t count;
        uint32_t chunkCount;
        std::atomic<uint32_t> nextChunk;
        std::atomic<uint32_t> unfinished;
    };

    void RunForEachRange(void* data, unsigned)
    {
        ForEachRanges* ranges = static_cast<ForEachRanges*>(data);
        const uint64_t count = ranges->count;
        const uint32_t chunkCount = ranges->chunkCount;
        JobForEachFunc* const function = ranges->function;
        void* const userData = ranges->userData;
        for (uint32_t chunk = ranges->nextChunk.fetch_add(1, std::memory_order_relaxed); chunk < chunkCount;
             chunk = ranges->nextChunk.fetch_add(1, std::memory_order_relaxed))
        {
            const unsigned begin = static_cast<unsigned>(count * chunk / chunkCount);
            const unsigned end = static_cast<unsigned>(count * (chunk + 1) / chunkCount);
            for (unsigned i = begin; i < end; ++i)
                function(userData, i);
        }
        if (ranges->unfinished.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            ranges->~ForEachRanges();
            FreeWithLabel(ranges, kMemTempJobAlloc);
        }
    }

    // Both call forms share the job's function slot; the flags say which one it holds.
    typedef void GenericFunc();
    inline JobFunc* AsJobFunc(JobForEachFunc* function)
    {
        return reinterpret_cast<JobFunc*>(reinterpret_cast<GenericFunc*>(function));
    }
    inline JobForEachFunc* AsForEachFunc(JobFunc* function)
    {
        return reinterpret_cast<JobForEachFunc*>(reinterpret_cast<GenericFunc*>(function));
    }

    inline void Pause()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    void CreatePools()
    {
        if (s_JobPool == nullptr)
            s_JobPool = CreateAtomicStack();
        if (s_GroupPool == nullptr)
            s_GroupPool = CreateAtomicStack();
    }

    void RegisterRecordCaches()
    {
        if (t_CacheRegistered)
            return;
        t_CacheRegistered = true;
        static thread_local RecordCacheOwner owner;
        (void)owner;
    }

    inline AtomicNode* TakeFirst(AtomicNode*& list)
    {
        AtomicNode* node = list;
        list = node->Next();
        return node;
    }

    // The records a cache hands out were mostly last written by other
    // threads, each one a cache miss for the taker: while the caller fills
    // the record it took, the next one's record (payload: the group its node
    // points at) and the link after it are fetched. Only the owning thread
    // walks its cache's lists; the next node was itself fetched by the take
    // before.
    inline void FetchAhead(const AtomicNode* next, bool payload)
    {
        if (next == nullptr)
            return;
        if (const AtomicNode* after = next->Next())
            __builtin_prefetch(after, 1);
        if (payload)
            if (const char* record = static_cast<const char*>(__atomic_load_n(&next->data[0], __ATOMIC_RELAXED)))
            {
                __builtin_prefetch(record, 1);
                __builtin_prefetch(record + 64, 1);
            }
    }

    // bulk: the caller needs many records (or schedules for others), so an
    // empty cache takes the pool's whole list at once instead of one record
    // per exchange. payload: the nodes point at the records (groups).
    // Null when the pool is empty too.
    AtomicNode* TakeNode(NodeCache& cache, AtomicStack* pool, bool bulk, bool payload)
    {
        if (cache.loose != nullptr)
        {
            AtomicNode* node = TakeFirst(cache.loose);
            if (--cache.looseCount == 0)
                cache.looseTail = nullptr;
            FetchAhead(cache.loose, payload);
            return node;
        }
        if (cache.bulk == nullptr && bulk)
        {
            cache.bulk = pool->PopAll();
            if (cache.bulk != nullptr)
                RegisterRecordCaches();
        }
        if (cache.bulk != nullptr)
        {
            AtomicNode* node = TakeFirst(cache.bulk);
            FetchAhead(cache.bulk, payload);
            return node;
        }
        return pool->Pop();
    }

    void PutNode(NodeCache& cache, AtomicStack* pool, AtomicNode* node)
    {
        RegisterRecordCaches();
        node->Link(cache.loose);
        if (cache.loose == nullptr)
            cache.looseTail = node;
        cache.loose = node;
        if (++cache.looseCount >= kRecordCacheLimit)
        {
            pool->PushAll(cache.loose, cache.looseTail);
            cache.loose = cache.looseTail = nullptr;
            cache.looseCount = 0;
        }
    }

    void FreeJobMemory(AtomicNode* node)
    {
        FreeWithLabel(node, kMemThread);
    }

    void FreeGroupMemory(AtomicNode* node)
    {
        JobGroup* group = static_cast<JobGroup*>(node->data[0]);
        if (group->dependencies != nullptr)
            FreeWithLabel(group->dependencies, kMemTempJobAlloc);
        group->~JobGroup();
        FreeWithLabel(group, kMemThread);
        FreeWithLabel(node, kMemThread);
    }

    void FlushNodeCache(NodeCache& cache, AtomicStack* pool, void (*release)(AtomicNode*))
    {
        AtomicNode* lists[2] = {cache.loose, cache.bulk};
        cache.loose = cache.looseTail = cache.bulk = nullptr;
        cache.looseCount = 0;
        for (AtomicNode* list : lists)
        {
            if (list == nullptr)
                continue;
            if (pool != nullptr)
            {
                AtomicNode* last = list;
                while (AtomicNode* next = last->Next())
                    last = next;
                pool->PushAll(list, last);
                continue;
            }
            // The job system is gone: nobody will take them any more.
            while (list != nullptr)
            {
                AtomicNode* next = list->Next();
                release(list);
                list = next;
            }
        }
    }

    void FlushRecordCaches()
    {
        FlushNodeCache(t_JobCache, s_JobPool, &FreeJobMemory);
        FlushNodeCache(t_GroupCache, s_GroupPool, &FreeGroupMemory);
    }

    JobInfo* AllocateJob(bool bulk = false)
    {
        if (AtomicNode* node = TakeNode(t_JobCache, s_JobPool, bulk || !t_IsWorker, false))
            return JobInfo::FromNode(node);
        void* memory = AllocateWithLabel(sizeof(JobInfo), kMemThread, 16);
        JobInfo* job = new (memory) JobInfo();
        job->node._next = nullptr;
        return job;
    }

    void FreeJob(JobInfo* job)
    {
        PutNode(t_JobCache, s_JobPool, &job->node);
    }

    void RecycleGroup(JobGroup* group)
    {
        if (group->dependencies != nullptr)
        {
            FreeWithLabel(group->dependencies, kMemTempJobAlloc);
            group->dependencies = nullptr;
            group->dependencyCount = 0;
        }
        PutNode(t_GroupCache, s_GroupPool, group->node);
    }

    // Only for the recycler that arrives after the completing job took the
    // continuations: the completion swap may still be in flight.
    void RecycleGroupWhenComplete(JobGroup* group)
    {
        while (group->state.GetTag() & 1)
            Pause();
        RecycleGroup(group);
    }

    Semaphore* GetWaitSemaphore()
    {
        if (t_WaitSemaphore == nullptr)
        {
            void* memory = AllocateWithLabel(sizeof(Semaphore), kMemThread, 16);
            t_WaitSemaphore = new (memory) Semaphore();
        }
        return t_WaitSemaphore;
    }

    inline bool TagIs(uint64_t groupTag, uint32_t fenceTag, uint32_t offset)
    {
        return static_cast<uint32_t>(groupTag) == fenceTag - offset;
    }
}

bool IsRealDependency(const JobFence& fence)
{
    return fence.group != nullptr && !fence.group->IsNullDependency();
}

int JobQueue::CalculateWorkerCount(int processorCount)
{
    const int count = std::clamp(processorCount - 1, 0, kMaxWorkerCount);
    return count == 0 ? 1 : count;
}

int JobQueue::GetWorkerThreadCount()
{
    return s_MainQueue != nullptr ? s_MainQueue->m_WorkerCount : 0;
}

JobQueue::JobQueue(int workerCount, size_t scratchBlockSize, int processor, const char* namePrefix, const char* name,
                   int idleLimit)
    : m_ReadyStack(nullptr)
    , m_GroupQueue(nullptr)
    , m_NullDependency(nullptr)
    , m_NullDependencyTag(0)
    , m_WorkerCount(workerCount)
    , m_Workers(nullptr)
    , m_WakeUp(nullptr)
    , m_PendingJobs(0)
    , m_ActiveWorkers(0)
    , m_QuitMode(kQuitNone)
    , m_Stopped(false)
    , m_IdleLimit(idleLimit)
    , m_NamePrefix(namePrefix, kMemThread)
    , m_Name(name, kMemThread)
{
    CreatePools();
    m_ReadyStack = CreateAtomicStack();
    m_GroupQueue = CreateAtomicQueue(kMemThread);

    m_NullDependency = CreateGroup(0, JobFence());
    m_NullDependency->isNullDependency.store(true, std::memory_order_relaxed);
    m_NullDependencyTag = static_cast<uint32_t>(m_NullDependency->state.GetTag()) + 2;

    // Without workers nobody but the waiting threads can run the jobs: the
    // queue starts out as a stopped one, whose waits never sleep.
    m_Stopped.store(workerCount <= 0, std::memory_order_relaxed);
    m_WakeUp = new CappedSemaphore(std::max(workerCount, 1));
    m_Workers = new Thread[std::max(workerCount, 1)];
    for (int i = 0; i < workerCount; ++i)
    {
        // The formatted text is a temporary; the thread keeps its own copy.
        m_Workers[i].SetName(FormatText("{0}.{1} {2}", m_NamePrefix.c_str(), m_Name.c_str(), static_cast<int32_t>(i)).c_str());
        m_Workers[i].SetScratchBlockSize(scratchBlockSize);
        m_Workers[i].Run(&JobQueue::WorkerLoop, this, 0, processor);
    }
}

JobQueue::~JobQueue()
{
    Shutdown(kQuitImmediately);
    // Work scheduled after the stop ran on waiting threads or is run now; the
    // group queue must be empty before it goes.
    Drain();
    delete[] m_Workers;
    m_Workers = nullptr;
    delete m_WakeUp;
    m_WakeUp = nullptr;
    m_NullDependency->isNullDependency.store(false, std::memory_order_relaxed);
    RecycleGroup(m_NullDependency);
    m_NullDependency = nullptr;
    DestroyAtomicStack(m_ReadyStack);
    DestroyAtomicQueue(m_GroupQueue, kMemThread);
}

JobFence JobQueue::GetNullDependencyFence() const
{
    JobFence fence;
    fence.group = m_NullDependency;
    fence.tag = m_NullDependencyTag;
    return fence;
}

void JobQueue::Signal(int jobCount)
{
    const int n = std::min(m_WorkerCount, jobCount);
    if (n <= 0)
        return;
    // Workers that are awake find the work themselves; a worker on its way to
    // sleep looks at the queues once more after it stopped counting as active.
    // A read-modify-write rather than a fence: ordered against the worker's
    // decrement on the same counter, and understood by the thread sanitizer.
#if (defined(__x86_64__) || defined(__i386__)) && !defined(__SANITIZE_THREAD__)
    // Every caller has just published its work with a locked instruction,
    // which on this processor already orders the read after it.
    const int active = m_ActiveWorkers.load(std::memory_order_relaxed);
#else
    const int active = m_ActiveWorkers.fetch_add(0, std::memory_order_seq_cst);
#endif
    if (active >= m_WorkerCount)
        return;
    m_WakeUp->Signal(n);
}

bool JobQueue::HasQueuedWork()
{
    return !m_ReadyStack->IsEmpty() || !m_GroupQueue->IsEmpty();
}

void JobQueue::PushReady(JobInfo* first, JobInfo* last)
{
    first->group->GetQueue()->m_ReadyStack->PushAll(&first->node, &last->node);
}

JobGroup* JobQueue::TakeGroup(int jobCount, const JobFence& dependency)
{
    JobGroup* group;
    AtomicNode* node = TakeNode(t_GroupCache, s_GroupPool, !t_IsWorker, true);
    if (node != nullptr)
    {
        group = static_cast<JobGroup*>(node->data[0]);
        group->node = node;
    }
    else
    {
        void* memory = AllocateWithLabel(sizeof(JobGroup), kMemThread, 16);
        group = new (memory) JobGroup();
        group->state.Clear();
        group->dependencies = nullptr;
        group->dependencyCount = 0;
        void* nodeMemory = AllocateWithLabel(sizeof(AtomicNode), kMemThread, 16);
        node = new (nodeMemory) AtomicNode();
        node->data[0] = group;
        group->node = node;
    }
    node->Link(nullptr);
    __atomic_store_n(&node->data[0], static_cast<void*>(group), __ATOMIC_RELAXED);

    group->count.store(static_cast<uint32_t>(jobCount), std::memory_order_relaxed);
    group->jobCount = jobCount;
    group->lastJob = nullptr;
    group->completionFunction = nullptr;
    group->completionData = nullptr;
    group->dependency = dependency;
    group->scheduleMode = 0;
    group->isNullDependency.store(false, std::memory_order_relaxed);
    group->queue.store(this, std::memory_order_relaxed);
    if (group->dependencies != nullptr)
    {
        FreeWithLabel(group->dependencies, kMemTempJobAlloc);
        group->dependencies = nullptr;
        group->dependencyCount = 0;
    }
    return group;
}

JobInfo* JobQueue::BuildJobs(JobGroup* group, const JobFill& fill, int begin, int end, JobInfo*& last)
{
    JobInfo* first = nullptr;
    last = nullptr;
    const bool bulk = group->jobCount >= kBulkRecordRequest;
    for (int i = begin; i < end; ++i)
    {
        JobInfo* job = AllocateJob(bulk);
        job->group = group;
        if (fill.list != nullptr)
        {
            job->function = fill.list[i].function;
            job->userData = fill.list[i].userData;
        }
        else
        {
            job->function = fill.function;
            job->userData = fill.userData;
        }
        job->flags = static_cast<int32_t>(fill.flags | (fill.indexed ? static_cast<uint32_t>(i) : 0u));
        job->node.Link(nullptr);
        if (last != nullptr)
            last->node.Link(&job->node);
        else
            first = job;
        last = job;
    }
    return first;
}

JobGroup* JobQueue::CreateGroup(int jobCount, const JobFence& dependency)
{
    JobGroup* group = TakeGroup(jobCount, dependency);
    JobInfo* last = nullptr;
    JobInfo* first = BuildJobs(group, JobFill{}, 0, jobCount, last);
    group->lastJob = last;
    group->state.Set(first != nullptr ? &first->node : nullptr, group->state.GetTag());
    return group;
}

JobFence JobQueue::ScheduleFilled(int jobCount, const JobFence& dependency, const JobFill& fill, JobFunc* completion,
                                  void* completionData, int mode)
{
    JobGroup* group = TakeGroup(jobCount, dependency);
    group->completionFunction = completion;
    group->completionData = completionData;
    if (completion != nullptr)
        group->count.fetch_add(1, std::memory_order_relaxed);
    const uint64_t tag = group->state.GetTag();

    if (mode == kJobScheduleImmediate && !IsRealDependency(dependency) && jobCount >= 2 * kStreamChunk)
    {
        // A large group starts while its records are still being made: each
        // chunk goes onto the ready stack as soon as it is built. The count covers every job from
        // the start, so the group cannot complete before the last chunk.
        m_PendingJobs.fetch_add(jobCount, std::memory_order_relaxed);
        group->scheduleMode = static_cast<uint8_t>(mode);
        group->state.Set(nullptr, tag + 1);
        StreamBuild& stream = m_Stream;
        if (!m_StreamBusy.exchange(true, std::memory_order_acquire))
        {
            stream.group = group;
            stream.fill = fill;
            stream.jobCount = jobCount;
            stream.chunkCount = (jobCount + kStreamChunk - 1) / kStreamChunk;
            stream.nextChunk.store(0, std::memory_order_relaxed);
            stream.active.store(1, std::memory_order_release);
            BuildStreamChunks(false);
            // Every chunk is claimed; helpers still building finish before the
            // slot (and the caller's job list) may go.
            stream.active.store(0, std::memory_order_seq_cst);
            while (stream.builders.load(std::memory_order_seq_cst) != 0)
                Pause();
            m_StreamBusy.store(false, std::memory_order_release);
            JobFence fence;
            fence.group = group;
            fence.tag = static_cast<uint32_t>(tag) + 2;
            return fence;
        }
        // Another thread's group holds the slot: this one is built here alone.
        for (int begin = 0; begin < jobCount; begin += kStreamChunk)
        {
            JobInfo* last = nullptr;
            JobInfo* first = BuildJobs(group, fill, begin, std::min(jobCount, begin + kStreamChunk), last);
            PushReady(first, last);
            // Workers that ran out of work meanwhile may have gone to sleep;
            // while all are awake this posts nothing.
            Signal(jobCount - begin);
        }
        JobFence fence;
        fence.group = group;
        fence.tag = static_cast<uint32_t>(tag) + 2;
        return fence;
    }

    JobInfo* last = nullptr;
    JobInfo* first = BuildJobs(group, fill, 0, jobCount, last);
    group->lastJob = last;
    return ScheduleGroupFrom(group, mode, first, tag, false);
}

JobInfo* JobQueue::BuildStreamChunks(bool helper)
{
    StreamBuild& stream = m_Stream;
    for (;;)
    {
        const int chunk = stream.nextChunk.fetch_add(1, std::memory_order_relaxed);
        if (chunk >= stream.chunkCount)
            return nullptr;
        const int begin = chunk * kStreamChunk;
        JobInfo* last = nullptr;
        JobInfo* first = BuildJobs(stream.group, stream.fill, begin, std::min(stream.jobCount, begin + kStreamChunk), last);
        // A helper runs what it built: the records stay in its own cache
        // from building to running to its next chunk.
        if (helper)
            return first;
        PushReady(first, last);
        // Workers that ran out of work meanwhile may have gone to sleep;
        // while all are awake this posts nothing.
        Signal(stream.jobCount - begin);
    }
}

bool JobQueue::HelpBuildStream()
{
    StreamBuild& stream = m_Stream;
    if (stream.active.load(std::memory_order_relaxed) == 0)
        return false;
    // Counted before the second look: the scheduler waits for every helper
    // that saw the group before it lets the slot go.
    stream.builders.fetch_add(1, std::memory_order_seq_cst);
    JobInfo* chunk = nullptr;
    if (stream.active.load(std::memory_order_seq_cst) != 0)
        chunk = BuildStreamChunks(true);
    stream.builders.fetch_sub(1, std::memory_order_seq_cst);
    if (chunk == nullptr)
        return false;
    // The group is started: its completion tag is the current one + 1.
    const uint64_t completionTag = chunk->group->state.GetTag() + 1;
    constexpr int kRunLength = 64;
    JobInfo* run[kRunLength];
    while (chunk != nullptr)
    {
        int count = 0;
        while (chunk != nullptr && count < kRunLength)
        {
            run[count++] = chunk;
            chunk = chunk->Next();
        }
        ExecuteJobRun(run, count, completionTag);
    }
    return true;
}

JobFence JobQueue::ScheduleGroup(JobGroup* group, int mode)
{
    if (group->jobCount == 0)
        return JobFence();
    AtomicNode* first;
    uint64_t tag;
    group->state.Read(first, tag);
    return ScheduleGroupFrom(group, mode, JobInfo::FromNode(first), tag, true);
}

JobFence JobQueue::ScheduleGroupFrom(JobGroup* group, int mode, JobInfo* firstJob, uint64_t tag, bool published)
{
    if (group->jobCount == 0)
        return JobFence();
    AtomicNode* first = firstJob != nullptr ? &firstJob->node : nullptr;
    const int jobCount = group->jobCount;
    m_PendingJobs.fetch_add(jobCount, std::memory_order_relaxed);
    group->scheduleMode = static_cast<uint8_t>(mode);

    if (mode == kJobScheduleImmediate)
    {
        // Nobody else can reach the jobs yet, so the group's fields stay ours
        // until they are pushed or attached.
        JobInfo* last = group->lastJob;
        const JobFence dependency = group->dependency;
        group->state.Set(nullptr, tag + 1);
        if (IsRealDependency(dependency))
            AttachJobs(JobInfo::FromNode(first), last, dependency);
        else
            PushReady(JobInfo::FromNode(first), last);
    }
    else
    {
        // A group made by ScheduleFilled is published only now, for the
        // worker that starts it.
        if (!published)
            group->state.Set(first, tag);
        group->count.fetch_or(kQueueReference, std::memory_order_relaxed);
        m_GroupQueue->Enqueue(group->node);
    }

    Signal(jobCount);

    JobFence fence;
    fence.group = group;
    fence.tag = static_cast<uint32_t>(tag) + 2;
    return fence;
}

void JobQueue::EnqueueGroupChain(AtomicNode* first, AtomicNode* last, int jobCount)
{
    m_PendingJobs.fetch_add(jobCount, std::memory_order_relaxed);
    m_GroupQueue->EnqueueAll(first, last);
    Signal(jobCount);
}

void JobQueue::ReleaseQueueReference(JobGroup* group)
{
    const uint32_t count = group->count.fetch_add(kQueueReference, std::memory_order_acq_rel) + kQueueReference;
    if (count == 0)
        RecycleGroupWhenComplete(group);
}

bool JobQueue::ProcessOneGroup()
{
    AtomicNode* node = m_GroupQueue->Dequeue();
    if (node == nullptr)
        return false;
    JobGroup* group = static_cast<JobGroup*>(__atomic_load_n(&node->data[0], __ATOMIC_RELAXED));
    group->node = node;

    AtomicNode* first;
    uint64_t tag;
    group->state.Read(first, tag);
    if (first != nullptr && (tag & 1) == 0)
        StartGroup(group, JobInfo::FromNode(first), tag, kQueueReference | 1);
    else
        ReleaseQueueReference(group);
    return true;
}

int JobQueue::StartGroup(JobGroup* group, JobInfo* first, uint64_t tag, uint32_t countDelta)
{
    if (group->state.StartIf(&first->node, tag) == &first->node)
    {
        JobInfo* last = group->lastJob;
        const JobFence dependency = group->dependency;
        if (IsRealDependency(dependency))
        {
            AttachJobs(first, last, dependency);
        }
        else if (first == last)
        {
            ExecuteJob(first, tag + 2, countDelta);
            return 1;
        }
        else
        {
            PushReady(first->Next(), last);
            ExecuteJob(first, tag + 2, countDelta);
            return -1;
        }
    }
    if (countDelta & kQueueReference)
        ReleaseQueueReference(group);
    return 0;
}

void JobQueue::AttachJobs(JobInfo* first, JobInfo* last, JobFence dependency)
{
    for (;;)
    {
        JobGroup* target = dependency.group;
        if (target == nullptr || target->IsNullDependency())
        {
            PushReady(first, last);
            return;
        }

        AtomicNode* pointer;
        uint64_t tag;
        target->state.Read(pointer, tag);
        if (TagIs(tag, dependency.tag, 2))
        {
            if (pointer != nullptr && target->state.StartIf(pointer, tag) == pointer)
            {
                // We started the dependency: hang our jobs on it, then its own
                // jobs must go on, behind its own dependency.
                JobInfo* targetLast = target->lastJob;
                const JobFence next = target->dependency;
                if (!target->state.AddIfTag(&first->node, &last->node, tag + 1))
                    PushReady(first, last);
                first = JobInfo::FromNode(pointer);
                last = targetLast;
                dependency = next;
                continue;
            }
            if (!target->state.AddIfTag(&first->node, &last->node, tag + 1))
                PushReady(first, last);
            return;
        }
        if (TagIs(tag, dependency.tag, 1))
        {
            if (!target->state.AddIfTag(&first->node, &last->node, tag))
                PushReady(first, last);
            return;
        }
        PushReady(first, last);
        return;
    }
}

void JobQueue::ResolveDependency(const JobFence& dependency)
{
    JobGroup* group = dependency.group;
    AtomicNode* pointer;
    uint64_t tag;
    group->state.Read(pointer, tag);
    if (TagIs(tag, dependency.tag, 2))
    {
        ErrorString("JobQueue::ResolveDependency should no longer be used. (-2)");
        if (pointer != nullptr && group->GetQueue()->StartGroup(group, JobInfo::FromNode(pointer), tag, 1) > 0)
            return;
        group->state.Read(pointer, tag);
    }
    while (TagIs(tag, dependency.tag, 1))
    {
        ErrorString("JobQueue::ResolveDependency should no longer be used. (-1)");
        if (JobInfo* job = PopReadyJob())
        {
            JobGroup* owner = job->group;
            const int completed = ExecuteJob(job, owner->state.GetTag() + 1, 1);
            if (completed && owner == group)
                return;
        }
        else
        {
            Pause();
        }
        tag = group->state.GetTag();
    }
}

int JobQueue::ExecuteJob(JobInfo* job, uint64_t completionTag, uint32_t countDelta)
{
    JobGroup* group = job->group;
    JobQueue* queue = group->GetQueue();
    queue->m_PendingJobs.fetch_sub(1, std::memory_order_relaxed);

    const uint32_t flags = static_cast<uint32_t>(job->flags);
    const JobFence dependency = (flags & JobInfo::kDependencyFromArray)
        ? group->dependencies[flags & JobInfo::kIndexMask]
        : group->dependency;
    if (IsRealDependency(dependency) && !IsFenceDone(dependency))
        ResolveDependency(dependency);

    if (flags & JobInfo::kForEachCall)
        AsForEachFunc(job->function)(job->userData, flags & JobInfo::kIndexMask);
    else
        job->function(job->userData);

    const int completed = FinishGroupJobs(group, completionTag, countDelta);
    FreeJob(job);
    return completed;
}

int JobQueue::FinishGroupJobs(JobGroup* group, uint64_t completionTag, uint32_t countDelta)
{
    // Read before the count drops: once it does, another thread may complete
    // and recycle the group.
    JobQueue* queue = group->GetQueue();
    JobFunc* completion = group->completionFunction;
    void* completionData = group->completionData;

    uint32_t count = group->count.fetch_sub(countDelta, std::memory_order_acq_rel) - countDelta;
    if (completion != nullptr && (count & kJobCountMask) == 1)
    {
        completion(completionData);
        count = group->count.fetch_sub(1, std::memory_order_acq_rel) - 1;
    }

    if ((count & kJobCountMask) != 0)
        return 0;
    AtomicNode* continuations = group->state.TakeAll(completionTag);
    if (count == 0)
        RecycleGroup(group);
    queue->ScheduleContinuations(continuations);
    return 1;
}

void JobQueue::ScheduleContinuations(AtomicNode* list)
{
    struct Chain
    {
        JobQueue* queue;
        JobInfo* first;
        JobInfo* last;
        int count;
    };
    Chain chains[2] = {};

    while (list != nullptr)
    {
        AtomicNode* next = list->Next();
        JobInfo* job = JobInfo::FromNode(list);
        if (job->function == &WakeUpMarker)
        {
            Semaphore* semaphore = static_cast<Semaphore*>(job->userData);
            FreeJob(job);
            semaphore->Signal();
        }
        else
        {
            JobQueue* owner = job->group->GetQueue();
            int slot = 0;
            while (slot < 2 && chains[slot].queue != nullptr && chains[slot].queue != owner)
                ++slot;
            if (slot == 2)
            {
                // More than two queues in one list: hand this one over alone.
                job->node.Link(nullptr);
                owner->PushReady(job, job);
                owner->Signal(1);
            }
            else
            {
                Chain& chain = chains[slot];
                chain.queue = owner;
                job->node.Link(chain.first != nullptr ? &chain.first->node : nullptr);
                if (chain.last == nullptr)
                    chain.last = job;
                chain.first = job;
                ++chain.count;
            }
        }
        list = next;
    }

    for (Chain& chain : chains)
    {
        if (chain.queue == nullptr)
            continue;
        chain.queue->m_ReadyStack->PushAll(&chain.first->node, &chain.last->node);
        chain.queue->Signal(chain.count);
    }
}

JobInfo* JobQueue::PopReadyJob()
{
    ReadyBatch& batch = t_ReadyBatch;
    if (batch.begin < batch.end && batch.queue == this)
        return batch.jobs[batch.begin++];
    // Only workers take several: they always come back for the rest, where
    // another thread might leave jobs stranded in its batch.
    const int want = t_IsWorker && batch.begin >= batch.end ? ReadyBatchWant() : 1;
    if (want == 1)
        return JobInfo::FromNode(m_ReadyStack->Pop());
    AtomicNode* nodes[kReadyBatchSize];
    const int taken = m_ReadyStack->PopSeveral(nodes, want);
    if (taken == 0)
        return nullptr;
    batch.queue = this;
    batch.begin = 0;
    batch.end = taken - 1;
    for (int i = 1; i < taken; ++i)
        batch.jobs[i - 1] = JobInfo::FromNode(nodes[i]);
    return JobInfo::FromNode(nodes[0]);
}

bool JobQueue::ExecuteOneReadyJob()
{
    JobInfo* job = PopReadyJob();
    if (job == nullptr)
        return false;
    // Jobs of one group that follow it in the batch run with it, counted once.
    JobInfo* run[kReadyBatchSize + 1];
    int count = 0;
    run[count++] = job;
    ReadyBatch& batch = t_ReadyBatch;
    if (batch.queue == this)
    {
        while (batch.begin < batch.end && JoinsRun(job, batch.jobs[batch.begin]))
            run[count++] = batch.jobs[batch.begin++];
    }
    ExecuteRun(run, count);
    return true;
}

int JobQueue::ReadyBatchWant() const
{
    return std::clamp(m_PendingJobs.load(std::memory_order_relaxed) / (2 * (m_WorkerCount + 1)), 1, kReadyBatchSize);
}

bool JobQueue::JoinsRun(const JobInfo* first, const JobInfo* next)
{
    return next->group == first->group && !(first->flags & JobInfo::kDependencyFromArray) &&
           !(next->flags & JobInfo::kDependencyFromArray);
}

int JobQueue::ExecuteRun(JobInfo** run, int count)
{
    const uint64_t completionTag = run[0]->group->state.GetTag() + 1;
    return count == 1 ? ExecuteJob(run[0], completionTag, 1) : ExecuteJobRun(run, count, completionTag);
}

int JobQueue::ExecuteJobRun(JobInfo** jobs, int count, uint64_t completionTag)
{
    JobGroup* group = jobs[0]->group;
    JobQueue* queue = group->GetQueue();
    queue->m_PendingJobs.fetch_sub(count, std::memory_order_relaxed);

    const JobFence dependency = group->dependency;
    if (IsRealDependency(dependency) && !IsFenceDone(dependency))
        ResolveDependency(dependency);

    for (int i = 0; i < count; ++i)
    {
        JobInfo* job = jobs[i];
        const uint32_t flags = static_cast<uint32_t>(job->flags);
        if (flags & JobInfo::kForEachCall)
            AsForEachFunc(job->function)(job->userData, flags & JobInfo::kIndexMask);
        else
            job->function(job->userData);
    }

    const int completed = FinishGroupJobs(group, completionTag, static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i)
        FreeJob(jobs[i]);
    return completed;
}

int JobQueue::RunSeveralReadyJobs(JobGroup* waited)
{
    // Up to one batch in one exchange, all run here before the wait looks at
    // its group again, so that nothing is left behind in this thread's hands.
    const int want = ReadyBatchWant();
    AtomicNode* nodes[kReadyBatchSize];
    const int taken = want == 1 ? (nodes[0] = m_ReadyStack->Pop()) != nullptr : m_ReadyStack->PopSeveral(nodes, want);
    if (taken == 0)
        return -1;
    int completedWaited = 0;
    JobInfo* run[kReadyBatchSize];
    int i = 0;
    while (i < taken)
    {
        int count = 0;
        run[count++] = JobInfo::FromNode(nodes[i++]);
        while (i < taken && JoinsRun(run[0], JobInfo::FromNode(nodes[i])))
            run[count++] = JobInfo::FromNode(nodes[i++]);
        JobGroup* owner = run[0]->group;
        if (ExecuteRun(run, count) && owner == waited)
            completedWaited = 1;
    }
    return completedWaited;
}

bool JobQueue::ExecuteOneJob()
{
    // While a large group is being built, a worker builds and runs chunks of
    // its own: one claim per chunk instead of a fight over the ready stack.
    if (t_IsWorker && HelpBuildStream())
        return true;
    return ExecuteOneReadyJob() || HelpBuildStream() || ProcessOneGroup();
}

void JobQueue::WaitForJobGroup(JobGroup* group, uint32_t fenceTag)
{
    if (group == nullptr)
        return;

    AtomicNode* pointer;
    uint64_t tag;
    group->state.Read(pointer, tag);
    if (TagIs(tag, fenceTag, 2))
    {
        if (pointer != nullptr && group->GetQueue()->StartGroup(group, JobInfo::FromNode(pointer), tag, 1) > 0)
            return;
        group->state.Read(pointer, tag);
    }

    while (TagIs(tag, fenceTag, 1))
    {
        JobInfo* job = nullptr;
        if (!t_IsWorker)
        {
            const int ran = RunSeveralReadyJobs(group);
            if (ran > 0)
                return;
            if (ran == 0)
            {
                tag = group->state.GetTag();
                continue;
            }
        }
        else
        {
            job = PopReadyJob();
        }
        if (job != nullptr)
        {
            JobGroup* owner = job->group;
            const int completed = ExecuteJob(job, owner->state.GetTag() + 1, 1);
            if (completed && owner == group)
                return;
        }
        else if (IsStopped() || group->GetQueue()->IsStopped())
        {
            // No worker is left to finish the group: its remaining jobs are ours.
            if (!ExecuteOneJob() && !group->GetQueue()->ExecuteOneJob())
                Pause();
        }
        else if (CurrentThread::IsMainThread())
        {
            Semaphore* semaphore = GetWaitSemaphore();
            JobInfo* record = AllocateJob();
            record->function = &WakeUpMarker;
            record->userData = semaphore;
            record->flags = 0;
            record->group = nullptr;
            if (group->state.AddIfTag(&record->node, &record->node, tag))
            {
                // The thread that starts a group pushes the rest of its jobs
                // just after it marks the group as started, so some may have
                // become ready since the look above: they run here rather than
                // wait for a worker that is slow to wake. The marker's signal
                // comes when the group completes, also when this thread
                // completes it.
                while (RunSeveralReadyJobs(group) == 0 && TagIs(group->state.GetTag(), fenceTag, 1))
                {
                }
                semaphore->WaitForSignal();
            }
            else
                FreeJob(record);
        }
        else
        {
            Pause();
        }
        // Only the tag steers the loop; reading it alone leaves the group's
        // line to the workers that finish its jobs.
        tag = group->state.GetTag();
    }
}

JobFence JobQueue::CombineFences(const JobFence* fences, int count)
{
    if (count <= 0)
        return JobFence();

    JobGroup* group = CreateGroup(count, JobFence());
    group->dependencies = static_cast<JobFence*>(AllocateWithLabel(sizeof(JobFence) * count, kMemTempJobAlloc, 16));
    group->dependencyCount = static_cast<uint32_t>(count);
    std::memcpy(static_cast<void*>(group->dependencies), fences, sizeof(JobFence) * count);

    AtomicNode* firstNode;
    uint64_t tag;
    group->state.Read(firstNode, tag);
    JobInfo* job = JobInfo::FromNode(firstNode);
    for (int i = 0; i < count; ++i, job = job->Next())
    {
        job->function = AsJobFunc(&CombinedJob);
        job->userData = nullptr;
        job->flags = static_cast<int32_t>(static_cast<uint32_t>(i) | JobInfo::kForEachCall |
                                          JobInfo::kInGroupOfDifferentJobs | JobInfo::kDependencyFromArray);
    }

    m_PendingJobs.fetch_add(count, std::memory_order_relaxed);
    group->state.Set(nullptr, tag + 1);

    job = JobInfo::FromNode(firstNode);
    for (int i = 0; i < count; ++i)
    {
        // The link is read first: once attached, the job may run and be reused.
        JobInfo* next = job->Next();
        job->node.Link(nullptr);
        AttachJobs(job, job, fences[i]);
        job = next;
    }
    Signal(count);

    JobFence fence;
    fence.group = group;
    fence.tag = static_cast<uint32_t>(tag) + 2;
    return fence;
}

JobFence JobQueue::ScheduleJob(JobFunc* function, void* userData, const JobFence& dependsOn, int flags)
{
    JobFence dependency = dependsOn;
    if (dependency.IsEmpty() && !(flags & kJobNoDefaultDependency))
        dependency = GetNullDependencyFence();
    JobFill fill;
    fill.function = function;
    fill.userData = userData;
    return ScheduleFilled(1, dependency, fill, nullptr, nullptr, flags & ~kJobNoDefaultDependency);
}

JobFence JobQueue::ScheduleJobForEach(JobForEachFunc* function, void* userData, int count,
                                      const JobFence& dependsOn, JobFunc* completion, int flags)
{
    if (count <= 0)
        return JobFence();
    JobFence dependency = dependsOn;
    if (dependency.IsEmpty() && !(flags & kJobNoDefaultDependency))
        dependency = GetNullDependencyFence();
    JobFill fill;
    fill.function = AsJobFunc(function);
    fill.userData = userData;
    fill.flags = JobInfo::kForEachCall | JobInfo::kInGroupOfDifferentJobs;
    fill.indexed = true;
    const int threads = m_WorkerCount + 1;
    if (count <= kForEachJobsPerThreadLimit * threads)
        return ScheduleFilled(count, dependency, fill, completion, userData, flags & ~kJobNoDefaultDependency);
    const int chunkCount = std::min(count, kForEachChunksPerThread * threads);
    void* memory = AllocateWithLabel(sizeof(ForEachRanges), kMemTempJobAlloc, 16);
    ForEachRanges* ranges = new (memory) ForEachRanges{function, userData, static_cast<uint32_t>(count),
                                                       static_cast<uint32_t>(chunkCount), {0u}, {static_cast<uint32_t>(threads)}};
    fill.function = AsJobFunc(&RunForEachRange);
    fill.userData = ranges;
    return ScheduleFilled(threads, dependency, fill, completion, userData, flags & ~kJobNoDefaultDependency);
}

JobFence JobQueue::ScheduleMultipleJobs(const JobDescription* jobs, int count, const JobFence& dependsOn, int flags)
{
    if (count <= 0)
        return JobFence();
    JobFence dependency = dependsOn;
    if (dependency.IsEmpty() && !(flags & kJobNoDefaultDependency))
        dependency = GetNullDependencyFence();
    JobFill fill;
    fill.list = jobs;
    fill.flags = JobInfo::kInGroupOfDifferentJobs;
    return ScheduleFilled(count, dependency, fill, nullptr, nullptr, flags & ~kJobNoDefaultDependency);
}

void* JobQueue::WorkerLoop(void* userData)
{
    static_cast<JobQueue*>(userData)->RunWorker();
    return nullptr;
}

void JobQueue::RunWorker()
{
    t_IsWorker = true;
    m_ActiveWorkers.fetch_add(1, std::memory_order_relaxed);
    int idleLoops = 0;
    while (m_QuitMode.load(std::memory_order_acquire) != kQuitImmediately)
    {
        if (ExecuteOneJob())
        {
            idleLoops = 0;
            continue;
        }
        if (m_QuitMode.load(std::memory_order_acquire) == kQuitWhenIdle)
            break;
        if (idleLoops != m_IdleLimit &&
            m_PendingJobs.load(std::memory_order_relaxed) >= m_ActiveWorkers.load(std::memory_order_relaxed))
        {
            CurrentThread::Sleep(0);
            ++idleLoops;
            continue;
        }
        m_ActiveWorkers.fetch_sub(1, std::memory_order_seq_cst);
        // Schedulers skip the wake-up while every worker counts as active, so
        // work that arrived just now is looked for once more before sleeping.
        if (!HasQueuedWork())
            m_WakeUp->Wait();
        m_ActiveWorkers.fetch_add(1, std::memory_order_relaxed);
        idleLoops = 0;
    }
    m_ActiveWorkers.fetch_sub(1, std::memory_order_relaxed);
    // Jobs this worker took but did not run go back for the others.
    ReadyBatch& batch = t_ReadyBatch;
    while (batch.begin < batch.end)
    {
        JobInfo* job = batch.jobs[--batch.end];
        job->node.Link(nullptr);
        m_ReadyStack->Push(&job->node);
    }
    batch.begin = batch.end = 0;
    FlushRecordCaches();
}

void JobQueue::Drain()
{
    while (ExecuteOneJob())
    {
    }
}

void JobQueue::Shutdown(int quitMode)
{
    if (m_Stopped.load(std::memory_order_acquire))
        return;
    m_QuitMode.store(quitMode, std::memory_order_release);
    m_WakeUp->Signal(m_WorkerCount);
    for (int i = 0; i < m_WorkerCount; ++i)
        m_Workers[i].WaitForExit(true);
    m_Stopped.store(true, std::memory_order_release);
    // Jobs the workers left behind run here, so that fences waited on later
    // are complete instead of blocking forever.
    Drain();
}

// ---------------------------------------------------------------------------
// Fence operations and scheduling on the main queue.

void SyncFenceNoClear(const JobFence& fence)
{
    if (fence.group == nullptr || s_MainQueue == nullptr)
        return;
    s_MainQueue->WaitForJobGroup(fence.group, fence.tag);
}

bool IsFenceDone(const JobFence& fence)
{
    if (fence.group == nullptr)
        return true;
    const uint64_t tag = fence.group->state.GetTag();
    return !TagIs(tag, fence.tag, 2) && !TagIs(tag, fence.tag, 1);
}

void WaitForFences(const JobFence* fences, int count)
{
    if (count <= 0 || s_MainQueue == nullptr)
        return;
    JobFence combined = s_MainQueue->CombineFences(fences, count);
    SyncFence(combined);
}

void ScheduleJob(JobFence& fence, JobFunc* function, void* userData, int flags)
{
    SyncFence(fence);
    fence = s_MainQueue->ScheduleJob(function, userData, JobFence(), flags);
}

void ScheduleJobDepends(JobFence& fence, JobFunc* function, void* userData, const JobFence& dependsOn, int flags)
{
    SyncFence(fence);
    fence = s_MainQueue->ScheduleJob(function, userData, dependsOn, flags);
}

void ScheduleJobForEach(JobFence& fence, JobForEachFunc* function, void* userData, int count,
                        JobFunc* completion, int flags)
{
    SyncFence(fence);
    fence = s_MainQueue->ScheduleJobForEach(function, userData, count, JobFence(), completion, flags);
}

void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc* function, void* userData, int count,
                               const JobFence& dependsOn, JobFunc* completion, int flags)
{
    SyncFence(fence);
    fence = s_MainQueue->ScheduleJobForEach(function, userData, count, dependsOn, completion, flags);
}

void ScheduleMultipleJobs(JobFence& fence, const JobDescription* jobs, int count, int flags)
{
    SyncFence(fence);
    fence = s_MainQueue->ScheduleMultipleJobs(jobs, count, JobFence(), flags);
}

void ScheduleMultipleJobsDepends(JobFence& fence, const JobDescription* jobs, int count,
                                 const JobFence& dependsOn, int flags)
{
    SyncFence(fence);
    fence = s_MainQueue->ScheduleMultipleJobs(jobs, count, dependsOn, flags);
}

JobFence ScheduleJobAndGetFence(JobFunc* function, void* userData, int flags)
{
    return s_MainQueue->ScheduleJob(function, userData, JobFence(), flags);
}

bool ExecuteOneJobQueueJob()
{
    return s_MainQueue != nullptr && s_MainQueue->ExecuteOneJob();
}

JobQueue* GetJobQueue()
{
    return s_MainQueue;
}

void CreateJobSystem()
{
    CreateJobSystemWithWorkers(JobQueue::CalculateWorkerCount(GetProcessorCount()));
}

void CreateJobSystemWithWorkers(int workerCount)
{
    if (s_MainQueue != nullptr)
        return;
    CreatePools();
    const int workers = std::clamp(workerCount, 1, JobQueue::kMaxWorkerCount);
    const int idleLimit =
        BootConfigInt{&GetBootConfigData(), "max-num-loops-no-job-before-going-idle", JobQueue::kDefaultIdleLoopLimit}
            .Get();
    s_MainQueue = new JobQueue(workers, JobQueue::kWorkerScratchBlockSize, -1, "Job", "Worker", idleLimit);
    CreateBackgroundJobQueue(idleLimit);
    CreateGlobalJobBatchDispatcher();
}

void ShutdownJobSystem()
{
    if (s_MainQueue == nullptr)
        return;
    if (JobBatchDispatcher* batch = GetGlobalJobBatchDispatcher())
        batch->KickJobs();
    s_MainQueue->Shutdown(JobQueue::kQuitImmediately);
    if (BackgroundJobQueue* background = GetBackgroundJobQueue())
        background->GetQueue().Shutdown(JobQueue::kQuitWhenIdle);
}

void DestroyJobSystem()
{
    if (s_MainQueue == nullptr)
        return;
    ShutdownJobSystem();
    DestroyGlobalJobBatchDispatcher();
    DestroyBackgroundJobQueue();
    delete s_MainQueue;
    s_MainQueue = nullptr;

    FlushRecordCaches();
    if (s_GroupPool != nullptr)
    {
        while (AtomicNode* node = s_GroupPool->Pop())
        {
            JobGroup* group = static_cast<JobGroup*>(node->data[0]);
            if (group->dependencies != nullptr)
                FreeWithLabel(group->dependencies, kMemTempJobAlloc);
            group->~JobGroup();
            FreeWithLabel(group, kMemThread);
            FreeWithLabel(node, kMemThread);
        }
        DestroyAtomicStack(s_GroupPool);
        s_GroupPool = nullptr;
    }
    if (s_JobPool != nullptr)
    {
        while (AtomicNode* node = s_JobPool->Pop())
            FreeWithLabel(node, kMemThread);
        DestroyAtomicStack(s_JobPool);
        s_JobPool = nullptr;
    }
}
