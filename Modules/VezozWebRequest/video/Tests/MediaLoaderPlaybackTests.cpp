/*
 * Checks a media loader's playback against scripted clips: rates, seeks, looping, stalls, the
 * missing-frame watchdog, track geometry and frame copies. A test registers a clip under one
 * stream URL, opens it through a VideoTestOwner, gives the loader commands and then reads the
 * loader, its player or the recorded callbacks. Seeks and multiplier changes complete when the
 * owner pumps, so the place of a Pump() decides whether a test sees a change under way or
 * finished. The loader's clock moves by hand, through Play() or VideoTestClockValue().
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Modules/VezozWebRequest/video/Tests/VideoTestOwner.h"

namespace
{
    const char* const kStreamUrl = "https://media.example.test/long.mp4";

    class MediaLoaderPlaybackTest : public VideoLoaderTest
    {
    protected:
        // The ASSERT inside ends only this helper, not the calling test: a failed open is
        // reported, but the test body runs on.
        void OpenLong(VideoTestOwner& owner, mediakit::ClipScript clip = VideoTestClip(10.0))
        {
            mediakit::scripted::RegisterClip(kStreamUrl, clip);
            ASSERT_TRUE(owner.OpenReady(kStreamUrl));
        }
    };

    TEST_F(MediaLoaderPlaybackTest, RatesMoveTheMultiplierToTheNearestPowerOfTwo)
    {
        // The player rate is the asked rate divided by the multiplier. Nearest is meant on a log2
        // scale: 3.0 has log2 1.58, which rounds to 2, so the multiplier is 4 and the player runs
        // at 3 / 4 = 0.75. 2.5 (log2 1.32) gives 2, and 1.5 (log2 0.58) gives 2 with player rate
        // 0.75. Rates below 1 and negative rates keep multiplier 1 and reach the player unchanged.
        struct Case
        {
            float first;    // sets the starting multiplier (0: none)
            int32_t start;
            float rate;
            int32_t multiplier;
            float playerRate;
        } cases[] = {
            {0.0f, 1, 1.0f, 1, 1.0f},
            {0.0f, 1, 3.0f, 4, 0.75f},
            {3.0f, 4, 0.4f, 1, 0.4f},
            {2.5f, 2, 1.5f, 2, 0.75f},
            {0.0f, 1, -2.0f, 1, -2.0f},
        };
        for (const Case& c : cases)
        {
            // A new owner for each row brings the multiplier back to 1, which the rows without a
            // first rate expect as their start.
            VideoTestOwner owner;
            OpenLong(owner);
            owner.loader.Play();
            if (c.first != 0.0f)
            {
                owner.loader.SetPlaybackRate(c.first);
                // Lets the first change finish, so the rate under test starts from a settled
                // multiplier.
                owner.Pump();
            }
            ASSERT_EQ(owner.loader.GetCompositionRateMultiplier(), c.start) << c.rate;
            owner.loader.SetPlaybackRate(c.rate);
            owner.Pump();
            EXPECT_EQ(owner.loader.GetCompositionRateMultiplier(), c.multiplier) << c.rate;
            EXPECT_FLOAT_EQ(owner.loader.GetPlayer()->Rate(), c.playerRate) << c.rate;
            EXPECT_FALSE(owner.loader.IsChangingCompositionRateMultiplier());
        }
    }

    TEST_F(MediaLoaderPlaybackTest, RateOneWithMultiplierOneOnlyChangesThePlayerRate)
    {
        VideoTestOwner owner;
        OpenLong(owner);
        owner.loader.Play();
        owner.Pump();
        // Opening and playing may already have scaled the composition or sought, so the counts are
        // taken here and only what SetPlaybackRate(1) adds is judged.
        const int scales = owner.loader.GetComposition()->ScaleCount();
        const size_t seeks = owner.loader.GetPlayer()->Seeks().size();
        owner.loader.SetPlaybackRate(1.0f);
        owner.Pump();
        EXPECT_EQ(owner.loader.GetComposition()->ScaleCount(), scales);
        EXPECT_EQ(owner.loader.GetPlayer()->Seeks().size(), seeks) << "the player already runs at 1";
    }

    // Rate 3 gives multiplier 4 and player rate 0.75. One second of wall time moves the player
    // 0.75 s through the scaled composition, and the loader must report that as 0.75 x 4 = 3 s of
    // clip time.
    TEST_F(MediaLoaderPlaybackTest, TheClipClockRunsAtClipTimeUnderAMultiplier)
    {
        VideoTestOwner owner;
        OpenLong(owner);
        owner.loader.Play();
        // No Pump() follows yet, so the checks below see the change while its seek is still
        // pending.
        owner.loader.SetPlaybackRate(3.0f);
        // During the change the clock reads the pending seek time.
        EXPECT_TRUE(owner.loader.IsChangingCompositionRateMultiplier());
        EXPECT_EQ(mediakit::TimeGetSeconds(owner.loader.GetCurrentTime()), 0.0);
        owner.Pump();
        owner.Play(1.0);
        EXPECT_NEAR(mediakit::TimeGetSeconds(owner.loader.GetCurrentTime()), 3.0, 1e-3);
    }

    // The tolerance is half a second of play at the new player rate, and it lies on one side only:
    // before the target in reverse, after it going forward. Rate -2 with multiplier 1 gives 2 x
    // 0.5 = 1 s before; rate 2.5 with multiplier 2 gives 1.25 x 0.5 = 0.625 s after.
    TEST_F(MediaLoaderPlaybackTest, SeekTolerancesFollowTheDirection)
    {
        VideoTestOwner owner;
        OpenLong(owner);
        owner.loader.Play();
        owner.Pump();
        owner.loader.SetPlaybackRate(-2.0f);
        // Read before any Pump(): the seek is issued inside SetPlaybackRate itself. The record is
        // copied, so later seeks cannot change it.
        const mediakit::SeekRecord back = owner.loader.GetPlayer()->Seeks().back();
        EXPECT_FLOAT_EQ((float)mediakit::TimeGetSeconds(back.toleranceBefore), 1.0f);
        EXPECT_EQ(mediakit::TimeGetSeconds(back.toleranceAfter), 0.0);
        owner.Pump();
        owner.loader.SetPlaybackRate(2.5f);
        const mediakit::SeekRecord forward = owner.loader.GetPlayer()->Seeks().back();
        EXPECT_EQ(mediakit::TimeGetSeconds(forward.toleranceBefore), 0.0);
        EXPECT_NEAR(mediakit::TimeGetSeconds(forward.toleranceAfter), 2.5 * 0.5 / 2, 1e-6);
    }

    TEST_F(MediaLoaderPlaybackTest, LoopIsIgnoredBeforeReadinessAndTheEndCallbackFiresForLoops)
    {
        mediakit::scripted::RegisterClip(kStreamUrl, VideoTestClip(0.5));
        VideoTestOwner owner;
        ASSERT_TRUE(owner.loader.OpenWithURL(kStreamUrl));
        owner.loader.SetLoop(true);
        EXPECT_FALSE(owner.loader.GetLoop());
        // At most 20 frames, so a loader that never becomes ready fails the next assertion instead
        // of hanging the run.
        for (int i = 0; i < 20 && !owner.loader.IsReady(); ++i)
            owner.Pump(1);
        ASSERT_TRUE(owner.loader.IsReady());
        // The early SetLoop(true) was dropped, not kept for later: readiness does not bring it
        // back.
        EXPECT_FALSE(owner.loader.GetLoop());
        owner.loader.SetLoop(true);
        EXPECT_EQ(owner.loader.GetPlayer()->GetActionAtItemEnd(), mediakit::ActionAtItemEnd::kNone);
        owner.loader.Play();
        owner.Pump();
        // Playing 0.6 s of a 0.5 s clip passes the end once and leaves the clock about 0.1 s into
        // the second round, hence the limit of 0.2 below.
        owner.Play(0.6);
        EXPECT_EQ(owner.ended, 1);
        EXPECT_EQ(owner.loader.GetPlayState(), 1) << "a looping clip plays on";
        EXPECT_LT(mediakit::TimeGetSeconds(owner.loader.GetCurrentTime()), 0.2);

        owner.loader.SetLoop(false);
        // From about 0.1 s another 0.6 s passes the end again. Without the loop the callback still
        // fires, and this time the play state changes to 2.
        owner.Play(0.6);
        EXPECT_EQ(owner.ended, 2);
        EXPECT_EQ(owner.loader.GetPlayState(), 2);
    }

    // Three seeks tell the cases apart: the first completes and counts, the second is stopped
    // before its completion is pumped, and the third passes no callback, so a count above 1 would
    // mean that the old one had survived.
    TEST_F(MediaLoaderPlaybackTest, StopClearsASeekCompletedCallback)
    {
        VideoTestOwner owner;
        OpenLong(owner);
        int completed = 0;
        owner.loader.SeekTo(mediakit::TimeMake(1, 1), true, [](void* t) { ++*static_cast<int*>(t); }, &completed, mediakit::TimeZero(), mediakit::TimeZero());
        owner.Pump();
        EXPECT_EQ(completed, 1);
        owner.loader.SeekTo(mediakit::TimeMake(2, 1), true, [](void* t) { ++*static_cast<int*>(t); }, &completed, mediakit::TimeZero(), mediakit::TimeZero());
        owner.loader.Stop();
        owner.Pump();
        EXPECT_EQ(completed, 1);
        owner.loader.SeekTo(mediakit::TimeMake(3, 1));
        owner.Pump();
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(owner.loader.GetPlayState(), 2);
    }

    TEST_F(MediaLoaderPlaybackTest, TheStreamingWatchdogReportsOnceForStreamsOnly)
    {
        // A frameless clip plays but yields no pixel buffers, which is the condition the watchdog
        // waits on.
        mediakit::ClipScript frameless = VideoTestClip(60.0);
        frameless.frameless = true;

        // A local file never reports, however long frames are missing.
        const std::string path = VideoTestWrite("frameless.vzclip", mediakit::WriteClipScript(frameless));
        VideoTestOwner local;
        ASSERT_TRUE(local.OpenReady(path));
        local.loader.Play();
        local.Pump();
        // Only the loader's clock jumps; the scripted player is not advanced, so the wait grows
        // while the clip time stays put.
        VideoTestClockValue() += 100.0;
        EXPECT_FALSE(local.loader.CopyPixelBufferForItemTime(local.loader.GetCurrentTime()));
        EXPECT_TRUE(local.errors.empty());

        // A stream reports after max(2 / (fps x rate), 5) seconds, once.
        VideoTestOwner stream;
        OpenLong(stream, frameless);
        stream.loader.Play();
        stream.Pump();
        VideoTestClockValue() += 4.9;
        EXPECT_FALSE(stream.loader.CopyPixelBufferForItemTime(stream.loader.GetCurrentTime()));
        EXPECT_TRUE(stream.errors.empty());
        // At 30 fps and rate 1 the first term is 2 / 30 = 0.07 s, so the floor of 5 s decides: 4.9
        // s is silent and 5.1 s reports. The further 10 s below must add nothing.
        VideoTestClockValue() += 0.2;
        stream.loader.CopyPixelBufferForItemTime(stream.loader.GetCurrentTime());
        VideoTestClockValue() += 10.0;
        stream.loader.CopyPixelBufferForItemTime(stream.loader.GetCurrentTime());
        // Comparing the whole list checks the text and also that there is just one message.
        EXPECT_EQ(stream.errors, (std::vector<std::string>{std::string("Player having difficulty streaming video \"") + kStreamUrl + "\""}));

        // At player rate 0 the wait never ends.
        VideoTestOwner paused;
        OpenLong(paused, frameless);
        paused.loader.Play();
        paused.Pump();
        // The rate is set on the player itself, not through the loader. With rate 0 the term 2 /
        // (fps x rate) has no finite value, so even a million seconds is not long enough.
        paused.loader.GetPlayer()->SetRate(0.0f);
        VideoTestClockValue() += 1e6;
        paused.loader.CopyPixelBufferForItemTime(paused.loader.GetCurrentTime());
        EXPECT_TRUE(paused.errors.empty());
    }

    TEST_F(MediaLoaderPlaybackTest, GeometryBeforeAndAfterTheTracksAreRead)
    {
        mediakit::scripted::RegisterClip(kStreamUrl, VideoTestClip(2.0, 1920, 1080));
        // With split alpha the loader reports half the track's width, 1920 / 2 = 960, and leaves
        // the height at 1080.
        VideoTestOwner owner(true);
        ASSERT_TRUE(owner.loader.OpenWithURL(kStreamUrl));
        // Nothing has been pumped since the open, so the getters give their defaults: zero sizes,
        // rate and duration, and a time scale of 1000000000.
        EXPECT_EQ(owner.loader.GetWidth(), 0u);
        EXPECT_EQ(owner.loader.GetHeight(), 0u);
        EXPECT_EQ(owner.loader.GetFrameRate(), 0.0);
        EXPECT_EQ(owner.loader.GetDuration(), 0.0);
        EXPECT_EQ(owner.loader.GetTimeScale(), 1000000000);
        for (int i = 0; i < 20 && !owner.loader.IsReady(); ++i)
            owner.Pump(1);
        EXPECT_EQ(owner.loader.GetWidth(), 960u);
        EXPECT_EQ(owner.loader.GetHeight(), 1080u);
        EXPECT_EQ(owner.loader.GetPixelFormat(), 1);
        EXPECT_EQ(owner.loader.GetFrameRate(), 30.0);
        EXPECT_EQ(owner.loader.GetDuration(), 2.0);
    }

    TEST_F(MediaLoaderPlaybackTest, AlphaFollowsTheTrackSubtypeAndDepth)
    {
        // The two 32-bit pixel formats count as having alpha whatever the depth says. ProRes 4444
        // does so only at depth 32, and depth 32 alone is not enough, as the 'avc1' row shows.
        struct Case
        {
            uint32_t subtype;
            int32_t depth;
            int32_t format;
        } cases[] = {
            {mediakit::kPixelFormat32BGRA, 0, 1},
            {mediakit::kPixelFormat32ARGB, 0, 1},
            {mediakit::kCodecAppleProRes4444, 32, 1},
            {mediakit::kCodecAppleProRes4444, 24, 0},
            {mediakit::FourCC('a', 'v', 'c', '1'), 32, 0},
        };
        for (const Case& c : cases)
        {
            mediakit::ClipScript clip = VideoTestClip();
            clip.video[0].subtype = c.subtype;
            clip.video[0].depth = c.depth;
            mediakit::scripted::RegisterClip(kStreamUrl, clip);
            VideoTestOwner owner;
            ASSERT_TRUE(owner.OpenReady(kStreamUrl));
            EXPECT_EQ(owner.loader.GetPixelFormat(), c.format) << c.subtype << " " << c.depth;
        }
    }

    TEST_F(MediaLoaderPlaybackTest, DuringAMultiplierChangeTheEndOfClipIsIgnored)
    {
        VideoTestOwner owner;
        OpenLong(owner, VideoTestClip(0.5));
        owner.loader.Play();
        owner.Pump();
        owner.loader.SetPlaybackRate(3.0f);
        ASSERT_TRUE(owner.loader.IsChangingCompositionRateMultiplier());
        // The end notice arrives before the change's seek has completed.
        owner.loader.GetPlayerItem()->PostNotification(mediakit::kItemDidPlayToEndTimeNotification);
        // The queue is flushed directly because Pump() would first wait for the kit, which lets
        // the seek complete and ends the change under test.
        owner.loader.UpdateQueueFlush();
        EXPECT_EQ(owner.ended, 0);
        EXPECT_EQ(owner.loader.GetPlayState(), 1);
    }

    TEST_F(MediaLoaderPlaybackTest, AStallLogsAndSeeksToWhereItStalled)
    {
        mediakit::ClipScript clip = VideoTestClip(10.0);
        clip.stalls.push_back(0.5);
        VideoLogCapture log;
        VideoTestOwner owner;
        OpenLong(owner, clip);
        owner.loader.Play();
        owner.Pump();
        const size_t seeks = owner.loader.GetPlayer()->Seeks().size();
        // Two steps of 0.25 s bring the player exactly to the scripted stall at 0.5 s. The loader
        // must answer with one extra seek back to that time.
        owner.Play(0.5, 0.25);
        EXPECT_EQ(log.Count("Video playback stalled at 0.50s. Forcing resume.\n\nUnable to maintain real-time playback of clip."), 1);
        ASSERT_EQ(owner.loader.GetPlayer()->Seeks().size(), seeks + 1);
        EXPECT_NEAR(mediakit::TimeGetSeconds(owner.loader.GetPlayer()->Seeks().back().time), 0.5, 1e-6);
    }

    TEST_F(MediaLoaderPlaybackTest, ALostOutputDeviceRestartsPlaybackOnlyWhilePlaying)
    {
        VideoLogCapture log;
        VideoTestOwner owner;
        OpenLong(owner);
        mediakit::scripted::PostRouteChange(2);
        // Handles the first notice while nothing plays. Left in the queue, it could be taken after
        // Play() and cause a restart.
        owner.Pump();
        EXPECT_EQ(log.Count("Restarting video playback after audio device change"), 0);
        owner.loader.Play();
        owner.Pump();
        mediakit::scripted::PostRouteChange(1);
        owner.Pump();
        EXPECT_EQ(log.Count("Restarting video playback after audio device change"), 0);
        mediakit::scripted::PostRouteChange(2);
        owner.Pump();
        // The capture keeps messages from the whole test, so a count of 1 means that only this
        // last notice, reason 2 during playback, caused a restart.
        EXPECT_EQ(log.Count("Restarting video playback after audio device change"), 1);
        EXPECT_EQ(owner.loader.GetPlayer()->Rate(), 1.0f);
    }

    TEST_F(MediaLoaderPlaybackTest, FramesCarryTheClipsFlatColour)
    {
        VideoTestOwner owner;
        OpenLong(owner);
        owner.loader.Play();
        owner.Pump();
        mediakit::PixelBufferRef frame = owner.loader.CopyPixelBufferForItemTime(owner.loader.GetCurrentTime());
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->pixelFormat, mediakit::kPixelFormat32BGRA);
        EXPECT_EQ(frame->width, 64u);
        // Bytes 0 and 2 are the 40 and 200 that VideoTestClip() sets in colour[0] and colour[2],
        // so a swap of the two channels would show.
        EXPECT_EQ(frame->bytes[0], 40);
        EXPECT_EQ(frame->bytes[2], 200);
        EXPECT_FALSE(owner.loader.CopyPixelBufferForItemTime(owner.loader.GetCurrentTime())) << "no new frame at the same time";
        // 0.1 s at 30 fps covers about three frames, so a new one is due.
        owner.Play(0.1);
        EXPECT_TRUE(owner.loader.CopyPixelBufferForItemTime(owner.loader.GetCurrentTime()));
    }
}
