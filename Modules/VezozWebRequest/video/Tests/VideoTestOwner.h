/*
 * Gives the loader tests their common ground: a clock moved by hand, a log collector, an owner
 * that records callbacks, and builders for clips and files. Play() moves the clock and the
 * scripted player by the same step, then Pump() waits for the kit and flushes the loader's queue,
 * which is how callbacks reach the test's own thread. The clock value lives as long as the program
 * and is not reset between tests, so tests add to it instead of setting it.
 */
#pragma once

// The owner the loader tests drive it through: it records the callbacks,
// flushes the update queue as a frame would and holds the audio-track table.

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Modules/VezozWebRequest/video/AVFoundationMediaLoader.h"
#include "Modules/VezozWebRequest/video/AVFoundationVideoPlayback.h"
#include "Platform/MediaKit/ScriptedClip.h"
#include "Runtime/Logging/LogSystem.h"
#include "testing/ScratchFolders.h"

// Collects log messages for as long as it lives. The log system is given this object's address, so
// copying and assigning are switched off.
class VideoLogCapture
{
public:
    VideoLogCapture() { RegisterLogCallback(&Capture, this); }
    ~VideoLogCapture() { UnregisterLogCallback(&Capture, this); }
    VideoLogCapture(const VideoLogCapture&) = delete;
    VideoLogCapture& operator=(const VideoLogCapture&) = delete;
    // Counts whole messages equal to the text; CountContaining() is the one that accepts a part.
    int Count(const std::string& text) const
    {
        int n = 0;
        for (const auto& m : messages)
            n += m == text ? 1 : 0;
        return n;
    }
    int CountContaining(const std::string& text) const
    {
        int n = 0;
        for (const auto& m : messages)
            n += m.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    std::vector<std::string> messages;

private:
    static void Capture(void* self, const LogEntry& entry, LogType, bool)
    {
        // A null message is stored as an empty string, since a std::string cannot be built from a
        // null pointer.
        static_cast<VideoLogCapture*>(self)->messages.push_back(entry.message != nullptr ? entry.message : "");
    }
};

// A clock the tests move by hand.
inline double& VideoTestClockValue()
{
    // A local static of an inline function is one object for the whole program, so all test files
    // move the same clock.
    static double s_Value = 1000.0;
    return s_Value;
}
inline double VideoTestClock() { return VideoTestClockValue(); }

class VideoTestOwner : public AVFoundationVideoPlayback
{
public:
    explicit VideoTestOwner(bool splitAlpha = false) : loader(&priv, splitAlpha)
    {
        priv.loader = &loader;
        priv.playback = this;
        SetCallbacks();
    }

    void SetCallbacks()
    {
        loader.SetErrorCallback([](void* t, const core::string& m) { static_cast<VideoTestOwner*>(t)->errors.push_back(m.c_str()); }, this);
        loader.SetReadyCallback([](void* t) { ++static_cast<VideoTestOwner*>(t)->ready; }, this);
        loader.SetReachedEndCallback([](void* t) { ++static_cast<VideoTestOwner*>(t)->ended; }, this);
    }

    // One frame: the kit settles, then the queue runs on this (main) thread.
    void Pump(int frames = 4)
    {
        for (int i = 0; i < frames; ++i)
        {
            // The wait comes first so that work the kit has finished is already queued when the
            // flush runs. What the flush starts is picked up in the next round, hence several
            // frames by default.
            mediakit::WaitKitIdle();
            loader.UpdateQueueFlush();
        }
    }

    // False means that the open was refused or that 20 frames were not enough to become ready.
    bool OpenReady(const std::string& url)
    {
        if (!loader.OpenWithURL(core::string(url.c_str())))
            return false;
        for (int i = 0; i < 20 && !loader.IsReady(); ++i)
            Pump(1);
        return loader.IsReady();
    }

    // Plays `seconds` of wall time in steps, flushing after each.
    void Play(double seconds, double step = 0.05)
    {
        // Adding 0.05 repeatedly leaves rounding errors; the small margin keeps a sum just under
        // `seconds` from adding one more step. Play(0.6) thus takes 12 steps.
        for (double t = 0; t < seconds - 1e-9; t += step)
        {
            VideoTestClockValue() += step;
            mediakit::scripted::Advance(step);
            Pump(1);
        }
    }

    void AddAudioTrack(bool enabled, bool samplesOnly, int32_t source = 0, bool sourceMode = false)
    {
        AudioTrackOutput t;
        t.enabled = enabled;
        t.samplesOnly = samplesOnly;
        t.audioSource = source;
        t.audioSourceMode = sourceMode;
        AudioTracks().push_back(t);
    }

    void FlushAudioTrackQueues() override
    {
        // Counts the call and passes it on, so the base class still does its work.
        flushes.fetch_add(1);
        AVFoundationVideoPlayback::FlushAudioTrackQueues();
    }

    SourceLookup LookUpAudioSource(int32_t id) const override
    {
        auto it = sources.find(id);
        // An unknown id gives a default SourceLookup, not an error.
        return it == sources.end() ? SourceLookup() : it->second;
    }

    // Declared before the loader, which takes its address: it is built first and destroyed last.
    PlayerPriv priv;
    AVFoundationMediaLoader loader;
    std::vector<std::string> errors;
    int ready = 0, ended = 0;
    std::atomic<int> flushes{0};
    std::map<int32_t, SourceLookup> sources;
};

inline mediakit::ClipScript VideoTestClip(double duration = 2.0, uint32_t width = 64, uint32_t height = 64)
{
    mediakit::ClipScript clip;
    clip.duration = duration;
    mediakit::ClipVideoTrack v;
    v.width = width;
    v.height = height;
    v.frameRate = 30;
    // The channels all differ, so a mixed-up order shows in a copied frame.
    v.colour[0] = 40;
    v.colour[1] = 120;
    v.colour[2] = 200;
    v.colour[3] = 255;
    clip.video.push_back(v);
    return clip;
}

inline std::string VideoTestFolder()
{
    // Shared by the program's tests; it goes when they all passed.
    return TestScratch::ProgramFolder("vz-video").string();
}

inline std::string VideoTestWrite(const std::string& name, const std::string& bytes)
{
    const std::string path = VideoTestFolder() + "/" + name;
    // Binary mode writes the bytes unchanged, and an existing file of that name is replaced.
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

// Every test starts on the scripted back end with its own clips and the
// loader's clock in the test's hands.
class VideoLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mediakit::SetBackend(mediakit::Backend::kScripted);
        mediakit::scripted::ClearClips();
        AVFoundationMediaLoader::SetClockForTests(&VideoTestClock);
    }
    void TearDown() override
    {
        // Kit work still running could read the clock or the back end, so it must end before both
        // are taken away.
        mediakit::WaitKitIdle();
        AVFoundationMediaLoader::SetClockForTests(nullptr);
        mediakit::SetBackend(mediakit::Backend::kNone);
    }
};
