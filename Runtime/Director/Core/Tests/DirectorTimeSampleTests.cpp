/*
 * Checks how a DirectorTimeSample turns frame deltas and the audio device's sample clock into
 * positions and a delta for each time source. FakeAudio's clock moves only when a test changes it,
 * and each Frame call feeds one frame into the sample through SetTimeInputs. SelectGraphTime then
 * picks the delta and position that a graph would get.
 */
#include "Runtime/Director/Core/DirectorTimeSample.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Director/Core/PlayableGraph.h"

// This file's own names: its test program compiles as one unit.
namespace DirectorTimeSampleTestsFile
{

namespace
{
    class FakeAudio final : public IAudio
    {
    public:
        uint64_t GetDSPClock() override { return clock; }
        int32_t GetOutputSampleRate() override { return rate; }
        int32_t GetDSPBufferSize() override { return buffer; }
        uint64_t clock = 100000;
        int32_t rate = 44100;
        int32_t buffer = 1024;
    };

    // The audio module slot is global. Each test installs the module it needs with SetIAudio, and
    // TearDown puts the former one back, as the slot would otherwise point at a FakeAudio that
    // dies with the fixture.
    class DirectorTimeSampleTest : public ::testing::Test
    {
    protected:
        void SetUp() override { m_Saved = GetIAudio(); }
        void TearDown() override { SetIAudio(m_Saved); }
        // The scaled delta is half the unscaled one, so a test can tell which was used. At 44100
        // Hz the default frame of 1/60 s is 735 samples.
        void Frame(float unscaled = 1.0f / 60.0f) { SetTimeInputs(sample, false, unscaled * 0.5f, unscaled, 0.5f); }

        FakeAudio audio;
        DirectorTimeSample sample;

    private:
        IAudio* m_Saved = nullptr;
    };
}

TEST_F(DirectorTimeSampleTest, WithoutAnAudioRateTheClockStaysAtZero)
{
    for (IAudio* module : {static_cast<IAudio*>(nullptr), static_cast<IAudio*>(&audio)})
    {
        SetIAudio(module);
        // A rate of 0 must not be used as a divisor: 0 samples over 0 Hz would give NaN.
        audio.rate = 0;
        sample = DirectorTimeSample{};
        for (int i = 0; i < 3; ++i)
            Frame();
        EXPECT_EQ(sample.audioDelta, 0.0f);
        EXPECT_EQ(sample.smoothedAudioPosition, 0u);
        EXPECT_EQ(sample.gameTimeAudioPosition, 0u);
        // Start values that differ from the expected zeros, so a call that writes nothing fails.
        double delta = -1;
        uint64_t position = 1;
        SelectGraphTime(sample, kGraphTimeAudioClock, delta, position);
        EXPECT_EQ(delta, 0.0);
        EXPECT_FALSE(std::isnan(delta));
        EXPECT_EQ(position, 0u);
    }
}

TEST_F(DirectorTimeSampleTest, BothPositionsFollowTheClockAndGameTimeSnapsBack)
{
    SetIAudio(&audio);
    // The clock stands still, so the drift stays 0: both positions gain
    // 735 samples a frame until game time is more than 2048 samples off.
    Frame();
    EXPECT_EQ(sample.sampleRate, 44100u);
    EXPECT_EQ(sample.bufferSize, 1024u);
    EXPECT_EQ(sample.smoothedAudioPosition, audio.clock);
    // Game time starts from 0 and gains 735, which leaves it 99265 samples short of the clock at
    // 100000.
    EXPECT_EQ(sample.gameTimeAudioPosition, audio.clock) << "735 samples is more than 2048 away from the clock";
    EXPECT_EQ(sample.audioDelta, 0.0f) << "the first update only starts the smoothed position";
    for (uint64_t frame = 1; frame <= 2; ++frame)
    {
        Frame();
        EXPECT_EQ(sample.smoothedAudioPosition, audio.clock + 735 * frame);
        EXPECT_EQ(sample.gameTimeAudioPosition, audio.clock + 735 * frame);
        EXPECT_EQ(sample.drift, 0.0);
        EXPECT_FLOAT_EQ(sample.audioDelta, 735.0f / 44100.0f);
    }
    // The third frame takes both positions to 3 * 735 = 2205 past the clock. Only the game time
    // position snaps back; the smoothed one runs on.
    Frame();
    EXPECT_EQ(sample.gameTimeAudioPosition, audio.clock) << "2205 samples off: set to the clock";
    EXPECT_EQ(sample.smoothedAudioPosition, audio.clock + 735 * 3);

    ResetAudioClock(sample);
    audio.clock = 500000;
    // After the reset this frame acts like the first one: it takes the clock as it is and adds no
    // 735.
    Frame();
    EXPECT_EQ(sample.smoothedAudioPosition, 500000u) << "a reset restarts from the clock";
    EXPECT_EQ(sample.gameTimeAudioPosition, 500000u);
}

TEST_F(DirectorTimeSampleTest, AClockAheadOfTheSmoothedPositionIsCaughtUp)
{
    SetIAudio(&audio);
    Frame();
    const uint64_t start = sample.smoothedAudioPosition;
    // The device clock moves in bursts of three frames' samples.
    for (int i = 0; i < 200; ++i)
    {
        // 67 bursts of 2205 samples make 147735, against 200 * 735 = 147000 samples of frame time,
        // so the two rates nearly agree and the correction mainly has to absorb the bursts.
        if (i % 3 == 0)
            audio.clock += 3 * 735;
        Frame();
    }
    // Converted before subtracting, because the unsigned difference would wrap when the smoothed
    // position is ahead.
    const double behind = static_cast<double>(audio.clock) - static_cast<double>(sample.smoothedAudioPosition);
    EXPECT_LT(std::fabs(behind), 2.0 * 1024) << "the drift correction keeps it near the clock";
    EXPECT_GT(sample.smoothedAudioPosition, start);
}

TEST_F(DirectorTimeSampleTest, EachTimeSourceTakesItsDelta)
{
    SetIAudio(&audio);
    Frame();
    // The first update leaves audioDelta at 0, so a second one is needed to tell the audio clock's
    // delta from the manual 0.
    Frame();
    const struct
    {
        int32_t source;
        double delta;
        uint64_t position;
    } cases[] = {
        {kGraphTimeAudioClock, sample.audioDelta, sample.smoothedAudioPosition},
        {kGraphTimeGameTime, 0.5f / 60.0f, sample.gameTimeAudioPosition},
        {kGraphTimeUnscaledGameTime, 1.0f / 60.0f, sample.gameTimeAudioPosition},
        {kGraphTimeManual, 0.0, sample.gameTimeAudioPosition},
    };
    for (const auto& c : cases)
    {
        double delta = -1;
        uint64_t position = 0;
        SelectGraphTime(sample, c.source, delta, position);
        // The exact comparison holds because halving a float loses nothing: 0.5f / 60.0f equals
        // the half of 1.0f / 60.0f that Frame passed.
        EXPECT_EQ(delta, c.delta) << c.source;
        EXPECT_EQ(position, c.position) << c.source;
    }
    EXPECT_EQ(sample.timeScale, 0.5f);

    DirectorTimeSample fixed;
    SetTimeInputs(fixed, true, 0.02f, 0.016f, 2.0f);
    EXPECT_EQ(fixed.scaledDelta, 0.02f);
    EXPECT_EQ(fixed.audioDelta, 0.0f);
    EXPECT_EQ(fixed.sampleRate, 0u) << "the fixed sample never reads the clock";
}

} // namespace DirectorTimeSampleTestsFile
