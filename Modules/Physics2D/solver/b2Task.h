#pragma once

// The step's task framework: a ranged task cuts its items into at most 16
// block ranges by the per-job minimum of the solver settings and runs one
// job per range on the job queue. Jobs write only their own items and their
// own per-job list; the stepping thread applies the lists afterwards.

#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Jobs/JobQueue.h"

#include <cstdint>

namespace b2
{
class b2World;

inline constexpr int32_t b2_maxJobsPerTask = 16;

class b2Task
{
public:
    virtual void Run() = 0;
    virtual int32_t GetItemCount() const = 0;

protected:
    ~b2Task() = default;
};

class b2RangedTask : public b2Task
{
public:
    void Run() override;

    // The job count and ranges for count items with the given worker count
    // (0 workers: one job over everything).
    int32_t PlanJobs(int32_t count, int32_t workerCount);

    JobFence m_fence;
    b2World* m_world;
    int32_t m_minItemsPerJob;
    int32_t m_jobCount = 0;
    BlockRange m_blockRanges[b2_maxJobsPerTask];

protected:
    b2RangedTask(b2World* world, int32_t minItemsPerJob, bool waits)
        : m_world(world), m_minItemsPerJob(minItemsPerJob > 0 ? minItemsPerJob : 1), m_waits(waits)
    {
    }
    ~b2RangedTask() = default;
    // Items [start, start + count) of job jobIndex.
    virtual void RunRange(int32_t jobIndex, int32_t start, int32_t count) = 0;

private:
    static void JobFunction(void* task, unsigned jobIndex);
    bool m_waits;
};
}
