// Culling 10,000 boxes against the 6 planes of a view: the plane-by-plane
// test (the reference) and the four-planes-at-once test in the same run,
// with the ratio of their times printed at the end.
#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Geometry/Intersection.h"

namespace
{
    constexpr int kBoxes = 10000;

    // The fixed seed makes both benchmarks cull the same boxes, without which the ratio would
    // compare different work.
    std::vector<AABB> MakeBoxes()
    {
        std::vector<AABB> boxes;
        boxes.reserve(kBoxes);
        uint32_t seed = 12345u;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            // Dropping the low 8 bits leaves 24, which a float holds exactly. Dividing by 2^24 =
            // 16777216 gives a value from 0 up to but not including 1.
            return static_cast<float>(seed >> 8) / 16777216.0f;
        };
        // The first vector's coordinates fall in -100 to 100 and the second's in 0 to 4, so no
        // negative size can arise.
        for (int i = 0; i < kBoxes; ++i)
            boxes.emplace_back(Vector3f(next() * 200.0f - 100.0f, next() * 200.0f - 100.0f, next() * 200.0f - 100.0f),
                               Vector3f(next() * 4.0f, next() * 4.0f, next() * 4.0f));
        return boxes;
    }

    // A frustum-like set: four slanted sides, near and far.
    void MakePlanes(Plane planes[6])
    {
        // About 1/√2, which gives the slanted normals unit length: 0.5 + 0.5 = 1. Taking normal ·
        // point + distance ≥ 0 as inside, the planes keep z ≥ |x|, z ≥ |y| and z from 1 to 80. The
        // point (10, 0, 50) passes them, while (60, 0, 50) fails the second.
        const float s = 0.70710678f;
        planes[0] = Plane(Vector3f(s, 0, s), 0);
        planes[1] = Plane(Vector3f(-s, 0, s), 0);
        planes[2] = Plane(Vector3f(0, s, s), 0);
        planes[3] = Plane(Vector3f(0, -s, s), 0);
        planes[4] = Plane(Vector3f(0, 0, 1), -1);
        planes[5] = Plane(Vector3f(0, 0, -1), 80);
    }

    void BM_IntersectAABBPlanes(benchmark::State& state)
    {
        const std::vector<AABB> boxes = MakeBoxes();
        Plane planes[6];
        MakePlanes(planes);
        for (auto _ : state)
        {
            int visible = 0;
            for (const AABB& box : boxes)
                visible += IntersectAABBPlanes(box, planes, 6) ? 1 : 0;
            // Uses the count, so the compiler can't drop the tests as dead code.
            benchmark::DoNotOptimize(visible);
        }
        state.SetItemsProcessed(state.iterations() * kBoxes);
    }

    void BM_IntersectAABBPlanesFourWide(benchmark::State& state)
    {
        const std::vector<AABB> boxes = MakeBoxes();
        Plane planes[6];
        MakePlanes(planes);
        // Six planes need two groups of four, which leaves two slots over. Preparation is done
        // once outside the timing, and the loop must pass the returned count, not 6, along with
        // the groups.
        PlanesFourWide groups[2];
        const int padded = PreparePlanesFourWide(planes, 6, groups);
        for (auto _ : state)
        {
            int visible = 0;
            for (const AABB& box : boxes)
                visible += IntersectAABBPlanesFourWide(box, groups, padded) ? 1 : 0;
            benchmark::DoNotOptimize(visible);
        }
        state.SetItemsProcessed(state.iterations() * kBoxes);
    }

    BENCHMARK(BM_IntersectAABBPlanes);
    BENCHMARK(BM_IntersectAABBPlanesFourWide);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_IntersectAABBPlanesFourWide", "BM_IntersectAABBPlanes");
    });
}
