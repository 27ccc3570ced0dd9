/*
 * Checks the animation curve code for float, vector and quaternion keys: evaluation, wrapping, key
 * editing, reshaping and serialisation order. The helpers write keys and wrap modes straight into
 * the curve's public fields, so a test can build states that the editing methods would refuse,
 * such as two keys at one time. Evaluation keeps a cached segment in the curve, and many tests
 * read those cache fields to see which path ran or whether an edit dropped them.
 * EvaluateWithoutCache serves as the reference for the cached paths. Reshaping tests copy the
 * curve first and then compare the two shapes at many times.
 */
#include "Runtime/Math/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Infinity has several roles below: a cache whose time is infinite holds nothing, an infinite
// timeEnd means the cached value holds for good, and a positive infinite slope makes a segment
// step.
const float kInf = std::numeric_limits<float>::infinity();

// The weights and weightedMode keep what the Keyframe constructor gives them, so a key built here
// is unweighted until a test sets the mode itself.
Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Keyframe k(time, value);
    k.inSlope = inSlope;
    k.outSlope = outSlope;
    return k;
}

// Keys are appended as given, with no sorting, duplicate check or cache reset. The caller must
// list them in time order unless disorder is the point of the test. The wrap modes are the
// internal codes, not the ones that SetPreInfinity and SetPostInfinity accept.
AnimationCurve MakeCurve(std::initializer_list<Keyframe> keys, int pre = kInternalWrapModeClamp, int post = kInternalWrapModeClamp)
{
    AnimationCurve curve;
    for (const Keyframe& k : keys)
        curve.m_Curve.push_back(k);
    curve.m_PreInfinity = pre;
    curve.m_PostInfinity = post;
    return curve;
}

// Keys (0, 0) and (2, 4) on a straight line of slope 2.
AnimationCurve LinearRamp(int pre, int post)
{
    // Inside the range the value is twice the time, so a wrapped time can be read off the result:
    // a value of 2 means that the time was mapped to 1.
    return MakeCurve({Key(0, 0, 2, 2), Key(2, 4, 2, 2)}, pre, post);
}
}

TEST(AnimationCurve, KeyLayoutAndDefaults)
{
    static_assert(sizeof(Keyframe) == 7 * 4, "managed code exchanges keys as seven 32-bit fields");
    const Keyframe k(1.5f, 2.0f);
    EXPECT_EQ(0.0f, k.inSlope);
    EXPECT_EQ(0.0f, k.outSlope);
    EXPECT_EQ(0, k.weightedMode);
    std::uint32_t bits;
    // Copying the bytes compares the exact bit pattern of the float. This one is the float nearest
    // to one third, and a neighbouring float would fail.
    std::memcpy(&bits, &k.inWeight, 4);
    EXPECT_EQ(0x3EAAAAABu, bits);
    const KeyframeQuaternion q;
    // A default key holds four zeros, not the identity rotation (0, 0, 0, 1).
    EXPECT_EQ(Quaternionf(0, 0, 0, 0), q.value);
    EXPECT_EQ(Quaternionf(kDefaultWeight, kDefaultWeight, kDefaultWeight, kDefaultWeight), q.outWeight);
}

TEST(AnimationCurve, SingleKeyReturnsItsValueWithoutTouchingCaches)
{
    // With one key the range has length 0, so repeat and ping-pong have no period to work with.
    // The value must come back before any wrapping is tried, even for an infinite time.
    AnimationCurve curve = MakeCurve({Key(1, 7)}, kInternalWrapModeRepeat, kInternalWrapModePingPong);
    for (float t : {-100.0f, 0.0f, 1.0f, 3.0f, kInf})
    {
        EXPECT_EQ(7.0f, curve.Evaluate(t));
        EXPECT_EQ(7.0f, curve.EvaluateClamp(t));
    }
    // Both caches are still empty after ten evaluations, so the one-key path never stores a
    // segment.
    EXPECT_EQ(kInf, curve.m_Cache.time);
    EXPECT_EQ(kInf, curve.m_ClampCache.time);
}

TEST(AnimationCurve, EmptyOrNonFiniteCurvesEvaluateToZero)
{
    AnimationCurve empty;
    EXPECT_EQ(0.0f, empty.Evaluate(1.0f));
    EXPECT_FALSE(empty.IsValid());
    // The range of an empty curve is inverted, with its start above its end, so a caller must not
    // take end minus start as a length without checking validity.
    EXPECT_EQ(kInf, empty.GetRange().first);
    EXPECT_EQ(-kInf, empty.GetRange().second);

    // One key at an infinite time makes the whole curve invalid. Evaluate then gives 0 even at
    // 0.5, which lies after a key with a finite time and value.
    AnimationCurve open = MakeCurve({Key(0, 1), Key(kInf, 2)});
    EXPECT_FALSE(open.IsValid());
    EXPECT_EQ(0.0f, open.Evaluate(0.5f));

    AnimationCurveVector3 vectors;
    EXPECT_EQ(Vector3f(0, 0, 0), vectors.Evaluate(1.0f));
    AnimationCurveQuaternion rotations;
    EXPECT_EQ(Quaternionf(0, 0, 0, 0), rotations.Evaluate(1.0f));
}

TEST(AnimationCurve, ClampBeforeFirstKeyCachesAThousandSeconds)
{
    AnimationCurve curve = MakeCurve({Key(0, 3), Key(1, 5)});
    EXPECT_EQ(3.0f, curve.Evaluate(-5.0f));
    // The cached span starts 1000 before the requested time, -5 - 1000 = -1005, and ends at the
    // first key's time. Later times in that span are answered without looking at the keys.
    EXPECT_EQ(-1005.0f, curve.m_Cache.time);
    EXPECT_EQ(0.0f, curve.m_Cache.timeEnd);
    // A change the cache does not know of shows that the next time is a hit.
    curve.m_Curve[0].value = 99.0f;
    // -900 lies between -1005 and 0, so the old value 3 comes from the cache. -1006 lies before
    // the span, which forces a fresh look at the key and finds 99.
    EXPECT_EQ(3.0f, curve.Evaluate(-900.0f));
    EXPECT_EQ(99.0f, curve.Evaluate(-1006.0f));
}

TEST(AnimationCurve, LastKeyTimeTakesClampInEvaluateButSegmentInEvaluateClamp)
{
    // Both methods return 6 at the last key's time, so only the cached end tells the paths apart:
    // infinity for the hold after the curve, 2 for the segment that ends there.
    AnimationCurve curve = MakeCurve({Key(0, 1, 0, 1), Key(2, 6, 3, 0)});
    EXPECT_EQ(6.0f, curve.Evaluate(2.0f));
    EXPECT_EQ(kInf, curve.m_Cache.timeEnd);
    EXPECT_EQ(6.0f, curve.EvaluateClamp(2.0f));
    EXPECT_EQ(1, curve.m_ClampCache.index);
    EXPECT_EQ(2.0f, curve.m_ClampCache.timeEnd);
    EXPECT_EQ(6.0f, curve.EvaluateClamp(3.0f));
    EXPECT_EQ(kInf, curve.m_ClampCache.timeEnd);
    // Before the first key the clamped path leaves the same margin of 1000: -1 - 1000 = -1001.
    EXPECT_EQ(1.0f, curve.EvaluateClamp(-1.0f));
    EXPECT_EQ(-1001.0f, curve.m_ClampCache.time);
}

TEST(AnimationCurve, WrapModes)
{
    // The ramp covers 0 to 2. Repeating maps 5 to 1, so the value is 2, and the cached segment is
    // shifted by two periods to 4..6. Repeating -1 also gives 1, with the segment shifted to
    // -2..0. Ping-pong reflects 3 to 1 and 3.5 to 0.5, giving 2 and 1. The two cache fields are
    // read only when cached is true.
    struct Case
    {
        int pre, post;
        float t, expected;
        bool cached;
        float cacheTime, cacheEnd;
    } cases[] = {
        {kInternalWrapModeClamp, kInternalWrapModeRepeat, 5.0f, 2.0f, true, 4.0f, 6.0f},
        {kInternalWrapModeRepeat, kInternalWrapModeClamp, -1.0f, 2.0f, true, -2.0f, 0.0f},
        {kInternalWrapModeClamp, kInternalWrapModePingPong, 3.0f, 2.0f, false, 0, 0},
        {kInternalWrapModePingPong, kInternalWrapModeClamp, -1.0f, 2.0f, false, 0, 0},
        {kInternalWrapModeClamp, kInternalWrapModePingPong, 3.5f, 1.0f, false, 0, 0},
        {kInternalWrapModeClamp, kInternalWrapModeDefault, 5.0f, 2.0f, false, 0, 0},
        {kInternalWrapModeDefault, kInternalWrapModeClamp, -1.0f, 2.0f, false, 0, 0},
        {kInternalWrapModeClamp, 7, 5.0f, 2.0f, false, 0, 0},
        {kInternalWrapModeClamp, kInternalWrapModeClamp, 9.0f, 4.0f, true, 2.0f, kInf},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.pre << " " << c.post << " t=" << c.t);
        AnimationCurve curve = LinearRamp(c.pre, c.post);
        EXPECT_FLOAT_EQ(c.expected, curve.Evaluate(c.t));
        // A shifted copy of a segment can be cached for repeat and clamp. The ping-pong, default
        // and unknown modes must leave the cache empty, so their next call works the time out
        // again.
        if (c.cached)
        {
            EXPECT_EQ(c.cacheTime, curve.m_Cache.time);
            EXPECT_EQ(c.cacheEnd, curve.m_Cache.timeEnd);
        }
        else
            EXPECT_EQ(kInf, curve.m_Cache.time);
        // The uncached path agrees.
        EXPECT_FLOAT_EQ(c.expected, curve.EvaluateWithoutCache(c.t));
    }
}

TEST(AnimationCurve, WrapModeCodes)
{
    // Each pair is the code passed in and the internal code stored. Unlisted codes such as 3, -1
    // and 99 are not rejected but stored as 2, just like 1 and 8.
    const int codes[][2] = {{0, 3}, {1, 2}, {2, 1}, {3, 2}, {4, 0}, {8, 2}, {-1, 2}, {99, 2}};
    for (const auto& c : codes)
    {
        AnimationCurve curve = LinearRamp(kInternalWrapModeClamp, kInternalWrapModeClamp);
        // Fills the cache first, since an empty one would make the reset check after
        // SetPreInfinity pass for nothing. The reset matters because a cached span outside the
        // keys depends on the wrap mode.
        curve.Evaluate(1.0f);
        curve.SetPreInfinity(c[0]);
        EXPECT_EQ(c[1], curve.m_PreInfinity) << c[0];
        EXPECT_EQ(kInf, curve.m_Cache.time);
        curve.SetPostInfinity(c[0]);
        EXPECT_EQ(c[1], curve.m_PostInfinity) << c[0];
    }
    // Here each pair is the stored code and the code handed back. The mapping is not a full
    // inverse: 1 is stored as 2 and returns as 8, whereas 0, 2, 4 and 8 survive the round trip.
    // Stored codes outside the known ones also return 8.
    const int back[][2] = {{0, 4}, {1, 2}, {2, 8}, {3, 0}, {4, 8}, {-3, 8}};
    for (const auto& c : back)
    {
        AnimationCurve curve;
        curve.m_PreInfinity = c[0];
        curve.m_PostInfinity = c[0];
        EXPECT_EQ(c[1], curve.GetPreInfinity());
        EXPECT_EQ(c[1], curve.GetPostInfinity());
    }
}

TEST(AnimationCurve, CachedEvaluationMatchesUncachedAcrossSegments)
{
    // Uneven spacing and different slopes on the two sides of the inner keys make a wrong segment
    // or a swapped tangent show up as a wrong value.
    AnimationCurve curve = MakeCurve({Key(0, 0, 0, 1), Key(0.5f, 2, -1, 3), Key(1.25f, -1, 0.5f, 0.5f), Key(3, 4, 2, -2), Key(3.5f, 0, 1, 0)});
    // This cache belongs to the caller and lives across the loop, so every call starts from the
    // segment that the previous sample left behind.
    AnimationCurve::Cache external;
    for (int i = 0; i <= 80; ++i)
    {
        // Deriving the time from the integer keeps rounding errors from adding up. The samples run
        // from -0.5 to 3.5, so they also cover the hold before the first key and at the end.
        const float t = -0.5f + i * 0.05f;
        const float expected = curve.EvaluateWithoutCache(t);
        EXPECT_NEAR(expected, curve.Evaluate(t), 1e-4f) << t;
        EXPECT_NEAR(expected, curve.Evaluate(t, &external), 1e-4f) << t;
        EXPECT_NEAR(expected, curve.EvaluateClamp(t), 1e-4f) << t;
    }
    // Backwards, so the hint search walks the other way.
    for (int i = 80; i >= 0; --i)
    {
        const float t = -0.5f + i * 0.05f;
        EXPECT_NEAR(curve.EvaluateWithoutCache(t), curve.Evaluate(t), 1e-4f) << t;
    }
}

TEST(AnimationCurve, HermiteSegmentNumbers)
{
    // Smooth step from 0 to 1: 3u^2 - 2u^3.
    const Keyframe a = Key(0, 0), b = Key(1, 1);
    // The third argument is a time, not a fraction of the segment. On this segment of length 1 the
    // two are equal, and a quarter gives 3/16 - 2/64 = 0.15625. On the segment of length 2 below,
    // time 0.5 is the fraction 0.25.
    EXPECT_FLOAT_EQ(0.5f, HermiteInterpolate(a, b, 0.5f));
    EXPECT_FLOAT_EQ(0.15625f, HermiteInterpolate(a, b, 0.25f));
    // Tangents scale with the segment length: over [0, 2] with slopes 1 the
    // value follows the line.
    EXPECT_FLOAT_EQ(0.5f, HermiteInterpolate(Key(0, 0, 1, 1), Key(2, 2, 1, 1), 0.5f));
    // A zero-length segment gives the left value.
    EXPECT_EQ(3.0f, HermiteInterpolate(Key(1, 3, 5, 5), Key(1, 9, 5, 5), 1.0f));
    // The Bezier form needs the same guard, because finding the fraction would divide by the
    // segment length of 0.
    EXPECT_EQ(3.0f, BezierInterpolate(Key(1, 3, 5, 5), Key(1, 9, 5, 5), 1.0f));
}

TEST(AnimationCurve, PositiveInfinitySlopeSteps)
{
    // Positive infinity in either slope facing the segment, the left key's outSlope or the right
    // key's inSlope, holds the left value. Negative infinity is no step marker.
    struct Case
    {
        float out0, in1;
        bool stepped;
    } cases[] = {{kInf, 0, true}, {0, kInf, true}, {-kInf, 0, false}};
    for (const Case& c : cases)
    {
        AnimationCurve curve = MakeCurve({Key(0, 1, 0, c.out0), Key(1, 3, c.in1, 0)});
        const float v = curve.Evaluate(0.5f);
        // For negative infinity the result need not be a usable number. The other branch only
        // shows that the left value was not held.
        if (c.stepped)
        {
            EXPECT_EQ(1.0f, v);
            EXPECT_EQ(1.0f, curve.EvaluateWithoutCache(0.5f));
        }
        else
            EXPECT_NE(1.0f, v);
    }
}

TEST(AnimationCurve, VectorStepsPerComponentQuaternionAsAWhole)
{
    // Only y has an infinite slope, so y holds 1 while x and z move from 1 to 3 with flat tangents
    // and reach 2 halfway.
    KeyframeVector3 v0(0, Vector3f(1, 1, 1)), v1(1, Vector3f(3, 3, 3));
    v0.outSlope = Vector3f(0, kInf, 0);
    AnimationCurveVector3 vectors;
    vectors.m_Curve.push_back(v0);
    vectors.m_Curve.push_back(v1);
    const Vector3f v = vectors.Evaluate(0.5f);
    EXPECT_FLOAT_EQ(2.0f, v.x);
    EXPECT_EQ(1.0f, v.y);
    EXPECT_FLOAT_EQ(2.0f, v.z);
    EXPECT_EQ(v, vectors.EvaluateWithoutCache(0.5f));

    KeyframeQuaternion q0(0, Quaternionf(1, 1, 1, 1)), q1(1, Quaternionf(3, 3, 3, 3));
    // One infinite component is enough to step a quaternion segment. If only z were held, the four
    // components would come from different moments and no longer form one rotation.
    q1.inSlope = Quaternionf(0, 0, kInf, 0);
    AnimationCurveQuaternion rotations;
    rotations.m_Curve.push_back(q0);
    rotations.m_Curve.push_back(q1);
    EXPECT_EQ(Quaternionf(1, 1, 1, 1), rotations.Evaluate(0.5f));
    EXPECT_EQ(Quaternionf(1, 1, 1, 1), rotations.EvaluateWithoutCache(0.5f));
}

TEST(AnimationCurve, WeightedThirdsMatchHermite)
{
    // The weights stay at their default of one third. With handles at 1/3 and 2/3 of the segment
    // the Bezier time is linear in its parameter, so the weighted curve must equal the Hermite
    // one. The modes are set on the two sides that face the segment.
    for (float out0 : {0.0f, 1.0f, -3.0f})
    {
        Keyframe a = Key(0, 1, 0, out0), b = Key(2, 4, 0.5f, 0);
        const AnimationCurve plain = MakeCurve({a, b});
        a.weightedMode = kOutWeighted;
        b.weightedMode = kInWeighted;
        const AnimationCurve weighted = MakeCurve({a, b});
        // The loop stops short of 2 on purpose: at the last key's time Evaluate takes the clamp
        // path, which does fill the cache and would break the check below. Steps of 0.125 are
        // exact in binary.
        for (float t = 0.0f; t < 2.0f; t += 0.125f)
        {
            EXPECT_NEAR(plain.Evaluate(t), weighted.Evaluate(t), 1e-4f) << t;
            // Weighted segments are never cached.
            EXPECT_EQ(kInf, weighted.m_Cache.time);
        }
    }
}

TEST(AnimationCurve, SolveBezierParameter)
{
    // The parameter solves 3u(1-u)^2 p1 + 3u^2(1-u) p2 + u^3 = x.
    const float weights[][2] = {{1.0f / 3, 2.0f / 3}, {0.1f, 0.9f}, {0.8f, 0.2f}, {0.5f, 0.5f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {0.3f, 0.3f}, {0.9f, 0.95f}};
    // Each pair holds the time positions of the two handles. Some cross, as in (0.8, 0.2). For (1,
    // 0) the derivative is 3(1-2u)^2, which is 0 at u = 0.5, a hard spot for a solver that divides
    // by the derivative.
    for (const auto& w : weights)
    {
        // A step of 1/16 is exact, so x reaches 1 itself and both ends of the range are covered.
        for (float x = 0.0f; x <= 1.0f; x += 0.0625f)
        {
            const float u = SolveBezierParameter(x, w[0], w[1]);
            ASSERT_GE(u, 0.0f);
            ASSERT_LE(u, 1.0f);
            const float omu = 1.0f - u;
            // Puts the parameter back into the cubic and compares times rather than parameters.
            // Where the cubic is nearly flat, quite different parameters give almost the same
            // time.
            const float reached = 3 * u * omu * omu * w[0] + 3 * u * u * omu * w[1] + u * u * u;
            EXPECT_NEAR(x, reached, 2e-3f) << w[0] << " " << w[1] << " x=" << x;
        }
    }
    // Linear weights reduce to u = x (the cubic and quadratic terms vanish).
    EXPECT_EQ(0.3f, SolveBezierParameter(0.3f, 1.0f / 3, 2.0f / 3));
    // Out of range gives the fallback: 0 below one half, 1 above.
    EXPECT_EQ(0.0f, SolveBezierParameter(-0.5f, 0.2f, 0.4f));
    EXPECT_EQ(1.0f, SolveBezierParameter(1.5f, 0.2f, 0.4f));
}

TEST(AnimationCurve, RemoveInvalidKeysKeepsOrder)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The NaN time, the infinite value and the infinite time each cost their key. The keys at 0, 2
    // and 3 remain and close up without being reordered.
    AnimationCurve curve = MakeCurve({Key(0, 1), Key(nan, 2), Key(1, kInf), Key(2, 3, kInf, kInf), Key(kInf, 4), Key(3, 5)});
    curve.RemoveInvalidKeys();
    ASSERT_EQ(3, curve.GetKeyCount());
    EXPECT_EQ(0.0f, curve.GetKey(0).time);
    EXPECT_EQ(2.0f, curve.GetKey(1).time);  // infinite slopes are fine
    EXPECT_EQ(3.0f, curve.GetKey(2).time);

    AnimationCurveVector3 vectors;
    // A NaN in one component drops the whole vector key, since the three components share one
    // time.
    vectors.m_Curve.push_back(KeyframeVector3(0, Vector3f(0, nan, 0)));
    vectors.m_Curve.push_back(KeyframeVector3(1, Vector3f(0, 1, 0)));
    vectors.RemoveInvalidKeys();
    ASSERT_EQ(1, vectors.GetKeyCount());
    EXPECT_EQ(1.0f, vectors.GetKey(0).time);
}

// ---------------------------------------------------------------------------
// Key editing

TEST(AnimationCurve, AddKeyRefusesAnOccupiedTimeButInvalidatesCaches)
{
    AnimationCurve curve = MakeCurve({Key(0, 0), Key(2, 2)});
    // Both caches are filled first, so that the checks after the refused AddKey can see them being
    // dropped.
    curve.Evaluate(1.0f);
    curve.EvaluateClamp(1.0f);
    // The refusal is reported as -1, and the key already at time 2 keeps its value 2 instead of
    // taking the new 5.
    EXPECT_EQ(-1, curve.AddKey(Key(2, 5)));
    EXPECT_EQ(2, curve.GetKeyCount());
    EXPECT_EQ(2.0f, curve.GetKey(1).value);
    EXPECT_EQ(kInf, curve.m_Cache.time);
    EXPECT_EQ(kInf, curve.m_ClampCache.time);

    // The return value is the index at which the key landed. Time 1 goes between 0 and 2, time -1
    // goes to the front, and time 5 follows the four keys then present. Indices that a caller held
    // before the call may have shifted.
    EXPECT_EQ(1, curve.AddKey(Key(1, 9)));
    EXPECT_EQ(0, curve.AddKey(Key(-1, 9)));
    EXPECT_EQ(4, curve.AddKey(Key(5, 9)));
    const float times[] = {-1, 0, 1, 2, 5};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(times[i], curve.GetKey(i).time);
}

TEST(AnimationCurve, MoveKey)
{
    // The moved key is taken out before its new place is sought. Moving key 1 to 2.5 leaves times
    // 0, 2 and 3, so it returns at index 2 rather than 3. The caller must go on with the returned
    // index.
    struct Case
    {
        int index;
        float newTime;
        int expectedIndex;
        std::vector<float> times;
    } cases[] = {
        {1, 2.000005f, 1, {0, 1, 2, 3}},  // within 1e-5 of key 2: keeps time 1
        {1, 2.5f, 2, {0, 2, 2.5f, 3}},
        {3, -1.0f, 0, {-1, 0, 1, 2}},
        {0, 5.0f, 3, {1, 2, 3, 5}},
        // The time of the first or last remaining key cannot be taken: the
        // key stays at its old time instead of being lost.
        {1, 0.0f, 1, {0, 1, 2, 3}},
        {2, 3.0f, 2, {0, 1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.index << " -> " << c.newTime);
        AnimationCurve curve = MakeCurve({Key(0, 10), Key(1, 11), Key(2, 12), Key(3, 13)});
        const float movedValue = 50.0f;
        EXPECT_EQ(c.expectedIndex, curve.MoveKey(c.index, Key(c.newTime, movedValue)));
        ASSERT_EQ(4, curve.GetKeyCount());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(c.times[i], curve.GetKey(i).time);
        // The new value is stored even when the new time was refused, so a rejected move still
        // changes the key.
        EXPECT_EQ(movedValue, curve.GetKey(c.expectedIndex).value);
    }
}

TEST(AnimationCurve, MoveKeyKeepsAKeyWhoseOldTimeIsShared)
{
    // Key arrays given whole may hold equal times.
    AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 1), Key(1, 2), Key(3, 3)});
    // Time 0 is taken, so the key must return to time 1, which the next key also holds. An
    // insertion that refuses occupied times would drop it here.
    EXPECT_EQ(1, curve.MoveKey(1, Key(0, 7)));
    ASSERT_EQ(4, curve.GetKeyCount());
    EXPECT_EQ(7.0f, curve.GetKey(1).value);
    EXPECT_EQ(1.0f, curve.GetKey(1).time);
}

TEST(AnimationCurve, FindSegment)
{
    const AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 0), Key(3, 0)});
    // Each pair is a time and the expected segment. A segment excludes its start and includes its
    // end, so time 1 belongs to segment 0. The curve's own first and last times, 0 and 3, count as
    // outside and give -1.
    const std::pair<float, int> cases[] = {{-1, -1}, {0, -1}, {0.5f, 0}, {1, 0}, {1.5f, 1}, {3, -1}, {4, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.second, curve.FindSegment(c.first)) << c.first;
    EXPECT_EQ(-1, AnimationCurve().FindSegment(0.0f));
}

TEST(AnimationCurve, RecalculateSplineSlope)
{
    // First key of two: the left neighbour is the key itself.
    AnimationCurve two = MakeCurve({Key(0, 0), Key(2, 4)});
    // The left side contributes slope 0 and the right side (4 - 0) / (2 - 0) = 2, and their mean
    // is 1.
    two.RecalculateSplineSlope(0, 0.0f);
    EXPECT_FLOAT_EQ(1.0f, two.GetKey(0).inSlope);
    EXPECT_FLOAT_EQ(1.0f, two.GetKey(0).outSlope);

    // A middle key averages its one-sided slopes; bias leans to one side.
    const struct
    {
        // The one-sided slopes are (1 - 0) / 1 = 1 and (4 - 1) / 1 = 3. Bias 0 gives their mean 2,
        // bias 1 takes only the left one, and bias -1 only the right one.
        float bias, expected;
    } cases[] = {{0.0f, 2.0f}, {1.0f, 1.0f}, {-1.0f, 3.0f}};
    for (const auto& c : cases)
    {
        AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 1), Key(2, 4)});
        curve.Evaluate(0.5f);
        curve.RecalculateSplineSlope(1, c.bias);
        EXPECT_FLOAT_EQ(c.expected, curve.GetKey(1).inSlope);
        EXPECT_FLOAT_EQ(c.expected, curve.GetKey(1).outSlope);
        EXPECT_EQ(kInf, curve.m_Cache.time);
    }

    AnimationCurveVector3 vectors;
    vectors.m_Curve.push_back(KeyframeVector3(0, Vector3f(0, 0, 0)));
    vectors.m_Curve.push_back(KeyframeVector3(2, Vector3f(2, 4, -2)));
    // The last key has no right neighbour, so that side counts as 0. The left slope (1, 2, -1) is
    // halved component by component.
    vectors.RecalculateSplineSlope(1, 0.0f);
    EXPECT_EQ(Vector3f(0.5f, 1.0f, -0.5f), vectors.GetKey(1).inSlope);
}

TEST(AnimationCurve, LinearTangentsLoopKeysScalingAndAlignment)
{
    AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 2), Key(3, 3)});
    // Each tangent becomes the slope of the straight line to the neighbour on its side: (2 - 0) /
    // 1 = 2, then (3 - 2) / 2 = 0.5. The middle key therefore gets two different slopes and a
    // corner.
    curve.MakeLinear();
    EXPECT_EQ(2.0f, curve.GetKey(0).outSlope);
    EXPECT_EQ(2.0f, curve.GetKey(1).inSlope);
    EXPECT_EQ(0.5f, curve.GetKey(1).outSlope);
    EXPECT_EQ(0.5f, curve.GetKey(2).inSlope);

    // Stretching time by 2 has to halve the slopes, otherwise the straight lines would bend: time
    // 3 becomes 6, slope 2 becomes 1 and slope 0.5 becomes 0.25.
    curve.ScaleTime(2.0f);
    EXPECT_EQ(6.0f, curve.GetKey(2).time);
    EXPECT_EQ(1.0f, curve.GetKey(0).outSlope);
    EXPECT_EQ(0.25f, curve.GetKey(2).inSlope);

    AnimationCurve loop = MakeCurve({Key(0, 1, 0, 0.5f), Key(1, 3)});
    loop.AddLoopKey(2.0f);
    ASSERT_EQ(3, loop.GetKeyCount());
    EXPECT_EQ(1.0f, loop.GetKey(2).value);
    // The end keys take their wrap-around neighbours: both ends see (1, 3)
    // on either side.
    EXPECT_FLOAT_EQ(-2.0f, loop.GetKey(2).inSlope);
    // The first key's given outSlope of 0.5 is replaced by (3 - 1) / (1 - 0) = 2, so adding a loop
    // key also edits the start of the curve.
    EXPECT_FLOAT_EQ(2.0f, loop.GetKey(0).outSlope);
    AnimationCurve invalid;
    // A curve without keys has no first value to repeat, so the call leaves it empty.
    invalid.AddLoopKey(1.0f);
    EXPECT_EQ(0, invalid.GetKeyCount());

    EXPECT_FALSE(MakeCurve({Key(0, 0)}).HasWeightedKeys());
    Keyframe w = Key(1, 1);
    w.weightedMode = kInWeighted;
    EXPECT_TRUE(MakeCurve({Key(0, 0), w}).HasWeightedKeys());
    EXPECT_FALSE(MakeCurve({Key(0, 0), Key(1, 1)}).HasWeightedKeys());

    AnimationCurveQuaternion rotations;
    rotations.m_Curve.push_back(KeyframeQuaternion(0, Quaternionf(0, 0, 0, 1)));
    rotations.m_Curve.push_back(KeyframeQuaternion(1, Quaternionf(0, 0.6f, 0, -0.8f)));
    // The dot product of the two keys is -0.8. A quaternion and its negation are the same
    // rotation, but component-wise interpolation between opposite signs would take the long way
    // round, so the last key is negated.
    rotations.AlignLastKey();
    EXPECT_EQ(Quaternionf(-0.0f, -0.6f, -0.0f, 0.8f), rotations.GetKey(1).value);
}

TEST(AnimationCurve, IsEqual)
{
    const AnimationCurve base = MakeCurve({Key(0, 1, 0, 2), Key(1, 3)});
    AnimationCurve same = base;
    EXPECT_TRUE(AnimationCurve::IsEqual(base, same));
    // Applies one edit to a fresh copy of the base, so each line below proves that a single
    // difference is enough to make the curves unequal.
    auto changed = [&](auto edit) {
        AnimationCurve c = base;
        edit(c);
        return AnimationCurve::IsEqual(base, c);
    };
    EXPECT_FALSE(changed([](AnimationCurve& c) { c.m_Curve[1].outWeight = 0.5f; }));
    EXPECT_FALSE(changed([](AnimationCurve& c) { c.m_Curve[0].weightedMode = 1; }));
    EXPECT_FALSE(changed([](AnimationCurve& c) { c.m_Curve.pop_back(); }));
    EXPECT_FALSE(changed([](AnimationCurve& c) { c.m_PreInfinity = 1; }));
    EXPECT_FALSE(changed([](AnimationCurve& c) { c.m_RotationOrder = 0; }));

    EXPECT_TRUE(base == same);
    AnimationCurve negativeZero = base;
    negativeZero.m_Curve[1].inSlope = -0.0f;
    EXPECT_TRUE(base == negativeZero) << "the sign of a zero slope does not count";
    AnimationCurve nan = base;
    nan.m_Curve[0].value = std::numeric_limits<float>::quiet_NaN();
    // Comparing a curve with itself must still look at the keys. A shortcut that returns true for
    // equal addresses would break this.
    EXPECT_FALSE(nan == nan) << "a NaN key never equals itself";
}

// ---------------------------------------------------------------------------
// Reshaping

TEST(AnimationCurve, InsertKeyPreservingShapeInHermiteSegment)
{
    AnimationCurve curve = MakeCurve({Key(0, 0, 0, 3), Key(2, 1, -1, 0), Key(3, 2, 0, 0)});
    // The insertion edits the curve in place, so the shape to compare with must be copied
    // beforehand.
    const AnimationCurve original = curve;
    AnimationCurve::Cache hint;
    EXPECT_EQ(1, curve.InsertKeyPreservingShape(hint, 1.0f));
    ASSERT_EQ(4, curve.GetKeyCount());
    // Part of a cubic is still a cubic, so the value and slope at the cut are enough to reproduce
    // both halves. At time 1 the value is 1.5 and the slope 0.25, the same on either side.
    EXPECT_EQ(curve.GetKey(1).inSlope, curve.GetKey(1).outSlope);
    for (float t = -0.5f; t <= 3.5f; t += 0.1f)
        EXPECT_NEAR(original.EvaluateWithoutCache(t), curve.EvaluateWithoutCache(t), 1e-4f) << t;
    // Within 2e-6 of a segment end nothing is inserted.
    EXPECT_EQ(-1, curve.InsertKeyPreservingShape(hint, 2.000001f));
    EXPECT_EQ(4, curve.GetKeyCount());
}

TEST(AnimationCurve, InsertKeyPreservingShapeInWeightedSegment)
{
    // Only the left side of the segment is weighted, which is enough to send the whole segment
    // through the weighted split.
    Keyframe a = Key(0, 0, 0, 2), b = Key(1, 1, 0, 0);
    a.weightedMode = kOutWeighted;
    a.outWeight = 0.6f;
    AnimationCurve curve = MakeCurve({a, b});
    const AnimationCurve original = curve;
    AnimationCurve::Cache hint;
    EXPECT_EQ(1, curve.InsertKeyPreservingShape(hint, 0.4f));
    ASSERT_EQ(3, curve.GetKeyCount());
    EXPECT_EQ(kBothWeighted, curve.GetKey(1).weightedMode);
    EXPECT_TRUE(curve.GetKey(0).IsOutWeighted());
    // The right key was unweighted before. Splitting the Bezier shortens its handle, so it must
    // become in-weighted to keep the new length, or its half of the curve would change shape.
    EXPECT_TRUE(curve.GetKey(2).IsInWeighted());
    for (float t = 0.0f; t <= 1.0f; t += 0.05f)
        EXPECT_NEAR(original.EvaluateWithoutCache(t), curve.EvaluateWithoutCache(t), 2e-3f) << t;
}

TEST(AnimationCurve, InterpolateKeyAtEdges)
{
    // A segment no longer than 1.7453293e-7 gets a near-vertical tangent.
    const Keyframe k = InterpolateKeyAt(Key(0, 0, 1, 1), Key(1e-7f, 1, 1, 1), 5e-8f);
    EXPECT_EQ(5729578.0f, k.inSlope);
    EXPECT_EQ(5729578.0f, k.outSlope);
    // Outside the segment the nearer end's value with flat tangents.
    const Keyframe before = InterpolateKeyAt(Key(0, 2, 1, 1), Key(1, 3, 1, 1), -1.0f);
    EXPECT_EQ(2.0f, before.value);
    EXPECT_EQ(0.0f, before.inSlope);
    const Keyframe after = InterpolateKeyAt(Key(0, 2, 1, 1), Key(1, 3, 1, 1), 2.0f);
    EXPECT_EQ(3.0f, after.value);
    // Stepped segments stay stepped.
    const Keyframe stepped = InterpolateKeyAt(Key(0, 2, 0, kInf), Key(1, 3), 0.5f);
    EXPECT_EQ(2.0f, stepped.value);
    EXPECT_EQ(kInf, stepped.outSlope);
}

TEST(AnimationCurve, ExtractCurveRange)
{
    // The keys lie on the line where value equals time, so any cut can be checked with simple
    // arithmetic.
    const AnimationCurve source = MakeCurve({Key(0, 0, 1, 1), Key(10, 10, 1, 1), Key(20, 20, 1, 1)});
    struct Case
    {
        // Range 9..11 gains a key at each cut and becomes 0, 1, 2. A start of -5 adds no key
        // before the curve, but times still shift by 5, giving 5 and 10. Cuts on existing keys add
        // none. An end of 30 is limited to the last key at 20, which lands at 18.
        float start, end;
        std::vector<float> times;
    } cases[] = {
        {9, 11, {0, 1, 2}},
        {-5, 5, {5, 10}},
        {10, 20, {0, 10}},
        {2, 30, {0, 8, 18}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        AnimationCurve destination;
        ASSERT_TRUE(ExtractCurveRange(source, destination, c.start, c.end));
        ASSERT_EQ(c.times.size(), size_t(destination.GetKeyCount()));
        for (size_t i = 0; i < c.times.size(); ++i)
        {
            EXPECT_NEAR(c.times[i], destination.GetKey(int(i)).time, 1e-5f);
            // The line y = t survives the cut, shifted by the start.
            EXPECT_NEAR(destination.GetKey(int(i)).time + c.start, destination.GetKey(int(i)).value, 1e-4f);
        }
    }

    // This destination already holds a key, so the checks below can prove that a failed extraction
    // leaves it alone.
    AnimationCurve untouched = MakeCurve({Key(4, 4)});
    EXPECT_FALSE(ExtractCurveRange(source, untouched, 25, 30));  // both ends limited to 20
    EXPECT_FALSE(ExtractCurveRange(AnimationCurve(), untouched, 0, 1));
    ASSERT_EQ(1, untouched.GetKeyCount());
    EXPECT_EQ(4.0f, untouched.GetKey(0).time);

    AnimationCurve self = source;
    // Source and destination are the same object here, so the function must not clear its output
    // before it has finished reading its input.
    ASSERT_TRUE(ExtractCurveRange(self, self, 9, 11));
    EXPECT_EQ(3, self.GetKeyCount());
}

TEST(AnimationCurve, CombineIntoVector3Curve)
{
    AnimationCurve x = MakeCurve({Key(0, 1, 0, 1), Key(2, 3, 1, 0)});
    x.SetPostInfinity(kWrapModeLoop);
    x.m_RotationOrder = 2;
    AnimationCurveVector3 combined;
    // The index picks the component to write, here x. As the target is empty, it takes the
    // source's key times, wrap mode and rotation order, and the other components get the value 5
    // with flat slopes.
    CombineIntoVector3Curve(x, 0, combined, 5.0f);
    ASSERT_EQ(2, combined.GetKeyCount());
    EXPECT_EQ(Vector3f(1, 5, 5), combined.GetKey(0).value);
    EXPECT_EQ(Vector3f(1, 0, 0), combined.GetKey(0).outSlope);
    EXPECT_EQ(kInternalWrapModeRepeat, combined.m_PostInfinity);
    EXPECT_EQ(2, combined.m_RotationOrder);

    // A second component with other key times: both curves keep their shapes.
    const AnimationCurve y = MakeCurve({Key(1, 10, 0, 4), Key(3, 0, -2, 0)});
    // The source has keys at 1 and 3 and the target at 0 and 2. The result needs the union of
    // these times, with shape-preserving keys where either side had none.
    CombineIntoVector3Curve(y, 1, combined, 5.0f);
    ASSERT_EQ(4, combined.GetKeyCount());
    const float times[] = {0, 1, 2, 3};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(times[i], combined.GetKey(i).time);
    // Only the stretch from 1 to 2 is compared, where the two source curves overlap.
    for (float t = 1.0f; t <= 2.0f; t += 0.1f)
    {
        const Vector3f v = combined.EvaluateClamp(t);
        EXPECT_NEAR(x.EvaluateClamp(t), v.x, 1e-4f) << t;
        EXPECT_NEAR(y.EvaluateClamp(t), v.y, 1e-4f) << t;
    }

    // A one-key source sets its value in every key with flat tangents.
    CombineIntoVector3Curve(MakeCurve({Key(0, 7)}), 2, combined, 0.0f);
    for (int i = 0; i < combined.GetKeyCount(); ++i)
    {
        EXPECT_EQ(7.0f, combined.GetKey(i).value.z);
        EXPECT_EQ(0.0f, combined.GetKey(i).inSlope.z);
    }
}

TEST(AnimationCurve, CombineIntoQuaternionCurveFromEmpty)
{
    const AnimationCurve w = MakeCurve({Key(0, 1), Key(1, 0.5f)});
    AnimationCurveQuaternion rotations;
    // Component 3 is w. The others are filled with 0, and the result (0, 0, 0, 0.5) shows that
    // keys are not normalised on the way.
    CombineIntoQuaternionCurve(w, 3, rotations, 0.0f);
    ASSERT_EQ(2, rotations.GetKeyCount());
    EXPECT_EQ(Quaternionf(0, 0, 0, 0.5f), rotations.GetKey(1).value);
}

TEST(AnimationCurve, BakeWeightedSegments)
{
    // The weighted segment from 0 to 0.1 is sampled every 1/30, which adds keys at 1/30 and 2/30.
    // The third step would fall on the key at 0.1 and must not double it, so four keys become six.
    // The unweighted segments on either side gain none.
    Keyframe a = Key(0, 0, 0, 1), b = Key(0.1f, 1, 1, 0);
    a.weightedMode = kOutWeighted;
    a.outWeight = 0.7f;
    const AnimationCurve curve = MakeCurve({Key(-1, 0), a, b, Key(1, 0)});
    dynamic_array<Keyframe> baked;
    ASSERT_TRUE(BakeWeightedSegments(curve, baked, 30.0f));
    const float times[] = {-1, 0, 1.0f / 30, 2.0f / 30, 0.1f, 1};
    ASSERT_EQ(6u, baked.size());
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_FLOAT_EQ(times[i], baked[i].time);
        EXPECT_EQ(0, baked[i].weightedMode);
    }
    // The added keys take their values from the weighted curve itself, so the baked curve meets it
    // at each sample and differs only in between.
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f / 30), baked[2].value);
    // Secant slopes between the baked keys.
    const float secant = (baked[3].value - baked[2].value) / (baked[3].time - baked[2].time);
    EXPECT_FLOAT_EQ(secant, baked[2].outSlope);
    EXPECT_FLOAT_EQ(secant, baked[3].inSlope);

    dynamic_array<Keyframe> untouched;
    // False means that there was nothing to bake. The output stays empty, so the caller must keep
    // using the curve's own keys.
    EXPECT_FALSE(BakeWeightedSegments(MakeCurve({Key(0, 0), Key(1, 1)}), untouched, 30.0f));
    EXPECT_TRUE(untouched.empty());
}

// ---------------------------------------------------------------------------
// Transfer

namespace
{
// Records field names in order, with the versions declared on the way.
struct RecordingTransfer
{
    // Nothing is written to the transferred fields, so setting reading to true changes only what
    // IsReading reports to the code under test.
    std::vector<std::string> names;
    bool reading = false;
    bool IsReading() const { return reading; }
    void SetVersion(int v) { names.push_back("version " + std::to_string(v)); }
    template<class T>
    void Transfer(T& value, const char* name, uint32_t = 0)
    {
        names.push_back(name);
        // Goes down only into types that have a Transfer method for this recorder. Plain numbers
        // lack one, and the constant condition keeps the call from being compiled for them.
        if constexpr (requires { value.Transfer(*this); })
            value.Transfer(*this);
    }
    // Being more specialised, this overload is chosen for arrays over the general one. It records
    // the size with the name and visits the elements directly, without a name for each.
    template<class T>
    void Transfer(dynamic_array<T>& array, const char* name)
    {
        names.push_back(std::string(name) + "[" + std::to_string(array.size()) + "]");
        for (T& element : array)
            element.Transfer(*this);
    }
};
}

TEST(AnimationCurve, TransferFieldOrder)
{
    AnimationCurve curve = MakeCurve({Key(0, 1)});
    RecordingTransfer transfer;
    curve.Transfer(transfer);
    // The key's version stands inside the array entry because each key declares its own as it is
    // visited. Renaming, moving or adding a field, or changing a version, must show up here.
    const std::vector<std::string> expected = {"version 2", "m_Curve[1]", "version 3", "time", "value", "inSlope", "outSlope",
                                               "weightedMode", "inWeight", "outWeight", "m_PreInfinity", "m_PostInfinity",
                                               "m_RotationOrder"};
    EXPECT_EQ(expected, transfer.names);

    curve.Evaluate(0.5f);
    // Evaluating a one-key curve stores nothing, so the cache is filled by hand to give the read
    // something to drop.
    curve.m_Cache.time = 0.0f;
    curve.m_Cache.timeEnd = 1.0f;
    RecordingTransfer reader;
    reader.reading = true;
    // Reading may replace the keys, so a segment cached from the old ones must not survive it.
    curve.Transfer(reader);
    EXPECT_EQ(kInf, curve.m_Cache.time);
}

TEST(AnimationCurve, RepeatedTimeRoundingBelowTheFirstKeyStaysInside)
{
    // On keys 0.1 .. 0.4 the repeated time of -1.4000001 rounds to just below
    // 0.1; the segment search must still pick the first key.
    AnimationCurve curve = MakeCurve({Key(0.1f, 2, 0, 1), Key(0.4f, 5, 1, 0)}, kInternalWrapModeRepeat, kInternalWrapModeRepeat);
    // The period is 0.3, and five of them lead from -1.4 up to 0.1. The last digit puts the
    // wrapped time just under the first key.
    const float t = -1.4000001f;
    EXPECT_NEAR(2.0f, curve.Evaluate(t), 1e-4f);
    EXPECT_NEAR(2.0f, curve.EvaluateWithoutCache(t), 1e-4f);
    // Starting from -2 shows that both outputs are really written. Two equal indices mean that
    // there is no segment to interpolate, so the first key's value is used as it is.
    int lhs = -2, rhs = -2;
    curve.FindIndexForSampling(AnimationCurve::Cache(), 0.0999998823f, lhs, rhs);
    EXPECT_EQ(0, lhs);
    EXPECT_EQ(0, rhs);
}

TEST(AnimationCurve, KeysSharingOneTimeWrapToThatTime)
{
    // Key arrays given whole may put every key at one time; repeating over a
    // range of length 0 must not give NaN.
    for (int mode : {kInternalWrapModeRepeat, kInternalWrapModePingPong, kInternalWrapModeDefault})
    {
        // The two keys differ only in value, so the result shows that one of them was picked and
        // not a mix.
        AnimationCurve curve = MakeCurve({Key(1, 2, 1, 1), Key(1, 3, 1, 1)}, mode, mode);
        for (float t : {-2.0f, 1.0f, 4.5f})
        {
            // A NaN would compare unequal to both values and fail the check. Which of the two keys
            // wins is left open.
            const float v = curve.Evaluate(t);
            // One of the keys' values, as at the shared time itself.
            EXPECT_TRUE(v == 2.0f || v == 3.0f) << mode << " t=" << t << " v=" << v;
        }
    }
}

TEST(AnimationCurve, VectorAndRotationCurvesCacheAndReshapePerComponent)
{
    AnimationCurveVector3 vectors;
    KeyframeVector3 a(0, Vector3f(0, 1, 2)), b(1, Vector3f(2, -1, 2)), c(3, Vector3f(1, 0, 5));
    a.outSlope = Vector3f(1, 0, -1);
    b.inSlope = b.outSlope = Vector3f(0, 2, 1);
    c.inSlope = Vector3f(-1, 0, 0);
    vectors.m_Curve.push_back(a);
    vectors.m_Curve.push_back(b);
    vectors.m_Curve.push_back(c);
    // Only the time after the curve repeats. The samples before 0 run under the curve's default
    // mode.
    vectors.m_PostInfinity = kInternalWrapModeRepeat;
    const AnimationCurveVector3 original = vectors;
    // Times off the key times: exactly at the last key the cached path
    // repeats to the first key while the uncached one holds the last.
    for (float t = -0.45f; t <= 7.0f; t += 0.3f)
    {
        const Vector3f cached = vectors.Evaluate(t), uncached = vectors.EvaluateWithoutCache(t);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(uncached[i], cached[i], 1e-4f) << t;
    }
    AnimationCurveVector3::Cache hint;
    // The new key at time 2 goes between those at 1 and 3, hence index 2. The shape must survive
    // in all three components even though their slopes differ.
    EXPECT_EQ(2, vectors.InsertKeyPreservingShape(hint, 2.0f));
    for (float t = 0.0f; t <= 3.0f; t += 0.1f)
    {
        const Vector3f before = original.EvaluateWithoutCache(t), after = vectors.EvaluateWithoutCache(t);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(before[i], after[i], 1e-4f) << t;
    }

    AnimationCurveQuaternion rotations;
    KeyframeQuaternion q0(0, Quaternionf(0, 0, 0, 1)), q1(2, Quaternionf(0, 1, 0, 0));
    rotations.m_Curve.push_back(q0);
    rotations.m_Curve.push_back(q1);
    // With flat tangents, halfway gives 0.5 in both y and w, a quaternion of length about 0.707. A
    // caller that needs a unit rotation has to normalise the result.
    const Quaternionf mid = rotations.EvaluateClamp(1.0f);
    EXPECT_FLOAT_EQ(0.5f, mid.y);
    EXPECT_FLOAT_EQ(0.5f, mid.w);  // component-wise, not normalised
    EXPECT_EQ(Quaternionf(0, 1, 0, 0), rotations.EvaluateClamp(5.0f));
    EXPECT_EQ(Quaternionf(0, 0, 0, 0), rotations.m_ClampCache.a);
}

TEST(AnimationCurve, InsertKeyPreservingShapeStepsAndSingleKeys)
{
    // A weighted stepped segment: the new key holds the left value with an
    // infinite slope and zero weights, as do the neighbours' weights.
    Keyframe a = Key(0, 1, 0, kInf), b = Key(2, 5);
    a.weightedMode = kOutWeighted;
    a.outWeight = 0.5f;
    Keyframe newLhs, newRhs;
    // The new key is the return value, and the adjusted neighbours come back through the last two
    // arguments. The right one becomes in-weighted although b was not.
    const Keyframe k = InterpolateWeightedKeyAt(a, b, 1.0f, newLhs, newRhs);
    EXPECT_EQ(1.0f, k.value);
    EXPECT_EQ(kInf, k.inSlope);
    EXPECT_EQ(0.0f, k.inWeight);
    EXPECT_EQ(0.0f, newLhs.outWeight);
    EXPECT_EQ(0.0f, newRhs.inWeight);
    EXPECT_TRUE(newRhs.IsInWeighted());

    // One key: the new key copies its value.
    AnimationCurve single = MakeCurve({Key(1, 4)});
    AnimationCurve::Cache hint;
    // Time 3 lies past the only key, so there is no segment to split. The key is still added,
    // after the existing one.
    EXPECT_EQ(1, single.InsertKeyPreservingShape(hint, 3.0f));
    EXPECT_EQ(4.0f, single.GetKey(1).value);
    AnimationCurve empty;
    // An empty curve has no value to copy, so nothing is inserted and -1 is returned.
    EXPECT_EQ(-1, empty.InsertKeyPreservingShape(hint, 3.0f));
    EXPECT_EQ(0, empty.GetKeyCount());
}

TEST(AnimationCurve, FindClosestKeyIndexAndSegmentWithHint)
{
    const AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 0), Key(2, 0), Key(3, 0), Key(4, 0), Key(5, 0)});
    // A time exactly between two keys goes to the earlier one, as 0.5 and 2.5 show. Times outside
    // the curve give the first or the last key.
    const std::pair<float, int> closest[] = {{-1, 0}, {0.4f, 0}, {0.5f, 0}, {0.6f, 1}, {2.5f, 2}, {4.9f, 5}, {9, 5}};
    for (const auto& c : closest)
        EXPECT_EQ(c.second, curve.FindClosestKeyIndex(c.first)) << c.first;

    const struct
    {
        // The hint only says where the search starts and must not change the result. -1 and 5, the
        // last key, start no segment but are accepted. Unlike FindSegment, times outside the curve
        // give the nearest segment, 0 or 4, instead of -1.
        int hintIndex;
        float t;
        int expected;
    } cases[] = {{0, 0.5f, 0}, {0, 2.5f, 2}, {1, 3.5f, 3}, {5, 4.5f, 4}, {4, 1.5f, 1}, {0, 9.0f, 4}, {0, -1.0f, 0}, {-1, 2.5f, 2}};
    for (const auto& c : cases)
    {
        AnimationCurve::Cache hint;
        hint.index = c.hintIndex;
        EXPECT_EQ(c.expected, curve.FindSegmentWithHint(hint, c.t)) << c.hintIndex << " " << c.t;
    }
}
