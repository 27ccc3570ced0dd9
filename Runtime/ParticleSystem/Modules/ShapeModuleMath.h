#pragma once

// The four-lane arithmetic of the shapes: the sine and cosine they are
// tuned to (an odd polynomial over a quarter turn, no call, no branch), the
// refined reciprocal square root and the draws of the four random slots,
// so that the generators' groups stay in vector registers.

#include <bit>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>

#include "Runtime/Utilities/Random.h"

// The age percent that has the core remove a particle at the end of the
// update it was born in, and the white of missing colours.
constexpr float kShapeDiscardedAge = 100.00001f;
constexpr std::uint32_t kShapeWhite = 0xFFFFFFFFu;
// The float one step above 2^-23: the largest draw is exactly 1.0.
constexpr float kShapeDrawScale = std::bit_cast<float>(0x34000001u);

typedef float ShapeF4 __attribute__((vector_size(16)));
typedef std::int32_t ShapeI4 __attribute__((vector_size(16)));

inline ShapeF4 ShapeLoad4(const float* p)
{
    ShapeF4 v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline void ShapeStore4(float* p, ShapeF4 v)
{
    std::memcpy(p, &v, sizeof(v));
}

inline ShapeF4 ShapeSplat4(float f)
{
    return ShapeF4{f, f, f, f};
}

inline ShapeF4 ShapeSqrt4(ShapeF4 v)
{
    return (ShapeF4)_mm_sqrt_ps((__m128)v);
}

inline ShapeF4 ShapeMax4(ShapeF4 a, ShapeF4 b)
{
    return (ShapeF4)_mm_max_ps((__m128)a, (__m128)b);
}

// a where the mask is set, else b.
inline ShapeF4 ShapeSelect4(ShapeI4 mask, ShapeF4 a, ShapeF4 b)
{
    return (ShapeF4)(((ShapeI4)a & mask) | ((ShapeI4)b & ~mask));
}

inline ShapeF4 ShapeAbs4(ShapeF4 x)
{
    return (ShapeF4)((ShapeI4)x & 0x7FFFFFFF);
}

// To the nearest integer, halves away from zero, for |x| below 2^23.
inline ShapeF4 ShapeRoundNearest4(ShapeF4 x)
{
    const ShapeF4 big = (ShapeF4)(((ShapeI4)x & (std::int32_t)0x80000000u) | 0x4B000000);
    return (x + big) - big;
}

// sin(2 pi q) for q in [-0.25, 0.25].
inline ShapeF4 ShapeQuarterTurnSine4(ShapeF4 q)
{
    const ShapeF4 q2 = q * q;
    const ShapeF4 q4 = q2 * q2;
    return q * (6.283185f - 41.34166f * q2 + q4 * (81.60182f - 76.56862f * q2) + 39.657032f * (q4 * q4));
}

// Cosine and sine of angles given in turns.
inline ShapeF4 ShapeCosTurns4(ShapeF4 x)
{
    return ShapeQuarterTurnSine4(0.25f - ShapeAbs4(x - ShapeRoundNearest4(x)));
}

inline ShapeF4 ShapeSinTurns4(ShapeF4 x)
{
    return ShapeCosTurns4(x - 0.25f);
}

// sqrt of the non-negative part: 0 for 0 and below.
inline ShapeF4 ShapeSafeSqrt4(ShapeF4 v)
{
    return ShapeSqrt4(ShapeMax4(v, ShapeSplat4(0.0f)));
}

// 1 / sqrt(v): the estimate refined by two Newton steps.
inline ShapeF4 ShapeRsqrt4(ShapeF4 v)
{
    ShapeF4 y = (ShapeF4)_mm_rsqrt_ps((__m128)v);
    y = y * (3.0f - v * y * y) * 0.5f;
    return y * (3.0f - v * y * y) * 0.5f;
}

// v / |v| where |v|^2 > 1e-30, else the fallback; three lanes of axes.
inline void ShapeNormalize4(ShapeF4& x, ShapeF4& y, ShapeF4& z, float fx, float fy, float fz)
{
    const ShapeF4 lenSq = x * x + y * y + z * z;
    const ShapeI4 ok = lenSq > 1e-30f;
    const ShapeF4 inv = ShapeRsqrt4(ShapeSelect4(ok, lenSq, ShapeSplat4(1.0f)));
    x = ShapeSelect4(ok, x * inv, ShapeSplat4(fx));
    y = ShapeSelect4(ok, y * inv, ShapeSplat4(fy));
    z = ShapeSelect4(ok, z * inv, ShapeSplat4(fz));
}

// One xorshift128 step of each of the four generators: the new w words.
inline void ShapeDrawRaw(RandomState r[4], std::uint32_t out[4])
{
    for (int i = 0; i < 4; ++i)
    {
        const std::uint32_t e = r[i].x ^ (r[i].x << 11);
        r[i].x = r[i].y;
        r[i].y = r[i].z;
        r[i].z = r[i].w;
        r[i].w = r[i].w ^ (r[i].w >> 19) ^ e ^ (e >> 8);
        out[i] = r[i].w;
    }
}

// The same as floats from 0 to 1.
inline void ShapeDraw(RandomState r[4], float out[4])
{
    std::uint32_t w[4];
    ShapeDrawRaw(r, w);
    for (int i = 0; i < 4; ++i)
        out[i] = float(w[i] & 0x7FFFFFu) * kShapeDrawScale;
}

// The four generators held in vector registers for one emission call,
// written back to the module's slots when the call ends.
typedef std::uint32_t ShapeU4 __attribute__((vector_size(16)));

struct ShapeRandom4
{
    ShapeU4 x, y, z, w;
    RandomState* home;

    explicit ShapeRandom4(RandomState r[4]) : home(r)
    {
        x = ShapeU4{r[0].x, r[1].x, r[2].x, r[3].x};
        y = ShapeU4{r[0].y, r[1].y, r[2].y, r[3].y};
        z = ShapeU4{r[0].z, r[1].z, r[2].z, r[3].z};
        w = ShapeU4{r[0].w, r[1].w, r[2].w, r[3].w};
    }
    ~ShapeRandom4()
    {
        for (int i = 0; i < 4; ++i)
            home[i] = RandomState{x[i], y[i], z[i], w[i]};
    }
    ShapeRandom4(const ShapeRandom4&) = delete;
    ShapeRandom4& operator=(const ShapeRandom4&) = delete;
};

inline ShapeU4 ShapeDrawRawLanes(ShapeRandom4& r)
{
    const ShapeU4 e = r.x ^ (r.x << 11);
    r.x = r.y;
    r.y = r.z;
    r.z = r.w;
    r.w = r.w ^ (r.w >> 19) ^ e ^ (e >> 8);
    return r.w;
}

inline ShapeF4 ShapeDraw4(ShapeRandom4& r)
{
    const ShapeI4 bits = (ShapeI4)(ShapeDrawRawLanes(r) & 0x7FFFFFu);
    return __builtin_convertvector(bits, ShapeF4) * kShapeDrawScale;
}

inline void ShapeDraw(ShapeRandom4& r, float out[4])
{
    ShapeStore4(out, ShapeDraw4(r));
}

inline void ShapeDrawRaw(ShapeRandom4& r, std::uint32_t out[4])
{
    const ShapeU4 w = ShapeDrawRawLanes(r);
    std::memcpy(out, &w, sizeof(w));
}
