// CPU image work on a 1024 x 1024 image against plain loops moving the same
// bytes: an RGBA32 to ARGB32 conversion through BlitImage, and the mip chain
// of CreateMipMaps against a loop averaging each 2 x 2 block.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Graphics/Image.h"
#include "bench/BenchMain.h"

namespace
{
    constexpr int32_t kSize = 1024;
    // Bytes of the top level: 1024 * 1024 * 4 = 4,194,304. The cast comes first so that the
    // product is formed in 64 bits.
    constexpr int64_t kBytes = (int64_t)kSize * kSize * 4;

    // i * 7 alone repeats every 256 bytes once cut to a byte; adding i >> 10 shifts the pattern
    // every 1,024 bytes. Byte 0 is 0, while byte 1024 is 7168 + 1, which is 1 as a byte.
    void Fill(uint8_t* p, int64_t n)
    {
        for (int64_t i = 0; i < n; ++i)
            p[i] = (uint8_t)(i * 7 + (i >> 10));
    }

    void BM_BlitRGBA32ToARGB32(benchmark::State& state)
    {
        // Both images are made and the source filled before the loop, so the timing covers the
        // conversion alone.
        Image source(kSize, kSize, 4), destination(kSize, kSize, 5);
        Fill(source.GetImageData(), kBytes);
        for (auto _ : state)
        {
            destination.BlitImage(source, 0);
            benchmark::DoNotOptimize(destination.GetImageData());
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(state.iterations() * kBytes);
    }

    void BM_PlainSwizzleLoop(benchmark::State& state)
    {
        std::vector<uint8_t> source(kBytes), destination(kBytes);
        Fill(source.data(), kBytes);
        for (auto _ : state)
        {
            const uint8_t* s = source.data();
            uint8_t* d = destination.data();
            // Moves the last byte of each pixel to the front and the others up by one: 10 20 30 40
            // becomes 40 10 20 30.
            for (int64_t i = 0; i < kBytes; i += 4)
            {
                d[i] = s[i + 3];
                d[i + 1] = s[i];
                d[i + 2] = s[i + 1];
                d[i + 3] = s[i + 2];
            }
            benchmark::DoNotOptimize(destination.data());
            // Makes the compiler assume that memory is read here, so the stores of each pass have
            // to be carried out.
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(state.iterations() * kBytes);
    }

    void BM_CreateMipMaps(benchmark::State& state)
    {
        // One buffer holds the whole chain, with the full-size level at the front, where Fill
        // writes it.
        std::vector<uint8_t> chain(CalculateFullMipChainSize(kSize, kSize, 4) + 16);
        Fill(chain.data(), kBytes);
        for (auto _ : state)
        {
            CreateMipMaps(chain.data(), kSize, kSize, 1, 4);
            benchmark::DoNotOptimize(chain.data());
            benchmark::ClobberMemory();
        }
        // Counts the bytes of the top level and not those of the smaller ones. The plain loop
        // counts the same way, so the two rates compare.
        state.SetBytesProcessed(state.iterations() * kBytes);
    }

    void BM_PlainBoxFilterLoop(benchmark::State& state)
    {
        std::vector<uint8_t> chain(CalculateFullMipChainSize(kSize, kSize, 4) + 16);
        Fill(chain.data(), kBytes);
        for (auto _ : state)
        {
            uint8_t* level = chain.data();
            // Runs for widths 1024 down to 2, writing ten smaller levels, the last of them 1 x 1.
            // Level 0 is read but never written, so each iteration starts from the same pixels.
            for (int32_t w = kSize; w > 1; w /= 2)
            {
                const int32_t n = w / 2;
                // The next level starts right behind the w * w pixels of this one.
                uint8_t* next = level + (size_t)w * w * 4;
                for (int32_t y = 0; y < n; ++y)
                    for (int32_t x = 0; x < n; ++x)
                        for (int32_t c = 0; c < 4; ++c)
                        {
                            // a is channel c of the block's top left pixel and a[4] the same
                            // channel of the pixel to its right; b is one row further down.
                            const uint8_t* a = level + ((size_t)(2 * y) * w + 2 * x) * 4 + c;
                            const uint8_t* b = a + (size_t)w * 4;
                            // Averages in pairs and drops the remainder each time, which can come
                            // out lower than one division of the sum: 1, 0 over 1, 2 gives 0 and
                            // 1, then 0, where 4 / 4 would be 1.
                            next[((size_t)y * n + x) * 4 + c] = (uint8_t)((((a[0] + a[4]) >> 1) + ((b[0] + b[4]) >> 1)) >> 1);
                        }
                level = next;
            }
            benchmark::DoNotOptimize(chain.data());
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(state.iterations() * kBytes);
    }

    BENCHMARK(BM_BlitRGBA32ToARGB32)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_PlainSwizzleLoop)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_CreateMipMaps)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_PlainBoxFilterLoop)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& r) {
        // The names are plain strings, so a renamed benchmark has to be renamed here as well.
        r.PrintRatio("BM_BlitRGBA32ToARGB32", "BM_PlainSwizzleLoop", "(1024 x 1024 RGBA32 to ARGB32)");
        r.PrintRatio("BM_CreateMipMaps", "BM_PlainBoxFilterLoop", "(1024 x 1024 RGBA32 mip chain)");
    });
}
