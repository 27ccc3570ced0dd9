#pragma once

// Fast maths of the humanoid and constraint code: the reciprocal square root
// estimate refined twice, polynomial sine and cosine, the power
// approximation of scale blending, and quaternion helpers over float4.
// Results where the estimate enters differ slightly between machines.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <xmmintrin.h>

#include "Runtime/Animation/constants/ConstantMath.h"

namespace animmath
{
// Below this squared length a quaternion has no direction: it normalises to
// the identity instead of to NaN.
inline constexpr float kQuaternionEpsilon = 1e-30f;

inline float RsqrtEstimate(float x) { return _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x))); }

// The estimate with two Newton-Raphson steps; the estimate alone for 0.
inline float Rsqrt(float x)
{
    float r = RsqrtEstimate(x);
    if (x == 0.0f)
        return r;
    r = r * (1.5f - 0.5f * x * r * r);
    r = r * (1.5f - 0.5f * x * r * r);
    return r;
}

// u taken to the nearest integer by adding and subtracting sign(u)·2^23.
inline float nearest(float u)
{
    const float big = std::copysign(8388608.0f, u);
    volatile float sum = u + big;
    return sum - big;
}

// cos and sin of half of theta.
inline void PolySinCos(float theta, float& cosHalf, float& sinHalf)
{
    const auto p = [](float x) {
        const float x2 = x * x;
        const float x4 = x2 * x2;
        return x * ((6.283185f - 41.34166f * x2) + x4 * (81.60182f - 76.56862f * x2) + 39.65703f * (x4 * x4));
    };
    const float t = theta * 0.5f * 0.159154937f;
    const float c = 0.25f - std::fabs(t - nearest(t));
    const float s = 0.25f - std::fabs((t - 0.25f) - nearest(t - 0.25f));
    cosHalf = p(c);
    sinHalf = p(s);
}

// Odd polynomial on [-1, 1]; beyond, pi/2 - atan(1/|u|) with u's sign.
inline float ApproxAtan(float u)
{
    const auto p = [](float v) {
        const float v2 = v * v;
        return v * (0.99999946f + v2 * (-0.3332646f + v2 * (0.19881524f + v2 * (-0.13487266f + v2 * (0.08387136f + v2 * (-0.037013143f + v2 * 0.007862508f))))));
    };
    if (std::fabs(u) <= 1.0f)
        return p(u);
    return std::copysign(1.57079633f - p(1.0f / std::fabs(u)), u);
}

// sign(x)·|x|^e through log2 and exp2 polynomials. The exponent is capped at
// the infinity field so a large power gives infinity instead of spilling
// into the sign bit.
inline float ApproxPow(float x, float e)
{
    const float sg = x > 0 ? 1.0f : (x < 0 ? -1.0f : 0.0f);
    if (sg == 0.0f)
        return 0.0f;
    const float m = std::fabs(x);
    uint32_t bits;
    std::memcpy(&bits, &m, 4);
    const int32_t exponent = (int32_t)((bits >> 23) & 0xff) - 127;
    const uint32_t mantissaBits = (bits & 0x7fffffu) | 0x3f800000u;
    float mantissa;
    std::memcpy(&mantissa, &mantissaBits, 4);
    const float f = mantissa - 1.0f;
    const float log2m = (float)exponent + 1.4379071f * f + f * f * (0.19438113f * f - 0.6322882f);
    float y = log2m * e;
    if (y != y)
        return y;
    if (y < -127.0f)
        y = -127.0f;
    if (y >= 128.0f)
        return sg * std::numeric_limits<float>::infinity();
    int32_t i = (int32_t)y;
    if ((float)i > y)
        --i;
    const float g = y - (float)i;
    const float exp2g = 1.0f + 0.68227011f * g + 0.31772992f * g * g;
    const uint32_t powBits = (uint32_t)(i + 127) << 23;
    float pow2i;
    std::memcpy(&pow2i, &powBits, 4);
    return sg * exp2g * pow2i;
}

inline float Dot(const float4& a, const float4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
inline float4 Conj(const float4& q) { return float4(-q.x, -q.y, -q.z, q.w); }
inline float4 QuatIdentity() { return float4(0, 0, 0, 1); }

// Hamilton product: b is applied first.
inline float4 QuatMul(const float4& a, const float4& b)
{
    return float4(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                  a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                  a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
                  a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

inline float3 Rotate(const float4& q, const float3& v)
{
    // v + 2w(u × v) + 2u × (u × v), u the vector part.
    const float cx = q.y * v.z - q.z * v.y, cy = q.z * v.x - q.x * v.z, cz = q.x * v.y - q.y * v.x;
    const float ccx = q.y * cz - q.z * cy, ccy = q.z * cx - q.x * cz, ccz = q.x * cy - q.y * cx;
    return float3(v.x + 2.0f * (q.w * cx + ccx), v.y + 2.0f * (q.w * cy + ccy), v.z + 2.0f * (q.w * cz + ccz), 0.0f);
}

inline float4 Normalize(const float4& q)
{
    const float d = Dot(q, q);
    if (!(d >= kQuaternionEpsilon))
        return QuatIdentity();
    const float r = Rsqrt(d);
    return float4(q.x * r, q.y * r, q.z * r, q.w * r);
}

// q negated when its dot with ref is negative (sign bit set).
inline float4 AlignSign(const float4& q, const float4& ref)
{
    return std::signbit(Dot(q, ref)) ? float4(-q.x, -q.y, -q.z, -q.w) : q;
}

// Scales a rotation by shrinking its vector part.
inline float4 WeightRotation(const float4& q, float w) { return Normalize(float4(w * q.x, w * q.y, w * q.z, q.w)); }

inline float3 Mul(const float3& a, const float3& b) { return float3(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w); }
inline float3 Add(const float3& a, const float3& b) { return float3(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
inline float3 Sub(const float3& a, const float3& b) { return float3(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline float3 Scale(const float3& a, float s) { return float3(a.x * s, a.y * s, a.z * s, a.w * s); }

// a × b with b expressed in a's frame.
inline xform XformMul(const xform& a, const xform& b)
{
    xform r;
    r.t = Add(a.t, Rotate(a.q, Mul(a.s, b.t)));
    r.q = QuatMul(a.q, b.q);
    r.s = Mul(a.s, b.s);
    return r;
}
// Vector helpers of the retargeting and IK code; the w components are ignored
// and come out 0.
inline float Dot3(const float3& a, const float3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float3 Cross3(const float3& a, const float3& b)
{
    return float3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}
// 0 for a zero vector.
inline float Length3(const float3& v) { return std::sqrt(Dot3(v, v)); }
// Through the refined estimate; the zero vector stays zero.
inline float3 Normalize3(const float3& v)
{
    const float d = Dot3(v, v);
    if (!(d > 0.0f))
        return float3(0, 0, 0, 0);
    const float r = Rsqrt(d);
    return float3(v.x * r, v.y * r, v.z * r, 0.0f);
}

// cos and sin of an angle through the polynomial of PolySinCos.
inline float PolyCos(float angle)
{
    float c, s;
    PolySinCos(2.0f * angle, c, s);
    return c;
}

// The shortest rotation taking direction u onto v: normalise(u x v, u.v +
// |u||v|). Opposite directions have no such plane; they get the half turn
// about an axis square to u, so the turn is still complete.
inline float4 ShortestArc(const float3& u, const float3& v)
{
    const float3 c = Cross3(u, v);
    const float w = Dot3(u, v) + std::sqrt(Dot3(u, u) * Dot3(v, v));
    const float4 r(c.x, c.y, c.z, w);
    if (Dot(r, r) >= kQuaternionEpsilon || !(Dot3(u, v) < 0.0f))
        return Normalize(r);
    // Square to u: crossed with the axis of u's smallest component.
    const float ax = std::fabs(u.x), ay = std::fabs(u.y), az = std::fabs(u.z);
    const float3 axis = ax <= ay && ax <= az ? float3(1, 0, 0, 0) : (ay <= az ? float3(0, 1, 0, 0) : float3(0, 0, 1, 0));
    const float3 n = Normalize3(Cross3(u, axis));
    return float4(n.x, n.y, n.z, 0.0f);
}
} // namespace animmath
