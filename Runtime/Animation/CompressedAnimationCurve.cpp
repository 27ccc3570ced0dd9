// Rotation curves in quantised form: key times as steps of a hundredth of a
// second, rotations as packed quaternions, slopes as 6-bit floats (four a key
// when every out-slope equals its in-slope, else eight).

#include <algorithm>
#include <cstring>

#include "Runtime/Animation/constants/ClipCurveRecords.h"

namespace compressed_animation_curve
{
// Weights are not stored in the compressed form; each decoded key gets this value on every
// component.
inline constexpr float kSlopeWeight = 1.0f / 3.0f;
inline constexpr int32_t kSlopeBits = 6;

// Truncated to whole hundredths; a time out of range (or not a number)
// saturates instead of wrapping.
uint32_t QuantiseTime(float time, float origin)
{
    const float hundredths = (time - origin) * 100.0f;
    if (!(hundredths > 0.0f))
        return 0;
    // Converting a float of 2^32 or more to uint32_t is undefined in C++, so the limit is tested
    // before the cast.
    if (hundredths >= 4294967296.0f)
        return 0xFFFFFFFFu;
    // The cast drops the fraction: 0.129 s from origin 0 is stored as 12 and decodes to about 0.12
    // s.
    return (uint32_t)hundredths;
}

Quaternionf ToQuaternion(const float* c)
{
    return Quaternionf(c[0], c[1], c[2], c[3]);
}

bool SlopesAreEqual(const KeyframeQuaternion& key)
{
    // A bitwise comparison: 0.0 and -0.0 count as different, which costs space but loses nothing,
    // while identical NaN patterns count as equal.
    return std::memcmp(&key.inSlope, &key.outSlope, sizeof(Quaternionf)) == 0;
}
} // namespace compressed_animation_curve

void CompressedAnimationCurve::CompressQuaternionCurve(const QuaternionCurve& source)
{
    using namespace compressed_animation_curve;
    const AnimationCurveQuaternion::KeyframeContainer& keys = source.curve.GetArray();
    const uint32_t n = (uint32_t)keys.size();

    float origin = 0.0f;
    // The origin is 0 or the earliest negative time, so a negative key is not clamped to 0 by
    // QuantiseTime.
    for (const KeyframeQuaternion& key : keys)
        origin = std::min(origin, key.time);
    dynamic_array<uint32_t> steps(n, kMemTempAlloc);
    uint32_t previous = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        const uint32_t quantised = QuantiseTime(keys[i].time, origin);
        // Differences are taken between quantised times, not raw ones, so truncation errors do not
        // add up along the curve. Keys at 0, 0.5 and 1.25 s quantise to 0, 50 and 125 and are
        // stored as 0, 50 and 75.
        steps[i] = quantised - previous;
        previous = quantised;
    }
    m_Times.Pack(steps.data(), n);

    dynamic_array<float> values(uint64_t(n) * 4, kMemTempAlloc);
    bool equalSlopes = true;
    for (uint32_t i = 0; i < n; ++i)
    {
        std::memcpy(&values[uint64_t(i) * 4], &keys[i].value, sizeof(Quaternionf));
        equalSlopes = equalSlopes && SlopesAreEqual(keys[i]);
    }
    m_Values.Pack(values.data(), n);

    // One key with differing slopes switches the whole curve to eight floats a key; the decoder
    // tells the layouts apart by this count alone.
    const uint32_t slopeCount = equalSlopes ? n * 4 : n * 8;
    dynamic_array<float> slopes(slopeCount, kMemTempAlloc);
    for (uint32_t i = 0; i < n; ++i)
    {
        std::memcpy(&slopes[uint64_t(i) * 4], &keys[i].inSlope, sizeof(Quaternionf));
        // All in-slopes come first, then all out-slopes. With 3 keys the in-slopes fill floats 0
        // to 11, and key 1's out-slope starts at (3 + 1) * 4 = 16.
        if (!equalSlopes)
            std::memcpy(&slopes[uint64_t(n + i) * 4], &keys[i].outSlope, sizeof(Quaternionf));
    }
    m_Slopes.Pack(slopes.data(), 1, 4, slopeCount, kSlopeBits, false);

    m_PreInfinity = source.curve.m_PreInfinity;
    m_PostInfinity = source.curve.m_PostInfinity;
    m_Path = source.path;
}

bool CompressedAnimationCurve::DecompressQuaternionCurve(QuaternionCurve& destination) const
{
    using namespace compressed_animation_curve;
    AnimationCurveQuaternion::KeyframeContainer& keys = destination.curve.GetArray();
    keys.clear();
    destination.path = m_Path;
    destination.curve.m_PreInfinity = m_PreInfinity;
    destination.curve.m_PostInfinity = m_PostInfinity;
    destination.curve.InvalidateCache();

    // Stored counts are outside data: the rotations hold 4 bytes a key, so
    // they bound the key count by the bytes that came with it.
    const uint32_t n = m_Times.m_NumItems;
    // Checked before any unpacking, because the buffers below are sized from these counts. An
    // entirely empty curve still succeeds; on failure the destination has its path and infinity
    // modes but no keys.
    if (m_Values.m_NumItems != n || !m_Values.IsSound() || !m_Times.IsSound() || !m_Slopes.IsSound())
        return n == 0 && m_Values.m_NumItems == 0 && m_Slopes.m_NumItems == 0;
    const uint32_t slopeCount = m_Slopes.m_NumItems;
    // The products are 64-bit so that a huge count cannot wrap into a match: 2^30 keys times 4
    // would be 0 in 32 bits.
    if (slopeCount != uint64_t(n) * 4 && slopeCount != uint64_t(n) * 8)
        return false;
    if (n == 0)
        return true;

    dynamic_array<uint32_t> steps(n, kMemTempAlloc);
    m_Times.Unpack(steps.data());
    dynamic_array<float> values(uint64_t(n) * 4, kMemTempAlloc);
    m_Values.Unpack(values.data());
    dynamic_array<float> slopes(slopeCount, kMemTempAlloc);
    m_Slopes.Unpack(slopes.data(), 1, 4);

    // The keys start uninitialized, so the loop has to write each field of a key.
    keys.resize_uninitialized(n);
    const bool separateOut = slopeCount == uint64_t(n) * 8;
    uint32_t sum = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        KeyframeQuaternion& key = keys[i];
        // The running sum undoes the differences: steps 0, 50 and 75 give 0, 50 and 125, hence 0,
        // 0.5 and 1.25 s.
        sum += steps[i];
        key.time = (float)sum * 0.01f;
        key.value = ToQuaternion(&values[uint64_t(i) * 4]);
        key.inSlope = ToQuaternion(&slopes[uint64_t(i) * 4]);
        // With four slopes a key, the in-slope is read again as the out-slope.
        key.outSlope = ToQuaternion(&slopes[uint64_t(separateOut ? n + i : i) * 4]);
        key.weightedMode = kNotWeighted;
        key.inWeight = Quaternionf(kSlopeWeight, kSlopeWeight, kSlopeWeight, kSlopeWeight);
        key.outWeight = key.inWeight;
    }
    return true;
}
