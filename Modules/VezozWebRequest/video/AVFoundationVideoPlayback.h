#pragma once

// The owner side of a clip's audio: one entry per audio track (its target,
// its mode, its sample provider and channel), as the engine's video player
// fills it, and the operations the media loader reads it through.

#include <cstdint>

#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Runtime/Utilities/DynamicArray.h"

struct AudioTrackOutput
{
    int32_t audioSource = 0;        // instance id of the target AudioSource, 0 none
    bool audioSourceMode = false;   // play through the referenced source
    AudioSampleProviderChannel* channel = nullptr;
    AudioSampleProviderRef provider;
    bool enabled = false;
    bool configured = false;
    bool samplesOnly = false;
};

class AVFoundationVideoPlayback
{
public:
    AVFoundationVideoPlayback();
    virtual ~AVFoundationVideoPlayback();
    AVFoundationVideoPlayback(const AVFoundationVideoPlayback&) = delete;
    AVFoundationVideoPlayback& operator=(const AVFoundationVideoPlayback&) = delete;

    dynamic_array<AudioTrackOutput>& AudioTracks() { return m_AudioTracks; }

    bool IsAudioTrackEnabled(uint32_t index) const;
    bool HasAudioTrackTarget(uint32_t index) const;
    const AudioSampleProviderRef& GetAudioTrackProviderHandle(uint32_t index) const;
    uint32_t GetAudioTrackProviderId(uint32_t index) const;
    bool ConfigureAudioTrack(uint32_t index, uint16_t channelCount, uint32_t sampleRate);
    virtual void FlushAudioTrackQueues();
    // Whether the providers this playback makes are read by the mixer.
    virtual bool IsAudioReadEnabled() const { return true; }

protected:
    struct SourceLookup
    {
        bool live = false;
        bool persistent = false;
    };
    // What an AudioSource reference names: a live object, and whether that
    // object is an asset rather than an instance in a scene.
    virtual SourceLookup LookUpAudioSource(int32_t instanceId) const;

private:
    dynamic_array<AudioTrackOutput> m_AudioTracks;
};
