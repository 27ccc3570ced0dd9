/*
 * Drives the kit's channels, sounds, file hooks and memory hooks through its public calls and
 * checks exact result codes and sample values. The Channels tests run on the KitTest fixture,
 * where the test asks for frames itself, so the frame at which something happens can be stated
 * exactly. The memory and silent-output tests build a System of their own, because the hooks or
 * the output must be chosen first. Callbacks are plain functions without captures, so they leave
 * what they saw in file-level records that a test resets before it relies on them. The allocation
 * counters are shared in the same way, but under a lock.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "Platform/AudioKit/Tests/KitFixture.h"

namespace audiokit::tests::ChannelTestsFile
{
namespace
{
using Channels = KitTest;

// What OnEnd saw at its latest call, with a running count of the calls. A test assigns a fresh
// EndRecord to g_End before it starts, since the one instance outlives each test and would carry
// the counts over.
struct EndRecord
{
    int calls = 0;
    int type = -1;
    // A default id stands for no thread, so the comparison with the test's own id fails if the
    // callback did not run.
    std::thread::id thread;
    void* userData = nullptr;
};
EndRecord g_End;

Result OnEnd(Channel* channel, int type, void*, void*)
{
    ++g_End.calls;
    g_End.type = type;
    g_End.thread = std::this_thread::get_id();
    channel->getUserData(&g_End.userData); // still valid inside its callback
    return kOk;
}

TEST_F(Channels, StopCallsBackInsideOnTheCallingThreadAndTheHandleGoesStale)
{
    g_End = EndRecord();
    Sound* dc = Load(ClipFile("c1.vzpcm", Constant(48000, 1.0f)));
    Channel* c = Play(dc);
    // Its address alone matters: the callback must read back this same pointer through the
    // channel.
    int tag = 1;
    ASSERT_EQ(c->setUserData(&tag), kOk);
    ASSERT_EQ(c->setCallback(&OnEnd), kOk);
    // The record is checked with no update() in between, so stop() has to run the callback before
    // it returns.
    ASSERT_EQ(c->stop(), kOk);
    EXPECT_EQ(g_End.calls, 1);
    EXPECT_EQ(g_End.type, kChannelCallbackEnd);
    EXPECT_EQ(g_End.thread, std::this_thread::get_id());
    EXPECT_EQ(g_End.userData, &tag);

    float v = 0;
    // The pointer is used again after the channel has gone: a stale handle must answer
    // kErrInvalidHandle to getters, setters and a second stop() alike.
    EXPECT_EQ(c->getVolume(&v), kErrInvalidHandle);
    EXPECT_EQ(c->stop(), kErrInvalidHandle);
    EXPECT_STREQ(ResultText(kErrInvalidHandle), "An invalid object handle was used.");
    // The slot plays again under a new handle; the old one stays stale.
    Channel* again = Play(dc);
    EXPECT_EQ(c->setVolume(1.0f), kErrInvalidHandle);
    EXPECT_EQ(again->setVolume(1.0f), kOk);
}

TEST_F(Channels, NaturalEndCallsBackFromTheNextUpdate)
{
    g_End = EndRecord();
    Sound* clip = Load(ClipFile("c2.vzpcm", Constant(500, 1.0f)));
    Channel* c = Play(clip);
    ASSERT_EQ(c->setCallback(&OnEnd), kOk);
    // The clip holds 500 frames, so this mix runs well past its end. Output is interleaved stereo:
    // index 2 * 499 is the left sample of the last clip frame and 2 * 500 the first silent one.
    const std::vector<float> out = Mix(2048);
    EXPECT_EQ(out[2 * 499], 1.0f);
    EXPECT_EQ(out[2 * 500], 0.0f);
    EXPECT_EQ(g_End.calls, 0) << "never from the mixer";
    bool playing = true;
    // Between the end in the mix and the next update() the handle is still valid and answers that
    // it is not playing. The update() delivers the callback, and after it the same call answers
    // kErrInvalidHandle.
    ASSERT_EQ(c->isPlaying(&playing), kOk);
    EXPECT_FALSE(playing);
    ASSERT_EQ(system->update(), kOk);
    EXPECT_EQ(g_End.calls, 1);
    EXPECT_EQ(c->isPlaying(&playing), kErrInvalidHandle);
    // A second update() must not report the same end again.
    ASSERT_EQ(system->update(), kOk);
    EXPECT_EQ(g_End.calls, 1);
}

// The engine's sound cache lets go of a sound from the end callback of its
// last channel.
Result ReleaseSoundOnEnd(Channel* channel, int, void*, void*)
{
    // The sound is asked of the channel, which still knows it during its end callback. The channel
    // is on its way out at this point, so releasing the sound here must not disturb the code that
    // called back.
    Sound* sound = nullptr;
    EXPECT_EQ(channel->getCurrentSound(&sound), kOk);
    EXPECT_EQ(sound->release(), kOk);
    return kOk;
}

// Covers both routes into the callback: the natural end delivered by update(), and the end that
// stop() delivers before it returns. In both the sound disappears while the kit is still in the
// middle of ending its channel.
TEST_F(Channels, EndCallbackMayReleaseTheSoundItPlayed)
{
    Sound* clip = Load(ClipFile("c6.vzpcm", Constant(100, 1.0f)));
    Channel* natural = Play(clip);
    ASSERT_EQ(natural->setCallback(&ReleaseSoundOnEnd), kOk);
    // 256 frames are more than the clip's 100, so the channel has ended before update() runs.
    Mix(256);
    ASSERT_EQ(system->update(), kOk);
    EXPECT_EQ(natural->stop(), kErrInvalidHandle);

    Sound* other = Load(ClipFile("c7.vzpcm", Constant(100, 1.0f)));
    Channel* stopped = Play(other);
    ASSERT_EQ(stopped->setCallback(&ReleaseSoundOnEnd), kOk);
    ASSERT_EQ(stopped->stop(), kOk);
    // Starts at -1, so the 0 expected below must have been written by the call.
    int playing = -1;
    ASSERT_EQ(system->getChannelsPlaying(&playing), kOk);
    EXPECT_EQ(playing, 0);
}

TEST_F(Channels, LoopingWrapsAtTheLoopPoints)
{
    std::vector<float> ramp = Ramp(100);
    Sound* clip = Load(ClipFile("c3.vzpcm", ramp), kModeLoopNormal);
    // The loop end is inclusive: 10 to 19 is a loop of ten frames. Playback starts at frame 0, so
    // output frame 19 is ramp[19], frame 20 wraps to ramp[10], and ten frames later frame 30 is
    // ramp[10] again.
    ASSERT_EQ(clip->setLoopPoints(10, kTimeUnitPcm, 19, kTimeUnitPcm), kOk);
    // The last frame of a 100-frame clip is 99, so 100 is refused. The loop heard below shows that
    // the refused call left the earlier points in place.
    EXPECT_EQ(clip->setLoopPoints(10, kTimeUnitPcm, 100, kTimeUnitPcm), kErrInvalidParam);
    Play(clip);
    const std::vector<float> out = Mix(40);
    EXPECT_EQ(out[2 * 19], ramp[19]);
    EXPECT_EQ(out[2 * 20], ramp[10]);
    EXPECT_EQ(out[2 * 30], ramp[10]);
}

TEST_F(Channels, EveryChannelInUseAnswersChannelAlloc)
{
    // SetUp has already started a system with the default 32 channels. It has to be released
    // before Start overwrites the pointer with a system of four.
    KitTest::TearDown();
    Start(kOutputManual, 4);
    Sound* dc = Load(ClipFile("c4.vzpcm", Constant(480, 1.0f)));
    for (int i = 0; i < 4; ++i)
        Play(dc);
    Channel* c = nullptr;
    // With the four channels taken, asking for any free one fails rather than stealing a channel
    // that plays.
    EXPECT_EQ(system->playSound(kChannelFree, dc, false, &c), kErrChannelAlloc);
    EXPECT_STREQ(ResultText(kErrChannelAlloc), "Error trying to allocate a channel.");
    int playing = 0;
    ASSERT_EQ(system->getChannelsPlaying(&playing), kOk);
    EXPECT_EQ(playing, 4);
    // 1024 frames outlast the 480-frame clip, so the four channels end here, and update() then
    // finishes them before the next play.
    Mix(1024);
    ASSERT_EQ(system->update(), kOk);
    EXPECT_EQ(system->playSound(kChannelFree, dc, false, &c), kOk) << "ended channels are free again";
    bool isVirtual = true;
    ASSERT_EQ(c->isVirtual(&isVirtual), kOk);
    EXPECT_FALSE(isVirtual);
}

TEST_F(Channels, SettersCheckTheirValues)
{
    Sound* dc = Load(ClipFile("c5.vzpcm", Constant(480, 1.0f)));
    // Played paused and not mixed in this test, so the position read at the end is the one that
    // was set.
    Channel* c = Play(dc, true);
    // 256 is the highest priority value accepted; 257 is refused, not clamped.
    EXPECT_EQ(c->setPriority(257), kErrInvalidParam);
    EXPECT_EQ(c->setPriority(256), kOk);
    EXPECT_EQ(c->setDelay(4, 0, 0), kErrInvalidParam);
    EXPECT_EQ(c->setDelay(kDelayEndMs, 0, 100), kOk) << "accepted";
    // A minimum distance of 2 above a maximum of 1 is refused.
    EXPECT_EQ(c->set3DMinMaxDistance(2, 1), kErrInvalidParam);
    // Unlike the priority, a pan level out of range is accepted and clamped: 1.5 reads back as 1.
    ASSERT_EQ(c->set3DPanLevel(1.5f), kOk);
    float level = 0;
    ASSERT_EQ(c->get3DPanLevel(&level), kOk);
    EXPECT_EQ(level, 1.0f);
    ReverbChannelProperties r{-100, -2000, 3, {}};
    ASSERT_EQ(c->setReverbProperties(&r), kOk);
    ReverbChannelProperties back{};
    ASSERT_EQ(c->getReverbProperties(&back), kOk);
    EXPECT_EQ(back.room, -2000);
    // The clip's frames run from 0 to 479, so 480 is one past the last.
    EXPECT_EQ(c->setPosition(480, kTimeUnitPcm), kErrInvalidParam);
    // 5 ms at the clip's 48000 Hz is 5 * 48 = 240 frames, the value read back in the other unit.
    ASSERT_EQ(c->setPosition(5, kTimeUnitMs), kOk);
    unsigned pcm = 0;
    ASSERT_EQ(c->getPosition(&pcm, kTimeUnitPcm), kOk);
    EXPECT_EQ(pcm, 240u);
}

// Sounds ------------------------------------------------------------------

TEST_F(Channels, StreamPlaysOnceAtATime)
{
    // A stream can be heard on one channel at a time. A second play answers kErrPlaying until the
    // first channel stops, after which the same sound plays again.
    Sound* stream = Load(ClipFile("s1.vzpcm", Constant(4800, 1.0f)), kModeCreateStream);
    Channel* first = Play(stream);
    Channel* second = nullptr;
    EXPECT_EQ(system->playSound(kChannelFree, stream, false, &second), kErrPlaying);
    ASSERT_EQ(first->stop(), kOk);
    EXPECT_EQ(system->playSound(kChannelFree, stream, false, &second), kOk);
}

TEST_F(Channels, BankReportsItsSubSoundsAndTheirLengths)
{
    // These are sample counts, not frames: b holds 24000 samples because its sub-sound is stereo
    // with 12000 frames.
    const std::vector<float> a = Constant(48000, 0.1f), b = Constant(24000, 0.2f), c = Constant(4410, 0.3f);
    const std::string path = TempPath("bank.vzpcm");
    WriteFile(path, WritePcmContainer({{kFormatPcmFloat, 1, 48000, 48000, a.data()},
                                       {kFormatPcmFloat, 2, 48000, 12000, b.data()},
                                       {kFormatPcmFloat, 1, 44100, 4410, c.data()}},
                                      true));
    Sound* bank = Load(path);
    int count = 0;
    ASSERT_EQ(bank->getNumSubSounds(&count), kOk);
    ASSERT_EQ(count, 3);
    // Frames over rate: 48000 / 48000 is 1000 ms, 12000 / 48000 is 250 ms and 4410 / 44100 is 100
    // ms. Counting the stereo sound's samples instead of its frames would give 500.
    const unsigned expectedMs[] = {1000, 250, 100};
    for (int i = 0; i < 3; ++i)
    {
        Sound* sub = nullptr;
        ASSERT_EQ(bank->getSubSound(i, &sub), kOk);
        unsigned ms = 0;
        ASSERT_EQ(sub->getLength(&ms, kTimeUnitMs), kOk);
        EXPECT_EQ(ms, expectedMs[i]) << "sub-sound " << i;
        // The bank owns its sub-sounds, so releasing one by itself is refused and it stays usable:
        // the second is played further down.
        EXPECT_EQ(sub->release(), kErrInvalidParam) << "released with its bank";
    }
    Sound* none = nullptr;
    EXPECT_EQ(bank->getSubSound(3, &none), kErrInvalidParam);
    Channel* ch = nullptr;
    // The bank is a container and cannot be played itself; one of its sub-sounds has to be.
    EXPECT_EQ(system->playSound(kChannelFree, bank, false, &ch), kErrInvalidParam);
    Sound* second = nullptr;
    ASSERT_EQ(bank->getSubSound(1, &second), kOk);
    Play(second);
    // Index 1 is the right sample of the first frame, which comes from the second channel of the
    // stereo sub-sound.
    EXPECT_FLOAT_EQ(Mix(4)[1], 0.2f);
    // The bank goes while a channel still plays one of its sub-sounds, and the release must
    // succeed all the same.
    ASSERT_EQ(bank->release(), kOk);
}

TEST_F(Channels, FilesThatAreNotSoundsOrAreCutShortAreRefused)
{
    const std::vector<float> samples = Ramp(1000);
    const std::vector<uint8_t> good = WritePcmContainer({{kFormatPcmFloat, 1, 48000, 1000, samples.data()}}, false);
    const std::string text = TempPath("text.txt");
    // Thirteen bytes of plain text, long enough that it is refused for its content and not for
    // being cut short.
    WriteFile(text, std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd', '!', '!'});
    Sound* sound = nullptr;
    EXPECT_EQ(system->createSound(text.c_str(), 0, nullptr, &sound), kErrFormat);
    EXPECT_STREQ(ResultText(kErrFormat), "Unsupported file or audio format.");
    // A failed createSound leaves the caller's null pointer null.
    EXPECT_EQ(sound, nullptr);
    EXPECT_EQ(system->createSound(TempPath("missing").c_str(), 0, nullptr, &sound), kErrFileNotFound);

    // The cuts go from an empty file, through ones that keep a few dozen bytes, to a file that
    // lacks just its last byte, which belongs to the sample data.
    for (size_t cut : {size_t(0), size_t(10), size_t(30), size_t(36), good.size() - 1})
    {
        const std::string path = TempPath("cut.vzpcm");
        WriteFile(path, std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(cut)));
        const Result r = system->createSound(path.c_str(), 0, nullptr, &sound);
        // kErrFormat is accepted below 8 bytes, which among these cuts is the empty file alone.
        // From 10 bytes on, the answer must say that the file ended early or is damaged, not that
        // its format is unknown.
        EXPECT_TRUE(r == kErrFileEof || r == kErrFileBad || (cut < 8 && r == kErrFormat)) << "cut at " << cut << ": " << r;
    }
}

// File hooks that count the reads.
struct HookLog
{
    int opens = 0, reads = 0, seeks = 0, closes = 0;
    // Just the latest seek is kept; an earlier position is overwritten.
    unsigned lastSeek = 0;
    // Bytes actually delivered, which on a short read is less than was asked for.
    size_t bytes = 0;
    std::string name;
};
// Shared by the tests that install the hooks; they assign a fresh HookLog before the opens and
// reads they measure.
HookLog g_Hooks;

Result HookOpen(const char* name, int, unsigned* size, void** handle, void**)
{
    ++g_Hooks.opens;
    g_Hooks.name = name;
    FILE* f = std::fopen(name, "rb");
    if (!f)
        return kErrFileNotFound;
    // The size is found by seeking to the end and asking for the position. The seek back to the
    // start is needed because reading begins wherever the file stands.
    std::fseek(f, 0, SEEK_END);
    *size = unsigned(std::ftell(f));
    std::fseek(f, 0, SEEK_SET);
    *handle = f;
    return kOk;
}
Result HookClose(void* handle, void*)
{
    ++g_Hooks.closes;
    std::fclose(static_cast<FILE*>(handle));
    return kOk;
}
Result HookRead(void* handle, void* buffer, unsigned size, unsigned* read, void*)
{
    ++g_Hooks.reads;
    *read = unsigned(std::fread(buffer, 1, size, static_cast<FILE*>(handle)));
    // A short read is still a useful one: the count and the bytes are handed over, and kErrFileEof
    // is returned beside them. A read that exactly reaches the end answers kOk.
    g_Hooks.bytes += *read;
    return *read < size ? kErrFileEof : kOk;
}
Result HookSeek(void* handle, unsigned position, void*)
{
    ++g_Hooks.seeks;
    g_Hooks.lastSeek = position;
    // std::fseek answers 0 on success, which is turned into the kit's own result codes here.
    return std::fseek(static_cast<FILE*>(handle), long(position), SEEK_SET) == 0 ? kOk : kErrFileCouldNotSeek;
}

TEST_F(Channels, SoundBytesComeThroughTheFileHooksAtTheGivenOffset)
{
    g_Hooks = HookLog();
    const std::vector<float> samples = Constant(2000, 0.75f);
    const std::vector<uint8_t> sound = WritePcmContainer({{kFormatPcmFloat, 1, 48000, 2000, samples.data()}}, false);
    // Something before it, something after.
    std::vector<uint8_t> archive(333 + sound.size() + 100, 0xAB);
    // The sound lies at bytes 333 to 333 + size - 1, with filler on both sides, so reading from a
    // wrong offset meets filler instead of a header.
    std::copy(sound.begin(), sound.end(), archive.begin() + 333);
    const std::string path = TempPath("archive.bin");
    WriteFile(path, archive);

    ASSERT_EQ(system->setFileSystem(&HookOpen, &HookClose, &HookRead, &HookSeek, -1), kOk);
    CreateSoundExInfo ex{};
    ex.size = sizeof(ex);
    ex.fileOffset = 333;
    // The region's length, not the archive's: it keeps the reader out of the 100 filler bytes
    // behind the sound.
    ex.length = unsigned(sound.size());
    Sound* s = nullptr;
    ASSERT_EQ(system->createSound(path.c_str(), kModeCreateSample, &ex, &s), kOk);
    EXPECT_EQ(g_Hooks.opens, 1);
    // A sample is read completely while it is made, so its file is already closed when createSound
    // returns.
    EXPECT_EQ(g_Hooks.closes, 1);
    EXPECT_EQ(g_Hooks.lastSeek, 333u);
    EXPECT_GE(g_Hooks.reads, 1);
    // Exactly the region's bytes went through the hook: nothing of the filler was read and nothing
    // was read twice.
    EXPECT_EQ(g_Hooks.bytes, sound.size());
    unsigned frames = 0;
    ASSERT_EQ(s->getLength(&frames, kTimeUnitPcm), kOk);
    EXPECT_EQ(frames, 2000u);
    Play(s);
    EXPECT_EQ(Mix(4)[0], 0.75f);

    // One past the archive's size, so no byte of the region can exist.
    ex.fileOffset = unsigned(archive.size()) + 1;
    EXPECT_EQ(system->createSound(path.c_str(), kModeCreateSample, &ex, &s), kErrFileBad) << "an offset past the end";
}

TEST_F(Channels, NonBlockingOpenIsNotReadyUntilAnUpdateAfterTheRead)
{
    Sound* s = Load(ClipFile("nb.vzpcm", Constant(4800, 0.5f)), kModeCreateSample | kModeNonBlocking);
    // Starts as ready so that the loading state expected below must have been written by the call.
    OpenState state = kOpenStateReady;
    ASSERT_EQ(s->getOpenState(&state, nullptr, nullptr), kOk);
    // No update() has run yet, so the sound must still be loading even if its file has already
    // been read. That makes the check independent of how fast the read is.
    EXPECT_EQ(state, kOpenStateLoading);
    unsigned length = 0;
    EXPECT_EQ(s->getLength(&length, kTimeUnitPcm), kErrNotReady);
    Channel* c = nullptr;
    EXPECT_EQ(system->playSound(kChannelFree, s, false, &c), kErrNotReady);
    EXPECT_STREQ(ResultText(kErrNotReady), "Operation could not be performed because specified sound/DSP connection is not ready.");
    // Polls up to 2000 times with at least a millisecond between tries, so a load that does not
    // finish fails the assertion below instead of hanging the test. update() belongs inside the
    // loop, since the state does not become ready without it.
    for (int i = 0; i < 2000 && state == kOpenStateLoading; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(system->update(), kOk);
        ASSERT_EQ(s->getOpenState(&state, nullptr, nullptr), kOk);
    }
    ASSERT_EQ(state, kOpenStateReady);
    ASSERT_EQ(s->getLength(&length, kTimeUnitPcm), kOk);
    EXPECT_EQ(length, 4800u);
    EXPECT_EQ(system->playSound(kChannelFree, s, false, &c), kOk);

    // Load expects kOk even though the file is missing: a non-blocking open reports its failure
    // later, through the open state, and other calls on the sound then answer with the file's own
    // error.
    Sound* bad = Load(TempPath("missing-nb"), kModeNonBlocking);
    // state is still ready from the first sound, so this loop tests for the error state instead of
    // for loading.
    for (int i = 0; i < 2000 && state != kOpenStateError; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(system->update(), kOk);
        ASSERT_EQ(bad->getOpenState(&state, nullptr, nullptr), kOk);
    }
    EXPECT_EQ(state, kOpenStateError);
    EXPECT_EQ(bad->getLength(&length, kTimeUnitPcm), kErrFileNotFound);
}

TEST_F(Channels, ASoundReleasedWhileLoadingLeavesTheOthersToBecomeReady)
{
    Sound* first = Load(ClipFile("nb-first.vzpcm", Constant(4800, 0.5f)), kModeCreateSample | kModeNonBlocking);
    Sound* second = Load(ClipFile("nb-second.vzpcm", Constant(2400, 0.25f)), kModeCreateSample | kModeNonBlocking);
    // No update() has run since the two opens, so first cannot have become ready yet. Releasing it
    // now must not hold up or lose the load behind it.
    ASSERT_EQ(first->release(), kOk);
    OpenState state = kOpenStateLoading;
    for (int i = 0; i < 2000 && state == kOpenStateLoading; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(system->update(), kOk);
        ASSERT_EQ(second->getOpenState(&state, nullptr, nullptr), kOk);
    }
    EXPECT_EQ(state, kOpenStateReady);
    unsigned length = 0;
    EXPECT_EQ(second->getLength(&length, kTimeUnitPcm), kOk);
    // The two clips differ in length, so 2400 also shows that second received its own data and not
    // that of first.
    EXPECT_EQ(length, 2400u);
}

// A user sound fed by its read callback on the mixer thread.
Result HalfCallback(Sound*, void* data, unsigned length)
{
    // length counts bytes, and a float takes four, hence length / 4 samples.
    float* f = static_cast<float*>(data);
    for (unsigned i = 0; i < length / 4; ++i)
        f[i] = 0.5f;
    return kOk;
}

TEST_F(Channels, UserSoundsFromTheirReadCallbackOrAsABuffer)
{
    CreateSoundExInfo ex{};
    ex.size = sizeof(ex);
    // The largest length the field holds, so the sound does not run out during the test.
    ex.length = 0xFFFFFFFFu;
    ex.channels = 1;
    // Below the output's 48000 Hz, so the sound is resampled: 3000 output frames use about 3000 *
    // 22050 / 48000 = 1378 source frames. The source is constant, so interpolating gives exactly
    // 0.5 again.
    ex.defaultFrequency = 22050;
    ex.format = kFormatPcmFloat;
    ex.decodeBufferSize = 4096;
    ex.pcmReadCallback = &HalfCallback;
    Sound* fed = nullptr;
    ASSERT_EQ(system->createSound(nullptr, kModeOpenUser | kModeCreateStream | kModeLoopOff, &ex, &fed), kOk);
    Play(fed);
    const std::vector<float> out = Mix(3000);
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(out[2 * 2999], 0.5f);

    ex.pcmReadCallback = nullptr;
    // Bytes again: 1000 mono frames of two bytes each for 16-bit samples. With no read callback
    // the sound is a plain buffer of this size.
    ex.length = 1000 * 2;
    ex.format = kFormatPcm16;
    Sound* buffer = nullptr;
    ASSERT_EQ(system->createSound(nullptr, kModeOpenUser, &ex, &buffer), kOk);
    unsigned bytes = 0;
    ASSERT_EQ(buffer->getLength(&bytes, kTimeUnitPcmBytes), kOk);
    EXPECT_EQ(bytes, 2000u);
    ex.format = 9;
    EXPECT_EQ(system->createSound(nullptr, kModeOpenUser, &ex, &buffer), kErrInvalidParam);
    ex.size = 100;
    EXPECT_EQ(system->createSound(nullptr, kModeOpenUser, &ex, &buffer), kErrInvalidParam);
}

TEST(AudioKitResults, TextsOfTheTableAndPastIt)
{
    // Codes are written as numbers here, while other tests ask for the same texts by constant, for
    // example kErrFormat. Together they hold constant, number and text in step.
    const struct
    {
        Result code;
        const char* text;
    } cases[] = {
        {0, "No errors."},
        {10, "Error trying to allocate a channel."},
        {25, "Unsupported file or audio format."},
        {36, "An invalid object handle was used."},
        {37, "An invalid parameter was passed to this function."},
        {54, "Operation could not be performed because specified sound/DSP connection is not ready."},
        {96, "Unknown error."},
        {1000, "Unknown error."},
        {-1, "Unknown error."},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(ResultText(c.code), c.text) << c.code;
    // Codes that must have a text of their own, whatever it says. 95 is among them and 96 above
    // falls back to the unknown text, so the table ends at 95.
    for (Result r : {19, 20, 22, 23, 33, 43, 60, 80, 95})
        EXPECT_STRNE(ResultText(r), "Unknown error.") << r;
}
}
}

namespace audiokit::tests::ChannelTestsFile
{
namespace
{
// The hooks are called from the mixer thread as well as the test's: the
// counts are kept under one lock.
std::mutex g_CountLock;
std::map<unsigned, int> g_Live;     // allocations not yet freed, by type
std::map<unsigned, int> g_Allocs;   // allocations made, by type
std::map<void*, unsigned> g_TypeOf; // the type each was made with
// Remembers each block's type by its address, so that CountingFree can compare it with the type it
// is given.
void* CountingAlloc(unsigned size, unsigned type)
{
    void* p = std::malloc(size);
    std::lock_guard<std::mutex> lock(g_CountLock);
    ++g_Live[type];
    ++g_Allocs[type];
    g_TypeOf[p] = type;
    return p;
}
void CountingFree(void* p, unsigned type)
{
    {
        // The entry is erased before the block is freed. Once freed, the address can be handed out
        // again to another thread, and a later erase would remove that thread's new entry. The
        // lock is dropped before std::free, which does not need it.
        std::lock_guard<std::mutex> lock(g_CountLock);
        EXPECT_EQ(g_TypeOf[p], type) << "freed with the type it was made with";
        g_TypeOf.erase(p);
        --g_Live[type];
    }
    std::free(p);
}

// A count read under the lock, as the mixer thread may be counting.
int Allocs(unsigned type)
{
    std::lock_guard<std::mutex> lock(g_CountLock);
    return g_Allocs[type];
}
int Live(unsigned type)
{
    std::lock_guard<std::mutex> lock(g_CountLock);
    // A type not counted so far reads as 0, because operator[] adds the missing entry. Adding it
    // changes the map, which is one more reason to hold the lock for a read.
    return g_Live[type];
}
void ClearCounts()
{
    // g_TypeOf is left as it is: a block still held keeps its entry for the check when it is
    // freed.
    std::lock_guard<std::mutex> lock(g_CountLock);
    g_Live.clear();
    g_Allocs.clear();
}
// Every type's live count, once the system is released.
std::map<unsigned, int> LiveCounts()
{
    // Returns a copy, so the caller can walk it after the lock is gone.
    std::lock_guard<std::mutex> lock(g_CountLock);
    return g_Live;
}

TEST(AudioKitMemory, SampleAndEffectBuffersComeFromTheHooksByType)
{
    ClearCounts();
    // Installed before System_Create, so the system's own allocations are counted as well. The
    // reallocation hook may be null.
    ASSERT_EQ(Memory_Initialize(&CountingAlloc, nullptr, &CountingFree, kMemoryAll), kOk);
    System* s = nullptr;
    ASSERT_EQ(System_Create(&s), kOk);
    ASSERT_EQ(s->setOutput(kOutputManual), kOk);
    ASSERT_EQ(s->init(4, 0, nullptr), kOk);
    Sound* sound = nullptr;
    ASSERT_EQ(s->createSound(ClipFile("mem.vzpcm", Constant(100, 0.5f)).c_str(), 0, nullptr, &sound), kOk);
    // The file's samples as they are; floats only once the sound plays.
    EXPECT_EQ(Allocs(kMemorySample), 1);
    EXPECT_EQ(Live(kMemorySample), 1);
    Channel* c = nullptr;
    ASSERT_EQ(s->playSound(kChannelFree, sound, false, &c), kOk);
    // The count of allocations goes from 1 to 2 because playing adds the decoded floats, while the
    // live count stays at 1 because the encoded block is freed in exchange.
    EXPECT_EQ(Allocs(kMemorySample), 2);
    EXPECT_EQ(Live(kMemorySample), 1) << "the encoded bytes let go once decoded";
    // Room for 32 stereo frames, two floats to a frame.
    float out[64];
    ASSERT_EQ(testing::MixManual(s, out, 32), kOk);
    EXPECT_GT(Allocs(kMemoryDSP), 0);
    EXPECT_GT(Allocs(kMemoryObject), 0);
    ASSERT_EQ(s->release(), kOk);
    for (const auto& [type, live] : LiveCounts())
        EXPECT_EQ(live, 0) << "type " << type << " all freed";
    // The hooks come out after the system's release, so the blocks it gave back went through
    // CountingFree. Nulls with a type mask of 0 are accepted.
    ASSERT_EQ(Memory_Initialize(nullptr, nullptr, nullptr, 0), kOk);
    // An allocation hook without a matching free hook is refused.
    EXPECT_EQ(Memory_Initialize(&CountingAlloc, nullptr, nullptr, kMemoryAll), kErrInvalidParam);
}

TEST(AudioKitMemory, OnTheSilentOutputASoundReadsItsSamplesFromItsFileWhenFirstDecoded)
{
    ClearCounts();
    ASSERT_EQ(Memory_Initialize(&CountingAlloc, nullptr, &CountingFree, kMemoryAll), kOk);
    System* s = nullptr;
    ASSERT_EQ(System_Create(&s), kOk);
    ASSERT_EQ(s->setOutput(kOutputNoSound), kOk);
    ASSERT_EQ(s->init(4, 0, nullptr), kOk);
    // The sound inside a larger file, as a resource region of an archive.
    const std::vector<float> ramp = Ramp(500);
    const std::vector<uint8_t> sound = WritePcmContainer({{kFormatPcmFloat, 1, 48000, 500, ramp.data()}}, false);
    std::vector<uint8_t> archive(333 + sound.size() + 100, 0xAB);
    std::copy(sound.begin(), sound.end(), archive.begin() + 333);
    const std::string path = TempPath("silent.bin");
    WriteFile(path, archive);
    CreateSoundExInfo ex{};
    ex.size = sizeof(ex);
    ex.fileOffset = 333;
    ex.length = unsigned(sound.size());

    Sound* kept = nullptr;
    ASSERT_EQ(s->createSound(path.c_str(), kModeCreateSample, &ex, &kept), kOk);
    EXPECT_EQ(Live(kMemorySample), 0) << "no sample bytes held before they are asked for";
    unsigned frames = 0;
    ASSERT_EQ(kept->getLength(&frames, kTimeUnitPcm), kOk);
    EXPECT_EQ(frames, 500u);
    // Filled with -1, which the ramp does not contain (it runs from 0 to 499 / 65536), so a sample
    // left unwritten shows up in the comparison.
    std::vector<float> read(500, -1.0f);
    unsigned bytes = 0;
    // The first request for samples: the bytes are now fetched from the file, at the region's
    // offset and not at the start of the archive.
    ASSERT_EQ(kept->readData(0, read.data(), unsigned(read.size() * sizeof(float)), &bytes), kOk);
    EXPECT_EQ(bytes, 500u * sizeof(float));
    EXPECT_EQ(read, ramp) << "the region's samples, from the right offset";
    Channel* c = nullptr;
    ASSERT_EQ(s->playSound(kChannelFree, kept, false, &c), kOk) << "decoded once, it plays";

    // A file gone before the first play: the play fails with the file's
    // error and nothing is left half made.
    Sound* gone = nullptr;
    // Made while the file is still there. As its samples are not held yet, removing the file
    // afterwards leaves the first play with nothing to decode.
    ASSERT_EQ(s->createSound(path.c_str(), kModeCreateSample, &ex, &gone), kOk);
    std::filesystem::remove(path);
    Channel* none = nullptr;
    EXPECT_NE(s->playSound(kChannelFree, gone, false, &none), kOk);
    EXPECT_EQ(none, nullptr);
    // The sound that failed to play is still not released here, so the zero counts below also
    // cover what the failed play had allocated.
    ASSERT_EQ(s->release(), kOk);
    for (const auto& [type, live] : LiveCounts())
        EXPECT_EQ(live, 0) << "type " << type << " all freed";
    ASSERT_EQ(Memory_Initialize(nullptr, nullptr, nullptr, 0), kOk);
}

// On the silent output only a sound's headers are read when it is made;
// headers that reach past the first bytes are read whole, with the same
// sound made either way.
TEST(AudioKitMemory, OnTheSilentOutputASoundIsMadeFromItsHeadersAlone)
{
    System* s = nullptr;
    ASSERT_EQ(System_Create(&s), kOk);
    ASSERT_EQ(s->setOutput(kOutputNoSound), kOk);
    ASSERT_EQ(s->init(4, 0, nullptr), kOk);
    ASSERT_EQ(s->setFileSystem(&HookOpen, &HookClose, &HookRead, &HookSeek, -1), kOk);
    // 6000 floats are 24000 bytes of samples, large enough that reading headers alone is clearly
    // told apart from reading the file.
    const std::vector<float> ramp = Ramp(6000);
    const std::vector<float> half(ramp.begin(), ramp.begin() + 3000);
    std::vector<uint8_t> listedWav = WriteWav({kFormatPcmFloat, 1, 48000, 6000, ramp.data()});
    // A chunk before the data that the first bytes do not hold.
    std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 0x40, 0x1F, 0, 0};
    // Eight bytes of chunk header followed by the 0x1F40 = 8000 bytes that its size field
    // announces, low byte first.
    list.resize(8 + 0x1F40, 'x');
    // Byte 36 follows the 12-byte RIFF header and a 24-byte format chunk, so the long chunk lands
    // between the format and the data.
    listedWav.insert(listedWav.begin() + 36, list.begin(), list.end());
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
        int subSounds;
        bool headersAlone;
    } cases[] = {{"container", WritePcmContainer({{kFormatPcmFloat, 1, 48000, 6000, ramp.data()}}, false), 0, true},
                 {"bank", WritePcmContainer({{kFormatPcmFloat, 1, 48000, 3000, half.data()}, {kFormatPcmFloat, 1, 48000, 3000, half.data()}}, true), 2, true},
                 {"wav", WriteWav({kFormatPcmFloat, 1, 48000, 6000, ramp.data()}), 0, true},
                 {"wav with a long chunk before its data", listedWav, 0, false}};
    for (const auto& c : cases)
    {
        const std::string path = TempPath("headers.bin");
        WriteFile(path, c.bytes);
        // Reset for each case, since the byte count below has to belong to this sound alone.
        g_Hooks = HookLog();
        Sound* sound = nullptr;
        ASSERT_EQ(s->createSound(path.c_str(), kModeCreateSample, nullptr, &sound), kOk) << c.what;
        // For the plain container a quarter is a little over 6000 bytes. The long-chunk file must
        // instead reach at least its full size; more is allowed, as its first bytes may be read
        // once by themselves and again with the whole.
        if (c.headersAlone)
            EXPECT_LT(g_Hooks.bytes, c.bytes.size() / 4) << c.what;
        else
            EXPECT_GE(g_Hooks.bytes, c.bytes.size()) << c.what;
        int count = -1;
        ASSERT_EQ(sound->getNumSubSounds(&count), kOk);
        ASSERT_EQ(count, c.subSounds) << c.what;
        // A bank has no samples of its own to read, so its second sub-sound stands in. It lies
        // behind the first one's data, which also tests the offset kept from the headers.
        Sound* heard = sound;
        if (c.subSounds > 0)
        {
            ASSERT_EQ(sound->getSubSound(1, &heard), kOk);
        }
        const std::vector<float>& expected = c.subSounds > 0 ? half : ramp;
        std::vector<float> read(expected.size(), -1.0f);
        unsigned bytes = 0;
        ASSERT_EQ(heard->readData(0, read.data(), unsigned(read.size() * sizeof(float)), &bytes), kOk) << c.what;
        EXPECT_EQ(bytes, expected.size() * sizeof(float)) << c.what;
        EXPECT_EQ(read, expected) << c.what;
        // Released before the next case writes other bytes to the same path.
        ASSERT_EQ(sound->release(), kOk);
    }
    ASSERT_EQ(s->release(), kOk);
}
}
}
