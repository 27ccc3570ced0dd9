// Dispatches one million small jobs through the engine's job queue and the same
// work through oneTBB in the same run, and prints time(job queue) / time(oneTBB)
// for each pair. Two shapes: one group of a million for-each jobs, and a million
// separately scheduled one-job groups. The job queue sizes itself from the
// processors the process may use: run it under taskset -c 0 and -c 0-3 for
// the speed-up from one core to four.
//
// Then the for-each at 1, 2 and 4 threads (a queue of its own with that many
// threads, the waiting one included) for work of about 10 ns, 100 ns and 1 us
// per item, against oneTBB's default parallel_for (auto partitioner) in an
// arena of as many threads and against a plain loop on one thread over the
// same items; it prints each ratio. Run it under taskset -c 0-3.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobQueue.h"
#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <sched.h>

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


    // Work of about 10 ns, 100 ns and 1 us per item (rounds of a mixing
    // step whose result the next round needs), over as many items as give
    // about 10 ms on one thread.
    constexpr int kWorkRounds[3] = {4, 40, 400};
    constexpr int kWorkItems[3] = {1000000, 100000, 10000};
    constexpr const char* kWorkNames[3] = {"10 ns", "100 ns", "1 us"};
    constexpr int kThreadCounts[3] = {1, 2, 4};

    struct Work
    {
        int rounds;
    };

    inline void SizedWork(int rounds, unsigned index)
    {
        uint64_t x = index * 0x9E3779B97F4A7C15ull + 1;
        for (int i = 0; i < rounds; ++i)
            x = (x ^ (x >> 29)) * 0xBF58476D1CE4E5B9ull;
        s_Results[index] = x;
    }

    void SizedJob(void* userData, unsigned index) { SizedWork(static_cast<Work*>(userData)->rounds, index); }

    // A queue of threads - 1 workers, made once per thread count: the
    // thread that waits is the last of them.
    JobQueue& QueueOf(int threads)
    {
        static std::map<int, std::unique_ptr<JobQueue>> s_Queues;
        std::unique_ptr<JobQueue>& q = s_Queues[threads];
        if (!q)
            q = std::make_unique<JobQueue>(threads - 1, JobQueue::kWorkerScratchBlockSize, -1, "Bench", "Bench Jobs");
        return *q;
    }

    void BM_Work_JobQueue(benchmark::State& state)
    {
        const int threads = static_cast<int>(state.range(0));
        Work work{kWorkRounds[state.range(1)]};
        const int items = kWorkItems[state.range(1)];
        JobQueue& queue = QueueOf(threads);
        for (auto _ : state)
        {
            JobFence fence = queue.ScheduleJobForEach(SizedJob, &work, items, JobFence(), nullptr, kJobScheduleImmediate);
            queue.WaitForJobGroup(fence.group, fence.tag);
        }
        state.SetItemsProcessed(state.iterations() * items);
    }

    void BM_Work_oneTBB(benchmark::State& state)
    {
        const int rounds = kWorkRounds[state.range(1)];
        const int items = kWorkItems[state.range(1)];
        tbb::task_arena arena(static_cast<int>(state.range(0)));
        for (auto _ : state)
            arena.execute([&] { tbb::parallel_for(0, items, [rounds](int i) { SizedWork(rounds, static_cast<unsigned>(i)); }); });
        state.SetItemsProcessed(state.iterations() * items);
    }

    void BM_Work_Serial(benchmark::State& state)
    {
        const int rounds = kWorkRounds[state.range(1)];
        const int items = kWorkItems[state.range(1)];
        for (auto _ : state)
            for (int i = 0; i < items; ++i)
                SizedWork(rounds, static_cast<unsigned>(i));
        benchmark::DoNotOptimize(s_Results.data());
        state.SetItemsProcessed(state.iterations() * items);
    }

    void WorkArguments(benchmark::internal::Benchmark* b)
    {
        for (int w = 0; w < 3; ++w)
            for (int t : kThreadCounts)
                b->Args({t, w});
    }
}

BENCHMARK(BM_JobQueue_ForEach)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_oneTBB_ForEach)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_JobQueue_SingleJobs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_oneTBB_SingleJobs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Work_JobQueue)->Apply(WorkArguments)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.2)->Repetitions(3);
BENCHMARK(BM_Work_oneTBB)->Apply(WorkArguments)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.2)->Repetitions(3);
BENCHMARK(BM_Work_Serial)->Args({1, 0})->Args({1, 1})->Args({1, 2})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.2)->Repetitions(3);

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        std::printf("threads: %d (workers + the waiting thread)\n", ThreadCount());
        reporter.PrintRatio("BM_JobQueue_ForEach", "BM_oneTBB_ForEach");
        reporter.PrintRatio("BM_JobQueue_SingleJobs", "BM_oneTBB_SingleJobs");
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0)
            std::printf("processors this process may use: %d\n", CPU_COUNT(&allowed));
        for (int w = 0; w < 3; ++w)
            for (int t : kThreadCounts)
            {
                const std::string args = "/" + std::to_string(t) + "/" + std::to_string(w);
                const std::string ours = "BM_Work_JobQueue" + args;
                const std::string tbbAuto = "BM_Work_oneTBB" + args;
                const std::string serial = "BM_Work_Serial/1/" + std::to_string(w);
                const double a = reporter.Seconds(ours);
                const double b = reporter.Seconds(tbbAuto);
                const double c = reporter.Seconds(serial);
                if (a <= 0 || b <= 0 || c <= 0)
                    continue;
                // oneTBB's own speed-up in the same run says how much of a
                // missed speed-up is the machine's load rather than the queue.
                std::printf("for-each, %s per item, %d thread%s: %.2fx oneTBB's parallel_for, %.2fx faster than the serial loop "
                            "(oneTBB %.2fx faster than it)\n",
                            kWorkNames[w], t, t == 1 ? "" : "s", a / b, c / a, c / b);
            }
    });
}
