// The audio kit's mixer: 32 channels of a PCM clip through two channel
// groups into the manual output, one second of 48 kHz stereo per iteration,
// beside a plain loop that sums the same samples with the same gains (what a
// hand-written mixer without a graph does). Prints frames per second of both
// and the time ratio.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/SoundData.h"
#include "bench/BenchMain.h"

namespace
{
    constexpr unsigned kRate = 48000;
    constexpr int kChannels = 32;
    constexpr uint32_t kClipFrames = 48000;

    // One second of a 440 Hz tone at amplitude 0.25. It holds a whole number of cycles, so the
    // looped clip joins without a jump.
    std::vector<float> Clip()
    {
        std::vector<float> clip(kClipFrames);
        for (uint32_t i = 0; i < kClipFrames; ++i)
            clip[i] = float(0.25 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / kRate));
        return clip;
    }

    // Repeats the kit's setup as one factor, group volume times channel volume: 0.5 * 0.8 = 0.4
    // for even channels and 0.25 * 0.8 = 0.2 for odd ones. Change it together with the volumes in
    // BM_AudioKitMix.
    float Gain(int c) { return (c % 2 == 0 ? 0.5f : 0.25f) * 0.8f; }

    void BM_AudioKitMix(benchmark::State& state)
    {
        using namespace audiokit;
        const std::vector<float> clip = Clip();
        // The process id keeps two runs at the same time from writing or removing each other's
        // clip.
        const std::string path = "/tmp/vz-bench-audiokit-" + std::to_string(::getpid()) + ".vzpcm";
        {
            const std::vector<uint8_t> bytes = WritePcmContainer({{kFormatPcmFloat, 1, int(kRate), kClipFrames, clip.data()}}, false);
            FILE* f = std::fopen(path.c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        System* system = nullptr;
        System_Create(&system);
        system->setOutput(kOutputManual);
        system->setDSPBufferSize(1024, 4);
        if (system->init(64, 0, nullptr) != kOk)
        {
            state.SkipWithError("the kit did not start");
            return;
        }
        Sound* sound = nullptr;
        system->createSound(path.c_str(), kModeCreateSample | kModeLoopNormal, nullptr, &sound);
        ChannelGroup *even = nullptr, *odd = nullptr;
        system->createChannelGroup("even", &even);
        system->createChannelGroup("odd", &odd);
        even->setVolume(0.5f);
        odd->setVolume(0.25f);
        for (int c = 0; c < kChannels; ++c)
        {
            Channel* channel = nullptr;
            // Started paused, as the third argument asks, so group, volume and position are in
            // place before the channel is heard. Unpausing has to stay last.
            system->playSound(kChannelFree, sound, true, &channel);
            channel->setChannelGroup(c % 2 == 0 ? even : odd);
            channel->setVolume(0.8f);
            // Offsets the channels so they read different parts of the clip. The largest, 31 * 997
            // = 30907, is still below the 48,000 frames.
            channel->setPosition(unsigned(c) * 997u, kTimeUnitPcm);
            channel->setPaused(false);
        }
        // Two interleaved floats per frame, 96,000 for the second of sound mixed in one iteration.
        std::vector<float> out(size_t(kRate) * 2);
        for (auto _ : state)
        {
            testing::MixManual(system, out.data(), kRate);
            benchmark::DoNotOptimize(out.data());
        }
        // This counter kind multiplies the value by the iterations and divides by the elapsed
        // time, so 48,000 per iteration comes out as frames per second.
        state.counters["frames/s"] = benchmark::Counter(double(kRate), benchmark::Counter::kIsIterationInvariantRate);
        // The system goes before the file is deleted, as its sound was created from that path.
        system->release();
        std::remove(path.c_str());
    }

    void BM_PlainLoopMix(benchmark::State& state)
    {
        const std::vector<float> clip = Clip();
        std::vector<uint32_t> position(kChannels);
        // The same start offsets as the kit's channels. The positions carry over between
        // iterations, but as the clip is exactly as long as one iteration, each returns to its
        // start.
        for (int c = 0; c < kChannels; ++c)
            position[size_t(c)] = uint32_t(c) * 997u;
        std::vector<float> out(size_t(kRate) * 2);
        for (auto _ : state)
        {
            // The loops below add into the buffer, so leftovers from the previous iteration would
            // pile up without this.
            std::fill(out.begin(), out.end(), 0.0f);
            for (int c = 0; c < kChannels; ++c)
            {
                const float gain = Gain(c);
                uint32_t p = position[size_t(c)];
                for (unsigned f = 0; f < kRate; ++f)
                {
                    const float v = clip[p] * gain;
                    // The mono sample goes to both sides at full gain. The sum isn't clamped: 16 *
                    // 0.4 + 16 * 0.2 = 9.6, times 0.25, bounds it at 2.4.
                    out[2 * f] += v;
                    out[2 * f + 1] += v;
                    // Wraps at the clip's end as the kit's looping sound does, which also keeps
                    // the index in range.
                    if (++p == kClipFrames)
                        p = 0;
                }
                position[size_t(c)] = p;
            }
            benchmark::DoNotOptimize(out.data());
        }
        state.counters["frames/s"] = benchmark::Counter(double(kRate), benchmark::Counter::kIsIterationInvariantRate);
    }
}

BENCHMARK(BM_AudioKitMix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoopMix)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        const double kit = reporter.Seconds("BM_AudioKitMix");
        const double plain = reporter.Seconds("BM_PlainLoopMix");
        // Guards the divisions: the line is printed only if both times are above zero. An
        // iteration makes kRate frames, so kRate over its seconds is the speed.
        if (kit > 0 && plain > 0)
            std::printf("frames per second: kit %.0f, plain loop %.0f\n", kRate / kit, kRate / plain);
        reporter.PrintRatio("BM_AudioKitMix", "BM_PlainLoopMix");
    });
}
