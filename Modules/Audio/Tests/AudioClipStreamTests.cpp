/*
 * Checks clips whose sound comes from a run-time source: a web download, a movie's queued bytes or
 * a script's PCM. For downloads the tests step a fake stream's byte count, header, size and error
 * fields and call the kit's file callbacks by hand. A waiting clip registers its stream under a
 * name, the open callback finds the stream by that name, and the later calls get it back as user
 * data. Retain counts show who still holds a stream, and expected log messages are checked and
 * then cleared within the test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/AudioClipStream.h"
#include "Modules/Audio/Tests/FakeWebStream.h"
#include "Modules/Audio/Tests/SoundKitTest.h"
#include "Modules/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"

namespace audiotest
{
namespace
{
class StreamClipTest : public SoundKitTest
{
protected:
    // Clips go while the base fixture still stands. The size timeout is put back to 5.0 because
    // one test lowers it to 0.02, and the setting is not a member that would go with the fixture.
    void TearDown() override
    {
        for (AudioClip* clip : clips)
            DestroySingleObject(clip);
        audio_stream_testing::SetWebStreamSizeTimeout(5.0);
        SoundKitTest::TearDown();
    }
    AudioClip* NewClip()
    {
        AudioClip* clip = CreateObjectOfType<AudioClip>(kMemBaseObject);
        clips.push_back(clip);
        return clip;
    }
    // A clip waiting for `stream`'s download (not realtime, so no sound is
    // made before it completes); the kit file name it registered.
    std::string Waiting(FakeWebStream& stream, int type = 20)
    {
        AudioClip* clip = NewClip();
        // The default type 20 is the one the extension lookup gives for wav. Passing it spares the
        // clip from working the type out of the URL, which is what a type of 0 asks for.
        EXPECT_TRUE(clip->InitStream(&stream, "http://host/sound.wav", nullptr, false, false, type));
        EXPECT_FALSE(clip->m_Sound.IsValid());
        // Returned as a std::string, so the caller's name does not point into the clip's record.
        return clip->GetStreamData()->webStreamName.c_str();
    }

    // Streams outlive the clips that hold them (the fixture's members go
    // after its tear-down).
    FakeWebStream& NewStream(std::vector<uint8_t> bytes)
    {
        streams.push_back(std::make_unique<FakeWebStream>(std::move(bytes)));
        return *streams.back();
    }

    // TearDown destroys whatever is still listed here, so a test that destroys a clip itself has
    // to take it off the list or it would be destroyed twice.
    std::vector<AudioClip*> clips;
    // Held by pointer so that the references NewStream hands out stay valid when the vector grows.
    std::vector<std::unique_ptr<FakeWebStream>> streams;
};
}

TEST(AudioClipStreamTypes, ExtensionsAndURLs)
{
    struct Case
    {
        const char* extension;
        int type;
    };
    // Extensions come without their dot. An unknown or empty one gives 0, the same value
    // InitStream takes as "not told".
    const Case types[] = {{"ogg", 14}, {"mp2", 13}, {"mp3", 13}, {"wav", 20}, {"it", 10}, {"xm", 21}, {"s3m", 17}, {"mod", 12}, {"flac", 0}, {"", 0}};
    for (const Case& c : types)
        EXPECT_EQ(AudioClip::GetAudioTypeFromExtension(c.extension), c.type) << c.extension;

    struct UrlCase
    {
        const char* url;
        bool supported;
    };
    // Letter case does not matter, and only a known extension at the very end counts: in
    // "a.b/track" the last dot belongs to a directory, so the URL has no type. MP3 is refused here
    // although the lookup above knows it as 13.
    const UrlCase urls[] = {
        {"http://host/music/Song.OGG", true}, {"http://host/music/Song.MP3", false}, // MPEG is not offered
        {"http://host/a.b/track", false},     {"track.Wav", true},
        {"http://host/x.xm", true},           {"", false},
    };
    for (const UrlCase& c : urls)
        EXPECT_EQ(AudioClip::IsURLTypeSupported(c.url), c.supported) << c.url;
}

TEST_F(StreamClipTest, AStreamWhoseTypeCannotBeToldOrATrackerInRealtimeIsRefused)
{
    FakeWebStream& stream = NewStream(Tone(100));
    AudioClip* clip = NewClip();
    // Type 0 leaves the URL as the only clue, and the dot in "dir.v2" must not be taken for the
    // start of an extension.
    EXPECT_FALSE(clip->InitStream(&stream, "http://host/dir.v2/track", nullptr, false, false, 0));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0], "Unable to determine the audio type from the URL (http://host/dir.v2/track). Please specify the type.");
    EXPECT_EQ(log.errorIDs[0], clip->GetInstanceID());

    // The first flag asks for realtime play. The upper-case XM is still recognised as a tracker,
    // so this is refused for its kind and not for an unknown type.
    EXPECT_FALSE(clip->InitStream(&stream, "http://host/SONG.XM", nullptr, true, false, 0));
    ASSERT_EQ(log.errors.size(), 2u);
    EXPECT_EQ(log.errors[1], "Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully downloaded before they can play.");
    EXPECT_EQ(stream.retains.load(), 0) << "a refused stream is not held";
    log.Clear();

    // Not in realtime a tracker waits for its download.
    EXPECT_TRUE(clip->InitStream(&stream, "http://host/SONG.XM", nullptr, false, false, 0));
    // The same clip and stream are accepted after two refusals, so a refusal leaves nothing behind
    // that blocks a later attempt. The type 21 was read from the URL.
    EXPECT_EQ(clip->GetStreamData()->audioType, 21);
    EXPECT_FALSE(clip->m_Sound.IsValid());
    EXPECT_EQ(stream.retains.load(), 1);
}

TEST_F(StreamClipTest, ADownloadedStreamOpensThroughTheFileCallbacks)
{
    FakeWebStream& stream = NewStream(Tone(800));
    AudioClip* clip = NewClip();
    ASSERT_TRUE(clip->InitStream(&stream, "http://host/tone.wav", nullptr, false, false, 0));
    EXPECT_FALSE(clip->m_Sound.IsValid()) << "waits for the download";
    stream.Complete();
    ASSERT_TRUE(clip->LoadSound());
    // The open does not finish inside LoadSound, so frames are run until the handle leaves the
    // opening state.
    FramesWhile(clip->m_Sound, SoundHandle::kLoadStateOpening);
    EXPECT_EQ(SoundHandleAPI::GetLoadState(clip->m_Sound), SoundHandle::kLoadStateLoaded);
    EXPECT_EQ(clip->GetFrequency(), 8000u);
    // 800 samples at 8000 Hz last 0.1 seconds. The clip never had a length set, so the value has
    // to come from the opened sound.
    EXPECT_NEAR(clip->GetLength(), 0.1f, 1e-3f);

    // The clip lets go of the stream with itself.
    DestroySingleObject(clip);
    // Emptied as well, since TearDown would otherwise destroy the same clip again.
    clips.clear();
    EXPECT_EQ(stream.retains.load(), 0);
}

// One stream is walked through its states in order: unknown name, size unknown, failed, partly
// downloaded, complete. The read position carries over from one call to the next, so the steps
// cannot be reordered without changing the expected counts.
TEST_F(StreamClipTest, TheFileCallbacksAnswerForTheDownloadsState)
{
    FakeWebStream& stream = NewStream(std::vector<uint8_t>(100, 0x5A));
    const std::string name = Waiting(stream);
    unsigned size = 0;
    void* handle = nullptr;
    void* user = nullptr;

    // Names the table does not hold, whatever they look like.
    for (const char* bad : {"wwwstream:999999", "0x55d4c0a0", "wwwstream:", "wwwstream:12x"})
        EXPECT_EQ(AudioClip::WWWOpen(bad, 0, &size, &handle, &user), audiokit::kErrFileNotFound) << bad;
    // Four misses give four errors. A bare prefix or a number with trailing letters is as unknown
    // as a number that was never given out.
    ASSERT_EQ(log.errors.size(), 4u);
    EXPECT_EQ(log.errors[0], "Error obtaining IWWWStream from formatted string: wwwstream:999999");
    log.Clear();

    // No size yet: the open gives up after its wait, with the progress.
    audio_stream_testing::SetWebStreamSizeTimeout(0.02);
    // 25 of the stream's 100 bytes give the 25.00% in the warning, while the total is printed as
    // "?" because the size is not known yet.
    stream.downloaded = 25;
    EXPECT_EQ(AudioClip::WWWOpen(name.c_str(), 0, &size, &handle, &user), 30);
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_EQ(log.warnings[0],
              "Playback of audio clip not yet possible; headers are not done, 25/? (25.00%) bytes downloaded but size is still not known");
    log.Clear();
    stream.error = true;
    // A failed download answers end of file where one that is merely late answered 30.
    EXPECT_EQ(AudioClip::WWWOpen(name.c_str(), 0, &size, &handle, &user), audiokit::kErrFileEof);
    stream.error = false;

    // With headers and size known the open succeeds although only 25 bytes are there. The size it
    // reports is the full 100, not what has arrived.
    stream.headersDone = true;
    stream.sizeKnown = true;
    ASSERT_EQ(AudioClip::WWWOpen(name.c_str(), 0, &size, &handle, &user), audiokit::kOk);
    EXPECT_EQ(size, 100u);
    EXPECT_EQ(user, static_cast<void*>(&stream));
    uint8_t buffer[200] = {};
    unsigned read = 0;
    EXPECT_EQ(AudioClip::WWWRead(handle, buffer, 10, &read, user), audiokit::kOk);
    EXPECT_EQ(read, 10u);
    EXPECT_EQ(buffer[9], 0x5A);
    // The first read moved the position to 10, so 25 - 10 = 15 bytes are left to hand out. A short
    // read still answers kOk; the caller has to look at the count.
    EXPECT_EQ(AudioClip::WWWRead(handle, buffer, 50, &read, user), audiokit::kOk);
    EXPECT_EQ(read, 15u) << "what was downloaded past the position";
    // Past the downloaded bytes: not ready while it runs, end after an error.
    EXPECT_EQ(AudioClip::WWWRead(handle, buffer, 10, &read, user), audiokit::kErrNotReady);
    EXPECT_EQ(read, 0u);
    // Even a seek back to byte 0, which has long arrived, is refused until the whole stream is
    // down.
    EXPECT_EQ(AudioClip::WWWSeek(handle, 0, user), audiokit::kErrFileCouldNotSeek) << "not complete";
    stream.error = true;
    EXPECT_EQ(AudioClip::WWWRead(handle, buffer, 10, &read, user), audiokit::kErrFileEof);
    stream.error = false;

    stream.downloaded = 100;
    // 101 lies past the 100 bytes. The seek to 90 then leaves 10 to read, so a request for 50 gets
    // 10 and the position ends at 100.
    EXPECT_EQ(AudioClip::WWWSeek(handle, 101, user), audiokit::kErrFileEof);
    EXPECT_EQ(AudioClip::WWWSeek(handle, 90, user), audiokit::kOk);
    EXPECT_EQ(AudioClip::WWWRead(handle, buffer, 50, &read, user), audiokit::kOk);
    EXPECT_EQ(read, 10u);
    EXPECT_EQ(AudioClip::WWWRead(handle, buffer, 1, &read, user), audiokit::kErrFileEof) << "at the end";
    // The clip holds the stream too, so the count is compared with its own earlier value: closing
    // gives back just the one hold of the opened handle.
    const int held = stream.retains.load();
    EXPECT_EQ(AudioClip::WWWClose(handle, user), audiokit::kOk);
    EXPECT_EQ(stream.retains.load(), held - 1);
    EXPECT_EQ(AudioClip::WWWClose(nullptr, user), audiokit::kErrInvalidParam);
    EXPECT_EQ(AudioClip::WWWRead(nullptr, buffer, 1, &read, user), audiokit::kErrInvalidParam);
}

// The queue answers all or nothing. From 100 bytes, a request for 200 takes none, 60 leaves bytes
// 60 to 99, 40 empties it, and then even 1 is refused.
TEST_F(StreamClipTest, AMovieReadTakesQueuedBytesOnlyWhenEnoughWait)
{
    AudioClip* clip = NewClip();
    int movie = 0;
    // Any address will do as the movie, because the test checks only that the pointer comes back.
    // Setting it also fixes the frequency, channel count and type checked below.
    clip->SetMovie(&movie);
    EXPECT_EQ(clip->GetMovie(), &movie);
    EXPECT_EQ(clip->m_Frequency, 22050);
    EXPECT_EQ(clip->m_Channels, 1);
    EXPECT_EQ(clip->GetStreamData()->audioType, 16);

    std::vector<uint8_t> bytes(100);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i);
    clip->QueueAudioData(bytes.data(), 100);
    // The queued values run from 0 to 99, so 0xEE cannot be mistaken for one of them and shows
    // that the output was left alone.
    std::vector<uint8_t> out(200, 0xEE);
    void* buffer = out.data();
    EXPECT_FALSE(clip->GetQueuedAudioData(&buffer, 200));
    EXPECT_EQ(out[0], 0xEE) << "nothing consumed";
    EXPECT_TRUE(clip->GetQueuedAudioData(&buffer, 60));
    EXPECT_EQ(out[59], 59);
    EXPECT_TRUE(clip->GetQueuedAudioData(&buffer, 40));
    EXPECT_EQ(out[0], 60) << "the rest moved down";
    EXPECT_FALSE(clip->GetQueuedAudioData(&buffer, 1));
    EXPECT_EQ(AudioClip::moviepcmread(nullptr, out.data(), 10), audiokit::kErrFileNotFound);

    // A clip without a run-time source touches no record.
    AudioClip* asset = NewClip();
    // The refused call must log and return without creating a stream record, which HasStreamData
    // confirms below.
    EXPECT_FALSE(asset->GetQueuedAudioData(&buffer, 1));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0], "Trying to call bool AudioClip::GetQueuedAudioData(void **, unsigned int) on non-legacy AudioClip!");
    EXPECT_FALSE(asset->HasStreamData());
    log.Clear();
}

TEST_F(StreamClipTest, AScriptClipDeclaresItsLengthInBytes)
{
    AudioClip* clip = NewClip();
    AudioClipStreamData& data = clip->EnsureStreamData();
    // The record, channels and frequency are filled in before LoadSound, which makes the kit's
    // sound from them.
    data.scriptSamples = 1;
    data.sampleCount = 1000;
    data.sampleFormat = audiokit::kFormatPcmFloat;
    data.stream = false;
    clip->m_Channels = 2;
    clip->m_Frequency = 8000;
    ASSERT_TRUE(clip->LoadSound());
    const SoundHandle::Instance* instance = clip->m_Sound.GetInstance();
    ASSERT_NE(instance, nullptr);
    unsigned length = 0;
    ASSERT_EQ(instance->GetSound()->getLength(&length, audiokit::kTimeUnitPcmBytes), audiokit::kOk);
    // 1000 samples x 2 channels x 4 bytes per float = 8000 bytes. That it equals the frequency is
    // a coincidence. Counted in PCM units the length is 1000, without the channels.
    EXPECT_EQ(length, 8000u);
    ASSERT_EQ(instance->GetSound()->getLength(&length, audiokit::kTimeUnitPcm), audiokit::kOk);
    EXPECT_EQ(length, 1000u);
    // Without a managed reader the kit's reads leave the buffer alone.
    std::vector<float> samples(64, 0.5f);
    // The callback's length is in bytes: 64 floats are 256. It answers kOk with the buffer
    // untouched, whereas a null sound gets an error.
    EXPECT_EQ(AudioClip::ScriptPCMReadCallback(instance->GetSound(), samples.data(), 64 * 4), audiokit::kOk);
    EXPECT_EQ(samples[0], 0.5f);
    EXPECT_EQ(AudioClip::ScriptPCMReadCallback(nullptr, samples.data(), 4), audiokit::kErrFileEof);
    EXPECT_EQ(AudioClip::ScriptPCMSetPositionCallback(nullptr, 0, 0, 0), audiokit::kErrFileCouldNotSeek);
}

// Before the managed domain unloads a script clip lets its sound go and is
// destroyed; a clip of another source only forgets the domain.
TEST_F(StreamClipTest, BeforeTheDomainUnloadsAScriptClipGoesWithItsSound)
{
    // Created without NewClip, because the unload callback destroys this clip and TearDown must
    // not do so again.
    AudioClip* script = CreateObjectOfType<AudioClip>(kMemBaseObject);
    AudioClipStreamData& data = script->EnsureStreamData();
    data.scriptSamples = 1;
    data.sampleCount = 1000;
    data.sampleFormat = audiokit::kFormatPcmFloat;
    data.stream = false;
    script->m_Channels = 1;
    script->m_Frequency = 8000;
    ASSERT_TRUE(script->LoadSound());
    // Saved now, since the pointer may not be used once the callback has run. The registry is
    // asked by ID instead.
    const InstanceID scriptID = script->GetInstanceID();
    AudioClip* movie = NewClip();
    movie->EnsureStreamData().hasDomain = true;
    movie->OnBeforeDomainUnload();
    EXPECT_FALSE(movie->GetStreamData()->hasDomain);

    // Counted after the script clip has loaded, so its release shows as exactly one fewer.
    const size_t sounds = GetSoundManager()->GetLoadedSounds().size();
    GetGlobalCallbacks().Get<kGlobalCallbackBeforeDomainUnload>().Invoke();
    EXPECT_EQ(FindObjectInRegistry(scriptID), nullptr);
    EXPECT_EQ(GetSoundManager()->GetLoadedSounds().size(), sounds - 1);
}
}
