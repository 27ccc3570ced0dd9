/*
 * Tests the sound manager's cache and the handles and channels that hang on it. A sound opened in
 * the background sits in the loading list until a frame sees it ready and moves it to the loaded
 * list, where later requests can share it; disposed sounds wait in a third list until they are
 * destroyed. Tests drive this with Frame and FramesWhile, and make the kit fail through
 * RefuseCall. A refusal set without a narrower condition stays until the same call is set back to
 * kOk.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Modules/Audio/Tests/SoundKitTest.h"
#include "Runtime/Utilities/CRC32.h"

namespace SoundCacheTestsFile
{
namespace
{
using namespace audiotest;
using SoundCache = SoundKitTest;

// Two requests made before either has loaded get two instances. Once loaded, the front of the
// loaded list answers for both, so later requests agree on one of them.
TEST_F(SoundCache, SharesLoadedSoundsByResourceIndexAndModeButNeverOneStillOpening)
{
    SoundHandle first = sounds->GetHandle(Resource("mem:/sounds/tone.pcm"), -1, kBackground, 0, nullptr, false);
    ASSERT_EQ(SoundHandleAPI::GetLoadState(first), SoundHandle::kLoadStateOpening);
    SoundHandle whileOpening = sounds->GetHandle(Resource("mem:/sounds/tone.pcm"), -1, kBackground, 0, nullptr, false);
    EXPECT_NE(first.GetInstance(), whileOpening.GetInstance());
    FramesWhile(first, SoundHandle::kLoadStateOpening);
    FramesWhile(whileOpening, SoundHandle::kLoadStateOpening);
    ASSERT_EQ(SoundHandleAPI::GetLoadState(first), SoundHandle::kLoadStateLoaded);

    // The first of them to have loaded is shared from now on.
    SoundHandle shared = sounds->GetHandle(Resource("mem:/sounds/tone.pcm"), -1, kBackground, 0, nullptr, false);
    EXPECT_EQ(shared.GetInstance(), sounds->GetLoadedSounds().front());
    EXPECT_TRUE(shared == first || shared == whileOpening);
    EXPECT_EQ(sounds->GetHandle(Resource("mem:/sounds/tone.pcm"), -1, kBackground, 0, nullptr, false).GetInstance(), shared.GetInstance());
    // Each row changes one part of the key against the first request: the path, the index or the
    // mode.
    struct Case
    {
        const char* path;
        int index;
        unsigned mode;
    } others[] = {{"mem:/sounds/other.pcm", -1, kBackground}, {"mem:/sounds/tone.pcm", 0, kBackground}, {"mem:/sounds/tone.pcm", -1, kSample}};
    for (const Case& c : others)
    {
        SoundHandle other = sounds->GetHandle(Resource(c.path), c.index, c.mode, 0, nullptr, false);
        EXPECT_NE(other.GetInstance(), first.GetInstance()) << c.path << " " << c.index << " " << c.mode;
    }
    // Sounds opened blocking are loaded at once.
    SoundHandle blocking = sounds->GetHandle(Resource("mem:/sounds/tone.pcm"), -1, kSample, 0, nullptr, false);
    EXPECT_EQ(SoundHandleAPI::GetLoadState(blocking), SoundHandle::kLoadStateLoaded);
    EXPECT_TRUE(log.errors.empty());
}

// Handles are counted, and the last release decides by state: a loaded sound goes to the disposed
// list, while one still opening stays in the loading list and ends up cached with no handle.
TEST_F(SoundCache, TheLastHandleOfALoadedSoundDisposesItAndOneStillOpeningStaysCached)
{
    SoundHandle loaded = sounds->GetHandle(Resource("mem:/sounds/tone.pcm"), -1, kSample, 0, nullptr, false);
    SoundHandle copy = loaded;
    copy.Release();
    EXPECT_EQ(sounds->GetLoadedSounds().size(), 1u) << "one handle is left";
    SoundHandle::Instance* instance = loaded.GetInstance();
    loaded.Release();
    ASSERT_EQ(sounds->GetDisposedSounds().size(), 1u);
    EXPECT_EQ(sounds->GetDisposedSounds()[0], instance);
    EXPECT_TRUE(sounds->GetLoadedSounds().empty());
    // Disposing only queues the instance; the frame destroys it, and the pointer taken above must
    // not be followed afterwards.
    Frame();
    EXPECT_TRUE(sounds->GetDisposedSounds().empty());

    SoundHandle opening = sounds->GetHandle(Resource("mem:/sounds/other.pcm"), -1, kBackground, 0, nullptr, false);
    SoundHandle::Instance* kept = opening.GetInstance();
    opening.Release();
    EXPECT_TRUE(sounds->GetDisposedSounds().empty());
    ASSERT_EQ(sounds->GetLoadingSounds().size(), 1u);
    // The handle is gone, so the list itself is watched. The count bounds the wait at 2000 sleeps
    // of a millisecond, about two seconds at least, and the check after the loop reports a
    // timeout.
    for (int i = 0; i < 2000 && !sounds->GetLoadingSounds().empty(); ++i)
    {
        CurrentThread::Sleep(0.001);
        Frame();
    }
    ASSERT_EQ(sounds->GetLoadedSounds().size(), 1u);
    SoundHandle again = sounds->GetHandle(Resource("mem:/sounds/other.pcm"), -1, kBackground, 0, nullptr, false);
    // The same instance comes back, so it was kept and not opened a second time.
    EXPECT_EQ(again.GetInstance(), kept);
}

TEST_F(SoundCache, ABankGoesThroughItsSubSoundAndABrokenFileFails)
{
    SoundHandle bank = sounds->GetHandle(Resource("mem:/sounds/bank.pcm"), 1, kBackground, 0, nullptr, false);
    // Starts with the state right after the request and then adds each change, so the list shows
    // the order of states and not how many frames each one took.
    std::vector<int> states{SoundHandleAPI::GetLoadState(bank)};
    for (int i = 0; i < 2000 && states.back() != SoundHandle::kLoadStateLoaded; ++i)
    {
        CurrentThread::Sleep(0.001);
        Frame();
        if (SoundHandleAPI::GetLoadState(bank) != states.back())
            states.push_back(SoundHandleAPI::GetLoadState(bank));
    }
    EXPECT_EQ(states, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(SoundHandleAPI::GetLengthMS(bank), 25.0f) << "the second entry: 200 frames at 8000 Hz";

    SoundHandle broken = sounds->GetHandle(Resource("mem:/sounds/broken.pcm"), -1, kBackground, 0, nullptr, false);
    // Made while the sound is still opening, so the channel is valid but waits for the sound.
    SoundChannel waiting = broken.CreateChannel(false);
    ASSERT_TRUE(waiting.IsValid());
    FramesWhile(broken, SoundHandle::kLoadStateOpening);
    // The update that saw the failure disposed and destroyed it.
    EXPECT_FALSE(broken.IsValid());
    EXPECT_TRUE(sounds->GetLoadingSounds().empty());
    EXPECT_TRUE(sounds->GetDisposedSounds().empty());
    EXPECT_FALSE(waiting.IsValid()) << "the deferred channel went with it";
    // An emptied handle can still be asked for a channel and answers with an invalid one.
    EXPECT_FALSE(broken.CreateChannel(false).IsValid());
}

// Covers both outcomes of the retry: the first refusal spares the second attempt, so the sound
// loads and nothing is logged; the second refusal hits both, and a single error names the
// resource.
TEST_F(SoundCache, CreationRetriesWithoutTheSuggestedTypeOnceThenReportsTheResource)
{
    audiokit::testing::RefuseCall(kit, "createSound", audiokit::kErrFormat, 8);
    SoundHandle retried = sounds->GetHandle(Resource("mem:/sounds/tone.pcm"), -1, kSample, 0, nullptr, false);
    EXPECT_EQ(SoundHandleAPI::GetLoadState(retried), SoundHandle::kLoadStateLoaded);
    EXPECT_TRUE(log.errors.empty());

    audiokit::testing::RefuseCall(kit, "createSound", audiokit::kErrFormat);
    SoundHandle refused = sounds->GetHandle(Resource("mem:/sounds/other.pcm"), -1, kSample, 0, nullptr, false);
    EXPECT_FALSE(refused.IsValid());
    EXPECT_EQ(SoundHandleAPI::GetLoadState(refused), SoundHandle::kLoadStateNone);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0], "Error: Cannot create FMOD::Sound instance for resource mem:/sounds/other.pcm, (Unsupported file or audio format.)");
}

// The same getters are asked while opening, once loaded and after destruction. Zero stands for not
// known, so a caller need not check the state first.
TEST_F(SoundCache, LengthAndFrequencyAreZeroUntilLoadedAndAfterDestruction)
{
    SoundHandle handle = sounds->GetHandle(Resource("mem:/sounds/tone.pcm"), -1, kBackground, 0, nullptr, false);
    SoundHandle keep = handle;
    EXPECT_EQ(SoundHandleAPI::GetLengthMS(handle), 0.0f);
    EXPECT_EQ(SoundHandleAPI::GetFrequency(handle), 0.0f);
    FramesWhile(handle, SoundHandle::kLoadStateOpening);
    EXPECT_EQ(SoundHandleAPI::GetLengthMS(handle), 100.0f);
    EXPECT_EQ(SoundHandleAPI::GetFrequency(handle), 8000.0f);
    // Disposes the instance directly although two handles still hold it. The frame then destroys
    // it, and the handles must notice rather than point at freed memory.
    handle.GetInstance()->Dispose();
    Frame();
    EXPECT_FALSE(keep.IsValid()) << "a disposed instance leaves its handles empty";
    EXPECT_EQ(SoundHandleAPI::GetLengthMS(keep), 0.0f);
    EXPECT_EQ(SoundHandleAPI::GetFrequency(keep), 0.0f);
}

TEST_F(SoundCache, PlayFailuresByKitResult)
{
    SoundHandle handle = sounds->GetHandle(Resource("mem:/sounds/tone.pcm"), -1, kSample, 0, nullptr, false);
    // The channel column tells whether the caller still gets a valid channel. Only the not-ready
    // result gives one, because that play is put off instead of dropped.
    struct Case
    {
        audiokit::Result result;
        bool channel;
        const char* warning;
        const char* error;
    } cases[] = {
        {audiokit::kErrChannelAlloc, false, "Ran out of virtual channels. Sound will not be played.", nullptr},
        {audiokit::kErrNotReady, true,
         "Streaming system overload -- deferring playback. FMOD Error: Operation could not be performed because specified sound/DSP connection is not ready.",
         nullptr},
        {audiokit::kErrFileBad, false, nullptr, "Sound could not be played. FMOD Error: Error loading file."},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        audiokit::testing::RefuseCall(kit, "playSound", c.result);
        SoundChannel channel = handle.CreateChannel(true);
        // Lifted at once, so that the frame below can play the deferred channel.
        audiokit::testing::RefuseCall(kit, "playSound", audiokit::kOk);
        EXPECT_EQ(channel.IsValid(), c.channel) << c.result;
        // Whole lists are compared, so an extra message fails the case as much as a missing one.
        EXPECT_EQ(log.warnings, c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{}) << c.result;
        EXPECT_EQ(log.errors, c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{}) << c.result;
        if (channel.IsValid())
        {
            // Deferred on a loaded sound: a later update plays it.
            EXPECT_EQ(channel->GetFMODChannel(), nullptr);
            Frame();
            EXPECT_NE(channel->GetFMODChannel(), nullptr);
            EXPECT_TRUE(handle.GetInstance()->GetDeferredChannels().empty());
            channel->Stop();
        }
    }

    // A waiting play the kit refuses for want of channels when its sound
    // is ready ends there (54 alone is asked again, above).
    SoundHandle opening = sounds->GetHandle(Resource("mem:/sounds/other.pcm"), -1, kBackground, 0, nullptr, false);
    SoundChannel refused = opening.CreateChannel(false);
    // Set while the play is still waiting, so it strikes when the sound has loaded and the
    // deferred channel is started.
    audiokit::testing::RefuseCall(kit, "playSound", audiokit::kErrChannelAlloc);
    log.Clear();
    FramesWhile(opening, SoundHandle::kLoadStateOpening);
    audiokit::testing::RefuseCall(kit, "playSound", audiokit::kOk);
    EXPECT_FALSE(refused.IsValid());
    EXPECT_EQ(log.warnings, std::vector<std::string>{"Ran out of virtual channels. Sound will not be played."});
    EXPECT_TRUE(opening.GetInstance()->GetChannelList().empty());

    SoundHandle::Instance* instance = handle.GetInstance();
    // Queues the instance without running a frame, so it still exists and can be asked for a
    // channel, which it must refuse.
    sounds->DisposeSound(instance);
    log.Clear();
    SoundHandle same = handle;
    EXPECT_FALSE(instance->CreateChannel(same, false).IsValid());
    EXPECT_EQ(log.errors, std::vector<std::string>{"Error: Trying to play disposed sound!\n"});
}

// One stream cannot feed two channels. The first channel takes the handle's own instance, and the
// second play makes another one for itself and moves the handle to it.
TEST_F(SoundCache, AStreamGetsAnInstancePerPlayingChannel)
{
    constexpr unsigned kStream = audiokit::kModeLoopNormal | audiokit::kMode3D | 0x40 | audiokit::kModeCreateStream;
    SoundHandle clipHandle = sounds->GetHandle(Resource("mem:/sounds/tone.pcm"), -1, kStream, 1, nullptr, false);
    SoundHandle::Instance* first = clipHandle.GetInstance();
    SoundChannel a = clipHandle.CreateChannel(true);
    ASSERT_TRUE(a.IsValid());
    EXPECT_EQ(clipHandle.GetInstance(), first);
    SoundChannel b = clipHandle.CreateChannel(true);
    ASSERT_TRUE(b.IsValid());
    ASSERT_NE(clipHandle.GetInstance(), first) << "the handle follows the newest instance";
    EXPECT_NE(b->GetFMODChannel(), nullptr);
    // The two instances form a ring: each one's next sibling is the other.
    EXPECT_EQ(first->GetNextSibling(), clipHandle.GetInstance());
    EXPECT_EQ(clipHandle.GetInstance()->GetNextSibling(), first);
    EXPECT_TRUE(log.errors.empty());
    EXPECT_TRUE(log.warnings.empty());
}

// With the open state refused, a wait for the sound could go on for good. The limit ends it, and
// the sound is reported by name.
TEST_F(SoundCache, WaitsForASoundThatNeverOpensAreBoundedAndNameItOnce)
{
    // Shortened to keep the test quick. The limit is not part of the fixture, so it is set back to
    // 2.0 at the end for the tests that follow.
    SetSoundOpenWaitLimitForTests(0.05);
    SoundHandle handle = sounds->GetHandle(Resource("mem:/sounds/other.pcm"), -1, kBackground, 0, nullptr, false);
    // The kit never tells the open state: the sound stays opening.
    audiokit::testing::RefuseCall(kit, "getOpenState", audiokit::kErrInternal);
    handle.GetInstance()->Dispose();
    sounds->FlushDisposedSounds();
    const std::string gaveUp = "Gave up waiting for sound mem:/sounds/other.pcm to finish opening";
    EXPECT_EQ(log.errors, std::vector<std::string>{gaveUp});
    // Giving up does not destroy the sound: it stays queued, since it may still be opening.
    EXPECT_EQ(sounds->GetDisposedSounds().size(), 1u);

    SoundHandle second = sounds->GetHandle(Resource("mem:/sounds/tone.pcm"), -1, kBackground, 0, nullptr, false);
    log.Clear();
    // The close waits for both sounds, first the one still loading and then the one already
    // disposed, which is why the second name is reported again.
    manager->CloseFMOD();
    EXPECT_EQ(log.errors, (std::vector<std::string>{"Gave up waiting for sound mem:/sounds/tone.pcm to finish opening",
                                                    "Gave up waiting for sound mem:/sounds/other.pcm to finish opening"}));
    EXPECT_FALSE(second.IsValid());
    SetSoundOpenWaitLimitForTests(2.0);
    audiokit::testing::RefuseCall(kit, "getOpenState", audiokit::kOk);
    // Brings the system back up before the fixture's teardown and takes the sound manager anew, as
    // the earlier pointer dates from before the close.
    ASSERT_TRUE(manager->InitFMOD(audiokit::kOutputManual));
    sounds = manager->GetSoundManager();
}

// Works the tag out again from the text itself, without its terminating zero as strlen leaves that
// out. The two tags must differ, or the two kinds of user data could not be told apart by them.
TEST_F(SoundCache, TagsAreTheComplementOfTheTypeTextsCrc)
{
    for (const char* text : {kSoundInstanceUserDataText, kSoundChannelUserDataText})
        EXPECT_EQ(SoundUserDataTag(text), ~Crc32End(Crc32UpdateBytes(Crc32Begin(), text, std::strlen(text))));
    EXPECT_NE(SoundUserDataTag(kSoundInstanceUserDataText), SoundUserDataTag(kSoundChannelUserDataText));
}

TEST_F(SoundCache, OffTheMainThreadCallsAreLoggedAndRefused)
{
    SoundHandle handle = sounds->GetHandle(Resource("mem:/sounds/tone.pcm"), -1, kSample, 0, nullptr, false);
    SoundChannel channel = handle.CreateChannel(true);
    // With the trap off, a call from the wrong thread is logged and turned away, so the test can
    // go on and read the message. It is switched on again right after the thread ends.
    SetAudioMainThreadTrap(false);
    // Both calls run on one thread that is joined before the log is read, so the two errors are
    // there and in a fixed order.
    std::thread([&] {
        sounds->Update();
        channel.Get()->Stop();
    }).join();
    SetAudioMainThreadTrap(true);
    EXPECT_EQ(log.errors, (std::vector<std::string>{"Function void SoundManager::Update() may only be called from main thread!",
                                                    "Function void SoundChannelInstance::Stop() may only be called from main thread!"}));
    EXPECT_TRUE(channel.IsValid()) << "the refused stop left the channel";
}

}
}
