#pragma once

// Effect definitions made into audio kit units: a description wrapper keeps
// the kit's description of a definition alive by a reference count, each
// unit made from it carries its own effect state, and the kit's callbacks
// are forwarded to the definition's. The master unit, the mixer's sinks and
// plugin effects are all made this way.

#include "Modules/Audio/Public/AudioPluginInterface.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Utilities/DynamicArray.h"

// The process-wide audio state: filled at the kit's start, its tick advanced
// by the master unit, read by every effect instance on the mixer thread.
AudioState& GetAudioState();

// The manager's listener data, for spatializers without data of their own
// (flag bit 4); null until the audio manager sets it.
void SetSharedSpatializerListenerData(AudioSpatializerData* data);

struct EffectPluginDescription
{
    audiokit::DSPDescription kitDescription;
    AudioEffectDefinition definition; // its parameters point at `parameters`
    dynamic_array<AudioEffectParameterDefinition> parameters{kMemAudio};
    dynamic_array<audiokit::DSPParameterDesc> kitParameters{kMemAudio};
    dynamic_array<char> descriptionTexts{kMemAudio}; // each text and its terminator, in order
    int references = 0;
};

class EffectPluginHandle
{
public:
    // A new handle with one reference to a wrapper built from the definition.
    static EffectPluginHandle* Create(const AudioEffectDefinition& definition);
    // Drops the handle's reference; the last reference frees the wrapper.
    void Release();

    // A unit of the definition, or null when the kit makes none.
    audiokit::DSP* CreateDSP(audiokit::System* system, void* userData, float* sideChainBuffer, void* ambisonicData,
                             AudioSpatializerData** spatializerData);

    const AudioEffectDefinition& GetDefinition() const { return m_Wrapper->definition; }
    const EffectPluginDescription& GetDescription() const { return *m_Wrapper; }

    bool m_Listed = true;
    unsigned m_KitPluginHandle = 0; // 0: made here

private:
    EffectPluginDescription* m_Wrapper = nullptr;
};
