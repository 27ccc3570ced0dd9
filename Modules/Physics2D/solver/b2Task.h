#pragma once

// The step's task framework: a ranged task cuts its items into at most 16
// block ranges by the per-job minimum of the solver settings and runs one
// job per range on the job queue. Jobs write only their own items and their
// own per-job list; the stepping thread applies the lists afterwards.
// Batch tasks belong to one island batch: they add their jobs to the batch's
// dispatcher behind a dependency and hand their own fence to the next task
// of the chain.

#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Jobs/JobQueue.h"

#include "Runtime/Utilities/DynamicArray.h"

#include <array>
#include <cstdint>
#include <utility>

class JobBatchDispatcher;

namespace b2
{
class b2World;
class b2DiscreteIsland;

inline constexpr int32_t b2_maxJobsPerTask = 16;

// One list per job of a task, under the jobs' label.
template <class T>
using b2JobLists = std::array<dynamic_array<T>, b2_maxJobsPerTask>;

template <class T, size_t... I>
b2JobLists<T> b2MakeJobListsOf(std::index_sequence<I...>)
{
    return {((void)I, dynamic_array<T>(kMemTempJobAlloc))...};
}

template <class T>
b2JobLists<T> b2MakeJobLists()
{
    return b2MakeJobListsOf<T>(std::make_index_sequence<b2_maxJobsPerTask>());
}

// How a task's items are cut into jobs.
struct b2JobRanges
{
    explicit b2JobRanges(int32_t minItemsPerJob) : m_minItemsPerJob(minItemsPerJob > 0 ? minItemsPerJob : 1) {}

    // The job count and ranges for count items with the given worker count
    // (0 workers: one job over everything).
    int32_t PlanJobs(int32_t count, int32_t workerCount);

    int32_t m_minItemsPerJob;
    int32_t m_jobCount = 0;
    BlockRange m_blockRanges[b2_maxJobsPerTask];
};

class b2Task
{
public:
    virtual void Run() = 0;
    virtual int32_t GetItemCount() const = 0;

protected:
    ~b2Task() = default;
};

class b2RangedTask : public b2Task, public b2JobRanges
{
public:
    // Schedules one job per range (nothing for no items); waits for them
    // when the task is built to wait, else the caller syncs m_fence.
    void Run() override;

    JobFence m_fence;
    b2World* m_world;

protected:
    b2RangedTask(b2World* world, int32_t minItemsPerJob, bool waits)
        : b2JobRanges(minItemsPerJob), m_world(world), m_waits(waits)
    {
    }
    ~b2RangedTask() = default;
    // Items [start, start + count) of job jobIndex.
    virtual void RunRange(int32_t jobIndex, int32_t start, int32_t count) = 0;

private:
    static void JobFunction(void* task, unsigned jobIndex);
    bool m_waits;
};

// Starts every task, then waits for all of them.
template <class... Tasks>
void b2RunTogether(Tasks&... tasks)
{
    (tasks.Run(), ...);
    (SyncFence(tasks.m_fence), ...);
}

class b2BatchTask
{
public:
    b2BatchTask(JobBatchDispatcher* dispatcher, b2World* world, b2DiscreteIsland* island)
        : m_dispatcher(dispatcher), m_world(world), m_island(island)
    {
    }
    // Adds the task's jobs behind the dependency and returns the task's own
    // fence; a task with nothing to do returns the dependency it was given.
    virtual JobFence Schedule(const JobFence& dependency) = 0;
    virtual ~b2BatchTask() = default;

    JobBatchDispatcher* m_dispatcher;
    JobFence m_fence;
    b2World* m_world;
    b2DiscreteIsland* m_island;

protected:
    // One job running Execute behind the dependency.
    JobFence ScheduleSingle(const JobFence& dependency);
    virtual void Execute() {}

private:
    static void SingleJobFunction(void* task);
};

class b2BatchRangedTask : public b2BatchTask, public b2JobRanges
{
public:
    b2BatchRangedTask(JobBatchDispatcher* dispatcher, b2World* world, b2DiscreteIsland* island, int32_t minItemsPerJob)
        : b2BatchTask(dispatcher, world, island), b2JobRanges(minItemsPerJob)
    {
    }
    JobFence Schedule(const JobFence& dependency) override;
    virtual int32_t GetItemCount() const = 0;

protected:
    virtual void RunRange(int32_t jobIndex, int32_t start, int32_t count) = 0;

private:
    static void JobFunction(void* task, unsigned jobIndex);
};
}
