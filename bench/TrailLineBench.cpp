// The strip shape of 1,000 trails of 32 points (transform, segment lengths,
// facing normals, the short-segment softening and the clamped miters)
// against a plain single-thread loop that computes the same segment lengths
// and 2D normals with std::sqrt. Prints the time per point and the ratio.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/Graphics/TrailLineGeometry.h"
#include "bench/BenchMain.h"

namespace
{
constexpr int kTrails = 1000;
constexpr int kPoints = 32;

struct Set
{
    std::vector<float> points;
    std::vector<Vector4f> positions;
    std::vector<float> distances, ratios;
    std::vector<Vector2f> normals, offsets;
};

Set& Data()
{
    static Set* s_Set = [] {
        Set* set = new Set();
        set->points.resize(size_t(kTrails) * kPoints * 3);
        for (int t = 0; t < kTrails; ++t)
            for (int k = 0; k < kPoints; ++k)
            {
                float* p = &set->points[(size_t(t) * kPoints + size_t(k)) * 3];
                // Wavy lines in front of the camera, segments about 0.2 long.
                p[0] = 0.2f * float(k) + 0.01f * float(t % 13);
                p[1] = 0.3f * std::sin(0.4f * float(k) + float(t));
                p[2] = -5.0f - float(t % 7);
            }
        set->positions.resize(kPoints);
        set->distances.resize(kPoints);
        set->ratios.resize(kPoints);
        set->normals.resize(kPoints);
        set->offsets.resize(kPoints);
        return set;
    }();
    return *s_Set;
}

void BM_BuildTrailLine(benchmark::State& state)
{
    Set& set = Data();
    TrailLineParameters params(set.positions.data(), set.distances.data(), set.ratios.data(), set.normals.data(), set.offsets.data(),
                               kPoints);
    float total[4];
    for (auto _ : state)
    {
        for (int t = 0; t < kTrails; ++t)
            BuildTrailLine(params, total, Matrix4x4f::identity, &set.points[size_t(t) * kPoints * 3], 0.25f);
        benchmark::DoNotOptimize(set.normals.data());
        benchmark::DoNotOptimize(total);
    }
    state.counters["ns/point"] = benchmark::Counter(double(kTrails) * kPoints * double(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Each segment's length and the unit normal (dy, -dx) of its x, y part.
void BM_PlainSegmentLoop(benchmark::State& state)
{
    Set& set = Data();
    for (auto _ : state)
    {
        for (int t = 0; t < kTrails; ++t)
        {
            const float* p = &set.points[size_t(t) * kPoints * 3];
            for (int k = 1; k < kPoints; ++k)
            {
                const float dx = p[3 * (k - 1)] - p[3 * k], dy = p[3 * (k - 1) + 1] - p[3 * k + 1], dz = p[3 * (k - 1) + 2] - p[3 * k + 2];
                set.distances[size_t(k)] = std::sqrt(dx * dx + dy * dy + dz * dz);
                const float inv = 1.0f / std::sqrt(dx * dx + dy * dy);
                set.normals[size_t(k)] = Vector2f(dy * inv, -dx * inv);
            }
        }
        benchmark::DoNotOptimize(set.normals.data());
        benchmark::DoNotOptimize(set.distances.data());
    }
    state.counters["ns/point"] = benchmark::Counter(double(kTrails) * kPoints * double(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
}

BENCHMARK(BM_BuildTrailLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSegmentLoop)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("BM_BuildTrailLine", "BM_PlainSegmentLoop", "(1,000 trails of 32 points, one thread; goal at most 0.6)");
    });
}
