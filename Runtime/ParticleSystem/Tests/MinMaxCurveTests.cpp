/*
 * Checks how a particle value that is a constant, a range between two constants, a curve or a pair
 * of curves is reset, evaluated, clamped, copied and stored. In the curve modes the value keeps
 * keys in holders next to a two-segment polynomial derived from them. Tests that edit keys
 * directly therefore call RefreshPolynomial before they look at the polynomial or compare results.
 * Serialization tests write a value to bytes, read it back through the binary or type-tree path,
 * and compare bytes or evaluated results. Expected numbers are mostly exact, so a change in
 * rounding can fail a test as surely as a change in logic.
 */
#include "Runtime/ParticleSystem/MinMaxCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/ParticleSystem/Tests/OldValueLayouts.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

// This file's own names: its test program compiles as one unit.
namespace MinMaxCurveTestsFile
{

namespace
{
// Replaces all keys of a curve. It does not touch the polynomial of the value that owns the curve,
// so the caller has to run RefreshPolynomial afterwards if the test depends on it. Keys are stored
// in the order given, and callers here pass them in ascending time.
void SetKeys(AnimationCurve& curve, std::initializer_list<std::pair<float, float>> keys)
{
    curve.GetArray().clear();
    for (const auto& k : keys)
        curve.GetArray().push_back(Keyframe(k.first, k.second));
    // The keys were written straight into the array, so the curve has to be told that anything it
    // cached for the old keys is void.
    curve.InvalidateCache();
}
}

TEST(MinMaxCurve, NewValueIsConstantOneWithoutHolders)
{
    const MinMaxCurve c;
    EXPECT_EQ(MinMaxCurveMode::Constant, c.GetMode());
    EXPECT_EQ(1.0f, c.GetScalar());
    EXPECT_EQ(1.0f, c.GetMinScalar());
    EXPECT_EQ(nullptr, c.FindMaxHolder());
    EXPECT_EQ(nullptr, c.FindMinHolder());
    // With no holder there is no polynomial to be valid, and Evaluate returns the scalar for any
    // time and random number tried.
    EXPECT_FALSE(c.IsPolynomialValid());
    EXPECT_EQ(1.0f, c.Evaluate(0.7f, 0.3f));
}

TEST(MinMaxCurve, ResetToCurvesEvaluatesTheRampBothWays)
{
    MinMaxCurve c;
    EXPECT_TRUE(c.Reset(MinMaxCurveMode::Curve, 5.0f));
    const AnimationCurve& keys = c.FindMaxHolder()->curve;
    ASSERT_EQ(2, keys.GetKeyCount());
    EXPECT_EQ(0.0f, keys.GetKey(0).time);
    EXPECT_EQ(0.0f, keys.GetKey(0).value);
    EXPECT_EQ(1.0f, keys.GetKey(1).time);
    EXPECT_EQ(1.0f, keys.GetKey(1).value);
    // The ramp is 0.5 at half time, times the scalar 5 gives 2.5. The first check goes through the
    // value's own Evaluate, the second evaluates the keys and applies the scalar by hand.
    EXPECT_FLOAT_EQ(2.5f, c.Evaluate(0.5f, 0.0f));
    EXPECT_FLOAT_EQ(2.5f, keys.Evaluate(0.5f) * c.GetScalar());

    EXPECT_TRUE(c.Reset(MinMaxCurveMode::TwoCurves, 2.0f));
    EXPECT_FLOAT_EQ(2.0f, c.Evaluate(1.0f, 0.25f));

    // Back to a constant: the curve stays, flattened to the constant's flag.
    const MinMaxCurve::CurveHolder* holder = c.FindMaxHolder();
    EXPECT_FALSE(c.Reset(MinMaxCurveMode::Constant, 0.0f));
    // Comparing addresses shows that Reset reuses the holder. A non-null holder therefore does not
    // mean that the value is in a curve mode.
    EXPECT_EQ(holder, c.FindMaxHolder());
    EXPECT_EQ(0.0f, holder->curve.GetKey(0).value);
    EXPECT_EQ(0.0f, holder->curve.GetKey(1).value);
    EXPECT_EQ(0.0f, c.Evaluate(0.5f, 0.5f));
}

TEST(MinMaxCurve, PolynomialOnlyForShortUnweightedUnitCurves)
{
    struct Case
    {
        const char* what;
        std::initializer_list<std::pair<float, float>> keys;
        // Index of the key to make weighted, or -1 to leave all keys unweighted.
        int weightedKey;
        bool valid;
    } cases[] = {
        {"no key", {}, -1, true},
        {"one key", {{0.4f, 3.0f}}, -1, true},
        {"three keys", {{0.0f, 0.0f}, {0.3f, 1.0f}, {1.0f, 0.0f}}, -1, true},
        {"four keys", {{0.0f, 0.0f}, {0.3f, 1.0f}, {0.6f, 1.0f}, {1.0f, 0.0f}}, -1, false},
        {"starts at 0.01", {{0.01f, 0.0f}, {1.0f, 1.0f}}, -1, false},
        {"ends within 1e-4", {{0.0f, 0.0f}, {1.00005f, 1.0f}}, -1, true},
        {"weighted", {{0.0f, 0.0f}, {1.0f, 1.0f}}, 1, false},
    };
    for (const Case& k : cases)
    {
        MinMaxCurve c;
        // A scalar other than 1 makes a missing or doubled multiplication show up in the
        // comparison below.
        c.Reset(MinMaxCurveMode::Curve, 2.0f);
        SetKeys(c.GetMaxCurve(), k.keys);
        if (k.weightedKey >= 0)
            c.GetMaxCurve().GetKey(k.weightedKey).weightedMode = kBothWeighted;
        // Must follow the change of weightedMode, since validity is decided from the keys as they
        // stand at this call.
        c.RefreshPolynomial();
        EXPECT_EQ(k.valid, c.IsPolynomialValid()) << k.what;
        // Either way the value follows the keys.
        for (float t : {0.0f, 0.2f, 0.5f, 0.9f, 1.0f})
            EXPECT_NEAR(c.GetMaxCurve().Evaluate(t) * 2.0f, c.Evaluate(t, 0.0f), 1e-4f) << k.what << " t=" << t;
    }
    // An empty curve is 0 in the two-segment form.
    MinMaxCurve c;
    c.Reset(MinMaxCurveMode::Curve, 2.0f);
    SetKeys(c.GetMaxCurve(), {});
    c.RefreshPolynomial();
    // Asks the polynomial directly, so the 0 cannot come from evaluating the keys instead.
    EXPECT_EQ(0.0f, c.FindMaxHolder()->polynomial.Evaluate(0.5f));
}

TEST(MinMaxCurve, ThreeKeysSplitAtTheMiddleKey)
{
    MinMaxCurve c;
    // Scalar 1 lets the segments be compared with plain key values.
    c.Reset(MinMaxCurveMode::Curve, 1.0f);
    SetKeys(c.GetMaxCurve(), {{0.0f, 0.0f}, {0.3f, 1.0f}, {1.0f, 0.0f}});
    c.RefreshPolynomial();
    ASSERT_TRUE(c.IsPolynomialValid());
    // This reference is read again after the second refresh, so it relies on the polynomial being
    // rebuilt inside the same holder.
    const TwoSegmentPolynomial& p = c.FindMaxHolder()->polynomial;
    EXPECT_EQ(0.3f, p.splitTime);
    // Coefficients run from the cubic term in s[0] down to the constant in s[3].
    const auto segment = [](const float* s, float x) { return s[3] + x * (s[2] + x * (s[1] + x * s[0])); };
    // A time equal to the split still belongs to the first segment.
    EXPECT_EQ(segment(p.segments[0], 0.3f), p.Evaluate(0.3f));
    // The second segment takes time measured from the split, here about 0.00001, so its result is
    // close to its constant term, the middle key's value 1.
    EXPECT_EQ(segment(p.segments[1], 0.30001f - 0.3f), p.Evaluate(0.30001f));
    EXPECT_NEAR(1.0f, p.Evaluate(0.30001f), 1e-4f);
    // Two keys: the second segment copies the first and the split is 1.
    SetKeys(c.GetMaxCurve(), {{0.0f, 1.0f}, {1.0f, 3.0f}});
    c.RefreshPolynomial();
    EXPECT_EQ(1.0f, p.splitTime);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p.segments[0][i], p.segments[1][i]);
}

TEST(MinMaxCurve, TwoCurvesNeedBothConvertible)
{
    MinMaxCurve c;
    c.Reset(MinMaxCurveMode::TwoCurves, 1.0f);
    SetKeys(c.GetMaxCurve(), {{0.0f, 0.0f}, {0.2f, 1.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}});
    c.RefreshPolynomial();
    EXPECT_FALSE(c.IsPolynomialValid());
    // Starts over before the other half, so that the four-key max curve is not what makes the
    // second check come out false. Now the min curve alone has too many keys.
    c.Reset(MinMaxCurveMode::TwoCurves, 1.0f);
    SetKeys(c.GetMinCurve(), {{0.0f, 0.0f}, {0.2f, 1.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}});
    c.RefreshPolynomial();
    EXPECT_FALSE(c.IsPolynomialValid());
}

TEST(MinMaxCurve, FindMinMaxAlwaysOrdered)
{
    MinMaxCurve c;
    c.Reset(MinMaxCurveMode::Constant, -3.0f);
    ValueRange r = c.FindMinMax();
    EXPECT_EQ(-3.0f, r.lower);
    // A single constant gives a range that reaches to 0, here -3 to 0, while two constants give
    // just the span between them, here 2 to 5.
    EXPECT_EQ(0.0f, r.upper);
    c.Reset(MinMaxCurveMode::TwoConstants, 0.0f);
    c.SetMinScalar(5.0f);
    c.SetScalar(2.0f);
    r = c.FindMinMax();
    EXPECT_EQ(2.0f, r.lower);
    EXPECT_EQ(5.0f, r.upper);
    c.Reset(MinMaxCurveMode::Curve, -2.0f);
    float scalar = 0.0f;
    // The range already includes the scalar: the ramp 0 to 1 times -2 is 0 to -2, returned in
    // ascending order. The optional pointer receives the scalar itself.
    r = c.FindMinMax(&scalar);
    EXPECT_EQ(-2.0f, r.lower);
    EXPECT_EQ(0.0f, r.upper);
    EXPECT_EQ(-2.0f, scalar);
    // A bump between its keys widens the range past both key values.
    c.Reset(MinMaxCurveMode::Curve, 1.0f);
    Keyframe a(0.0f, 0.0f), b(1.0f, 0.0f);
    // Slopes 4 and -4 between two zero keys give 4t(1 - t), which peaks at 1 when t = 0.5.
    a.outSlope = 4.0f;
    b.inSlope = -4.0f;
    c.GetMaxCurve().GetArray().clear();
    c.GetMaxCurve().GetArray().push_back(a);
    c.GetMaxCurve().GetArray().push_back(b);
    r = c.FindMinMax();
    EXPECT_EQ(0.0f, r.lower);
    EXPECT_NEAR(1.0f, r.upper, 1e-5f);
}

TEST(MinMaxCurve, ClampsLimitScalarsAndPassNaN)
{
    MinMaxCurve c;
    c.Reset(MinMaxCurveMode::TwoConstants, 0.0f);
    c.SetScalar(3.0f);
    c.SetMinScalar(-1.0f);
    // Each scalar is limited on its own: 3 comes down to 1 and -1 goes up to 0.
    c.ClampScalarsUnit();
    EXPECT_EQ(1.0f, c.GetScalar());
    EXPECT_EQ(0.0f, c.GetMinScalar());

    c.SetScalar(2.0f);
    c.ClampScalarsBelowOne();
    EXPECT_EQ(0.99989998340606689f, c.GetScalar());
    c.SetScalar(200000.0f);
    c.ClampScalarsAngle();
    EXPECT_EQ(1745.3292236328125f, c.GetScalar());
    c.SetScalar(-5.0f);
    c.ClampScalarsPositive10000000();
    EXPECT_EQ(0.0f, c.GetScalar());

    c.SetScalar(std::numeric_limits<float>::quiet_NaN());
    c.ClampScalarsZeroToTwo();
    // NaN passes through, so a clamped scalar may still not be a number. It needs isnan because
    // NaN never compares equal, even to itself.
    EXPECT_TRUE(std::isnan(c.GetScalar()));

    // The clamp rebuilds the polynomial with the clamped scalar.
    c.Reset(MinMaxCurveMode::Curve, 500000.0f);
    c.ClampScalarsSymmetric100000();
    EXPECT_TRUE(c.IsPolynomialValid());
    // The ramp is 1 here, so a polynomial still built with the old scalar would give 500000.
    EXPECT_FLOAT_EQ(100000.0f, c.Evaluate(1.0f, 0.0f));
}

TEST(MinMaxCurve, CopyOwnsItsOwnHolders)
{
    MinMaxCurve c;
    c.Reset(MinMaxCurveMode::TwoCurves, 3.0f);
    SetKeys(c.GetMaxCurve(), {{0.0f, 1.0f}, {0.5f, 2.0f}, {1.0f, 0.5f}});
    c.RefreshPolynomial();
    const MinMaxCurve copy(c);
    ASSERT_NE(nullptr, copy.FindMaxHolder());
    EXPECT_NE(c.FindMaxHolder(), copy.FindMaxHolder());
    EXPECT_NE(c.FindMinHolder(), copy.FindMinHolder());
    EXPECT_TRUE(AnimationCurve::IsEqual(c.FindMaxHolder()->curve, copy.FindMaxHolder()->curve));
    EXPECT_EQ(0, std::memcmp(&c.FindMaxHolder()->polynomial, &copy.FindMaxHolder()->polynomial, sizeof(TwoSegmentPolynomial)));
    EXPECT_EQ(c.GetModeWord(), copy.GetModeWord());
    // Assignment replaces the holders; a constant copies none.
    MinMaxCurve assigned;
    assigned = copy;
    EXPECT_EQ(copy.Evaluate(0.7f, 0.3f), assigned.Evaluate(0.7f, 0.3f));
    // Unlike Reset to a constant, which keeps the held curve, assigning a constant leaves the
    // target without a holder.
    assigned = MinMaxCurve();
    EXPECT_EQ(nullptr, assigned.FindMaxHolder());
}

TEST(MinMaxCurve, WritesOnlyTheCurvesItsModeUses)
{
    MinMaxCurve c;
    c.Reset(MinMaxCurveMode::TwoCurves, 2.0f);
    SetKeys(c.GetMaxCurve(), {{0.0f, 4.0f}, {1.0f, 4.0f}});
    c.Reset(MinMaxCurveMode::Constant, 7.0f);
    // Its held curves are not written: the bytes are those of a value that
    // never had any.
    MinMaxCurve plain;
    plain.Reset(MinMaxCurveMode::Constant, 7.0f);
    dynamic_array<uint8_t> held(kMemTempAlloc), never(kMemTempAlloc);
    WriteObjectToVector(c, held);
    WriteObjectToVector(plain, never);
    // Sizes must match first, or the byte comparison could run past the shorter buffer.
    ASSERT_EQ(never.size(), held.size());
    EXPECT_EQ(0, std::memcmp(never.data(), held.data(), held.size()));
    MinMaxCurve back;
    ASSERT_TRUE(ReadAsStored(c, back, "Value"));
    EXPECT_EQ(MinMaxCurveMode::Constant, back.GetMode());
    EXPECT_EQ(7.0f, back.GetScalar());
    EXPECT_EQ(nullptr, back.FindMaxHolder());
    EXPECT_EQ(nullptr, back.FindMinHolder());

    // In a curve mode the stream holds the keys, and reading rebuilds the
    // polynomial; binary and type-tree forms agree byte for byte.
    c.Reset(MinMaxCurveMode::TwoCurves, 2.0f);
    SetKeys(c.GetMinCurve(), {{0.0f, 0.5f}, {0.4f, 1.0f}, {1.0f, 0.25f}});
    c.RefreshPolynomial();
    MinMaxCurve viaTree;
    ASSERT_TRUE(ReadAsStored(c, viaTree, "Value"));
    dynamic_array<uint8_t> first(kMemTempAlloc), second(kMemTempAlloc);
    WriteObjectToVector(c, first);
    MinMaxCurve viaBinary;
    ASSERT_TRUE(ReadObjectFromVector(viaBinary, first));
    WriteObjectToVector(viaTree, second);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(0, std::memcmp(first.data(), second.data(), first.size()));
    // Nobody called RefreshPolynomial on this value, so a valid polynomial can only come from the
    // read itself.
    EXPECT_TRUE(viaBinary.IsPolynomialValid());
    EXPECT_EQ(c.Evaluate(0.6f, 0.4f), viaBinary.Evaluate(0.6f, 0.4f));
}

// In the old layout two constants were given by the first key of each curve times the shared
// scalar. With scalar 2 the min is 0.5 * 2 = 1 and the max is 3 * 2 = 6; the later key 8 and the
// stored min scalar 9 play no part.
TEST(MinMaxCurve, VersionOneConstantsComeFromTheCurves)
{
    OldMinMaxCurve old;
    SetKeys(old.minCurve, {{0.0f, 0.5f}});
    SetKeys(old.maxCurve, {{0.0f, 3.0f}, {1.0f, 8.0f}});
    TypeTree tree;
    // The tree describes the layout and not the contents, so it is built once and serves the later
    // writes, even after a curve has lost its keys.
    BuildTypeTreeForValue(old, "Value", tree);
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(old, data);
    MinMaxCurve back;
    ASSERT_TRUE(ReadValueWithTypeTree(back, "Value", tree, data));
    EXPECT_EQ(MinMaxCurveMode::TwoConstants, back.GetMode());
    EXPECT_EQ(1.0f, back.GetMinScalar());
    EXPECT_EQ(6.0f, back.GetScalar());

    // An empty curve gives 0; other modes keep their scalars.
    old.minCurve.GetArray().clear();
    WriteObjectToVector(old, data);
    ASSERT_TRUE(ReadValueWithTypeTree(back, "Value", tree, data));
    EXPECT_EQ(0.0f, back.GetMinScalar());
    old.mode = std::uint16_t(MinMaxCurveMode::Curve);
    WriteObjectToVector(old, data);
    ASSERT_TRUE(ReadValueWithTypeTree(back, "Value", tree, data));
    EXPECT_EQ(2.0f, back.GetScalar());
    EXPECT_EQ(9.0f, back.GetMinScalar());
    // Halfway between the keys 3 and 8 the curve is 5.5, which the untouched scalar 2 doubles to
    // 11.
    EXPECT_FLOAT_EQ(2.0f * 5.5f, back.Evaluate(0.5f, 0.0f));
}

TEST(MinMaxCurve, UnknownStoredStateReadsAsConstant)
{
    OldMinMaxCurve stored;
    // 9 matches no mode. The read still succeeds and keeps the stored scalar, and just the mode
    // falls back.
    stored.mode = 9;
    stored.scalar = 4.0f;
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToVector(stored, data);
    MinMaxCurve back;
    ASSERT_TRUE(ReadObjectFromVector(back, data));
    EXPECT_EQ(MinMaxCurveMode::Constant, back.GetMode());
    EXPECT_EQ(4.0f, back.Evaluate(0.5f, 0.5f));
}

// Four particles at one time give, bit for bit, what each gives alone: in
// every mode, with and without the polynomial form.
TEST(MinMaxCurve, FourAtOneTimeMatchEachAlone)
{
    struct Case
    {
        const char* what;
        MinMaxCurveMode mode;
        bool keyed;
    } cases[] = {
        {"constant", MinMaxCurveMode::Constant, false},      {"two constants", MinMaxCurveMode::TwoConstants, false},
        {"curve", MinMaxCurveMode::Curve, false},            {"keyed curve", MinMaxCurveMode::Curve, true},
        {"two curves", MinMaxCurveMode::TwoCurves, false},   {"keyed two curves", MinMaxCurveMode::TwoCurves, true},
    };
    // Includes both ends, 0 and 1, where a blend between min and max must land exactly on one
    // side.
    const float randoms[4] = {0.0f, 0.3333f, 0.71f, 1.0f};
    for (const Case& k : cases)
    {
        MinMaxCurve c;
        c.Reset(k.mode, 2.5f);
        c.SetMinScalar(-0.75f);
        if (k.mode == MinMaxCurveMode::Curve || k.mode == MinMaxCurveMode::TwoCurves)
        {
            // Five keys have no polynomial form.
            SetKeys(c.GetMaxCurve(), k.keyed ? std::initializer_list<std::pair<float, float>>{{0.0f, 0.1f}, {0.2f, 0.9f}, {0.4f, 0.3f}, {0.7f, 1.0f}, {1.0f, 0.2f}}
                                             : std::initializer_list<std::pair<float, float>>{{0.0f, 0.25f}, {1.0f, 0.75f}});
            // The min curve stays at two keys, so in the keyed pair the max curve alone rules out
            // the polynomial.
            SetKeys(c.GetMinCurve(), {{0.0f, -0.5f}, {1.0f, 0.4f}});
            c.RefreshPolynomial();
            // Guards the table: without it a case could silently run the same evaluation path as
            // its neighbour.
            ASSERT_EQ(!k.keyed, c.IsPolynomialValid()) << k.what;
        }
        for (float t : {0.0f, 0.37f, 1.0f})
        {
            float four[4];
            c.EvaluateAtOneTime(t, randoms, four);
            for (int l = 0; l < 4; ++l)
            {
                const float alone = c.Evaluate(t, randoms[l]);
                // Comparing bytes is stricter than ==, which would accept 0 and -0 as the same.
                EXPECT_EQ(0, std::memcmp(&alone, &four[l], sizeof(float))) << k.what << " t=" << t << " lane " << l;
            }
        }
    }
}

TEST(MinMaxCurve, GenerateRandom01MatchesTheGenerator)
{
    // Exact results pin the mapping from seed to number, so a change to the generator fails here.
    // The loop below checks just the range, with both ends allowed, and includes the smallest and
    // largest seeds.
    EXPECT_EQ(0.58413965f, GenerateRandom01(0));
    EXPECT_EQ(0.37798613f, GenerateRandom01(1u + 326370691u));
    for (std::uint32_t s : {0u, 7u, 0xFFFFFFFFu, 123456789u})
    {
        const float r = GenerateRandom01(s);
        EXPECT_GE(r, 0.0f);
        EXPECT_LE(r, 1.0f);
    }
}
}
