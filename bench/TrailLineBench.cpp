// The strip shape of 1,000 trails of 32 points (transform, segment lengths,
// facing normals, the short-segment softening and the clamped miters),
// built eight trails per call as the trail renderer builds a system's
// trails, against a plain single-thread loop that computes the same segment
// lengths and 2D normals with std::sqrt. Prints the time per point and the
// ratio.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Graphics/TrailLineGeometry.h"
#include "bench/BenchMain.h"

namespace
{
constexpr int kTrails = 1000;
constexpr int kPoints = 32;

constexpr int kPerCall = 8;

struct Set
{
    std::vector<float> points;
    // One set of arrays per trail of a call.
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
        set->positions.resize(kPoints * kPerCall);
        set->distances.resize(kPoints * kPerCall);
        set->ratios.resize(kPoints * kPerCall);
        set->normals.resize(kPoints * kPerCall);
        set->offsets.resize(kPoints * kPerCall);
        return set;
    }();
    return *s_Set;
}

void BM_BuildTrailLines(benchmark::State& state)
{
    Set& set = Data();
    TrailLineParameters params[kPerCall];
    float widths[kPerCall];
    for (int k = 0; k < kPerCall; ++k)
    {
        const size_t at = size_t(k) * kPoints;
        params[k] = TrailLineParameters(&set.positions[at], &set.distances[at], &set.ratios[at], &set.normals[at], &set.offsets[at], kPoints);
        widths[k] = 0.25f;
    }
    float totals[kPerCall][4];
    const float* points[kPerCall];
    for (auto _ : state)
    {
        for (int t = 0; t < kTrails; t += kPerCall)
        {
            const int n = std::min(kPerCall, kTrails - t);
            for (int k = 0; k < n; ++k)
                points[k] = &set.points[size_t(t + k) * kPoints * 3];
            BuildTrailLines(params, totals, Matrix4x4f::identity, points, widths, size_t(n));
        }
        benchmark::DoNotOptimize(set.normals.data());
        benchmark::DoNotOptimize(totals);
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

BENCHMARK(BM_BuildTrailLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSegmentLoop)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("BM_BuildTrailLines", "BM_PlainSegmentLoop", "(1,000 trails of 32 points, eight per call, one thread; goal at most 0.6)");
    });
}
