// Throughput of the content hashes and checksums over buffers of typical
// sizes (property names, asset blocks). The engine's CRC-32 runs beside
// zlib's crc32 over the same bytes, the reference, and the ratios are printed.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/CityHash.h"
#include "Runtime/Utilities/HashFunctions.h"
#include "Runtime/Utilities/SpookyHash.h"
#include "bench/BenchMain.h"
#include "testing/ProgramEngine.h"

namespace
{
    // The byte-hash benchmarks build their input here before the timed loop, so only the hashing
    // is timed, and turn the size argument into a byte rate. The bytes follow i * 131 + 7 modulo
    // 256 (7, 138, 13, ...), so each run hashes the same data. One size table feeds both the
    // registration of the two CRC benchmarks and the ratios printed by main.
    std::vector<uint8_t> MakeBuffer(size_t n)
    {
        std::vector<uint8_t> b(n);
        for (size_t i = 0; i < n; ++i)
            b[i] = static_cast<uint8_t>(i * 131 + 7);
        return b;
    }

    void BM_Crc32(benchmark::State& state)
    {
        std::vector<uint8_t> b = MakeBuffer(static_cast<size_t>(state.range(0)));
        for (auto _ : state)
            benchmark::DoNotOptimize(Crc32End(Crc32UpdateBytes(Crc32Begin(), b.data(), b.size())));
        state.SetBytesProcessed(state.iterations() * state.range(0));
    }

    void BM_ZlibCrc32(benchmark::State& state)
    {
        std::vector<uint8_t> b = MakeBuffer(static_cast<size_t>(state.range(0)));
        // zlib takes a running checksum as its first argument, and 0 starts a new one; its length
        // type is uInt, hence the cast.
        for (auto _ : state)
            benchmark::DoNotOptimize(crc32(0, b.data(), static_cast<uInt>(b.size())));
        state.SetBytesProcessed(state.iterations() * state.range(0));
    }

    // A size added here is registered for both CRC benchmarks and gets its own printed ratio.
    constexpr int kCrcSizes[] = {16, 64, 1024, 64 * 1024};

    void CrcSizes(benchmark::internal::Benchmark* b)
    {
        for (int n : kCrcSizes)
            b->Arg(n);
    }

    void BM_SpookyHash128(benchmark::State& state)
    {
        std::vector<uint8_t> b = MakeBuffer(static_cast<size_t>(state.range(0)));
        for (auto _ : state)
        {
            // Hash128 reads these two as seeds and overwrites them with the result, so they are
            // reset on each pass to hash from the same start.
            uint64_t h1 = 0, h2 = 0;
            SpookyHash::Hash128(b.data(), b.size(), &h1, &h2);
            benchmark::DoNotOptimize(h1 ^ h2);
        }
        state.SetBytesProcessed(state.iterations() * state.range(0));
    }

    void BM_CityHash64(benchmark::State& state)
    {
        std::vector<uint8_t> b = MakeBuffer(static_cast<size_t>(state.range(0)));
        for (auto _ : state)
            benchmark::DoNotOptimize(CityHash64(b.data(), b.size()));
        state.SetBytesProcessed(state.iterations() * state.range(0));
    }

    void BM_IntHash(benchmark::State& state)
    {
        uint32_t key = 1;
        for (auto _ : state)
        {
            // Each result is the next key, so the calls form a dependent chain that cannot be
            // moved out of the loop.
            key = ComputeIntHash(key);
            benchmark::DoNotOptimize(key);
        }
    }
}

BENCHMARK(BM_Crc32)->Apply(CrcSizes);
BENCHMARK(BM_ZlibCrc32)->Apply(CrcSizes);
// SpookyHash takes its short-message routine below 192 bytes, so 191 and 192 time both sides of
// that switch.
BENCHMARK(BM_SpookyHash128)->Arg(16)->Arg(191)->Arg(192)->Arg(64 * 1024);
BENCHMARK(BM_CityHash64)->Arg(12)->Arg(64)->Arg(64 * 1024);
BENCHMARK(BM_IntHash);

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        for (int n : kCrcSizes)
            reporter.PrintRatio("BM_Crc32/" + std::to_string(n), "BM_ZlibCrc32/" + std::to_string(n));
    });
}
