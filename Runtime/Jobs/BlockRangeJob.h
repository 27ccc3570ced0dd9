#pragma once

// How many jobs a parallel loop gets and which items each job takes. All of it
// depends only on the main queue's worker count; the forms taking workerCount
// make that explicit.

#include "Runtime/Utilities/DynamicArray.h"

#include <cstdint>

struct BlockRange
{
    int64_t startIndex;
    int64_t rangeSize;
    int64_t rangesTotal;
};

int CalculateJobCountWithMinIndicesPerJob(int itemCount, int minIndicesPerJob);
int CalculateJobCountWithMinIndicesPerJob(int itemCount, int minIndicesPerJob, int workerCount);

int CalculateWorkerJobCount(int itemCount, int minIndicesPerJob);
int CalculateWorkerJobCount(int itemCount, int minIndicesPerJob, int workerCount);

// Splits itemCount items into at most jobCount ranges of equal size (the last
// takes the rest); ranges must hold that many entries. Returns the range count.
int ConfigureBlockRanges(BlockRange* ranges, int itemCount, int jobCount);
int ConfigureBlockRangesWithMinIndicesPerJob(BlockRange* ranges, int itemCount, int minIndicesPerJob);

// Packs items of several groups into jobs of at most `capacity` items each; a
// job may take ranges of more than one group.
struct BatchedRangeBuilder
{
    struct JobRecord
    {
        int64_t firstRangeIndex;
        int64_t rangeCount;
    };

    int64_t currentJobIndex = 0;
    int64_t itemsInCurrentJob = 0;
    int64_t groupCounter = 0;
    JobRecord* jobs = nullptr; // sized by the caller for every job it may fill
    int64_t capacity = 0;
};

struct BatchedRangeResult
{
    int64_t firstRangeIndex;
    int64_t rangesAdded;
};

BatchedRangeResult AddItems(BatchedRangeBuilder& builder, int64_t itemCount, dynamic_array<BlockRange>& ranges,
                            dynamic_array<int64_t>& groupIds);
int64_t CountRanges(const BatchedRangeBuilder::JobRecord* jobs, int64_t jobCount);
// Takes the last range of the highest non-empty job above lowestJob; -1 when none.
int64_t TakeLastRange(BatchedRangeBuilder::JobRecord* jobs, int64_t jobCount, int64_t lowestJob);
