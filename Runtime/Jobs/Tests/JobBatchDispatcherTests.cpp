/*
 * Checks when a JobBatchDispatcher hands its collected jobs to the workers: at its limit, on
 * KickJobs, in its destructor, or when CombineJobFences has to join different fences. Until then
 * the jobs already have fences, but they run only if a thread waits on one. To show that nothing
 * was handed over, the tests give the workers time and read a counter. To show that something was,
 * they poll with WaitUntil, because a thread in SyncFence may run the jobs itself.
 */
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/Tests/JobTestSupport.h"

#include <vector>

namespace
{
    void Increment(void* userData) { static_cast<std::atomic<int>*>(userData)->fetch_add(1); }
    // Long enough for a worker to pick up anything that was handed over.
    void GiveWorkersTime() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }
}

TEST_F(JobSystemTest, BatchWithMaximumFourKicksAtTheFourthJob)
{
    std::atomic<int> counter{0};
    JobBatchDispatcher batch(0, 4);
    JobFence fences[4];
    for (int i = 0; i < 3; ++i)
    {
        batch.ScheduleJobDepends(fences[i], Increment, &counter, JobFence());
        EXPECT_EQ(i + 1, batch.GetJobsInBatch());
        // The fence is valid before the kick, so other jobs can already depend on it.
        EXPECT_FALSE(fences[i].IsEmpty());
    }
    GiveWorkersTime();
    EXPECT_EQ(0, counter.load());

    batch.ScheduleJobDepends(fences[3], Increment, &counter, JobFence());
    EXPECT_EQ(0, batch.GetJobsInBatch());
    ASSERT_TRUE(WaitUntil([&] { return counter.load() == 4; }));
}

TEST_F(JobSystemTest, BatchDestructorKicksAPartialBatch)
{
    std::atomic<int> counter{0};
    {
        JobBatchDispatcher batch(0, 4);
        JobFence a, b;
        batch.ScheduleJobDepends(a, Increment, &counter, JobFence());
        // A for-each counts once per index, so the batch holds 1 + 2 = 3 jobs, one short of the
        // limit that would kick it early.
        batch.ScheduleJobForEachDepends(b, [](void* d, unsigned) { Increment(d); }, &counter, 2, nullptr, JobFence());
        EXPECT_EQ(3, batch.GetJobsInBatch());
    }
    // Only workers run them: the destructor must have handed them over.
    ASSERT_TRUE(WaitUntil([&] { return counter.load() == 3; }));
}

TEST_F(JobSystemTest, BatchWithoutLimitSubmitsOnlyOnKick)
{
    std::atomic<int> counter{0};
    std::atomic<int> completions{0};
    JobBatchDispatcher batch(0, JobBatchDispatcher::kNoLimit);
    std::vector<JobFence> fences(20);
    for (auto& f : fences)
        batch.ScheduleJobDepends(f, Increment, &counter, JobFence());
    JobFence forEach;
    batch.ScheduleJobForEachDepends(forEach, [](void* d, unsigned) { Increment(d); }, &counter, 10,
                                    [](void*) {}, JobFence());
    // 20 single jobs plus 10 indices; the completion of the for-each isn't counted.
    EXPECT_EQ(30, batch.GetJobsInBatch());
    GiveWorkersTime();
    EXPECT_EQ(0, counter.load());

    batch.KickJobs();
    EXPECT_EQ(0, batch.GetJobsInBatch());
    ASSERT_TRUE(WaitUntil([&] { return counter.load() == 30; }));
    for (auto& f : fences)
        SyncFence(f);
    SyncFence(forEach);
    (void)completions;
}

TEST_F(JobSystemTest, BatchLimitedToWorkerCount)
{
    JobBatchDispatcher batch(0, JobBatchDispatcher::kLimitToWorkerCount);
    // The limit is at least 1, even if there were no workers to count.
    EXPECT_EQ(std::max(1, JobQueue::GetWorkerThreadCount()), batch.GetMaxJobsPerKick());
}

TEST_F(JobSystemTest, WaitingOnABatchedFenceBeforeTheKickRunsTheGroupHere)
{
    ThreadRecord record;
    JobBatchDispatcher batch(0, JobBatchDispatcher::kNoLimit);
    JobFence fence;
    batch.ScheduleJobDepends(fence, ThreadRecord::Run, &record, JobFence());
    // The job is still in the batch, so no worker can have it: the wait itself must run it, which
    // the thread comparison below confirms.
    SyncFence(fence);
    EXPECT_EQ(1, record.runs.load());
    EXPECT_TRUE(pthread_equal(CurrentThread::GetID(), record.thread.load()));

    // The kick then hands over a group that is already complete; it runs nothing twice.
    batch.KickJobs();
    GiveWorkersTime();
    EXPECT_EQ(1, record.runs.load());
}

TEST_F(JobSystemTest, BatchedJobsHonourTheirDependencies)
{
    Gate gate;
    JobFence held;
    ScheduleJob(held, Gate::Hold, &gate);
    std::atomic<int> counter{0};
    JobBatchDispatcher batch(0, JobBatchDispatcher::kNoLimit);
    JobFence dependent;
    batch.ScheduleJobDepends(dependent, Increment, &counter, held);
    batch.KickJobs();
    ASSERT_TRUE(WaitUntil([&] { return gate.entered.load(); }));
    // The job has been handed over, so during this pause only the unfinished held fence keeps it
    // from running.
    GiveWorkersTime();
    EXPECT_EQ(0, counter.load());
    gate.open.store(true);
    SyncFence(dependent);
    EXPECT_EQ(1, counter.load());
}

TEST_F(JobSystemTest, CombineJobFencesOfOneFenceReturnsItAndOfDifferentOnesWaitsForAll)
{
    JobBatchDispatcher batch(0, JobBatchDispatcher::kNoLimit);
    std::atomic<int> counter{0};

    JobFence none;
    CombineJobFences(none, batch, nullptr, 0);
    EXPECT_TRUE(none.IsEmpty());

    JobFence single;
    ScheduleJob(single, Increment, &counter);
    const JobFence copies[3] = {single, single, single};
    JobFence out;
    CombineJobFences(out, batch, copies, 3);
    // Three copies of one fence need no joining: the result is that very fence.
    EXPECT_EQ(single, out);

    Gate gate;
    JobFence parts[2];
    batch.ScheduleJobDepends(parts[0], Gate::Hold, &gate, JobFence());
    batch.ScheduleJobDepends(parts[1], Increment, &counter, JobFence());
    JobFence combined;
    CombineJobFences(combined, batch, parts, 2);
    EXPECT_NE(parts[0], combined);
    EXPECT_NE(parts[1], combined);
    // The batch was kicked, so workers start the parts.
    EXPECT_EQ(0, batch.GetJobsInBatch());
    // Wait until a worker is inside the gate job before this thread helps out below. If this
    // thread took that job, it would block at a gate that only it can open.
    ASSERT_TRUE(WaitUntil([&] { return gate.entered.load(); }));
    // The other part runs on another worker; when the gate holds the only one
    // (two processors), nobody but this thread can run it.
    const bool onlyWorkerHeld = JobQueue::GetWorkerThreadCount() < 2;
    ASSERT_TRUE(WaitUntil([&] {
        if (onlyWorkerHeld)
            ExecuteOneJobQueueJob();
        return IsFenceDone(parts[1]);
    }));
    EXPECT_FALSE(IsFenceDone(combined));
    gate.open.store(true);
    SyncFence(combined);
    EXPECT_TRUE(IsFenceDone(parts[0]));
    // single isn't part of combined, so it needs its own wait before the count is final: one from
    // single and one from parts[1].
    SyncFence(single);
    EXPECT_EQ(2, counter.load());
}
