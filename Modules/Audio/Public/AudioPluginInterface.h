#pragma once

// The records of the engine's native audio plugin interface: an effect
// definition describes an effect (the engine's own units and those of native
// plugins alike), its parameters, and the state every instance hands to the
// definition's callbacks. Layouts are fixed: plugins are built against them.

#include <cstdint>

struct AudioEffectState;

typedef int (*AudioEffectCallback)(AudioEffectState* state);
typedef int (*AudioEffectProcessCallback)(AudioEffectState* state, float* in, float* out, unsigned frames, int inChannels, int outChannels);
typedef int (*AudioEffectSetPositionCallback)(AudioEffectState* state, unsigned position);
typedef int (*AudioEffectSetFloatParameterCallback)(AudioEffectState* state, int index, float value);
typedef int (*AudioEffectGetFloatParameterCallback)(AudioEffectState* state, int index, float* value, char* valueText);

enum AudioEffectDefinitionFlags : uint64_t
{
    kAudioEffectIsSideChainTarget = 1 << 0,
    kAudioEffectIsSpatializer = 1 << 1,
    kAudioEffectIsAmbisonicDecoder = 1 << 2,
    kAudioEffectAppliesDistanceAttenuation = 1 << 3,
    kAudioEffectUsesSharedListenerData = 1 << 4,
};

// 64 bytes.
struct AudioEffectParameterDefinition
{
    char name[16];
    char unit[16];
    const char* description;
    float min;
    float max;
    float defaultValue;
    float displayScale;
    float displayExponent;
};
static_assert(sizeof(AudioEffectParameterDefinition) == 64, "a parameter definition has 64 bytes");

// 136 bytes.
struct AudioEffectDefinition
{
    uint32_t structSize;          // 136
    uint32_t parameterStructSize; // 64
    uint32_t apiVersion;
    uint32_t pluginVersion;
    uint32_t channels;
    uint32_t numParameters;
    uint64_t flags;
    char name[32];
    AudioEffectCallback create;
    AudioEffectCallback release;
    AudioEffectCallback reset;
    AudioEffectProcessCallback process;
    AudioEffectSetPositionCallback setPosition;
    AudioEffectParameterDefinition* parameters;
    AudioEffectSetFloatParameterCallback setFloatParameter;
    AudioEffectGetFloatParameterCallback getFloatParameter;
    void* getFloatBuffer; // copied only
};
static_assert(sizeof(AudioEffectDefinition) == 136, "an effect definition has 136 bytes");

// A spatializer's own distance law: the distance and the engine's
// attenuation in, the attenuation to use out; 0 when it gave one.
typedef int (*AudioDistanceAttenuationCallback)(AudioEffectState* state, float distanceIn, float attenuationIn, float* attenuationOut);

// The spatializer data shared with spatializer plugins (160 bytes).
struct AudioSpatializerData
{
    float listenerMatrix[16];
    float sourceMatrix[16];
    float spatialBlend;
    float reverbZoneMix;
    float spread;
    float stereoPan;
    void* distanceAttenuationCallback;
    float minDistance;
    float maxDistance;
};
static_assert(sizeof(AudioSpatializerData) == 160, "the spatializer data has 160 bytes");

// The data an ambisonic decoder reads for each source that plays an
// ambisonic clip: the spatializer's first fields, then the speaker count and
// the source's volume.
struct AudioAmbisonicData
{
    float listenerMatrix[16];
    float sourceMatrix[16];
    float spatialBlend;
    float reverbZoneMix;
    float spread;
    float stereoPan;
    void* distanceAttenuationCallback;
    int32_t outputSpeakerCount;
    float volume;
};

// The process-wide audio state every effect instance reads.
struct AudioState
{
    uint64_t dspTick;
    uint32_t flags; // bit 0 playing, bit 1 paused
    uint32_t sampleRate;
    uint32_t dspBufferLength;
};

enum AudioEffectStateFlags : uint32_t
{
    kAudioEffectStatePlaying = 1 << 0,
    kAudioEffectStatePaused = 1 << 1,
    kAudioEffectStateSideChainTarget = 1 << 3,
};

// The record handed to a definition's callbacks (80 bytes).
struct AudioEffectState
{
    uint32_t structSize; // 80
    uint32_t sampleRate;
    uint64_t currentDSPTick;
    uint64_t previousDSPTick;
    float* sideChainBuffer;
    void* effectData;
    uint32_t flags;
    AudioState* internal;
    AudioSpatializerData* spatializerData;
    uint32_t dspBufferSize;
    uint32_t hostApiVersion; // 0x10402
    void* ambisonicData;
};
static_assert(sizeof(AudioEffectState) == 80, "the effect state has 80 bytes");
