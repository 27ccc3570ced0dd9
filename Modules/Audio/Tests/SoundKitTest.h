#pragma once

// A running kit on the manual output with a few sounds in the memory file
// system, for the sound cache, channel and clip tests.

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/sound/SoundChannel.h"
#include "Modules/Audio/Tests/AudioTestLog.h"
#include "Platform/AudioKit/SoundData.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/Threads/CurrentThread.h"

namespace audiotest
{
constexpr unsigned kSample = audiokit::kModeLoopNormal | audiokit::kMode3D | 0x40 | audiokit::kModeCreateSample;
constexpr unsigned kBackground = kSample | audiokit::kModeNonBlocking;

inline void WriteFile(const char* path, const std::vector<uint8_t>& bytes)
{
    FileAccessor writer;
    ASSERT_TRUE(writer.OpenPath(path, kFileOpenWrite));
    uint64_t written = 0;
    ASSERT_TRUE(writer.Write(bytes.size(), bytes.data(), &written));
    writer.Close();
}

// A mono 16-bit sound at 8000 Hz, every sample the same value.
inline std::vector<uint8_t> Tone(uint32_t frames, int16_t value = 8000)
{
    const std::vector<int16_t> samples(frames, value);
    return audiokit::WritePcmContainer({{audiokit::kFormatPcm16, 1, 8000, frames, samples.data()}}, false);
}

class SoundKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateGlobalFileSystem();
        WriteFile("mem:/sounds/tone.pcm", Tone(800));
        WriteFile("mem:/sounds/other.pcm", Tone(1600));
        std::vector<int16_t> a(400, 1000), b(200, 2000);
        WriteFile("mem:/sounds/bank.pcm", audiokit::WritePcmContainer({{audiokit::kFormatPcm16, 1, 8000, 400, a.data()},
                                                                       {audiokit::kFormatPcm16, 1, 8000, 200, b.data()}},
                                                                      true));
        WriteFile("mem:/sounds/broken.pcm", std::vector<uint8_t>(64, 0x33));
        manager = CreateAudioManager();
        ASSERT_TRUE(manager->InitFMOD(audiokit::kOutputManual));
        sounds = manager->GetSoundManager();
        ASSERT_NE(sounds, nullptr);
        kit = manager->GetFMODSystem();
    }
    void TearDown() override
    {
        audiokit::testing::SetChannelCallHook(kit, nullptr, nullptr);
        // Shutting down waits for nothing and reports nothing.
        log.Clear();
        DestroyAudioManager();
        EXPECT_TRUE(log.errors.empty()) << log.errors.front();
    }

    StreamedResource Resource(const char* path)
    {
        StreamedResource resource;
        resource.m_Source = path;
        FileAccessor reader;
        if (reader.OpenPath(path, kFileOpenRead))
            resource.m_Size = reader.Size();
        return resource;
    }
    // One frame of the player: the kit's update, then the cache's.
    void Frame()
    {
        kit->update();
        sounds->Update();
    }
    // Frames until the handle's state is not `state` (background opens
    // end on the kit's own thread).
    void FramesWhile(const SoundHandle& handle, SoundHandle::LoadState state)
    {
        for (int i = 0; i < 2000 && SoundHandleAPI::GetLoadState(handle) == state; ++i)
        {
            CurrentThread::Sleep(0.001);
            Frame();
        }

    }
    void Mix(unsigned frames)
    {
        std::vector<float> out(size_t(frames) * 2);
        ASSERT_EQ(audiokit::testing::MixManual(kit, out.data(), frames), audiokit::kOk);
    }

    AudioManager* manager = nullptr;
    SoundManager* sounds = nullptr;
    audiokit::System* kit = nullptr;
    AudioTestLog log;
};

}
