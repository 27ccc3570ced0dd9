/*
 * Checks how clip descriptions are read, written back and refused, and how the kit answers when
 * its back end is "none". The description tests go through ReadClip, which hands the text to the
 * parser as bytes with an explicit length. The back end and the registered clips are shared by the
 * whole process, so the last test selects its back end first and finishes by restoring "none" and
 * clearing the clips.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/MediaKit/MediaKit.h"
#include "Platform/MediaKit/ScriptedClip.h"

namespace
{
    bool ReadClip(const std::string& text, mediakit::ClipScript& clip, std::string& error)
    {
        return mediakit::ParseClipScript(reinterpret_cast<const uint8_t*>(text.data()), text.size(), clip, error);
    }

    TEST(ClipScript, ADescriptionWritesBackToTheSameClip)
    {
        mediakit::ClipScript clip;
        std::string error;
        ASSERT_TRUE(ReadClip("vzclip 1 # a comment\nduration 2.5\nvideo 1920 1080 25 ap4h 32 1 2 3 4\ndatarate 300000\n"
                             "audio 2 48000 en 440\naudio 1 44100 - 220\nstall 0.5\nitem-fails \"Lost the stream.\"\n",
                             clip, error))
            << error;
        // The values are checked against the first text before the round trip, since a statement
        // lost by the reader would also be absent from both written texts and go unnoticed there.
        EXPECT_EQ(clip.duration, 2.5);
        ASSERT_EQ(clip.video.size(), 1u);
        EXPECT_EQ(clip.video[0].subtype, mediakit::kCodecAppleProRes4444);
        EXPECT_EQ(clip.video[0].depth, 32);
        // The datarate statement belongs to the video track before it. Without such a track it is
        // refused, as the "datarate 5" case of the next test shows.
        EXPECT_EQ(clip.video[0].dataRate, 300000.0);
        ASSERT_EQ(clip.audio.size(), 2u);
        EXPECT_EQ(clip.audio[1].language, "");
        EXPECT_EQ(clip.itemError, "Lost the stream.");
        mediakit::ClipScript again;
        ASSERT_TRUE(ReadClip(mediakit::WriteClipScript(clip), again, error)) << error;
        EXPECT_EQ(mediakit::WriteClipScript(again), mediakit::WriteClipScript(clip));
    }

    TEST(ClipScript, DamagedDescriptionsAreRefusedWithTheirLine)
    {
        struct Case
        {
            const char* text;
            const char* error;
        } cases[] = {
            {"", "not a clip description"},
            {"vzclip 2\n", "line 1: expected \"vzclip 1\""},
            {"vzclip 1\nvideo 0 64 30 BGRA 0 0 0 0 0\n", "line 2: bad video track"},
            {"vzclip 1\nvideo 64 64 30 BGRA 0 0 0 0 256\n", "line 2: bad colour"},
            {"vzclip 1\naudio 9 48000 en 440\n", "line 2: bad audio track"},
            {"vzclip 1\nduration nan\n", "line 2: unknown or malformed statement"},
            {"vzclip 1\ndatarate 5\n", "line 2: unknown or malformed statement"},
            {"vzclip 1\nitem-fails \"open\n", "line 2: unclosed or stray quote"},
            {"vzclip 1\nitem-fails a\"b\n", "line 2: unclosed or stray quote"},
            {"vzclip 1\nwarp 9\n", "line 2: unknown or malformed statement"},
        };
        for (const Case& c : cases)
        {
            mediakit::ClipScript clip;
            std::string error;
            EXPECT_FALSE(ReadClip(c.text, clip, error)) << c.text;
            EXPECT_EQ(error, c.error) << c.text;
        }
        // The explicit length of 10 covers the nine characters of the first line and the NUL after
        // it. A std::string made from the bare literal would stop before the NUL.
        const std::string withNul("vzclip 1\n\0", 10);
        mediakit::ClipScript clip;
        std::string error;
        EXPECT_FALSE(ReadClip(withNul, clip, error));
    }

    TEST(ClipScript, TheNoneBackendRefusesEveryAsset)
    {
        mediakit::SetBackend(mediakit::Backend::kNone);
        mediakit::scripted::RegisterClip("https://x.test/a.mp4", mediakit::ClipScript());
        mediakit::AssetRef asset = mediakit::Asset::Create("https://x.test/a.mp4", true);
        ASSERT_TRUE(asset);
        bool done = false;
        asset->LoadValuesAsynchronously({"tracks", "playable"}, [&] { done = true; });
        // The load reports back later through a callback that refers to the local flag, so the kit
        // has to be idle before the flag is read or goes out of scope.
        mediakit::WaitKitIdle();
        EXPECT_TRUE(done);
        std::string error;
        EXPECT_EQ(asset->StatusOfValue("playable", &error), mediakit::KeyStatus::kFailed);
        EXPECT_EQ(error, "no video decoder on this platform");
        EXPECT_FALSE(asset->IsPlayable());
        EXPECT_FALSE(mediakit::Asset::Create("not a url", true));
        EXPECT_TRUE(mediakit::SetBackendByName("scripted"));
        EXPECT_FALSE(mediakit::SetBackendByName("ffmpeg"));
        mediakit::SetBackend(mediakit::Backend::kNone);
        mediakit::scripted::ClearClips();
    }
}
