/*
 * Exercises a sound channel before and after its sound has loaded. Until then its setters fill a
 * buffer and mark dirty bits; once a kit channel is attached, the frame loop sends the buffered
 * values on and later setters reach the kit directly. A hook collects the calls the kit receives,
 * so their order and values can be compared with what the instance still holds. The tests also end
 * instances in different ways: by Stop, by the kit's end callback, and with the kit channel
 * already gone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "Modules/Audio/Tests/SoundKitTest.h"

namespace SoundChannelTestsFile
{
namespace
{
using namespace audiotest;

struct KitCall
{
    std::string name;
    float value;
};

class SoundChannels : public SoundKitTest
{
protected:
    void Record()
    {
        // Clearing first makes each Record the start of a new log, so Value can't find a call from
        // an earlier phase. The hook reaches the vector through `self`.
        calls.clear();
        audiokit::testing::SetChannelCallHook(
            kit, [](void* self, const char* call, float value) { static_cast<std::vector<KitCall>*>(self)->push_back({call, value}); }, &calls);
    }
    std::vector<std::string> Names(std::initializer_list<const char*> only) const
    {
        // Walks the calls as they came, so the result keeps the kit's order and not that of
        // `only`. A call made twice appears twice and fails a comparison that expects it once.
        std::vector<std::string> names;
        for (const KitCall& call : calls)
            for (const char* name : only)
                if (call.name == name)
                    names.push_back(call.name);
        return names;
    }
    float Value(const char* name) const
    {
        // The first match wins, so call Record before repeating a setter. If the call never came
        // the result is NaN, which equals nothing and so fails EXPECT_EQ.
        for (const KitCall& call : calls)
            if (call.name == name)
                return call.value;
        return NAN;
    }
    // A blocking sample load is finished when GetHandle returns, so its channels get a kit channel
    // at once. Opening adds the non-blocking mode and leaves that to later frames.
    SoundHandle Loaded() { return sounds->GetHandle(Resource("mem:/sounds/tone.pcm"), -1, kSample, 0, nullptr, false); }
    SoundHandle Opening() { return sounds->GetHandle(Resource("mem:/sounds/other.pcm"), -1, kBackground, 0, nullptr, false); }

    std::vector<KitCall> calls;
};

TEST_F(SoundChannels, ValuesSetBeforeTheSoundLoadsReachTheKitChannelInTheApplyOrder)
{
    SoundHandle sound = Opening();
    SoundChannel channel = sound.CreateChannel(false);
    ASSERT_TRUE(channel.IsValid());
    EXPECT_EQ(channel->GetFMODChannel(), nullptr);
    // Set in another order than they are applied.
    const audiokit::Vector at{1, 2, 3};
    channel->set3DAttributes(&at, nullptr);
    channel->setPan(-0.5f);
    channel->setDelay(audiokit::kDelayDspClockStart, 0, 4096);
    channel->setPriority(7);
    channel->SetPositionPCM(100);
    channel->set3DPanLevel(1.5f);
    channel->m_SourceVolume = 0.5f;
    channel->m_DistanceGain = 0.5f;
    // Comparing with the full mask, not with zero, means a single setter that forgot its dirty bit
    // fails the test.
    EXPECT_EQ(channel->GetBuffer().m_DirtyMask & SoundChannelInstance::kPending, SoundChannelInstance::kPending);
    Record();
    FramesWhile(sound, SoundHandle::kLoadStateOpening);
    ASSERT_NE(channel->GetFMODChannel(), nullptr);
    EXPECT_EQ(Names({"setUserData", "setCallback", "getFrequency", "setPosition", "setPriority", "setDelay", "setPan", "set3DAttributes",
                     "set3DPanLevel", "setVolume", "setFrequency", "setPaused"}),
              (std::vector<std::string>{"setUserData", "setCallback", "getFrequency", "setPosition", "setPriority", "setDelay", "setPan",
                                        "set3DAttributes", "set3DPanLevel", "setVolume", "setFrequency", "setPaused"}));
    EXPECT_EQ(Value("set3DPanLevel"), 1.5f) << "buffered values go as stored";
    // Volume is a product: 0.5 source volume times 0.5 distance gain makes 0.25. Pitch was left
    // alone, so the frequency is the sound's own 8000.
    EXPECT_EQ(Value("setVolume"), 0.25f);
    EXPECT_EQ(Value("setFrequency"), 8000.0f);
    EXPECT_EQ(channel->GetBuffer().m_DirtyMask, 0u);
    uint32_t position = 0;
    channel->GetPositionPCM(&position);
    EXPECT_EQ(position, 100u);

    // Live: the kit gets the clamped value at once.
    Record();
    channel->set3DPanLevel(1.5f);
    EXPECT_EQ(Value("set3DPanLevel"), 1.0f);
    channel->Stop();
}

TEST_F(SoundChannels, AChannelWithoutAKitChannelAnswersFromItsBufferAndStopsAtOnce)
{
    SoundHandle sound = Opening();
    SoundChannel channel = sound.CreateChannel(true);
    SoundChannel copy = channel;
    bool isVirtual = false;
    EXPECT_EQ(channel->isVirtual(&isVirtual), audiokit::kOk);
    EXPECT_TRUE(isVirtual);
    bool playing = true;
    channel->isPlaying(&playing);
    EXPECT_FALSE(playing);
    channel->SetPositionPCM(321);
    uint32_t position = 0;
    channel->GetPositionPCM(&position);
    EXPECT_EQ(position, 321u);
    uint32_t hi = 1, lo = 1;
    channel->setDelay(audiokit::kDelayDspClockEnd, 5, 6);
    channel->getDelay(audiokit::kDelayDspClockEnd, &hi, &lo);
    EXPECT_EQ(hi, 5u);
    EXPECT_EQ(lo, 6u);

    // Null records and vectors leave their values.
    const audiokit::Vector vel{4, 5, 6};
    // A null position must also leave kPos clear, or attaching a kit channel would later send a
    // position nobody set.
    channel->set3DAttributes(nullptr, &vel);
    EXPECT_EQ(channel->GetBuffer().pos.x, 0.0f);
    EXPECT_EQ(channel->GetBuffer().vel.y, 5.0f);
    EXPECT_EQ(channel->GetBuffer().m_DirtyMask & SoundChannelInstance::kPos, 0u);
    audiokit::ReverbChannelProperties reverb{-100, 0, 0, {}};
    channel->setReverbProperties(&reverb);
    channel->setReverbProperties(nullptr);
    EXPECT_EQ(channel->GetBuffer().reverbproperties.direct, -100);

    const size_t before = sounds->GetChannelInstances().size();
    // With no kit channel there is no end callback to wait for, so Stop itself must take the
    // instance out of the manager's list before it returns.
    channel->Stop();
    EXPECT_FALSE(channel.IsValid());
    EXPECT_FALSE(copy.IsValid());
    EXPECT_EQ(sounds->GetChannelInstances().size(), before - 1);
    EXPECT_TRUE(sound.GetInstance()->GetDeferredChannels().empty());
}

TEST_F(SoundChannels, APositionTheKitIsNotReadyForIsRetriedEachUpdate)
{
    SoundHandle sound = Loaded();
    SoundChannel channel = sound.CreateChannel(true);
    ASSERT_NE(channel->GetFMODChannel(), nullptr);
    audiokit::testing::RefuseCall(kit, "setPosition", audiokit::kErrNotReady, 200);
    EXPECT_EQ(channel->SetPositionPCM(200), audiokit::kErrNotReady) << "the kit's answer, not success";
    EXPECT_TRUE(log.errors.empty()) << "54 is not an error here";
    Frame();
    Frame();
    // The dirty bit carries the request over: it stays set through the refused frames and clears
    // once the kit accepts 200.
    EXPECT_NE(channel->GetBuffer().m_DirtyMask & SoundChannelInstance::kPositionPCM, 0u);
    audiokit::testing::RefuseCall(kit, "setPosition", audiokit::kOk, 200);
    Frame();
    EXPECT_EQ(channel->GetBuffer().m_DirtyMask & SoundChannelInstance::kPositionPCM, 0u);
    uint32_t position = 0;
    channel->GetPositionPCM(&position);
    EXPECT_EQ(position, 200u);

    // Any other refusal is logged with the call site.
    audiokit::testing::RefuseCall(kit, "setPosition", audiokit::kErrInvalidParam, 300);
    EXPECT_EQ(channel->SetPositionPCM(300), audiokit::kErrInvalidParam);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0], "./Modules/Audio/Public/sound/SoundChannel(356) : Error executing result (An invalid parameter was passed to this function.)");
    channel->Stop();
}

TEST_F(SoundChannels, TheEndCallbackActsOnlyOnAChannelRecordAndANaturalEndDestroysTheInstance)
{
    SoundHandle sound = Loaded();
    SoundChannel channel = sound.CreateChannel(false);
    audiokit::Channel* kitChannel = channel->GetFMODChannel();
    ASSERT_NE(kitChannel, nullptr);
    // kSample asks for looping, and a looping sound would never reach the natural end this test
    // waits for.
    channel->SetLoop(false);
    // The record points at the real channel instance under a different tag, so a callback that
    // skipped the tag check would destroy the channel here.
    SoundUserDataGeneric other{SoundUserDataTag(kSoundInstanceUserDataText), channel.Get(), kSoundInstanceUserDataText};
    void* own = nullptr;
    kitChannel->getUserData(&own);
    kitChannel->setUserData(&other);
    SoundChannelInstance::FMODChannelCallback(kitChannel, audiokit::kChannelCallbackEnd, nullptr, nullptr);
    EXPECT_TRUE(channel.IsValid()) << "another type's tag";
    kitChannel->setUserData(own);
    SoundChannelInstance::FMODChannelCallback(kitChannel, 1, nullptr, nullptr);
    EXPECT_TRUE(channel.IsValid()) << "not the end";

    // 800 frames at 8000 Hz play out; the kit's update reports the end.
    Mix(48000 / 4);
    // The sound lasts 800 / 8000 = 0.1 s, less than the 0.25 s that 12000 frames make at 48000 Hz,
    // yet the instance lives on until the callback is delivered.
    EXPECT_TRUE(channel.IsValid());
    kit->update();
    EXPECT_FALSE(channel.IsValid());

    SoundChannel stopped = sound.CreateChannel(false);
    ASSERT_TRUE(stopped.IsValid());
    stopped->Stop();
    EXPECT_FALSE(stopped.IsValid()) << "the kit reports a stop inside the call";
    EXPECT_TRUE(sound.GetInstance()->GetChannelList().empty());
}

TEST_F(SoundChannels, LiveSettersClampWhatTheKitGetsAndFailuresLogTheirCall)
{
    SoundHandle sound = Loaded();
    SoundChannel channel = sound.CreateChannel(true);
    Record();
    channel->set3DSpread(400.0f);
    EXPECT_EQ(Value("set3DSpread"), 360.0f);
    // Only the kit's copy is clamped: 400 goes out as 360 while the buffer keeps 400.
    EXPECT_EQ(channel->GetBuffer().spread, 400.0f);
    float minDist = 0, maxDist = 0;
    channel->set3DMinMaxDistance(-2.0f, -5.0f);
    channel->GetFMODChannel()->get3DMinMaxDistance(&minDist, &maxDist);
    EXPECT_EQ(minDist, 0.0f);
    EXPECT_EQ(maxDist, 0.0f);
    channel->m_Pitch = 2.0f;
    channel->m_DopplerPitch = 0.5f;
    channel->UpdatePitch();
    // 8000 * 2.0 * 0.5 lands on 8000 again, so the name of the last call is checked too, to show
    // that a frequency was sent.
    EXPECT_EQ(calls.back().name, "setFrequency");
    EXPECT_EQ(calls.back().value, 8000.0f);
    channel->m_IsOneShot = true;
    channel->m_OneShotVolumeScale = 0.5f;
    channel->UpdateVolume();
    EXPECT_EQ(calls.back().value, 0.5f);

    // A kit channel that vanished under the channel answers 36.
    audiokit::Channel* kitChannel = channel->GetFMODChannel();
    // Without its user data the end callback can't find the instance, so the stop below leaves it
    // alive and still holding a dead kit channel.
    kitChannel->setUserData(nullptr);
    kitChannel->stop();
    EXPECT_EQ(channel->setPriority(3), audiokit::kErrInvalidHandle);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0],
              "./Modules/Audio/Public/sound/SoundChannel(274) : Error executing m_FMODChannel->setPriority(priority) (An invalid object handle was used.)")
        << log.errors[0];
    EXPECT_EQ(channel->GetBuffer().priority, 3) << "the instance keeps its value";
    EXPECT_EQ(channel->AttachAmbisonicDecoder(kAudioEffectIsAmbisonicDecoder, nullptr), nullptr) << "no decoder plugin here";
    // Dropping the dead pointer first lets Stop end the instance as one without a kit channel.
    channel->SetFMODChannel(nullptr);
    channel->Stop();
}
}
}
