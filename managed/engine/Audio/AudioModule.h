#pragma once

// The managed face of the audio module ("VezozEngine.AudioModule.dll"):
// clips, sources, the listener, the global settings with the callbacks the
// engine invokes by name, the microphone, sample providers and the two audio
// playables. Nearly everything forwards to an internal call; what is decided
// here are the callbacks, the extension hooks (AudioExtensionManager.h) and a
// few default arguments.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Playables/PlayableHandle.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/PropertyName.h"

namespace VezozEngine
{
    inline constexpr const char* kAudioModuleAssembly = "VezozEngine.AudioModule.dll";

    class SourceExtension;
    class ListenerExtension;

    enum class AudioVelocityUpdateMode : int32_t
    {
        Auto = 0,
        Fixed = 1,
        Dynamic = 2,
    };

    enum class AudioRolloffMode : int32_t
    {
        Logarithmic = 0,
        Linear = 1,
        Custom = 2,
    };

    class AudioClip final : public Object
    {
        MRT_CLASS(AudioClip, Object)
    public:
        using PcmReadHandler = mrt::Delegate<void(mrt::Ref<mrt::Array<float>>)>;
        using PcmPositionHandler = mrt::Delegate<void(int32_t)>;

        float get_length();
        bool get_ambisonic();

        // Called by the engine, by name, while it streams a script-fed clip
        // (on its streaming thread).
        void InvokePCMReaderCallback_Internal(mrt::Ref<mrt::Array<float>> samples);
        void InvokePCMSetPositionCallback_Internal(int32_t position);

        // Nothing in the system stores a handler; tests do.
        mrt::Ref<PcmReadHandler> pcmReadHandler;
        mrt::Ref<PcmPositionHandler> pcmPositionHandler;

        static void Bind(mrt::ClassBuilder<AudioClip>& c);
    };

    class AudioSource final : public Behaviour
    {
        MRT_CLASS(AudioSource, Behaviour)
    public:
        float get_volume();
        void set_volume(float value);
        float get_pitch();
        void set_pitch(float value);
        float get_time();
        void set_time(float value);
        mrt::Ref<AudioClip> get_clip();
        void set_clip(const mrt::Ref<AudioClip>& value);

        // The delay is in samples at 44.1 kHz (deprecated, see PlayDelayed).
        void Play(uint64_t delay = 0);
        void PlayDelayed(float delay);
        void PlayScheduled(double time);
        void SetScheduledStartTime(double time);
        void Stop();
        void Pause();
        bool get_isPlaying();
        void PlayOneShot(const mrt::Ref<AudioClip>& clip, float volumeScale = 1.0f);

        // The extension's own start and stop of its source.
        void StartExtension() { Play(0); }
        void StopExtension() { Stop(); }

        bool get_loop();
        void set_loop(bool value);
        bool get_ignoreListenerVolume();
        void set_ignoreListenerVolume(bool value);
        void set_playOnAwake(bool value);
        bool get_ignoreListenerPause();
        void set_ignoreListenerPause(bool value);
        AudioVelocityUpdateMode get_velocityUpdateMode();
        void set_velocityUpdateMode(AudioVelocityUpdateMode value);
        float get_panStereo();
        void set_panStereo(float value);
        float get_spatialBlend();
        void set_spatialBlend(float value);
        bool get_spatialize();
        float get_reverbZoneMix();
        void set_reverbZoneMix(float value);
        bool get_bypassEffects();
        void set_bypassEffects(bool value);
        bool get_bypassListenerEffects();
        void set_bypassListenerEffects(bool value);
        bool get_bypassReverbZones();
        void set_bypassReverbZones(bool value);
        float get_dopplerLevel();
        void set_dopplerLevel(float value);
        float get_spread();
        void set_spread(float value);
        int32_t get_priority();
        void set_priority(int32_t value);
        float get_minDistance();
        void set_minDistance(float value);
        float get_maxDistance();
        void set_maxDistance(float value);
        AudioRolloffMode get_rolloffMode();
        void set_rolloffMode(AudioRolloffMode value);

        int32_t GetNumExtensionProperties();
        PropertyName ReadExtensionName(int32_t index);
        PropertyName ReadExtensionPropertyName(int32_t index);
        float ReadExtensionPropertyValue(int32_t index);
        void ClearExtensionProperties(PropertyName extensionName);

        // The field when one is attached, else a new instance of the type
        // when it is a source extension, else null.
        mrt::Ref<SourceExtension> AttachSpatialExtension(const mrt::Ref<mrt::Type>& extensionType);
        mrt::Ref<SourceExtension> AttachDecoderExtension(const mrt::Ref<mrt::Type>& extensionType);

        mrt::Ref<SourceExtension> spatialExtension;
        mrt::Ref<SourceExtension> decoderExtension;

        static void Bind(mrt::ClassBuilder<AudioSource>& c);
    };

    class AudioListener final : public Behaviour
    {
        MRT_CLASS(AudioListener, Behaviour)
    public:
        static void set_volume(float value);

        int32_t GetNumExtensionProperties();
        PropertyName ReadExtensionName(int32_t index);
        PropertyName ReadExtensionPropertyName(int32_t index);
        float ReadExtensionPropertyValue(int32_t index);
        void ClearExtensionProperties(PropertyName extensionName);
        mrt::Ref<ListenerExtension> AttachExtension(const mrt::Ref<mrt::Type>& extensionType);

        mrt::Ref<ListenerExtension> spatialExtension;

        static void Bind(mrt::ClassBuilder<AudioListener>& c);
    };

    class AudioSettings final : public mrt::Object
    {
        MRT_CLASS(AudioSettings, mrt::Object)
    public:
        using ConfigurationChangedHandler = mrt::Delegate<void(bool)>;

        AudioSettings() = delete;
        static double get_dspTime();
        static mrt::Ref<mrt::String> GetSpatializerPluginName();
        static mrt::Ref<mrt::String> GetAmbisonicDecoderPluginName();

        // Called by the engine, by name, on the main thread.
        static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged);
        static void InvokeOnAudioManagerUpdate();
        static void InvokeOnAudioSourcePlay(mrt::Ref<AudioSource> source);

        static inline mrt::Ref<ConfigurationChangedHandler> configurationChangedHandler;

        static void Bind(mrt::ClassBuilder<AudioSettings>& c);
    };

    class Microphone final : public mrt::Object
    {
        MRT_CLASS(Microphone, mrt::Object)
    public:
        Microphone() = delete;
        static mrt::Ref<AudioClip> Start(const mrt::Ref<mrt::String>& deviceName, bool loop, int32_t lengthSec, int32_t frequency);
        static void End(const mrt::Ref<mrt::String>& deviceName);
        static mrt::Ref<mrt::Array<mrt::Ref<mrt::String>>> get_devices();
        static bool IsRecording(const mrt::Ref<mrt::String>& deviceName);
        static int32_t GetPosition(const mrt::Ref<mrt::String>& deviceName);

        static void Bind(mrt::ClassBuilder<Microphone>& c);
    };
}

namespace VezozEngine::Experimental::Audio
{
    class AudioSampleProvider final : public mrt::Object
    {
        MRT_CLASS(AudioSampleProvider, mrt::Object)
    public:
        using FramesHandler = mrt::Delegate<void(mrt::Ref<AudioSampleProvider>, uint32_t)>;
        using ConsumeFramesFunction = mrt::Delegate<uint32_t(uint32_t, void*, uint32_t)>;

        AudioSampleProvider() = default;
        explicit AudioSampleProvider(uint32_t providerId) : id(providerId) {}
        // The finaliser: Dispose, whatever it raises.
        ~AudioSampleProvider() override;

        uint32_t get_id() const { return id; }
        // The engine forgets the provider once; a second call only keeps the
        // finaliser from running.
        void Dispose();
        bool IsFinalizerSuppressed() const { return m_FinalizerSuppressed; }

        // Called by the engine, by name, on the thread that writes samples.
        void InvokeSampleFramesAvailable(int32_t sampleFrameCount);
        void InvokeSampleFramesOverflow(int32_t droppedSampleFrameCount);

        void add_framesAvailable(const mrt::Ref<FramesHandler>& handler);
        void remove_framesAvailable(const mrt::Ref<FramesHandler>& handler);
        void add_framesOverflow(const mrt::Ref<FramesHandler>& handler);
        void remove_framesOverflow(const mrt::Ref<FramesHandler>& handler);

        static void Bind(mrt::ClassBuilder<AudioSampleProvider>& c);

    private:
        uint32_t id = 0;
        bool m_FinalizerSuppressed = false;
        mrt::Ref<FramesHandler> framesAvailableHandler;
        mrt::Ref<FramesHandler> framesOverflowHandler;
    };
}

namespace VezozEngine::Audio
{
    // The audio playables hold a handle; two are equal when their handles are.
    struct AudioClipPlayable
    {
        VezozEngine::Playables::PlayableHandle m_Handle;
        VezozEngine::Playables::PlayableHandle GetHandle() const { return m_Handle; }
        bool Equals(const AudioClipPlayable& other) const { return m_Handle == other.m_Handle; }
    };
    struct AudioMixerPlayable
    {
        VezozEngine::Playables::PlayableHandle m_Handle;
        VezozEngine::Playables::PlayableHandle GetHandle() const { return m_Handle; }
        bool Equals(const AudioMixerPlayable& other) const { return m_Handle == other.m_Handle; }
    };
    struct AudioPlayableOutput
    {
        VezozEngine::Playables::PlayableHandle m_Handle;
        VezozEngine::Playables::PlayableHandle GetHandle() const { return m_Handle; }
    };
}

namespace VezozEngine
{
    // The classes above and the extension manager's, in order.
    void RegisterAudioModuleClasses(mrt::Assembly& audioModule);
}
