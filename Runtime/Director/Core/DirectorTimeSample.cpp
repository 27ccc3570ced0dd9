/*
 * Keeps two running sample positions beside the frame deltas and lets a graph choose which one it
 * is evaluated with. SetTimeInputs stores the deltas first, because UpdateAudioClock turns the
 * unscaled delta into samples. One position counts game time and jumps to the audio clock when it
 * strays too far; the other is steered gently towards the clock and yields the audio delta.
 * SelectGraphTime only reads the result, so it has to come after the update.
 */
#include "Runtime/Director/Core/DirectorTimeSample.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Director/Core/PlayableGraph.h"

namespace
{
    // Whole samples go to the position, the rest to the fraction, which
    // carries into the position once it passes 1.
    void AdvancePosition(uint64_t& position, double& fraction, double samples)
    {
        // With floor a negative step works too: -0.25 takes 1 off the position and adds 0.75 to
        // the fraction. The cast goes through int64_t because converting a negative double
        // straight to an unsigned type is undefined.
        const double whole = std::floor(samples);
        position += static_cast<uint64_t>(static_cast<int64_t>(whole));
        fraction += samples - whole;
        if (fraction > 1.0)
        {
            position += 1;
            fraction -= 1.0;
        }
    }
}

void SetTimeInputs(DirectorTimeSample& sample, bool fixed, float scaledDelta, float unscaledDelta, float timeScale)
{
    sample.timeScale = timeScale;
    sample.scaledDelta = scaledDelta;
    sample.unscaledDelta = unscaledDelta;
    if (!fixed)
        UpdateAudioClock(sample);
}

void ResetAudioClock(DirectorTimeSample& sample)
{
    sample.audioDelta = 0;
    sample.smoothedAudioPosition = 0;
    sample.smoothedFraction = 0;
    sample.drift = 0;
    sample.gameTimeAudioPosition = 0;
    sample.gameTimeFraction = 0;
    sample.sampleRate = 0;
    sample.bufferSize = 0;
    sample.lastAudioTick = 0;
}

void UpdateAudioClock(DirectorTimeSample& sample)
{
    IAudio* audio = GetIAudio();
    if (audio == nullptr)
    {
        ResetAudioClock(sample);
        return;
    }
    // The module answers signed figures; a negative one is as unknown as 0.
    if (sample.sampleRate == 0)
        sample.sampleRate = static_cast<uint32_t>(std::max(audio->GetOutputSampleRate(), 0));
    if (sample.bufferSize == 0)
        sample.bufferSize = static_cast<uint32_t>(std::max(audio->GetDSPBufferSize(), 0));
    // A module without a rate has no clock to follow (and the delta below
    // would divide by 0).
    if (sample.sampleRate == 0)
    {
        ResetAudioClock(sample);
        return;
    }
    const uint64_t tick = audio->GetDSPClock();
    if (sample.lastAudioTick == 0)
        sample.lastAudioTick = tick;

    double samples = static_cast<double>(sample.sampleRate) * static_cast<double>(sample.unscaledDelta);
    AdvancePosition(sample.gameTimeAudioPosition, sample.gameTimeFraction, samples);
    // Read as signed, the difference tells ahead from behind. With a buffer of 1024, up to 2048
    // samples either way are tolerated before the position jumps to the clock.
    const int64_t offClock = static_cast<int64_t>(tick - sample.gameTimeAudioPosition);
    if (static_cast<uint64_t>(offClock < 0 ? -offClock : offClock) > 2ull * sample.bufferSize)
    {
        sample.gameTimeAudioPosition = tick;
        sample.gameTimeFraction = 0;
    }

    if (sample.smoothedAudioPosition == 0)
    {
        sample.smoothedAudioPosition = tick;
        sample.smoothedFraction = 0;
        sample.drift = 0;
        samples = 0;
    }
    // Drift is measured only when the clock has moved since the last update, and half of the old
    // value is kept to damp jumps. It is negative while the smoothed position is ahead.
    if (tick != sample.lastAudioTick)
        sample.drift = 0.5 * sample.drift + 0.5 * static_cast<int32_t>(static_cast<uint32_t>(tick - sample.smoothedAudioPosition));
    // At 48000 Hz, a buffer of 1024 and a delta of 0.02, a drift of 600 exceeds 512 and adds 600 *
    // 0.02 * 0.5 = 6 samples to the regular 960.
    const double correction =
        std::fabs(sample.drift) > static_cast<double>(sample.bufferSize / 2) ? sample.drift * sample.unscaledDelta * 0.5 : 0.0;
    // The clamp keeps the smoothed position from running backwards when a negative correction
    // outweighs the step.
    const double advance = samples + correction > 0.0 ? samples + correction : 0.0;
    AdvancePosition(sample.smoothedAudioPosition, sample.smoothedFraction, advance);
    sample.audioDelta = static_cast<float>(advance / sample.sampleRate);
    sample.lastAudioTick = tick;
}

void SelectGraphTime(const DirectorTimeSample& sample, int32_t timeSource, double& delta, uint64_t& position)
{
    position = sample.gameTimeAudioPosition;
    switch (timeSource)
    {
        case kGraphTimeAudioClock:
            delta = sample.audioDelta;
            position = sample.smoothedAudioPosition;
            break;
        case kGraphTimeGameTime:
            delta = sample.scaledDelta;
            break;
        case kGraphTimeUnscaledGameTime:
            delta = sample.unscaledDelta;
            break;
        default:
            delta = 0;
            break;
    }
}
