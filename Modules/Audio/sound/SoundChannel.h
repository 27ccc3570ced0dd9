#pragma once

// One playback of a sound. The instance stands in for the kit's channel
// until the sound is ready: setters fill a parameter buffer, which reaches
// the kit channel in one pass when it arrives. Callers hold `SoundChannel`,
// a counted weak handle that reads empty once the instance is gone.

#include <cstdint>

#include "Modules/Audio/sound/SoundManager.h"

class SoundChannelInstance;

class SoundChannel
{
public:
    SoundChannel() = default;
    explicit SoundChannel(SoundChannelInstance* instance);

    // Checks the main thread; the instance or null.
    SoundChannelInstance* operator->() const;
    SoundChannelInstance* Get() const { return m_Ref.Get(); }
    bool IsValid() const { return m_Ref.Get() != nullptr; }
    explicit operator bool() const { return IsValid(); }
    void Release() { m_Ref.Reset(); }

    static SoundChannel Create(const SoundHandle& sound, bool paused);

private:
    SoundWeakRef<SoundChannelInstance> m_Ref;
};

class SoundChannelInstance
{
public:
    enum : uint32_t
    {
        kPos = 1u << 0,
        kVel = 1u << 1,
        kMinDist = 1u << 6,
        kMaxDist = 1u << 7,
        kPanLevel = 1u << 8,
        kSpread = 1u << 9,
        kGroup = 1u << 11,
        kDelayHi = 1u << 12, // + delay type
        kDelayLo = 1u << 16, // + delay type
        kPan = 1u << 20,
        kPositionPCM = 1u << 21,
        kPriority = 1u << 22,
        kReverb = 1u << 23,
        kMute = 1u << 24,
        kLoop = 1u << 25,
        kPending = 1u << 26,
    };

    struct ParameterBuffer
    {
        audiokit::Vector pos{};
        audiokit::Vector vel{};
        float minDist = 0.0f;
        float maxDist = 0.0f;
        float panlevel = 0.0f;
        float spread = 0.0f;
        audiokit::ChannelGroup* group = nullptr;
        uint32_t delayhi[4] = {};
        uint32_t delaylo[4] = {};
        float pan = 0.0f;
        uint32_t position_pcm = 0;
        int priority = 0;
        audiokit::ReverbChannelProperties reverbproperties{};
        bool mute = false;
        bool loop = false;
        uint32_t m_DirtyMask = 0;

        // The pending values, in a fixed order, as stored.
        void Apply(audiokit::Channel* channel);
    };

    SoundChannelInstance(const SoundHandle& sound, bool paused);
    ~SoundChannelInstance();
    SoundChannelInstance(const SoundChannelInstance&) = delete;
    SoundChannelInstance& operator=(const SoundChannelInstance&) = delete;

    audiokit::Result set3DAttributes(const audiokit::Vector* pos, const audiokit::Vector* vel);
    audiokit::Result set3DMinMaxDistance(float minDist, float maxDist);
    audiokit::Result set3DPanLevel(float level);
    audiokit::Result set3DSpread(float spread);
    audiokit::Result setChannelGroup(audiokit::ChannelGroup* group);
    audiokit::Result setDelay(int delayType, uint32_t delayhi, uint32_t delaylo);
    audiokit::Result setMute(bool mute);
    audiokit::Result setPan(float pan);
    audiokit::Result setPriority(int priority);
    audiokit::Result setReverbProperties(const audiokit::ReverbChannelProperties* properties);
    // Refused with 54 (not ready), the position is asked for again by each
    // `Update` until the kit takes it.
    audiokit::Result SetPositionPCM(uint32_t position);
    audiokit::Result SetLoop(bool loop);

    audiokit::Result getDelay(int delayType, uint32_t* delayhi, uint32_t* delaylo);
    audiokit::Result getReverbProperties(audiokit::ReverbChannelProperties* properties);
    audiokit::Result isPlaying(bool* playing);
    audiokit::Result isVirtual(bool* isVirtual);
    audiokit::Result GetPositionPCM(uint32_t* position);

    void SetFMODChannel(audiokit::Channel* channel);
    void ApplyBufferedParameters();
    void UpdateVolume();
    void UpdatePitch();
    void UpdatePauseState();
    // Without a kit channel the instance is destroyed at once; otherwise
    // when the kit reports the stopped channel's end.
    audiokit::Result Stop();
    void Update();
    static audiokit::Result FMODChannelCallback(audiokit::Channel* channel, int type, void* data1, void* data2);
    // The decoder named by the settings among the plugins of the kind,
    // made once with the decoder data and put on a live kit channel's
    // chain; null when no such plugin exists.
    audiokit::DSP* AttachAmbisonicDecoder(uint64_t pluginKind, void* decoderData);

    audiokit::Channel* GetFMODChannel() const { return m_FMODChannel; }
    const SoundHandle& GetSound() const { return m_Sound; }
    const ParameterBuffer& GetBuffer() const { return m_Buffer; }
    SoundWeakBlock<SoundChannelInstance>* GetBlock() const { return m_Block; }
    bool IsPaused() const { return m_Paused; }
    // Linked into a channel list of the sound it plays: from its creation
    // until its end is reported (or the sound lets it go).
    bool IsLinkedToSound() const;

    float m_SourceVolume = 1.0f;
    float m_OneShotVolumeScale = 1.0f;
    float m_Pitch = 1.0f;
    float m_DopplerPitch = 1.0f;
    float m_BaseFrequency = 1.0f;
    float m_DistanceGain = 1.0f;
    bool m_Paused = false;
    audiokit::DSP* m_AmbisonicDecoderDSP = nullptr;
    float m_AmbisonicAttenuation = 1.0f;
    bool m_IsOneShot = false;

private:
    friend class SoundHandle::Instance;
    friend class SoundManager;

    void MarkDirty(uint32_t bits) { m_Buffer.m_DirtyMask |= bits | kPending; }
    // Without a kit channel the values wait under their bits; with one the
    // call goes out at once.
    template<class KitCall>
    audiokit::Result Send(uint32_t bits, KitCall call);

    ParameterBuffer m_Buffer;
    SoundUserDataGeneric m_UserData;
    audiokit::Channel* m_FMODChannel = nullptr;
    SoundHandle m_Sound;
    SoundHandle::Instance* m_Owner = nullptr; // whose channel lists hold it
    SoundManager* m_Manager = nullptr;
    SoundWeakBlock<SoundChannelInstance>* m_Block = nullptr;
};
