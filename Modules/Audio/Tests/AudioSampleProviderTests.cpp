/*
 * Queues known sample values into providers and checks which frames come out, which events fire
 * and how many frames remain. Many expected numbers rest on spans of 64 frames: a starved provider
 * answers with a silent lead-in and then a fade-in, and a fade-out precedes a flush or a queue
 * running dry. Counts passed to a consume are samples, while its answer and the queue's counts are
 * frames, so channels matter in the arithmetic. The later tests run a provider across two threads
 * and through a channel of the sound kit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Audio/Tests/AudioTestLog.h"
#include "Modules/Audio/Tests/SoundKitTest.h"

namespace
{
// A provider that the test owns for its lifetime.
struct ScopedProvider
{
    // Create registers the provider under an id, and Acquire turns that id into a counted
    // reference. Both are given back in the destructor.
    ScopedProvider(uint16_t channels, uint32_t rate) : id(AudioSampleProvider::Create(channels, rate))
    {
        AudioSampleProvider::Acquire(id, ref);
    }
    ~ScopedProvider()
    {
        ref.Reset();
        AudioSampleProvider::Release(id);
    }
    AudioSampleProvider* operator->() const { return ref.Get(); }

    uint32_t id;
    AudioSampleProviderRef ref;
};

struct EventLog
{
    std::vector<uint32_t> frames;
    // Has the shape of the native handler: the first argument is the pointer given at
    // registration, here the log, and the unnamed one is ignored.
    static void Record(void* self, uint32_t, uint32_t count) { static_cast<EventLog*>(self)->frames.push_back(count); }
};

std::vector<float> Constant(size_t samples, float value) { return std::vector<float>(samples, value); }

// Consumes once at speed 1 so that the provider is no longer starved (the
// lead-in and the fade-in are behind it).
void SettleIn(ScopedProvider& provider, uint32_t frames)
{
    // The 64 lead-in frames count towards the answer but are not taken from the queue, so settling
    // in with 200 frames reads 136. The queue must hold enough beyond that not to run dry.
    std::vector<float> out(size_t(frames) * provider->GetChannelCount());
    ASSERT_EQ(provider->ConsumeSampleFrames(out.data(), uint32_t(out.size())), frames);
}
}

TEST(AudioSampleProvider, IdsStartAtOneAndNeverTakeZero)
{
    // The setter stores the last id handed out, so 0 makes the next one 1.
    AudioSampleProvider::SetLastIdForTests(0);
    const uint32_t first = AudioSampleProvider::Create(1, 100);
    EXPECT_EQ(first, 1u);
    EXPECT_TRUE(AudioSampleProvider::Release(first));
    EXPECT_FALSE(AudioSampleProvider::Release(first));
    // The next id is 0xFFFFFFFF. The increment after it wraps to 0, which is skipped, and 1 is
    // free again because the first provider was released above.
    AudioSampleProvider::SetLastIdForTests(0xFFFFFFFEu);
    const uint32_t last = AudioSampleProvider::Create(1, 100);
    const uint32_t wrapped = AudioSampleProvider::Create(1, 100);
    EXPECT_EQ(last, 0xFFFFFFFFu);
    EXPECT_EQ(wrapped, 1u) << "the counter skips 0";

    AudioSampleProviderRef ref;
    EXPECT_FALSE(AudioSampleProvider::Acquire(0xABCDEFu, ref));
    EXPECT_FALSE(ref);
    EXPECT_TRUE(AudioSampleProvider::Release(last));
    EXPECT_TRUE(AudioSampleProvider::Release(wrapped));
    // Moves the counter away from the ids used here before other tests create providers.
    AudioSampleProvider::SetLastIdForTests(1000);
}

TEST(AudioSampleProvider, AReferenceOutlivesTheRegistry)
{
    const uint32_t id = AudioSampleProvider::Create(2, 100);
    AudioSampleProviderRef ref;
    ASSERT_TRUE(AudioSampleProvider::Acquire(id, ref));
    // Release removes the id from the registry, so a new Acquire fails, but the object lives on as
    // long as ref holds it.
    EXPECT_TRUE(AudioSampleProvider::Release(id));
    AudioSampleProviderRef other;
    EXPECT_FALSE(AudioSampleProvider::Acquire(id, other));
    // Still usable through the reference that was handed out.
    const std::vector<float> samples = Constant(20, 0.5f);
    // 20 samples in two channels are 10 frames.
    EXPECT_EQ(ref->QueueSampleFrames(samples.data(), 10), 10u);
    EXPECT_EQ(ref->GetAvailableSampleFrameCount(), 10u);
}

TEST(AudioSampleProvider, AnOverflowQueuesWhatFitsAndWarnsOnceUntilTheQueueDrains)
{
    AudioTestLog log;
    ScopedProvider provider(2, 100); // one second: 100 frames
    EventLog overflow;
    provider->SetSampleFramesOverflowNativeHandler(&EventLog::Record, &overflow);

    const std::vector<float> second = Constant(150 * 2, 0.25f);
    // Of 150 frames 100 fit and 50 are dropped; the full queue then drops the next 10 entirely.
    // The handler hears of both overflows, the warning log just of the first.
    EXPECT_EQ(provider->QueueSampleFrames(second.data(), 150), 100u);
    EXPECT_EQ(provider->QueueSampleFrames(second.data(), 10), 0u);
    EXPECT_EQ(overflow.frames, (std::vector<uint32_t>{50, 10}));
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_EQ(log.warnings[0], "AudioSampleProvider buffer overflow. 50 sample frames discarded.");

    // Drained, the next overflow is reported again.
    std::vector<float> out(200 * 2);
    // Room for 200 frames covers the 64 of lead-in and the 100 queued, so the queue is emptied and
    // the warning can be given again.
    provider->ConsumeSampleFrames(out.data(), uint32_t(out.size()));
    EXPECT_EQ(provider->GetAvailableSampleFrameCount(), 0u);
    EXPECT_EQ(provider->QueueSampleFrames(second.data(), 130), 100u);
    ASSERT_EQ(log.warnings.size(), 2u);
    EXPECT_EQ(log.warnings[1], "AudioSampleProvider buffer overflow. 30 sample frames discarded.");

    // Null data or a count of zero queues nothing and answers 0.
    EXPECT_EQ(provider->QueueSampleFrames(nullptr, 10), 0u);
    EXPECT_EQ(provider->QueueSampleFrames(second.data(), 0), 0u);
}

TEST(AudioSampleProvider, TheAvailableEventFiresWhenTheFreeCountCrossesTheThreshold)
{
    // One second at this rate gives a capacity of 2000 frames, from which the free counts below
    // are taken.
    ScopedProvider provider(1, 2000);
    EventLog available;
    provider->SetSampleFramesAvailableNativeHandler(&EventLog::Record, &available);
    provider->SetFreeSampleFrameCountLowThreshold(1000);
    const std::vector<float> block = Constant(500, 0.1f);

    provider->QueueSampleFrames(block.data(), 500); // free 2000 -> 1500
    EXPECT_TRUE(available.frames.empty());
    provider->QueueSampleFrames(block.data(), 500); // 1500 -> 1000: crossed
    EXPECT_EQ(available.frames, (std::vector<uint32_t>{1000}));
    // Free space goes on to 900 and 800, but the threshold was already crossed, so no second event
    // follows.
    provider->QueueSampleFrames(block.data(), 100); // still below, same threshold
    provider->QueueSampleFrames(block.data(), 100);
    EXPECT_EQ(available.frames.size(), 1u);

    // A raised threshold fires on the next write while still below it.
    provider->SetFreeSampleFrameCountLowThreshold(1200);
    provider->QueueSampleFrames(block.data(), 10);
    ASSERT_EQ(available.frames.size(), 2u);
    // The event carries the frames waiting, not the free ones: 500 + 500 + 100 + 100 + 10 = 1210
    // are queued while 790 are free.
    EXPECT_EQ(available.frames[1], 1210u);
    provider->QueueSampleFrames(block.data(), 10);
    EXPECT_EQ(available.frames.size(), 2u);

    // Frames to be skipped are not offered; once the consumer is no longer
    // starved its fade-out reserve is held back too.
    provider->SetFreeSampleFrameCountLowThreshold(0);
    std::vector<float> out(1220);
    // Reads 136 of the 1220 queued frames, leaving 1084 that the flush then marks for skipping. Of
    // the 100 queued afterwards 64 are held back, so the event offers 36.
    provider->ConsumeSampleFrames(out.data(), 200); // not dry: no longer starved
    provider->Flush();
    provider->SetFreeSampleFrameCountLowThreshold(1990);
    provider->QueueSampleFrames(block.data(), 100);
    ASSERT_EQ(available.frames.size(), 3u);
    EXPECT_EQ(available.frames[2], 100u - 64u);
}

TEST(AudioSampleProvider, AnEmptyProviderGivesSilenceWithPaddingAndNothingWithout)
{
    ScopedProvider provider(2, 100);
    // 7 is a value the provider would not write here, so finding it again proves that the buffer
    // was left untouched.
    std::vector<float> out(40, 7.0f);
    EXPECT_EQ(provider->ConsumeSampleFrames(out.data(), 40), 0u);
    EXPECT_EQ(out[0], 7.0f);
    provider->SetEnableSilencePadding(true);
    // 40 samples in two channels make 20 frames, answered in full as silence.
    EXPECT_EQ(provider->ConsumeSampleFrames(out.data(), 40), 20u);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
    EXPECT_EQ(provider->ConsumeSampleFrames(out.data(), 1), 0u) << "less than one frame";
}

TEST(AudioSampleProvider, DataAfterAnUnderrunFollowsALeadInAndFadesIn)
{
    ScopedProvider provider(1, 1000);
    const std::vector<float> ones = Constant(200, 1.0f);
    provider->QueueSampleFrames(ones.data(), 200);
    std::vector<float> out(300, 7.0f);
    // 64 frames of lead-in, the 200 frames read (faded in, and faded out
    // before the ring runs dry); without padding the answer stops there.
    ASSERT_EQ(provider->ConsumeSampleFrames(out.data(), 300), 264u);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(out[i], 0.0f) << i;
    // The fade-in starts at gain 0 on the first frame read and reaches one half after 32 of its 64
    // frames.
    EXPECT_EQ(out[64], 0.0f);
    EXPECT_NEAR(out[64 + 32], 0.5f, 1e-5f);
    for (int i = 64 + 1; i < 64 + 64; ++i)
        EXPECT_LT(out[i - 1], out[i]) << "rising at " << i;
    // Full level lasts from frame 128 up to 200; the last 64 of the 264 frames are the fade-out.
    for (int i = 128; i < 264 - 64; ++i)
        ASSERT_EQ(out[i], 1.0f) << i;
    EXPECT_LT(out[263], 0.05f);
    EXPECT_EQ(out[264], 7.0f) << "nothing past the answer is touched";

    // After the underrun the next data fades in again behind a lead-in.
    provider->QueueSampleFrames(ones.data(), 200);
    // 64 frames of lead-in and 86 read leave 114 in the queue, so this answer ends at full level.
    ASSERT_EQ(provider->ConsumeSampleFrames(out.data(), 150), 150u);
    EXPECT_EQ(out[63], 0.0f);
    EXPECT_EQ(out[64], 0.0f);
    EXPECT_LT(out[100], 1.0f);
    EXPECT_EQ(out[128], 1.0f);
    EXPECT_EQ(out[149], 1.0f) << "data remains: no fade-out";
}

TEST(AudioSampleProvider, FlushDropsWhatWasQueuedBeforeItBehindAFadeOut)
{
    ScopedProvider provider(1, 1000);
    const std::vector<float> ones = Constant(500, 1.0f), halves = Constant(200, 0.5f);
    provider->QueueSampleFrames(ones.data(), 500);
    SettleIn(provider, 200); // 64 lead-in + 136 read
    // 364 old frames still wait here: 64 are kept for the fade-out and 300 are dropped. The frames
    // queued next come after this mark and survive.
    provider->Flush();
    provider->QueueSampleFrames(halves.data(), 200);

    std::vector<float> out(400, 7.0f);
    // 64 old frames faded out, the other 300 old frames dropped, then the
    // new 200 (faded in, and out before the ring runs dry).
    ASSERT_EQ(provider->ConsumeSampleFrames(out.data(), 400), 264u);
    EXPECT_GT(out[0], 0.99f);
    EXPECT_LT(out[63], 0.05f);
    for (int i = 1; i < 64; ++i)
        EXPECT_LE(out[i], out[i - 1]) << i;
    for (int i = 64; i < 264; ++i)
        ASSERT_LE(out[i], 0.5f) << "only new data after the fade-out, at " << i;
    EXPECT_EQ(out[64], 0.0f) << "faded in";
    // 100 frames into the new data lies past its 64-frame fade-in and before its closing fade-out,
    // which starts at 136.
    EXPECT_EQ(out[64 + 100], 0.5f);
    EXPECT_EQ(provider->GetAvailableSampleFrameCount(), 0u);
}

TEST(AudioSampleProvider, SpeedsTakeProportionallyFromTheQueue)
{
    // For a running provider, taken is speed times produced: at 1.5, 256 frames produced take 384.
    // Speed 0 takes and produces nothing.
    struct Case
    {
        float speed;
        uint32_t taken;    // frames the consume takes from the queue
        uint32_t produced; // frames it answers
    };
    const Case cases[] = {{1.0f, 256, 256}, {2.0f, 512, 256}, {1.5f, 384, 256}, {0.5f, 128, 256}, {0.0f, 0, 0}};
    for (const Case& c : cases)
    {
        ScopedProvider provider(2, 4000);
        std::vector<float> ramp(4000 * 2);
        // The integer division gives both channels of a frame the same value: samples 2000 and
        // 2001 belong to frame 1000 and hold 0.25. The largest value stays just below 1.
        for (size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = float(i / 2) / 4000.0f;
        provider->QueueSampleFrames(ramp.data(), 4000);
        SettleIn(provider, 200); // 136 frames read
        const uint32_t before = provider->GetAvailableSampleFrameCount();
        provider->SetSpeed(c.speed);
        // Prefilled with a negative value, so a frame reported as produced but never written fails
        // the range check below.
        std::vector<float> out(256 * 2, -1.0f);
        EXPECT_EQ(provider->ConsumeSampleFrames(out.data(), uint32_t(out.size())), c.produced) << c.speed;
        EXPECT_EQ(before - provider->GetAvailableSampleFrameCount(), c.taken) << c.speed;
        // Every sample produced comes from the queue's ramp (or a crossfade
        // between two of its values), never from outside it; the two
        // channels stay together.
        for (uint32_t i = 0; i < c.produced * 2; i += 2)
        {
            ASSERT_GE(out[i], 0.0f) << c.speed << " at " << i;
            ASSERT_LT(out[i], 1.0f) << c.speed << " at " << i;
            ASSERT_EQ(out[i], out[i + 1]) << c.speed << " at " << i;
        }
    }
}

TEST(AudioSampleProvider, AProducerAndAConsumerThreadLoseAndDoubleNothing)
{
    // Ten seconds go through a queue that holds one, so its storage is reused many times. The
    // frame numbers stay below 2^24 and are therefore exact as floats.
    constexpr uint32_t kRate = 48000, kTotal = kRate * 10, kChunk = 480;
    ScopedProvider provider(1, kRate);
    std::thread producer([&] {
        std::vector<float> chunk(kChunk);
        uint32_t next = 0;
        while (next < kTotal)
        {
            const uint32_t count = std::min(kChunk, kTotal - next);
            for (uint32_t i = 0; i < count; ++i)
                chunk[i] = float(next + i);
            // A full queue may accept fewer frames than offered. Advancing by the accepted count
            // sends the rest again: if 200 of 480 fit, the next chunk starts 200 further on.
            next += provider->QueueSampleFrames(chunk.data(), count);
            std::this_thread::yield();
        }
    });
    std::vector<float> received;
    received.reserve(kTotal + 64);
    std::vector<float> out(256);
    // The consumer takes only while more than it asks for waits, so that the
    // ring never runs dry (a dry ring is faded out, which changes values).
    while (received.size() < kTotal + 64 - 2 * out.size())
    {
        if (provider->GetAvailableSampleFrameCount() <= out.size())
        {
            std::this_thread::yield();
            continue;
        }
        const uint32_t got = provider->ConsumeSampleFrames(out.data(), uint32_t(out.size()));
        received.insert(received.end(), out.begin(), out.begin() + got);
    }
    // Joined before the first ASSERT, because a failing one returns from the test, and destroying
    // a thread that is still joinable terminates the program.
    producer.join();
    // 64 frames of lead-in, 64 faded in; from there each frame once, in order.
    ASSERT_GT(received.size(), 1000u);
    // The lead-in shifts the stream by 64, so index 128 holds frame 64.
    for (size_t i = 128; i < received.size(); ++i)
        ASSERT_EQ(received[i], float(i - 64)) << "at " << i;
}

namespace audiotest
{
class SampleProviderChannelTest : public SoundKitTest
{
};

TEST_F(SampleProviderChannelTest, AChannelPlaysItsProviderOnTheOutput)
{
    ScopedProvider provider(2, 48000);
    AudioSampleProviderChannel* channel = AudioSampleProviderChannel::Create(provider.id);
    ASSERT_NE(channel, nullptr);
    // Creating the channel switches padding on, so a mix that finds the queue empty gets silence
    // and not a short answer.
    EXPECT_TRUE(provider->GetEnableSilencePadding());
    ASSERT_NE(channel->GetDSP(), nullptr);
    const std::vector<float> samples = Constant(4800 * 2, 0.25f);
    provider->QueueSampleFrames(samples.data(), 4800);
    Frame();
    std::vector<float> out(1024 * 2);
    ASSERT_EQ(audiokit::testing::MixManual(kit, out.data(), 1024), audiokit::kOk);
    const float peak = *std::max_element(out.begin(), out.end());
    EXPECT_GT(peak, 0.1f);
    // A lower count shows that the mix pulled its frames from the provider.
    EXPECT_LT(provider->GetAvailableSampleFrameCount(), 4800u);

    // Release lets go of the DSP but not of the object, which the test still has to delete.
    channel->Release();
    EXPECT_EQ(channel->GetDSP(), nullptr);
    delete channel;
}

TEST_F(SampleProviderChannelTest, CreateAnswersNullWhenTheKitOrTheProviderFails)
{
    EXPECT_EQ(AudioSampleProviderChannel::Create(0x7FFFFFF0u), nullptr) << "unknown provider";
    ScopedProvider provider(2, 48000);
    audiokit::testing::RefuseCall(kit, "createDSP", audiokit::kErrMemory);
    EXPECT_EQ(AudioSampleProviderChannel::Create(provider.id), nullptr);
    // Answering kOk again lifts the refusal. Creation can then get past createDSP and fail at
    // playDSP.
    audiokit::testing::RefuseCall(kit, "createDSP", audiokit::kOk);
    audiokit::testing::RefuseCall(kit, "playDSP", audiokit::kErrChannelAlloc);
    EXPECT_EQ(AudioSampleProviderChannel::Create(provider.id), nullptr);
    audiokit::testing::RefuseCall(kit, "playDSP", audiokit::kOk);
    // One error for each refused kit call; the unknown id above adds none.
    ASSERT_EQ(log.errors.size(), 2u);
    EXPECT_NE(log.errors[0].find("Error executing"), std::string::npos);
    log.Clear();
}

TEST_F(SampleProviderChannelTest, ClosingTheKitReleasesEveryChannel)
{
    ScopedProvider provider(2, 48000);
    AudioSampleProviderChannel* channel = AudioSampleProviderChannel::Create(provider.id);
    ASSERT_NE(channel, nullptr);
    // Closing the system releases the channel's DSP without a call from the test. The channel
    // object itself stays and is deleted below.
    manager->CloseFMOD();
    EXPECT_EQ(channel->GetDSP(), nullptr);
    delete channel;
}
}
