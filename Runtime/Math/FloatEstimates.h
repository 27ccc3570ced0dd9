#pragma once

// Reciprocal and reciprocal-square-root estimates with about nine correct
// bits, refined by Newton-Raphson steps. The estimates come from our own
// tables rather than the processor's estimate instructions so that results
// are bit-identical on every processor.

#include <array>
#include <cstdint>
#include <cstring>

namespace math_detail
{
extern const std::array<float, 256> kReciprocalTable;
extern const std::array<float, 256> kReciprocalSqrtTable;

inline std::uint32_t FloatBits(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof(u));
    return u;
}

inline float BitsFloat(std::uint32_t u)
{
    float f;
    std::memcpy(&f, &u, sizeof(f));
    return f;
}
}

// 1/x to about 2^-9. Zero (and subnormals) give a signed infinity, an
// infinity a signed zero; results below the normal range are flushed to zero.
inline float ReciprocalEstimate(float x)
{
    using namespace math_detail;
    const std::uint32_t bits = FloatBits(x);
    const std::uint32_t sign = bits & 0x80000000u;
    const std::uint32_t exponent = (bits >> 23) & 0xFFu;
    if (exponent == 0xFFu)
        return (bits & 0x7FFFFFu) ? x : BitsFloat(sign);
    if (exponent == 0)
        return BitsFloat(sign | 0x7F800000u);
    if (exponent >= 253)
        return BitsFloat(sign);
    const std::uint32_t mantissa = FloatBits(kReciprocalTable[(bits >> 15) & 0xFFu]) & 0x7FFFFFu;
    return BitsFloat(sign | ((253u - exponent) << 23) | mantissa);
}

// 1/sqrt(x) to about 2^-9. Zero gives +infinity, +infinity gives 0, a
// negative input NaN.
inline float ReciprocalSqrtEstimate(float x)
{
    using namespace math_detail;
    const std::uint32_t bits = FloatBits(x);
    const std::uint32_t exponent = (bits >> 23) & 0xFFu;
    if ((bits & 0x7FFFFFFFu) == 0 || (exponent == 0 && !(bits & 0x80000000u)))
        return BitsFloat(0x7F800000u);
    if (bits & 0x80000000u)
        return BitsFloat(0x7FC00000u);
    if (exponent == 0xFFu)
        return (bits & 0x7FFFFFu) ? x : 0.0f;
    // x = m * 2^e with e = exponent - 127; for odd e the table's upper half
    // holds 1/sqrt(2m) and e - 1 is halved instead.
    const int e = int(exponent) - 127;
    const int odd = e & 1;
    const int halfExponent = (e - odd) / 2;
    const std::uint32_t index = (std::uint32_t(odd) << 7) | ((bits >> 16) & 0x7Fu);
    const std::uint32_t mantissa = FloatBits(kReciprocalSqrtTable[index]) & 0x7FFFFFu;
    return BitsFloat(std::uint32_t(126 - halfExponent) << 23 | mantissa);
}

// Estimate refined twice by y' = y (2 - x y). An input of exactly zero, or an
// infinity, keeps the raw estimate (the steps would give NaN there).
inline float ReciprocalRefined(float x)
{
    const float y0 = ReciprocalEstimate(x);
    if (x == 0.0f || x - x != 0.0f)
        return y0;
    const float y1 = y0 * (2.0f - x * y0);
    return y1 * (2.0f - x * y1);
}

// Estimate refined twice by y' = y (1.5 - 0.5 x y^2); zero and infinity keep
// the raw estimate.
inline float ReciprocalSqrtRefined(float x)
{
    const float y0 = ReciprocalSqrtEstimate(x);
    if (x == 0.0f || x - x != 0.0f)
        return y0;
    const float y1 = y0 * (1.5f - 0.5f * x * y0 * y0);
    return y1 * (1.5f - 0.5f * x * y1 * y1);
}
