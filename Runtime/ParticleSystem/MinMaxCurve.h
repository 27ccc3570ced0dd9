#pragma once

// The number value of the particle modules: a constant, a curve over the
// particle's normalised lifetime, a random pick between two constants or
// between two curves. A curve of up to three keys is also kept as a
// two-segment cubic, so the bulk loops evaluate it without touching keys.

#include <bit>
#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/AnimationCurve.h"

enum class MinMaxCurveMode : std::uint16_t
{
    Constant = 0,
    Curve = 1,
    TwoCurves = 2,
    TwoConstants = 3,
};

// Bit 0 of MinMaxCurve's flags; bit 16 of its mode word.
inline constexpr std::uint8_t kMinMaxCurvePolynomialValid = 1;
inline constexpr std::uint32_t kMinMaxCurvePolynomialBit = 1u << 16;

// A lower and an upper end.
struct ValueRange
{
    float lower;
    float upper;

    void Include(float v)
    {
        lower = v < lower ? v : lower;
        upper = v > upper ? v : upper;
    }
};

// c3 + x (c2 + x (c1 + x c0)): one cubic, highest degree first.
inline float EvaluateCubicSegment(const float c[4], float x)
{
    return c[3] + x * (c[2] + x * (c[1] + x * c[0]));
}

// The cubic of the curve between keys lhs and lhs + 1 in local time, highest
// degree first.
void GetSegmentCubic(const AnimationCurve& curve, int lhs, float out[4]);

// Two cubics in the segment's local time, highest degree first, so that one
// segment loads as one four-float vector: segment 0 at x = t up to the
// split, segment 1 at x = t - split after it.
struct TwoSegmentPolynomial
{
    alignas(16) float segments[2][4];
    float splitTime;

    // At most three keys, none weighted, spanning [0, 1] within 1e-4.
    static bool IsConvertible(const AnimationCurve& curve);
    // False, the polynomial untouched, when the curve is not convertible.
    static bool BuildFromCurve(TwoSegmentPolynomial& poly, const AnimationCurve& curve, float scale);

    // A time equal to the split, or a NaN, takes segment 0.
    float Evaluate(float t) const
    {
        const float times[4] = {t, t, t, t};
        float values[4];
        Evaluate4(times, values);
        return values[0];
    }

    // Four lanes at once. Both segments are evaluated and one taken per
    // lane; written with vectors, since compilers turn the choice into a
    // branch otherwise, which lanes of mixed ages mispredict.
    void Evaluate4(const float times[4], float out[4]) const
    {
        typedef float Float4 __attribute__((vector_size(16)));
        typedef std::int32_t Int4 __attribute__((vector_size(16)));
        Float4 t;
        std::memcpy(&t, times, sizeof(t));
        const Float4 split = {splitTime, splitTime, splitTime, splitTime};
        const Float4 u = t - split;
        const float* a = segments[0];
        const float* b = segments[1];
        const Float4 first = a[3] + t * (a[2] + t * (a[1] + t * a[0]));
        const Float4 second = b[3] + u * (b[2] + u * (b[1] + u * b[0]));
        const Int4 takeSecond = t > split;
        Int4 firstBits, secondBits;
        std::memcpy(&firstBits, &first, sizeof(first));
        std::memcpy(&secondBits, &second, sizeof(second));
        const Int4 result = (secondBits & takeSecond) | (firstBits & ~takeSecond);
        std::memcpy(out, &result, sizeof(result));
    }

    // On single-integral coefficients: the range of the integral over [0, 1].
    static ValueRange FindIntegralMinMax(const TwoSegmentPolynomial& poly);
    // On double-integral coefficients with the integral at the split.
    static ValueRange SampleDoubleIntegralMinMax(const TwoSegmentPolynomial& poly, float integralAtSplit);
};

// One particle's stable random value in [0, 1] from its seed plus a salt:
// the first output of the xorshift generator seeded with s. The scale is one
// unit above 2^-23, so the largest draw is exactly 1.
inline float GenerateRandom01(std::uint32_t s)
{
    const std::uint32_t y = s * 1790253981u + 1900727103u;
    const std::uint32_t u = s ^ (s << 11);
    std::uint32_t bits = (y ^ u ^ (u >> 8)) & 0x7FFFFFu;
    bits ^= y >> 19;
    return float(bits) * std::bit_cast<float>(0x34000001u);
}

class MinMaxCurve
{
public:
    // One allocation, aligned for the coefficients' vector loads.
    struct alignas(16) CurveHolder
    {
        explicit CurveHolder(MemLabelId label) : curve(label), polynomial() {}
        // The keys copied into an array under the given label.
        CurveHolder(const CurveHolder& source, MemLabelId label);
        AnimationCurve curve;
        TwoSegmentPolynomial polynomial;
    };

    explicit MinMaxCurve(MemLabelId label = kMemParticles);
    MinMaxCurve(const MinMaxCurve& other);
    MinMaxCurve& operator=(const MinMaxCurve& other);
    ~MinMaxCurve();

    // Returns the new polynomialValid.
    bool Reset(MinMaxCurveMode mode, float value);

    // The holder's curve, made with its default keys on first use. After
    // editing keys, call RefreshPolynomial.
    AnimationCurve& GetMaxCurve();
    AnimationCurve& GetMinCurve();
    // Null when never asked for.
    const CurveHolder* FindMaxHolder() const { return m_MaxCurve; }
    const CurveHolder* FindMinHolder() const { return m_MinCurve; }

    bool BuildCurves();
    void RefreshPolynomial() { SetPolynomialValid(BuildCurves()); }

    MinMaxCurveMode GetMode() const { return MinMaxCurveMode(m_Mode); }
    void SetMode(MinMaxCurveMode mode);
    float GetScalar() const { return m_Scalar; }
    void SetScalar(float scalar);
    float GetMinScalar() const { return m_MinScalar; }
    void SetMinScalar(float minScalar);
    bool IsPolynomialValid() const { return (m_Flags & kMinMaxCurvePolynomialValid) != 0; }
    // The state in the low 16 bits, polynomialValid in bit 16.
    std::uint32_t GetModeWord() const { return std::uint32_t(m_Mode) | (std::uint32_t(m_Flags) << 16); }
    MemLabelId GetLabel() const { return m_Label; }

    // One particle's value at normalised time t with its random value r.
    float Evaluate(float t, float r) const;
    // Four particles' values at one time t, each with its own r: what
    // Evaluate gives each, with the mode read and the curves evaluated once.
    void EvaluateAtOneTime(float t, const float r[4], float out[4]) const;

    // The values the property can take; scalar is the second result.
    ValueRange FindMinMax(float* scalar = nullptr) const;
    // The ranges of the value's single and double integral over [0, 1].
    ValueRange FindIntegralMinMax() const;
    ValueRange FindDoubleIntegralMinMax() const;

    void ClampScalarsSymmetric100000() { ClampScalars(-100000.0f, 100000.0f); }
    void ClampScalarsPositive100000() { ClampScalars(0.0f, 100000.0f); }
    void ClampScalarsAngle() { ClampScalars(-1745.3292236328125f, 1745.3292236328125f); }
    void ClampScalarsPositive10000000() { ClampScalars(0.0f, 10000000.0f); }
    void ClampScalarsUnit() { ClampScalars(0.0f, 1.0f); }
    void ClampScalarsZeroToTwo() { ClampScalars(0.0f, 2.0f); }
    void ClampScalarsBelowOne() { ClampScalars(0.0f, 0.99989998340606689f); }
    void ClampScalarsNonNegative() { ClampScalars(0.0f, __builtin_inff()); }

    static const char* GetTypeString() { return "MinMaxCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void SetPolynomialValid(bool valid)
    {
        m_Flags = std::uint8_t(valid ? (m_Flags | kMinMaxCurvePolynomialValid) : (m_Flags & ~kMinMaxCurvePolynomialValid));
    }
    void ClampScalars(float lower, float upper);
    void Swap(MinMaxCurve& other);
    // The curves' values at t: the polynomial form when valid, else the
    // keys times the scalar.
    float MaxCurveAt(float t) const;
    float MinCurveAt(float t) const;

    MemLabelId m_Label;
    std::uint16_t m_Mode;
    std::uint8_t m_Flags;
    float m_MinScalar;
    float m_Scalar;
    CurveHolder* m_MinCurve;
    CurveHolder* m_MaxCurve;
};

// Widens the range by the values the keyed curve takes between its first and
// last key.
void FindCurveMinMax(ValueRange& range, const AnimationCurve& curve);
