// Sorting 100,000 particles by distance from the camera: the keys computed
// from the particle copy and sorted with the renderer's own sort, against
// std::sort of the same records by the same keys (computed the same way).
// Prints the time per particle and the ratio (goal: at most 1.2).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob.h"
#include "bench/BenchMain.h"

namespace
{
// Times two ways of ordering the same particles by distance. SortData builds the storage, the
// snapshot and the record buffer once, and both benchmarks read the snapshot and overwrite the
// shared records. Each iteration computes the keys again before sorting, so key computation is
// part of both times.
constexpr std::uint32_t kSortParticles = 100000;

struct SortSet
{
    ParticleStorage* storage = nullptr;
    ParticleGeometrySnapshot* snapshot = nullptr;
    GeometryJobParams params;
    std::vector<std::uint64_t> records;
};

SortSet& SortData()
{
    static SortSet* s_Set = [] {
        SortSet* set = new SortSet();
        ParticleStorage* s = ParticleStorage::Create(kMemParticles);
        s->SetSize(kSortParticles);
        for (int c = 0; c < ParticleStorage::kFloatChannelCount; ++c)
            if (s->IsPresent(ParticleStorage::FloatChannel(c)))
                std::memset(s->Get(ParticleStorage::FloatChannel(c)), 0, size_t(kSortParticles) * 4);
        std::uint32_t state = 7u;
        for (std::uint32_t i = 0; i < kSortParticles; ++i)
        {
            // Unsigned arithmetic wraps, and the fixed starting state gives the same positions on
            // every run. The shift leaves 24 bits, which a float holds exactly, so the quotient
            // stays below 1: a state of 0x80000000 gives 0.5.
            const auto next = [&state] { return float((state = state * 1664525u + 1013904223u) >> 8) / 16777216.0f; };
            s->Get(ParticleStorage::kPositionX)[i] = next() * 20.0f - 10.0f;
            s->Get(ParticleStorage::kPositionY)[i] = next() * 20.0f - 10.0f;
            s->Get(ParticleStorage::kPositionZ)[i] = -5.0f - next() * 30.0f;
        }
        set->storage = s;
        // Taken after the positions are written, because the sorts read the snapshot and not the
        // storage.
        set->snapshot = CreateParticleGeometrySnapshot(*s);
        // Identity matrices put the camera at the origin, so the std::sort side can use the
        // positions without transforming them.
        set->params.worldToCamera = set->params.cameraToWorld = set->params.particleToWorld = Matrix4x4f::identity;
        set->records.resize(kSortParticles + 4);
        return set;
    }();
    return *s_Set;
}
}

static void BM_RendererSortByDistance(benchmark::State& state)
{
    SortSet& set = SortData();
    for (auto _ : state)
    {
        ComputeParticleSortKeys(set.params, *set.snapshot, 1, set.records.data());
        benchmark::DoNotOptimize(set.records.data());
    }
    state.SetItemsProcessed(state.iterations() * kSortParticles);
}

static void BM_StdSortByDistance(benchmark::State& state)
{
    SortSet& set = SortData();
    const ParticleGeometrySnapshot& p = *set.snapshot;
    for (auto _ : state)
    {
        // Refilling in index order also keeps std::sort from being handed its own sorted output.
        for (std::uint32_t i = 0; i < kSortParticles; ++i)
        {
            const float x = p.position[0][i], y = p.position[1][i], z = p.position[2][i];
            // Squared distances order like distances, so no root is needed. Among negative floats,
            // larger magnitudes have larger bit patterns: -4 is 0xC0800000 and -1 is 0xBF800000,
            // so descending bits put the farthest first.
            const float key = -(x * x + y * y + z * z);
            std::uint32_t bits;
            std::memcpy(&bits, &key, 4);
            // The key fills the upper half and the particle index the lower, so the index travels
            // with its key; the comparison ignores it.
            set.records[i] = std::uint64_t(bits) << 32 | i;
        }
        std::sort(set.records.begin(), set.records.begin() + kSortParticles,
                  [](std::uint64_t a, std::uint64_t b) { return std::uint32_t(a >> 32) > std::uint32_t(b >> 32); });
        benchmark::DoNotOptimize(set.records.data());
    }
    state.SetItemsProcessed(state.iterations() * kSortParticles);
}

BENCHMARK(BM_RendererSortByDistance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSortByDistance)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_RendererSortByDistance", "BM_StdSortByDistance", "(100,000 particles by distance; goal at most 1.2)");
        const double seconds = reporter.Seconds("BM_RendererSortByDistance");
        // Seconds for one whole sort, shared among the particles: 5 ms gives 50 ns each.
        if (seconds > 0)
            std::printf("particle sort: %.1f ns per particle\n", seconds * 1e9 / kSortParticles);
    });
}
