#include "Runtime/Math/FloatEstimates.h"


namespace
{
constexpr double ConstexprSqrt(double v)
{
    double r = v > 1.0 ? v : 1.0;
    for (int i = 0; i < 64; ++i)
        r = 0.5 * (r + v / r);
    return r;
}

// Entry i: 1 / m at the middle of the i-th of 256 mantissa intervals of [1, 2).
constexpr std::array<float, 256> MakeReciprocalTable()
{
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = float(1.0 / (1.0 + (i + 0.5) / 256.0));
    return t;
}

// Entries 0..127: 1 / sqrt(m) for m in [1, 2); 128..255: 1 / sqrt(2m).
constexpr std::array<float, 256> MakeReciprocalSqrtTable()
{
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i)
    {
        const double m = 1.0 + ((i & 127) + 0.5) / 128.0;
        t[i] = float(1.0 / ConstexprSqrt(i < 128 ? m : 2.0 * m));
    }
    return t;
}

// Every entry must lie in [0.5, 1) so that its mantissa bits combine with the
// exponent the estimate computes.
constexpr bool InHalfOpenUnit(const std::array<float, 256>& t)
{
    for (float f : t)
        if (!(f >= 0.5f && f < 1.0f))
            return false;
    return true;
}
static_assert(InHalfOpenUnit(MakeReciprocalTable()) && InHalfOpenUnit(MakeReciprocalSqrtTable()));
}

namespace math_detail
{
constinit const std::array<float, 256> kReciprocalTable = MakeReciprocalTable();
constinit const std::array<float, 256> kReciprocalSqrtTable = MakeReciprocalSqrtTable();
}
