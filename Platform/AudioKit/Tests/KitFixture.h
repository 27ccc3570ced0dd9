/*
 * Gives tests a running System that they mix by hand, and helpers that write generated samples to
 * files it can load. SetUp calls Start, which creates, configures and initialises the system; a
 * derived fixture can add settings in BeforeInit, the last step before init(). A test then chains
 * ClipFile, Load, Play and Mix. TearDown releases the system.
 */
#pragma once

// A kit on the manual output (48000 Hz stereo float, blocks of 1024
// frames) and sounds written to temporary files as the data builder writes
// them.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/SoundData.h"
#include "testing/ScratchFolders.h"

namespace audiokit::tests
{
    inline std::string TempPath(const std::string& name)
    {
        // Shared by the program's tests; it goes when they all passed.
        return (TestScratch::ProgramFolder("vz-audiokit") / name).string();
    }

    inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        // An existing file is emptied first, so a test can write a shorter file to the same path
        // without old bytes left at its end.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // A float clip in the PCM container.
    inline std::string ClipFile(const std::string& name, const std::vector<float>& samples, int channels = 1, int rate = 48000)
    {
        const std::string path = TempPath(name);
        // The container wants frames, not samples: 24000 samples in two channels are 12000 frames.
        WriteFile(path, WritePcmContainer({{kFormatPcmFloat, channels, rate, uint32_t(samples.size() / size_t(channels)), samples.data()}}, false));
        return path;
    }

    inline std::vector<float> Constant(size_t frames, float value) { return std::vector<float>(frames, value); }

    inline std::vector<float> Ramp(size_t frames)
    {
        std::vector<float> r(frames);
        // Dividing by a power of two is exact in a float for these small indices, so neighbouring
        // frames differ and tests can compare with plain equality.
        for (size_t i = 0; i < frames; ++i)
            r[i] = float(i) / 65536.0f;
        return r;
    }

    class KitTest : public ::testing::Test
    {
    protected:
        static constexpr unsigned kBlock = 1024;

        void SetUp() override { Start(); }
        void TearDown() override
        {
            if (system)
            {
                ASSERT_EQ(system->release(), kOk);
            }
            // Cleared so that a second TearDown does nothing, as when a test calls it early and
            // then starts a different system.
            system = nullptr;
        }

        void Start(int output = kOutputManual, int channels = 32)
        {
            ASSERT_EQ(System_Create(&system), kOk);
            ASSERT_EQ(system->setOutput(output), kOk);
            ASSERT_EQ(system->setSoftwareFormat(48000, kFormatPcmFloat, 0, 8, 1), kOk);
            ASSERT_EQ(system->setDSPBufferSize(kBlock, 4), kOk);
            BeforeInit();
            ASSERT_EQ(system->init(channels, 0, nullptr), kOk);
            ASSERT_EQ(system->getMasterChannelGroup(&master), kOk);
        }

        virtual void BeforeInit() {}

        // Mixes `frames` stereo frames.
        std::vector<float> Mix(unsigned frames)
        {
            // Interleaved: frame f has its left sample at 2 * f and its right one at 2 * f + 1.
            std::vector<float> out(size_t(frames) * 2);
            EXPECT_EQ(testing::MixManual(system, out.data(), frames), kOk);
            return out;
        }

        Sound* Load(const std::string& path, unsigned mode = kModeCreateSample)
        {
            Sound* sound = nullptr;
            // A failure is recorded but does not stop the test, and the pointer returned may then
            // be null.
            EXPECT_EQ(system->createSound(path.c_str(), mode, nullptr, &sound), kOk) << path;
            return sound;
        }

        Channel* Play(Sound* sound, bool paused = false)
        {
            Channel* channel = nullptr;
            EXPECT_EQ(system->playSound(kChannelFree, sound, paused, &channel), kOk);
            return channel;
        }

        uint64_t Clock()
        {
            unsigned hi = 0, lo = 0;
            system->getDSPClock(&hi, &lo);
            return (uint64_t(hi) << 32) | lo;
        }

        System* system = nullptr;
        ChannelGroup* master = nullptr;
    };
}
