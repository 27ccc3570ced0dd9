#pragma once

// The project's audio settings, loaded from the global managers into manager
// slot 3, and the owner of the audio kit's system object.

#include <cstdint>

#include "Modules/Audio/Public/AudioPluginInterface.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/GUID.h"

class EffectPluginHandle;
class SampleClip;
class SoundManager;

// The kit file callbacks that read a web download (they find the stream
// again from the name text they are given).
struct WebStreamFileCallbacks
{
    audiokit::FileOpenCallback open = nullptr;
    audiokit::FileCloseCallback close = nullptr;
    audiokit::FileReadCallback read = nullptr;
    audiokit::FileSeekCallback seek = nullptr;
};

class AudioManager : public GlobalGameManager
{
    DECLARE_RUNTIME_TYPE(AudioManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr int kVersion = 2;

    explicit AudioManager(MemLabelId label);
    ~AudioManager() override;

    // Volume, roll-off and Doppler into their ranges, speaker mode 1..7, rate
    // up to 96000, buffer sizes up to 8192, voice counts 1..4095 and 1..255.
    void CheckConsistency() override;
    void Reset() override;
    // Starts the kit when it does not run (and is not disabled) and applies
    // the volume and the 3D settings.
    void AwakeAfterLoad(int mode) override;
    // Closes and releases the kit.
    void CleanupBeforeDestroy() override;

    // Creates the kit system when missing and starts it on the output type
    // (the kit's own choice for 0), falling back to the no-sound output;
    // false when nothing starts (audio is then disabled for the run).
    bool InitFMOD(int outputType);
    // Output, driver, speaker mode, buffer, format and voices, then the
    // kit's start.
    bool InitNormal(bool useDriverRate, int outputType);
    // Stops what uses the kit and closes it; the system object stays.
    void CloseFMOD();
    // The kit's global reverb into the master group's chain below the
    // master unit.
    void RerouteReverbDSP();

    // True for 0; otherwise keeps the kit's text and the code and logs
    // "%s: \"%s\" (%d)".
    bool ReportFMODError(audiokit::Result result, const char* message);
    bool ReportFMODErrorAt(audiokit::Result result, int line, const char* file, const char* message);
    // A kit sound for a clip fed by a web stream, named by the stream's
    // name text; null on failure (the creation logged it; the kit's text
    // and code are kept).
    SoundHandle::Instance* CreateUserSound(const char* streamName, int suggestedType, int format, int frequency, int channels, bool stream,
                                           bool compressed, SampleClip* clip, const WebStreamFileCallbacks& callbacks);
    // An endless 16-bit mono stream at 22050 Hz pulled through the movie
    // read callback; null on failure ("Failed to create FMOD sound from
    // movie").
    SoundHandle::Instance* CreateMovieSound(SampleClip* clip, audiokit::PcmReadCallback read);

    // The effect plugins of the player's statically linked native plugins
    // (none on this platform); null and count 0 while the kit does not run.
    EffectPluginHandle** GetAudioPluginEffects(int& count);
    // Appends the plugins whose definition flags share a bit with the mask.
    void GetAudioPluginEffectsWithFlags(dynamic_array<EffectPluginHandle*>& out, uint64_t mask);
    // The spatializer plugin named by "m_SpatializerPlugin" (exact name), or null.
    EffectPluginHandle* GetSpatializerPlugin();
    // The name of that plugin, empty when none is found (the cache is then
    // left as it was).
    core::string GetCurrentSpatializerName();
    EffectPluginHandle* GetAmbisonicDecoderPlugin(uint64_t mask);
    core::string GetCurrentAmbisonicDecoderName(uint64_t mask);

    const core::string& GetLastErrorString() const { return m_LastErrorString; }
    audiokit::Result GetLastFMODErrorResult() const { return m_LastFMODErrorResult; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    audiokit::System* GetFMODSystem() const { return m_FMODSystem; }
    audiokit::ChannelGroup* GetChannelGroup_FMODMaster() const { return m_ChannelGroup_FMODMaster; }
    audiokit::ChannelGroup* GetChannelGroup_FX_IgnoreVolume() const { return m_ChannelGroup_FX_IgnoreVolume; }
    audiokit::ChannelGroup* GetChannelGroup_FX_UseVolume() const { return m_ChannelGroup_FX_UseVolume; }
    audiokit::ChannelGroup* GetChannelGroup_NoFX_IgnoreVolume() const { return m_ChannelGroup_NoFX_IgnoreVolume; }
    audiokit::ChannelGroup* GetChannelGroup_NoFX_UseVolume() const { return m_ChannelGroup_NoFX_UseVolume; }
    audiokit::DSP* GetMasterDSP() const { return m_MasterDSP; }
    SoundManager* GetSoundManager() const { return m_SoundManager; }
    bool IsRunningOnEmulatedOutput() const { return m_RunningOnEmulatedOutput; }
    bool IsAudioDisabled() const { return m_DisableAudio; }
    void SetRequestedDevice(const GUID& device) { m_RequestedDeviceGUID = device; }
    const GUID& GetRequestedDevice() const { return m_RequestedDeviceGUID; }

    float m_Volume = 1.0f;
    float m_RolloffScale = 1.0f;
    float m_DopplerFactor = 1.0f;
    int32_t m_SpeakerMode = 2;
    int32_t m_SampleRate = 0;
    int32_t m_DSPBufferSize = 0;
    int32_t m_VirtualVoiceCount = 512;
    int32_t m_RealVoiceCount = 32;
    core::string m_SpatializerPlugin;
    core::string m_AmbisonicDecoderPlugin;
    bool m_DisableAudio = false;
    bool m_VirtualizeEffects = true;
    int32_t m_RequestedDSPBufferSize = 0;

    // The settings the kit was last started with.
    int32_t m_ActiveSpeakerMode = 2;
    int32_t m_ActiveSampleRate = 0;
    int32_t m_ActiveDSPBufferSize = 0;
    int32_t m_ActiveVirtualVoiceCount = 512;
    int32_t m_ActiveRealVoiceCount = 32;
    int32_t m_ActiveRequestedDSPBufferSize = 0;
    float m_CurrentVolume = 1.0f;
    bool m_IsPaused = false;

private:
    audiokit::System* m_FMODSystem = nullptr;
    audiokit::ChannelGroup* m_ChannelGroup_FMODMaster = nullptr;
    audiokit::ChannelGroup* m_ChannelGroup_FX_IgnoreVolume = nullptr;
    audiokit::ChannelGroup* m_ChannelGroup_FX_UseVolume = nullptr;
    audiokit::ChannelGroup* m_ChannelGroup_NoFX_IgnoreVolume = nullptr;
    audiokit::ChannelGroup* m_ChannelGroup_NoFX_UseVolume = nullptr;
    unsigned m_DriverCaps = 0;
    int m_DriverSpeakerMode = 2;
    AudioSpatializerData m_SpatializerListenerData{};
    core::string m_LastErrorString;
    audiokit::Result m_LastFMODErrorResult = 0;
    unsigned m_DefaultDSPBufferLength = 0;
    audiokit::DSP* m_MasterDSP = nullptr;
    SoundManager* m_SoundManager = nullptr;
    EffectPluginHandle* m_MasterDSPHandle = nullptr;
    bool m_RunningOnEmulatedOutput = false;
    unsigned m_OutputRecorderHandle = 0;
    bool m_OutputRecorderCreated = false;
    dynamic_array<EffectPluginHandle*> m_PluginEffects{kMemAudio};
    core::string m_CurrentSpatializerName;
    core::string m_CurrentAmbisonicDecoderName;

    EffectPluginHandle* FindPlugin(const core::string& name, uint64_t mask);
    core::string CurrentPluginName(const core::string& setting, core::string& cache, uint64_t mask);
    GUID m_RequestedDeviceGUID{};
    GUID m_CurrentDeviceGUID{};
};

AudioManager* GetAudioManagerPtr();
void RegisterAudioManagerType();
AudioManager* CreateAudioManager();
void DestroyAudioManager();
