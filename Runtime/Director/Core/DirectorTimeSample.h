#pragma once

// The time a director stage evaluates its graphs with: the time manager's
// deltas and a sample position that follows the audio output clock smoothly.
// Copied by value into every evaluation job.

#include <cstdint>

struct DirectorTimeSample
{
    float timeScale = 1.0f;
    float scaledDelta = 0;
    float unscaledDelta = 0;
    float audioDelta = 0;
    uint64_t smoothedAudioPosition = 0;
    double smoothedFraction = 0;
    double drift = 0;
    uint64_t gameTimeAudioPosition = 0;
    double gameTimeFraction = 0;
    uint32_t sampleRate = 0;
    uint32_t bufferSize = 0;
    uint64_t lastAudioTick = 0;
};

// Stores the deltas and scale; the variable-rate sample (not fixed) then
// follows the audio clock.
void SetTimeInputs(DirectorTimeSample& sample, bool fixed, float scaledDelta, float unscaledDelta, float timeScale);
// Without an audio module, or one that reports no sample rate, every audio
// field is zero and AudioClock graphs get delta 0.
void UpdateAudioClock(DirectorTimeSample& sample);
// Zeroes the audio fields: the next update restarts both positions from the clock.
void ResetAudioClock(DirectorTimeSample& sample);
// The delta and sample position a graph of that time source evaluates with.
void SelectGraphTime(const DirectorTimeSample& sample, int32_t timeSource, double& delta, uint64_t& position);
