/*
 * Exercises frame sampling, the video player and the full-screen movie against scripted clips and
 * a real OpenGL ES context. Tests write a clip file, load it, let the kit and main queue settle,
 * then check textures, delegate calls, console lines and pause calls. The ShellVideoTest fixture
 * sets up the backend, shell state and context; MoviePlaybackTest adds recorded pause hooks on
 * top. Much of the state is global, so each fixture resets it and movies are deleted before the
 * next one starts.
 */
#include <gtest/gtest.h>

#include <GLES3/gl3.h>
#include <png.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Video/AVKitVideoPlayback.h"
#include "Classes/Video/CVTextureCache.h"
#include "Classes/Video/VideoPlayer.h"
#include "Classes/VezozAppController.h"
#include "Platform/AppShell/GLContext.h"
#include "Platform/MediaKit/ScriptedClip.h"
#include "Runtime/Logging/LogSystem.h"
#include "testing/ScratchFolders.h"

namespace
{
    // The console lines printed while it lives.
    class VideoConsole
    {
    public:
        // The hook is a plain function without a user pointer, so it finds its object through
        // s_Current. Only one console can therefore record at a time: a second would take over the
        // lines, and its end would unhook the first.
        VideoConsole()
        {
            s_Current = this;
            SetLogOutputHook(&Hook);
        }
        ~VideoConsole()
        {
            SetLogOutputHook(nullptr);
            s_Current = nullptr;
        }
        VideoConsole(const VideoConsole&) = delete;
        VideoConsole& operator=(const VideoConsole&) = delete;
        // Compares whole lines, so the expected text must include the trailing newline.
        int Count(const std::string& line) const
        {
            int n = 0;
            for (const auto& l : lines)
                n += l == line ? 1 : 0;
            return n;
        }
        std::vector<std::string> lines;

    private:
        static bool Hook(int, const char* format, va_list args)
        {
            // vsnprintf cuts longer messages at 4095 characters plus the terminator.
            char text[4096];
            std::vsnprintf(text, sizeof(text), format, args);
            if (s_Current != nullptr)
                s_Current->lines.push_back(text);
            return false;
        }
        static inline VideoConsole* s_Current = nullptr;
    };

    // Counts callbacks instead of just flagging them, so a test can tell one ready message from
    // two. A null error is kept as "(none)", which sets it apart from an error with empty text.
    class RecordingVideoDelegate : public VideoPlayerDelegate
    {
    public:
        void onPlayerReady() override { ++ready; }
        void onPlayerDidFinishPlayingVideo() override { ++finished; }
        void onPlayerError(const std::string* error) override { errors.push_back(error != nullptr ? *error : std::string("(none)")); }
        int ready = 0, finished = 0;
        std::vector<std::string> errors;
    };

    std::string ShellClipFile(const char* name, const mediakit::ClipScript& clip)
    {
        // Shared by the program's tests; it goes when they all passed.
        const std::string path = (TestScratch::ProgramFolder("vz-shellvideo") / name).string();
        const std::string text = mediakit::WriteClipScript(clip);
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        return "file://" + path;
    }

    // The default 64 x 64 matches the screen size the fixture sets. At 10 frames a second a new
    // frame is due every 0.1 s, which the time steps in the frame tests build on.
    mediakit::ClipScript ShellClip(uint32_t width = 64, uint32_t height = 64, double duration = 3.0)
    {
        mediakit::ClipScript clip;
        clip.duration = duration;
        mediakit::ClipVideoTrack v;
        v.width = width;
        v.height = height;
        v.frameRate = 10;
        // B G R A: a warm orange.
        v.colour[0] = 32;
        v.colour[1] = 128;
        v.colour[2] = 240;
        v.colour[3] = 255;
        clip.video.push_back(v);
        return clip;
    }

    // Reads a texture back through a framebuffer: RGBA rows, bottom first.
    std::vector<uint8_t> ReadTexture(GLuint texture, int width, int height)
    {
        GLuint fb = 0;
        glGenFramebuffers(1, &fb);
        glBindFramebuffer(GL_FRAMEBUFFER, fb);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        // Starts as zeros and stays so when the framebuffer is incomplete, so the colour checks
        // fail cleanly instead of reading undefined data. A 64 x 64 texture takes 64 * 64 * 4 =
        // 16384 bytes.
        std::vector<uint8_t> pixels((size_t)width * height * 4, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fb);
        return pixels;
    }

    // A debugging aid that checks nothing: if the file can't be opened it returns quietly and the
    // test goes on.
    void WriteFramePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height)
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr)
            return;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, f);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // GL rows come bottom first and PNG wants the top row first, so a 64-row image is written
        // from row 63 down to row 0.
        for (int y = height - 1; y >= 0; --y)
            png_write_row(png, rgba.data() + (size_t)y * width * 4);
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
    }

    // A 64 x 64 OpenGL ES 3 context on Mesa, the shell's chosen API.
    class ShellVideoTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The scripted backend and an empty clip list come first, and the route-change flag is
            // cleared because it is static and would otherwise carry over from an earlier test.
            mediakit::SetBackend(mediakit::Backend::kScripted);
            mediakit::scripted::ClearClips();
            VideoPlayer::ResetAudioRouteChangedForTests();
            GetShellState().selectedRenderingApi = apiOpenGLES3;
            m_Context.reset(appshell::GLContext::Create(apiOpenGLES3));
            if (!m_Context || !m_Context->MakeCurrent())
                GTEST_SKIP() << "no OpenGL ES context";
            appshell::GetMainScreen().SetBoundsSize({64, 64});
        }
        void TearDown() override
        {
            // Outstanding kit work and queued callbacks are run off while the context and the
            // scripted backend still exist. Only then are the context, shell state and backend put
            // back, so nothing reaches into the next test.
            mediakit::WaitKitIdle();
            RunVideoMainQueue();
            appshell::GLContext::ClearCurrent();
            m_Context.reset();
            GetShellState() = ShellState();
            mediakit::SetBackend(mediakit::Backend::kNone);
        }
        // Lets the kit and the main queue settle.
        void Settle()
        {
            // A callback on the main queue can start new kit work, which can queue further
            // callbacks, so one pass isn't enough. Six rounds are a fixed limit: a longer chain of
            // steps would need more.
            for (int i = 0; i < 6; ++i)
            {
                mediakit::WaitKitIdle();
                RunVideoMainQueue();
            }
        }
        std::unique_ptr<appshell::GLContext> m_Context;
    };

    // Follows one frame the whole way: pixel buffer, upload, read back through a framebuffer,
    // release.
    TEST_F(ShellVideoTest, ABGRAFrameSampledIntoATextureReadsBackItsColour)
    {
        CMVideoSampling sampling;
        CMVideoSampling_Initialize(&sampling);
        ASSERT_NE(sampling.cvTextureCache, nullptr);
        mediakit::PixelBufferRef frame = CreatePixelBufferForCVTextureCache(64, 64);
        // Three clearly different channel values make a swap of red and blue visible: B 10, G 90,
        // R 250 must come back as 250, 90, 10.
        for (size_t i = 0; i < frame->bytes.size(); i += 4)
        {
            frame->bytes[i + 0] = 10;  // B
            frame->bytes[i + 1] = 90;  // G
            frame->bytes[i + 2] = 250; // R
            frame->bytes[i + 3] = 255;
        }
        size_t w = 0, h = 0;
        const uintptr_t texture = CMVideoSampling_SampleBuffer(&sampling, frame, &w, &h);
        ASSERT_NE(texture, 0u);
        EXPECT_EQ(w, 64u);
        EXPECT_EQ(h, 64u);
        EXPECT_EQ(CMVideoSampling_LastSampledTexture(&sampling), texture);
        const std::vector<uint8_t> pixels = ReadTexture((GLuint)texture, 64, 64);
        // The loop stops at the first wrong pixel, but the failure message prints pixel 0, which
        // may itself be right.
        bool flat = true;
        for (size_t i = 0; i < pixels.size() && flat; i += 4)
            flat = pixels[i] == 250 && pixels[i + 1] == 90 && pixels[i + 2] == 10 && pixels[i + 3] == 255;
        EXPECT_TRUE(flat) << (int)pixels[0] << " " << (int)pixels[1] << " " << (int)pixels[2];
        GLint filter = 0, wrap = 0;
        // The sampler settings belong to the texture object, so it has to be bound to query them;
        // sampling restored the earlier binding before it returned.
        glBindTexture(GL_TEXTURE_2D, (GLuint)texture);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(filter, GL_LINEAR);
        EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
        CMVideoSampling_Uninitialize(&sampling);
        // The counter covers the whole process, so a texture left over from an earlier test would
        // fail here too.
        EXPECT_EQ(GetLiveCVTextureCount(), 0);
    }

    // The size is reported even though no texture comes of it: callers still get 32 x 16 and must
    // look at the returned 0 to notice the refusal.
    TEST_F(ShellVideoTest, AnUnexpectedFormatPrintsItsCodeAndGivesNoTexture)
    {
        CMVideoSampling sampling;
        CMVideoSampling_Initialize(&sampling);
        // Created after Initialize, so only lines printed from here on are recorded.
        VideoConsole console;
        size_t w = 0, h = 0;
        const uintptr_t texture = CMVideoSampling_SampleBuffer(&sampling, mediakit::CreatePixelBuffer(32, 16, mediakit::kPixelFormat420YpCbCr8BiPlanarVideoRange), &w, &h);
        EXPECT_EQ(texture, 0u);
        EXPECT_EQ(w, 32u);
        EXPECT_EQ(h, 16u);
        EXPECT_EQ(console.Count("CMVideoSampling_SampleBuffer: unexpected pixel format '420v'\n"), 1);
        CMVideoSampling_Uninitialize(&sampling);
    }

    TEST_F(ShellVideoTest, SamplingTwiceHoldsOneFrameAtATime)
    {
        CMVideoSampling sampling;
        CMVideoSampling_Initialize(&sampling);
        mediakit::PixelBufferRef first = CreatePixelBufferForCVTextureCache(8, 8);
        mediakit::PixelBufferRef second = CreatePixelBufferForCVTextureCache(8, 8);
        ASSERT_NE(CMVideoSampling_SampleBuffer(&sampling, first, nullptr, nullptr), 0u);
        // A flush happens only when an old texture is replaced, so the first sample leaves the
        // count at 0 and the second makes it 1.
        EXPECT_EQ(GetCVTextureCacheFlushCount(sampling.cvTextureCache), 0);
        ASSERT_NE(CMVideoSampling_SampleBuffer(&sampling, second, nullptr, nullptr), 0u);
        EXPECT_EQ(GetCVTextureCacheFlushCount(sampling.cvTextureCache), 1);
        EXPECT_EQ(GetLiveCVTextureCount(), 1);
        EXPECT_EQ(sampling.cvImageBuffer, second);
        // While sampled, the first frame was also held by the record and by its texture. The
        // second sample replaces one and releases the other, leaving just the local reference.
        EXPECT_EQ(first.use_count(), 1) << "the first frame is no longer held";
        // Depth frames become half-float textures.
        ASSERT_NE(CMVideoSampling_SampleBuffer(&sampling, mediakit::CreatePixelBuffer(8, 8, mediakit::kPixelFormatDepthFloat16), nullptr, nullptr), 0u);
        CMVideoSampling_Uninitialize(&sampling);
        EXPECT_EQ(GetLiveCVTextureCount(), 0);
    }

    // Runs the same load with lateCurrentItem off and on; ready must be sent exactly once in both.
    // The value of late is printed on failure to show which run broke.
    TEST_F(ShellVideoTest, ThePlayerIsReadyOnceOnTheSecondReadinessHalf)
    {
        for (bool late : {false, true})
        {
            mediakit::ClipScript clip = ShellClip();
            clip.lateCurrentItem = late;
            RecordingVideoDelegate delegate;
            VideoPlayer player;
            player.delegate = &delegate;
            ASSERT_TRUE(player.loadVideo(ShellClipFile("ready.vzclip", clip)));
            Settle();
            EXPECT_EQ(delegate.ready, 1) << late;
            EXPECT_TRUE(player.readyToPlay());
            EXPECT_EQ(player.videoSize().width, 64.0);
            EXPECT_FLOAT_EQ(player.durationSeconds(), 3.0f);
            // A half arriving again sends nothing more.
            player.observeCurrentItem(player.playerItem());
            EXPECT_EQ(delegate.ready, 1);
        }
    }

    // The time is rounded, not cut: 2.7 becomes value 3 at timescale 1, which is 3 / 1 = 3.0
    // seconds, where cutting would give 2.
    TEST_F(ShellVideoTest, SeekToUsesWholeSeconds)
    {
        RecordingVideoDelegate delegate;
        VideoPlayer player;
        player.delegate = &delegate;
        ASSERT_TRUE(player.loadVideo(ShellClipFile("seek.vzclip", ShellClip())));
        Settle();
        player.seekTo(2.7f);
        const mediakit::SeekRecord seek = player.player()->Seeks().back();
        EXPECT_EQ(seek.time.value, 3);
        EXPECT_EQ(seek.time.timescale, 1);
        EXPECT_EQ(mediakit::TimeGetSeconds(seek.time), 3.0) << "never 2.7";
    }

    TEST_F(ShellVideoTest, TexturePlaybackNeedsAFileUrl)
    {
        // Registering the clip under the http URL lets loading succeed and the player become
        // ready, so the refusal can only come from playToTexture.
        mediakit::scripted::RegisterClip("http://media.example.test/movie.mp4", ShellClip());
        RecordingVideoDelegate delegate;
        VideoPlayer player;
        player.delegate = &delegate;
        ASSERT_TRUE(player.loadVideo("http://media.example.test/movie.mp4"));
        Settle();
        ASSERT_TRUE(player.readyToPlay());
        VideoConsole console;
        EXPECT_FALSE(player.playToTexture());
        EXPECT_EQ(console.Count("[prepareReader]Error: non-file url. no video to texture.\n"), 1);
        // The delegate hears of the failure once, with a null text; the reason appears only on the
        // console. The rate of 0 shows that playback never started.
        EXPECT_EQ(delegate.errors, (std::vector<std::string>{"(none)"}));
        EXPECT_EQ(player.player()->Rate(), 0.0f);
    }

    TEST_F(ShellVideoTest, FrameTexturesFollowThePlayersTime)
    {
        RecordingVideoDelegate delegate;
        VideoPlayer player;
        player.delegate = &delegate;
        ASSERT_TRUE(player.loadVideo(ShellClipFile("frames.vzclip", ShellClip())));
        Settle();
        ASSERT_TRUE(player.playToTexture());
        // 0.25 s lies between the frames due at 0.2 and 0.3, so the check doesn't depend on
        // rounding at a frame's edge.
        mediakit::scripted::Advance(0.25);
        const uintptr_t first = player.curFrameTexture();
        ASSERT_NE(first, 0u);
        const int samples = player.samplesRead();
        // Asking twice without moving the clock must give the same texture and read no further
        // samples, so callers may ask repeatedly at one player time.
        EXPECT_EQ(player.curFrameTexture(), first) << "same player time, same texture";
        EXPECT_EQ(player.samplesRead(), samples);

        const std::vector<uint8_t> pixels = ReadTexture((GLuint)first, 64, 64);
        EXPECT_EQ(pixels[0], 240);
        EXPECT_EQ(pixels[1], 128);
        EXPECT_EQ(pixels[2], 32);
        // Writes the frame for viewing only when the variable names a path; normal runs leave no
        // image.
        if (const char* out = std::getenv("VZ_VIDEO_FRAME_PNG"))
            WriteFramePng(out, pixels, 64, 64);

        mediakit::scripted::Advance(0.5);
        // Checks only for a texture, not for a different one: GL may hand a deleted name out
        // again, so an equal number wouldn't prove a stale frame. The sample count shows the
        // progress instead.
        EXPECT_NE(player.curFrameTexture(), 0u);
        EXPECT_GT(player.samplesRead(), samples);
    }

    TEST_F(ShellVideoTest, AfterARouteChangeFrameRequestsRestartAStoppedPlayer)
    {
        RecordingVideoDelegate delegate;
        VideoPlayer player;
        player.delegate = &delegate;
        ASSERT_TRUE(player.loadVideo(ShellClipFile("route.vzclip", ShellClip())));
        Settle();
        ASSERT_TRUE(player.playToTexture());
        // The baseline: before any route change, asking for a frame must leave a stopped player
        // stopped. Without this step the restarts below would prove little.
        player.player()->SetRate(0.0f);
        player.curFrameTexture();
        EXPECT_EQ(player.player()->Rate(), 0.0f);
        mediakit::scripted::PostRouteChange(1);
        Settle();
        EXPECT_TRUE(VideoPlayer::HasAudioRouteChanged());
        // Stopping and asking twice shows that the first restart doesn't use up the route change:
        // each later request restarts the player as well.
        for (int i = 0; i < 2; ++i)
        {
            player.player()->SetRate(0.0f);
            player.curFrameTexture();
            EXPECT_EQ(player.player()->Rate(), 1.0f);
        }
    }

    // ---- the full-screen movie ----

    int s_MoviePauseState = 0;
    // Keeps every pause call in order, so tests can check the sequence as well as the last state:
    // 1 pauses, 0 resumes.
    std::vector<int> s_MoviePauseCalls;
    void MovieTestPause(int pause)
    {
        s_MoviePauseCalls.push_back(pause);
        s_MoviePauseState = pause;
    }
    bool MovieTestIsPaused() { return s_MoviePauseState == 1; }

    // Replaces the movie's pause functions with the recorders above, so pausing and resuming can
    // be checked without the real player loop.
    class MoviePlaybackTest : public ShellVideoTest
    {
    protected:
        void SetUp() override
        {
            // If the base SetUp skips, control still returns here and the hooks are installed;
            // TearDown runs in that case too and removes them.
            ShellVideoTest::SetUp();
            s_MoviePauseState = 0;
            s_MoviePauseCalls.clear();
            AVKitVideoPlayback::SetPauseHooksForTests(&MovieTestPause, &MovieTestIsPaused);
        }
        void TearDown() override
        {
            // Taken down in the reverse order of SetUp, so the base class finds the hooks already
            // gone when it drains the queue.
            AVKitVideoPlayback::SetPauseHooksForTests(nullptr, nullptr);
            ShellVideoTest::TearDown();
        }
        // The caller owns the returned movie and must delete it, even after it has finished.
        // Settling first means the load has been worked through, so tests can look at the view
        // controller or at a refusal straight away.
        AVKitVideoPlayback* Start(const std::string& url, bool controls, bool cancelOnTouch)
        {
            AVKitVideoPlayback* movie = AVKitVideoPlayback::initAndPlay(url, 0xFF000000, controls, kVideoGravityResizeAspect, cancelOnTouch);
            Settle();
            return movie;
        }
    };

    // Start asks for the plain aspect gravity both times, so the fill has to come from the movie
    // itself. 128 / 128 = 1 equals the 64 / 64 screen and switches to fill; 160 / 90 is about 1.78
    // and keeps what was asked.
    TEST_F(MoviePlaybackTest, AMovieOfTheScreensAspectFillsTheScreen)
    {
        AVKitVideoPlayback* square = Start(ShellClipFile("square.vzclip", ShellClip(128, 128)), true, false);
        ASSERT_NE(square->videoViewController(), nullptr);
        EXPECT_EQ(square->videoViewController()->videoGravity, kVideoGravityResizeAspectFill);
        EXPECT_TRUE(square->videoPlayer()->isPlaying());
        // Deleted before the next movie starts, since the shell's full-screen state is global.
        delete square;

        AVKitVideoPlayback* wide = Start(ShellClipFile("wide.vzclip", ShellClip(160, 90)), true, false);
        EXPECT_EQ(wide->videoViewController()->videoGravity, kVideoGravityResizeAspect);
        delete wide;
    }

    // Without cancelOnTouch there is no cancel view, and even a direct handleTap leaves the movie
    // running. With it, a touch on the cancel view ends the movie.
    TEST_F(MoviePlaybackTest, ATouchFinishesTheMovieOnlyWithCancelOnTouch)
    {
        AVKitVideoPlayback* movie = Start(ShellClipFile("touch.vzclip", ShellClip()), false, false);
        EXPECT_EQ(movie->videoViewController()->cancelView, nullptr);
        movie->handleTap(3);
        EXPECT_TRUE(IosShellIsFullScreenVideoPlaying());
        delete movie;
        EXPECT_FALSE(IosShellIsFullScreenVideoPlaying());

        AVKitVideoPlayback* cancellable = Start(ShellClipFile("touch.vzclip", ShellClip()), false, true);
        ASSERT_NE(cancellable->videoViewController()->cancelView, nullptr);
        cancellable->videoViewController()->cancelView->TouchesBegan({}, {});
        EXPECT_FALSE(IosShellIsFullScreenVideoPlaying());
        // Finishing lets go of the player but not of the movie object, which the test still has to
        // delete.
        EXPECT_EQ(cancellable->videoPlayer(), nullptr);
        delete cancellable;
    }

    // The two runs differ only in the controls argument, so the status bar's state must follow
    // from it.
    TEST_F(MoviePlaybackTest, HiddenControlsHideTheStatusBarWhileTheMovieRuns)
    {
        AVKitVideoPlayback* movie = Start(ShellClipFile("bar.vzclip", ShellClip()), false, false);
        EXPECT_TRUE(movie->videoViewController()->PrefersStatusBarHidden());
        delete movie;
        AVKitVideoPlayback* controls = Start(ShellClipFile("bar.vzclip", ShellClip()), true, false);
        EXPECT_FALSE(controls->videoViewController()->PrefersStatusBarHidden());
        delete controls;
    }

    TEST_F(MoviePlaybackTest, FinishingResumesThePlayerOnlyWhenItIsStillPaused)
    {
        AVKitVideoPlayback* movie = Start(ShellClipFile("resume.vzclip", ShellClip()), true, false);
        // Starting the movie pauses the player loop, finishing resumes it: the calls grow from {1}
        // to {1, 0}.
        EXPECT_EQ(s_MoviePauseCalls, (std::vector<int>{1}));
        movie->finish();
        EXPECT_EQ(s_MoviePauseCalls, (std::vector<int>{1, 0}));
        movie->finish();
        EXPECT_EQ(s_MoviePauseCalls, (std::vector<int>{1, 0})) << "a later finish has nothing left";
        delete movie;

        AVKitVideoPlayback* other = Start(ShellClipFile("resume.vzclip", ShellClip()), true, false);
        s_MoviePauseState = 0; // resumed meanwhile by someone else
        other->onPlayerDidFinishPlayingVideo();
        // The calls were not cleared, so the list stands at {1, 0, 1} after the second start. A
        // last entry of 1 means finishing sent no resume, because the pause was no longer in
        // force.
        EXPECT_EQ(s_MoviePauseCalls.back(), 1);
        delete other;
    }

    TEST_F(MoviePlaybackTest, AMovieTheNoneBackendRefusesFinishesAndResumes)
    {
        // Switched after the fixture chose the scripted backend. The clip file itself is well
        // formed, so the refusal comes from the backend alone.
        mediakit::SetBackend(mediakit::Backend::kNone);
        VideoConsole console;
        AVKitVideoPlayback* movie = Start(ShellClipFile("refused.vzclip", ShellClip()), true, false);
        EXPECT_FALSE(IosShellIsFullScreenVideoPlaying());
        EXPECT_EQ(console.Count("[prepareAsset]Error: no video decoder on this platform\n"), 1);
        // A refused movie still pairs its pause with a resume; otherwise the player loop would
        // stay stopped with no movie to end it.
        EXPECT_EQ(s_MoviePauseCalls, (std::vector<int>{1, 0}));
        delete movie;
    }

    TEST_F(MoviePlaybackTest, ResumingTheFullScreenMoviePlaysAPausedPlayer)
    {
        AVKitVideoPlayback* movie = Start(ShellClipFile("again.vzclip", ShellClip()), true, false);
        // Paused first and checked, so that the playing state at the end can only come from the
        // shell's resume call.
        movie->videoPlayer()->pause();
        EXPECT_FALSE(movie->videoPlayer()->isPlaying());
        IosShellResumeFullScreenVideo();
        EXPECT_TRUE(movie->videoPlayer()->isPlaying());
        delete movie;
    }
}
