#pragma once

// A script behaviour's "OnAudioFilterRead" as an effect unit: the unit's
// read callback runs on the kit's mixer thread, hands each block to the
// script and writes the script's samples back. The unit's user data is a
// record {filter, lock}; the filter's clean-up clears the pointer under the
// lock, so a read already running finishes and later reads see no filter.

#include <atomic>
#include <mutex>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"

class AudioListener;
class AudioSource;

class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(MonoBehaviour* owner);
    virtual ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    // Creates the unit (bypassed) when audio runs and none exists.
    void Init();
    audiokit::DSP* GetOrCreateDSP();
    audiokit::DSP* GetDSP() const { return m_DSP; }
    // Stops a source that plays the filter, detaches the unit's record and
    // releases the unit.
    void Cleanup();
    MonoBehaviour* GetOwner() const { return m_Owner; }
    // The owner's enabled state as the mixer thread reads it: copied on the
    // main thread when the filter is made and at every audio update.
    void RefreshOwnerEnabled();
    static void RefreshAllOwnerEnabled();

    static audiokit::Result ReadCallback(audiokit::DSPState* state, float* in, float* out, unsigned length, int inChannels, int outChannels);
    static audiokit::Result ReleaseCallback(audiokit::DSPState* state);

    bool m_SavedBypassState = false;
    AudioSource* m_PlayingSource = nullptr;
    AudioListener* m_Listener = nullptr;

    // Around a kit reload: each unit's bypass state is kept and the unit
    // released; afterwards the units come back with that state.
    static void SaveBypassAndReleaseAll();
    static void RestoreAllAfterReload();

    // The unit's user data.
    struct Record
    {
        std::atomic<AudioCustomFilter*> filter;
        std::recursive_mutex lock;
    };

private:
    audiokit::DSP* m_DSP = nullptr;
    MonoBehaviour* m_Owner;
    std::atomic<bool> m_OwnerEnabled{false};
};

// Calls f(behaviour) for each script behaviour of the game object, in
// component order.
template<class F>
void ForEachScriptBehaviour(GameObject* gameObject, F&& f)
{
    if (gameObject == nullptr)
        return;
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Vezoz::Component* component = gameObject->GetComponentAtIndex(i);
        if (component != nullptr && component->Is<MonoBehaviour>())
            f(*static_cast<MonoBehaviour*>(component));
    }
}

// The filter's unit of a script behaviour, created when its script has the
// filter message (null otherwise, or while audio does not run).
audiokit::DSP* GetOrCreateBehaviourFilterDSP(MonoBehaviour& behaviour);
// The unit without creating one.
audiokit::DSP* PeekBehaviourFilterDSP(MonoBehaviour& behaviour);
// The behaviour's filter record, or null.
AudioCustomFilter* GetBehaviourFilter(MonoBehaviour& behaviour);
// Every script behaviour's filter on the game object lets its unit go.
void ReleaseBehaviourFilters(GameObject* gameObject);
