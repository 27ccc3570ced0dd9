// Dynamic geometry per frame: 1,000 small chunks taken, filled and released
// through the device's dynamic vertex buffer, against copying the same bytes
// into one plain buffer with memcpy.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/Tests/MemoryGfxDevice.h"
#include "bench/BenchMain.h"

namespace
{
    constexpr int kChunks = 1000;
    // 24 vertices of 24 bytes make 576 bytes a chunk, or 576,000 bytes an iteration for 1,000
    // chunks.
    constexpr uint32_t kVertices = 24;
    constexpr uint32_t kStride = 24;

    // Buffer updates are dropped: only the mapped writes are measured.
    class VBOMemoryDevice : public MemoryDevice
    {
    public:
        void UpdateBuffer(GfxBuffer*, const void*, uint32_t) override {}
    };

    const std::vector<uint8_t>& Source()
    {
        static const std::vector<uint8_t> bytes(kVertices * kStride, 0x5A);
        return bytes;
    }

    void BM_DynamicVBOChunks(benchmark::State& state)
    {
        VBOMemoryDevice device;
        DynamicVBO& vbo = device.GetDynamicVBO();
        const std::vector<uint8_t>& source = Source();
        for (auto _ : state)
        {
            for (int i = 0; i < kChunks; ++i)
            {
                DynamicVBOChunk chunk;
                // Asks for vertices only, with an index count of 0. The release below gives back
                // the full 24 vertices, and each chunk is released before the next is taken.
                vbo.GetChunk(kStride, kVertices, 0, kPrimitiveTriangles, chunk);
                std::memcpy(chunk.vertexPointer, source.data(), source.size());
                vbo.ReleaseChunk(kVertices, 0);
            }
            // Makes the compiler treat the written memory as read, so that it can't drop the
            // copies.
            benchmark::ClobberMemory();
        }
        // Has to come before the function ends, because the device that owns the buffer is a
        // local; it also stays off the clock.
        vbo.ReleaseThreadBuffers();
        state.SetItemsProcessed(state.iterations() * kChunks);
    }

    void BM_PlainMemcpyChunks(benchmark::State& state)
    {
        // The vector zeroes its 1 MiB here, so the pages are touched before timing starts.
        std::vector<uint8_t> buffer(1024 * 1024);
        const std::vector<uint8_t>& source = Source();
        for (auto _ : state)
        {
            size_t offset = 0;
            for (int i = 0; i < kChunks; ++i)
            {
                // 1,820 chunks fit in the buffer, so 1,000 never wrap; the test keeps the copy in
                // bounds if the constants above grow.
                if (offset + source.size() > buffer.size())
                    offset = 0;
                std::memcpy(buffer.data() + offset, source.data(), source.size());
                offset += source.size();
            }
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kChunks);
    }

    BENCHMARK(BM_DynamicVBOChunks)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_PlainMemcpyChunks)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("BM_DynamicVBOChunks", "BM_PlainMemcpyChunks", "(1,000 chunks of 24 vertices of 24 bytes a frame)");
    });
}
