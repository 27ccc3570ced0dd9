/*
 * Checks the job queue from its worker count to its shutdown: fences, for-each groups,
 * dependencies, combined fences, and which thread ends up running a job. Many tests hold workers
 * inside a Gate job, wait until it has been entered, and only then schedule the work under test,
 * so that it is known which threads are free to run it. The gate has to be opened before anything
 * that depends on the held job is waited on. Waiting on a fence may run jobs on the waiting
 * thread; tests that need a worker to do the work poll with WaitUntil instead.
 */
#include "Runtime/Jobs/Tests/JobTestSupport.h"

#include "Runtime/Utilities/PlatformSystemInfo.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Utilities/BootConfig.h"
#include "Runtime/Threads/Thread.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// This file's own names: its test program compiles as one unit.
namespace JobQueueTestsFile
{

namespace
{
    void Increment(void* userData) { static_cast<std::atomic<int>*>(userData)->fetch_add(1); }
}

TEST(JobQueueWorkerCount, IsOneFewerThanProcessorsWithinOneTo128)
{
    // The result is processors - 1, held between 1 and 128: 129 and 400 both give 128, while 0, 1
    // and 2 all give 1.
    const struct { int processors; int workers; } cases[] = {
        {0, 1}, {1, 1}, {2, 1}, {3, 2}, {8, 7}, {128, 127}, {129, 128}, {400, 128},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.workers, JobQueue::CalculateWorkerCount(c.processors)) << c.processors << " processors";
}

TEST_F(JobSystemTest, MainQueueHasOneWorkerFewerThanProcessors)
{
    EXPECT_EQ(JobQueue::CalculateWorkerCount(GetProcessorCount()), JobQueue::GetWorkerThreadCount());
    EXPECT_EQ(JobQueue::GetWorkerThreadCount(), GetJobQueue()->GetThreadCount());
}

TEST_F(JobSystemTest, EmptyAndRecycledFencesAreComplete)
{
    JobFence empty;
    EXPECT_TRUE(IsFenceDone(empty));
    SyncFence(empty);

    std::atomic<int> counter{0};
    JobFence fence;
    ScheduleJob(fence, Increment, &counter);
    // SyncFence empties the fence it is given, so a copy is needed to keep asking about the
    // finished group.
    const JobFence kept = fence;
    SyncFence(fence);
    EXPECT_TRUE(fence.IsEmpty());
    EXPECT_EQ(1, counter.load());

    // Reuse the pools so that the kept fence's group is recycled and running again.
    for (int i = 0; i < 64; ++i)
    {
        JobFence other;
        ScheduleJob(other, Increment, &counter);
        EXPECT_TRUE(IsFenceDone(kept));
        // The variant that doesn't clear is needed because kept is const and is asked again on the
        // next pass.
        SyncFenceNoClear(kept);
        SyncFence(other);
    }
    // One job before the loop and 64 in it.
    EXPECT_EQ(65, counter.load());
}

TEST_F(JobSystemTest, ForEachOfCountZeroGivesTheEmptyFence)
{
    std::atomic<int> counter{0};
    JobFence fence;
    // Increment is also passed as the completion, so a counter of 0 shows that a for-each over
    // nothing skips its completion as well.
    ScheduleJobForEach(fence, [](void* d, unsigned) { Increment(d); }, &counter, 0, Increment);
    EXPECT_TRUE(fence.IsEmpty());
    EXPECT_EQ(0, counter.load());
}

namespace
{
    // Shared record of one for-each. Item marks its index before it raises done, and Complete
    // copies done at the moment it runs, so a completion that came too early would leave a number
    // below 257 in doneAtCompletion. The -1 there means that it never ran.
    struct ForEachData
    {
        static constexpr int kCount = 257;
        std::atomic<int> done{0};
        std::atomic<int> seen[kCount];
        std::atomic<int> completions{0};
        std::atomic<int> doneAtCompletion{-1};
        std::atomic<bool> duplicate{false};

        // Before C++20 a default-constructed std::atomic holds no defined value, so the array
        // elements are set to 0 by hand.
        ForEachData() { for (auto& s : seen) s.store(0); }

        static void Item(void* userData, unsigned index)
        {
            ForEachData* data = static_cast<ForEachData*>(userData);
            // fetch_add returns the value before the addition, so anything but 0 means that this
            // index has run before.
            if (data->seen[index].fetch_add(1) != 0)
                data->duplicate.store(true);
            data->done.fetch_add(1);
        }
        static void Complete(void* userData)
        {
            ForEachData* data = static_cast<ForEachData*>(userData);
            data->doneAtCompletion.store(data->done.load());
            data->completions.fetch_add(1);
        }
    };
}

TEST_F(JobSystemTest, ForEachRunsEveryIndexOnceAndItsCompletionOnceAfterThem)
{
    for (int mode : {kJobScheduleQueued, kJobScheduleImmediate})
    {
        // Races depend on timing, so each mode is tried 50 times with fresh data.
        for (int round = 0; round < 50; ++round)
        {
            ForEachData data;
            JobFence fence;
            ScheduleJobForEach(fence, &ForEachData::Item, &data, ForEachData::kCount, &ForEachData::Complete, mode);
            SyncFence(fence);
            ASSERT_EQ(1, data.completions.load()) << "mode " << mode;
            ASSERT_EQ(ForEachData::kCount, data.doneAtCompletion.load());
            ASSERT_FALSE(data.duplicate.load());
            for (int i = 0; i < ForEachData::kCount; ++i)
                ASSERT_EQ(1, data.seen[i].load()) << i;
        }
    }
}

namespace
{
    // Same idea as ForEachData with a size chosen at run time. It keeps no duplicate flag, since
    // Check finds an index that ran twice by its count of 2.
    struct LargeForEach
    {
        // Atomics can't be copied or moved, so the vector gets its full size here and never grows.
        explicit LargeForEach(int n) : count(n), seen(n) {}
        int count;
        std::vector<std::atomic<int>> seen;
        std::atomic<int> done{0};
        std::atomic<int> doneAtCompletion{-1};
        std::atomic<int> completions{0};
        static void Item(void* userData, unsigned index)
        {
            auto* data = static_cast<LargeForEach*>(userData);
            data->seen[index].fetch_add(1);
            data->done.fetch_add(1);
        }
        static void Complete(void* userData)
        {
            auto* data = static_cast<LargeForEach*>(userData);
            data->doneAtCompletion.store(data->done.load());
            data->completions.fetch_add(1);
        }
        // Call this only after the group's fence has completed, or the counts are still changing.
        // The ASSERT in the loop stops at the first bad index but leaves only Check, so the test
        // goes on with its next group.
        void Check(const char* what)
        {
            EXPECT_EQ(1, completions.load()) << what << " " << count;
            EXPECT_EQ(count, doneAtCompletion.load()) << what << " " << count;
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(1, seen[i].load()) << what << " " << count << " index " << i;
        }
    };
}

// Large groups are built in pieces while their first jobs already run, by
// the scheduling thread and by idle workers; several threads may schedule
// such groups at once. Every index still runs once and the completion once
// after all, on both sides of the size from which groups are built so, and
// just past the count from which a for-each shares chunks among one job per
// thread.
TEST_F(JobSystemTest, LargeGroupsBuiltWhileRunningRunEveryJobOnce)
{
    // With 7 workers this is 8 * 8 + 1 = 65, one more than 8 indices for each worker and the
    // scheduling thread.
    const int chunked = 8 * (JobQueue::GetWorkerThreadCount() + 1) + 1;
    for (int count : {chunked, chunked + 31, 1023, 1024, 1537, 20000})
    {
        LargeForEach data(count);
        JobFence fence;
        ScheduleJobForEach(fence, &LargeForEach::Item, &data, count, &LargeForEach::Complete, kJobScheduleImmediate);
        SyncFence(fence);
        data.Check("one scheduler");
    }

    constexpr int kThreads = 3;
    std::vector<std::unique_ptr<LargeForEach>> data;
    // The groups have 5000, 5700 and 6400 indices. LargeForEach holds atomics and can't be moved,
    // so the vector stores pointers, and the jobs' addresses stay valid as it grows.
    for (int t = 0; t < kThreads; ++t)
        data.push_back(std::make_unique<LargeForEach>(5000 + t * 700));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            JobFence fence = GetJobQueue()->ScheduleJobForEach(&LargeForEach::Item, data[t].get(), data[t]->count,
                                                               JobFence(), &LargeForEach::Complete,
                                                               kJobScheduleImmediate);
            // Each thread waits for its own group, so once the threads are joined every group is
            // complete and Check can read its counts.
            GetJobQueue()->WaitForJobGroup(fence.group, fence.tag);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (auto& d : data)
        d->Check("three schedulers");

    // A list of different jobs is built the same way, entry by entry.
    std::vector<std::atomic<int>> hits(3000);
    std::vector<JobDescription> jobs(hits.size());
    for (size_t i = 0; i < jobs.size(); ++i)
        jobs[i] = {Increment, &hits[i]};
    JobFence fence;
    ScheduleMultipleJobs(fence, jobs.data(), static_cast<int>(jobs.size()), kJobScheduleImmediate);
    SyncFence(fence);
    for (size_t i = 0; i < hits.size(); ++i)
        ASSERT_EQ(1, hits[i].load()) << i;
}

namespace
{
    // Steps may run on different threads, so the mutex guards the vector. The test reads order
    // without it only while held blocks the steps or after the last step's fence has completed.
    struct OrderLog
    {
        std::mutex mutex;
        std::vector<int> order;
        void Add(int v) { std::lock_guard<std::mutex> lock(mutex); order.push_back(v); }
    };
    struct Step
    {
        OrderLog* log;
        int id;
        static void Run(void* userData)
        {
            Step* step = static_cast<Step*>(userData);
            step->log->Add(step->id);
        }
    };
}

TEST_F(JobSystemTest, DependentJobsRunAfterTheirWholeChainWithoutBlockingTheScheduler)
{
    for (int mode : {kJobScheduleQueued, kJobScheduleImmediate})
    {
        OrderLog log;
        Gate gate;
        Step a{&log, 1}, b{&log, 2}, c{&log, 3};

        JobFence held;
        ScheduleJob(held, Gate::Hold, &gate, mode);
        JobFence fa, fb, fc;
        // Each step depends only on the fence before it: held, then fa, then fb. Waiting on fc
        // alone therefore has to bring in the whole chain.
        ScheduleJobDepends(fa, Step::Run, &a, held, mode);
        ScheduleJobDepends(fb, Step::Run, &b, fa, mode);
        ScheduleJobDepends(fc, Step::Run, &c, fb, mode);
        // Scheduling returned although the first group still holds everything back.
        EXPECT_FALSE(IsFenceDone(fc));
        EXPECT_TRUE(log.order.empty());

        // Open the gate before waiting: fc can't complete while held is blocked, and this thread
        // is the one that opens it.
        gate.open.store(true);
        SyncFence(fc);
        EXPECT_TRUE(IsFenceDone(fa));
        EXPECT_TRUE(IsFenceDone(fb));
        EXPECT_EQ((std::vector<int>{1, 2, 3}), log.order) << "mode " << mode;
        SyncFence(held);
    }
}

TEST_F(JobSystemTest, MultipleJobsAndCombinedFencesComplete)
{
    std::atomic<int> counter{0};
    JobDescription jobs[5];
    for (auto& j : jobs)
        j = {Increment, &counter};
    JobFence fences[3];
    // Two groups share the same job array: 5 runs from here, 3 from the next call and 1 from the
    // single job make 9.
    ScheduleMultipleJobs(fences[0], jobs, 5);
    ScheduleMultipleJobs(fences[1], jobs, 3, kJobScheduleImmediate);
    ScheduleJob(fences[2], Increment, &counter);
    WaitForFences(fences, 3);
    EXPECT_EQ(9, counter.load());
    for (const JobFence& f : fences)
        EXPECT_TRUE(IsFenceDone(f));

    // A combined fence is complete only when every part is.
    Gate gate;
    JobFence parts[2];
    ScheduleJob(parts[0], Gate::Hold, &gate);
    ScheduleJob(parts[1], Increment, &counter);
    JobFence combined = GetJobQueue()->CombineFences(parts, 2);
    // The gate job has started and can't finish, so the combined fence has to stay open even if
    // the other part is already done.
    ASSERT_TRUE(WaitUntil([&] { return gate.entered.load(); }));
    EXPECT_FALSE(IsFenceDone(combined));
    gate.open.store(true);
    SyncFence(combined);
    EXPECT_TRUE(IsFenceDone(parts[0]));
    EXPECT_TRUE(IsFenceDone(parts[1]));
}

TEST_F(JobSystemTest, ManyThreadsScheduleAndWaitConcurrently)
{
    std::atomic<int> counter{0};
    auto produce = [&counter] {
        for (int i = 0; i < 300; ++i)
        {
            JobFence first, second;
            // The two mode arguments go through their four combinations in four passes: (0,0),
            // (1,0), (0,1), (1,1).
            ScheduleJob(first, Increment, &counter, i & 1);
            ScheduleJobDepends(second, Increment, &counter, first, (i >> 1) & 1);
            // This overwrites first while second may still be waiting for the old group. The old
            // group needs no wait of its own, since second can't complete before it.
            ScheduleJobForEach(first, [](void* d, unsigned) { Increment(d); }, &counter, 5, Increment);
            SyncFence(second);
            SyncFence(first);
        }
    };
    std::thread others[3] = {std::thread(produce), std::thread(produce), std::thread(produce)};
    produce();
    for (auto& t : others)
        t.join();
    // Each pass adds 1 + 1 + 5 indices + 1 completion = 8, for 300 passes on each of 4 threads:
    // 9600.
    EXPECT_EQ(4 * 300 * 8, counter.load());
}

TEST_F(JobSystemTest, ExecuteOneJobQueueJobRunsQueuedWorkOnTheCaller)
{
    JobQueue* queue = GetJobQueue();
    // Hold every worker, then queue a group: only this thread can run it.
    std::vector<Gate> gates(queue->GetThreadCount());
    std::vector<JobFence> held(gates.size());
    for (size_t i = 0; i < gates.size(); ++i)
        ScheduleJob(held[i], Gate::Hold, &gates[i], kJobScheduleImmediate);
    ASSERT_TRUE(WaitUntil([&] {
        for (auto& g : gates) if (!g.entered.load()) return false;
        return true;
    }));

    ThreadRecord record;
    JobFence fence;
    ScheduleJob(fence, ThreadRecord::Run, &record);
    // Each call must report that it ran something; a false here would mean that the queued job
    // can't be reached from this thread.
    while (record.runs.load() == 0)
        ASSERT_TRUE(ExecuteOneJobQueueJob());
    EXPECT_TRUE(pthread_equal(CurrentThread::GetID(), record.thread.load()));
    EXPECT_TRUE(IsFenceDone(fence));
    // The gate jobs have already been taken by workers, so nothing is left to run and the call
    // returns false without blocking.
    EXPECT_FALSE(ExecuteOneJobQueueJob());

    // Open every gate before the first wait, since the held jobs can't finish otherwise.
    for (auto& g : gates)
        g.open.store(true);
    for (auto& f : held)
        SyncFence(f);
}

// A plain TEST without the fixture, so no job system exists. Both static entry points must cope
// with that: false and 0, not a null access.
TEST(JobQueueNoSystem, ExecuteOneJobQueueJobWithoutAQueueIsFalse)
{
    ASSERT_EQ(nullptr, GetJobQueue());
    EXPECT_FALSE(ExecuteOneJobQueueJob());
    EXPECT_EQ(0, JobQueue::GetWorkerThreadCount());
}

TEST_F(JobSystemTest, WaitingOnAnUnstartedGroupRunsItOnTheWaitingThread)
{
    JobQueue queue(1, 64 * 1024, -1, "Test", "Worker");
    Gate gate;
    // Occupies the queue's only worker, so the group scheduled below can't start until this thread
    // waits on it.
    const JobFence held = queue.ScheduleJob(Gate::Hold, &gate, JobFence(), kJobScheduleImmediate);
    ASSERT_TRUE(WaitUntil([&] { return gate.entered.load(); }));

    ThreadRecord record;
    const JobFence fence = queue.ScheduleJob(ThreadRecord::Run, &record, JobFence(), kJobScheduleQueued);
    EXPECT_FALSE(IsFenceDone(fence));
    queue.WaitForJobGroup(fence.group, fence.tag);
    EXPECT_EQ(1, record.runs.load());
    EXPECT_TRUE(pthread_equal(CurrentThread::GetID(), record.thread.load()));

    // Open the gate first; the wait on held would never return with the worker still blocked.
    gate.open.store(true);
    queue.WaitForJobGroup(held.group, held.tag);
}

TEST_F(JobSystemTest, ShutdownLeavesQueuedWorkToTheCallerOrLetsWorkersFinishIt)
{
    const struct { int quitMode; bool runsOnCaller; } cases[] = {
        {JobQueue::kQuitImmediately, true},
        {JobQueue::kQuitWhenIdle, false},
    };
    for (const auto& c : cases)
    {
        JobQueue queue(1, 64 * 1024, -1, "Test", "Worker");
        Gate gate;
        queue.ScheduleJob(Gate::Hold, &gate, JobFence(), kJobScheduleImmediate);
        ASSERT_TRUE(WaitUntil([&] { return gate.entered.load(); }));

        ThreadRecord record;
        const JobFence fence = queue.ScheduleJob(ThreadRecord::Run, &record, JobFence(), kJobScheduleQueued);
        // Shutdown is called with the worker still blocked, so another thread has to open the
        // gate. It waits for the quit mode to be set first: if the gate opened sooner, the worker
        // could run the queued job before the shutdown began and the immediate case would prove
        // nothing.
        std::thread release([&] {
            WaitUntil([&] { return queue.GetQuitMode() != JobQueue::kQuitNone; });
            gate.open.store(true);
        });
        queue.Shutdown(c.quitMode);
        release.join();

        // Either way nothing is left behind: the fence is complete, not stuck.
        EXPECT_TRUE(IsFenceDone(fence)) << "quit mode " << c.quitMode;
        // Nobody has waited on this fence, so the job ran before Shutdown returned: on the calling
        // thread for kQuitImmediately, on the worker for kQuitWhenIdle.
        EXPECT_EQ(1, record.runs.load());
        // pthread_equal returns an int that is nonzero for equal threads, so it is turned into a
        // bool before the comparison.
        EXPECT_EQ(c.runsOnCaller, bool(pthread_equal(CurrentThread::GetID(), record.thread.load())))
            << "quit mode " << c.quitMode;

        // Work given to a stopped queue runs on the thread that waits for it.
        ThreadRecord late;
        const JobFence lateFence = queue.ScheduleJobForEach(
            [](void* d, unsigned) { ThreadRecord::Run(d); }, &late, 3, JobFence(), nullptr, kJobScheduleImmediate);
        queue.WaitForJobGroup(lateFence.group, lateFence.tag);
        EXPECT_EQ(3, late.runs.load());
        EXPECT_TRUE(pthread_equal(CurrentThread::GetID(), late.thread.load()));
    }
}

TEST_F(JobSystemTest, FencesWaitedOnAfterJobSystemShutdownComplete)
{
    // Hold every worker so that the queued group is still waiting at shut-down.
    JobQueue* queue = GetJobQueue();
    std::vector<Gate> gates(queue->GetThreadCount());
    std::vector<JobFence> held(gates.size());
    for (size_t i = 0; i < gates.size(); ++i)
        ScheduleJob(held[i], Gate::Hold, &gates[i], kJobScheduleImmediate);
    ASSERT_TRUE(WaitUntil([&] {
        for (auto& g : gates) if (!g.entered.load()) return false;
        return true;
    }));
    std::atomic<int> counter{0};
    JobFence queued;
    ScheduleJobForEach(queued, [](void* d, unsigned) { Increment(d); }, &counter, 4);

    // The gates open only once the shutdown has set the quit mode, so the four queued indices
    // can't be finished by workers ahead of it.
    std::thread release([&] {
        WaitUntil([&] { return queue->GetQuitMode() != JobQueue::kQuitNone; });
        for (auto& g : gates)
            g.open.store(true);
    });
    ShutdownJobSystem();
    release.join();
    SyncFence(queued);
    EXPECT_EQ(4, counter.load());

    JobFence late;
    // Scheduling after the shutdown still gives a fence that can be waited on, and its job brings
    // the count from 4 to 5.
    ScheduleJob(late, Increment, &counter);
    SyncFence(late);
    EXPECT_EQ(5, counter.load());
}

TEST_F(JobSystemTest, WorkersAreNamedAfterTheirQueue)
{
    JobQueue queue(2, 64 * 1024, -1, "Job", "Worker");
    // The name is made of the queue's two strings and the worker's index, counted from 0.
    EXPECT_STREQ("Job.Worker 0", queue.GetWorkerThreads()[0].GetName());
    EXPECT_STREQ("Job.Worker 1", queue.GetWorkerThreads()[1].GetName());
}

TEST_F(JobSystemTest, QueueWithoutWorkersRunsJobsOnTheWaitingThread)
{
    JobQueue queue(0, 64 * 1024, -1, "Test", "Worker");
    ThreadRecord record;
    const JobFence fence = queue.ScheduleJobForEach(
        [](void* d, unsigned) { ThreadRecord::Run(d); }, &record, 4, JobFence(), nullptr, kJobScheduleImmediate);
    // With no worker to take them, the four indices run inside this wait; without it they would
    // stay queued.
    queue.WaitForJobGroup(fence.group, fence.tag);
    EXPECT_EQ(4, record.runs.load());
    EXPECT_TRUE(IsFenceDone(fence));
    EXPECT_TRUE(pthread_equal(CurrentThread::GetID(), record.thread.load()));
}

namespace
{
    // A job that waits, from a worker, on a large group scheduled before it:
    // the group's jobs may sit in that worker's batch of taken jobs and must
    // still be run by the nested wait.
    struct NestedWait
    {
        static constexpr int kCount = 4000;
        std::atomic<int> items{0};
        std::atomic<bool> sawAll{false};
        JobFence inner;

        static void Item(void* userData, unsigned) { static_cast<NestedWait*>(userData)->items.fetch_add(1); }
        static void Outer(void* userData)
        {
            NestedWait* self = static_cast<NestedWait*>(userData);
            // The test thread owns inner and waits on it again later, so the job must not clear
            // it.
            SyncFenceNoClear(self->inner);
            // True only if the nested wait came back after all 4000 items had run.
            self->sawAll.store(self->items.load() == kCount);
        }
    };
}

TEST_F(JobSystemTest, AJobWaitingOnAnEarlierGroupFromAWorkerCompletesIt)
{
    for (int round = 0; round < 20; ++round)
    {
        NestedWait data;
        // inner has to be assigned before the outer job is scheduled, because Outer reads it as
        // soon as a worker starts it.
        ScheduleJobForEach(data.inner, &NestedWait::Item, &data, NestedWait::kCount, nullptr, kJobScheduleImmediate);
        JobFence outer;
        ScheduleJob(outer, &NestedWait::Outer, &data, kJobScheduleImmediate);
        // Only workers run the outer job: this thread does not help.
        ASSERT_TRUE(WaitUntil([&] { return IsFenceDone(outer); })) << "round " << round;
        EXPECT_TRUE(data.sawAll.load());
        SyncFence(outer);
        SyncFence(data.inner);
    }
}

TEST_F(JobSystemTest, QueuesTakeTheIdleLimitOfTheBootOption)
{
    EXPECT_EQ(JobQueue::kDefaultIdleLoopLimit, GetJobQueue()->GetIdleLimit());
    // The running queues already have their limit, so the system is torn down and created again
    // with the option in place.
    DestroyJobSystem();
    BootConfigData& data = GetBootConfigData();
    data.Clear();
    ASSERT_TRUE(data.ParseText(nullptr, 0, "max-num-loops-no-job-before-going-idle=3"));
    CreateJobSystem();
    // Cleared so that the option doesn't carry over to later tests. The checks below still see 3,
    // so the queues took the limit while they were created.
    data.Clear();
    EXPECT_EQ(3, GetJobQueue()->GetIdleLimit());
    EXPECT_EQ(3, GetBackgroundJobQueue()->GetQueue().GetIdleLimit());
}

}  // namespace JobQueueTestsFile
