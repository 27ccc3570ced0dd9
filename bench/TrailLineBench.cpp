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
#include <cstring>
#include <vector>

#include <xmmintrin.h>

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

// The same floor four trails at a time, one trail a lane of the SSE
// registers: each step is the plain floor's, in the same order, so the
// softening chain of four trails runs side by side. Points come in and the
// results go out through 4 x 4 transposes.
struct FourTrails
{
    const float* points[4];
    Vector4f* positions[4];
    float* distances[4];
    float* ratios[4];
    Vector2f* normals[4];
    Vector2f* offsets[4];
};

inline __m128 Select(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }

// The lanes of four registers of four values as four lines' runs of four.
inline void StoreFourRuns(float* const* out, int k, __m128 a, __m128 b, __m128 c, __m128 d)
{
    _MM_TRANSPOSE4_PS(a, b, c, d);
    _mm_storeu_ps(out[0] + k, a);
    _mm_storeu_ps(out[1] + k, b);
    _mm_storeu_ps(out[2] + k, c);
    _mm_storeu_ps(out[3] + k, d);
}

// Lane l's (x, y) of entry k into line l's array of pairs.
inline void StorePairs(Vector2f* const* out, int k, __m128 x, __m128 y)
{
    const __m128 lo = _mm_unpacklo_ps(x, y), hi = _mm_unpackhi_ps(x, y);
    _mm_storel_pi(reinterpret_cast<__m64*>(&out[0][k].x), lo);
    _mm_storeh_pi(reinterpret_cast<__m64*>(&out[1][k].x), lo);
    _mm_storel_pi(reinterpret_cast<__m64*>(&out[2][k].x), hi);
    _mm_storeh_pi(reinterpret_cast<__m64*>(&out[3][k].x), hi);
}

void FloorFourTrails(const FourTrails& t, const Matrix4x4f& m, float width)
{
    static_assert(kPoints % 4 == 0, "the transposes take the points four at a time");
    const float* e = m.GetPtr();
    __m128 px[kPoints], py[kPoints], pz[kPoints], pw[kPoints], dist[kPoints], nx[kPoints], ny[kPoints];
    for (int k = 0; k < kPoints; k += 4)
    {
        // Four points of each line: x, y, z of four lines at a time.
        __m128 in[4][3];
        for (int l = 0; l < 4; ++l)
        {
            const float* p = t.points[l] + 3 * k;
            in[l][0] = _mm_loadu_ps(p);
            in[l][1] = _mm_loadu_ps(p + 4);
            in[l][2] = _mm_loadu_ps(p + 8);
        }
        float lanes[3][4][4];
        for (int l = 0; l < 4; ++l)
        {
            float raw[12];
            _mm_storeu_ps(raw, in[l][0]);
            _mm_storeu_ps(raw + 4, in[l][1]);
            _mm_storeu_ps(raw + 8, in[l][2]);
            for (int j = 0; j < 4; ++j)
                for (int a = 0; a < 3; ++a)
                    lanes[a][j][l] = raw[3 * j + a];
        }
        for (int j = 0; j < 4; ++j)
        {
            const __m128 x = _mm_loadu_ps(lanes[0][j]), y = _mm_loadu_ps(lanes[1][j]), z = _mm_loadu_ps(lanes[2][j]);
            __m128 c[4];
            for (int r = 0; r < 4; ++r)
                c[r] = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(e[r]), x), _mm_mul_ps(_mm_set1_ps(e[4 + r]), y)),
                                             _mm_mul_ps(_mm_set1_ps(e[8 + r]), z)),
                                  _mm_set1_ps(e[12 + r]));
            px[k + j] = c[0], py[k + j] = c[1], pz[k + j] = c[2], pw[k + j] = c[3];
            _MM_TRANSPOSE4_PS(c[0], c[1], c[2], c[3]);
            for (int l = 0; l < 4; ++l)
                _mm_storeu_ps(&t.positions[l][k + j].x, c[l]);
        }
    }
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), twoWidths = _mm_set1_ps(2.0f * width);
    dist[0] = zero;
    __m128 carriedX = one, carriedY = zero, carriedLength = one;
    for (int k = 1; k < kPoints; ++k)
    {
        const __m128 dx = _mm_sub_ps(px[k], px[k - 1]), dy = _mm_sub_ps(py[k], py[k - 1]), dz = _mm_sub_ps(pz[k], pz[k - 1]),
                     dw = _mm_sub_ps(pw[k], pw[k - 1]);
        const __m128 flatSquared = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy));
        dist[k] = _mm_add_ps(dist[k - 1], _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(flatSquared, _mm_mul_ps(dz, dz)), _mm_mul_ps(dw, dw))));
        const __m128 flat = _mm_sqrt_ps(flatSquared);
        const __m128 cz = _mm_min_ps(pz[k], _mm_set1_ps(-1e-4f));
        __m128 x = _mm_sub_ps(_mm_mul_ps(dy, cz), _mm_mul_ps(dz, py[k])), y = _mm_sub_ps(_mm_mul_ps(dz, px[k]), _mm_mul_ps(dx, cz));
        const __m128 nl = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)));
        const __m128 facing = _mm_cmpgt_ps(nl, zero);
        x = Select(facing, _mm_div_ps(x, nl), x);
        y = Select(facing, _mm_div_ps(y, nl), y);
        const __m128 weight = _mm_mul_ps(_mm_min_ps(_mm_div_ps(flat, twoWidths), one), carriedLength);
        const __m128 rest = _mm_sub_ps(one, weight);
        __m128 sx = _mm_add_ps(_mm_mul_ps(x, weight), _mm_mul_ps(carriedX, rest)), sy = _mm_add_ps(_mm_mul_ps(y, weight), _mm_mul_ps(carriedY, rest));
        const __m128 sl = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(sx, sx), _mm_mul_ps(sy, sy)));
        const __m128 some = _mm_cmpgt_ps(sl, zero);
        sx = Select(some, _mm_div_ps(sx, sl), sx);
        sy = Select(some, _mm_div_ps(sy, sl), sy);
        carriedX = nx[k] = sx;
        carriedY = ny[k] = sy;
        carriedLength = sl;
    }
    nx[0] = nx[1];
    ny[0] = ny[1];
    const __m128 total = dist[kPoints - 1];
    const __m128 inverseTotal = Select(_mm_cmpgt_ps(total, zero), _mm_div_ps(one, total), zero);
    for (int k = 0; k < kPoints; k += 4)
    {
        StoreFourRuns(t.distances, k, dist[k], dist[k + 1], dist[k + 2], dist[k + 3]);
        StoreFourRuns(t.ratios, k, _mm_mul_ps(dist[k], inverseTotal), _mm_mul_ps(dist[k + 1], inverseTotal), _mm_mul_ps(dist[k + 2], inverseTotal),
                      _mm_mul_ps(dist[k + 3], inverseTotal));
    }
    for (int k = 0; k < kPoints; ++k)
        StorePairs(t.normals, k, nx[k], ny[k]);
    const __m128 w = _mm_set1_ps(width), least = _mm_set1_ps(1e-3f), most = _mm_set1_ps(4.0f * width);
    for (int k = 0; k + 2 < kPoints; ++k)
    {
        const __m128 ax = nx[k + 1], ay = ny[k + 1];
        const __m128 mx = _mm_add_ps(ax, nx[k + 2]), my = _mm_add_ps(ay, ny[k + 2]);
        const __m128 along = _mm_add_ps(_mm_mul_ps(mx, ax), _mm_mul_ps(my, ay));
        const __m128 scale = _mm_min_ps(_mm_div_ps(w, _mm_max_ps(along, least)), most);
        const __m128 ml = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(mx, mx), _mm_mul_ps(my, my)));
        const __m128 some = _mm_cmpgt_ps(ml, zero);
        StorePairs(t.offsets, k, Select(some, _mm_mul_ps(_mm_div_ps(mx, ml), scale), _mm_mul_ps(ax, w)),
                   Select(some, _mm_mul_ps(_mm_div_ps(my, ml), scale), _mm_mul_ps(ay, w)));
    }
}

void BM_TrailLinesFourLaneFloor(benchmark::State& state)
{
    static_assert(kTrails % 4 == 0 && kPerCall % 4 == 0, "four trails a lane group, the groups inside the call's arrays");
    Set& set = Data();
    for (auto _ : state)
    {
        for (int t = 0; t < kTrails; t += 4)
        {
            FourTrails four;
            for (int l = 0; l < 4; ++l)
            {
                const size_t at = size_t((t + l) % kPerCall) * kPoints;
                four.points[l] = &set.points[size_t(t + l) * kPoints * 3];
                four.positions[l] = &set.positions[at];
                four.distances[l] = &set.distances[at];
                four.ratios[l] = &set.ratios[at];
                four.normals[l] = &set.normals[at];
                four.offsets[l] = &set.offsets[at];
            }
            FloorFourTrails(four, Matrix4x4f::identity, 0.25f);
        }
        benchmark::DoNotOptimize(set.normals.data());
        benchmark::DoNotOptimize(set.offsets.data());
    }
    // The last call's trails as the one-trail floor gives them: the lanes
    // do the same work, to the bit.
    for (int t = kTrails - kPerCall; t < kTrails; ++t)
    {
        const size_t at = size_t(t % kPerCall) * kPoints;
        Vector4f positions[kPoints];
        float distances[kPoints], ratios[kPoints];
        Vector2f normals[kPoints], offsets[kPoints];
        FloorTrail(&set.points[size_t(t) * kPoints * 3], Matrix4x4f::identity, 0.25f, positions, distances, ratios, normals, offsets);
        if (std::memcmp(positions, &set.positions[at], sizeof positions) != 0 || std::memcmp(distances, &set.distances[at], sizeof distances) != 0 ||
            std::memcmp(ratios, &set.ratios[at], sizeof ratios) != 0 || std::memcmp(normals, &set.normals[at], sizeof normals) != 0 ||
            std::memcmp(offsets, &set.offsets[at], sizeof(Vector2f) * (kPoints - 2)) != 0)
            state.SkipWithError("the four-lane floor's trail differs from the one-trail floor's");
    }
    state.counters["ns/point"] = benchmark::Counter(double(kTrails) * kPoints * double(state.iterations()),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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
BENCHMARK(BM_TrailLinesFourLaneFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSegmentLoop)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& r) {
        r.PrintRatio("BM_BuildTrailLines", "BM_PlainSegmentLoop", "(1,000 trails of 32 points, eight per call, one thread; goal at most 0.6)");
        const double build = r.Seconds("BM_BuildTrailLines"), floor = r.Seconds("BM_TrailLinesFloor"), reference = r.Seconds("BM_PlainSegmentLoop");
        if (build > 0 && floor > 0 && reference > 0)
            std::printf("one-trail floor (each step of the strip shape written plainly) / plain loop time ratio: %.3f; the build is %.2fx it\n",
                        floor / reference, build / floor);
        const double lanes = r.Seconds("BM_TrailLinesFourLaneFloor");
        if (build > 0 && lanes > 0 && reference > 0)
            std::printf("floor (the same steps, four trails a lane group) / plain loop time ratio: %.3f; the build is %.2fx its floor "
                        "(goal: within 1.25x)\n",
                        lanes / reference, build / lanes);
    });
}
