// Dispatches one million small jobs through the engine's job queue and the same
// work through oneTBB in the same run, and prints time(job queue) / time(oneTBB)
// for each pair. Two shapes: one group of a million for-each jobs, and a million
// separately scheduled one-job groups. The job queue sizes itself from the
// processors the process may use: run it under taskset -c 0 and -c 0-3 for
// the speed-up from one core to four.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobQueue.h"
#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
    constexpr int kJobCount = 1000000;

    // A few dozen nanoseconds of work per job, written where nobody else writes.
    std::vector<uint64_t> s_Results(kJobCount);

    inline void SmallWork(unsigned index)
    {
        uint64_t x = index * 0x9E3779B97F4A7C15ull;
        for (int i = 0; i < 16; ++i)
            x = (x ^ (x >> 29)) * 0xBF58476D1CE4E5B9ull;
        s_Results[index] = x;
    }

    void ForEachJob(void*, unsigned index) { SmallWork(index); }

    struct Countdown
    {
        std::atomic<int> remaining{0};
    };
    std::atomic<unsigned> s_NextIndex{0};
    void SingleJob(void* userData)
    {
        SmallWork(s_NextIndex.fetch_add(1, std::memory_order_relaxed) % kJobCount);
        static_cast<Countdown*>(userData)->remaining.fetch_sub(1, std::memory_order_release);
    }

    // The same number of threads on both sides: the job queue's workers plus
    // the thread that waits and helps.
    int ThreadCount() { return JobQueue::GetWorkerThreadCount() + 1; }

    void BM_JobQueue_ForEach(benchmark::State& state)
    {
        for (auto _ : state)
        {
            JobFence fence;
            ScheduleJobForEach(fence, ForEachJob, nullptr, kJobCount, nullptr, kJobScheduleImmediate);
            SyncFence(fence);
        }
        state.SetItemsProcessed(state.iterations() * kJobCount);
    }

    void BM_oneTBB_ForEach(benchmark::State& state)
    {
        tbb::task_arena arena(ThreadCount());
        for (auto _ : state)
        {
            arena.execute([] {
                tbb::parallel_for(0, kJobCount, [](int i) { SmallWork(static_cast<unsigned>(i)); },
                                  tbb::simple_partitioner());
            });
        }
        state.SetItemsProcessed(state.iterations() * kJobCount);
    }

    void BM_JobQueue_SingleJobs(benchmark::State& state)
    {
        for (auto _ : state)
        {
            Countdown countdown;
            countdown.remaining.store(kJobCount, std::memory_order_relaxed);
            for (int i = 0; i < kJobCount; ++i)
                ScheduleJobAndGetFence(SingleJob, &countdown, kJobScheduleImmediate);
            while (countdown.remaining.load(std::memory_order_acquire) != 0)
                ExecuteOneJobQueueJob();
        }
        state.SetItemsProcessed(state.iterations() * kJobCount);
    }

    void BM_oneTBB_SingleJobs(benchmark::State& state)
    {
        tbb::task_arena arena(ThreadCount());
        for (auto _ : state)
        {
            Countdown countdown;
            countdown.remaining.store(kJobCount, std::memory_order_relaxed);
            arena.execute([&countdown] {
                tbb::task_group group;
                for (int i = 0; i < kJobCount; ++i)
                    group.run([&countdown] { SingleJob(&countdown); });
                group.wait();
            });
        }
        state.SetItemsProcessed(state.iterations() * kJobCount);
    }

}

BENCHMARK(BM_JobQueue_ForEach)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_oneTBB_ForEach)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_JobQueue_SingleJobs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_oneTBB_SingleJobs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        std::printf("threads: %d (workers + the waiting thread)\n", ThreadCount());
        reporter.PrintRatio("BM_JobQueue_ForEach", "BM_oneTBB_ForEach");
        reporter.PrintRatio("BM_JobQueue_SingleJobs", "BM_oneTBB_SingleJobs");
    });
}
