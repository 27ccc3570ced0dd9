/*
 * Streamed curves are gathered as loose keys in a builder, in any order, and WriteStreamedClip
 * then sorts and packs them into one array of 32-bit words. Dense stores go the other way round:
 * CreateDenseClip must first allocate the array and set frame count, rate and begin time, because
 * sampling reads those fields back from the store. The typed functions forward to two templates
 * that split a value into one slot per component, starting at the slot index the caller gives.
 */
#include "Runtime/Animation/kernels/ClipEncoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// For n keys each component gets n - 1 segment keys, a trailing hold and usually a leading one. A
// float curve with 3 keys yields 4 streamed keys, a quaternion curve with 3 keys yields 16.
template<class T>
void AddCurveKeys(StreamedClipBuilder& builder, uint32_t firstIndex, const AnimationCurveTpl<T>& curve)
{
    typedef CurveValueTraits<T> Traits;
    const int n = curve.GetKeyCount();
    if (n == 0)
        return;
    dynamic_array<StreamedKey>& keys = builder.GetKeys();
    // With a, b and c at zero the cubic reduces to d, so the value holds however far the time runs
    // on.
    const auto hold = [&](float time, const T& value) {
        for (int c = 0; c < Traits::kComponents; ++c)
            keys.push_back(StreamedKey{time, firstIndex + (uint32_t)c, {0, 0, 0, Traits::Get(value, c)}});
    };
    // Skipped when the first key already sits at the lead time, since two keys for one slot at one
    // time would have no defined order after sorting.
    if (curve.GetKey(0).time != kStreamedLeadTime)
        hold(kStreamedLeadTime, curve.GetKey(0).value);
    typename AnimationCurveTpl<T>::Cache cache;
    for (int i = 0; i + 1 < n; ++i)
    {
        // Stepped components come back as (0, 0, 0, left value).
        curve.CalculateCacheData(cache, i, i + 1, 0.0f);
        for (int c = 0; c < Traits::kComponents; ++c)
            keys.push_back(StreamedKey{curve.GetKey(i).time, firstIndex + (uint32_t)c,
                                       {Traits::Get(cache.a, c), Traits::Get(cache.b, c), Traits::Get(cache.c, c),
                                        Traits::Get(cache.d, c)}});
    }
    // Ends the last segment, whose cubic would otherwise run on past the final key. A curve with a
    // single key has no segments and consists of holds only.
    hold(curve.GetKey(n - 1).time, curve.GetKey(n - 1).value);
}

// Samples lie frame by frame, one row of m_CurveCount values each. With 10 slots, component 1 of a
// curve at slot 3 goes to 2 * 10 + 3 + 1 = 24 in frame 2. Each time is computed from the frame
// index, so rounding errors do not add up.
template<class T>
void SampleCurve(DenseClip& store, uint32_t firstIndex, const AnimationCurveTpl<T>& curve)
{
    typedef CurveValueTraits<T> Traits;
    float* samples = store.m_SampleArray.data();
    for (int32_t f = 0; f < store.m_FrameCount; ++f)
    {
        const T value = curve.Evaluate(store.m_BeginTime + (float)f / store.m_SampleRate);
        for (int c = 0; c < Traits::kComponents; ++c)
            samples[(uint64_t)f * store.m_CurveCount + firstIndex + (uint32_t)c] = Traits::Get(value, c);
    }
}

uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
} // namespace

StreamedClipBuilder::StreamedClipBuilder(uint32_t curveCount, uint32_t keyCapacity)
    : m_Keys(kMemTempAlloc), m_CurveCount(curveCount)
{
    m_Keys.reserve(keyCapacity);
}

void AddFloatCurveKeys(StreamedClipBuilder& builder, uint32_t curveIndex, const AnimationCurve& curve)
{
    AddCurveKeys(builder, curveIndex, curve);
}

void AddVector3CurveKeys(StreamedClipBuilder& builder, uint32_t firstCurveIndex, const AnimationCurveVector3& curve)
{
    AddCurveKeys(builder, firstCurveIndex, curve);
}

void AddQuaternionCurveKeys(StreamedClipBuilder& builder, uint32_t firstCurveIndex, const AnimationCurveQuaternion& curve)
{
    AddCurveKeys(builder, firstCurveIndex, curve);
}

// No trailing key is needed here, as the last key is itself a hold. A count of zero adds nothing.
void AddSteppedCurveKeys(StreamedClipBuilder& builder, uint32_t curveIndex, const float* times, const float* values,
                         uint32_t keyCount)
{
    for (uint32_t i = 0; i < keyCount; ++i)
        builder.GetKeys().push_back(StreamedKey{i == 0 ? kStreamedLeadTime : times[i], curveIndex, {0, 0, 0, values[i]}});
}

// Each frame is its time, its key count, then five words per key: slot index and coefficients a to
// d. The store is changed only once the allocation has succeeded, but the builder's keys stay
// sorted either way.
bool WriteStreamedClip(StreamedClipBuilder& builder, StreamedClip& store, RuntimeBaseAllocator& allocator)
{
    dynamic_array<StreamedKey>& keys = builder.GetKeys();
    // NaN times (keys inside a curve are not checked) sort last, so the
    // order stays strict.
    std::sort(keys.begin(), keys.end(), [](const StreamedKey& a, const StreamedKey& b) {
        const bool nanA = std::isnan(a.time), nanB = std::isnan(b.time);
        if (nanA || nanB)
            return nanA != nanB ? nanB : a.curve < b.curve;
        return a.time < b.time || (a.time == b.time && a.curve < b.curve);
    });
    // NaN keys share one frame of their own.
    const auto sameTime = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    // Counts runs of equal times with the same test the writing loop uses; the two must agree or
    // the array size would not match what is written.
    uint64_t frames = 0;
    for (size_t i = 0; i < keys.size(); ++i)
        if (i == 0 || !sameTime(keys[i].time, keys[i - 1].time))
            ++frames;
    // Two header words per frame, the end frame included, and five per key: 4 keys in 3 frames
    // take 2 * 4 + 20 = 28 words.
    const uint64_t wordCount = 2 * (frames + 1) + 5ull * keys.size();
    uint32_t* words = static_cast<uint32_t*>(allocator.Allocate(4 * wordCount, 4));
    if (words == nullptr)
        return false;
    std::memset(words, 0, 4 * wordCount);
    uint64_t at = 0;
    for (size_t i = 0; i < keys.size();)
    {
        size_t end = i + 1;
        while (end < keys.size() && sameTime(keys[end].time, keys[i].time))
            ++end;
        words[at++] = Bits(keys[i].time);
        words[at++] = (uint32_t)(end - i);
        for (; i < end; ++i)
        {
            words[at++] = keys[i].curve;
            std::memcpy(words + at, keys[i].coefficients, 16);
            at += 4;
        }
    }
    // The end frame has no keys, and its infinite time stops a reader at any finite time.
    words[at++] = Bits(std::numeric_limits<float>::infinity());
    words[at++] = 0;
    store.data.Assign(words, (uint32_t)wordCount);
    store.curveCount = builder.GetCurveCount();
    return true;
}

// A span of 15 becomes 15.99999994, is cut to 15 and gives 16 frames; 14.5 also gives 16. A NaN
// span fails the range test and returns 0.
int32_t DenseClipFrameCount(float beginTime, float stopTime, float sampleRate)
{
    // Rounded up in double: in float the added 0.99999994 would carry a
    // whole span such as 15 up to 16.
    double span = (double)((stopTime - beginTime) * sampleRate);
    // A range beyond any frame count the store can hold has none.
    if (!(std::fabs(span) < 1e9))
        return 0;
    if (span >= 0)
        span += 0.99999994;
    // A zero or negative span still gets two frames.
    return std::max((int32_t)span + 1, 2);
}

// Every refusal comes before the store is touched. With no curves the array stays null, yet the
// fields are set and the call succeeds.
bool CreateDenseClip(DenseClip& store, uint32_t curveCount, RuntimeBaseAllocator& allocator, float beginTime,
                     float stopTime, float sampleRate)
{
    const int32_t frames = DenseClipFrameCount(beginTime, stopTime, sampleRate);
    if (frames == 0)
        return false;
    // Multiplied in 64 bits so that a huge product cannot wrap round and slip under the limit.
    const uint64_t samples = (uint64_t)curveCount * (uint64_t)frames;
    if (samples > kMaxDenseClipSamples)
        return false;
    float* data = nullptr;
    if (samples != 0)
    {
        data = static_cast<float*>(allocator.Allocate(4 * samples, 4));
        if (data == nullptr)
            return false;
        std::memset(data, 0, 4 * samples);
    }
    store.m_FrameCount = frames;
    store.m_CurveCount = curveCount;
    store.m_SampleRate = sampleRate;
    store.m_BeginTime = beginTime;
    store.m_SampleArray.Assign(data, (uint32_t)samples);
    return true;
}

void SampleFloatCurve(DenseClip& store, uint32_t curveIndex, const AnimationCurve& curve)
{
    SampleCurve(store, curveIndex, curve);
}

void SampleVector3Curve(DenseClip& store, uint32_t firstCurveIndex, const AnimationCurveVector3& curve)
{
    SampleCurve(store, firstCurveIndex, curve);
}

void SampleQuaternionCurve(DenseClip& store, uint32_t firstCurveIndex, const AnimationCurveQuaternion& curve)
{
    SampleCurve(store, firstCurveIndex, curve);
}
