#pragma once

// A mixer's tree of kit channel groups with its effects, driven each frame
// by a parameter vector: snapshots give target values, the runtime blends
// towards them over a transition, turns decibels into gains and pushes
// volumes, pitches, wet levels, bypass states and effect parameters into
// the kit. The constant that describes a mixer is read only.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"

class EffectPluginHandle;
struct AudioMixerMemory;

// The description of a mixer, as the runtime reads it.
struct AudioMixerConstant
{
    struct Group
    {
        int parent = -1; // negative for the master, group 0
        uint8_t mute = 0;
        uint8_t solo = 0;
        uint32_t id[4] = {};
        std::string name;
        int volumeParameter = -1;
        int pitchParameter = -1;
        uint8_t bypassEffects = 0;
    };
    struct Effect
    {
        // -5 "Duck Volume", -4 "Receive", -3 "Send", -2 "EmbeddedFader",
        // other negatives a plain kit mixer unit; 1..999 a kit unit of that
        // type; 1000 + k the k-th plug-in name.
        int type = 0;
        int group = 0;
        int sendTarget = -1;
        int wetParameter = -1;
        int dryScaleEffect = -1;
        uint8_t bypass = 0;
        std::vector<int> parameters;
    };
    struct Snapshot
    {
        std::vector<float> values;
        int transitionType = 0;
        std::vector<std::pair<int, int>> overrides; // (parameter, transition type)
    };

    std::vector<Group> groups;
    std::vector<Effect> effects;
    std::vector<std::string> pluginNames;
    std::vector<Snapshot> snapshots;
    std::vector<float> defaults;
    std::vector<int> exposed;
    int sendBufferCount = 0;
};

// A group's fader or metering record. The process callbacks read the
// targets the main thread writes as plain floats.
struct AudioMixerFaderRecord
{
    enum : uint32_t
    {
        kFader = 1u << 0,
        kMetering = 1u << 1,
        kAutoSuspend = 1u << 2,
    };
    float targetGain = 1.0f;
    float currentGain = 1.0f;
    float k1 = 0.0f, k2 = 0.0f, k3 = 0.0f;
    uint32_t hold = 0;
    float envelope[8] = {};
    float absolute[8] = {};
    float peak[8] = {};
    uint32_t holdLeft[8] = {};
    float level = 0.0f;
    float peakLevel = 0.0f;
    float suspendEnvelope = 0.0f;
    uint32_t flags = 0;
    int64_t suspendCountdown = 0;
};

namespace AudioMixerRuntime
{
constexpr float kUnset = -std::numeric_limits<float>::infinity();

// Null when the kit makes no "MuteGroup" or group; failures of other kit
// calls are printed and the mixer goes on without the unit.
AudioMixerMemory* Create(const AudioMixerConstant& constant, audiokit::System* system, int startSnapshot, bool autoSuspend);
void Update(const AudioMixerConstant& constant, AudioMixerMemory& memory, audiokit::System* system, float deltaTime, float suspendThresholdPower);
void Release(AudioMixerMemory* memory, const AudioMixerConstant& constant, audiokit::System* system);

int FindGroupIndex(const AudioMixerConstant& constant, const uint32_t id[4]);
// That group's channel group, "MuteGroup" while it is muted, null for an
// unknown group.
audiokit::ChannelGroup* GetGroupChannelGroup(const AudioMixerConstant& constant, AudioMixerMemory& memory, const uint32_t id[4]);
void ReparentMaster(AudioMixerMemory& memory, audiokit::ChannelGroup* output);
void SetGroupMuted(const AudioMixerConstant& constant, AudioMixerMemory& memory, int group, bool muted);
void ApplyBypass(const AudioMixerConstant& constant, AudioMixerMemory& memory);
void SetSuspended(AudioMixerMemory& memory, bool suspend);
// Blends from the current values to the snapshot's over `seconds`.
void TransitionToSnapshot(const AudioMixerConstant& constant, AudioMixerMemory& memory, int snapshot, float seconds);
// A script's value for an exposed parameter; kUnset lets the snapshots
// decide again.
void SetExposedParameter(AudioMixerMemory& memory, int exposedIndex, float value);

// 2^x as the mixer computes it (exponent floored at -127).
float FastExp2(float x);
// A decibel value as a linear gain: 0 at -80 dB or less.
float DecibelToGain(float dB);
}

// What the runtime holds; read by the mixer object and tests.
struct AudioMixerMemory
{
    struct Effect
    {
        audiokit::DSP* dsp = nullptr;
        audiokit::DSPConnection* wet = nullptr;
        audiokit::DSPConnection* dry = nullptr;
        float level = 0.0f;
        float previousLevel = 0.0f;
        float* buffer = nullptr;
        EffectPluginHandle* definition = nullptr;
        // The state a built-in effect's callbacks reach through.
        void* state = nullptr;
        uint32_t stateFlags = 0;
    };

    audiokit::ChannelGroup* muteGroup = nullptr;
    std::vector<audiokit::ChannelGroup*> groups;
    std::vector<AudioMixerFaderRecord> faders;
    std::vector<AudioMixerFaderRecord> meters;
    std::vector<audiokit::DSP*> vuFaders;
    std::vector<EffectPluginHandle*> vuDefinitions;
    std::vector<Effect> effects;
    std::vector<float> sendBuffers;
    std::vector<float> start, current, previous, blendTargets;
    std::vector<uint8_t> changed;
    std::vector<float> exposedOverrides;
    std::vector<uint8_t> groupMuted;
    float progress = 1.0f;
    float transitionTime = 0.0f;
    bool blend = false;
    int targetSnapshot = 0;
    int outputRate = audiokit::kDefaultRateHz; // until the output's is known
    int outputChannels = 8;
    unsigned blockLength = 0;
};
