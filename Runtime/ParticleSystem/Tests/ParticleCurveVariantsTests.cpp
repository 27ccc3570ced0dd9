/*
 * Checks the particle curve kernels bit for bit against a slow scalar version of the same rules.
 * Randomize builds a curve in one of four modes, the curve's mode word picks a kernel variant, and
 * the kernel's lanes are compared with Reference, called with the same seed, salt and time. Both
 * sides draw their random number from seed plus salt, so they agree only if the hash, the scale
 * and the order of the arithmetic are the same. Smaller tests fix the order of the variant choice,
 * the random values, the block padding, mixed groups, float conversions and the gradient's modes.
 */
#include "Runtime/ParticleSystem/ParticleCurveVariants.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "Runtime/Math/Gradient.h"

// This file's own names: its test program compiles as one unit.
namespace ParticleCurveVariantsTestsFile
{

namespace
{
typedef CurveKernelVariant V;

// The rules written out once, branching per lane.
float Reference(const MinMaxCurve& c, std::uint32_t seed, std::uint32_t salt, float t)
{
    // The low 16 bits of the mode word hold the state: 0 constant, 1 curve, 2 two curves, 3 two
    // constants. Bit 16 says that the polynomials can be used.
    const std::uint32_t word = c.GetModeWord();
    const std::uint32_t state = word & 0xFFFF;
    const bool p = (word >> 16) & 1;
    const std::uint32_t b = seed + salt;
    const std::uint32_t cc = b * 1790253981u + 1900727103u;
    const std::uint32_t d = b ^ (b << 11);
    const std::uint32_t r32 = cc ^ (cc >> 19) ^ d ^ (d >> 8);
    // The scale is one float step above 2^-23, so 23 set bits give exactly 1 and the draw can
    // reach both ends of the range.
    const float r = float(r32 & 0x7FFFFF) * std::bit_cast<float>(0x34000001u);
    const auto poly = [t](const TwoSegmentPolynomial& q) {
        // A time equal to the split stays in segment 0. Segment 1 counts its time from the split:
        // with a split at 0.4, t = 0.5 is evaluated at u = 0.1. The nested form must stay as it
        // is, since another order of operations can round differently.
        if (t > q.splitTime)
        {
            const float u = t - q.splitTime;
            const float* s = q.segments[1];
            return s[3] + u * (s[2] + u * (s[1] + u * s[0]));
        }
        const float* s = q.segments[0];
        return s[3] + t * (s[2] + t * (s[1] + t * s[0]));
    };
    // The scalar states are settled before the polynomial bit is looked at, so the bit has no
    // effect on them, and the curve holders, which they may lack, are not touched.
    if (state == 3)
        return c.GetMinScalar() + r * (c.GetScalar() - c.GetMinScalar());
    if (state == 0)
        return c.GetScalar();
    if (state == 2 && p)
    {
        const float lo = poly(c.FindMinHolder()->polynomial);
        return lo + r * (poly(c.FindMaxHolder()->polynomial) - lo);
    }
    if (p)
        return poly(c.FindMaxHolder()->polynomial);
    // The keyed path multiplies by the scalar and the polynomial path does not, so a polynomial
    // has to carry the scalar in its coefficients already.
    const float hi = c.FindMaxHolder()->curve.Evaluate(t) * c.GetScalar();
    if (state != 2)
        return hi;
    const float lo = c.FindMinHolder()->curve.Evaluate(t) * c.GetScalar();
    return lo + r * (hi - lo);
}

// Compares bits instead of values: 0 and -0 count as different, and a NaN matches the same NaN,
// which == would deny.
bool SameBits(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// A random value in a random state, with keys that allow the polynomial or
// (more than three keys) do not.
void Randomize(MinMaxCurve& c, std::mt19937& rng)
{
    std::uniform_real_distribution<float> value(-10.0f, 10.0f);
    const MinMaxCurveMode mode = MinMaxCurveMode(rng() % 4);
    c.Reset(mode, value(rng));
    c.SetMinScalar(value(rng));
    if (mode == MinMaxCurveMode::Curve || mode == MinMaxCurveMode::TwoCurves)
    {
        for (int which = 0; which < 2; ++which)
        {
            AnimationCurve& curve = which == 0 ? c.GetMaxCurve() : c.GetMinCurve();
            const int keys = 1 + int(rng() % 5);
            curve.GetArray().clear();
            for (int k = 0; k < keys; ++k)
            {
                // Keys are spread evenly over 0 to 1, five of them at 0, 0.25, 0.5, 0.75 and 1. A
                // single key sits at 0.5.
                Keyframe key(keys == 1 ? 0.5f : float(k) / float(keys - 1), value(rng));
                // With three keys the middle one moves to somewhere between 0.1 and 0.9, so the
                // split varies while the keys stay in order.
                if (k == 1 && keys == 3)
                    key.time = 0.1f + 0.8f * float(rng() % 1000) / 1000.0f;
                key.inSlope = value(rng);
                key.outSlope = value(rng);
                curve.GetArray().push_back(key);
            }
            // The keys were written straight into the array, so the curve cannot know of the
            // change and its cache is dropped by hand.
            curve.InvalidateCache();
        }
        // Comes after both curves have their keys, because it settles anew whether the polynomial
        // can be used, and the variant is chosen by that.
        c.RefreshPolynomial();
    }
}
}

TEST(ParticleCurveVariants, FixedTestOrder)
{
    struct Case
    {
        std::uint32_t word;
        CurveKernelVariant variant;
    } cases[] = {
        {3, V::RandomBetweenScalars},
        {3 | kMinMaxCurvePolynomialBit, V::RandomBetweenScalars},
        {0, V::ScalarBroadcast},
        {0 | kMinMaxCurvePolynomialBit, V::ScalarBroadcast},
        {2 | kMinMaxCurvePolynomialBit, V::RandomBetweenPolynomials},
        {1 | kMinMaxCurvePolynomialBit, V::SinglePolynomial},
        {1, V::SampledCurve},
        {2, V::SampledCurve},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.variant, SelectCurveKernelVariant(c.word)) << std::hex << c.word;

    // A group follows its first curve's state; one curve without the
    // polynomial turns the whole group to the keyed path.
    MinMaxCurve x, y, z;
    for (MinMaxCurve* c : {&x, &y, &z})
        c->Reset(MinMaxCurveMode::TwoCurves, 1.0f);
    const MinMaxCurve* group[3] = {&x, &y, &z};
    EXPECT_EQ(V::RandomBetweenPolynomials, SelectGroupKernelVariant(group, 3));
    // Four more keys are too many for the polynomial. The curve changed is not the group's first,
    // yet it alters the choice for all three. The choice goes by the mode word, so
    // RefreshPolynomial has to run before it is asked again.
    for (int k = 0; k < 4; ++k)
        y.GetMaxCurve().GetArray().push_back(Keyframe(0.1f * float(k + 2), 1.0f));
    y.RefreshPolynomial();
    EXPECT_EQ(V::SampledCurve, SelectGroupKernelVariant(group, 3));
}

TEST(ParticleCurveVariants, RandomValues)
{
    // Seed and salt 0 leave only the added constant: 1900727103 xored with itself shifted right by
    // 19 has 4900118 in its low 23 bits, and 4900118 times the scale is 0.58413965.
    EXPECT_EQ(0.58413965f, ParticleRandom01(0, 0));
    EXPECT_EQ(0.37798613f, ParticleRandom01(1, ParticleSalts::kTextureSheetFrameOverTime));
    float triple[3];
    ParticleRandom01Triple(0, 0, triple);
    EXPECT_EQ(0.58413965f, triple[0]);
    EXPECT_EQ(0.58408242f, triple[1]);
    EXPECT_EQ(0.67360693f, triple[2]);
    ParticleRandom01Triple(77, ParticleSalts::kTextureSheetRandomRow, triple);
    EXPECT_EQ(ParticleRandom01(77, ParticleSalts::kTextureSheetRandomRow), triple[0]);
    // All 23 low bits set: exactly 1. Search a seed that gives them.
    std::uint32_t seed = 0;
    // Repeats the hash for salt 0 here, so the search does not lean on the function it is about to
    // check.
    for (;; ++seed)
    {
        const std::uint32_t c = seed * 1790253981u + 1900727103u;
        const std::uint32_t d = seed ^ (seed << 11);
        if (((c ^ (c >> 19) ^ d ^ (d >> 8)) & 0x7FFFFF) == 0x7FFFFF)
            break;
    }
    EXPECT_EQ(1.0f, ParticleRandom01(seed, 0));
    // (2^23 - 1) times the scale is 1 - 2^-46, which rounds to 1 in a float. The next smaller
    // integer already stays below 1.
    EXPECT_EQ(1.0f, 8388607.0f * std::bit_cast<float>(kParticleRandomScaleBits));
    EXPECT_LT(8388606.0f * std::bit_cast<float>(kParticleRandomScaleBits), 1.0f);
}

TEST(ParticleCurveVariants, FractionalPartAndSaturation)
{
    const float in[4] = {-0.25f, 2.0f, -1e-9f, -1.0f};
    float out[4];
    FractionalPart4(in, out);
    EXPECT_EQ(0.75f, out[0]);
    EXPECT_EQ(0.0f, out[1]);
    // -1e-9 less its floor of -1 is 1 - 1e-9, which rounds to 1. Users of the fractional part must
    // therefore expect 1 itself.
    EXPECT_EQ(1.0f, out[2]);
    EXPECT_EQ(0.0f, out[3]);
    // NaN becomes 0, values out of range stop at the integer limits, and the rest is cut toward
    // zero, so -2.9 gives -2.
    EXPECT_EQ(0, SaturatingFloatToInt32(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(INT_MAX, SaturatingFloatToInt32(3e9f));
    EXPECT_EQ(INT_MIN, SaturatingFloatToInt32(-3e9f));
    EXPECT_EQ(-2, SaturatingFloatToInt32(-2.9f));
}

TEST(ParticleCurveVariants, EveryVariantMatchesTheRules)
{
    std::mt19937 rng(1234);
    // The upper end lies just above 100 so that an age of 100 itself can be drawn.
    std::uniform_real_distribution<float> age(0.0f, 100.00001f);
    const int kParticles = 64;
    std::vector<std::uint32_t> seeds(kParticles);
    std::vector<float> ages(kParticles);
    std::vector<float> out(kParticles);
    int seen[5] = {};
    // 10000 / 64 + 1 is 157 rounds, each with a new curve and salt.
    for (int round = 0; round < 10000 / kParticles + 1; ++round)
    {
        MinMaxCurve c;
        Randomize(c, rng);
        for (int i = 0; i < kParticles; ++i)
        {
            seeds[i] = rng();
            ages[i] = age(rng);
        }
        // The split itself must take segment 0.
        if (c.FindMaxHolder() != nullptr)
            ages[0] = c.FindMaxHolder()->polynomial.splitTime * 100.0f;
        const std::uint32_t salt = rng();
        EvaluateLifetimeCurve(c, seeds.data(), ages.data(), 0, kParticles, salt, out.data());
        ++seen[int(SelectCurveKernelVariant(c))];
        for (int i = 0; i < kParticles; ++i)
        {
            // Ages are percentages. Dividing by 100 in place of this multiplication could round
            // differently and fail the comparison of bits.
            const float expected = Reference(c, seeds[i], salt, ages[i] * 0.01f);
            ASSERT_TRUE(SameBits(expected, out[i])) << "variant " << int(SelectCurveKernelVariant(c)) << " particle " << i << ": "
                                                    << expected << " vs " << out[i];
        }
    }
    // Without this check a variant that the random modes never reached would pass untested.
    for (int v = 0; v < 5; ++v)
        EXPECT_GT(seen[v], 0) << v;
}

// The evaluator a kernel prepares once per call gives the bits of the
// rules, in blocks whose lanes lie all before, all after or on both sides of
// a polynomial's split.
TEST(ParticleCurveVariants, ThePreparedEvaluatorMatchesTheRules)
{
    std::mt19937 rng(4321);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int round = 0; round < 400; ++round)
    {
        MinMaxCurve c;
        Randomize(c, rng);
        const std::uint32_t salt = rng();
        const float split = c.FindMaxHolder() != nullptr ? c.FindMaxHolder()->polynomial.splitTime : 0.5f;
        for (int kind = 0; kind < 3; ++kind)
        {
            std::uint32_t seeds[4];
            float times[4], r[4], out[4];
            for (int l = 0; l < 4; ++l)
            {
                seeds[l] = rng();
                const float u = unit(rng);
                // Kind 0 gives times up to the split, kind 1 times past it, with 1e-6 added so
                // that u = 0 does not land on the split, and kind 2 times on either side.
                times[l] = kind == 0 ? u * split : (kind == 1 ? split + u * (1.0f - split) + 1e-6f : u);
            }
            Draw4(seeds, salt, r);
            // Turns the variant known at run time into a compile-time one: the lambda is
            // instantiated for each variant, and the tag's value selects the evaluator class.
            WithCurveVariant(SelectCurveKernelVariant(c), [&](auto tag) {
                const CurveBlockEvaluator<decltype(tag)::value> evaluator(c, {});
                evaluator.Evaluate(times, r, out);
            });
            for (int l = 0; l < 4; ++l)
                ASSERT_TRUE(SameBits(Reference(c, seeds[l], salt, times[l]), out[l]))
                    << "variant " << int(SelectCurveKernelVariant(c)) << " kind " << kind << " lane " << l;
        }
    }
}

TEST(ParticleCurveVariants, BlockLoopCoversWholeBlocks)
{
    MinMaxCurve c;
    c.Reset(MinMaxCurveMode::Constant, 3.0f);
    float out[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    const std::uint32_t seeds[8] = {};
    const float ages[8] = {};
    EvaluateLifetimeCurve(c, seeds, ages, 0, 0, 0, out);
    for (float v : out)
        EXPECT_EQ(-1.0f, v);
    c.Reset(MinMaxCurveMode::TwoConstants, 3.0f);
    // Five particles are written as two blocks of four, so all eight outputs change. Seed, age and
    // output arrays need room up to the next multiple of four.
    EvaluateLifetimeCurve(c, seeds, ages, 0, 5, 0, out);
    for (float v : out)
        EXPECT_EQ(3.0f, v);
}

TEST(ParticleCurveVariants, GroupMemberWithoutTheVariantsCurveTakesItsOwnRule)
{
    // The group's first curve picks the keyed path; a constant member owns
    // no curve and gives its constant.
    MinMaxCurve first, constant;
    first.Reset(MinMaxCurveMode::TwoCurves, 2.0f);
    constant.Reset(MinMaxCurveMode::Constant, 5.0f);
    const std::uint32_t seeds[4] = {1, 2, 3, 4};
    const float times[4] = {0.0f, 0.25f, 0.5f, 1.0f};
    float out[4];
    EvaluateCurveBlock<V::SampledCurve>(constant, seeds, 0, times, out);
    for (float v : out)
        EXPECT_EQ(5.0f, v);
    MinMaxCurve single;
    single.Reset(MinMaxCurveMode::Curve, 4.0f);
    // A curve of one polynomial in a block made for two follows its own single polynomial. The
    // default curve rises from 0 to 1, so with a scalar of 4 the time 0.25 gives 1.
    EvaluateCurveBlock<V::RandomBetweenPolynomials>(single, seeds, 0, times, out);
    for (int l = 0; l < 4; ++l)
        EXPECT_FLOAT_EQ(4.0f * times[l], out[l]);
}

TEST(ParticleCurveVariants, GradientEvaluate4FollowsItsMode)
{
    Gradient g;
    g.m_Keys[0] = ColorRGBAf(0, 0, 0, 1);
    g.m_Keys[1] = ColorRGBAf(1, 1, 1, 1);
    g.m_ColorTimes[0] = 0;
    g.m_ColorTimes[1] = 32768;
    const float times[4] = {0.1f, 0.25f, 0.49f, 0.9f};
    g.m_Mode = kGradientModeFixed;
    GradientColors4 fixed = g.Evaluate4(times);
    const GradientColors4 step = g.EvaluateFixed4(times);
    g.m_Mode = kGradientModeBlend;
    const GradientColors4 blend = g.Evaluate4(times);
    EXPECT_EQ(0, std::memcmp(&fixed, &step, sizeof(fixed)));
    // The first three times lie before the second key, where the fixed mode already shows that
    // key's white and the blend has not reached it. Lane 3 could not tell the modes apart.
    for (int l = 0; l < 3; ++l)
    {
        EXPECT_EQ(1.0f, fixed.r[l]);
        EXPECT_LT(blend.r[l], 1.0f);
    }
}
}
