/*
 * Runs a small chain of batch tasks and checks that dependencies hold: a ranged task squares
 * numbers in place, an empty one does nothing, and a single task adds up the result. Each task's
 * Schedule returns a fence that is passed to the next, so the sum is right only if it waits for
 * the squares through the empty task.
 */
#include <gtest/gtest.h>

#include "Modules/Physics2D/solver/b2Task.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"

#include <numeric>
#include <vector>

using namespace b2;

namespace
{
// Squares its items in place.
struct SquareTask final : b2BatchRangedTask
{
    SquareTask(JobBatchDispatcher* dispatcher, std::vector<int64_t>* items)
        : b2BatchRangedTask(dispatcher, nullptr, nullptr, 10), items(items)
    {
    }
    int32_t GetItemCount() const override { return static_cast<int32_t>(items->size()); }
    // Touches only its own range, start up to but not including start + count, so ranges can run
    // at the same time without a lock.
    void RunRange(int32_t, int32_t start, int32_t count) override
    {
        for (int32_t i = start; i < start + count; ++i)
            (*items)[static_cast<size_t>(i)] *= (*items)[static_cast<size_t>(i)];
    }
    std::vector<int64_t>* items;
};

// Sums what the task before it left.
struct SumTask final : b2BatchTask
{
    SumTask(JobBatchDispatcher* dispatcher, const std::vector<int64_t>* items)
        : b2BatchTask(dispatcher, nullptr, nullptr), items(items)
    {
    }
    JobFence Schedule(const JobFence& dependency) override { return ScheduleSingle(dependency); }
    // The start value's type is the type of the running sum, so int64_t(0) keeps the addition in
    // 64 bits.
    void Execute() override { sum = std::accumulate(items->begin(), items->end(), int64_t(0)); }
    const std::vector<int64_t>* items;
    int64_t sum = 0;
};
}

TEST(SolverBatchTasks, ChainRunsInOrderAndEmptyTasksPassTheirDependencyOn)
{
    std::vector<int64_t> items(1000);
    std::iota(items.begin(), items.end(), int64_t(0));
    std::vector<int64_t> none;

    JobBatchDispatcher dispatcher;
    SquareTask square(&dispatcher, &items);
    SquareTask empty(&dispatcher, &none);
    SumTask sum(&dispatcher, &items);

    JobFence fence = square.Schedule(JobFence());
    // With no items there is nothing to run, so the task hands back the fence it was given and its
    // own stays empty.
    const JobFence passed = empty.Schedule(fence);
    EXPECT_EQ(passed, fence);
    EXPECT_TRUE(empty.m_fence.IsEmpty());
    fence = sum.Schedule(passed);
    dispatcher.KickJobs();
    SyncFence(fence);
    // The squares of 0 to 999 by n(n+1)(2n+1)/6 with n = 999: 332833500. An item skipped, squared
    // twice or summed too early would change it.
    EXPECT_EQ(sum.sum, int64_t(999) * 1000 * 1999 / 6);
    EXPECT_GE(square.m_jobCount, 1);
    EXPECT_LE(square.m_jobCount, b2_maxJobsPerTask);
}
