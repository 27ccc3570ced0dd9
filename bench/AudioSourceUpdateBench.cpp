// The per-frame update of 256 playing 3D sources around one listener (the
// parameter cache and its push into every channel, on the manual output),
// against a plain loop computing the same roll-off and pan gains over the
// same positions; prints nanoseconds per source of both and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Platform/AudioKit/SoundData.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "bench/BenchMain.h"

namespace
{
    constexpr int kSources = 256;

    // Places the sources on rings around the origin, with radius 2 to 41 and height -2 to 2. The
    // nearest, such as source 0 at (2, -2, 0), is about 2.83 away, so no source comes within the
    // distance of 1 where the roll-off is capped. Both benchmarks use it and so work on the same
    // positions.
    Vector3f PositionOf(int i)
    {
        const float angle = float(i) * 0.7f;
        const float radius = 2.0f + float(i % 40);
        return Vector3f(radius * std::cos(angle), float(i % 5) - 2.0f, radius * std::sin(angle));
    }

    struct Scene
    {
        AudioManager* manager = nullptr;
        AudioClip* clip = nullptr;
        std::vector<GameObject*> objects;
        std::vector<AudioSource*> sources;

        Scene()
        {
            CreateGlobalFileSystem();
            // 48000 mono samples at 48000 Hz are one second of a constant level, which is what the
            // clip's channels, frequency and length below state by hand.
            const std::vector<int16_t> samples(48000, 4000);
            const std::vector<uint8_t> bytes =
                audiokit::WritePcmContainer({{audiokit::kFormatPcm16, 1, 48000, uint32_t(samples.size()), samples.data()}}, false);
            FileAccessor writer;
            // The clip refers to the sound by this path and size, so the file is written before
            // the clip is set up and played.
            writer.OpenPath("mem:/bench/tone.pcm", kFileOpenWrite);
            uint64_t written = 0;
            writer.Write(bytes.size(), bytes.data(), &written);
            writer.Close();

            manager = CreateAudioManager();
            // The rate and voice counts are set before InitFMOD starts the output. 512 virtual
            // voices leave room for all 256 sources, while the 255 real ones are one fewer than
            // the sources.
            manager->m_SampleRate = 48000;
            manager->m_VirtualVoiceCount = 512;
            manager->m_RealVoiceCount = 255;
            manager->InitFMOD(audiokit::kOutputManual);
            clip = CreateObjectOfType<AudioClip>();
            clip->m_Resource.m_Source = "mem:/bench/tone.pcm";
            clip->m_Resource.m_Size = bytes.size();
            clip->m_Channels = 1;
            clip->m_Frequency = 48000;
            clip->m_Length = 1.0f;

            objects.push_back(CreateGameObjectWithComponents("Listener", "Transform", "AudioListener", nullptr));
            for (int i = 0; i < kSources; ++i)
            {
                GameObject* go = CreateGameObjectWithComponents("Source", "Transform", "AudioSource", nullptr);
                objects.push_back(go);
                go->QueryTransform()->SetPosition(PositionOf(i));
                AudioSource* source = go->QueryComponent<AudioSource>();
                source->Stop(true);
                source->SetAudioClip(clip);
                // Looping keeps the one-second clip from running out, which would leave sources
                // without a playing channel to update.
                source->SetLoop(true);
                // The full spatial blend and the pan of 0.25 are the constants the plain loop
                // computes with; change them in both places.
                source->SetSpatialBlend(1.0f);
                source->SetPanStereo(0.25f);
                source->Play();
                sources.push_back(source);
            }
            // One manager update before the measuring starts; the timed loop calls only the
            // sources' own Update.
            manager->Update();
        }
        // The objects with the sources go first, then the clip they play, and the manager last.
        // The sources vector only borrows its pointers from the objects.
        ~Scene()
        {
            for (GameObject* go : objects)
                DestroyObjectHighLevel(go, true);
            DestroySingleObject(clip);
            DestroyAudioManager();
        }
    };

    void BM_AudioSourceUpdate(benchmark::State& state)
    {
        // A local, so each call of the benchmark builds its own scene and tears it down on return,
        // both outside the timed loop.
        Scene scene;
        for (auto _ : state)
            for (AudioSource* source : scene.sources)
                source->Update();
        // Should read 256; a lower count means that some of the updates timed had no valid channel
        // to push to.
        state.counters["playing"] = double(std::count_if(scene.sources.begin(), scene.sources.end(),
                                                         [](AudioSource* s) { return s->GetMainChannel().IsValid(); }));
        state.SetItemsProcessed(int64_t(state.iterations()) * kSources);
    }
    BENCHMARK(BM_AudioSourceUpdate)->Unit(benchmark::kMicrosecond);

    // The reference: logarithmic roll-off (min 1) and the spatial blend of a
    // 3D source with a stereo pan, over the same positions.
    void BM_PlainGainLoop(benchmark::State& state)
    {
        std::vector<Vector3f> positions;
        // Computed ahead of the loop, so that the sines and cosines are not measured.
        for (int i = 0; i < kSources; ++i)
            positions.push_back(PositionOf(i));
        std::vector<float> gains(kSources), pans(kSources);
        const Vector3f listener(0.0f, 0.0f, 0.0f);
        for (auto _ : state)
        {
            for (int i = 0; i < kSources; ++i)
            {
                const float distance = Magnitude(positions[size_t(i)] - listener);
                // The max avoids a division by zero for a source on the listener, and the clamp
                // holds the gain at 1 within a distance of 1. Source 0, at 2.83, gets 0.354.
                const float attenuation = std::clamp(1.0f / std::max(distance, 0.000001f), 0.0f, 1.0f);
                const float blend = 1.0f;
                // A blend of 1 leaves the attenuation alone; a blend of 0 would give a gain of 1
                // at any distance.
                gains[size_t(i)] = attenuation * blend + (1.0f - blend);
                pans[size_t(i)] = std::clamp(0.25f, -1.0f, 1.0f);
            }
            // The arrays are not read afterwards, so without these the compiler could drop the
            // stores and the work behind them.
            benchmark::DoNotOptimize(gains.data());
            benchmark::DoNotOptimize(pans.data());
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * kSources);
    }
    BENCHMARK(BM_PlainGainLoop)->Unit(benchmark::kMicrosecond);
}

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv, [](const RatioReporter& reporter) {
        for (const char* name : {"BM_AudioSourceUpdate", "BM_PlainGainLoop"})
        {
            const double seconds = reporter.Seconds(name);
            // One iteration covers all the sources, hence the division: 25.6 microseconds would
            // print as 100.0 ns per source. A benchmark without a positive time prints no line.
            if (seconds > 0)
                std::printf("%s: %.1f ns per source\n", name, seconds * 1e9 / kSources);
        }
        reporter.PrintRatio("BM_AudioSourceUpdate", "BM_PlainGainLoop", " (256 playing 3D sources)");
    });
}
