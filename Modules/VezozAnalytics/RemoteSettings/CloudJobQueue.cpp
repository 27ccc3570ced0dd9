/*
 * Runs jobs on a queue with one worker thread, behind an m_Created flag that makes Schedule drop
 * work outside the span from Create to Destroy.
 */
#include "Modules/VezozAnalytics/RemoteSettings/CloudJobQueue.h"

#include "Runtime/Threads/Thread.h"

void CloudJobQueue::Create()
{
    if (m_Created)
        return;
    m_Queue = new JobQueue(1, 32768, -1, "CloudJob", "Worker");
    // Level 1: halfway between the policy's minimum and the normal priority.
    if (m_Queue->GetThreadCount() > 0)
        m_Queue->GetWorkerThreads()[0].SetPriority(1);
    m_Created = true;
}

void CloudJobQueue::Destroy()
{
    if (!m_Created)
        return;
    // Cleared first, so that Schedule drops what a job still running tries to add during the
    // shutdown.
    m_Created = false;
    m_Queue->Shutdown(JobQueue::kQuitWhenIdle);
    delete m_Queue;
    m_Queue = nullptr;
}

bool CloudJobQueue::Schedule(JobFunc* function, void* userData)
{
    if (m_Created)
        m_Queue->ScheduleJob(function, userData, JobFence(), kJobScheduleQueued | kJobNoDefaultDependency);
    return true;
}

CloudJobQueue& GetCloudJobQueue()
{
    static CloudJobQueue s_Queue;
    return s_Queue;
}
