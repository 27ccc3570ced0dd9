// Recording into the Metal stand-in: 10,000 encoder calls (a vertex buffer
// bound at a new offset, as the device does per draw) against copying the same
// argument bytes with memcpy. The stand-in must stay cheap beside the device
// costs that the Metal benchmarks measure over it.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Platform/Metal/MetalObjects.h"
#include "bench/BenchRatio.h"
#include "bench/BenchMain.h"

namespace
{
    constexpr int kCalls = 10000;

    struct Arguments
    {
        const void* buffer;
        size_t offset;
        uint64_t index;
    };

    void BM_StandInEncoderCalls(benchmark::State& state)
    {
        mtl::Device* device = mtl::Device::Create();
        mtl::CommandQueue* queue = device->newCommandQueue();
        mtl::Buffer* buffer = device->newBufferWithLength(1 << 20, 0);
        for (auto _ : state)
        {
            mtl::AutoreleasePool pool;
            mtl::CommandBuffer* cb = queue->commandBuffer();
            mtl::ComputeCommandEncoder* e = cb->computeCommandEncoder();
            for (int i = 0; i < kCalls; ++i)
                e->setBuffer(buffer, size_t(i) * 16, i & 7);
            benchmark::DoNotOptimize(e->calls().data());
            e->endEncoding();
        }
        buffer->release();
        queue->release();
        device->release();
        state.SetItemsProcessed(state.iterations() * kCalls);
    }

    void BM_MemcpyArguments(benchmark::State& state)
    {
        std::vector<Arguments> log(kCalls);
        int dummy = 0;
        for (auto _ : state)
        {
            for (int i = 0; i < kCalls; ++i)
            {
                const Arguments a = {&dummy, size_t(i) * 16, uint64_t(i & 7)};
                std::memcpy(&log[size_t(i)], &a, sizeof(a));
            }
            benchmark::DoNotOptimize(log.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kCalls);
    }

    BENCHMARK(BM_StandInEncoderCalls)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_MemcpyArguments)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("BM_StandInEncoderCalls", "BM_MemcpyArguments", "(10,000 buffer bindings recorded on one encoder)");
    });
}
