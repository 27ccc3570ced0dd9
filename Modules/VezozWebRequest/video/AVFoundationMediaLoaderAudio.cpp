/*
 * Sends a clip's enabled audio tracks either to the engine's sample providers or to the player's
 * own output. ConfigureAudioOutput sorts the tracks and builds a tap for each one with a target;
 * the kit then calls the VideoTap functions, which interleave the samples and queue them, or flush
 * the queues. Each tap's storage is shared by the kit's calls and the loader, so its lock and
 * stopped flag decide when the playback may be touched, and the taps must be stopped before the
 * playback goes away. Volume and mute are kept per track and take effect through a mix with one
 * entry.
 */
#include <cstring>
#include <new>

#include "Modules/VezozWebRequest/video/AVFoundationMediaLoader.h"
#include "Modules/VezozWebRequest/video/AVFoundationVideoPlayback.h"
#include "Runtime/Allocator/MemoryManager.h"

// The audio of a clip: taps that hand each routed track's samples to the
// engine's sample providers, and the player's own output of direct tracks.

namespace
{
    AudioTapStorage* VideoTapStorage(mediakit::AudioProcessingTap* tap) { return static_cast<AudioTapStorage*>(tap->GetStorage()); }

    // A stopped tap no longer reaches its owner's playback, even when the
    // kit still runs it (a replaced mix, a closing player).
    void StopVideoTap(const mediakit::AudioProcessingTapRef& tap)
    {
        // Direct tracks leave empty entries among the taps, so an empty reference is normal here.
        if (!tap)
            return;
        AudioTapStorage* storage = VideoTapStorage(tap.get());
        // Taking the lock waits out a VideoTapProcess call that is already using the playback; a
        // later call sees the flag and returns. The mutex orders the flag, so relaxed access is
        // enough.
        std::lock_guard<std::mutex> held(storage->lock);
        storage->stopped.store(true, std::memory_order_relaxed);
    }

    void VideoTapInit(mediakit::AudioProcessingTap*, void* clientInfo, void** storageOut)
    {
        // Placement new in labelled memory: VideoTapFinalize has to run the destructor by hand and
        // free with the same label, as a plain delete would not match.
        AudioTapStorage* storage = new (AllocateWithLabel(sizeof(AudioTapStorage), kMemVideo)) AudioTapStorage();
        storage->owner = static_cast<PlayerPriv*>(clientInfo);
        storage->scratch.set_memory_label(kMemVideo);
        *storageOut = storage;
    }

    void VideoTapFinalize(mediakit::AudioProcessingTap* tap)
    {
        AudioTapStorage* storage = VideoTapStorage(tap);
        if (storage == nullptr)
            return;
        storage->scratch.clear_dealloc();
        storage->provider.Reset();
        storage->~AudioTapStorage();
        FreeWithLabel(storage, kMemVideo);
    }

    // Sizes the scratch for the largest call, so processing need not allocate: 4096 frames of 2
    // channels take 8192 floats. The contents start undefined, which is fine because
    // VideoTapProcess writes each sample before it queues it.
    void VideoTapPrepare(mediakit::AudioProcessingTap* tap, int64_t maxFrames, uint32_t channelsPerFrame)
    {
        VideoTapStorage(tap)->scratch.resize_uninitialized((size_t)maxFrames * channelsPerFrame);
    }

    void VideoTapProcess(mediakit::AudioProcessingTap* tap, int64_t frames, uint32_t, mediakit::AudioBufferList* buffers, int64_t* framesOut, uint32_t* flagsOut)
    {
        // The player's own output of a tapped track stays silent.
        *framesOut = 0;
        AudioTapStorage* storage = VideoTapStorage(tap);
        mediakit::TimeRange range;
        int64_t read = 0;
        if (!tap->GetSourceAudio(frames, buffers, flagsOut, &range, &read))
            return;
        const size_t c = buffers->buffers.size();
        if (c == 0)
            return;
        // Cuts the frames to what the scratch holds when more channels or frames arrive than were
        // prepared: 8192 floats over 4 channels leave 2048 frames.
        if (storage->scratch.size() / c < (size_t)read)
            read = (int64_t)(storage->scratch.size() / c);
        float* scratch = storage->scratch.data();
        // Turns one buffer per channel into interleaved frames: with two channels, sample j of the
        // first goes to 2j and of the second to 2j + 1. The buffers are emptied before the stop
        // check below, so a stopped tap gives the player nothing either.
        for (size_t i = 0; i < c; ++i)
        {
            mediakit::AudioBuffer& b = buffers->buffers[i];
            for (int64_t j = 0; j < read; ++j)
                scratch[(size_t)j * c + i] = b.data[j];
            b.dataByteSize = 0;
        }
        // Held until the samples are queued or the queues flushed, so StopVideoTap cannot return
        // while the playback is in use.
        std::lock_guard<std::mutex> held(storage->lock);
        if (storage->stopped.load(std::memory_order_relaxed))
            return;
        AVFoundationVideoPlayback* playback = storage->owner != nullptr ? storage->owner->playback : nullptr;
        if (playback == nullptr || !playback->IsAudioTrackEnabled(storage->trackIndex))
            return;
        // A range without a valid, positive duration queues nothing; it drops what the playback's
        // providers hold, for all tracks and not just this one.
        if (mediakit::TimeIsValid(range.duration) && mediakit::TimeGetSeconds(range.duration) > 0)
        {
            if (storage->provider)
                storage->provider->QueueSampleFrames(scratch, (uint32_t)read);
        }
        else
            playback->FlushAudioTrackQueues();
    }

    // The richest decodable format of a track: its first description.
    void VideoTrackFormat(const mediakit::AssetTrack& track, uint16_t& channels, uint32_t& rate)
    {
        // Cleared first, so a track without a format description answers 0 and 0, which
        // ConfigureAudioTrack accepts as nothing to set up.
        channels = 0;
        rate = 0;
        if (track.formatDescriptions.empty())
            return;
        channels = (uint16_t)track.formatDescriptions[0].channelsPerFrame;
        rate = (uint32_t)track.formatDescriptions[0].sampleRate;
    }
}

// The position of a track among the asset's audio tracks is the one index used for the playback's
// entries, the taps and the direct infos. A false return leaves before SetAudioMix, so the item
// keeps the mix it had; a clip without audio succeeds without getting one.
bool AVFoundationMediaLoader::ConfigureAudioOutput()
{
    if (!m_PlayerItem)
        return false;
    std::vector<mediakit::AssetTrackRef> audio = m_PlayerItem->GetAsset()->TracksWithMediaType(mediakit::kMediaTypeAudio);
    if (audio.empty())
        return true;
    PlayerPriv* priv = m_PlayerPriv.load();
    AVFoundationVideoPlayback* playback = priv != nullptr ? priv->playback : nullptr;
    m_AudioTaps.resize_initialized(audio.size());
    auto mix = std::make_shared<mediakit::AudioMix>();
    bool needsDirect = false;
    std::vector<mediakit::ItemTrack> itemTracks = m_PlayerItem->Tracks();
    for (size_t i = 0; i < audio.size(); ++i)
    {
        const bool enabled = playback != nullptr && playback->IsAudioTrackEnabled((uint32_t)i);
        // The item numbers its tracks over all media types, so the index has to be searched:
        // behind one video track, audio track 0 is item track 1.
        for (size_t k = 0; k < itemTracks.size(); ++k)
        {
            if (itemTracks[k].assetTrack == audio[i] && itemTracks[k].assetTrack->mediaType == mediakit::kMediaTypeAudio)
            {
                m_PlayerItem->SetTrackEnabled(k, enabled);
                break;
            }
        }
        if (enabled && playback->HasAudioTrackTarget((uint32_t)i))
        {
            uint16_t channels;
            uint32_t rate;
            VideoTrackFormat(*audio[i], channels, rate);
            if (!playback->ConfigureAudioTrack((uint32_t)i, channels, rate))
                return false;
            mediakit::AudioProcessingTapCallbacks callbacks;
            callbacks.clientInfo = priv;
            callbacks.init = VideoTapInit;
            callbacks.finalize = VideoTapFinalize;
            callbacks.prepare = VideoTapPrepare;
            callbacks.process = VideoTapProcess;
            // The kit may still run the tap being replaced, which would queue samples alongside
            // the new one.
            StopVideoTap(m_AudioTaps[i]);
            m_AudioTaps[i] = mediakit::AudioProcessingTap::Create(callbacks, mediakit::kAudioProcessingTapCreationFlagPostEffects);
            if (!m_AudioTaps[i])
                return false;
            // Filled in before the mix with this tap reaches the item. The provider id is 0 while
            // the track is not configured, and VideoTapProcess copes with an empty provider.
            AudioTapStorage* storage = static_cast<AudioTapStorage*>(m_AudioTaps[i]->GetStorage());
            storage->trackIndex = (uint16_t)i;
            AudioSampleProvider::Acquire(playback->GetAudioTrackProviderId((uint32_t)i), storage->provider);
            mediakit::AudioMixInputParameters params;
            params.trackId = audio[i]->trackId;
            params.tap = m_AudioTaps[i];
            mix->inputParameters.push_back(params);
        }
        else if (enabled)
            needsDirect = true;
    }
    // Sized for all the audio tracks, so the track index fits directly. If no enabled track plays
    // direct, the sizing is skipped.
    if (needsDirect)
        m_DirectAudioInfos.resize_initialized(audio.size(), DirectAudioInfo());
    m_PlayerItem->SetAudioMix(mix);
    return true;
}

// The owner pointer goes first, so a later ConfigureAudioOutput finds no playback and makes no
// taps. Work still waiting in the update queue is dropped unrun.
void AVFoundationMediaLoader::StopOutput()
{
    m_PlayerPriv.store(nullptr);
    m_UpdateQueueLock.WriteLock();
    m_UpdateQueue.clear();
    m_UpdateQueueLock.WriteUnlock();
    StopAudioTaps();
}

// Walks both the loader's taps and those in the item's mix, since the two can differ:
// InstallSingleTrackMix, for one, puts in a mix without taps. Stopping the same tap twice does no
// harm.
void AVFoundationMediaLoader::StopAudioTaps()
{
    for (const mediakit::AudioProcessingTapRef& tap : m_AudioTaps)
        StopVideoTap(tap);
    if (!m_PlayerItem)
        return;
    if (mediakit::AudioMixRef mix = m_PlayerItem->GetAudioMix())
        for (const mediakit::AudioMixInputParameters& p : mix->inputParameters)
            StopVideoTap(p.tap);
}

core::string AVFoundationMediaLoader::GetAudioLanguageCode(uint16_t track) const
{
    if (m_PlayerItem)
    {
        std::vector<mediakit::AssetTrackRef> audio = m_PlayerItem->GetAsset()->TracksWithMediaType(mediakit::kMediaTypeAudio);
        if (track < audio.size())
            return core::string(audio[track]->languageCode.c_str(), audio[track]->languageCode.size(), kMemVideo);
    }
    return core::string(kMemVideo);
}

// Answers 0 without an item, for a track out of range and for a track without a format
// description.
uint16_t AVFoundationMediaLoader::GetAudioChannelCount(uint16_t track) const
{
    if (!m_PlayerItem)
        return 0;
    std::vector<mediakit::AssetTrackRef> audio = m_PlayerItem->GetAsset()->TracksWithMediaType(mediakit::kMediaTypeAudio);
    uint16_t channels = 0;
    uint32_t rate = 0;
    if (track < audio.size())
        VideoTrackFormat(*audio[track], channels, rate);
    return channels;
}

uint32_t AVFoundationMediaLoader::GetAudioSampleRate(uint16_t track) const
{
    if (!m_PlayerItem)
        return 0;
    std::vector<mediakit::AssetTrackRef> audio = m_PlayerItem->GetAsset()->TracksWithMediaType(mediakit::kMediaTypeAudio);
    uint16_t channels = 0;
    uint32_t rate = 0;
    if (track < audio.size())
        VideoTrackFormat(*audio[track], channels, rate);
    return rate;
}

void AVFoundationMediaLoader::InstallSingleTrackMix(uint16_t track, float volume)
{
    if (!m_PlayerItem)
        return;
    std::vector<mediakit::AssetTrackRef> audio = m_PlayerItem->GetAsset()->TracksWithMediaType(mediakit::kMediaTypeAudio);
    if (track >= audio.size())
        return;
    auto mix = std::make_shared<mediakit::AudioMix>();
    mediakit::AudioMixInputParameters params;
    params.trackId = audio[track]->trackId;
    params.volume = volume;
    mix->inputParameters.push_back(params);
    m_PlayerItem->SetAudioMix(mix);
}

// A muted track only stores its volume. Muted and set to 0.5, it stays silent, and
// SetDirectAudioMute installs the 0.5 when it unmutes. Setting an unchanged value leaves the mix
// alone.
void AVFoundationMediaLoader::SetDirectAudioVolume(float volume, uint16_t track)
{
    if (track >= m_DirectAudioInfos.size() || m_DirectAudioInfos[track].volume == volume)
        return;
    m_DirectAudioInfos[track].volume = volume;
    if (m_DirectAudioInfos[track].mute == 0.0f)
        InstallSingleTrackMix(track, volume);
}

float AVFoundationMediaLoader::GetDirectAudioVolume(uint16_t track) const
{
    return track < m_DirectAudioInfos.size() ? m_DirectAudioInfos[track].volume : 0.0f;
}

void AVFoundationMediaLoader::SetDirectAudioMute(bool mute, uint16_t track)
{
    const float flag = mute ? 1.0f : 0.0f;
    if (track >= m_DirectAudioInfos.size() || m_DirectAudioInfos[track].mute == flag)
        return;
    m_DirectAudioInfos[track].mute = flag;
    InstallSingleTrackMix(track, mute ? 0.0f : m_DirectAudioInfos[track].volume);
}

bool AVFoundationMediaLoader::GetDirectAudioMute(uint16_t track) const
{
    return track < m_DirectAudioInfos.size() && m_DirectAudioInfos[track].mute != 0.0f;
}
