/*
 * Keeps the playback side of each audio track: decides whether it is enabled and has a target,
 * creates its sample provider and channel, and hands the provider to the media loader. The loader
 * asks for the target first, then calls ConfigureAudioTrack, and only after that gets a provider
 * id other than 0. The destructor deletes the channels and releases the providers.
 */
#include "Modules/VezozWebRequest/video/AVFoundationVideoPlayback.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
    const AudioSampleProviderRef& EmptyVideoProviderHandle()
    {
        // Lives for the whole program, so a reference to it can stand in for a track that has no
        // provider to show.
        static const AudioSampleProviderRef s_Empty;
        return s_Empty;
    }
}

AVFoundationVideoPlayback::AVFoundationVideoPlayback() : m_AudioTracks(kMemVideo) {}

AVFoundationVideoPlayback::~AVFoundationVideoPlayback()
{
    for (AudioTrackOutput& t : m_AudioTracks)
    {
        if (t.channel != nullptr)
        {
            delete t.channel;
            t.channel = nullptr;
        }
        // The registry knew the provider by its id while the track had it.
        if (t.provider)
            AudioSampleProvider::Release(t.provider->GetId());
    }
}

bool AVFoundationVideoPlayback::IsAudioTrackEnabled(uint32_t index) const
{
    return index < m_AudioTracks.size() && m_AudioTracks[index].enabled;
}

AVFoundationVideoPlayback::SourceLookup AVFoundationVideoPlayback::LookUpAudioSource(int32_t instanceId) const
{
    SourceLookup lookup;
    if (instanceId == 0)
        return lookup;
    if (Object* object = FindObjectInRegistry(instanceId))
    {
        lookup.live = true;
        lookup.persistent = object->IsPersistent();
    }
    return lookup;
}

bool AVFoundationVideoPlayback::HasAudioTrackTarget(uint32_t index) const
{
    if (index >= m_AudioTracks.size())
        return false;
    const AudioTrackOutput& t = m_AudioTracks[index];
    // An asset target counts as live too, so it passes here and is refused with a warning in
    // ConfigureAudioTrack.
    return t.samplesOnly || LookUpAudioSource(t.audioSource).live;
}

const AudioSampleProviderRef& AVFoundationVideoPlayback::GetAudioTrackProviderHandle(uint32_t index) const
{
    // The reference points into the track array, so it must not be kept across a resize of
    // AudioTracks().
    if (index < m_AudioTracks.size() && m_AudioTracks[index].configured)
        return m_AudioTracks[index].provider;
    return EmptyVideoProviderHandle();
}

uint32_t AVFoundationVideoPlayback::GetAudioTrackProviderId(uint32_t index) const
{
    const AudioSampleProviderRef& handle = GetAudioTrackProviderHandle(index);
    return handle ? handle->GetId() : 0;
}

bool AVFoundationVideoPlayback::ConfigureAudioTrack(uint32_t index, uint16_t channelCount, uint32_t sampleRate)
{
    // No format means nothing to set up and is no failure; a false return would end the loader's
    // configuration of the remaining tracks.
    if (channelCount == 0 || sampleRate == 0)
        return true;
    if (!IsAudioTrackEnabled(index))
        return false;
    AudioTrackOutput& t = m_AudioTracks[index];
    if (t.provider)
        AudioSampleProvider::Release(t.provider->GetId());
    const uint32_t id = AudioSampleProvider::Create(channelCount, sampleRate);
    if (!AudioSampleProvider::Acquire(id, t.provider))
        return false;
    t.provider->SetIsPlaying(IsAudioReadEnabled());
    bool configured = false;
    if (t.audioSourceMode)
    {
        // The source is looked up again rather than taken from HasAudioTrackTarget. One that is
        // gone by now fails without a warning.
        const SourceLookup source = LookUpAudioSource(t.audioSource);
        if (source.persistent)
            WarningString("Invalid AudioSource for VideoPlayback. Use an instance of an AudioSource in the scene.");
        else if (source.live)
        {
            t.channel = AudioSampleProviderChannel::Create(id);
            configured = t.channel != nullptr;
        }
    }
    else if (t.samplesOnly)
        configured = true;
    else
    {
        t.channel = AudioSampleProviderChannel::Create(id);
        configured = t.channel != nullptr;
    }
    t.configured = configured;
    return configured;
}

// Reached from VideoTapProcess with that tap's lock held, so an override must not stop the tap,
// which would wait on the same lock.
void AVFoundationVideoPlayback::FlushAudioTrackQueues()
{
    for (AudioTrackOutput& t : m_AudioTracks)
        if (t.provider)
            t.provider->Flush();
}
