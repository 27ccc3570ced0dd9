#pragma once

// Gathers job groups and hands them to the main queue in one step (one
// exchange on the group queue and one series of wake-ups). A dispatcher
// belongs to one thread at a time.

#include "Runtime/Jobs/JobQueue.h"

class JobBatchDispatcher
{
public:
    enum
    {
        kNoLimit = -1,
        kLimitToWorkerCount = -2,
    };
    // Flags bit 1 (kJobNoDefaultDependency): jobs without a dependency of their
    // own get none, instead of the queue's null-dependency group.
    explicit JobBatchDispatcher(int flags = 0, int maxJobsPerKick = kNoLimit);
    // Kicks what is left.
    ~JobBatchDispatcher();

    JobBatchDispatcher(const JobBatchDispatcher&) = delete;
    JobBatchDispatcher& operator=(const JobBatchDispatcher&) = delete;

    void ScheduleJobDepends(JobFence& fence, JobFunc* function, void* userData, const JobFence& dependsOn);
    void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc* function, void* userData, int count,
                                   JobFunc* completion, const JobFence& dependsOn);
    void KickJobs();

    int GetJobsInBatch() const { return m_JobsInBatch; }
    int GetMaxJobsPerKick() const { return m_MaxJobs; }

private:
    void AddGroup(JobFence& fence, JobGroup* group);

    JobGroup* m_First;
    JobGroup* m_Last;
    JobFence m_Dependency;
    int m_MaxJobs;
    int m_JobsInBatch;
};

// One fence standing for all given fences: the fence itself when they are all
// equal, else a new combined group (the batch is kicked first so that the
// fences' groups can run).
void CombineJobFences(JobFence& out, JobBatchDispatcher& batch, const JobFence* fences, int count);

// The process-wide dispatcher (flags 0, no limit), made by CreateJobSystem.
JobBatchDispatcher* GetGlobalJobBatchDispatcher();
void CreateGlobalJobBatchDispatcher();
void DestroyGlobalJobBatchDispatcher();
