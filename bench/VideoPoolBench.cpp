// The read buffers of file-region clips through the video read-buffer pool
// against malloc and free of the same sizes, as a reader without the pool
// would take them: 1,000,000 acquire-release pairs of mixed sizes, a few
// buffers in flight at a time as the resource loader holds them. Prints the
// ratio of the two after the runs.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Modules/VezozWebRequest/video/VideoReadBufferPool.h"

namespace
{
    const size_t kPairs = 1000000;
    const size_t kInFlight = 4;

    // Chunk sizes of the loader: mostly its default and the small classes,
    // sometimes a large clip's chunk.
    const std::vector<uint32_t>& VideoBenchSizes()
    {
        static std::vector<uint32_t> sizes = [] {
            const uint32_t choices[] = {65536, 131072, 200000, 262144, 524288, 1u << 20, 4u << 20, 8u << 20};
            const int weights[] = {20, 30, 15, 15, 10, 6, 3, 1};
            std::vector<uint32_t> table;
            for (int i = 0; i < 8; ++i)
                for (int w = 0; w < weights[i]; ++w)
                    table.push_back(choices[i]);
            std::vector<uint32_t> out(kPairs);
            uint32_t state = 12345;
            for (size_t i = 0; i < kPairs; ++i)
            {
                state = state * 1664525u + 1013904223u;
                out[i] = table[(state >> 8) % table.size()];
            }
            return out;
        }();
        return sizes;
    }
}

static void BM_VideoReadBufferPool(benchmark::State& state)
{
    const std::vector<uint32_t>& sizes = VideoBenchSizes();
    void* held[kInFlight] = {};
    uint32_t heldSize[kInFlight] = {};
    for (auto _ : state)
    {
        for (size_t i = 0; i < kPairs; ++i)
        {
            const size_t slot = i % kInFlight;
            if (held[slot] != nullptr)
                VideoReadBufferPool::Release(held[slot], heldSize[slot]);
            held[slot] = VideoReadBufferPool::Acquire(sizes[i]);
            heldSize[slot] = sizes[i];
            static_cast<volatile uint8_t*>(held[slot])[0] = 1;
        }
        for (size_t s = 0; s < kInFlight; ++s)
        {
            VideoReadBufferPool::Release(held[s], heldSize[s]);
            held[s] = nullptr;
        }
    }
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)kPairs);
}
BENCHMARK(BM_VideoReadBufferPool)->Unit(benchmark::kMillisecond);

static void BM_MallocFree(benchmark::State& state)
{
    const std::vector<uint32_t>& sizes = VideoBenchSizes();
    void* held[kInFlight] = {};
    for (auto _ : state)
    {
        for (size_t i = 0; i < kPairs; ++i)
        {
            const size_t slot = i % kInFlight;
            std::free(held[slot]);
            held[slot] = std::malloc(sizes[i]);
            static_cast<volatile uint8_t*>(held[slot])[0] = 1;
        }
        for (size_t s = 0; s < kInFlight; ++s)
        {
            std::free(held[s]);
            held[s] = nullptr;
        }
    }
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)kPairs);
}
BENCHMARK(BM_MallocFree)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_VideoReadBufferPool", "BM_MallocFree");
    });
}
