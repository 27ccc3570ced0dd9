#pragma once

// How the particle kernels evaluate a MinMaxCurve for blocks of four
// particles. A kernel is instantiated once per CurveKernelVariant of each
// curve it reads and picks the instantiation once per call, so no
// per-particle branch on a curve's state remains in its loop. Also the
// per-particle random values and the salts that give each property its own
// random stream.

#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <xmmintrin.h>

#include "Runtime/ParticleSystem/MinMaxCurve.h"

enum class CurveKernelVariant
{
    ScalarBroadcast,
    RandomBetweenScalars,
    SinglePolynomial,
    RandomBetweenPolynomials,
    SampledCurve,
};

// Salts of the per-particle random streams, one per property.
namespace ParticleSalts
{
inline constexpr std::uint32_t kTextureSheetStartFrame = 0x56B3DBB0u;  // 1454627760
inline constexpr std::uint32_t kTextureSheetFrameOverTime = 0x13740583u;  // 326370691
inline constexpr std::uint32_t kTextureSheetRandomRow = 0xAF502044u;  // 2941263940
}

// The draw scale: one unit above 2^-23, so the largest draw is exactly 1.
inline constexpr std::uint32_t kParticleRandomScaleBits = 0x34000001u;

inline float ParticleRandom01(std::uint32_t seed, std::uint32_t salt)
{
    return GenerateRandom01(seed + salt);
}

// The generator's first three outputs; the first equals ParticleRandom01.
inline void ParticleRandom01Triple(std::uint32_t seed, std::uint32_t salt, float out[3])
{
    std::uint32_t x = seed + salt;
    std::uint32_t y = x * 1812433253u + 1u;
    std::uint32_t z = y * 1812433253u + 1u;
    std::uint32_t w = z * 1812433253u + 1u;
    for (int i = 0; i < 3; ++i)
    {
        const std::uint32_t d = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ d ^ (d >> 8);
        out[i] = float(w & 0x7FFFFFu) * std::bit_cast<float>(kParticleRandomScaleBits);
    }
}

// The tests run in a fixed order: state 3, state 0, state 2 with the
// polynomial flag, the flag, else the keyed curve.
constexpr CurveKernelVariant SelectCurveKernelVariant(std::uint32_t modeWord)
{
    const std::uint32_t state = modeWord & 0xFFFFu;
    const bool polynomial = (modeWord & kMinMaxCurvePolynomialBit) != 0;
    if (state == 3)
        return CurveKernelVariant::RandomBetweenScalars;
    if (state == 0)
        return CurveKernelVariant::ScalarBroadcast;
    if (state == 2 && polynomial)
        return CurveKernelVariant::RandomBetweenPolynomials;
    if (polynomial)
        return CurveKernelVariant::SinglePolynomial;
    return CurveKernelVariant::SampledCurve;
}

// The variant as a type, for loops instantiated once per variant.
template<CurveKernelVariant V>
using CurveVariantTag = std::integral_constant<CurveKernelVariant, V>;

// Calls fn(CurveVariantTag<V>{}) with the variant chosen at run time, so the
// loop inside is instantiated once per variant.
template<class Fn>
void WithCurveVariant(CurveKernelVariant variant, Fn&& fn)
{
    switch (variant)
    {
        case CurveKernelVariant::ScalarBroadcast:
            fn(CurveVariantTag<CurveKernelVariant::ScalarBroadcast>{});
            break;
        case CurveKernelVariant::RandomBetweenScalars:
            fn(CurveVariantTag<CurveKernelVariant::RandomBetweenScalars>{});
            break;
        case CurveKernelVariant::SinglePolynomial:
            fn(CurveVariantTag<CurveKernelVariant::SinglePolynomial>{});
            break;
        case CurveKernelVariant::RandomBetweenPolynomials:
            fn(CurveVariantTag<CurveKernelVariant::RandomBetweenPolynomials>{});
            break;
        case CurveKernelVariant::SampledCurve:
            fn(CurveVariantTag<CurveKernelVariant::SampledCurve>{});
            break;
    }
}

inline CurveKernelVariant SelectCurveKernelVariant(const MinMaxCurve& curve)
{
    return SelectCurveKernelVariant(curve.GetModeWord());
}

// A group read together (the axes of a vector value): the first curve's
// state, the polynomial flag only when every curve has it.
inline CurveKernelVariant SelectGroupKernelVariant(const MinMaxCurve* const* curves, int count)
{
    std::uint32_t word = curves[0]->GetModeWord();
    for (int i = 1; i < count; ++i)
        word &= curves[i]->GetModeWord() | 0xFFFFu;
    return SelectCurveKernelVariant(word);
}

// Toward zero, saturating at the 32-bit limits; a NaN gives 0.
inline std::int32_t SaturatingFloatToInt32(float x)
{
    if (!(x == x))
        return 0;
    if (x >= 2147483648.0f)
        return INT_MAX;
    if (x < -2147483648.0f)
        return INT_MIN;
    return std::int32_t(x);
}

// x minus its floor, per lane; a negative x just below an integer gives 1.
inline void FractionalPart4(const float in[4], float out[4])
{
    for (int l = 0; l < 4; ++l)
    {
        float k = float(SaturatingFloatToInt32(in[l]));
        if (k > in[l])
            k = k - 1.0f;
        out[l] = in[l] - k;
    }
}

// Caches for the keyed path; null uses the curves' own caches.
struct CurveEvaluationCaches
{
    AnimationCurve::Cache* max = nullptr;
    AnimationCurve::Cache* min = nullptr;
};

constexpr bool CurveVariantReadsTime(CurveKernelVariant v)
{
    return v == CurveKernelVariant::SinglePolynomial || v == CurveKernelVariant::RandomBetweenPolynomials ||
           v == CurveKernelVariant::SampledCurve;
}

constexpr bool CurveVariantDraws(CurveKernelVariant v)
{
    return v == CurveKernelVariant::RandomBetweenScalars || v == CurveKernelVariant::RandomBetweenPolynomials ||
           v == CurveKernelVariant::SampledCurve;
}

// Three draws of one stream per lane: r[0] for x, r[1] for y, r[2] for z.
inline void DrawTriple4(const std::uint32_t* seeds, std::uint32_t salt, float r[3][4])
{
    for (int l = 0; l < 4; ++l)
    {
        float v[3];
        ParticleRandom01Triple(seeds[l], salt, v);
        r[0][l] = v[0];
        r[1][l] = v[1];
        r[2][l] = v[2];
    }
}

// ParticleRandom01 of four lanes in vector registers (the same integer
// steps, so the same values).
inline void Draw4(const std::uint32_t* seeds, std::uint32_t salt, float r[4])
{
    typedef std::uint32_t UInt4 __attribute__((vector_size(16)));
    typedef std::int32_t Int4 __attribute__((vector_size(16)));
    typedef float Float4 __attribute__((vector_size(16)));
    UInt4 s;
    std::memcpy(&s, seeds, sizeof(s));
    s += salt;
    const UInt4 y = s * 1790253981u + 1900727103u;
    const UInt4 u = s ^ (s << 11);
    UInt4 bits = (y ^ u ^ (u >> 8)) & 0x7FFFFFu;
    bits ^= y >> 19;
    // Below 2^23: exact as a signed conversion.
    const Float4 values = __builtin_convertvector((Int4)bits, Float4) * std::bit_cast<float>(kParticleRandomScaleBits);
    std::memcpy(r, &values, sizeof(values));
}

// One block of a curve in variant V with the lanes' random values given.
// A curve lacking what V reads takes its own rule, lane by lane. Keyed
// curves use the given caches (null: the curve's own).
template<CurveKernelVariant V>
inline void EvaluateCurveBlockWith(const MinMaxCurve& curve, const float times[4], const float r[4], float out[4],
                                   CurveEvaluationCaches caches = {})
{
    if constexpr (CurveVariantReadsTime(V))
    {
        const bool needsMin = V == CurveKernelVariant::RandomBetweenPolynomials ||
                              (V == CurveKernelVariant::SampledCurve && curve.GetMode() == MinMaxCurveMode::TwoCurves);
        if (curve.FindMaxHolder() == nullptr || (needsMin && curve.FindMinHolder() == nullptr))
        {
            for (int l = 0; l < 4; ++l)
                out[l] = curve.Evaluate(times[l], r[l]);
            return;
        }
    }
    if constexpr (V == CurveKernelVariant::ScalarBroadcast)
    {
        for (int l = 0; l < 4; ++l)
            out[l] = curve.GetScalar();
    }
    else if constexpr (V == CurveKernelVariant::RandomBetweenScalars)
    {
        const float lo = curve.GetMinScalar();
        const float range = curve.GetScalar() - lo;
        for (int l = 0; l < 4; ++l)
            out[l] = lo + range * r[l];
    }
    else if constexpr (V == CurveKernelVariant::SinglePolynomial)
    {
        curve.FindMaxHolder()->polynomial.Evaluate4(times, out);
    }
    else if constexpr (V == CurveKernelVariant::RandomBetweenPolynomials)
    {
        float lo[4], hi[4];
        curve.FindMinHolder()->polynomial.Evaluate4(times, lo);
        curve.FindMaxHolder()->polynomial.Evaluate4(times, hi);
        for (int l = 0; l < 4; ++l)
            out[l] = lo[l] + (hi[l] - lo[l]) * r[l];
    }
    else
    {
        const float scalar = curve.GetScalar();
        const AnimationCurve& hi = curve.FindMaxHolder()->curve;
        if (curve.GetMode() == MinMaxCurveMode::TwoCurves)
        {
            const AnimationCurve& lo = curve.FindMinHolder()->curve;
            for (int l = 0; l < 4; ++l)
            {
                const float a = lo.Evaluate(times[l], caches.min) * scalar;
                const float b = hi.Evaluate(times[l], caches.max) * scalar;
                out[l] = a + (b - a) * r[l];
            }
        }
        else
        {
            for (int l = 0; l < 4; ++l)
                out[l] = hi.Evaluate(times[l], caches.max) * scalar;
        }
    }
}

// EvaluateCurveBlockWith<V> for one curve over many blocks, with what the
// variant reads copied out of the curve once, so a loop that writes float
// arrays does not reload it for every block. The values are the same.
template<CurveKernelVariant V>
class CurveBlockEvaluator
{
public:
    CurveBlockEvaluator(const MinMaxCurve& curve, CurveEvaluationCaches caches) : m_Curve(curve), m_Caches(caches)
    {
        m_Scalar = curve.GetScalar();
        m_Low = curve.GetMinScalar();
        m_Range = m_Scalar - m_Low;
        if constexpr (V == CurveKernelVariant::SinglePolynomial || V == CurveKernelVariant::RandomBetweenPolynomials)
        {
            const bool needsMin = V == CurveKernelVariant::RandomBetweenPolynomials;
            m_Fallback = curve.FindMaxHolder() == nullptr || (needsMin && curve.FindMinHolder() == nullptr);
            if (!m_Fallback)
            {
                m_High.Load(curve.FindMaxHolder()->polynomial);
                if (needsMin)
                    m_LowPolynomial.Load(curve.FindMinHolder()->polynomial);
            }
        }
    }

    void Evaluate(const float times[4], const float r[4], float out[4]) const
    {
        if constexpr (V == CurveKernelVariant::ScalarBroadcast)
        {
            for (int l = 0; l < 4; ++l)
                out[l] = m_Scalar;
        }
        else if constexpr (V == CurveKernelVariant::RandomBetweenScalars)
        {
            for (int l = 0; l < 4; ++l)
                out[l] = m_Low + m_Range * r[l];
        }
        else if constexpr (V == CurveKernelVariant::SinglePolynomial || V == CurveKernelVariant::RandomBetweenPolynomials)
        {
            if (m_Fallback)
            {
                for (int l = 0; l < 4; ++l)
                    out[l] = m_Curve.Evaluate(times[l], r[l]);
                return;
            }
            if constexpr (V == CurveKernelVariant::SinglePolynomial)
                m_High.Evaluate4(times, out);
            else
            {
                float lo[4], hi[4];
                m_LowPolynomial.Evaluate4(times, lo);
                m_High.Evaluate4(times, hi);
                for (int l = 0; l < 4; ++l)
                    out[l] = lo[l] + (hi[l] - lo[l]) * r[l];
            }
        }
        else
            EvaluateCurveBlockWith<V>(m_Curve, times, r, out, m_Caches);
    }

private:
    // TwoSegmentPolynomial::Evaluate4 with every coefficient already in all
    // four lanes: the same operations.
    struct BroadcastPolynomial
    {
        typedef float Float4 __attribute__((vector_size(16)));
        typedef std::int32_t Int4 __attribute__((vector_size(16)));
        Float4 first[4] = {};
        Float4 second[4] = {};
        Float4 split = {};

        void Load(const TwoSegmentPolynomial& p)
        {
            for (int c = 0; c < 4; ++c)
            {
                first[c] = Float4{p.segments[0][c], p.segments[0][c], p.segments[0][c], p.segments[0][c]};
                second[c] = Float4{p.segments[1][c], p.segments[1][c], p.segments[1][c], p.segments[1][c]};
            }
            split = Float4{p.splitTime, p.splitTime, p.splitTime, p.splitTime};
        }
        void Evaluate4(const float times[4], float out[4]) const
        {
            Float4 t;
            std::memcpy(&t, times, sizeof(t));
            const Int4 takeSecond = t > split;
            // Lanes all on one side of the split (the common case: a curve
            // of two keys, or particles born together) evaluate one cubic.
            const int second4 = _mm_movemask_ps((__m128)takeSecond);
            if (__builtin_expect(second4 == 0, 1))
            {
                const Float4 x = first[3] + t * (first[2] + t * (first[1] + t * first[0]));
                std::memcpy(out, &x, sizeof(x));
                return;
            }
            const Float4 u = t - split;
            const Float4 y = second[3] + u * (second[2] + u * (second[1] + u * second[0]));
            if (second4 == 15)
            {
                std::memcpy(out, &y, sizeof(y));
                return;
            }
            const Float4 x = first[3] + t * (first[2] + t * (first[1] + t * first[0]));
            Int4 xBits, yBits;
            std::memcpy(&xBits, &x, sizeof(x));
            std::memcpy(&yBits, &y, sizeof(y));
            const Int4 result = (yBits & takeSecond) | (xBits & ~takeSecond);
            std::memcpy(out, &result, sizeof(result));
        }
    };

    const MinMaxCurve& m_Curve;
    CurveEvaluationCaches m_Caches;
    float m_Scalar = 0.0f;
    float m_Low = 0.0f;
    float m_Range = 0.0f;
    bool m_Fallback = false;
    BroadcastPolynomial m_High;
    BroadcastPolynomial m_LowPolynomial;
};

// One block of four lanes in the given variant, the lanes' random values
// drawn from their seeds (only by the variants that draw).
template<CurveKernelVariant V>
inline void EvaluateCurveBlock(const MinMaxCurve& curve, const std::uint32_t* seeds, std::uint32_t salt, const float* times,
                               float out[4], CurveEvaluationCaches caches = {})
{
    float r[4] = {};
    if constexpr (CurveVariantDraws(V))
        Draw4(seeds, salt, r);
    EvaluateCurveBlockWith<V>(curve, times, r, out, caches);
}

// The curve time of lifetime curves: age percent x 0.01, per lane.
inline void LifetimeCurveTimes4(const float* agePercent, float times[4])
{
    for (int l = 0; l < 4; ++l)
        times[l] = agePercent[l] * 0.01f;
}

// The block loop over [first, end): every array holds end rounded up to
// four, and the last block may write up to three lanes past end.
template<CurveKernelVariant V>
void EvaluateLifetimeCurve(const MinMaxCurve& curve, const std::uint32_t* seeds, const float* agePercent, std::uint64_t first,
                           std::uint64_t end, std::uint32_t salt, float* out, CurveEvaluationCaches caches = {})
{
    if constexpr (V == CurveKernelVariant::ScalarBroadcast)
    {
        const float value = curve.GetScalar();
        for (std::uint64_t i = first; i < end; i += 4)
            for (int l = 0; l < 4; ++l)
                out[i + l] = value;
    }
    else
    {
        for (std::uint64_t i = first; i < end; i += 4)
        {
            float times[4];
            LifetimeCurveTimes4(agePercent + i, times);
            EvaluateCurveBlock<V>(curve, seeds + i, salt, times, out + i, caches);
        }
    }
}

// Picks the instantiation once, then runs its loop.
void EvaluateLifetimeCurve(const MinMaxCurve& curve, const std::uint32_t* seeds, const float* agePercent, std::uint64_t first,
                           std::uint64_t end, std::uint32_t salt, float* out, CurveEvaluationCaches caches = {});
