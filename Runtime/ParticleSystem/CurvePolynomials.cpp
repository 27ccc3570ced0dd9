/*
 * Turns curve values into piecewise cubics, integrates them once or twice in closed form and finds
 * the range those integrals reach over curve time 0 to 1. The range queries of MinMaxCurve take
 * one of three routes: constants by arithmetic, two-segment polynomials where the value has valid
 * ones, and otherwise the multi-segment form. On both polynomial routes the pair is built, then
 * prepared for one kind of integral, and only then evaluated, because preparation rescales the
 * coefficients in place. Single integrals get their extremes from the roots of the curve through
 * SolveCubic, while double integrals are sampled at fixed times.
 */
#include "Runtime/ParticleSystem/CurvePolynomials.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{
// With one x taken out, the integral of a cubic is again a cubic with these factors applied, so
// EvaluateCubicSegment serves for the integrals as well as for the curve.
constexpr float kIntegralFactors[4] = {0.25f, 0.33333334f, 0.5f, 1.0f};
constexpr float kDoubleIntegralFactors[4] = {0.05f, 0.083333336f, 0.16666667f, 0.5f};

void ScaleCoefficients(float c[4], const float factors[4])
{
    for (int i = 0; i < 4; ++i)
        c[i] *= factors[i];
}

ValueRange JoinRanges(ValueRange a, ValueRange b)
{
    return {std::min(a.lower, b.lower), std::max(a.upper, b.upper)};
}

const AnimationCurve& HeldCurveOrEmpty(const MinMaxCurve::CurveHolder* holder)
{
    // Every setter makes the holders a curve mode uses; an empty curve
    // stands in should one be missing all the same.
    static const AnimationCurve kEmpty;
    return holder != nullptr ? holder->curve : kEmpty;
}

bool IsTwoCurveValue(const MinMaxCurve& curve)
{
    return curve.GetMode() == MinMaxCurveMode::TwoCurves;
}

// The constant modes share one rule: the range always holds 0.
ValueRange ConstantValueRange(const MinMaxCurve& curve, float divisor)
{
    if (curve.GetMode() == MinMaxCurveMode::TwoConstants)
    {
        const float a = curve.GetMinScalar() / divisor;
        const float b = curve.GetScalar() / divisor;
        return {std::min(a, b), std::max(a, b)};
    }
    // The integral of a constant runs steadily from 0 at time 0 to its value at time 1, so these
    // two ends bound it: a scalar of -3 with divisor 2 gives {-1.5, 0}.
    const float c = curve.GetScalar() / divisor;
    return c > 0.0f ? ValueRange{0.0f, c} : ValueRange{c, 0.0f};
}

bool IsConstantValue(const MinMaxCurve& curve)
{
    return curve.GetMode() != MinMaxCurveMode::Curve && curve.GetMode() != MinMaxCurveMode::TwoCurves;
}

// Expects coefficients already in single-integral form. Time is split into the part spent in each
// segment: with the split at 0.4, t = 0.7 gives u = 0.4 and w = 0.3, while t = 0.3 gives w = 0 and
// the second term vanishes.
float TwoSegmentIntegral(const TwoSegmentPolynomial& p, float t)
{
    const float u = std::min(t, p.splitTime);
    const float w = std::max(t - p.splitTime, 0.0f);
    return u * EvaluateCubicSegment(p.segments[0], u) + w * EvaluateCubicSegment(p.segments[1], w);
}

// Expects double-integral form. Past the split the first integral no longer starts from 0, so its
// value there goes on adding integralAtSplit * w on top of what the second segment contributes
// itself.
float TwoSegmentDoubleIntegral(const TwoSegmentPolynomial& p, float integralAtSplit, float t)
{
    const float u = std::min(t, p.splitTime);
    const float w = std::max(t - p.splitTime, 0.0f);
    return u * u * EvaluateCubicSegment(p.segments[0], u) + integralAtSplit * w + w * w * EvaluateCubicSegment(p.segments[1], w);
}

// The twenty sample times 0.05 ... 1.00, four at a time.
template<class Evaluate4>
ValueRange SampleDoubleIntegralRange(Evaluate4 evaluate)
{
    // Starting from 0 accounts for time 0, where the double integral is 0 and no sample is taken.
    ValueRange range = {0.0f, 0.0f};
    float times[4] = {0.05f, 0.1f, 0.15f, 0.2f};
    for (int step = 0; step < 5; ++step)
    {
        float values[4];
        evaluate(times, values);
        for (int i = 0; i < 4; ++i)
        {
            range.Include(values[i]);
            times[i] += 0.2f;
        }
    }
    return range;
}

// Evaluates four times that may lie in different segments. Lanes are written again at each segment
// until the one that holds their time is reached, so the last write is the right one. With ends
// 0.25, 0.5 and 1.01, a lane at 0.6 is first written from segment 1, then for good from segment 2
// with x = 0.1.
template<bool kDouble>
void EvaluateMultiSegment4(const MultiSegmentPolynomial& p, const float times[4], float out[4])
{
    int b = 0;
    // Skips the segments that end before all four times, as no lane could keep a result from them.
    while (b < p.count && !(p.ends[b] >= times[0] || p.ends[b] >= times[1] || p.ends[b] >= times[2] || p.ends[b] >= times[3]))
        ++b;
    // All four past the last end: the last segment, extrapolated, as for a
    // single lane past it.
    if (b == p.count)
        b = p.count - 1;
    bool done[4] = {false, false, false, false};
    for (; b < p.count; ++b)
    {
        const float start = b > 0 ? p.ends[b - 1] : 0.0f;
        for (int l = 0; l < 4; ++l)
        {
            if (done[l])
                continue;
            const float x = times[l] - start;
            if constexpr (kDouble)
                out[l] = p.doubleIntegrals[b] + x * p.integrals[b] + x * x * EvaluateCubicSegment(p.segments[b], x);
            else
                out[l] = p.integrals[b] + x * EvaluateCubicSegment(p.segments[b], x);
        }
        bool all = true;
        for (int l = 0; l < 4; ++l)
        {
            // A time equal to an end belongs to the segment that ends there, not to the next one.
            done[l] = done[l] || times[l] <= p.ends[b];
            all = all && done[l];
        }
        if (all)
            break;
    }
}

// Integral constants from the cubic coefficients: the integral at each
// segment's start.
void ComputeIntegralConstants(MultiSegmentPolynomial& p)
{
    // Works on a scaled copy, so the segments must still hold the plain cubic when this runs; both
    // integration methods call it before they scale.
    p.integrals[0] = 0.0f;
    for (int i = 0; i + 1 < p.count; ++i)
    {
        float c[4];
        std::copy(p.segments[i], p.segments[i] + 4, c);
        ScaleCoefficients(c, kIntegralFactors);
        const float delta = p.ends[i] - (i > 0 ? p.ends[i - 1] : 0.0f);
        p.integrals[i + 1] = p.integrals[i] + delta * EvaluateCubicSegment(c, delta);
    }
}

// An integral can turn only where the curve itself is 0. The factors 4, 3 and 2 undo the integral
// scaling to get that curve back, and its roots, local to the segment, are kept if they fall in
// [start, end). The start needs no value of its own: it is the previous segment's end, or time 0,
// which the callers' initial range holds.
template<class Roots>
void AddIntegralExtremes(ValueRange& range, const float integralForm[4], float start, float end, Roots valueAt)
{
    float roots[3];
    const int n = SolveCubic(4.0f * integralForm[0], 3.0f * integralForm[1], 2.0f * integralForm[2], integralForm[3], roots);
    for (int k = 0; k < n; ++k)
        if (start <= start + roots[k] && start + roots[k] < end)
            range.Include(valueAt(start + roots[k]));
    range.Include(valueAt(end));
}
}

// The polynomial must have been through PrepareIntegral first.
ValueRange TwoSegmentPolynomial::FindIntegralMinMax(const TwoSegmentPolynomial& poly)
{
    ValueRange range = {0.0f, 0.0f};
    const auto valueAt = [&](float t) { return TwoSegmentIntegral(poly, t); };
    AddIntegralExtremes(range, poly.segments[0], 0.0f, poly.splitTime, valueAt);
    AddIntegralExtremes(range, poly.segments[1], poly.splitTime, 1.0f, valueAt);
    return range;
}

// Needs both results of PrepareDoubleIntegral: the rescaled segments and the integral at the
// split.
ValueRange TwoSegmentPolynomial::SampleDoubleIntegralMinMax(const TwoSegmentPolynomial& poly, float integralAtSplit)
{
    return SampleDoubleIntegralRange([&](const float times[4], float out[4]) {
        for (int i = 0; i < 4; ++i)
            out[i] = TwoSegmentDoubleIntegral(poly, integralAtSplit, times[i]);
    });
}

TwoSegmentPolynomialPair TwoSegmentPolynomialPair::FromMinMaxCurve(const MinMaxCurve& curve)
{
    TwoSegmentPolynomialPair pair = {};
    if (const MinMaxCurve::CurveHolder* max = curve.FindMaxHolder())
        pair.max.poly = max->polynomial;
    // Copying max first lets the callers treat both halves alike when the value has a single
    // curve.
    pair.min = pair.max;
    if (IsTwoCurveValue(curve) && curve.FindMinHolder() != nullptr)
        pair.min.poly = curve.FindMinHolder()->polynomial;
    return pair;
}

// Scales in place, so it may run once per pair, and not together with PrepareDoubleIntegral:
// either would scale coefficients that are no longer the plain cubic.
void TwoSegmentPolynomialPair::PrepareIntegral()
{
    for (Half* half : {&max, &min})
        for (auto& segment : half->poly.segments)
            ScaleCoefficients(segment, kIntegralFactors);
}

void TwoSegmentPolynomialPair::PrepareDoubleIntegral()
{
    for (Half* half : {&max, &min})
    {
        float c[4];
        std::copy(half->poly.segments[0], half->poly.segments[0] + 4, c);
        ScaleCoefficients(c, kIntegralFactors);
        const float s = half->poly.splitTime;
        // Taken from the scaled copy before the loop below overwrites the plain coefficients this
        // needs.
        half->integralAtSplit = s * EvaluateCubicSegment(c, s);
        for (auto& segment : half->poly.segments)
            ScaleCoefficients(segment, kDoubleIntegralFactors);
    }
}

float TwoSegmentPolynomialPair::EvaluateIntegral(const Half& half, float t)
{
    return TwoSegmentIntegral(half.poly, t);
}

float TwoSegmentPolynomialPair::EvaluateDoubleIntegral(const Half& half, float t)
{
    return TwoSegmentDoubleIntegral(half.poly, half.integralAtSplit, t);
}

// Counts the pieces BuildFromCurve would need: one between each two neighbouring keys, plus a flat
// one before a first key not at 0 and after a last key not at 1. Eight keys from 0.1 to 0.9 need 7
// + 1 + 1 = 9, one too many, so the result is 3. A looping or ping-pong wrap is refused only where
// such a gap exists, since a flat piece cannot stand for it.
int MultiSegmentPolynomial::Validate(const AnimationCurve& curve)
{
    const int n = curve.GetKeyCount();
    if (n == 0)
        return 0;
    int segments = n - 1;
    if (curve.GetKey(0).time != 0.0f)
    {
        const int wrap = curve.GetPreInfinity();
        if (wrap == kWrapModeLoop || wrap == kWrapModePingPong)
            return 1;
        ++segments;
    }
    if (curve.GetKey(n - 1).time != 1.0f)
    {
        const int wrap = curve.GetPostInfinity();
        if (wrap == kWrapModeLoop || wrap == kWrapModePingPong)
            return 2;
        ++segments;
    }
    return segments >= 9 ? 3 : 0;
}

bool MultiSegmentPolynomial::BuildFromCurve(const AnimationCurve& curve, float scale)
{
    *this = MultiSegmentPolynomial{};
    count = 1;
    const float kEnd = std::bit_cast<float>(0x3F8147AEu);
    // This end lies just above 1, so a time of exactly 1 still falls inside the last piece.
    ends[0] = kEnd;
    const int n = curve.GetKeyCount();
    if (n <= 1)
    {
        // The scale is applied here because this path returns before the loop that scales the
        // general case.
        segments[0][3] = (n == 0 ? 1.0f : curve.GetKey(0).value) * scale;
        return true;
    }
    const int k = curve.GetKey(0).time != 0.0f ? 1 : 0;
    const int needed = (n - 1) + k + (curve.GetKey(n - 1).time != 1.0f ? 1 : 0);
    // More pieces than the record holds: refused rather than written past it.
    if (needed > kMaxSegments)
        return false;
    // The time before the first key holds that key's value; the key segments then move up by one
    // index.
    if (k == 1)
    {
        segments[0][3] = curve.GetKey(0).value;
        ends[0] = curve.GetKey(0).time;
    }
    for (int i = 0; i + 1 < n; ++i)
    {
        GetSegmentCubic(curve, i, segments[k + i]);
        ends[k + i] = curve.GetKey(i + 1).time;
    }
    count = (n - 1) + k;
    if (curve.GetKey(n - 1).time != 1.0f)
    {
        // The flat piece after the last key starts at that key's time, which is already stored as
        // the previous end; its own end is set below.
        segments[count][3] = curve.GetKey(n - 1).value;
        ++count;
    }
    ends[count - 1] = kEnd;
    for (int i = 0; i < count; ++i)
        for (float& c : segments[i])
            c *= scale;
    return true;
}

void MultiSegmentPolynomial::Integrate()
{
    // Must come first: the constants are derived from the plain cubic, which the scaling below
    // replaces.
    ComputeIntegralConstants(*this);
    for (int i = 0; i < count; ++i)
        ScaleCoefficients(segments[i], kIntegralFactors);
}

void MultiSegmentPolynomial::DoubleIntegrate()
{
    // The order matters. The single-integral constants need the plain coefficients, while the
    // double-integral constants below need both those constants and the coefficients in
    // double-integral form. For a flat 6 up to 0.5, integrals[1] is 3 and doubleIntegrals[1] is
    // 0.25 * 3 = 0.75.
    ComputeIntegralConstants(*this);
    for (int i = 0; i < count; ++i)
        ScaleCoefficients(segments[i], kDoubleIntegralFactors);
    doubleIntegrals[0] = 0.0f;
    // Constants exist for the segments there are, not one past the last.
    for (int i = 0; i + 1 < count; ++i)
    {
        const float delta = std::max(ends[i] - (i > 0 ? ends[i - 1] : 0.0f), 0.0f);
        doubleIntegrals[i + 1] = doubleIntegrals[i] + integrals[i] * delta + delta * delta * EvaluateCubicSegment(segments[i], delta);
    }
}

void MultiSegmentPolynomial::EvaluateIntegral4(const float times[4], float out[4]) const
{
    EvaluateMultiSegment4<false>(*this, times, out);
}

void MultiSegmentPolynomial::EvaluateDoubleIntegral4(const float times[4], float out[4]) const
{
    EvaluateMultiSegment4<true>(*this, times, out);
}

ValueRange MultiSegmentPolynomial::FindIntegralMinMax(const MultiSegmentPolynomial& poly)
{
    ValueRange range = {0.0f, 0.0f};
    const auto valueAt = [&](float t) {
        const float times[4] = {t, t, t, t};
        float values[4];
        poly.EvaluateIntegral4(times, values);
        return values[0];
    };
    for (int i = 0; i < poly.count; ++i)
        AddIntegralExtremes(range, poly.segments[i], i > 0 ? poly.ends[i - 1] : 0.0f, poly.ends[i], valueAt);
    return range;
}

// The max curve's code is reported first; the min curve is looked at only when max fits and the
// value uses two curves.
int MultiSegmentPolynomialPair::Validate(const MinMaxCurve& curve)
{
    if (IsConstantValue(curve))
        return 0;
    const int max = MultiSegmentPolynomial::Validate(HeldCurveOrEmpty(curve.FindMaxHolder()));
    if (max != 0 || !IsTwoCurveValue(curve))
        return max;
    return MultiSegmentPolynomial::Validate(HeldCurveOrEmpty(curve.FindMinHolder()));
}

// Both curves take the same scalar. A curve that needs more than eight pieces ends up as the
// constant 0, which Validate can tell beforehand.
void MultiSegmentPolynomialPair::FromMinMaxCurve(const MinMaxCurve& curve, MultiSegmentPolynomialPair& out)
{
    out.max.BuildFromCurve(HeldCurveOrEmpty(curve.FindMaxHolder()), curve.GetScalar());
    if (IsTwoCurveValue(curve))
        out.min.BuildFromCurve(HeldCurveOrEmpty(curve.FindMinHolder()), curve.GetScalar());
    else
        out.min = out.max;
}

void MultiSegmentPolynomialPair::Integrate()
{
    max.Integrate();
    min.Integrate();
}

void MultiSegmentPolynomialPair::DoubleIntegrate()
{
    max.DoubleIntegrate();
    min.DoubleIntegrate();
}

ValueRange MultiSegmentPolynomialPair::SampleDoubleIntegralMinMax() const
{
    return JoinRanges(SampleDoubleIntegralRange([&](const float times[4], float out[4]) { max.EvaluateDoubleIntegral4(times, out); }),
                 SampleDoubleIntegralRange([&](const float times[4], float out[4]) { min.EvaluateDoubleIntegral4(times, out); }));
}

ValueRange MinMaxCurve::FindIntegralMinMax() const
{
    if (IsConstantValue(*this))
        return ConstantValueRange(*this, 1.0f);
    if (IsPolynomialValid())
    {
        TwoSegmentPolynomialPair pair = TwoSegmentPolynomialPair::FromMinMaxCurve(*this);
        pair.PrepareIntegral();
        return JoinRanges(TwoSegmentPolynomial::FindIntegralMinMax(pair.max.poly),
                     TwoSegmentPolynomial::FindIntegralMinMax(pair.min.poly));
    }
    MultiSegmentPolynomialPair pair;
    MultiSegmentPolynomialPair::FromMinMaxCurve(*this, pair);
    pair.Integrate();
    return JoinRanges(MultiSegmentPolynomial::FindIntegralMinMax(pair.max), MultiSegmentPolynomial::FindIntegralMinMax(pair.min));
}

// The divisor 2 is the double integral of a constant at time 1: c * t * t / 2.
ValueRange MinMaxCurve::FindDoubleIntegralMinMax() const
{
    if (IsConstantValue(*this))
        return ConstantValueRange(*this, 2.0f);
    if (IsPolynomialValid())
    {
        TwoSegmentPolynomialPair pair = TwoSegmentPolynomialPair::FromMinMaxCurve(*this);
        pair.PrepareDoubleIntegral();
        return JoinRanges(TwoSegmentPolynomial::SampleDoubleIntegralMinMax(pair.max.poly, pair.max.integralAtSplit),
                     TwoSegmentPolynomial::SampleDoubleIntegralMinMax(pair.min.poly, pair.min.integralAtSplit));
    }
    MultiSegmentPolynomialPair pair;
    MultiSegmentPolynomialPair::FromMinMaxCurve(*this, pair);
    pair.DoubleIntegrate();
    return pair.SampleDoubleIntegralMinMax();
}

// Substituting x = y - p removes the square term and leaves y^3 + 3 q y + 2 r = 0. The sign of q^3
// + r^2 then decides between one real root, by cube roots, and three, by cosines. For x^3 - 6 x^2
// + 11 x - 6, p = -2, q = -1/3 and r = 0, which gives 3 as the greatest root; dividing it out
// leaves x^2 - 3 x + 2 with roots 2 and 1.
int SolveCubic(float a, float b, float c, float d, float roots[3])
{
    if (std::fabs(a) >= std::bit_cast<float>(0x38D1B717u))
    {
        const double A = a, B = b, C = c, D = d;
        const double p = B / A / 3.0;
        const double q = C / A / 3.0 - p * p;
        const double h = q * q * q;
        const double r = D / A / 2.0 + (p * p * p - (C / A) * p / 2.0);
        const double disc = h + r * r;
        double root;
        if (disc > 0.0)
        {
            const double l = std::cbrt(std::sqrt(disc) - r);
            // l = 0 only for a triple root, at -p (q / l would be 0 / 0).
            root = l == 0.0 ? -p : l - p - q / l;
        }
        else
        {
            const double m = std::sqrt(-h);
            if (m == 0.0)
                root = -p; // a triple root: the angle below would be 0 / 0
            else
            {
                // Rounding can push the ratio slightly outside [-1, 1], where acos would return
                // NaN.
                const double theta = std::acos(std::clamp(-r / m, -1.0, 1.0));
                const double mc = std::cbrt(m);
                const double k = mc - q / mc;
                const double r0 = k * std::cos(theta / 3.0) - p;
                const double r1 = k * std::cos((theta + 6.2831854820251465) / 3.0) - p;
                const double r2 = k * std::cos((theta + 12.566370964050293) / 3.0) - p;
                root = std::max(r0, std::max(r1, r2));
            }
        }
        const float rho = float(root);
        roots[0] = rho;
        // The root divided out: a x^2 + (rho a + b) x + (rho b + c + rho^2 a).
        return 1 + SolveQuadratic(a, rho * a + b, rho * b + c + rho * rho * a, roots + 1);
    }
    // A tiny leading coefficient would blow up the divisions above, so the cubic term is dropped.
    return SolveQuadratic(b, c, d, roots);
}

int SolveQuadratic(float a, float b, float c, float roots[2])
{
    if (std::fabs(a) < 1e-5f)
    {
        if (std::fabs(b) > 1e-5f)
        {
            roots[0] = -c / b;
            return 1;
        }
        return 0;
    }
    const float e = b * b - 4.0f * a * c;
    if (e < 0.0f)
        return 0;
    // A zero discriminant writes the same root twice and still returns 2.
    const float s = std::sqrt(e);
    roots[0] = (s - b) * (0.5f / a);
    roots[1] = (-s - b) * (0.5f / a);
    return 2;
}

// For lo = 2 and hi = 6 the scale is 0.25 and the offset -0.5, so 2 maps to 0 and 6 to 1. A range
// of almost no width avoids the division, and lo still maps to 0.
ScaleOffset RangeToScaleOffset(float lo, float hi)
{
    const float d = hi - lo;
    const float scale = std::fabs(d) > 1e-9f ? 1.0f / d : lo;
    return {scale, -lo * scale};
}
