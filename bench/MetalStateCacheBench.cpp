// The Metal device's state-object caches: 10,000 lookups of cached raster
// descriptions (the read-write cache every state creation goes through)
// against a std::unordered_map with the same hash, without a lock.

#include <benchmark/benchmark.h>

#include <cstring>
#include <unordered_map>
#include <vector>

#include "Runtime/GfxDevice/metal/MetalStateCaches.h"
#include "bench/BenchMain.h"

namespace
{
    // Compares hits in the device's state cache with hits in a standard map that uses the same
    // hash and equality. Both benchmarks build the same descriptions, fill their container before
    // timing, and then look the entries up in turn. Nothing should be inserted during the timed
    // loops.
    constexpr int kLookups = 10000;
    constexpr int kStates = 64;

    std::vector<GfxRasterState> States()
    {
        std::vector<GfxRasterState> states(kStates);
        for (int i = 0; i < kStates; ++i)
        {
            // Clears padding as well as fields, so equal descriptions are equal byte for byte when
            // hashed.
            std::memset(static_cast<void*>(&states[i]), 0, sizeof(GfxRasterState));
            states[i].cullMode = i % 3;
            // The bias runs from 0 to 63 and makes each description unique; the cull mode alone
            // has just three values.
            states[i].depthBias = i;
        }
        return states;
    }

    void BM_MetalStateCacheLookups(benchmark::State& state)
    {
        const std::vector<GfxRasterState> states = States();
        // Gives the cached pointers something to point to. The vector must keep its size, since
        // growing would move the elements.
        std::vector<GfxRasterState> copies(states);
        MetalStateCaches::Cache<GfxRasterState> cache;
        for (int i = 0; i < kStates; ++i)
            cache.FindOrInsert(states[i], [&] { return &copies[i]; });
        for (auto _ : state)
        {
            // The creation callback returns null because each key is already cached. Going round
            // 64 states, 10,000 lookups reach the first 16 states 157 times and the others 156
            // times.
            for (int i = 0; i < kLookups; ++i)
                benchmark::DoNotOptimize(cache.FindOrInsert(states[i % kStates], [] { return (GfxRasterState*)nullptr; }));
        }
        cache.Clear();
        state.SetItemsProcessed(state.iterations() * kLookups);
    }

    void BM_UnorderedMapLookups(benchmark::State& state)
    {
        const std::vector<GfxRasterState> states = States();
        std::vector<GfxRasterState> copies(states);
        std::unordered_map<GfxRasterState, GfxRasterState*, GfxGenericHash<GfxRasterState>, GfxGenericEqual<GfxRasterState>> map;
        for (int i = 0; i < kStates; ++i)
            map.emplace(states[i], &copies[i]);
        for (auto _ : state)
        {
            // Dereferences the result directly, relying on the fill above having inserted each
            // state.
            for (int i = 0; i < kLookups; ++i)
                benchmark::DoNotOptimize(map.find(states[i % kStates])->second);
        }
        state.SetItemsProcessed(state.iterations() * kLookups);
    }

    BENCHMARK(BM_MetalStateCacheLookups)->Unit(benchmark::kMicrosecond);
    BENCHMARK(BM_UnorderedMapLookups)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("BM_MetalStateCacheLookups", "BM_UnorderedMapLookups", "(10,000 lookups among 64 cached raster states)");
    });
}
