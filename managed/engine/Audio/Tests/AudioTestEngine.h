/*
 * Builds a fresh engine for a test and lets the test ask for mixed audio itself, so that single
 * samples can be compared. SetUp stores a tone in the memory file system and starts the manager on
 * manual output. Clip and Source create objects and hand back managed references, and Native leads
 * from those to the native side. Mix then draws frames through the kit system that SetUp stored,
 * and Peak reduces them to one number. TearDown releases what Clip collected before the manager
 * goes.
 */
#pragma once

// The small test engine with an audio manager on the kit's manual output at
// 48000 Hz, the audio bindings registered, tones in the memory file system
// and helpers that make clips and sources and reach their native side.

#include <cmath>
#include <vector>

#include "Modules/Audio/Public/AudioBindings.h"
#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Tests/SoundKitTest.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "managed/engine/Audio/AudioExtensionManager.h"
#include "managed/engine/Audio/AudioModule.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

namespace AudioTestEngine
{
namespace VE = VezozEngine;

// A mono 16-bit tone at 48000 Hz.
inline std::vector<uint8_t> Tone48k(uint32_t frames, int16_t value)
{
    // The vector outlives the writer's call, so the sample pointer stays valid while the
    // container's bytes are built.
    const std::vector<int16_t> samples(frames, value);
    return audiokit::WritePcmContainer({{audiokit::kFormatPcm16, 1, 48000, frames, samples.data()}}, false);
}

class AudioEngineTest : public EngineTest::EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        RegisterAudioBindings();
        VE::AudioExtensionManager::ResetStaticState();
        CreateGlobalFileSystem();
        // 48000 frames at 48000 Hz last one second, and 16384 of 32768 is half of full scale.
        audiotest::WriteFile("mem:/sounds/managed-tone.pcm", Tone48k(48000, 16384));
        manager = CreateAudioManager();
        // Set ahead of InitFMOD. The rate equals the tone's, so at normal pitch one clip frame
        // matches one output frame.
        manager->m_SampleRate = 48000;
        ASSERT_TRUE(manager->InitFMOD(audiokit::kOutputManual));
        kit = manager->GetFMODSystem();
    }
    void TearDown() override
    {
        VE::AudioExtensionManager::ResetStaticState();
        EngineFixture::TearDown();
        // The clips were gathered as raw pointers by Clip. They are destroyed while the audio
        // manager still exists.
        for (AudioClip* clip : clips)
            DestroySingleObject(clip);
        DestroyAudioManager();
    }

    // A one-second clip of a constant half-scale tone.
    mrt::Ref<VE::AudioClip> Clip()
    {
        AudioClip* clip = CreateObjectOfType<AudioClip>();
        StreamedResource resource;
        resource.m_Source = "mem:/sounds/managed-tone.pcm";
        FileAccessor reader;
        if (reader.OpenPath(resource.m_Source.c_str(), kFileOpenRead))
            resource.m_Size = reader.Size();
        clip->m_Resource = resource;
        clip->m_LoadType = AudioClip::kDecompressOnLoad;
        // These three values describe the stored tone and have to change with it: 48000 frames at
        // 48000 Hz give the length 1.0.
        clip->m_Channels = 1;
        clip->m_Frequency = 48000;
        clip->m_Length = 1.0f;
        clips.push_back(clip);
        return mrt::As<VE::AudioClip>(ScriptingWrapperForObject(clip));
    }
    // A 2D source that does not play on awake.
    mrt::Ref<VE::AudioSource> Source(const char* name = "Source")
    {
        mrt::Ref<VE::GameObject> go = NewGameObject(name);
        mrt::Ref<VE::AudioSource> source = go->AddComponent<VE::AudioSource>();
        Native(source).Stop(true);
        Native(source).SetSpatialBlend(0.0f);
        return source;
    }
    mrt::Ref<VE::AudioListener> Listener()
    {
        return NewGameObject("Listener")->AddComponent<VE::AudioListener>();
    }
    // Neither cast checks the type, so the wrapper must still have its native object. The
    // reference is good for as long as that object lives.
    static ::AudioSource& Native(const mrt::Ref<VE::AudioSource>& source)
    {
        return *static_cast<::AudioSource*>(static_cast<Object*>(source->GetCachedPtr()));
    }
    static ::AudioClip& Native(const mrt::Ref<VE::AudioClip>& clip)
    {
        return *static_cast<::AudioClip*>(static_cast<Object*>(clip->GetCachedPtr()));
    }

    // Mixed output, interleaved stereo.
    std::vector<float> Mix(unsigned frames)
    {
        // Two floats a frame: 256 frames need 512 floats.
        std::vector<float> out(size_t(frames) * 2);
        // EXPECT is used because ASSERT cannot stand in a function that returns a value.
        EXPECT_EQ(audiokit::testing::MixManual(kit, out.data(), frames), audiokit::kOk);
        return out;
    }
    // The start index counts samples, not frames: skipping 100 stereo frames takes 200. A start
    // past the end gives 0.
    static float Peak(const std::vector<float>& samples, size_t from = 0)
    {
        float peak = 0.0f;
        for (size_t i = from; i < samples.size(); ++i)
            peak = std::max(peak, std::fabs(samples[i]));
        return peak;
    }
    uint64_t StartDelay(const mrt::Ref<VE::AudioSource>& source)
    {
        // The 64-bit clock comes in two halves: high 1 and low 5 give 4294967301. The high half is
        // widened before the shift, as a 32-bit value cannot be shifted by 32.
        uint32_t high = 0, low = 0;
        Native(source).GetMainChannel()->getDelay(audiokit::kDelayDspClockStart, &high, &low);
        return (uint64_t(high) << 32) | low;
    }
    std::vector<std::string> Warnings() const
    {
        std::vector<std::string> out;
        for (const EngineTest::LoggedMessage& message : log)
            out.push_back(message.text);
        return out;
    }

    AudioManager* manager = nullptr;
    audiokit::System* kit = nullptr;
    std::vector<AudioClip*> clips;
};

// A test class in the game assembly, registered once per program.
template <class T>
void RegisterGameClass(const char* ns, const char* name)
{
    mrt::Assembly* game = mrt::Registry::Get().FindAssembly("Game.dll");
    // Fixtures call this from SetUp, once for each test, so later calls must find the class and do
    // nothing.
    if (game->FindClass(ns, name) == nullptr)
        game->Register<T>(ns, name);
}

// Runs f; the exception's message, "<none>" when nothing was thrown.
template <class E, class F>
std::string Thrown(F f)
{
    try
    {
        f();
    }
    catch (const typename E::Throwable& e)
    {
        mrt::Ref<mrt::String> text = e.Get()->GetMessage();
        // A null message comes back as an empty string, which still differs from the result for no
        // exception.
        return text ? text->ToUtf8() : "";
    }
    return "<none>";
}
}
