/*
 * Sets up a complete audio environment for each test: sound files in memory, an audio manager with
 * manual output, and a time manager if there is none. Tests get clips, sources and listeners from
 * the helper methods, drive updates themselves and pull the mixed samples with Mix. The fixture
 * owns what the helpers create and tears it down in the order game objects, clips, manager.
 */
#pragma once

// A kit on the manual output at 48000 Hz with tones in the memory file
// system, and game objects with sources and listeners on it.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Tests/SoundKitTest.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

namespace audiotest
{
// A mono 16-bit tone at the given rate.
inline std::vector<uint8_t> ToneAt(int rate, uint32_t frames, int16_t value = 8000)
{
    // All samples have the same value, so this is a constant level and not a wave. The length in
    // seconds is frames / rate: 132300 frames at 44100 last 3 seconds.
    const std::vector<int16_t> samples(frames, value);
    return audiokit::WritePcmContainer({{audiokit::kFormatPcm16, 1, rate, frames, samples.data()}}, false);
}

class AudioSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateGlobalFileSystem();
        WriteFile("mem:/sounds/source-tone.pcm", ToneAt(48000, 48000));
        WriteFile("mem:/sounds/source-long.pcm", ToneAt(44100, 44100 * 3));
        manager = CreateAudioManager();
        // Set before InitFMOD, which starts the output. The kit pointer is fetched only after that
        // call succeeds.
        manager->m_SampleRate = 48000;
        ASSERT_TRUE(manager->InitFMOD(audiokit::kOutputManual));
        kit = manager->GetFMODSystem();
        // An existing time manager is used as it is. ownTime stays null then, and TearDown leaves
        // that manager alone.
        if (GetTimeManagerPtr() == nullptr)
            ownTime = CreateTimeManager();
        time = GetTimeManagerPtr();
    }
    void TearDown() override
    {
        // Newest first: a test may put an object under an older one, which
        // would take its child with it.
        for (auto go = gameObjects.rbegin(); go != gameObjects.rend(); ++go)
            DestroyObjectHighLevel(*go, true);
        // The clips go after the sources that may still refer to them.
        for (AudioClip* clip : clips)
            DestroySingleObject(clip);
        log.Clear();
        DestroyAudioManager();
        if (ownTime)
            DestroyTimeManager();
    }

    // Give the frequency that the file was written with: source-long.pcm needs 44100, not the
    // default. m_Length is 1 second for either file.
    AudioClip* Clip(const char* path = "mem:/sounds/source-tone.pcm", int frequency = 48000)
    {
        AudioClip* clip = CreateObjectOfType<AudioClip>();
        StreamedResource resource;
        resource.m_Source = path;
        FileAccessor reader;
        // If the file cannot be opened, the size keeps its default and the clip is still returned.
        if (reader.OpenPath(path, kFileOpenRead))
            resource.m_Size = reader.Size();
        clip->m_Resource = resource;
        clip->m_LoadType = AudioClip::kDecompressOnLoad;
        clip->m_Channels = 1;
        clip->m_Frequency = frequency;
        clip->m_Length = 1.0f;
        clips.push_back(clip);
        return clip;
    }
    // The fixture owns the game object and the source lives as long as it does. With no clip
    // given, the source has none.
    AudioSource* Source(AudioClip* clip = nullptr, const char* name = "Source")
    {
        GameObject* go = CreateGameObjectWithComponents(name, "Transform", "AudioSource", nullptr);
        gameObjects.push_back(go);
        AudioSource* source = go->QueryComponent<AudioSource>();
        // Tests play by hand: no deferred play on awake.
        source->Stop(true);
        if (clip)
            source->SetAudioClip(clip);
        return source;
    }
    AudioListener* Listener()
    {
        GameObject* go = CreateGameObjectWithComponents("Listener", "Transform", "AudioListener", nullptr);
        gameObjects.push_back(go);
        return go->QueryComponent<AudioListener>();
    }
    static Transform& TransformOf(Vezoz::Component& component) { return *component.GetGameObject().QueryTransform(); }

    // Mixed output, interleaved stereo.
    std::vector<float> Mix(unsigned frames)
    {
        // Two floats per frame, left then right: 480 frames give 960 values.
        std::vector<float> out(size_t(frames) * 2);
        EXPECT_EQ(audiokit::testing::MixManual(kit, out.data(), frames), audiokit::kOk);
        return out;
    }
    // Joins the two 32-bit halves of the start clock: high 1 and low 5 give 4294967301. The cast
    // comes before the shift because shifting a 32-bit value by 32 is undefined. The source needs
    // a main channel, so play it first.
    uint64_t StartDelay(AudioSource& source)
    {
        uint32_t high = 0, low = 0;
        source.GetMainChannel()->getDelay(audiokit::kDelayDspClockStart, &high, &low);
        return (uint64_t(high) << 32) | low;
    }

    AudioManager* manager = nullptr;
    audiokit::System* kit = nullptr;
    // Set only when this fixture created the time manager, so it also tells TearDown whether to
    // destroy it.
    TimeManager* ownTime = nullptr;
    TimeManager* time = nullptr;
    std::vector<GameObject*> gameObjects;
    std::vector<AudioClip*> clips;
    AudioTestLog log;
};
}
