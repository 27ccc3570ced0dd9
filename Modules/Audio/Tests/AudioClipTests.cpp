/*
 * Checks clips that load from a resource: the open mode worked out from their fields, their
 * serialized record, scheduled play, and loading and unloading in play mode and on the loading
 * thread. The fixture makes clips with known settings and the tests override single fields before
 * the call under test. Outcomes are read from the clip's load state, from the sound manager's
 * lists of modified, loading, loaded and disposed entries, and from the captured log.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Tests/SoundKitTest.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace AudioClipTestsFile
{
namespace
{
using namespace audiotest;

class AudioClips : public SoundKitTest
{
protected:
    void TearDown() override
    {
        // A test that destroys a clip itself pops it from the list first, so each clip is
        // destroyed once.
        for (AudioClip* clip : clips)
            DestroySingleObject(clip);
        SoundKitTest::TearDown();
    }
    AudioClip* Clip(const char* path = "mem:/sounds/tone.pcm", int loadType = AudioClip::kDecompressOnLoad)
    {
        AudioClip* clip = CreateObjectOfType<AudioClip>();
        clip->m_Resource = Resource(path);
        clip->m_LoadType = loadType;
        clip->m_Channels = 1;
        clip->m_Frequency = 8000;
        // Short enough that a stereo or mono clip set to streaming is kept in memory instead, so a
        // test that wants real streaming has to raise it.
        clip->m_Length = 0.1f;
        clips.push_back(clip);
        return clip;
    }
    std::vector<AudioClip*> clips;
};

TEST_F(AudioClips, ModeBitsAndInstanceFlagsFollowLoadTypeChannelsLengthFormatAndTracker)
{
    const char* const kTrackerMessage = "At present background loading of tracked music files is not supported and will therefore block the system. "
                                        "Consider changing the load type of the AudioClip such that it is loaded when the scene is initialized.";
    // Load types 0 and 1 and streaming add 0x100, 0x200 and 0x80 to a base of 0x52; load type 7
    // adds nothing. Formats 4 and 8 swap 0x40 for 0x20, which turns 0x152 into 0x132. Background
    // adds 0x10000 and a tracker 0x4000.
    struct Case
    {
        int loadType, channels;
        float length;
        int format;
        bool tracker, background;
        unsigned mode;
        // Set to 1 in the rows that stream and in the one where a tracker module stays in memory.
        // Load type 0 gives 0, tracker or not.
        uint32_t flags;
    } cases[] = {
        {0, 2, 1.0f, 0, false, false, 0x152, 0},
        {1, 2, 1.0f, 2, false, false, 0x252, 0},
        {2, 2, 1.0f, 2, false, false, 0xD2, 1},
        {2, 2, 0.3f, 2, false, false, 0x252, 0},  // short: compressed in memory, not streamed
        {1, 6, 1.0f, 2, false, false, 0xD2, 1},   // multi-channel compressed: streamed
        {1, 6, 1.0f, 0, false, false, 0x252, 0},  // ... unless it is PCM
        {2, 6, 0.3f, 2, false, false, 0xD2, 1},   // no short-clip rule past 2 channels
        {0, 2, 1.0f, 4, false, false, 0x132, 0},  // formats 4, 5 and 8 take the hardware bit
        {0, 2, 1.0f, 8, false, true, 0x10132, 0}, // background: non-blocking
        {1, 2, 1.0f, 0, true, false, 0x4252, 1},  // a tracker module in memory plays once at a time
        {0, 2, 1.0f, 0, true, true, 0x4152, 0},   // a tracker never opens in the background
        {7, 2, 1.0f, 0, false, false, 0x52, 0},
    };
    for (const Case& c : cases)
    {
        AudioClip* clip = Clip();
        clip->m_LoadType = c.loadType;
        clip->m_Channels = c.channels;
        clip->m_Length = c.length;
        clip->m_CompressionFormat = c.format;
        clip->m_IsTrackerFormat = c.tracker;
        clip->m_LoadInBackground = c.background;
        // Cleared for each row, so the comparison below sees this clip's messages alone.
        log.Clear();
        EXPECT_EQ(clip->CalculateFMODMode(), c.mode) << c.loadType << " " << c.channels << " " << c.length << " " << c.format;
        EXPECT_EQ(clip->GetInstanceFlags(), c.flags) << c.loadType << " " << c.channels << " " << c.length << " " << c.format;
        // The whole list is compared, so the message must come exactly once over the two calls
        // above, and not at all unless tracker and background are both set.
        EXPECT_EQ(log.errors, c.tracker && c.background ? std::vector<std::string>{kTrackerMessage} : std::vector<std::string>{});
        if (!log.errors.empty())
        {
            EXPECT_EQ(log.errorIDs[0], clip->GetInstanceID());
        }
    }
}

TEST_F(AudioClips, RecordRoundTripsItsFourteenFieldsWithTheirAlignment)
{
    AudioClip* clip = Clip();
    clip->SetName("Click");
    clip->m_LoadType = 1;
    clip->m_Channels = 2;
    clip->m_Frequency = 44100;
    clip->m_BitsPerSample = 16;
    clip->m_Length = 0.25f;
    clip->m_IsTrackerFormat = false;
    clip->m_Ambisonic = true;
    clip->m_SubsoundIndex = 3;
    clip->m_PreloadAudioData = false;
    clip->m_LoadInBackground = true;
    clip->m_Legacy3D = true;
    clip->m_Resource.m_Source = "abc";
    // Just past 32 bits: the low word is 0 and the high word 1, so an offset cut to 32 bits would
    // read back as 0.
    clip->m_Resource.m_Offset = 0x100000000ull;
    clip->m_Resource.m_Size = 77;
    clip->m_CompressionFormat = 2;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*clip, bytes);
    // "Click" 4+5+3, five 4-byte values, two bools and 2 of padding, the
    // index, three bools and 1 of padding, "abc" 4+3+1, two 8-byte values,
    // the format.
    ASSERT_EQ(bytes.size(), 12u + 20u + 4u + 4u + 4u + 8u + 16u + 4u);
    // The name and the five values take 32 bytes, so the tracker flag sits at 32 and this one at
    // 33. Padding at 34 and 35 brings the index to 36, and the three flags at 40 to 42 need one
    // byte more at 43.
    EXPECT_EQ(bytes[33], 1) << "m_Ambisonic";
    EXPECT_EQ(bytes[34] | bytes[35], 0);
    EXPECT_EQ(bytes[43], 0) << "padding after m_Legacy3D";
    // The source string starts at 44 and takes 8 bytes, so the offset fills 52 to 59, low word
    // first, and the size begins at 60.
    EXPECT_EQ(bytes[56], 1) << "the offset's high word";
    EXPECT_EQ(bytes[60], 77) << "the size";
    TypeTree tree;
    GenerateTypeTree(*clip, tree);
    // The first pass reads the buffer directly, the second through the generated type tree, and
    // both must agree.
    for (int pass = 0; pass < 2; ++pass)
    {
        // The copy starts with another path, 1 channel, 8000 Hz and a length of 0.1, so a field
        // that was not read cannot pass by chance.
        AudioClip* copy = Clip("mem:/sounds/other.pcm");
        if (pass == 0)
            ReadObjectFromBuffer(*copy, bytes);
        else
            ASSERT_TRUE(ReadValueWithTypeTree(*copy, "AudioClip", tree, bytes));
        EXPECT_STREQ(copy->GetName(), "Click");
        EXPECT_EQ(copy->m_LoadType, 1);
        EXPECT_EQ(copy->m_Channels, 2);
        EXPECT_EQ(copy->m_Frequency, 44100);
        EXPECT_EQ(copy->m_BitsPerSample, 16);
        EXPECT_EQ(copy->m_Length, 0.25f);
        EXPECT_FALSE(copy->m_IsTrackerFormat);
        EXPECT_TRUE(copy->m_Ambisonic);
        EXPECT_EQ(copy->m_SubsoundIndex, 3);
        EXPECT_FALSE(copy->m_PreloadAudioData);
        EXPECT_TRUE(copy->m_LoadInBackground);
        EXPECT_TRUE(copy->m_Legacy3D);
        EXPECT_EQ(copy->m_Resource.m_Source, "abc");
        EXPECT_EQ(copy->m_Resource.m_Offset, 0x100000000ull);
        EXPECT_EQ(copy->m_Resource.m_Size, 77u);
        EXPECT_EQ(copy->m_CompressionFormat, 2);
    }
}

TEST_F(AudioClips, AScheduledChannelStartsAtItsDspClockSampleExactly)
{
    AudioClip* clip = Clip();
    SoundChannel now = clip->CreateChannel(true, 0);
    ASSERT_TRUE(now.IsValid());
    // Start at 9 so that a zero result proves the call wrote both halves.
    uint32_t hi = 9, lo = 9;
    now->getDelay(audiokit::kDelayDspClockStart, &hi, &lo);
    EXPECT_EQ(hi | lo, 0u) << "no start time, no delay";
    now->Stop();

    unsigned clockHi = 0, clockLo = 0;
    kit->getDSPClock(&clockHi, &clockLo);
    // The clock comes as two 32-bit halves and is joined before adding, so a carry out of the low
    // half is kept. The start lies 300 samples into the next 1024-frame mix.
    const uint64_t start = ((uint64_t(clockHi) << 32) | clockLo) + 300;
    SoundChannel later = clip->CreateChannel(false, start);
    ASSERT_TRUE(later.IsValid());
    later->setChannelGroup(manager->GetChannelGroup_NoFX_IgnoreVolume());
    std::vector<float> out(1024 * 2);
    ASSERT_EQ(audiokit::testing::MixManual(kit, out.data(), 1024), audiokit::kOk);
    size_t first = 0;
    // The mix holds two interleaved channels, hence the step of two. The bound ends the search
    // when all is silent, and the test needs the clip's first sample to be non-zero, or the index
    // found would come out later than 300.
    while (first < 1024 && out[first * 2] == 0.0f)
        ++first;
    EXPECT_EQ(first, 300u);
    later->Stop();

    // A start the kit refuses is logged and the channel still comes back.
    audiokit::testing::RefuseCall(kit, "setDelay", audiokit::kErrInvalidParam, audiokit::kDelayDspClockStart);
    SoundChannel refused = clip->CreateChannel(true, start + 5000);
    // kOk lifts the refusal again, so later delay calls on this kit are not refused too.
    audiokit::testing::RefuseCall(kit, "setDelay", audiokit::kOk, audiokit::kDelayDspClockStart);
    EXPECT_TRUE(refused.IsValid());
    ASSERT_EQ(log.errors.size(), 2u);
    EXPECT_EQ(log.errors[1], "./Modules/Audio/Public/AudioClip(128) : Error executing channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, "
                             "Vezoz_HiWord(startTime), Vezoz_LoWord(startTime)) (An invalid parameter was passed to this function.)");
    refused->Stop();
}

TEST_F(AudioClips, LengthDisabledAudioAndUnloadWhileLoading)
{
    // The path names no sound, yet length and frequency are answered from the clip's own fields.
    // Asking for them does not start a load.
    AudioClip* clip = Clip("mem:/sounds/missing.pcm");
    clip->m_Length = 1.75f;
    EXPECT_EQ(clip->GetLength(), 1.75f);
    EXPECT_EQ(clip->GetFrequency(), 8000u);
    EXPECT_EQ(clip->GetLoadState(), SoundHandle::kLoadStateNone);

    AudioClip* background = Clip();
    background->m_LoadInBackground = true;
    background->m_PreloadAudioData = false;
    ASSERT_TRUE(background->LoadAudioData());
    // The load call reports success while the open is still running. Loading by hand also puts the
    // clip on the modified list.
    EXPECT_EQ(background->GetLoadState(), SoundHandle::kLoadStateOpening);
    EXPECT_EQ(sounds->GetModifiedClips(), std::vector<SampleClip*>{background});
    // A channel is handed out before the sound is ready. Unloading invalidates it together with
    // the sound.
    SoundChannel waiting = background->CreateChannel(false, 0);
    EXPECT_TRUE(waiting.IsValid());
    EXPECT_TRUE(background->UnloadAudioData());
    EXPECT_EQ(log.warnings, std::vector<std::string>{"Dynamically unloading a sound that hasn't finished loading yet. If you see this message a "
                                                     "lot, some scripts may be doing too many dynamic load/unload operations which will "
                                                     "negatively affect performance."});
    EXPECT_EQ(background->GetLoadState(), SoundHandle::kLoadStateNone);
    EXPECT_FALSE(waiting.IsValid());
    EXPECT_TRUE(sounds->GetLoadingSounds().empty());
    EXPECT_TRUE(sounds->GetDisposedSounds().empty()) << "the flush waited for the open to end";

    manager->m_DisableAudio = true;
    AudioClip* disabled = Clip();
    // With audio disabled, loading and unloading report success and do nothing visible, while
    // making a channel or a sound fails.
    EXPECT_TRUE(disabled->LoadAudioData());
    EXPECT_TRUE(disabled->UnloadAudioData());
    EXPECT_FALSE(disabled->CreateChannel(false, 0).IsValid());
    EXPECT_FALSE(disabled->LoadSound());
    // Switched back before TearDown runs on the manager.
    manager->m_DisableAudio = false;
}

TEST_F(AudioClips, LeavingPlayModeRestoresEveryModifiedClipToItsPreloadSetting)
{
    AudioClip* onDemand = Clip();
    onDemand->m_PreloadAudioData = false;
    onDemand->LoadAudioData();
    AudioClip* preloading = Clip("mem:/sounds/other.pcm");
    preloading->LoadAudioData();
    preloading->UnloadAudioData();
    // The second clip was both loaded and unloaded but is listed once, and the order is that of
    // the first change.
    EXPECT_EQ(sounds->GetModifiedClips(), (std::vector<SampleClip*>{onDemand, preloading}));
    EXPECT_EQ(onDemand->GetLoadState(), SoundHandle::kLoadStateLoaded);
    GetGlobalCallbacks().Get<kGlobalCallbackExitPlayMode>().Invoke();
    EXPECT_TRUE(sounds->GetModifiedClips().empty());
    EXPECT_EQ(onDemand->GetLoadState(), SoundHandle::kLoadStateNone);
    // Clips without a run-time source have to come through the domain callback without logging an
    // error.
    GetGlobalCallbacks().Get<kGlobalCallbackBeforeDomainUnload>().Invoke();
    EXPECT_TRUE(log.errors.empty());

    // A destroyed clip leaves the list and its sounds lose it.
    AudioClip* gone = Clip();
    gone->m_PreloadAudioData = false;
    gone->LoadAudioData();
    // Taken before the clip goes, to see that a handle kept elsewhere turns invalid with it.
    SoundHandle kept = gone->GetSoundHandle();
    // The clip was the last one added, so popping the back removes exactly this one from
    // TearDown's list.
    clips.pop_back();
    DestroySingleObject(gone);
    EXPECT_TRUE(sounds->GetModifiedClips().empty());
    EXPECT_FALSE(kept.IsValid()) << "released with its clip";
}

TEST_F(AudioClips, APreloadingClipOpensOnTheLoadingThreadAndIsReadyAtAwake)
{
    AudioClip* clip = Clip();
    // Joined at once, so nothing runs at the same time as the checks. What matters is that the
    // call happens off the main thread: it leaves a pending instance, which AwakeAfterLoad then
    // turns into a loaded sound.
    std::thread([clip] { clip->PostLoadAssetWork(); }).join();
    ASSERT_NE(clip->GetPendingInstance(), nullptr);
    EXPECT_TRUE(sounds->GetLoadedSounds().empty()) << "integrated on the main thread only";
    clip->AwakeAfterLoad(3);
    EXPECT_EQ(clip->GetPendingInstance(), nullptr);
    EXPECT_EQ(clip->GetLoadState(), SoundHandle::kLoadStateLoaded);
    EXPECT_EQ(sounds->GetLoadedSounds().size(), 1u);

    // Streaming clips open at their first play.
    AudioClip* stream = Clip("mem:/sounds/other.pcm", AudioClip::kStreaming);
    // At the fixture's 0.1 the clip would count as short and not be streamed, so the length is
    // raised to get a real stream.
    stream->m_Length = 2.0f;
    std::thread([stream] { stream->PostLoadAssetWork(); }).join();
    EXPECT_EQ(stream->GetPendingInstance(), nullptr);
    stream->AwakeAfterLoad(3);
    EXPECT_EQ(stream->GetLoadState(), SoundHandle::kLoadStateNone);
    EXPECT_TRUE(stream->CreateChannel(true, 0).IsValid());
    // Making the channel is what opened the sound; neither the thread's work nor the awake did.
    EXPECT_EQ(stream->GetLoadState(), SoundHandle::kLoadStateLoaded);
    EXPECT_TRUE(log.errors.empty());
}
}
}
