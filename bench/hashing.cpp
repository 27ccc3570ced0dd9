// Throughput of the content hashes and checksums over buffers of typical
// sizes (property names, asset blocks).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/CityHash.h"
#include "Runtime/Utilities/HashFunctions.h"
#include "Runtime/Utilities/SpookyHash.h"

namespace
{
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

    void BM_SpookyHash128(benchmark::State& state)
    {
        std::vector<uint8_t> b = MakeBuffer(static_cast<size_t>(state.range(0)));
        for (auto _ : state)
        {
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
            key = ComputeIntHash(key);
            benchmark::DoNotOptimize(key);
        }
    }
}

BENCHMARK(BM_Crc32)->Arg(16)->Arg(1024)->Arg(64 * 1024);
BENCHMARK(BM_SpookyHash128)->Arg(16)->Arg(191)->Arg(192)->Arg(64 * 1024);
BENCHMARK(BM_CityHash64)->Arg(12)->Arg(64)->Arg(64 * 1024);
BENCHMARK(BM_IntHash);

BENCHMARK_MAIN();
