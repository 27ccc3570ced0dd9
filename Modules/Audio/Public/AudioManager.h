#pragma once

// The project's audio settings, loaded from the global managers into manager
// slot 3, and the owner of the audio kit's system object.

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "Modules/Audio/AudioListNode.h"
#include "Modules/Audio/Public/AudioPluginInterface.h"
#include "Modules/Audio/sound/SoundManager.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/ManagedRuntime/Array.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/GUID.h"

class AudioListener;
class AudioPlayableOutput;
class AudioSource;
// The managed sample arrays handed to scripts: the filter array of the
// script filters (its lock first, then the PCM lock of script clips).
struct AudioScriptBuffers
{
    AudioScriptBuffers();
    ~AudioScriptBuffers();
    AudioScriptBuffers(const AudioScriptBuffers&) = delete;
    AudioScriptBuffers& operator=(const AudioScriptBuffers&) = delete;
    static constexpr int kPCMCapacity = 4096;

    // The arrays made again (the output configuration changed).
    void Rebuild();
    // The filter array with `count` elements, under the filter lock; a new
    // array only when the count changes (the kit's block length is fixed).
    mrt::Array<float>* FilterArray(int count);
    // The script sample array with `count` (1 to kPCMCapacity) elements,
    // under the PCM lock: the full one, or one for the last piece of a
    // longer read, made again only when that piece's count changes.
    mrt::Array<float>* PCMArray(int count);

    std::mutex filterLock;
    std::mutex pcmLock;

private:
    mrt::Ref<mrt::Array<float>> m_FilterArray;
    mrt::Ref<mrt::Array<float>> m_PCMArray;
    mrt::Ref<mrt::Array<float>> m_PCMPiece;
};
class AudioMixer;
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

// The rate of a movie's sound: the movie read callback's stream and the
// clip that plays it.
constexpr int kMovieSoundRateHz = 22050;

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
    // An endless 16-bit mono stream at kMovieSoundRateHz pulled through the movie
    // read callback; null on failure ("Failed to create FMOD sound from
    // movie").
    SoundHandle::Instance* CreateMovieSound(SampleClip* clip, audiokit::PcmReadCallback read);

    // The audio playable outputs whose graphs let their kit groups go at
    // shutdown (nothing registers one in this player).
    void RegisterPlayableOutput(AudioPlayableOutput* output);
    void UnregisterPlayableOutput(AudioPlayableOutput* output);
    // A mixer updates with the manager each frame and lets its runtime go
    // when the kit closes.
    void RegisterMixer(AudioMixer* mixer);
    void UnregisterMixer(AudioMixer* mixer);
    // Routing again of what feeds `mixer` (every source and mixer for
    // null).
    void RerouteMixerOutputs(AudioMixer* mixer);

    // Recording from the kit's capture drivers (the microphone). The
    // devices by name, in driver order: a name a driver before has taken is
    // listed with " 1", " 2", ... appended. The empty name is the driver of
    // the requested device's GUID, else driver 0; an unknown one is -1.
    std::vector<core::string> GetRecordDevices();
    int GetRecordDeviceIndex(const core::string& name);
    // A new clip named "Microphone" that the driver records into, mono at
    // that frequency, for 1 .. 3599 seconds; its instance id, or 0 with the
    // error logged.
    InstanceID StartRecord(int driver, bool loop, int lengthSec, int frequency);
    bool EndRecord(int driver);
    bool IsRecording(int driver);
    // In samples.
    unsigned GetRecordPosition(int driver);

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
    const GUID& GetCurrentDevice() const { return m_CurrentDeviceGUID; }

    // The frame's audio update: pending plays start, listeners, sources and
    // zones update, the kit updates, a requested reload and the
    // configuration notification run, then the managed per-frame callback.
    void Update();
    // The fixed-step update of every listener, then of every source.
    void FixedUpdate();
    void SetPause(bool paused);
    void SetPausedByApplication(bool paused);
    // Records or closes the current pause span and tells every source.
    void UpdatePause();
    bool IsPaused() const { return m_IsPaused; }
    bool IsPausedByApplication() const { return m_IsPausedByApplication; }
    // The listener volume of the two groups that use it; nothing without a kit.
    void SetVolume(float volume);

    uint64_t GetDSPClock() const;
    // Seconds of output, paused spans left out; it stands still in a pause.
    double GetDSPTime() const;
    int GetOutputSampleRate() const;
    int GetDSPBufferSize() const;
    int GetNumOutputDrivers() const;
    uint64_t GetPausedDSPClock() const { return m_PausedDSPClock; }
    uint64_t GetTotalPausedDSPTicks() const { return m_TotalPausedDSPTicks; }

    void SetListenerAttributes(const audiokit::Vector& position, const audiokit::Vector& velocity, const audiokit::Vector& up,
                               const audiokit::Vector& forward, const float* listenerMatrix);
    // The last listener linked, or null.
    AudioListener* GetActiveListener() const { return m_Listeners.back(); }
    void AddAudioListener(AudioListNode<AudioListener>& node) { m_Listeners.push_back(node); }
    void RemoveAudioListener(AudioListNode<AudioListener>& node) { node.RemoveFromList(); }
    // Appends (or moves) the source to the end of the source list.
    void AddSource(AudioListNode<AudioSource>& node) { m_Sources.push_back(node); }
    // The source leaves the queue (if queued), stores its delay and joins
    // the queue's end.
    void ScheduleSourceToPlay(AudioSource& source, double delay);
    void RemoveSource(AudioSource& source);
    // Every queued source with a main channel starts, on the DSP clock when
    // it has a delay; the queue ends empty.
    void StartPendingSources();
    AudioList<AudioSource>& GetSources() { return m_Sources; }
    AudioList<AudioListener>& GetListeners() { return m_Listeners; }
    AudioList<AudioSource>& GetPendingPlays() { return m_PendingPlays; }

    // A null or zero GUID selects driver 0; otherwise the driver with that
    // GUID. True when the device is (or already was) in use.
    bool SelectOutputDevice(const GUID* device);
    // Closes and restarts the kit, then brings clips, sources, listeners and
    // filters back onto it and raises the configuration change.
    void ReloadFMODSoundSystem();
    // At most two nested notifications; a third logs the recursion error.
    void RaiseConfigurationChanged();
    bool IsConfigurationChangedPending() const { return m_ConfigurationChangedPending; }
    bool IsResetRequested() const { return m_ResetRequested; }
    // Made on first use; the script filters and script clips share it.
    AudioScriptBuffers& GetScriptFilterBuffers();
    // The kit's system callback: the driver list changed (type 0).
    static audiokit::Result DeviceCallback(audiokit::System* system, int type, void* data1, void* data2);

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
    bool m_IsPausedByApplication = false;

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
    std::vector<AudioPlayableOutput*> m_PlayableOutputs;
    // Mixers made by code; no mixer asset class is registered.
    std::vector<AudioMixer*> m_Mixers;
    // Recording device name to driver index, rebuilt by GetRecordDevices.
    std::map<core::string, int> m_RecordDevices;
    GUID m_CurrentDeviceGUID{};

    AudioList<AudioSource> m_Sources;
    AudioList<AudioListener> m_Listeners;
    AudioList<AudioSource> m_PendingPlays;
    uint64_t m_PausedDSPClock = 0;
    uint64_t m_TotalPausedDSPTicks = 0;
    // Set together by a device change; a reload sets only the first.
    bool m_ConfigurationChangedPending = false;
    bool m_DeviceWasChanged = false;
    bool m_ResetRequested = false;
    int m_ConfigurationChangedDepth = 0;
    AudioScriptBuffers* m_ScriptFilterBuffers = nullptr;
};

AudioManager* GetAudioManagerPtr();
void RegisterAudioManagerType();
AudioManager* CreateAudioManager();
void DestroyAudioManager();
