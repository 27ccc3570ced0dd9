/*
 * Decides how many jobs a loop is cut into, then writes the ranges those jobs work through. Even
 * splits go from a job count to ConfigureBlockRanges; uneven groups are packed by repeated
 * AddItems calls that share one builder. CountRanges and TakeLastRange then read the job records
 * the builder filled, and TakeLastRange also shrinks them.
 */
#include "Runtime/Jobs/BlockRangeJob.h"

#include "Runtime/Jobs/JobQueue.h"

#include <algorithm>

int CalculateJobCountWithMinIndicesPerJob(int itemCount, int minIndicesPerJob, int workerCount)
{
    if (workerCount == 0)
        return 1;
    // Rounds up: 100 items at 30 per job ask for 4 jobs. No items give 0, which
    // ConfigureBlockRanges accepts. minIndicesPerJob must be positive.
    const int jobs = std::min(2 * workerCount + 2, (itemCount + minIndicesPerJob - 1) / minIndicesPerJob);
    return std::min(jobs, 16);
}

int CalculateJobCountWithMinIndicesPerJob(int itemCount, int minIndicesPerJob)
{
    return CalculateJobCountWithMinIndicesPerJob(itemCount, minIndicesPerJob, JobQueue::GetWorkerThreadCount());
}

int CalculateWorkerJobCount(int itemCount, int minIndicesPerJob, int workerCount)
{
    if (workerCount == 0)
        return 1;
    const int byItems = (itemCount + minIndicesPerJob - 1) / minIndicesPerJob;
    // Never more jobs than workers, yet at least one even without items: 3 workers with 1000 items
    // at 10 per job give 3, where the function above gives 8.
    return std::max(1, std::min({workerCount, 16, 2 * workerCount + 2, byItems}));
}

int CalculateWorkerJobCount(int itemCount, int minIndicesPerJob)
{
    return CalculateWorkerJobCount(itemCount, minIndicesPerJob, JobQueue::GetWorkerThreadCount());
}

int ConfigureBlockRanges(BlockRange* ranges, int itemCount, int jobCount)
{
    if (jobCount <= 0)
        return 0;
    const int perJob = (itemCount + jobCount - 1) / jobCount;
    // Rounding up can leave fewer ranges than jobs: 5 items for 4 jobs give perJob 2 and ranges of
    // 2, 2 and 1. Without items perJob is 0 and must not reach the division.
    const int count = perJob == 0 ? 0 : (itemCount + perJob - 1) / perJob;
    for (int i = 0; i < count; ++i)
    {
        ranges[i].startIndex = static_cast<int64_t>(i) * perJob;
        ranges[i].rangeSize = i == count - 1 ? itemCount - static_cast<int64_t>(i) * perJob : perJob;
        ranges[i].rangesTotal = count;
    }
    return count;
}

int ConfigureBlockRangesWithMinIndicesPerJob(BlockRange* ranges, int itemCount, int minIndicesPerJob)
{
    return ConfigureBlockRanges(ranges, itemCount, CalculateJobCountWithMinIndicesPerJob(itemCount, minIndicesPerJob));
}

// Fills the current job before opening the next. With capacity 10, groups of 6 and 7 items give
// job 0 the ranges {0, 6} and {0, 4}, and job 1 {4, 3}; start indices count within the group. The
// current job's record must already be set up, and capacity must be above 0 for the loop to
// advance.
BatchedRangeResult AddItems(BatchedRangeBuilder& builder, int64_t itemCount, dynamic_array<BlockRange>& ranges,
                            dynamic_array<int64_t>& groupIds)
{
    const int64_t first = static_cast<int64_t>(ranges.size());
    for (int64_t taken = 0; taken < itemCount;)
    {
        if (builder.itemsInCurrentJob >= builder.capacity)
        {
            builder.currentJobIndex += 1;
            builder.jobs[builder.currentJobIndex].firstRangeIndex = static_cast<int64_t>(ranges.size());
            builder.jobs[builder.currentJobIndex].rangeCount = 0;
            builder.itemsInCurrentJob = 0;
        }
        const int64_t k = std::min(builder.capacity - builder.itemsInCurrentJob, itemCount - taken);
        BlockRange range = {taken, k, 0};
        ranges.push_back(range);
        groupIds.push_back(builder.groupCounter);
        builder.jobs[builder.currentJobIndex].rangeCount += 1;
        builder.itemsInCurrentJob += k;
        taken += k;
    }
    builder.groupCounter += 1;
    BatchedRangeResult result = {first, static_cast<int64_t>(ranges.size()) - first};
    return result;
}

int64_t CountRanges(const BatchedRangeBuilder::JobRecord* jobs, int64_t jobCount)
{
    // Jobs hold consecutive runs of ranges, so the end of the last non-empty job is the total.
    for (int64_t i = jobCount - 1; i >= 0; --i)
    {
        if (jobs[i].rangeCount != 0)
            return jobs[i].firstRangeIndex + jobs[i].rangeCount;
    }
    return 0;
}

int64_t TakeLastRange(BatchedRangeBuilder::JobRecord* jobs, int64_t jobCount, int64_t lowestJob)
{
    for (int64_t i = jobCount - 1; i > lowestJob; --i)
    {
        if (jobs[i].rangeCount != 0)
        {
            // Only the record shrinks, the range array is untouched. A job starting at range 4
            // with 3 ranges yields index 6.
            jobs[i].rangeCount -= 1;
            return jobs[i].firstRangeIndex + jobs[i].rangeCount;
        }
    }
    return -1;
}
