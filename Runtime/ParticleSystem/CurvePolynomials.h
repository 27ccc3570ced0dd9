#pragma once

// Closed forms of curve values for the analytic update and the bounds: the
// kernel-ready pair of two-segment polynomials, the polynomial of up to eight
// cubic pieces, their single and double integrals, the cubic root solver and
// the range queries over [0, 1]. Integral forms keep four coefficients for
// the top powers: (c0/4, c1/3, c2/2, c3) for x^4..x, (c0/20, c1/12, c2/6,
// c3/2) for x^5..x^2.

#include "Runtime/ParticleSystem/MinMaxCurve.h"

struct TwoSegmentPolynomialPair
{
    struct Half
    {
        TwoSegmentPolynomial poly;
        float integralAtSplit;
    };
    Half max;
    Half min;

    // Only for a value whose polynomialValid is set.
    static TwoSegmentPolynomialPair FromMinMaxCurve(const MinMaxCurve& curve);
    void PrepareIntegral();
    void PrepareDoubleIntegral();
    // After the matching preparation: the integral of one half from 0 to t.
    static float EvaluateIntegral(const Half& half, float t);
    static float EvaluateDoubleIntegral(const Half& half, float t);
};

struct MultiSegmentPolynomial
{
    static constexpr int kMaxSegments = 8;

    alignas(16) float segments[kMaxSegments][4];
    float integrals[kMaxSegments];
    float doubleIntegrals[kMaxSegments];
    // Segment i covers [ends[i - 1], ends[i]], with ends[-1] = 0.
    float ends[kMaxSegments];
    int count;

    // 0 when the curve fits; 1 a looping start, 2 a looping end, 3 more than
    // eight pieces.
    static int Validate(const AnimationCurve& curve);
    // False, and the constant 0, for a curve that needs more than eight
    // pieces.
    bool BuildFromCurve(const AnimationCurve& curve, float scale);
    void Integrate();
    void DoubleIntegrate();
    // Lanes past the last end extrapolate the last segment.
    void EvaluateIntegral4(const float times[4], float out[4]) const;
    void EvaluateDoubleIntegral4(const float times[4], float out[4]) const;

    static ValueRange FindIntegralMinMax(const MultiSegmentPolynomial& poly);
};

struct MultiSegmentPolynomialPair
{
    MultiSegmentPolynomial max;
    MultiSegmentPolynomial min;

    // 0 when every curve the value uses fits the multi-segment form.
    static int Validate(const MinMaxCurve& curve);
    static void FromMinMaxCurve(const MinMaxCurve& curve, MultiSegmentPolynomialPair& out);
    void Integrate();
    void DoubleIntegrate();
    ValueRange SampleDoubleIntegralMinMax() const;
};

// Real roots of a x^3 + b x^2 + c x + d, the greatest first; returns how
// many were written.
int SolveCubic(float a, float b, float c, float d, float roots[3]);
// Real roots of a x^2 + b x + c, the + root first; a near 0 leaves the line
// b x + c, b near 0 no root.
int SolveQuadratic(float a, float b, float c, float roots[2]);

struct ScaleOffset
{
    float scale;
    float offset;
};
// Maps [lo, hi] onto curve time as offset + value * scale.
ScaleOffset RangeToScaleOffset(float lo, float hi);
