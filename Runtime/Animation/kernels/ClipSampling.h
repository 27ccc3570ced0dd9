#pragma once

// Sampling a clip's playback stores at one time into a float array: the
// streamed curves first, then the dense ones, then the constants. A small
// per-clip cache keeps the segment of every streamed curve, so forward
// playback reads each frame once; a jump back rescans from the first frame.
// Sampling allocates nothing.

#include <cstdint>

#include "Runtime/Animation/constants/ClipMuscleConstant.h"
#include "Runtime/Allocator/RuntimeBaseAllocator.h"

// The segment a streamed curve is in: value = ((a u + b) u + c) u + d with
// u = t - time.
struct StreamedCurveSegment
{
    float time, a, b, c, d;
};

struct StreamedClipCache
{
    StreamedCurveSegment* segments = nullptr;
    uint32_t curveCount = 0;
    // -infinity when fresh.
    float time = 0;
    // Word position of the first frame not applied yet.
    int32_t position = 0;
    uint32_t constantCount = 0;
};

// The clip's curve count: streamed, dense and constant together.
uint32_t GetClipSampleCount(const Clip& clip);

// The cache of a clip, segments zeroed; null when the allocator gives
// nothing.
StreamedClipCache* CreateStreamedClipCache(const Clip& clip, RuntimeBaseAllocator& allocator);
void DestroyStreamedClipCache(StreamedClipCache* cache, RuntimeBaseAllocator& allocator);
// Bytes of a cache placed inside a larger blob: the record and its segments.
uint64_t StreamedClipCacheSize(const Clip& clip);
// One zeroed float per curve of the clip.
float* CreateClipOutput(const Clip& clip, RuntimeBaseAllocator& allocator);
void DestroyClipOutput(float* output, RuntimeBaseAllocator& allocator);
void ClearClipOutput(const Clip& clip, float* output);

// Applies every frame up to time (from the first frame when time went back).
void SeekStreamedClipCache(const Clip& clip, StreamedClipCache& cache, float time);
void SampleStreamedClip(const Clip& clip, StreamedClipCache& cache, float time, float* output);

// The two frame rows around time and the fraction between them. Before the
// begin time the fraction is negative (extrapolating along frames 0 and 1
// for less than one frame); at or after the end both rows are the last.
void DenseClipFramePair(const DenseClip& dense, float time, const float*& row0, const float*& row1, float& fraction);
void SampleDenseClip(const DenseClip& dense, float time, float* output);

void SampleClip(const Clip& clip, float time, StreamedClipCache& cache, float* output);
