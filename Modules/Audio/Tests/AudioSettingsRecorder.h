/*
 * Records the engine's managed audio callbacks in static members that tests read directly. The
 * state is shared across the whole program, so a test calls Clear() just before the steps it
 * measures.
 */
#pragma once

// A stand-in for the audio module assembly's "AudioSettings": its three
// static callbacks record how often the engine called them and with what.

#include <vector>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace AudioTest
{
class AudioSettings final : public mrt::Object
{
    MRT_CLASS(AudioSettings, mrt::Object)
public:
    // Inline, so that several test sources can include this header and still share one variable.
    static inline int s_Updates = 0;
    static inline int s_SourcePlays = 0;
    static inline std::vector<bool> s_ConfigurationChanges;

    static void Clear()
    {
        s_Updates = 0;
        s_SourcePlays = 0;
        s_ConfigurationChanges.clear();
    }
    static void InvokeOnAudioManagerUpdate() { ++s_Updates; }
    static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged) { s_ConfigurationChanges.push_back(deviceWasChanged); }
    static void InvokeOnAudioSourcePlay(mrt::Ref<mrt::Object>) { ++s_SourcePlays; }
    // Publishes the callbacks under the names by which the engine's table looks them up; a changed
    // name leaves its entry empty.
    static void Bind(mrt::ClassBuilder<AudioSettings>& c)
    {
        c.Method("InvokeOnAudioManagerUpdate", &AudioSettings::InvokeOnAudioManagerUpdate);
        c.Method("InvokeOnAudioConfigurationChanged", &AudioSettings::InvokeOnAudioConfigurationChanged, {"deviceWasChanged"});
        c.Method("InvokeOnAudioSourcePlay", &AudioSettings::InvokeOnAudioSourcePlay, {"audioSource"});
    }
};
}
