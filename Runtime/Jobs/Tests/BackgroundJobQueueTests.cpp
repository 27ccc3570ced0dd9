/*
 * Checks that calls queued from a background job run later on the main thread, that the background
 * queue has a fixed set of low-priority workers, and that a background job can depend on a job of
 * the main queue. Posted calls take two steps: a background job queues them, and they run when the
 * main thread calls ExecuteMainThreadJobs.
 */
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/Tests/JobTestSupport.h"
#include "Runtime/Threads/Thread.h"

#include <vector>

namespace
{
    struct PostedCalls
    {
        BackgroundJobQueue* queue;
        std::vector<int> order; // touched on the main thread only
        std::atomic<int> offMainThread{0};
        int values[100];

        // Enqueue gets the address of a Call, so the array must stay in place until the main
        // thread has run the calls. Each round therefore drains the queue before its PostedCalls
        // goes out of scope.
        struct Call
        {
            PostedCalls* owner;
            int value;
        };
        Call calls[100];

        static void Record(void* userData)
        {
            Call* call = static_cast<Call*>(userData);
            if (!CurrentThread::IsMainThread())
                call->owner->offMainThread.fetch_add(1);
            call->owner->order.push_back(call->value);
        }
        static void Post(void* userData)
        {
            PostedCalls* self = static_cast<PostedCalls*>(userData);
            for (int i = 0; i < 100; ++i)
            {
                self->calls[i] = {self, i};
                self->queue->Enqueue(Record, &self->calls[i]);
            }
        }
    };
}

TEST_F(JobSystemTest, CallsPostedFromBackgroundRunOnTheMainThreadInOrder)
{
    BackgroundJobQueue* background = GetBackgroundJobQueue();
    ASSERT_NE(nullptr, background);
    for (int round = 0; round < 3; ++round)
    {
        PostedCalls posted;
        posted.queue = background;
        JobFence fence = background->ScheduleJobDepends(PostedCalls::Post, &posted, JobFence());
        SyncFence(fence);
        // The fence covers Post alone: by now the 100 calls are queued, but none has run.
        EXPECT_TRUE(posted.order.empty());

        background->ExecuteMainThreadJobs();
        ASSERT_EQ(100u, posted.order.size());
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(i, posted.order[i]);
        EXPECT_EQ(0, posted.offMainThread.load());

        // A second pass adds nothing, because a call leaves the queue when it runs.
        background->ExecuteMainThreadJobs();
        EXPECT_EQ(100u, posted.order.size());
    }
}

TEST_F(JobSystemTest, BackgroundQueueHasSixteenLowestPriorityWorkers)
{
    JobQueue& queue = GetBackgroundJobQueue()->GetQueue();
    ASSERT_EQ(16, queue.GetThreadCount());
    for (int i = 0; i < queue.GetThreadCount(); ++i)
        EXPECT_EQ(Thread::kLowestPriority, queue.GetWorkerThreads()[i].GetPriority()) << i;
    EXPECT_STREQ("Background Job.Worker 15", queue.GetWorkerThreads()[15].GetName());
}

TEST_F(JobSystemTest, BackgroundJobWaitsForAMainQueueFence)
{
    Gate gate;
    JobFence held;
    ScheduleJob(held, Gate::Hold, &gate);
    ThreadRecord record;
    JobFence fence = GetBackgroundJobQueue()->ScheduleJobDepends(ThreadRecord::Run, &record, held, kJobScheduleImmediate);
    ASSERT_TRUE(WaitUntil([&] { return gate.entered.load(); }));
    // The gate job is running and its fence can't complete until the gate opens, so a run of
    // record during this pause would mean that the dependency was ignored.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(0, record.runs.load());
    gate.open.store(true);
    SyncFence(fence);
    EXPECT_EQ(1, record.runs.load());
    SyncFence(held);
}
