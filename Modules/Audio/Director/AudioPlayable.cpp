/*
 * Walks a playable graph depth first from an output's source and makes each audio playable it
 * reaches give up its channel group. A node's PreVisit runs before its inputs are walked and its
 * release after them, so groups go from the far inputs up to the source.
 */
#include "Modules/Audio/Director/AudioPlayable.h"

#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    const char* const kPlayableFile = "./Modules/Audio/Public/Director/AudioPlayable";
    constexpr int kLineRelease = 60;

    void Walk(Playable* node, int32_t arrivedPort, audiokit::System* system, bool kitRuns)
    {
        AudioPlayable* audio = node->GetTypeTag() == kAudioPlayableType ? static_cast<AudioPlayable*>(node) : nullptr;
        if (audio != nullptr)
            audio->PreVisit(system);
        const int32_t inputs = node->GetInputCount();
        const bool passThrough = node->HasFlag(kPlayablePassthrough);
        for (int32_t i = 0; i < inputs; ++i)
        {
            // A pass-through node leads only to the input numbered like the output port the walk
            // came by: arriving by port 1 of three walks input 1 alone.
            if (passThrough && i != arrivedPort)
                continue;
            const PlayableInput& input = node->GetInput(i);
            if (input.source != nullptr)
                Walk(input.source, input.sourceOutputPort, system, kitRuns);
        }
        if (audio != nullptr)
            audio->ReleaseChannelGroup(kitRuns);
    }
}

void AudioPlayable::ReleaseChannelGroup(bool kitRuns)
{
    if (m_OwnsChannelGroup && m_ChannelGroup != nullptr && kitRuns)
    {
        const audiokit::Result result = m_ChannelGroup->release();
        if (result != audiokit::kOk)
            ErrorString(FormatString("%s(%d) : Error executing %s (%s)", kPlayableFile, kLineRelease, "curr->m_ChannelGroup->release()",
                                     audiokit::ResultText(result)));
    }
    // Forgetting the group here also means that a second visit by another path finds nothing left
    // to release.
    m_ChannelGroup = nullptr;
    m_OwnsChannelGroup = false;
    m_ChannelGroupInUse = false;
}

void AudioPlayableOutput::ReleaseChannelGroups()
{
    Playable* source = ResolvePlayableHandle(*this);
    if (source == nullptr)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    Walk(source, GetSourceOutputPort(), manager != nullptr ? manager->GetFMODSystem() : nullptr, manager != nullptr);
    m_ChannelGroupsReleased = true;
}
