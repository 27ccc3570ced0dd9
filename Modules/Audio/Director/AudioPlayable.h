#pragma once

// Playables of the audio kind own a kit channel group while they play. At
// the audio system's shutdown every registered audio output's graph is
// walked and each audio playable lets its group go, so that no kit object
// outlives the kit. No audio playable class of its own is made in this
// player: nothing registers an output, and the walk finds nothing to do.

#include <cstdint>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"

inline constexpr int32_t kAudioPlayableType = 1;

class AudioPlayable : public Playable
{
public:
    AudioPlayable() : Playable(kAudioPlayableType) {}

    // Before its inputs are walked at shutdown; the kit system may be null.
    virtual void PreVisit(audiokit::System* system) { (void)system; }
    // After its inputs: an owned group is released; the group is forgotten
    // either way.
    void ReleaseChannelGroup(bool kitRuns);

    audiokit::ChannelGroup* m_ChannelGroup = nullptr;
    bool m_OwnsChannelGroup = false;
    bool m_ChannelGroupInUse = false;
};

class AudioPlayableOutput : public PlayableOutput
{
public:
    explicit AudioPlayableOutput(PlayableGraph* graph) : PlayableOutput(0, graph) {}

    int32_t GetAcceptedPlayableType() const override { return kAudioPlayableType; }
    void GetStageCallbacks(dynamic_array<StageCallbackEntry>&) override {}
    void OnTopologyChanged() override {}

    // The shutdown walk from the output's source (nothing when it is gone):
    // audio playables are visited once per path, an input passed through
    // only at the port the walk came by.
    void ReleaseChannelGroups();
    bool HasReleasedChannelGroups() const { return m_ChannelGroupsReleased; }

private:
    bool m_ChannelGroupsReleased = false;
};
