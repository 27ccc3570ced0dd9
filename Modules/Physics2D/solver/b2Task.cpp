#include "Modules/Physics2D/solver/b2Task.h"

namespace b2
{
int32_t b2RangedTask::PlanJobs(int32_t count, int32_t workerCount)
{
    const int32_t jobs = CalculateJobCountWithMinIndicesPerJob(count, m_minItemsPerJob, workerCount);
    m_jobCount = ConfigureBlockRanges(m_blockRanges, count, jobs);
    return m_jobCount;
}

void b2RangedTask::JobFunction(void* task, unsigned jobIndex)
{
    b2RangedTask* self = static_cast<b2RangedTask*>(task);
    const BlockRange& range = self->m_blockRanges[jobIndex];
    self->RunRange(static_cast<int32_t>(jobIndex), static_cast<int32_t>(range.startIndex),
                   static_cast<int32_t>(range.rangeSize));
}

void b2RangedTask::Run()
{
    const int32_t count = GetItemCount();
    if (count <= 0)
        return;
    if (GetJobQueue() == nullptr)
    {
        // Without a job system the ranges run here, in job order.
        PlanJobs(count, 0);
        for (int32_t i = 0; i < m_jobCount; ++i)
            JobFunction(this, static_cast<unsigned>(i));
        return;
    }
    PlanJobs(count, JobQueue::GetWorkerThreadCount());
    ScheduleJobForEach(m_fence, &JobFunction, this, m_jobCount);
    if (m_waits)
        SyncFence(m_fence);
}
}
