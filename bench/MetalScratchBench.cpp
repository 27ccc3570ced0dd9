// Scratch memory of the Metal device: 10,000 aligned ranges a frame from the
// frame scratch pool (recycling the buffers of finished frames), against a
// plain bump pointer over one buffer.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "Platform/Metal/MetalObjects.h"
#include "Runtime/GfxDevice/metal/MetalCommon.h"
#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "bench/BenchMain.h"

namespace
{
    // Measures handing out small aligned ranges from a pool that recycles memory by frame number,
    // next to the least work an allocator could do. Each iteration of the pool benchmark is one
    // frame: the frame counters move on, the pool is updated, and the ranges are allocated and
    // touched. The reference starts again at offset 0 in each iteration.
    constexpr int kRanges = 10000;
    constexpr uint32_t kRangeBytes = 64;
    constexpr uint32_t kAlignment = 16;

    void NextFrame()
    {
        // fetch_add returns the old value, so one is added to get the new frame. If the counter
        // was 10, the frame is 11 and frame 9 counts as completed.
        const int32_t frame = metal::currentFrameIndex.fetch_add(1) + 1;
        // The GPU is two frames behind.
        metal::completedFrameIndex.store(frame - 2);
    }

    void BM_MetalScratchRanges(benchmark::State& state)
    {
        mtl::Device* device = mtl::Device::Create();
        RetiredScratchEntries retired;
        {
            MetalScratchBuffer pool(device, &retired, MetalScratchBuffer::kKindDevice, 0x400000u, 16u, 4u);
            MetalScratchRef ref;
            for (auto _ : state)
            {
                // The counters move before FrameUpdate, so the pool sees the newly completed frame
                // when it looks for buffers to reuse.
                NextFrame();
                pool.FrameUpdate();
                for (int i = 0; i < kRanges; ++i)
                {
                    uint8_t* p = pool.Allocate(kRangeBytes, &ref, kAlignment);
                    p[0] = uint8_t(i);
                }
                benchmark::DoNotOptimize(ref.offset);
            }
        }
        ReleaseRetiredScratchEntries(retired, true);
        device->release();
        state.SetItemsProcessed(state.iterations() * kRanges);
    }

    void BM_BumpPointer(benchmark::State& state)
    {
        mtl::Device* device = mtl::Device::Create();
        mtl::Buffer* buffer = device->newBufferWithLength(0x400000u, 0);
        uint8_t* contents = static_cast<uint8_t*>(buffer->contents());
        for (auto _ : state)
        {
            uint32_t used = 0;
            for (int i = 0; i < kRanges; ++i)
            {
                // Rounds up to the alignment: 65 would become 80, while 64 stays 64. Ranges of 64
                // bytes are already aligned, so a pass uses 640,000 bytes and fits the 4 MiB
                // buffer, which this loop does not check.
                const uint32_t offset = (used + kAlignment - 1) / kAlignment * kAlignment;
                used = offset + kRangeBytes;
                contents[offset] = uint8_t(i);
            }
            benchmark::DoNotOptimize(used);
            benchmark::ClobberMemory();
        }
        buffer->release();
        device->release();
        state.SetItemsProcessed(state.iterations() * kRanges);
    }

    BENCHMARK(BM_MetalScratchRanges)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_BumpPointer)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("BM_MetalScratchRanges", "BM_BumpPointer", "(10,000 ranges of 64 bytes a frame)");
    });
}
