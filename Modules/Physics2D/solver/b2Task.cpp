/*
 * Cuts a task's items into ranges and runs one job per range, on the job queue when there is one
 * and on the calling thread otherwise. PlanJobs has to fill the ranges before a job starts, since
 * each job looks up its own by index. Jobs hold a raw pointer to the task, so the task must
 * outlive its fence.
 */
#include "Modules/Physics2D/solver/b2Task.h"

#include "Runtime/Jobs/JobBatchDispatcher.h"

namespace b2
{
namespace
{
int32_t WorkerCount() { return GetJobQueue() ? JobQueue::GetWorkerThreadCount() : 0; }

// ranges and task come from the same object but may differ in address, because b2JobRanges is a
// second base; run must cast task back to the exact class it was passed as.
void RunRangeOf(b2JobRanges* ranges, unsigned jobIndex, void (*run)(void*, int32_t, int32_t, int32_t), void* task)
{
    const BlockRange& range = ranges->m_blockRanges[jobIndex];
    run(task, static_cast<int32_t>(jobIndex), static_cast<int32_t>(range.startIndex),
        static_cast<int32_t>(range.rangeSize));
}
}

int32_t b2JobRanges::PlanJobs(int32_t count, int32_t workerCount)
{
    const int32_t jobs = CalculateJobCountWithMinIndicesPerJob(count, m_minItemsPerJob, workerCount);
    m_jobCount = ConfigureBlockRanges(m_blockRanges, count, jobs);
    return m_jobCount;
}

void b2RangedTask::JobFunction(void* task, unsigned jobIndex)
{
    b2RangedTask* self = static_cast<b2RangedTask*>(task);
    RunRangeOf(self, jobIndex,
               [](void* t, int32_t job, int32_t start, int32_t count) {
                   static_cast<b2RangedTask*>(t)->RunRange(job, start, count);
               },
               self);
}

void b2RangedTask::Run()
{
    const int32_t count = GetItemCount();
    // An empty task leaves m_jobCount and the fence as they were, so a fresh one still counts 0
    // jobs.
    if (count <= 0)
        return;
    PlanJobs(count, WorkerCount());
    if (GetJobQueue() == nullptr)
    {
        // Without a job system the ranges run here, in job order.
        for (int32_t i = 0; i < m_jobCount; ++i)
            JobFunction(this, static_cast<unsigned>(i));
        return;
    }
    ScheduleJobForEach(m_fence, &JobFunction, this, m_jobCount);
    if (m_waits)
        SyncFence(m_fence);
}

void b2BatchTask::SingleJobFunction(void* task) { static_cast<b2BatchTask*>(task)->Execute(); }

JobFence b2BatchTask::ScheduleSingle(const JobFence& dependency)
{
    if (GetJobQueue() == nullptr)
    {
        // Without a job system the chain runs here, in order.
        Execute();
        // Execute has already finished, so the next task of the chain has only the given
        // dependency left to wait for.
        return dependency;
    }
    m_dispatcher->ScheduleJobDepends(m_fence, &SingleJobFunction, this, dependency);
    return m_fence;
}

void b2BatchRangedTask::JobFunction(void* task, unsigned jobIndex)
{
    b2BatchRangedTask* self = static_cast<b2BatchRangedTask*>(task);
    RunRangeOf(self, jobIndex,
               [](void* t, int32_t job, int32_t start, int32_t count) {
                   static_cast<b2BatchRangedTask*>(t)->RunRange(job, start, count);
               },
               self);
}

JobFence b2BatchRangedTask::Schedule(const JobFence& dependency)
{
    const int32_t count = GetItemCount();
    if (count <= 0)
        return dependency;
    PlanJobs(count, WorkerCount());
    if (GetJobQueue() == nullptr)
    {
        for (int32_t i = 0; i < m_jobCount; ++i)
            JobFunction(this, static_cast<unsigned>(i));
        return dependency;
    }
    m_dispatcher->ScheduleJobForEachDepends(m_fence, &JobFunction, this, m_jobCount, nullptr, dependency);
    return m_fence;
}
}
