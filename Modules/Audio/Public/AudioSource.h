#pragma once

// The component that plays audio clips from a game object. Its channels
// (the main one, one-shots and channels adopted from elsewhere) play into
// the source's dry group, which hangs under its wet group (or straight under
// the output when effects are bypassed); once per update the source pushes
// volume, pitch, pan and 3D values into every live channel.

#include <cstdint>

#include "Modules/Audio/AudioListNode.h"
#include "Modules/Audio/Public/AudioPluginInterface.h"
#include "Modules/Audio/sound/SoundChannel.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"

class AudioMixer;
class AudioClip;
class AudioCustomFilter;
class GameObject;

// No mixer class is registered: the reference is kept and written, and
// never resolves.
struct AudioMixerGroup
{
    static const char* GetClassStringStatic() { return "AudioMixerGroup"; }
};

// The abstract base of sources and listeners; it adds nothing of its own.
class AudioBehaviour : public Behaviour
{
    DECLARE_RUNTIME_TYPE(AudioBehaviour, Behaviour)
public:
    explicit AudioBehaviour(MemLabelId label) : Behaviour(label) {}
    ~AudioBehaviour() override;
};

// {extension name id, property name id, value}, filled by the managed
// audio-extension layer.
struct AudioExtensionProperty
{
    int32_t extensionName;
    int32_t propertyName;
    float value;
};

// The extension records of sources and listeners alike.
class AudioExtensionProperties
{
public:
    int GetCount() const { return int(m_Records.size()); }
    int32_t ReadExtensionName(int index) const { return InRange(index) ? m_Records[index].extensionName : 0; }
    int32_t ReadPropertyName(int index) const { return InRange(index) ? m_Records[index].propertyName : 0; }
    float ReadValue(int index) const { return InRange(index) ? m_Records[index].value : 0.0f; }
    // From the last record to the first; a match takes the last record's place.
    void Clear(int32_t extensionName);
    void Free() { m_Records.clear_dealloc(); }
    dynamic_array<AudioExtensionProperty>& Records() { return m_Records; }

private:
    bool InRange(int index) const { return index >= 0 && index < GetCount(); }
    dynamic_array<AudioExtensionProperty> m_Records{kMemAudio};
};

// The source's values limited to their range; a stored NaN lands on the
// lower bound.
inline float ClampAudioValue(float value, float low, float high)
{
    if (!(value >= low))
        return low;
    return value > high ? high : value;
}

class AudioSource : public AudioBehaviour
{
    DECLARE_RUNTIME_TYPE(AudioSource, AudioBehaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr int kVersion = 4;
    enum RolloffMode : int32_t
    {
        kRolloffLogarithmic = 0,
        kRolloffLinear = 1,
        kRolloffCustom = 2,
    };
    enum VelocityUpdateMode : int32_t
    {
        kVelocityAuto = 0,
        kVelocityFixed = 1,
        kVelocityDynamic = 2,
    };

    // The values computed once per update and shared by every channel.
    struct ParameterCache
    {
        Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
        Vector3f velocity = Vector3f(0.0f, 0.0f, 0.0f);
        float distance = 0;
        Vector3f relativeVelocity = Vector3f(0.0f, 0.0f, 0.0f);
        Vector3f relativePosition = Vector3f(0.0f, 0.0f, 0.0f);
        float spatialBlendLevel = 0;
        float spread = 0;
        float stereoPan = 0;
        float minDistance = 0;
        float maxDistance = 0;
        float reverbZoneMix = 0;
        int32_t reverbRoomLevel = 0;
        float dopplerPitch = 0;
        float dopplerLevel = 0;
        float sourceMatrix[16] = {};
        float listenerMatrix[16] = {};
        int32_t speakerCount = 0;
        float distanceAttenuation = 0;
        float volume = 0;
        bool mute = false;
        int32_t priority = 0;
    };

    struct OneShot
    {
        OneShot() : node(this) {}
        AudioListNode<OneShot> node;
        SoundChannel channel;
    };

    explicit AudioSource(MemLabelId label);
    ~AudioSource() override;

    void Reset() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;
    void Update() override;
    void FixedUpdate() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Accessors, with the clamps of the managed properties.
    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);
    float GetPitch() const { return m_Pitch; }
    void SetPitch(float pitch);
    AudioClip* GetAudioClip() const;
    void SetAudioClip(AudioClip* clip);
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool loop);
    bool GetMute() const { return m_Mute; }
    void SetMute(bool mute) { m_Mute = mute; }
    bool GetIgnoreListenerVolume() const { return m_IgnoreListenerVolume; }
    void SetIgnoreListenerVolume(bool ignore);
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }
    bool GetIgnoreListenerPause() const { return m_IgnoreListenerPause; }
    void SetIgnoreListenerPause(bool ignore);
    int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }
    void SetVelocityUpdateMode(int mode) { m_VelocityUpdateMode = mode; }
    float GetPanStereo() const { return m_Pan; }
    void SetPanStereo(float pan);
    float GetSpatialBlend() const;
    void SetSpatialBlend(float blend);
    bool GetSpatialize() const { return m_Spatialize; }
    void SetSpatialize(bool spatialize);
    bool GetSpatializePostEffects() const { return m_SpatializePostEffects; }
    void SetSpatializePostEffects(bool value) { m_SpatializePostEffects = value; }
    float GetReverbZoneMix() const;
    void SetReverbZoneMix(float mix);
    bool GetBypassEffects() const { return m_BypassEffects; }
    void SetBypassEffects(bool bypass);
    bool GetBypassListenerEffects() const { return m_BypassListenerEffects; }
    void SetBypassListenerEffects(bool bypass);
    bool GetBypassReverbZones() const { return m_BypassReverbZones; }
    void SetBypassReverbZones(bool bypass);
    float GetDopplerLevel() const { return m_DopplerLevel; }
    void SetDopplerLevel(float level);
    float GetSpread() const;
    void SetSpread(float spread);
    int GetPriority() const { return m_Priority; }
    void SetPriority(int priority);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMinDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float distance);
    int GetRolloffMode() const { return m_RolloffMode; }
    void SetRolloffMode(int mode) { m_RolloffMode = mode; }
    AnimationCurve& GetCustomCurve(int which);

    AudioExtensionProperties& GetExtensionProperties() { return m_ExtensionProperties; }

    // Playback. `Play` takes 0 (now), a negative delay in seconds or a
    // positive absolute DSP time in seconds; every start waits for the end
    // of the frame's audio update.
    void Play(double delay = 0.0);
    void PlayOneShot(AudioClip& clip, float volumeScale);
    void Stop(bool stopOneShots);
    void Pause();
    void UpdatePauseState();
    void ShiftScheduledDelays(uint64_t span);
    void SetScheduledStartTime(double time);
    bool IsPlaying() const;
    double GetTime() const;
    void SetTime(double seconds);
    // Drops the filters from the graph when nothing plays any more.
    void RemoveFiltersIfIdle(bool force);
    void Cleanup();
    void AddExtraChannel(const SoundChannel& channel);
    void RerouteExtraChannels();
    void MuteExtraChannels();

    // The per-update channel work.
    void ApplyParameters();
    void UpdateParameterCache();
    bool ApplyCacheToChannel(SoundChannelInstance& channel);
    void UpdateChannels();
    float ComputeRolloffAttenuation(float distance) const;
    const ParameterCache& GetParameterCache() const { return m_Cache; }

    // Routing (dry group under wet group under one of the manager's groups).
    void EnsureChannelGroups();
    void ApplyOutputRouting();
    // A group of a mixer made by code as the output (null: the manager's
    // groups); there is no mixer asset to reference in this player.
    void SetOutputMixerGroup(AudioMixer* mixer, int group);
    AudioMixer* GetOutputMixer() const { return m_OutputMixer; }
    void ApplyFilters();
    void SetSpatializerActive(bool active);
    // The decoder unit on a channel of an ambisonic clip, with the source's
    // stored decoder parameters written to it or read from it.
    void SetupAmbisonicDecoder(SoundChannelInstance& channel);
    void UpdateSpatializerData();
    void UpdateAmbisonicData();
    audiokit::DSP* GetSpatializerDSP() const { return m_SpatializerDSP; }
    const AudioSpatializerData* GetSpatializerData() const { return m_SpatializerData; }
    const AudioAmbisonicData* GetAmbisonicData() const { return m_AmbisonicData ? &m_AmbisonicData->data : nullptr; }
    // +infinity: not read from the decoder yet.
    const dynamic_array<float>* GetAmbisonicParameters() const { return m_AmbisonicData ? &m_AmbisonicData->parameters : nullptr; }
    // The script filter units of the game object's behaviours, in component
    // order; made when asked to.
    void CollectFilterDSPs(bool create, dynamic_array<audiokit::DSP*>& out);
    AudioCustomFilter* GetCustomFilterPlaying() const { return m_CustomFilterPlaying; }
    audiokit::ChannelGroup* GetDryGroup() const { return m_DryGroup; }
    audiokit::ChannelGroup* GetWetGroup() const { return m_WetGroup; }
    audiokit::ChannelGroup* GetOutputGroup() const;

    const SoundChannel& GetMainChannel() const { return m_Channel; }
    bool HasScheduledStartDelay() const { return m_HasScheduledStartDelay; }
    bool IsPausedFlag() const { return m_Paused; }
    bool WasConvertedFromOlderVersion() const { return m_ConvertedFromOlderVersion; }
    int GetOneShotCount() const;

    // A version-1 record's three values as a custom roll-off curve.
    void ConvertLegacyRolloff(float rolloffFactor, float minVolume, float maxVolume);

    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass() {}

protected:
    void RegisterWithManagers() override { AddToManager(); }
    void UnregisterFromManagers() override { RemoveFromManager(); }

private:
    friend class AudioManager;

    void AddToManager();
    void RemoveFromManager();
    void SetDefaults();
    void CollectLiveChannels();
    void StopOneShots();
    // Without a clip: the first behaviour's script filter plays as the
    // source; false when the kit refused to play it.
    bool PlayCustomFilter();
    void ScaleCurvesForVersion2();
    void InitializeCurves();

    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_ReverbZoneMixCustomCurve;
    AnimationCurve m_SpreadCustomCurve;
    AnimationCurve m_RolloffCustomCurve;
    int32_t m_Priority;
    float m_DopplerLevel;
    float m_MinDistance;
    float m_MaxDistance;
    float m_Pan;
    float m_Pitch;
    float m_Volume;
    int32_t m_RolloffMode;
    bool m_Loop;
    bool m_Mute;
    bool m_Spatialize;
    bool m_SpatializePostEffects;
    bool m_BypassEffects;
    bool m_BypassListenerEffects;
    bool m_BypassReverbZones;
    bool m_IgnoreListenerPause;
    ParameterCache m_Cache;
    dynamic_array<SoundChannelInstance*> m_ChannelWorkList{kMemAudio};
    AudioList<OneShot> m_OneShots;
    PPtr<AudioClip> m_AudioClip;
    PPtr<AudioMixerGroup> m_OutputAudioMixerGroup;
    AudioListNode<AudioSource> m_SourceNode;
    SoundChannel m_Channel;
    AudioListNode<AudioSource> m_PendingPlayNode;
    double m_PlayDelay = 0.0;
    audiokit::ChannelGroup* m_DryGroup = nullptr;
    audiokit::ChannelGroup* m_WetGroup = nullptr;
    AudioExtensionProperties m_ExtensionProperties;
    bool m_IgnoreListenerVolume;
    AudioMixer* m_OutputMixer = nullptr;
    int m_OutputMixerGroup = -1;
    bool m_PlayOnAwake;
    bool m_HasDeferredPlay = false;
    bool m_HasScheduledStartDelay = false;
    bool m_HasScheduledEndDelay = false;
    int32_t m_VelocityUpdateMode;
    uint64_t m_PauseStart = 0;
    uint32_t m_SamplePosition = 0;
    bool m_Paused;
    bool m_SpatializerInactive = false;
    AudioCustomFilter* m_CustomFilterPlaying = nullptr;
    struct AmbisonicBlock
    {
        AudioAmbisonicData data;
        dynamic_array<float> parameters{kMemAudio};
    };
    audiokit::DSP* m_SpatializerDSP = nullptr;
    AudioSpatializerData* m_SpatializerData = nullptr; // the plug-in's
    AmbisonicBlock* m_AmbisonicData = nullptr;
    void ReleaseSpatializer();
    dynamic_array<SoundChannel> m_ExtraChannels{kMemAudio};
    bool m_ConvertedFromOlderVersion = false;
};

// The managed "InvokeOnAudioSourcePlay" of the audio settings class, when
// the audio module's assembly provides it.
void InvokeAudioSettingsSourcePlay(AudioSource& source);
// 1 (fixed step) when the object or an ancestor has a rigid body, else 2
// (every frame); sources and listeners alike.
int ResolveVelocityUpdateMode(GameObject* gameObject);
// The time manager's inverse delta of the current step (the fixed step's
// inside it); 0 without a time manager.
float InverseDeltaTime();
void RegisterAudioSourceTypes();
