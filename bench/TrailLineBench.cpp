// The strip shape of 1,000 trails of 32 points (transform, segment lengths,
// facing normals, the short-segment softening and the clamped miters),
// built eight trails per call as the trail renderer builds a system's
// trails, against a plain single-thread loop that computes the same segment
// lengths and 2D normals with std::sqrt. Prints the time per point and the
// ratio.
//
// Beside them the build's floor: each step the strip shape asks for, written
// as plainly as it can be, one trail at a time: the 4x4 transform of every
// point, the segment's 4D length and its 2D length, the facing normal from
// the cross product with the clamped position, normalised; the softening
// chain (each normal mixed with its softened predecessor by that one's
// length, normalised again); the ratios along the line; the miter of every
// join, clamped, with its two divisions. Its ratio to the plain loop and the
// build's to it are printed too.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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

// The floor of one trail: what the strip shape cannot do with less.
void FloorTrail(const float* p, const Matrix4x4f& m, float width, Vector4f* positions, float* distances, float* ratios, Vector2f* normals,
                Vector2f* offsets)
{
    const float* e = m.GetPtr();
    for (int k = 0; k < kPoints; ++k)
    {
        const float x = p[3 * k], y = p[3 * k + 1], z = p[3 * k + 2];
        positions[k] = Vector4f(e[0] * x + e[4] * y + e[8] * z + e[12], e[1] * x + e[5] * y + e[9] * z + e[13],
                                e[2] * x + e[6] * y + e[10] * z + e[14], e[3] * x + e[7] * y + e[11] * z + e[15]);
    }
    distances[0] = 0.0f;
    float carriedX = 1.0f, carriedY = 0.0f, carriedLength = 1.0f;
    for (int k = 1; k < kPoints; ++k)
    {
        const Vector4f& a = positions[k - 1];
        const Vector4f& b = positions[k];
        const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z, dw = b.w - a.w;
        distances[k] = distances[k - 1] + std::sqrt(dx * dx + dy * dy + dz * dz + dw * dw);
        const float flat = std::sqrt(dx * dx + dy * dy);
        // Facing the camera: the segment crossed with the clamped position.
        const float cz = std::min(b.z, -1e-4f);
        float nx = dy * cz - dz * b.y, ny = dz * b.x - dx * cz;
        const float nl = std::sqrt(nx * nx + ny * ny);
        if (nl > 0.0f)
        {
            nx /= nl;
            ny /= nl;
        }
        // Short segments lean on the softened normal before them.
        const float weight = std::min(flat / (2.0f * width), 1.0f) * carriedLength;
        float sx = nx * weight + carriedX * (1.0f - weight), sy = ny * weight + carriedY * (1.0f - weight);
        const float sl = std::sqrt(sx * sx + sy * sy);
        if (sl > 0.0f)
        {
            sx /= sl;
            sy /= sl;
        }
        carriedX = sx;
        carriedY = sy;
        carriedLength = sl;
        normals[k] = Vector2f(sx, sy);
    }
    normals[0] = normals[1];
    const float total = distances[kPoints - 1];
    const float inverseTotal = total > 0.0f ? 1.0f / total : 0.0f;
    for (int k = 0; k < kPoints; ++k)
        ratios[k] = distances[k] * inverseTotal;
    for (int k = 0; k + 2 < kPoints; ++k)
    {
        const Vector2f& a = normals[k + 1];
        const Vector2f& b = normals[k + 2];
        const float mx = a.x + b.x, my = a.y + b.y;
        const float along = mx * a.x + my * a.y;
        const float scale = std::min(width / std::max(along, 1e-3f), 4.0f * width);
        const float ml = std::sqrt(mx * mx + my * my);
        offsets[k] = ml > 0.0f ? Vector2f(mx / ml * scale, my / ml * scale) : Vector2f(a.x * width, a.y * width);
    }
}

void BM_TrailLinesFloor(benchmark::State& state)
{
    Set& set = Data();
    for (auto _ : state)
    {
        for (int t = 0; t < kTrails; ++t)
        {
            const size_t at = size_t(t % kPerCall) * kPoints;
            FloorTrail(&set.points[size_t(t) * kPoints * 3], Matrix4x4f::identity, 0.25f, &set.positions[at], &set.distances[at], &set.ratios[at],
                       &set.normals[at], &set.offsets[at]);
        }
        benchmark::DoNotOptimize(set.normals.data());
        benchmark::DoNotOptimize(set.offsets.data());
    }
    state.counters["ns/point"] = benchmark::Counter(double(kTrails) * kPoints * double(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_BuildTrailLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrailLinesFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSegmentLoop)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("BM_BuildTrailLines", "BM_PlainSegmentLoop", "(1,000 trails of 32 points, eight per call, one thread; goal at most 0.6)");
        const double build = r.Seconds("BM_BuildTrailLines"), floor = r.Seconds("BM_TrailLinesFloor"), reference = r.Seconds("BM_PlainSegmentLoop");
        if (build > 0 && floor > 0 && reference > 0)
            std::printf("floor (each step of the strip shape written plainly) / plain loop time ratio: %.3f; the build is %.2fx its floor "
                        "(goal: within 1.25x)\n",
                        floor / reference, build / floor);
    });
}
