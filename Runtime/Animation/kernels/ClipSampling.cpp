/*
 * Evaluates a clip at one time into a flat float array: streamed slots first, then dense, then
 * constants. Streamed slots depend on a cache holding the current cubic of each slot and the read
 * position in the word stream, so playing forward reads only the newly reached frames while going
 * back replays from the start. Dense slots blend two neighbouring rows. The cache and the output
 * are sized from the clip's counts, so they must be used with the clip they were created for.
 */
#include "Runtime/Animation/kernels/ClipSampling.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace
{
float FloatAt(const uint32_t* words, uint64_t at)
{
    float f;
    std::memcpy(&f, words + at, 4);
    return f;
}

// A segment with c = 2, d = 1 and time 1 gives 0.5 * 2 + 1 = 2 at time 1.5. A zeroed segment gives
// 0 at any finite time.
float Evaluate(const StreamedCurveSegment& s, float time)
{
    const float u = time - s.time;
    return ((s.a * u + s.b) * u + s.c) * u + s.d;
}
} // namespace

uint32_t GetClipSampleCount(const Clip& clip)
{
    return clip.m_StreamedClip.curveCount + clip.m_DenseClip.m_CurveCount + clip.m_ConstantClip.data.size();
}

uint64_t StreamedClipCacheSize(const Clip& clip)
{
    return sizeof(StreamedClipCache) + sizeof(StreamedCurveSegment) * (uint64_t)clip.m_StreamedClip.curveCount;
}

// Starting at minus infinity makes the first seek to a finite time a forward one. The segments are
// zeroed so that a slot no key has reached reads as 0. If the second allocation fails the first is
// given back.
StreamedClipCache* CreateStreamedClipCache(const Clip& clip, RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(StreamedClipCache), alignof(StreamedClipCache));
    if (memory == nullptr)
        return nullptr;
    StreamedClipCache* cache = new (memory) StreamedClipCache();
    cache->curveCount = clip.m_StreamedClip.curveCount;
    cache->time = -std::numeric_limits<float>::infinity();
    cache->constantCount = clip.m_ConstantClip.data.size();
    if (cache->curveCount != 0)
    {
        const uint64_t bytes = sizeof(StreamedCurveSegment) * (uint64_t)cache->curveCount;
        cache->segments = static_cast<StreamedCurveSegment*>(allocator.Allocate(bytes, 4));
        if (cache->segments == nullptr)
        {
            allocator.Deallocate(cache);
            return nullptr;
        }
        std::memset(cache->segments, 0, bytes);
    }
    return cache;
}

// The segments go first, since the pointer to them lives in the cache block.
void DestroyStreamedClipCache(StreamedClipCache* cache, RuntimeBaseAllocator& allocator)
{
    if (cache == nullptr)
        return;
    if (cache->segments != nullptr)
        allocator.Deallocate(cache->segments);
    allocator.Deallocate(cache);
}

// An empty clip still gets one float, so a null result means only that the allocation failed.
float* CreateClipOutput(const Clip& clip, RuntimeBaseAllocator& allocator)
{
    const uint32_t n = GetClipSampleCount(clip);
    float* output = static_cast<float*>(allocator.Allocate(4ull * (n == 0 ? 1 : n), 4));
    if (output != nullptr)
        ClearClipOutput(clip, output);
    return output;
}

void DestroyClipOutput(float* output, RuntimeBaseAllocator& allocator)
{
    if (output != nullptr)
        allocator.Deallocate(output);
}

void ClearClipOutput(const Clip& clip, float* output)
{
    const uint32_t n = GetClipSampleCount(clip);
    if (n != 0)
        std::memset(output, 0, 4ull * n);
}

// Applies each frame whose time is at or before the requested one. With frames at 0, 1 and 2, a
// seek to 1.5 applies the first two, a further one to 1.7 reads nothing new, and one to 0.5 clears
// the segments and starts over.
void SeekStreamedClipCache(const Clip& clip, StreamedClipCache& cache, float time)
{
    if (time == cache.time)
        return;
    // A cache left at a NaN time restarts too.
    if (!(time >= cache.time))
    {
        cache.time = -std::numeric_limits<float>::infinity();
        cache.position = 0;
        if (cache.curveCount != 0)
            std::memset(cache.segments, 0, sizeof(StreamedCurveSegment) * cache.curveCount);
    }
    const uint32_t* words = clip.m_StreamedClip.data.data();
    const uint64_t size = clip.m_StreamedClip.data.size();
    uint64_t at = (uint64_t)cache.position;
    // The stream ends with a frame at +infinity (the clip reader refuses
    // streams without it); a time of +infinity reaches even that one, so the
    // walk also stops at the end of the words.
    if (words != nullptr)
        while (at + 2 <= size && time >= FloatAt(words, at))
        {
            const float frameTime = FloatAt(words, at);
            const uint32_t keys = words[at + 1];
            at += 2;
            for (uint32_t k = 0; k < keys; ++k, at += 5)
            {
                // A later key overwrites the slot's earlier one, so after the walk each slot holds
                // its latest segment.
                StreamedCurveSegment& s = cache.segments[words[at]];
                s.time = frameTime;
                // Fills a, b, c and d in one copy, which relies on their lying next to each other
                // in that order.
                std::memcpy(&s.a, words + at + 1, 16);
            }
        }
    cache.time = time;
    // The position rests on the first frame not yet reached, where the next forward seek resumes.
    cache.position = (int32_t)at;
}

void SampleStreamedClip(const Clip& clip, StreamedClipCache& cache, float time, float* output)
{
    SeekStreamedClipCache(clip, cache, time);
    const uint32_t n = cache.curveCount;
    uint32_t k = 0;
    // Four at a time, the rest one by one; the same formula either way.
    for (; k + 4 <= n; k += 4)
    {
        output[k] = Evaluate(cache.segments[k], time);
        output[k + 1] = Evaluate(cache.segments[k + 1], time);
        output[k + 2] = Evaluate(cache.segments[k + 2], time);
        output[k + 3] = Evaluate(cache.segments[k + 3], time);
    }
    for (; k < n; ++k)
        output[k] = Evaluate(cache.segments[k], time);
}

// At rate 30 from time 0, time 0.55 gives s = 16.5: rows 16 and 17 with fraction 0.5. In a store
// of 31 frames, time 2 gives index 60 and both rows clamp to 30, so the last frame holds.
void DenseClipFramePair(const DenseClip& dense, float time, const float*& row0, const float*& row1, float& fraction)
{
    const float s = (time - dense.m_BeginTime) * dense.m_SampleRate;
    const float whole = std::trunc(s);
    fraction = s - whole;
    // Times beyond the int range land on the last frame (or the first).
    int64_t i;
    // Written as a negated test so that NaN also lands here, and with it on the last frame.
    if (!(whole < 2147483647.0f))
        i = std::numeric_limits<int32_t>::max();
    else if (!(whole > -2147483648.0f))
        i = std::numeric_limits<int32_t>::min();
    else
        i = (int64_t)whole;
    const int64_t last = dense.m_FrameCount - 1;
    const int64_t f0 = i < 0 ? 0 : (i > last ? last : i);
    // At the saturated index the second row is row 0, which does not show: floats that large have
    // no fractional part, and NaN or infinite fractions are zeroed below.
    const int64_t f1 = (i < 0 || i == std::numeric_limits<int32_t>::max()) ? 0 : (i + 1 < last ? i + 1 : last);
    const float* samples = dense.m_SampleArray.data();
    row0 = samples + f0 * dense.m_CurveCount;
    row1 = samples + f1 * dense.m_CurveCount;
    if (!std::isfinite(fraction))
        fraction = 0;
}

// An empty store returns before any row pointer is formed and leaves its output slots as they
// were.
void SampleDenseClip(const DenseClip& dense, float time, float* output)
{
    if (dense.m_CurveCount == 0 || dense.m_FrameCount <= 0)
        return;
    const float* row0;
    const float* row1;
    float f;
    DenseClipFramePair(dense, time, row0, row1, f);
    for (uint32_t k = 0; k < dense.m_CurveCount; ++k)
        output[k] = row0[k] + f * (row1[k] - row0[k]);
}

// With 4 streamed, 3 dense and 2 constant slots, the parts start at output 0, 4 and 7. The output
// must have room for GetClipSampleCount values.
void SampleClip(const Clip& clip, float time, StreamedClipCache& cache, float* output)
{
    SampleStreamedClip(clip, cache, time, output);
    float* dense = output + clip.m_StreamedClip.curveCount;
    SampleDenseClip(clip.m_DenseClip, time, dense);
    const uint32_t constants = clip.m_ConstantClip.data.size();
    if (constants != 0)
        std::memcpy(dense + clip.m_DenseClip.m_CurveCount, clip.m_ConstantClip.data.data(), 4ull * constants);
}
