#pragma once

// Writing a clip's playback stores. Streamed curves become keyed cubics
// packed into time-ordered frames; dense curves are sampled at every frame of
// the clip's rate. The clip builder chooses which curve goes where and hands
// each over with the index of its first value slot.

#include <cstdint>

#include "Runtime/Animation/constants/ClipMuscleConstant.h"
#include "Runtime/Allocator/RuntimeBaseAllocator.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Utilities/DynamicArray.h"

// The lowest finite float: the time of the key that holds a curve's first
// value before its first key.
inline constexpr float kStreamedLeadTime = -3.4028235e38f;

// One segment of one value slot from its time on: value = ((a u + b) u + c) u + d
// with u = t - time.
struct StreamedKey
{
    float time;
    uint32_t curve;
    float coefficients[4];
};

class StreamedClipBuilder
{
public:
    // keyCapacity only sizes the reservation.
    StreamedClipBuilder(uint32_t curveCount, uint32_t keyCapacity);

    uint32_t GetCurveCount() const { return m_CurveCount; }
    dynamic_array<StreamedKey>& GetKeys() { return m_Keys; }
    const dynamic_array<StreamedKey>& GetKeys() const { return m_Keys; }

private:
    dynamic_array<StreamedKey> m_Keys;
    uint32_t m_CurveCount;
};

// The keys of one curve of 1, 3 or 4 slots: a leading key holding the first
// value, one key per segment, a trailing key holding the last value. A
// stepped segment (infinite out or in slope) holds its left value.
void AddFloatCurveKeys(StreamedClipBuilder& builder, uint32_t curveIndex, const AnimationCurve& curve);
void AddVector3CurveKeys(StreamedClipBuilder& builder, uint32_t firstCurveIndex, const AnimationCurveVector3& curve);
void AddQuaternionCurveKeys(StreamedClipBuilder& builder, uint32_t firstCurveIndex, const AnimationCurveQuaternion& curve);
// A curve holding each value until the next key; the first holds from the
// lead time whatever its own time.
void AddSteppedCurveKeys(StreamedClipBuilder& builder, uint32_t curveIndex, const float* times, const float* values,
                         uint32_t keyCount);

// Sorts the keys by time, then curve, and writes the frames and the end
// frame into one array of the allocator. False when it gives nothing.
bool WriteStreamedClip(StreamedClipBuilder& builder, StreamedClip& store, RuntimeBaseAllocator& allocator);

// The most samples a dense store holds (256 MB). The store spans the whole
// clip, so one short dense curve beside a streamed curve of a damaged clip
// reaching far in time would otherwise ask for gigabytes.
inline constexpr uint64_t kMaxDenseClipSamples = 1ull << 26;

// Frames over [begin, stop] at the rate, at least 2, samples zeroed. False
// when the range makes no frame count, the store would hold more than
// kMaxDenseClipSamples, or the allocator gives nothing.
bool CreateDenseClip(DenseClip& store, uint32_t curveCount, RuntimeBaseAllocator& allocator, float beginTime,
                     float stopTime, float sampleRate);
// Frames of a dense store over [begin, stop] at the rate; 0 when the range
// has none.
int32_t DenseClipFrameCount(float beginTime, float stopTime, float sampleRate);
// Evaluates the curve (with its wrap modes) at every frame into its slots.
void SampleFloatCurve(DenseClip& store, uint32_t curveIndex, const AnimationCurve& curve);
void SampleVector3Curve(DenseClip& store, uint32_t firstCurveIndex, const AnimationCurveVector3& curve);
void SampleQuaternionCurve(DenseClip& store, uint32_t firstCurveIndex, const AnimationCurveQuaternion& curve);
