#pragma once

// A mixer: its constant and, once audio runs, the runtime over the kit.
// Mute and solo go through the group tree; sinks copy a group's output into
// a buffer. No mixer asset class is registered in this player: mixers are
// made by code (and tests) from a constant.

#include <memory>
#include <string>
#include <vector>

#include "Modules/Audio/mixer/AudioMixerRuntime.h"

class AudioManager;
class EffectPluginHandle;

struct AudioMixerSink
{
    int group = 0;         // the group it listens to
    const void* owner = nullptr; // null once the owner is gone
    float* buffer = nullptr;
    uint32_t capacity = 0;
    uint32_t written = 0;
    audiokit::DSP* m_DSP = nullptr;
    EffectPluginHandle* definition = nullptr;
    bool muteOutput = false;
};

class AudioMixer
{
public:
    AudioMixer(std::string name, AudioMixerConstant constant);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // False while audio is disabled or the runtime cannot be made.
    bool EnsureRuntime();
    void UpdateRuntime(float deltaTime);
    audiokit::ChannelGroup* GetGroupChannelGroup(const uint32_t id[4]);
    // This mixer and each mixer its output group belongs to, up the chain,
    // made active again.
    void WakeChain();
    void UpdateMuteSolo();
    void UpdateSinks();
    void ReleaseSinks();
    // Lets the sinks and the runtime go (the kit closes).
    void ReleaseRuntime();
    // The master under its output: the output mixer's group, or the
    // manager's "FX_UseVol" when there is none or it cannot be found.
    void ApplyOutputRouting();
    // This mixer's routing again, then of the mixers that feed it.
    void Reroute();
    AudioMixer* GetOutputMixer() const { return m_OutputMixer; }

    // The mixer and group this mixer's master feeds; null for the device.
    void SetOutput(AudioMixer* mixer, int group)
    {
        m_OutputMixer = mixer;
        m_OutputGroup = group;
    }
    void SetSuspend(bool enabled, float thresholdDB)
    {
        m_EnableSuspend = enabled;
        m_SuspendThreshold = thresholdDB;
    }
    void SetUseUnscaledTime(bool unscaled) { m_UnscaledTime = unscaled; }
    bool UsesUnscaledTime() const { return m_UnscaledTime; }
    AudioMixerSink& AddSink(int group, const void* owner, float* buffer, uint32_t capacity);

    AudioMixerConstant& GetConstant() { return m_Constant; }
    AudioMixerMemory* GetRuntime() const { return m_Runtime; }
    std::vector<std::unique_ptr<AudioMixerSink>>& GetSinks() { return m_Sinks; }
    const std::string& GetName() const { return m_Name; }

    // The level an enabled suspend compares the master's level with.
    static float SuspendLevel(bool enabled, float thresholdDB);

private:
    // The manager once the runtime runs; null (reported) when it cannot.
    AudioManager* ReadyRuntime();
    static int SinkProcess(struct AudioEffectState* state, float* in, float* out, unsigned frames, int inChannels, int outChannels);

    std::string m_Name;
    AudioMixerConstant m_Constant;
    AudioMixerMemory* m_Runtime = nullptr;
    AudioMixer* m_OutputMixer = nullptr;
    int m_OutputGroup = -1;
    bool m_EnableSuspend = false;
    float m_SuspendThreshold = -80.0f;
    int m_StartSnapshot = 0;
    bool m_UnscaledTime = false;
    std::vector<std::unique_ptr<AudioMixerSink>> m_Sinks;
};
