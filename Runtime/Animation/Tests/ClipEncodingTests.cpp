/*
 * Checks the streamed and dense encodings of curves and the sampling that reads them back.
 * Streamed tests add keys to a builder, write the stream and then either decode its words into
 * frames or sample it through a cache; dense tests size a store, fill it and sample it. The cache
 * keeps a position in the stream between calls, so the order of sample times matters, and several
 * tests move time back or to infinity on purpose. Fixture tests write into a shared clip whose
 * arrays are released at teardown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Animation/Tests/CountingAllocator.h"
#include "Runtime/Animation/kernels/ClipEncoding.h"
#include "Runtime/Animation/kernels/ClipSampling.h"

// Named, not anonymous: the test program may be built as one unit.
namespace clip_encoding_tests
{
using animation_test_support::CountingAllocator;

Keyframe Key(float time, float value, float inSlope = 0, float outSlope = 0)
{
    Keyframe k(time, value);
    k.inSlope = inSlope;
    k.outSlope = outSlope;
    return k;
}

AnimationCurve Curve(std::initializer_list<Keyframe> keys)
{
    AnimationCurve curve;
    for (const Keyframe& k : keys)
        curve.GetArray().push_back(k);
    // The keys were pushed straight into the array, so anything the curve has cached must be
    // discarded.
    curve.InvalidateCache();
    return curve;
}

// A frame as the stream holds it.
struct Frame
{
    float time;
    std::vector<std::vector<float>> keys;  // curve, a, b, c, d
};

// The stream stores floats as raw bits in 32-bit words; copying the bytes avoids the aliasing
// trouble of a pointer cast.
float AsFloat(uint32_t w)
{
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

// Each frame is a time word, a key count and then five words per key: the curve index as an
// integer and four cubic coefficients as float bits. A frame of two curves takes 2 + 2 x 5 = 12
// words. The count is trusted, so the data must come from a successful write.
std::vector<Frame> Frames(const StreamedClip& clip)
{
    std::vector<Frame> frames;
    const uint32_t* w = clip.data.data();
    for (uint32_t at = 0; at + 2 <= clip.data.size();)
    {
        Frame f{AsFloat(w[at]), {}};
        const uint32_t n = w[at + 1];
        at += 2;
        for (uint32_t k = 0; k < n; ++k, at += 5)
            f.keys.push_back({(float)w[at], AsFloat(w[at + 1]), AsFloat(w[at + 2]), AsFloat(w[at + 3]), AsFloat(w[at + 4])});
        frames.push_back(f);
    }
    return frames;
}

// TearDown releases only the streamed and dense arrays. A test that creates a cache must destroy
// it itself, or the live count fails.
struct ClipEncoding : ::testing::Test
{
    CountingAllocator allocator;
    std::vector<void*> blocks;
    Clip clip;

    void TearDown() override
    {
        if (!clip.m_StreamedClip.data.empty())
            allocator.Deallocate(clip.m_StreamedClip.data.data());
        if (!clip.m_DenseClip.m_SampleArray.empty())
            allocator.Deallocate(clip.m_DenseClip.m_SampleArray.data());
        EXPECT_EQ(allocator.live, 0);
    }
};

// The lead frame at the lowest finite float lets any finite time find a value, even one before the
// first key. The closing frame at infinity has no keys and stops the forward walk. In {0, 0, 0, 0,
// 5} the first number is the curve index and the last the constant term.
TEST_F(ClipEncoding, OneKeyGivesLeadAndTrailingFramesBeforeTheEnd)
{
    StreamedClipBuilder builder(1, 4);
    AddFloatCurveKeys(builder, 0, Curve({Key(0, 5)}));
    ASSERT_TRUE(WriteStreamedClip(builder, clip.m_StreamedClip, allocator));
    const std::vector<Frame> frames = Frames(clip.m_StreamedClip);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].time, -3.4028235e38f);
    EXPECT_EQ(frames[0].keys, (std::vector<std::vector<float>>{{0, 0, 0, 0, 5}}));
    EXPECT_EQ(frames[1].time, 0.0f);
    EXPECT_EQ(frames[1].keys, (std::vector<std::vector<float>>{{0, 0, 0, 0, 5}}));
    EXPECT_EQ(frames[2].time, std::numeric_limits<float>::infinity());
    EXPECT_TRUE(frames[2].keys.empty());
    EXPECT_EQ(clip.m_StreamedClip.curveCount, 1u);
}

TEST_F(ClipEncoding, CurvesWithEqualKeyTimesShareFramesLowerIndexFirst)
{
    StreamedClipBuilder builder(2, 8);
    // Added higher index first: the sort puts curve 0 first in each frame.
    AddFloatCurveKeys(builder, 1, Curve({Key(0, 1), Key(1, 2)}));
    AddFloatCurveKeys(builder, 0, Curve({Key(0, 3), Key(1, 4)}));
    ASSERT_TRUE(WriteStreamedClip(builder, clip.m_StreamedClip, allocator));
    const std::vector<Frame> frames = Frames(clip.m_StreamedClip);
    ASSERT_EQ(frames.size(), 4u);
    // The fourth frame is the end marker and has no keys, so it is left out.
    for (size_t f = 0; f < 3; ++f)
    {
        ASSERT_EQ(frames[f].keys.size(), 2u) << f;
        EXPECT_EQ(frames[f].keys[0][0], 0.0f);
        EXPECT_EQ(frames[f].keys[1][0], 1.0f);
    }
    EXPECT_EQ(frames[1].time, 0.0f);
    EXPECT_EQ(frames[2].time, 1.0f);
}

// An infinite slope must become a segment with only a constant term, or infinity would enter the
// coefficients. The first stepped key, at 0.5 s, gets no frame of its own because the lead frame
// already holds its value 3; that is why there are five frames, not six.
TEST_F(ClipEncoding, SteppedSegmentsHoldTheLeftValue)
{
    StreamedClipBuilder builder(2, 8);
    const float inf = std::numeric_limits<float>::infinity();
    AddFloatCurveKeys(builder, 0, Curve({Key(0, 2, 0, inf), Key(1, 7)}));
    const float times[] = {0.5f, 1.0f, 2.0f};
    const float values[] = {3, 4, 5};
    AddSteppedCurveKeys(builder, 1, times, values, 3);
    ASSERT_TRUE(WriteStreamedClip(builder, clip.m_StreamedClip, allocator));
    const std::vector<Frame> frames = Frames(clip.m_StreamedClip);
    // Lead (both curves), 0 (curve 0's stepped segment), 1 (curve 0's end
    // and curve 1's second key), 2, end.
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames[0].keys, (std::vector<std::vector<float>>{{0, 0, 0, 0, 2}, {1, 0, 0, 0, 3}}));
    EXPECT_EQ(frames[1].keys, (std::vector<std::vector<float>>{{0, 0, 0, 0, 2}}));
    EXPECT_EQ(frames[2].keys, (std::vector<std::vector<float>>{{0, 0, 0, 0, 7}, {1, 0, 0, 0, 4}}));
    EXPECT_EQ(frames[3].time, 2.0f);

    StreamedClipCache* cache = CreateStreamedClipCache(clip, allocator);
    float out[2];
    const float expected[][3] = {{0.2f, 2, 3}, {0.7f, 2, 3}, {1.5f, 7, 4}, {9.0f, 7, 5}};
    for (const auto& e : expected)
    {
        SampleStreamedClip(clip, *cache, e[0], out);
        EXPECT_EQ(out[0], e[1]) << e[0];
        EXPECT_EQ(out[1], e[2]) << e[0];
    }
    DestroyStreamedClipCache(cache, allocator);
}

// The count is the length in frames, rounded up, plus one, and at least 2 so that there is a pair
// to interpolate. 0.51 s at 30 fps is 15.3 frames, so 16 + 1 = 17. A stop before the begin also
// gives 2, and a length too large for any store gives 0.
TEST(ClipEncodingDense, FrameCountFromLengthAndRate)
{
    const struct
    {
        float begin, stop, rate;
        int32_t frames;
    } cases[] = {
        {0, 0.5f, 30, 16}, {0, 0, 30, 2}, {0, 0.25f, 8, 3}, {0, 0.51f, 30, 17}, {1, 0.5f, 30, 2},
        {0, 3e38f, 30, 0},  // no store holds that many frames
    };
    for (const auto& c : cases)
        EXPECT_EQ(DenseClipFrameCount(c.begin, c.stop, c.rate), c.frames) << c.begin << " " << c.stop;

    // A store beyond the sample bound is refused before anything is asked.
    CountingAllocator allocator;
    DenseClip store;
    // 1e7 s at 30 fps is 3e8 frames, times three curves 9e8 samples. The refusal must leave the
    // store untouched.
    EXPECT_FALSE(CreateDenseClip(store, 3, allocator, 0, 1e7f, 30));
    EXPECT_EQ(allocator.calls, 0);
    EXPECT_EQ(store.m_FrameCount, 0);
}

TEST_F(ClipEncoding, SamplingAtInfinityStopsAtTheEndOfTheStream)
{
    // Keys at NaN inside a curve sort last and stay out of every frame a
    // finite time reaches.
    StreamedClipBuilder builder(2, 16);
    AddFloatCurveKeys(builder, 0, Curve({Key(0, 1, 1, 1), Key(std::nanf(""), 4), Key(2, 3)}));
    AddFloatCurveKeys(builder, 1, Curve({Key(0, 2), Key(1, 6, 1, 1)}));
    ASSERT_TRUE(WriteStreamedClip(builder, clip.m_StreamedClip, allocator));
    const std::vector<Frame> frames = Frames(clip.m_StreamedClip);
    EXPECT_EQ(frames.back().time, std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(frames[frames.size() - 2].time));
    StreamedClipCache* cache = CreateStreamedClipCache(clip, allocator);
    float out[2];
    // Puts the cache in mid-stream first. The second call at infinity then starts from a cache
    // already at the end, where one step more would read past the data.
    SampleStreamedClip(clip, *cache, 0.5f, out);
    SampleStreamedClip(clip, *cache, std::numeric_limits<float>::infinity(), out);
    EXPECT_LE((uint32_t)cache->position, clip.m_StreamedClip.data.size());
    SampleStreamedClip(clip, *cache, std::numeric_limits<float>::infinity(), out);
    EXPECT_LE((uint32_t)cache->position, clip.m_StreamedClip.data.size());
    DestroyStreamedClipCache(cache, allocator);
}

// The times run from -1 to 2.5 s, so both streamed curves are also compared before their first and
// after their last key. SampleClip writes the streamed values to out[0] and out[1] and the dense
// vector from out[2] on.
TEST_F(ClipEncoding, EncodedCurvesSampleLikeTheirSources)
{
    // Slopes, flat runs and a fast wiggle; the dense store takes a vector
    // and a rotation sampled at its rate.
    const AnimationCurve a = Curve({Key(0, 0, 0, 2), Key(0.4f, 1, 1, -3), Key(1.1f, -2, 0.5f, 0.5f), Key(2, 0.25f)});
    const AnimationCurve b = Curve({Key(-0.5f, 3, 0, 0), Key(0.3f, 3, 0, 0), Key(0.31f, -1, 40, -40), Key(1.5f, 2)});
    AnimationCurveVector3 v;
    v.GetArray().push_back(KeyframeVector3(0, Vector3f(1, 2, 3)));
    v.GetArray().push_back(KeyframeVector3(2, Vector3f(-1, 0, 5)));
    v.InvalidateCache();

    StreamedClipBuilder builder(2, 32);
    AddFloatCurveKeys(builder, 0, a);
    AddFloatCurveKeys(builder, 1, b);
    ASSERT_TRUE(WriteStreamedClip(builder, clip.m_StreamedClip, allocator));
    ASSERT_TRUE(CreateDenseClip(clip.m_DenseClip, 3, allocator, 0, 2, 30));
    SampleVector3Curve(clip.m_DenseClip, 0, v);
    EXPECT_EQ(clip.m_DenseClip.m_FrameCount, 61);

    StreamedClipCache* cache = CreateStreamedClipCache(clip, allocator);
    float out[5];
    for (int i = 0; i < 200; ++i)
    {
        const float t = -1.0f + 3.5f * (float)i / 199.0f;
        SampleClip(clip, t, *cache, out);
        EXPECT_NEAR(out[0], a.EvaluateWithoutCache(t), 1e-5f) << t;
        EXPECT_NEAR(out[1], b.EvaluateWithoutCache(t), 1e-5f) << t;
        // The dense store is linear between frames of a linear-in-time
        // curve only at the frames themselves: compare there.
        const float frameTime = std::round(t * 30.0f) / 30.0f;
        if (frameTime >= 0 && frameTime <= 2)
        {
            SampleDenseClip(clip.m_DenseClip, frameTime, out + 2);
            const Vector3f expected = v.EvaluateWithoutCache(frameTime);
            EXPECT_NEAR(out[2], expected.x, 1e-5f) << frameTime;
            EXPECT_NEAR(out[4], expected.z, 1e-5f) << frameTime;
        }
    }
    DestroyStreamedClipCache(cache, allocator);
}

// The cache walks forward only, so an earlier time has to start again from the beginning of the
// stream. Going from 0.5 to 0.4 s crosses back over the key at 0.45 s. The bytes are compared with
// those of a fresh cache, because a rebuilt one must give exactly the same result, not a close
// one.
TEST_F(ClipEncoding, StreamedCacheRebuildsWhenTimeMovesBack)
{
    StreamedClipBuilder builder(5, 64);
    for (uint32_t c = 0; c < 5; ++c)
        AddFloatCurveKeys(builder, c, Curve({Key(0, (float)c, 0, 1), Key(0.45f, 1, 2, 2), Key(1, (float)-c)}));
    ASSERT_TRUE(WriteStreamedClip(builder, clip.m_StreamedClip, allocator));
    StreamedClipCache* warm = CreateStreamedClipCache(clip, allocator);
    StreamedClipCache* fresh = CreateStreamedClipCache(clip, allocator);
    float back[5], again[5], clean[5];
    SampleStreamedClip(clip, *warm, 0.5f, back);
    const int32_t at = warm->position;
    SampleStreamedClip(clip, *warm, 0.5f, again);
    EXPECT_EQ(warm->position, at) << "the same time does not move the cache";
    EXPECT_EQ(std::memcmp(back, again, sizeof(back)), 0);
    SampleStreamedClip(clip, *warm, 0.4f, back);
    SampleStreamedClip(clip, *fresh, 0.4f, clean);
    EXPECT_EQ(std::memcmp(back, clean, sizeof(back)), 0);
    EXPECT_EQ(warm->position, fresh->position);
    EXPECT_LT(warm->position, at);
    // A NaN time does not leave the cache stuck ahead.
    SampleStreamedClip(clip, *warm, std::numeric_limits<float>::quiet_NaN(), back);
    SampleStreamedClip(clip, *warm, 0.4f, back);
    EXPECT_EQ(std::memcmp(back, clean, sizeof(back)), 0);
    DestroyStreamedClipCache(fresh, allocator);
    DestroyStreamedClipCache(warm, allocator);
}

// Frames lie at 1.0, 1.125 and 1.25 s with values 10, 20 and 40. 0.9375 s is frame position -0.5,
// which gives 10 - 0.5 x 10 = 5; from a whole frame before the begin the first value is held
// instead.
TEST_F(ClipEncoding, DenseSamplingExtrapolatesOnlyWithinAFrame)
{
    ASSERT_TRUE(CreateDenseClip(clip.m_DenseClip, 1, allocator, 1.0f, 1.25f, 8));
    ASSERT_EQ(clip.m_DenseClip.m_FrameCount, 3);
    float* s = clip.m_DenseClip.m_SampleArray.data();
    s[0] = 10;
    s[1] = 20;
    s[2] = 40;
    const float cases[][2] = {
        {1.0f, 10}, {1.0625f, 15}, {1.1875f, 30},
        {0.9375f, 5},  // half a frame before the begin: along frames 0 and 1
        {0.875f, 10},  // a frame before: frame 0
        {0.5f, 10},
        {1.25f, 40}, {7.0f, 40},  // at or after the end: the last frame
    };
    for (const auto& c : cases)
    {
        // -1 is no expected value, so a call that writes nothing shows up.
        float out = -1;
        SampleDenseClip(clip.m_DenseClip, c[0], &out);
        EXPECT_NEAR(out, c[1], 1e-4f) << c[0];
    }
    float out = -1;
    SampleDenseClip(clip.m_DenseClip, std::numeric_limits<float>::infinity(), &out);
    EXPECT_EQ(out, 40.0f);
}

// The constants are assigned without the allocator, so only the cache and the output have to be
// given back. With no streamed or dense curves the constants start at slot 0.
TEST(ClipSampling, ConstantsAreCopiedAfterTheOtherStores)
{
    float constants[] = {1.5f, -2.0f, 7.25f};
    Clip clip;
    clip.m_ConstantClip.data.Assign(constants, 3);
    CountingAllocator allocator;
    StreamedClipCache* cache = CreateStreamedClipCache(clip, allocator);
    float* out = CreateClipOutput(clip, allocator);
    SampleClip(clip, 0.3f, *cache, out);
    EXPECT_EQ(std::memcmp(out, constants, sizeof(constants)), 0);
    // Counted after a first sample, so the loop alone is measured. The times run 0 to 6 and start
    // over, which includes steps back in time.
    const int64_t calls = allocator.calls;
    for (int i = 0; i < 1000; ++i)
        SampleClip(clip, (float)(i % 7), *cache, out);
    EXPECT_EQ(allocator.calls, calls) << "sampling allocates nothing";
    DestroyClipOutput(out, allocator);
    DestroyStreamedClipCache(cache, allocator);
    EXPECT_EQ(allocator.live, 0);
}
} // namespace clip_encoding_tests
