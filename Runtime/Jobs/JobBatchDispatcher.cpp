/*
 * Each schedule call builds a group through the main queue, and AddGroup links it to a private
 * chain and fills in the caller's fence, which is therefore valid before the hand-over. KickJobs
 * passes the whole chain on and empties the batch; it runs on request, at the job limit and on
 * destruction. Chain and counter are used without locks.
 */
#include "Runtime/Jobs/JobBatchDispatcher.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <algorithm>
#include <new>

namespace
{
    JobBatchDispatcher* s_GlobalBatch = nullptr;
}

JobBatchDispatcher::JobBatchDispatcher(int flags, int maxJobsPerKick)
    : m_First(nullptr)
    , m_Last(nullptr)
    , m_MaxJobs(maxJobsPerKick)
    , m_JobsInBatch(0)
{
    // Without a main queue the worker count is 0, and a limit of 0 would count as no limit in
    // AddGroup.
    if (m_MaxJobs == kLimitToWorkerCount)
        m_MaxJobs = std::max(1, JobQueue::GetWorkerThreadCount());
    if (!(flags & kJobNoDefaultDependency) && GetJobQueue() != nullptr)
        m_Dependency = GetJobQueue()->GetNullDependencyFence();
}

JobBatchDispatcher::~JobBatchDispatcher()
{
    KickJobs();
}

void JobBatchDispatcher::AddGroup(JobFence& fence, JobGroup* group)
{
    // Marks the group as held by the queue. A waiter may start and finish it before the kick; this
    // bit keeps the record from being recycled while the chain still links to it.
    group->count.fetch_or(0x80000000u, std::memory_order_relaxed);
    group->node->Link(nullptr);
    if (m_Last != nullptr)
        m_Last->node->Link(group->node);
    else
        m_First = group;
    m_Last = group;

    fence.group = group;
    // The tag rises by 1 when the group starts and by 1 when it completes, so the fence names the
    // completed state. It is read before a kick, after which workers may change it.
    fence.tag = static_cast<uint32_t>(group->state.GetTag()) + 2;

    m_JobsInBatch += group->jobCount;
    if (m_MaxJobs > 0 && m_JobsInBatch >= m_MaxJobs)
        KickJobs();
}

void JobBatchDispatcher::ScheduleJobDepends(JobFence& fence, JobFunc* function, void* userData, const JobFence& dependsOn)
{
    // The fence is about to be overwritten, so the work it still stands for is finished first.
    SyncFence(fence);
    JobQueue* queue = GetJobQueue();
    JobGroup* group = queue->CreateGroup(1, dependsOn.IsEmpty() ? m_Dependency : dependsOn);
    JobInfo* job = JobInfo::FromNode(group->state.GetPointer());
    job->function = function;
    job->userData = userData;
    job->flags = 0;
    AddGroup(fence, group);
}

void JobBatchDispatcher::ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc* function, void* userData, int count,
                                                   JobFunc* completion, const JobFence& dependsOn)
{
    SyncFence(fence);
    if (count <= 0)
        return;
    JobQueue* queue = GetJobQueue();
    JobGroup* group = queue->CreateGroup(count, dependsOn.IsEmpty() ? m_Dependency : dependsOn);
    JobInfo* job = JobInfo::FromNode(group->state.GetPointer());
    typedef void GenericFunc();
    JobFunc* generic = reinterpret_cast<JobFunc*>(reinterpret_cast<GenericFunc*>(function));
    for (int i = 0; i < count; ++i, job = job->Next())
    {
        job->function = generic;
        job->userData = userData;
        // The low bits carry the index that the queue passes to the function.
        job->flags = static_cast<int32_t>(static_cast<uint32_t>(i) | JobInfo::kForEachCall | JobInfo::kInGroupOfDifferentJobs);
    }
    group->completionFunction = completion;
    group->completionData = userData;
    // The completion counts as one more job: 8 indices make 9, and the queue calls it when 1 is
    // left. This must precede AddGroup, which may kick.
    if (completion != nullptr)
        group->count.fetch_add(1, std::memory_order_relaxed);
    AddGroup(fence, group);
}

void JobBatchDispatcher::KickJobs()
{
    if (m_First == nullptr || m_JobsInBatch == 0)
        return;
    // The chain is walked before it is handed over: afterwards workers own it.
    int jobs = 0;
    for (AtomicNode* node = m_First->node;; node = node->Next())
    {
        jobs += static_cast<JobGroup*>(node->data[0])->jobCount;
        if (node == m_Last->node)
            break;
    }
    GetJobQueue()->EnqueueGroupChain(m_First->node, m_Last->node, jobs);
    m_First = nullptr;
    m_Last = nullptr;
    m_JobsInBatch = 0;
}

void CombineJobFences(JobFence& out, JobBatchDispatcher& batch, const JobFence* fences, int count)
{
    if (count <= 0)
    {
        out = JobFence();
        return;
    }
    bool allEqual = true;
    for (int i = 1; i < count && allEqual; ++i)
        allEqual = fences[i] == fences[0];
    if (allEqual)
    {
        // Equal fences, or a single one, need no new group and cause no kick.
        out = fences[0];
        return;
    }
    batch.KickJobs();
    out = GetJobQueue()->CombineFences(fences, count);
}

JobBatchDispatcher* GetGlobalJobBatchDispatcher()
{
    return s_GlobalBatch;
}

void CreateGlobalJobBatchDispatcher()
{
    if (s_GlobalBatch != nullptr)
        return;
    void* memory = AllocateWithLabel(sizeof(JobBatchDispatcher), kMemJobScheduler, 16);
    // The constructor copies the main queue's null-dependency fence, so that queue must exist by
    // now.
    s_GlobalBatch = new (memory) JobBatchDispatcher(0, JobBatchDispatcher::kNoLimit);
}

void DestroyGlobalJobBatchDispatcher()
{
    if (s_GlobalBatch == nullptr)
        return;
    // The destructor kicks leftover groups into the main queue, which must therefore still be
    // alive.
    s_GlobalBatch->~JobBatchDispatcher();
    FreeWithLabel(s_GlobalBatch, kMemJobScheduler);
    s_GlobalBatch = nullptr;
}
