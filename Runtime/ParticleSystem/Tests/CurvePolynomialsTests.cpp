/*
 * Checks the maths that turns animation curves into polynomial pieces, integrates them and finds
 * the range of the results. A test builds a curve from keys, hands it to BuildFromCurve with a
 * scale, then reads the pieces directly or converts them in place with Integrate or
 * DoubleIntegrate before calling the matching four-lane evaluator. Expected numbers come from
 * closed forms or from a slow numeric sum. The later tests reach the same integrals through
 * MinMaxCurve and cover two stand-alone helpers, the cubic solver and the range mapping.
 */
#include "Runtime/ParticleSystem/CurvePolynomials.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

// This file's own names: its test program compiles as one unit.
namespace CurvePolynomialsTestsFile
{

namespace
{
// Each pair is a time and a value, appended in the order given, so callers list keys by rising
// time. Slopes stay as Keyframe's constructor leaves them, and a test that needs a straight ramp
// sets them itself.
AnimationCurve Curve(std::initializer_list<std::pair<float, float>> keys)
{
    AnimationCurve curve;
    for (const auto& k : keys)
        curve.GetArray().push_back(Keyframe(k.first, k.second));
    return curve;
}

// The constant value in the multi-segment form.
MultiSegmentPolynomial Constant(float value)
{
    // With no keys the build yields one piece whose constant term is the scale, so the scale
    // argument alone carries the value.
    MultiSegmentPolynomial p;
    p.BuildFromCurve(Curve({}), value);
    return p;
}

// The end of the last piece is compared bit for bit, so it is given as a bit pattern. It lies
// slightly past 1, at about 1.01.
const float kEnd = std::bit_cast<float>(0x3F8147AEu);
}

TEST(CurvePolynomials, MultiSegmentPiecesClampTheEnds)
{
    MultiSegmentPolynomial p;
    // Two keys inside 0 to 1 give three pieces: flat before 0.2, the cubic between, flat after
    // 0.8. Index 3 is the constant term, already scaled: 1 * 2 = 2 for the first two pieces and 3
    // * 2 = 6 for the last. Index 2 is the linear term, 0 on a flat piece.
    ASSERT_TRUE(p.BuildFromCurve(Curve({{0.2f, 1.0f}, {0.8f, 3.0f}}), 2.0f));
    ASSERT_EQ(3, p.count);
    EXPECT_EQ(0.2f, p.ends[0]);
    EXPECT_EQ(0.8f, p.ends[1]);
    EXPECT_EQ(kEnd, p.ends[2]);
    EXPECT_EQ(2.0f, p.segments[0][3]);
    EXPECT_EQ(2.0f, p.segments[1][3]);
    EXPECT_EQ(6.0f, p.segments[2][3]);
    EXPECT_EQ(0.0f, p.segments[2][2]);

    // An empty curve is the constant scale here, 0 in the two-segment form.
    const MultiSegmentPolynomial empty = Constant(2.5f);
    EXPECT_EQ(1, empty.count);
    EXPECT_EQ(kEnd, empty.ends[0]);
    EXPECT_EQ(2.5f, empty.segments[0][3]);
}

TEST(CurvePolynomials, ValidateCountsPiecesAndLoops)
{
    // Spreads n keys evenly from first to 1. It divides by n - 1, so n must be at least 2. The
    // last time is then set to exactly 1, because rounding could leave it just short and add a
    // closing piece.
    const auto keys = [](int n, float first) {
        AnimationCurve c;
        for (int i = 0; i < n; ++i)
            c.GetArray().push_back(Keyframe(first + (1.0f - first) * float(i) / float(n - 1), 0.0f));
        c.GetArray().back().time = 1.0f;
        return c;
    };
    // 0 means the curve can be converted. Nine keys from 0 to 1 make eight pieces, which still
    // fit, while ten keys make nine and return 3.
    EXPECT_EQ(0, MultiSegmentPolynomial::Validate(AnimationCurve()));
    EXPECT_EQ(0, MultiSegmentPolynomial::Validate(keys(9, 0.0f)));
    EXPECT_EQ(3, MultiSegmentPolynomial::Validate(keys(10, 0.0f)));
    AnimationCurve late = keys(5, 0.1f);
    EXPECT_EQ(0, MultiSegmentPolynomial::Validate(late));
    // A late first key is fine while the curve clamps, but looping before it returns 1. Likewise a
    // curve that ends at 0.5 and repeats afterwards returns 2.
    late.SetPreInfinity(kWrapModeLoop);
    EXPECT_EQ(1, MultiSegmentPolynomial::Validate(late));
    AnimationCurve early = Curve({{0.0f, 0.0f}, {0.5f, 1.0f}});
    early.SetPostInfinity(kWrapModePingPong);
    EXPECT_EQ(2, MultiSegmentPolynomial::Validate(early));

    // A curve past eight pieces is refused instead of written past the record.
    MultiSegmentPolynomial p;
    EXPECT_FALSE(p.BuildFromCurve(keys(12, 0.0f), 1.0f));
    // The refused build leaves one piece with constant term 0, and the same object can be built
    // again afterwards.
    EXPECT_EQ(1, p.count);
    EXPECT_EQ(0.0f, p.segments[0][3]);
    EXPECT_TRUE(p.BuildFromCurve(keys(9, 0.0f), 1.0f));
    EXPECT_EQ(8, p.count);
}

TEST(CurvePolynomials, IntegralLanesDoNotDependOnTheirNeighbours)
{
    MultiSegmentPolynomial p = Constant(2.0f);
    p.Integrate();
    struct Case
    {
        float times[4];
        float expected[4];
    } cases[] = {
        {{0.0f, 0.5f, 1.0f, 1.005f}, {0.0f, 1.0f, 2.0f, 2.01f}},
        {{0.5f, 2.0f, 2.0f, 2.0f}, {1.0f, 4.0f, 4.0f, 4.0f}},
        {{2.0f, 2.0f, 2.0f, 2.0f}, {4.0f, 4.0f, 4.0f, 4.0f}},
        {{3.0f, 1.5f, 2.0f, 1.02f}, {6.0f, 3.0f, 4.0f, 2.04f}},
    };
    for (const Case& c : cases)
    {
        float out[4];
        p.EvaluateIntegral4(c.times, out);
        for (int l = 0; l < 4; ++l)
            EXPECT_FLOAT_EQ(c.expected[l], out[l]) << "lane " << l << " at " << c.times[l];
    }
    // The double integral of 2 is t^2, also past the end.
    MultiSegmentPolynomial d = Constant(2.0f);
    d.DoubleIntegrate();
    const float times[4] = {0.5f, 1.0f, 2.0f, 3.0f};
    float out[4];
    d.EvaluateDoubleIntegral4(times, out);
    for (int l = 0; l < 4; ++l)
        EXPECT_FLOAT_EQ(times[l] * times[l], out[l]);
}

TEST(CurvePolynomials, PiecewiseIntegralsAreContinuous)
{
    // 1 up to 0.2, a ramp to 3 at 0.8, then 3: the integral and double
    // integral agree with sums of small steps.
    AnimationCurve curve = Curve({{0.2f, 1.0f}, {0.8f, 3.0f}});
    // The slope is rise over run, 2 / 0.6, at both ends, which makes the cubic between the keys a
    // straight line.
    curve.GetKey(0).outSlope = curve.GetKey(1).inSlope = 2.0f / 0.6f;
    // Integrating changes the coefficients in place, so each kind of integral needs its own
    // freshly built copy.
    MultiSegmentPolynomial single, twice;
    single.BuildFromCurve(curve, 1.0f);
    twice.BuildFromCurve(curve, 1.0f);
    single.Integrate();
    twice.DoubleIntegrate();
    double integral = 0.0, doubleIntegral = 0.0;
    const int steps = 20000;
    for (int i = 1; i <= steps; ++i)
    {
        const double t = double(i) / steps;
        const double v = curve.Evaluate(float(t - 0.5 / steps));
        // The double integral advances first because it needs the integral at the start of the
        // step. Half of this step's gain is added to give the average over the step.
        doubleIntegral += (integral + 0.5 * v / steps) / steps;
        integral += v / steps;
        // Compares at 0.25, 0.5, 0.75 and 1, so both joins have been crossed by the end. A piece
        // that failed to carry on from the previous total would be off from there.
        if (i % 5000 == 0)
        {
            const float times[4] = {float(t), float(t), float(t), float(t)};
            float a[4], b[4];
            single.EvaluateIntegral4(times, a);
            twice.EvaluateDoubleIntegral4(times, b);
            EXPECT_NEAR(integral, a[0], 1e-4) << t;
            EXPECT_NEAR(doubleIntegral, b[0], 1e-4) << t;
        }
    }
}

TEST(CurvePolynomials, IntegralRangesOfCurveValues)
{
    MinMaxCurve ramp;
    ramp.Reset(MinMaxCurveMode::Curve, 1.0f);
    ValueRange r = ramp.FindIntegralMinMax();
    EXPECT_FLOAT_EQ(0.0f, r.lower);
    EXPECT_FLOAT_EQ(0.5f, r.upper);

    MinMaxCurve constant;
    constant.Reset(MinMaxCurveMode::Constant, -4.0f);
    // The double integral of -4 at age 1 is -4 / 2 = -2. The upper bound is 0 because both
    // integrals start from 0 at age 0.
    r = constant.FindDoubleIntegralMinMax();
    EXPECT_EQ(-2.0f, r.lower);
    EXPECT_EQ(0.0f, r.upper);
    r = constant.FindIntegralMinMax();
    EXPECT_EQ(-4.0f, r.lower);
    EXPECT_EQ(0.0f, r.upper);

    MinMaxCurve two;
    two.Reset(MinMaxCurveMode::TwoConstants, 0.0f);
    // The minimum scalar is the larger one here, so the range must be ordered by value: -2 / 2 =
    // -1 and 6 / 2 = 3.
    two.SetMinScalar(6.0f);
    two.SetScalar(-2.0f);
    r = two.FindDoubleIntegralMinMax();
    EXPECT_EQ(-1.0f, r.lower);
    EXPECT_EQ(3.0f, r.upper);

    // A value that goes negative then back: its integral dips below 0. The
    // polynomial and the keyed path give the same range.
    MinMaxCurve wave;
    wave.Reset(MinMaxCurveMode::Curve, 2.0f);
    AnimationCurve& keys = wave.GetMaxCurve();
    keys.GetArray().clear();
    Keyframe a(0.0f, -1.0f), b(1.0f, 1.0f);
    a.outSlope = b.inSlope = 2.0f;
    keys.GetArray().push_back(a);
    keys.GetArray().push_back(b);
    // Keys were edited through the reference, so the polynomial has to be rebuilt before the
    // ranges are asked for. The scaled value is 4t - 2 and its integral 2t^2 - 2t, lowest at t =
    // 0.5 with -0.5 and back to 0 at t = 1.
    wave.RefreshPolynomial();
    ASSERT_TRUE(wave.IsPolynomialValid());
    const ValueRange viaPolynomial = wave.FindIntegralMinMax();
    const ValueRange doubleViaPolynomial = wave.FindDoubleIntegralMinMax();
    EXPECT_NEAR(-0.5f, viaPolynomial.lower, 1e-5f);
    EXPECT_NEAR(0.0f, viaPolynomial.upper, 1e-5f);
    // Four keys: the multi-segment path.
    keys.GetArray().insert(keys.GetArray().begin() + 1, Keyframe(0.25f, -0.5f));
    keys.GetArray().insert(keys.GetArray().begin() + 2, Keyframe(0.75f, 0.5f));
    for (int i = 1; i <= 2; ++i)
        keys.GetKey(i).inSlope = keys.GetKey(i).outSlope = 2.0f;
    wave.RefreshPolynomial();
    ASSERT_FALSE(wave.IsPolynomialValid());
    const ValueRange viaPieces = wave.FindIntegralMinMax();
    EXPECT_NEAR(viaPolynomial.lower, viaPieces.lower, 1e-4f);
    // The pieces are checked up to their last end, 1.01, where the value 2
    // has added 0.02.
    EXPECT_NEAR(viaPolynomial.upper + 0.02f, viaPieces.upper, 2e-4f);
    const ValueRange doubleViaPieces = wave.FindDoubleIntegralMinMax();
    // No 0.02 allowance here: the double integral is lowest at t = 1, where the integral is back
    // at 0, so the stretch up to 1.01 does not move either bound.
    EXPECT_NEAR(doubleViaPolynomial.lower, doubleViaPieces.lower, 1e-4f);
    EXPECT_NEAR(doubleViaPolynomial.upper, doubleViaPieces.upper, 1e-4f);
}

TEST(CurvePolynomials, SolveCubicGreatestRootFirst)
{
    struct Case
    {
        float a, b, c, d;
        int count;
        float roots[3];
    } cases[] = {
        {1.0f, -6.0f, 11.0f, -6.0f, 3, {3.0f, 2.0f, 1.0f}},
        {0.0f, 0.0f, 2.0f, -4.0f, 1, {2.0f}},
        {0.0f, 1.0f, 0.0f, -4.0f, 2, {2.0f, -2.0f}},
        {0.0f, 1.0f, 0.0f, 4.0f, 0, {}},
        {0.0f, 0.0f, 0.0f, 1.0f, 0, {}},
        {1.0f, 0.0f, 0.0f, -8.0f, 1, {2.0f}},
        // A triple root: no 0 / 0 on the way.
        {1.0f, -3.0f, 3.0f, -1.0f, 3, {1.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        float roots[3] = {};
        const int n = SolveCubic(c.a, c.b, c.c, c.d, roots);
        ASSERT_EQ(c.count, n) << c.a << " " << c.b << " " << c.c << " " << c.d;
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(c.roots[i], roots[i], 2e-3f) << i;
    }
}

TEST(CurvePolynomials, RangeToScaleOffset)
{
    ScaleOffset s = RangeToScaleOffset(0.0f, 10.0f);
    // The scale is 1 / (10 - 0). An empty range has no width to divide by, yet still gets finite
    // numbers that send 3 to 3 * 3 - 9 = 0.
    EXPECT_FLOAT_EQ(0.1f, s.scale);
    EXPECT_EQ(0.0f, s.offset);
    s = RangeToScaleOffset(3.0f, 3.0f);
    EXPECT_EQ(3.0f, s.scale);
    EXPECT_EQ(-9.0f, s.offset);
    s = RangeToScaleOffset(2.0f, 6.0f);
    EXPECT_FLOAT_EQ(1.0f, s.offset + 6.0f * s.scale);
}
}
