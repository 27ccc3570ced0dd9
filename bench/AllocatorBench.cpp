// Label-routed allocation of small blocks against the plain system heap, in
// one run, with the ratio of their times printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
constexpr int kBatch = 64;

// Allocates a batch of small blocks of mixed sizes, then frees them, so that
// both sides see the same pattern of live blocks.
template<class Alloc, class Free>
void RunBatches(benchmark::State& state, Alloc alloc, Free release)
{
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = alloc(static_cast<size_t>(16 + (i * 24) % 240));
        benchmark::DoNotOptimize(blocks);
        for (int i = kBatch - 1; i >= 0; --i)
            release(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_Malloc(benchmark::State& state)
{
    RunBatches(state, [](size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}

void BM_LabelDefault(benchmark::State& state)
{
    RunBatches(
        state, [](size_t n) { return AllocateWithLabel(n, kMemDefault); },
        [](void* p) { FreeWithLabel(p, kMemDefault); });
}

void BM_LabelTempAlloc(benchmark::State& state)
{
    RunBatches(
        state, [](size_t n) { return AllocateWithLabel(n, kMemTempAlloc); },
        [](void* p) { FreeWithLabel(p, kMemTempAlloc); });
}

void BM_LabelTempJobAlloc(benchmark::State& state)
{
    RunBatches(
        state, [](size_t n) { return AllocateWithLabel(n, kMemTempJobAlloc); },
        [](void* p) { FreeWithLabel(p, kMemTempJobAlloc); });
}

void BM_GlobalNew(benchmark::State& state)
{
    RunBatches(
        state, [](size_t n) { return ::operator new(n); }, [](void* p) { ::operator delete(p); });
}

BENCHMARK(BM_Malloc);
BENCHMARK(BM_LabelDefault);
BENCHMARK(BM_LabelTempAlloc);
BENCHMARK(BM_LabelTempJobAlloc);
BENCHMARK(BM_GlobalNew);

// Keeps the time per iteration of every run for the closing ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};
}

int main(int argc, char** argv)
{
    InitializeMemory();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto it = reporter.times.find("BM_Malloc");
    if (it != reporter.times.end() && it->second > 0)
    {
        for (const auto& [name, time] : reporter.times)
            if (name != "BM_Malloc")
                std::printf("%s / BM_Malloc time ratio: %.2f\n", name.c_str(), time / it->second);
    }
    benchmark::Shutdown();
    return 0;
}
