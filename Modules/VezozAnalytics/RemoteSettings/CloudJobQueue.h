#pragma once

// The analytics module's one worker thread ("CloudJob.Worker 0"): the
// configuration download, event dispatch and archive file work run on it in
// the order scheduled, never in parallel with each other. Results go back to
// the main thread through the background queue's main-thread list.

#include "Runtime/Jobs/JobQueue.h"

class CloudJobQueue
{
public:
    CloudJobQueue() = default;
    ~CloudJobQueue() { Destroy(); }

    CloudJobQueue(const CloudJobQueue&) = delete;
    CloudJobQueue& operator=(const CloudJobQueue&) = delete;

    // Does nothing when created.
    void Create();
    // Shuts the queue down (running what was left) and joins its worker.
    void Destroy();
    // Ignored before Create and after Destroy; always answers true.
    bool Schedule(JobFunc* function, void* userData);

    bool IsCreated() const { return m_Created; }
    JobQueue* GetQueue() const { return m_Queue; }

private:
    bool m_Created = false;
    JobQueue* m_Queue = nullptr;
};

// The module's queue, made by the dispatcher service when it initialises.
CloudJobQueue& GetCloudJobQueue();
