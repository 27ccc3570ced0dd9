#include "Runtime/Graphics/TrailLineGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
inline Vector4f TransformToFloat4(const Matrix4x4f& m, float x, float y, float z)
{
    const float* d = m.m_Data;
    return Vector4f(d[0] * x + d[4] * y + d[8] * z + d[12], d[1] * x + d[5] * y + d[9] * z + d[13],
                    d[2] * x + d[6] * y + d[10] * z + d[14], d[3] * x + d[7] * y + d[11] * z + d[15]);
}

inline float LengthSquared(const Vector4f& v) { return v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w; }

// Away from zero by at least 0.01, keeping the sign (of -0 too), so that a
// point on the view axis still gives the facing normal a direction.
inline float AwayFromZero(float c) { return std::copysign(std::max(std::fabs(c), 0.01f), c); }

inline float ClampSlope(float v) { return std::clamp(v, -100000.0f, 100000.0f); }
inline float SaturateUnit(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The length of the segment ending at point i (whether or not the line
// counts it), its 2D ratio to twice the width and the unit normal there,
// marked NaN when the direction has no side. remembered is the last
// direction that was not degenerate.
void MeasurePoint(TrailLineParameters& params, std::uint64_t i, float inv, Vector4f& remembered)
{
    const Vector4f* pos = params.positions;
    const std::uint64_t count = params.count;
    const std::uint64_t a = std::max<std::uint64_t>(i, 1);
    Vector4f j = pos[a - 1] - pos[a];
    params.distances[i] = std::sqrt(LengthSquared(j));
    params.ratios[i] = inv * std::sqrt(j.x * j.x + j.y * j.y);
    if (LengthSquared(j) < 1e-6f)
    {
        if (a < count - 1)
            j = pos[a] - pos[a + 1];
        if (a >= count - 1 || LengthSquared(j) < 1e-6f)
            j = remembered;
        else
            remembered = j;
    }
    else
        remembered = j;

    Vector2f normal;
    if (params.facingMode == 0)
    {
        const Vector4f& q = pos[i];
        const float px = AwayFromZero(q.x), py = AwayFromZero(q.y), pz = AwayFromZero(q.z);
        normal = Vector2f(j.z * py - j.y * pz, j.x * pz - j.z * px);
    }
    else
        normal = Vector2f(j.y, -j.x);
    const float sq = normal.x * normal.x + normal.y * normal.y;
    if (sq > 0.0f && std::isfinite(sq))
    {
        const float r = 1.0f / std::sqrt(sq);
        normal = Vector2f(normal.x * r, normal.y * r);
    }
    else
        normal = Vector2f(__builtin_nanf(""), __builtin_nanf(""));
    params.normals[i] = normal;
}

// The points before this one may soften (a closed line's last two are
// wrap-around entries).
inline std::uint64_t SoftenedEnd(const TrailLineParameters& params) { return params.loop != 0 ? params.count - 2 : params.count; }

// In order: the sideless normals take their predecessor's, then each short
// segment softens the normals at its two ends, each point seeing its
// predecessor as already softened. The blend S + t (a - S) of the mean S
// is p a + q n with p = (1 + t) / 2, q = (1 - t) / 2. The softened normal
// is carried from point to point as w = |w| a, which only changes its
// length: the next one is q w + p |w| n, so that the chain between points
// holds a square root but no division.
struct SoftenState
{
    float wx, wy, length;
};

// The start: the first normal made final.
SoftenState StartSoftening(TrailLineParameters& params)
{
    Vector2f* normals = params.normals;
    // A direction along the view ray has no side: keep the previous point's,
    // or up for the first.
    if (normals[0].x != normals[0].x)
        normals[0] = Vector2f(0.0f, 1.0f);
    return {normals[0].x, normals[0].y, 1.0f};
}

// The points from .. count - 1.
template<class AfterPoint>
void SoftenFrom(TrailLineParameters& params, float w2, std::uint64_t from, SoftenState& state, AfterPoint afterPoint)
{
    const std::uint64_t count = params.count;
    const std::uint64_t last = SoftenedEnd(params);
    Vector2f* normals = params.normals;
    const float* distances = params.distances;
    const float* ratios = params.ratios;
    float wx = state.wx, wy = state.wy, length = state.length;
    for (std::uint64_t i = from; i < count; ++i)
    {
        Vector2f n = normals[i];
        if (n.x != n.x)
            n = normals[i] = normals[i - 1];
        if (i < last && distances[i] < w2)
        {
            const float t = 2.0f * std::max(ratios[i] - 0.5f, 0.0f);
            const float p = 0.5f * (1.0f + t), q = 0.5f * (1.0f - t);
            const float pl = p * length, ql = q * length;
            const float bx = p * wx + ql * n.x, by = p * wy + ql * n.y;
            const float hx = q * wx + pl * n.x, hy = q * wy + pl * n.y;
            // Both over |w|: the blends of unit vectors' squared lengths.
            const float l2 = length * length;
            const float sb = bx * bx + by * by, sh = hx * hx + hy * hy;
            if (sb > 1e-30f * l2)
            {
                const float r = 1.0f / std::sqrt(sb);
                normals[i - 1] = Vector2f(bx * r, by * r);
            }
            if (sh > 1e-30f * l2)
            {
                wx = hx, wy = hy, length = std::sqrt(sh);
                const float r = 1.0f / length;
                normals[i] = Vector2f(hx * r, hy * r);
                // Keep w within range over long chains of short segments.
                if (length < 1e-3f)
                    wx *= r, wy *= r, length = 1.0f;
                afterPoint(i);
                continue;
            }
            normals[i] = n;
        }
        wx = normals[i].x, wy = normals[i].y, length = 1.0f;
        afterPoint(i);
    }
    state = {wx, wy, length};
}

template<class AfterPoint>
void SoftenNormals(TrailLineParameters& params, float w2, AfterPoint afterPoint)
{
    SoftenState state = StartSoftening(params);
    SoftenFrom(params, w2, 1, state, afterPoint);
}

// The miter offset of the join after point i + 1.
void MiterAt(TrailLineParameters& params, std::uint64_t i)
{
    const Vector2f na = params.normals[i + 1];
    const Vector2f nb = params.normals[i + 2];
    const float limit = std::max(1.0f, 3.0f * SaturateUnit(params.ratios[i]));
    const float a = ClampSlope(-na.x / na.y);
    const float e = ClampSlope(-nb.x / nb.y);
    Vector2f h;
    if (std::fabs(a - e) < 1e-5f)
        h = Vector2f(-na.x, -na.y);
    else
    {
        const float b1 = -na.y + a * na.x;
        const float b2 = -nb.y + e * nb.x;
        const float x = (b2 - b1) / (a - e);
        const float y = b1 + a * x;
        const Vector2f d = nb - na, sum = na + nb;
        // Fades the miter out for nearly straight and nearly reversed
        // joins.
        const float k = std::min(SaturateUnit(50.0f * Dot(d, d)), SaturateUnit(50.0f * Dot(sum, sum)));
        h = Vector2f(k * (x + na.x) - na.x, k * (y + na.y) - na.y);
    }
    const float sq = Dot(h, h);
    if (sq > limit * limit)
        h = h * (limit / std::sqrt(sq));
    params.offsets[i] = h;
}

void TransformPoints(TrailLineParameters& params, const Matrix4x4f& matrix, const float* points, bool wide)
{
    const std::uint64_t count = params.count;
    const bool loop = params.loop != 0;
    Vector4f* pos = params.positions;
    const std::uint64_t n = loop ? count - 3 : count;
    const std::uint64_t s = loop ? 1 : 0;
#if defined(__SSE2__)
    if (wide)
    {
        const float* d = matrix.m_Data;
        const __m128 c0 = _mm_loadu_ps(d), c1 = _mm_loadu_ps(d + 4), c2 = _mm_loadu_ps(d + 8), c3 = _mm_loadu_ps(d + 12);
        for (std::uint64_t k = 0; k < n; ++k)
        {
            const float* p = points + 3 * k;
            const __m128 v = _mm_add_ps(
                _mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, _mm_set1_ps(p[0])), _mm_mul_ps(c1, _mm_set1_ps(p[1]))), _mm_mul_ps(c2, _mm_set1_ps(p[2]))),
                c3);
            _mm_storeu_ps(&pos[k + s].x, v);
        }
    }
    else
#endif
    {
        (void)wide;
        for (std::uint64_t k = 0; k < n; ++k)
            pos[k + s] = TransformToFloat4(matrix, points[3 * k], points[3 * k + 1], points[3 * k + 2]);
    }
    if (loop)
    {
        pos[0] = pos[n];
        pos[n + 1] = pos[1];
        pos[n + 2] = pos[2];
    }
}

#if defined(__SSE2__)
// Four lanes of MeasurePoint for the points i .. i + 3 (i >= 1); false,
// having written nothing, when a segment among them is degenerate.
bool MeasureFour(TrailLineParameters& params, std::uint64_t i, float inv, Vector4f& remembered)
{
    const Vector4f* pos = params.positions;
    __m128 ax = _mm_loadu_ps(&pos[i - 1].x), ay = _mm_loadu_ps(&pos[i].x), az = _mm_loadu_ps(&pos[i + 1].x),
           aw = _mm_loadu_ps(&pos[i + 2].x);
    __m128 bx = ay, by = az, bz = aw, bw = _mm_loadu_ps(&pos[i + 3].x);
    _MM_TRANSPOSE4_PS(ax, ay, az, aw);
    _MM_TRANSPOSE4_PS(bx, by, bz, bw);
    const __m128 jx = _mm_sub_ps(ax, bx), jy = _mm_sub_ps(ay, by), jz = _mm_sub_ps(az, bz), jw = _mm_sub_ps(aw, bw);
    const __m128 xy = _mm_add_ps(_mm_mul_ps(jx, jx), _mm_mul_ps(jy, jy));
    const __m128 lengthSq = _mm_add_ps(_mm_add_ps(xy, _mm_mul_ps(jz, jz)), _mm_mul_ps(jw, jw));
    if (_mm_movemask_ps(_mm_cmplt_ps(lengthSq, _mm_set1_ps(1e-6f))) != 0)
        return false;
    _mm_storeu_ps(params.distances + i, _mm_sqrt_ps(lengthSq));
    _mm_storeu_ps(params.ratios + i, _mm_mul_ps(_mm_set1_ps(inv), _mm_sqrt_ps(xy)));

    const __m128 sign = _mm_set1_ps(-0.0f);
    __m128 nx, ny;
    if (params.facingMode == 0)
    {
        const __m128 least = _mm_set1_ps(0.01f);
        const auto away = [&](__m128 c) { return _mm_or_ps(_mm_max_ps(least, _mm_andnot_ps(sign, c)), _mm_and_ps(c, sign)); };
        const __m128 px = away(bx), py = away(by), pz = away(bz);
        nx = _mm_sub_ps(_mm_mul_ps(jz, py), _mm_mul_ps(jy, pz));
        ny = _mm_sub_ps(_mm_mul_ps(jx, pz), _mm_mul_ps(jz, px));
    }
    else
    {
        nx = jy;
        ny = _mm_xor_ps(jx, sign);
    }
    const __m128 sq = _mm_add_ps(_mm_mul_ps(nx, nx), _mm_mul_ps(ny, ny));
    const __m128 ok = _mm_and_ps(_mm_cmpgt_ps(sq, _mm_setzero_ps()), _mm_cmplt_ps(sq, _mm_set1_ps(__builtin_inff())));
    const __m128 r = _mm_div_ps(_mm_set1_ps(1.0f), _mm_sqrt_ps(sq));
    const __m128 nan = _mm_set1_ps(__builtin_nanf(""));
    nx = _mm_or_ps(_mm_and_ps(ok, _mm_mul_ps(nx, r)), _mm_andnot_ps(ok, nan));
    ny = _mm_or_ps(_mm_and_ps(ok, _mm_mul_ps(ny, r)), _mm_andnot_ps(ok, nan));
    _mm_storeu_ps(&params.normals[i].x, _mm_unpacklo_ps(nx, ny));
    _mm_storeu_ps(&params.normals[i + 2].x, _mm_unpackhi_ps(nx, ny));
    remembered = pos[i + 2] - pos[i + 3];
    return true;
}

// std::clamp's lanes: a NaN stays NaN.
inline __m128 Clamp4(__m128 v, __m128 lo, __m128 hi) { return _mm_min_ps(hi, _mm_max_ps(lo, v)); }

// The clamped slopes -x / y of the normals k .. k + 3.
inline __m128 Slopes4(const TrailLineParameters& params, std::uint64_t k)
{
    const float* n = &params.normals[0].x;
    const __m128 n0 = _mm_loadu_ps(n + 2 * k), n1 = _mm_loadu_ps(n + 2 * (k + 2));
    const __m128 x = _mm_shuffle_ps(n0, n1, _MM_SHUFFLE(2, 0, 2, 0)), y = _mm_shuffle_ps(n0, n1, _MM_SHUFFLE(3, 1, 3, 1));
    return Clamp4(_mm_div_ps(_mm_xor_ps(x, _mm_set1_ps(-0.0f)), y), _mm_set1_ps(-100000.0f), _mm_set1_ps(100000.0f));
}

// Four lanes of MiterAt for the joins i .. i + 3, with a and e the slopes
// of the normals i + 1 .. i + 4 and i + 2 .. i + 5.
void MiterFour(TrailLineParameters& params, std::uint64_t i, __m128 a, __m128 e)
{
    const float* n = &params.normals[0].x;
    const __m128 a0 = _mm_loadu_ps(n + 2 * (i + 1)), a1 = _mm_loadu_ps(n + 2 * (i + 3));
    const __m128 b0 = _mm_loadu_ps(n + 2 * (i + 2)), b1v = _mm_loadu_ps(n + 2 * (i + 4));
    const __m128 nax = _mm_shuffle_ps(a0, a1, _MM_SHUFFLE(2, 0, 2, 0)), nay = _mm_shuffle_ps(a0, a1, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 nbx = _mm_shuffle_ps(b0, b1v, _MM_SHUFFLE(2, 0, 2, 0)), nby = _mm_shuffle_ps(b0, b1v, _MM_SHUFFLE(3, 1, 3, 1));
    const __m128 sign = _mm_set1_ps(-0.0f), zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    const __m128 ratio = Clamp4(_mm_loadu_ps(params.ratios + i), zero, one);
    const __m128 limit = _mm_max_ps(_mm_mul_ps(_mm_set1_ps(3.0f), ratio), one);
    const __m128 parallel = _mm_cmplt_ps(_mm_andnot_ps(sign, _mm_sub_ps(a, e)), _mm_set1_ps(1e-5f));
    const __m128 b1 = _mm_add_ps(_mm_xor_ps(nay, sign), _mm_mul_ps(a, nax));
    const __m128 b2 = _mm_add_ps(_mm_xor_ps(nby, sign), _mm_mul_ps(e, nbx));
    const __m128 x = _mm_div_ps(_mm_sub_ps(b2, b1), _mm_sub_ps(a, e));
    const __m128 y = _mm_add_ps(b1, _mm_mul_ps(a, x));
    const __m128 dx = _mm_sub_ps(nbx, nax), dy = _mm_sub_ps(nby, nay);
    const __m128 sx = _mm_add_ps(nax, nbx), sy = _mm_add_ps(nay, nby);
    const __m128 fifty = _mm_set1_ps(50.0f);
    const __m128 kd = Clamp4(_mm_mul_ps(fifty, _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy))), zero, one);
    const __m128 ks = Clamp4(_mm_mul_ps(fifty, _mm_add_ps(_mm_mul_ps(sx, sx), _mm_mul_ps(sy, sy))), zero, one);
    // std::min(kd, ks): ks when it is below kd, else kd.
    const __m128 k = _mm_min_ps(ks, kd);
    __m128 hx = _mm_sub_ps(_mm_mul_ps(k, _mm_add_ps(x, nax)), nax);
    __m128 hy = _mm_sub_ps(_mm_mul_ps(k, _mm_add_ps(y, nay)), nay);
    hx = _mm_or_ps(_mm_and_ps(parallel, _mm_xor_ps(nax, sign)), _mm_andnot_ps(parallel, hx));
    hy = _mm_or_ps(_mm_and_ps(parallel, _mm_xor_ps(nay, sign)), _mm_andnot_ps(parallel, hy));
    const __m128 sq = _mm_add_ps(_mm_mul_ps(hx, hx), _mm_mul_ps(hy, hy));
    const __m128 over = _mm_cmpgt_ps(sq, _mm_mul_ps(limit, limit));
    // Most joins are within their limit: the square root and the division
    // only when one is not.
    if (_mm_movemask_ps(over) != 0)
    {
        const __m128 scale = _mm_div_ps(limit, _mm_sqrt_ps(sq));
        hx = _mm_or_ps(_mm_and_ps(over, _mm_mul_ps(hx, scale)), _mm_andnot_ps(over, hx));
        hy = _mm_or_ps(_mm_and_ps(over, _mm_mul_ps(hy, scale)), _mm_andnot_ps(over, hy));
    }
    float* o = &params.offsets[i].x;
    _mm_storeu_ps(o, _mm_unpacklo_ps(hx, hy));
    _mm_storeu_ps(o + 4, _mm_unpackhi_ps(hx, hy));
}
#endif

// The total length: only the segments the line counts (none ends at the
// first point, and a closed line's wrap-around entries repeat others).
float CountedLength(const TrailLineParameters& params)
{
    const std::uint64_t count = params.count;
    const bool loop = params.loop != 0;
    const std::uint64_t first = loop ? 2 : 1, end = loop ? count - 1 : count;
    float length = 0.0f;
    for (std::uint64_t i = first; i < end; ++i)
        length += params.distances[i];
    return std::max(length, 1e-6f);
}

float Finish(TrailLineParameters& params, float total[4], float length)
{
    const std::uint64_t count = params.count;
    params.distances[0] = 0.0f;
    if (params.loop != 0)
    {
        params.distances[1] = 0.0f;
        params.distances[count - 1] = 0.0f;
    }
    total[0] = total[1] = total[2] = total[3] = length;
    return length;
}
} // namespace

float BuildTrailLineScalar(TrailLineParameters& params, float total[4], const Matrix4x4f& matrix, const float* points, float width)
{
    TransformPoints(params, matrix, points, false);
    const float inv = 1.0f / (2.0f * width);
    Vector4f remembered(1.0f, 0.0f, 0.0f, 0.0f);
    for (std::uint64_t i = 0; i < params.count; ++i)
        MeasurePoint(params, i, inv, remembered);
    const float length = CountedLength(params);
    SoftenNormals(params, 2.0f * width, [](std::uint64_t) {});
    for (std::uint64_t i = 0; i + 2 < params.count; ++i)
        MiterAt(params, i);
    return Finish(params, total, length);
}

#if defined(__SSE2__)
namespace
{
// The points transformed and measured, four at a time wherever nothing
// depends on the point before.
void MeasureLine(TrailLineParameters& params, const Matrix4x4f& matrix, const float* points, float width)
{
    const std::uint64_t count = params.count;
    TransformPoints(params, matrix, points, true);
    const float inv = 1.0f / (2.0f * width);
    Vector4f remembered(1.0f, 0.0f, 0.0f, 0.0f);
    MeasurePoint(params, 0, inv, remembered);
    std::uint64_t i = 1;
    for (; i + 4 <= count; i += 4)
        if (!MeasureFour(params, i, inv, remembered))
            for (std::uint64_t k = i; k < i + 4; ++k)
                MeasurePoint(params, k, inv, remembered);
    // The last few as the last four, measured again where they overlap
    // (the same values); one at a time only where a segment among them is
    // degenerate.
    if (i < count && count >= 5 && MeasureFour(params, count - 4, inv, remembered))
        i = count;
    for (; i < count; ++i)
        MeasurePoint(params, i, inv, remembered);
}

// The group of four joins at j, given the slopes of the normals j + 1 ..
// j + 4; returns those of j + 5 .. j + 8, which the next group's joins
// share.
inline __m128 MiterGroup(TrailLineParameters& params, std::uint64_t j, __m128 slopes)
{
    const __m128 next = Slopes4(params, j + 5);
    const __m128 e = _mm_shuffle_ps(slopes, _mm_shuffle_ps(slopes, next, _MM_SHUFFLE(0, 0, 3, 3)), _MM_SHUFFLE(2, 0, 2, 1));
    MiterFour(params, j, slopes, e);
    return next;
}

// The joins from j on, once every normal is final.
void MitersFrom(TrailLineParameters& params, std::uint64_t j, __m128 slopes)
{
    const std::uint64_t count = params.count;
    for (; j + 9 <= count; j += 4)
        slopes = MiterGroup(params, j, slopes);
    for (; j + 6 <= count; j += 4)
        MiterFour(params, j, Slopes4(params, j + 1), Slopes4(params, j + 2));
    // The last few joins as the last four, again where they overlap (the
    // same values).
    if (j + 2 < count && count >= 6)
        MiterFour(params, count - 6, Slopes4(params, count - 5), Slopes4(params, count - 4));
    else
        for (; j + 2 < count; ++j)
            MiterAt(params, j);
}

// Four lines' softening side by side, one lane each, over the points
// from 1 up to (not including) end, where every lane is within the part
// of its line that may soften. The same operations in the same order as
// SoftenFrom, so the same bits.
struct TrailLanes
{
    Vector2f* normals[4];
    const float* distances[4];
    const float* ratios[4];
    __m128 w2;
    // The carried softened normal and its length, and what the previous
    // point's normal now holds.
    __m128 wx, wy, length, cx, cy;
};

TrailLanes StartLanes(TrailLineParameters* const* lines, const float* widths)
{
    TrailLanes lanes;
    float w2[4], c[2][4];
    for (int l = 0; l < 4; ++l)
    {
        const SoftenState start = StartSoftening(*lines[l]);
        lanes.normals[l] = lines[l]->normals;
        lanes.distances[l] = lines[l]->distances;
        lanes.ratios[l] = lines[l]->ratios;
        w2[l] = 2.0f * widths[l];
        c[0][l] = start.wx, c[1][l] = start.wy;
    }
    lanes.w2 = _mm_loadu_ps(w2);
    lanes.cx = lanes.wx = _mm_loadu_ps(c[0]);
    lanes.cy = lanes.wy = _mm_loadu_ps(c[1]);
    lanes.length = _mm_set1_ps(1.0f);
    return lanes;
}

inline __m128 SelectLanes(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }

inline __m128 GatherLanes(const float* const* arrays, std::uint64_t i)
{
    const __m128 lo = _mm_unpacklo_ps(_mm_load_ss(arrays[0] + i), _mm_load_ss(arrays[1] + i));
    const __m128 hi = _mm_unpacklo_ps(_mm_load_ss(arrays[2] + i), _mm_load_ss(arrays[3] + i));
    return _mm_movelh_ps(lo, hi);
}

__attribute__((always_inline)) inline void SoftenLanesAt(TrailLanes& s, std::uint64_t i)
{
    const auto pair = [&](int l) { return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(&s.normals[l][i].x))); };
    const __m128 n01 = _mm_unpacklo_ps(pair(0), pair(1)), n23 = _mm_unpacklo_ps(pair(2), pair(3));
    __m128 nx = _mm_movelh_ps(n01, n23), ny = _mm_movehl_ps(n23, n01);
    // A sideless normal takes the previous point's.
    const __m128 sideless = _mm_cmpunord_ps(nx, nx);
    if (_mm_movemask_ps(sideless) != 0)
    {
        nx = SelectLanes(sideless, s.cx, nx);
        ny = SelectLanes(sideless, s.cy, ny);
    }
    const __m128 soft = _mm_cmplt_ps(GatherLanes(s.distances, i), s.w2);
    const __m128 half = _mm_set1_ps(0.5f), one = _mm_set1_ps(1.0f);
    const __m128 t = _mm_mul_ps(_mm_set1_ps(2.0f), _mm_max_ps(_mm_setzero_ps(), _mm_sub_ps(GatherLanes(s.ratios, i), half)));
    const __m128 p = _mm_mul_ps(half, _mm_add_ps(one, t)), q = _mm_mul_ps(half, _mm_sub_ps(one, t));
    const __m128 pl = _mm_mul_ps(p, s.length), ql = _mm_mul_ps(q, s.length);
    const __m128 bx = _mm_add_ps(_mm_mul_ps(p, s.wx), _mm_mul_ps(ql, nx)), by = _mm_add_ps(_mm_mul_ps(p, s.wy), _mm_mul_ps(ql, ny));
    const __m128 hx = _mm_add_ps(_mm_mul_ps(q, s.wx), _mm_mul_ps(pl, nx)), hy = _mm_add_ps(_mm_mul_ps(q, s.wy), _mm_mul_ps(pl, ny));
    const __m128 least = _mm_mul_ps(_mm_set1_ps(1e-30f), _mm_mul_ps(s.length, s.length));
    const __m128 sb = _mm_add_ps(_mm_mul_ps(bx, bx), _mm_mul_ps(by, by)), sh = _mm_add_ps(_mm_mul_ps(hx, hx), _mm_mul_ps(hy, hy));
    const __m128 keepB = _mm_and_ps(soft, _mm_cmpgt_ps(sb, least)), keepH = _mm_and_ps(soft, _mm_cmpgt_ps(sh, least));
    const __m128 rb = _mm_div_ps(one, _mm_sqrt_ps(sb));
    const __m128 px = SelectLanes(keepB, _mm_mul_ps(bx, rb), s.cx), py = SelectLanes(keepB, _mm_mul_ps(by, rb), s.cy);
    const __m128 lh = _mm_sqrt_ps(sh);
    const __m128 rh = _mm_div_ps(one, lh);
    const __m128 ux = _mm_mul_ps(hx, rh), uy = _mm_mul_ps(hy, rh);
    nx = SelectLanes(keepH, ux, nx);
    ny = SelectLanes(keepH, uy, ny);
    // Keep w within range over long chains of short segments.
    const __m128 small = _mm_and_ps(keepH, _mm_cmplt_ps(lh, _mm_set1_ps(1e-3f)));
    if (_mm_movemask_ps(small) == 0)
    {
        s.wx = SelectLanes(keepH, hx, nx);
        s.wy = SelectLanes(keepH, hy, ny);
        s.length = SelectLanes(keepH, lh, one);
    }
    else
    {
        s.wx = SelectLanes(keepH, SelectLanes(small, ux, hx), nx);
        s.wy = SelectLanes(keepH, SelectLanes(small, uy, hy), ny);
        s.length = SelectLanes(_mm_andnot_ps(small, keepH), lh, one);
    }
    s.cx = nx, s.cy = ny;
    // Each lane's normals i - 1 and i in one store.
    __m128 a = px, b = py, c = nx, d = ny;
    _MM_TRANSPOSE4_PS(a, b, c, d);
    _mm_storeu_ps(&s.normals[0][i - 1].x, a);
    _mm_storeu_ps(&s.normals[1][i - 1].x, b);
    _mm_storeu_ps(&s.normals[2][i - 1].x, c);
    _mm_storeu_ps(&s.normals[3][i - 1].x, d);
}

// The lanes' state as each line's own.
void FinishLanes(const TrailLanes& lanes, SoftenState* states)
{
    float wx[4], wy[4], length[4];
    _mm_storeu_ps(wx, lanes.wx);
    _mm_storeu_ps(wy, lanes.wy);
    _mm_storeu_ps(length, lanes.length);
    for (int l = 0; l < 4; ++l)
        states[l] = {wx[l], wy[l], length[l]};
}

// Where every lane of a group may soften: the smallest of the lines' ends.
std::uint64_t LanesEnd(TrailLineParameters* const* lines, int count)
{
    std::uint64_t end = SoftenedEnd(*lines[0]);
    for (int l = 1; l < count; ++l)
        end = std::min(end, SoftenedEnd(*lines[l]));
    return end;
}
} // namespace
#endif

float BuildTrailLine(TrailLineParameters& params, float total[4], const Matrix4x4f& matrix, const float* points, float width)
{
#if defined(__SSE2__)
    MeasureLine(params, matrix, points, width);
    // The sum and the miters need no more than what is final: they run
    // beside the softening, whose chain from point to point sets the pace.
    const float length = CountedLength(params);
    const std::uint64_t count = params.count;
    // Each normal's slope serves two joins: it is carried from one group
    // of four to the next.
    std::uint64_t joins = 0;
    __m128 slopes = _mm_setzero_ps();
    SoftenNormals(params, 2.0f * width, [&](std::uint64_t done) {
        // The points before done are final; the group at j reads the
        // normals j + 1 .. j + 8.
        if (joins + 9 <= done)
        {
            if (joins == 0)
                slopes = Slopes4(params, 1);
            slopes = MiterGroup(params, joins, slopes);
            joins += 4;
        }
    });
    MitersFrom(params, joins, joins == 0 && count >= 5 ? Slopes4(params, 1) : slopes);
    return Finish(params, total, length);
#else
    return BuildTrailLineScalar(params, total, matrix, points, width);
#endif
}

void BuildTrailLines(TrailLineParameters* lines, float (*totals)[4], const Matrix4x4f& matrix, const float* const* points, const float* widths,
                     std::size_t count)
{
#if defined(__SSE2__)
    // Eight lines at a time: two groups of four lanes, so that one group's
    // chain runs while the other's waits; a last four as one group, and
    // the lines past the last whole four alone.
    for (std::size_t first = 0; first < count; first += 8)
    {
        const int n = int(std::min<std::size_t>(8, count - first));
        TrailLineParameters* group[8];
        float lengths[8];
        SoftenState states[8];
        for (int l = 0; l < n; ++l)
        {
            group[l] = &lines[first + size_t(l)];
            MeasureLine(*group[l], matrix, points[first + size_t(l)], widths[first + size_t(l)]);
            lengths[l] = CountedLength(*group[l]);
        }
        const float* w = widths + first;
        const int laned = n == 8 ? 8 : n >= 4 ? 4 : 0;
        std::uint64_t end = 1;
        if (laned == 8)
        {
            TrailLanes a = StartLanes(group, w), b = StartLanes(group + 4, w + 4);
            end = std::min(LanesEnd(group, 4), LanesEnd(group + 4, 4));
            for (std::uint64_t i = 1; i < end; ++i)
            {
                SoftenLanesAt(a, i);
                SoftenLanesAt(b, i);
            }
            FinishLanes(a, states);
            FinishLanes(b, states + 4);
        }
        else if (laned == 4)
        {
            TrailLanes a = StartLanes(group, w);
            end = LanesEnd(group, 4);
            for (std::uint64_t i = 1; i < end; ++i)
                SoftenLanesAt(a, i);
            FinishLanes(a, states);
        }
        for (int l = 0; l < n; ++l)
        {
            TrailLineParameters& line = *group[l];
            if (l >= laned)
                states[l] = StartSoftening(line);
            SoftenFrom(line, 2.0f * w[l], l < laned ? std::max<std::uint64_t>(end, 1) : 1, states[l], [](std::uint64_t) {});
            MitersFrom(line, 0, line.count >= 5 ? Slopes4(line, 1) : _mm_setzero_ps());
            Finish(line, totals[first + size_t(l)], lengths[l]);
        }
    }
#else
    for (std::size_t l = 0; l < count; ++l)
        BuildTrailLine(lines[l], totals[l], matrix, points[l], widths[l]);
#endif
}

void WriteTrailVertex(std::uint8_t*& cursor, const Matrix4x4f& matrix, const Vector4f& point, std::uint32_t color, float u, float v)
{
    const Vector4f p = TransformToFloat4(matrix, point.x, point.y, point.z);
    const TrailVertex vertex{p.x, p.y, p.z, color, u, v};
    std::memcpy(cursor, &vertex, sizeof vertex);
    cursor += sizeof vertex;
}

void WriteTrailVertexLit(std::uint8_t*& cursor, const Matrix4x4f& matrix, const Vector4f& point, std::uint32_t color, float u,
                         const Vector2f& offset, float v)
{
    const float* d = matrix.m_Data;
    const Vector4f p = TransformToFloat4(matrix, point.x, point.y, point.z);
    const float tx = offset.y, ty = -offset.x;
    TrailVertexLit vertex{};
    vertex.x = p.x, vertex.y = p.y, vertex.z = p.z;
    vertex.nx = d[8], vertex.ny = d[9], vertex.nz = d[10];
    vertex.tx = d[0] * tx + d[4] * ty;
    vertex.ty = d[1] * tx + d[5] * ty;
    vertex.tz = d[2] * tx + d[6] * ty;
    vertex.tw = 1.0f;
    vertex.color = color;
    vertex.u = u, vertex.v = v;
    std::memcpy(cursor, &vertex, sizeof vertex);
    cursor += sizeof vertex;
}
