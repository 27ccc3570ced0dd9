/*
 * Checks, mostly with tables of inputs and expected results, how work is cut into jobs and ranges.
 * It covers the number of jobs for a number of items, the cutting of items into contiguous ranges,
 * and the packing of several groups' ranges into shared jobs, from which they are then taken back
 * one by one.
 */
#include "Runtime/Jobs/BlockRangeJob.h"

#include <gtest/gtest.h>

#include <vector>

TEST(WorkSplitting, JobCountWithMinIndicesPerJob)
{
    // The expected count is the smallest of items / minimum rounded up, 2 * workers + 2, and 16.
    // For 25 items that is min(3, 16, 16) = 3. Without workers it is 1, not the 2 of the formula.
    const struct { int items, minimum, workers, expected; } cases[] = {
        {1000, 10, 3, 8},   // 2w + 2
        {1000, 10, 20, 16}, // at most 16
        {1000, 10, 0, 1},   // no workers
        {5, 10, 3, 1},
        {25, 10, 7, 3},     // by items
        {0, 10, 7, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, CalculateJobCountWithMinIndicesPerJob(c.items, c.minimum, c.workers))
            << c.items << "/" << c.minimum << " with " << c.workers << " workers";
}

TEST(WorkSplitting, WorkerJobCount)
{
    // Here the thread bound is the worker count itself, so 1000 items with 3 workers give 3 jobs,
    // not 8. Zero items still give 1, where the function above gives 0.
    const struct { int items, minimum, workers, expected; } cases[] = {
        {1000, 10, 3, 3},   // the workers
        {1000, 10, 40, 16}, // at most 16
        {1000, 10, 0, 1},
        {15, 10, 7, 2},     // by items
        {0, 10, 7, 1},      // at least 1
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, CalculateWorkerJobCount(c.items, c.minimum, c.workers))
            << c.items << "/" << c.minimum << " with " << c.workers << " workers";
}

TEST(WorkSplitting, ConfigureBlockRanges)
{
    // The range size is items / jobs rounded up, and the last range takes the rest: 10 over 4
    // gives 3, 3, 3 and 1. With fewer items than jobs, fewer ranges come back.
    const struct { int items, jobs; std::vector<std::pair<int, int>> ranges; } cases[] = {
        {10, 4, {{0, 3}, {3, 3}, {6, 3}, {9, 1}}},
        {10, 3, {{0, 4}, {4, 4}, {8, 2}}},
        {3, 8, {{0, 1}, {1, 1}, {2, 1}}},
        {0, 4, {}},
    };
    for (const auto& c : cases)
    {
        BlockRange ranges[16];
        const int count = ConfigureBlockRanges(ranges, c.items, c.jobs);
        ASSERT_EQ(static_cast<int>(c.ranges.size()), count) << c.items << " items, " << c.jobs << " jobs";
        for (int i = 0; i < count; ++i)
        {
            EXPECT_EQ(c.ranges[i].first, ranges[i].startIndex) << i;
            EXPECT_EQ(c.ranges[i].second, ranges[i].rangeSize) << i;
            // rangesTotal is the number of ranges made, not of jobs asked for: 3 for 3 items over
            // 8 jobs.
            EXPECT_EQ(count, ranges[i].rangesTotal) << i;
        }
    }
}

TEST(WorkSplitting, BatchedRangeBuilderPacksGroupsIntoJobs)
{
    BatchedRangeBuilder::JobRecord jobs[4] = {};
    BatchedRangeBuilder builder;
    builder.jobs = jobs;
    builder.capacity = 4;
    dynamic_array<BlockRange> ranges;
    dynamic_array<int64_t> groups;

    BatchedRangeResult first = AddItems(builder, 6, ranges, groups);
    EXPECT_EQ(0, first.firstRangeIndex);
    EXPECT_EQ(2, first.rangesAdded);
    BatchedRangeResult second = AddItems(builder, 3, ranges, groups);
    EXPECT_EQ(2, second.firstRangeIndex);
    EXPECT_EQ(2, second.rangesAdded);

    // The first 6 items put 4 in job 0 and 2 in job 1; the next 3 top job 1 up with 2 and leave 1
    // for job 2. Starts count from 0 again in each group, so a range means nothing without its
    // group number.
    const struct { int64_t start, size, group; } expected[] = {{0, 4, 0}, {4, 2, 0}, {0, 2, 1}, {2, 1, 1}};
    ASSERT_EQ(4u, ranges.size());
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(expected[i].start, ranges[i].startIndex) << i;
        EXPECT_EQ(expected[i].size, ranges[i].rangeSize) << i;
        EXPECT_EQ(expected[i].group, groups[i]) << i;
    }
    // Job 0 holds range 0, job 1 ranges 1 and 2, job 2 range 3.
    EXPECT_EQ(1, jobs[0].rangeCount);
    EXPECT_EQ(1, jobs[1].firstRangeIndex);
    EXPECT_EQ(2, jobs[1].rangeCount);
    EXPECT_EQ(3, jobs[2].firstRangeIndex);
    EXPECT_EQ(1, jobs[2].rangeCount);

    EXPECT_EQ(4, CountRanges(jobs, 4));
    // Ranges come off the highest job that still has one, from its end: 3 from job 2, then 2 and 1
    // from job 1.
    EXPECT_EQ(3, TakeLastRange(jobs, 4, 0));
    EXPECT_EQ(2, TakeLastRange(jobs, 4, 0));
    EXPECT_EQ(1, TakeLastRange(jobs, 4, 0));
    // Job 0 is the lowest job: it keeps its range.
    EXPECT_EQ(-1, TakeLastRange(jobs, 4, 0));
    EXPECT_EQ(1, CountRanges(jobs, 4));
    // With -1 as the last argument job 0 isn't spared, so its range 0 is handed out too.
    EXPECT_EQ(0, TakeLastRange(jobs, 4, -1));
    EXPECT_EQ(0, CountRanges(jobs, 4));
}
