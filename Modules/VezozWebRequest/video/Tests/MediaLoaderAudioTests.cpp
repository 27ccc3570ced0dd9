/*
 * Runs the loader's audio against scripted clips: a test registers a clip under one address, lets
 * an owner with chosen track targets open it, then moves the scripted clock and looks at taps,
 * mixes and providers. Kit work happens on other threads, so pumping the owner or waiting for the
 * kit comes before checks that depend on it. The last test sets a running clock against a closing
 * loader.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "Modules/VezozWebRequest/video/Tests/VideoTestOwner.h"

namespace
{
    const char* const kAudioUrl = "https://media.example.test/sound.mp4";

    // The second track differs in channels, rate and language, so an answer taken from the wrong
    // track shows. The first keeps the script's own format.
    mediakit::ClipScript TwoTrackClip(double duration = 2.0)
    {
        mediakit::ClipScript clip = VideoTestClip(duration);
        mediakit::ClipAudioTrack english;
        english.language = "en";
        mediakit::ClipAudioTrack french;
        french.channels = 1;
        french.sampleRate = 44100;
        french.language = "fr";
        clip.audio = {english, french};
        return clip;
    }

    class MediaLoaderAudioTest : public VideoLoaderTest
    {
    };

    // With no audio tracks, configuration succeeds before it builds a mix, so the item has none at
    // all rather than an empty one.
    TEST_F(MediaLoaderAudioTest, AClipWithoutAudioHasNoTracksAndNoMix)
    {
        mediakit::scripted::RegisterClip(kAudioUrl, VideoTestClip());
        VideoTestOwner owner;
        ASSERT_TRUE(owner.OpenReady(kAudioUrl));
        EXPECT_EQ(owner.loader.GetAudioTrackCount(), 0);
        EXPECT_FALSE(owner.loader.GetPlayerItem()->GetAudioMix());
    }

    TEST_F(MediaLoaderAudioTest, ATrackWithATargetGetsATapAndOneWithoutPlaysDirect)
    {
        mediakit::scripted::RegisterClip(kAudioUrl, TwoTrackClip());
        VideoTestOwner owner;
        owner.AddAudioTrack(true, true);
        owner.AddAudioTrack(true, false);
        ASSERT_TRUE(owner.OpenReady(kAudioUrl));
        ASSERT_EQ(owner.loader.GetAudioTrackCount(), 2);
        EXPECT_TRUE(owner.loader.GetAudioTap(0));
        EXPECT_FALSE(owner.loader.GetAudioTap(1));
        ASSERT_TRUE(owner.loader.GetPlayerItem()->GetAudioMix());
        // Only the tapped track has an entry in the mix; the direct one plays without any.
        EXPECT_EQ(owner.loader.GetPlayerItem()->GetAudioMix()->inputParameters.size(), 1u);
        // One direct track is enough to size the infos for both, so the tapped track answers the
        // defaults as well.
        ASSERT_EQ(owner.loader.GetDirectAudioInfoCount(), 2u);
        for (uint16_t i = 0; i < 2; ++i)
        {
            EXPECT_EQ(owner.loader.GetDirectAudioVolume(i), 1.0f);
            EXPECT_FALSE(owner.loader.GetDirectAudioMute(i));
        }
        EXPECT_EQ(owner.loader.GetAudioChannelCount(1), 1);
        EXPECT_EQ(owner.loader.GetAudioSampleRate(1), 44100u);
        EXPECT_EQ(std::string(owner.loader.GetAudioLanguageCode(1).c_str()), "fr");
        EXPECT_EQ(std::string(owner.loader.GetAudioLanguageCode(5).c_str()), "");
        EXPECT_EQ(owner.loader.GetAudioChannelCount(5), 0);
    }

    TEST_F(MediaLoaderAudioTest, AnAssetTargetWarnsAndStopsTheAudioConfiguration)
    {
        mediakit::scripted::RegisterClip(kAudioUrl, TwoTrackClip());
        VideoLogCapture log;
        VideoTestOwner owner;
        // The owner's lookup answers live and persistent for this id: an asset, which passes as a
        // target but cannot be played through.
        owner.sources[77] = {true, true};
        const bool enabled = true, samplesOnly = false, sourceMode = true;
        owner.AddAudioTrack(enabled, samplesOnly, 77, sourceMode);
        owner.AddAudioTrack(true, true);
        ASSERT_TRUE(owner.OpenReady(kAudioUrl)) << "readiness goes on regardless";
        // Exactly one warning, as the first track's failure ends the loop before the second is
        // looked at.
        EXPECT_EQ(log.Count("Invalid AudioSource for VideoPlayback. Use an instance of an AudioSource in the scene."), 1);
        EXPECT_FALSE(owner.loader.GetPlayerItem()->GetAudioMix());
        EXPECT_FALSE(owner.AudioTracks()[0].configured);
        EXPECT_FALSE(owner.loader.GetAudioTap(1)) << "configuration stopped at the first track";
    }

    TEST_F(MediaLoaderAudioTest, MuteThenVolumeKeepsTheTrackSilentUntilUnmuted)
    {
        mediakit::scripted::RegisterClip(kAudioUrl, TwoTrackClip());
        VideoTestOwner owner;
        owner.AddAudioTrack(true, false);
        owner.AddAudioTrack(true, false);
        ASSERT_TRUE(owner.OpenReady(kAudioUrl));
        const mediakit::PlayerItemRef& item = owner.loader.GetPlayerItem();
        owner.loader.SetDirectAudioMute(true, 1);
        EXPECT_EQ(item->GetAudioMix()->inputParameters[0].volume, 0.0f);
        // The count of mix changes tells a volume that was only stored from one that was
        // installed; the stored value alone would not.
        const int changes = item->AudioMixChanges();
        owner.loader.SetDirectAudioVolume(0.5f, 1);
        EXPECT_EQ(item->AudioMixChanges(), changes) << "a muted track's volume is only stored";
        EXPECT_EQ(owner.loader.GetDirectAudioVolume(1), 0.5f);
        EXPECT_TRUE(owner.loader.GetDirectAudioMute(1));
        // Unmuting has to bring in the 0.5 set while muted, in an entry that names the second
        // track.
        owner.loader.SetDirectAudioMute(false, 1);
        ASSERT_EQ(item->GetAudioMix()->inputParameters.size(), 1u);
        EXPECT_EQ(item->GetAudioMix()->inputParameters[0].volume, 0.5f);
        EXPECT_EQ(item->GetAudioMix()->inputParameters[0].trackId, item->GetAsset()->TracksWithMediaType(mediakit::kMediaTypeAudio)[1]->trackId);
        // Same value, out of range: nothing happens.
        const int settled = item->AudioMixChanges();
        owner.loader.SetDirectAudioVolume(0.5f, 1);
        owner.loader.SetDirectAudioMute(true, 9);
        EXPECT_EQ(item->AudioMixChanges(), settled);
        EXPECT_EQ(owner.loader.GetDirectAudioVolume(9), 0.0f);
    }

    // Drains a provider's queue as the mixer would and answers the frames
    // that were queued (the consumer adds its own fades around gaps).
    uint64_t DrainVideoProvider(const AudioSampleProviderRef& provider)
    {
        // Read before consuming, because the output may hold fades that were never queued.
        const uint64_t queued = provider->GetAvailableSampleFrameCount();
        std::vector<float> out(4096 * provider->GetChannelCount());
        while (provider->GetAvailableSampleFrameCount() > 0)
            provider->ConsumeSampleFrames(out.data(), (uint32_t)out.size());
        return queued;
    }

    TEST_F(MediaLoaderAudioTest, EveryFrameOfAOneSecondClipReachesTheProvider)
    {
        mediakit::ClipScript clip = TwoTrackClip(1.0);
        clip.audio.resize(1);
        mediakit::scripted::RegisterClip(kAudioUrl, clip);
        VideoTestOwner owner;
        owner.AddAudioTrack(true, true);
        ASSERT_TRUE(owner.OpenReady(kAudioUrl));
        owner.loader.Play();
        owner.Pump();
        const AudioSampleProviderRef provider = owner.AudioTracks()[0].provider;
        ASSERT_TRUE(provider);
        uint64_t frames = 0;
        // Twelve steps of 0.1 s run 0.2 s past the end of the clip, so its last samples are
        // delivered as well. One second at the track's 48000 frames a second must add up exactly,
        // with nothing lost or doubled between the steps.
        for (int i = 0; i < 12; ++i)
        {
            owner.Play(0.1);
            frames += DrainVideoProvider(provider);
        }
        EXPECT_EQ(frames, 48000u);
        EXPECT_EQ(owner.ended, 1);
    }

    TEST_F(MediaLoaderAudioTest, ASeekDiscardsWhatTheProvidersHold)
    {
        mediakit::scripted::RegisterClip(kAudioUrl, TwoTrackClip());
        VideoTestOwner owner;
        owner.AddAudioTrack(true, true);
        owner.AddAudioTrack(true, true);
        ASSERT_TRUE(owner.OpenReady(kAudioUrl));
        owner.loader.Play();
        owner.Play(0.2);
        // The counter is read atomically, since the taps flush from the kit's threads.
        const int before = owner.flushes.load();
        owner.loader.SeekTo(mediakit::TimeMake(1, 1));
        owner.Pump();
        owner.Play(0.1);
        // A lower bound, because with two taps the number of flushes for one seek is not fixed.
        EXPECT_GE(owner.flushes.load(), before + 1);
    }

    TEST_F(MediaLoaderAudioTest, AfterStopOutputTheTapsQueueNothing)
    {
        mediakit::ClipScript clip = TwoTrackClip();
        clip.audio.resize(1);
        mediakit::scripted::RegisterClip(kAudioUrl, clip);
        VideoTestOwner owner;
        owner.AddAudioTrack(true, true);
        ASSERT_TRUE(owner.OpenReady(kAudioUrl));
        owner.loader.Play();
        owner.Pump();
        const AudioSampleProviderRef provider = owner.AudioTracks()[0].provider;
        owner.Play(0.1);
        // Proves that the tap was delivering and leaves the queue empty, so whatever is found at
        // the end must have been queued after the stop.
        EXPECT_GT(DrainVideoProvider(provider), 0u);
        owner.loader.StopOutput();
        mediakit::scripted::Advance(0.3);
        // Lets tap calls already under way finish; checking earlier could miss a late one.
        mediakit::WaitKitIdle();
        EXPECT_EQ(provider->GetAvailableSampleFrameCount(), 0u);
    }
}

namespace
{
    // The kit plays on its own threads (events, taps) while the main thread
    // flushes and finally closes: run under the thread sanitizer.
    TEST_F(MediaLoaderAudioTest, ACloseWhileTapsRunStaysSafe)
    {
        mediakit::ClipScript clip = TwoTrackClip(30.0);
        // Puts a stall at 0.1 s, 0.4 s and so on to 2.8 s, with a route change 0.05 s after each,
        // so notices keep coming while the taps run.
        for (double t = 0.1; t < 3.0; t += 0.3)
        {
            clip.stalls.push_back(t);
            clip.routeChanges.push_back(t + 0.05);
        }
        mediakit::scripted::RegisterClip(kAudioUrl, clip);
        auto owner = std::make_unique<VideoTestOwner>();
        // One tapped and one direct track, so both ways of playing are open during the close.
        owner->AddAudioTrack(true, true);
        owner->AddAudioTrack(true, false);
        ASSERT_TRUE(owner->OpenReady(kAudioUrl));
        owner->loader.Play();
        std::atomic<bool> stop{false};
        // Moves the clip on from a second thread without waiting for the main one, so kit calls
        // can fall at any point of the flushes and the close.
        std::thread clock([&] {
            while (!stop.load())
            {
                mediakit::scripted::Advance(0.01);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        for (int i = 0; i < 200; ++i)
        {
            owner->loader.UpdateQueueFlush();
            owner->loader.CopyPixelBufferForItemTime(owner->loader.GetCurrentTime());
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        // The clock is stopped only after the owner is gone, so the kit can still deliver during
        // the close and after the destruction. The final wait keeps its work from running on past
        // the test.
        owner->loader.Close();
        owner.reset();
        stop.store(true);
        clock.join();
        mediakit::WaitKitIdle();
    }
}
