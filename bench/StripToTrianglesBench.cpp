// Triangle strip to triangle list conversion of a 65,536-index strip, with a
// degenerate pair every 64 indices as strips joined for batching have them,
// against a plain loop writing the same triangles.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Runtime/Graphics/TriangleStripUtility.h"
#include "bench/BenchMain.h"

namespace
{
    constexpr uint32_t kIndices = 65536;

    const std::vector<uint32_t>& Strip()
    {
        static const std::vector<uint32_t> strip = [] {
            std::vector<uint32_t> s(kIndices);
            // The last index of each 64 repeats the one before: 62, 62, 64. That spoils two
            // windows, (61, 62, 62) and (62, 62, 64), and the next, (62, 64, 65), is whole again.
            for (uint32_t i = 0; i < kIndices; ++i)
                s[i] = (i % 64 == 63) ? s[i - 1] : i;
            return s;
        }();
        return strip;
    }

    void BM_StripToTriangles(benchmark::State& state)
    {
        const std::vector<uint32_t>& strip = Strip();
        // Sized by the counting function, as the conversion is given no capacity. BM_PlainLoop
        // relies on the same count for its unchecked writes.
        std::vector<uint32_t> out(size_t(CountStripTriangles32(strip.data(), kIndices)) * 3);
        for (auto _ : state)
        {
            StripToTriangles32(strip.data(), kIndices, out.data());
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        // Counts strip indices read, not triangles written; both benchmarks use the same unit.
        state.SetItemsProcessed(state.iterations() * kIndices);
    }

    // The reference: the same rule written as the obvious loop.
    void BM_PlainLoop(benchmark::State& state)
    {
        const std::vector<uint32_t>& strip = Strip();
        std::vector<uint32_t> out(size_t(CountStripTriangles32(strip.data(), kIndices)) * 3);
        for (auto _ : state)
        {
            uint32_t* o = out.data();
            for (uint32_t j = 0; j + 2 < kIndices; ++j)
            {
                const uint32_t a = strip[j], b = strip[j + 1], c = strip[j + 2];
                if (a == b || b == c || a == c)
                    continue;
                // Every second strip triangle runs the other way round, so its first two corners
                // are swapped: the window (1, 2, 3) at j = 1 is written as 2, 1, 3. The parity
                // comes from the place in the strip, so skipped triangles do not upset it.
                if (j & 1)
                    *o++ = b, *o++ = a, *o++ = c;
                else
                    *o++ = a, *o++ = b, *o++ = c;
            }
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * kIndices);
    }

    BENCHMARK(BM_StripToTriangles)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_StripToTriangles", "BM_PlainLoop", "(a 65,536-index strip)");
    });
}
