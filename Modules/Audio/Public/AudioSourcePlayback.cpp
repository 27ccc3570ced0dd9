// Starting, scheduling, pausing and stopping a source's channels. New main
// channels start paused and wait in the manager's pending-play queue, so
// every sound played in a frame begins at the end of that frame's audio
// update.

#include <cmath>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/AudioCustomFilter.h"
#include "Modules/Audio/AudioKitErrors.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    const char* const kPlaybackFile = "./Modules/Audio/Public/AudioSource.cpp";

    // Folds "no manager" and "manager without a running system" into one null result, so a caller
    // has a single pointer to test before using the clock or the pause state.
    AudioManager* RunningManager()
    {
        AudioManager* manager = GetAudioManagerPtr();
        return manager != nullptr && manager->GetFMODSystem() != nullptr ? manager : nullptr;
    }

    // False means that both the manager and its system exist. Play, PlayOneShot and
    // AddExtraChannel rely on this: after the check they use GetAudioManagerPtr() without testing
    // it again.
    bool AudioDisabled()
    {
        AudioManager* manager = GetAudioManagerPtr();
        return manager == nullptr || manager->IsAudioDisabled() || manager->GetFMODSystem() == nullptr;
    }

    // Joins the two 32-bit halves in which the kit hands out clock values. The cast must come
    // before the shift, since a 32-bit value can't be shifted by 32. High 1 and low 5 give
    // 4294967301.
    uint64_t Clock(uint32_t high, uint32_t low) { return (uint64_t(high) << 32) | low; }
}

// Takes one of three paths. A paused main channel is resumed, a running one is stopped and
// replaced, and without one a new channel is made from the clip or from a script filter. Only a
// new channel is given the delay and queued with the manager.
void AudioSource::Play(double delay)
{
    if (AudioDisabled())
        return;
    if (!IsActiveAndEnabled())
    {
        WarningStringWithInstanceID("Can not play a disabled audio source", GetInstanceID());
        return;
    }
    AudioClip* clip = GetAudioClip();
    if (clip != nullptr && clip->m_Ambisonic && m_Spatialize)
        WarningStringWithInstanceID("Playing an ambisonic audio clip on a spatialized audio source is not expected. Spatialization, distance "
                                    "attenuation, and SetSpatializerFloat script calls may not work as expected.",
                                    GetInstanceID());
    // The groups must exist before any channel is routed, because m_DryGroup is handed to the
    // channel on each path below.
    EnsureChannelGroups();
    if (clip != nullptr && clip->GetLoadState() == SoundHandle::kLoadStateNone)
        clip->LoadAudioData();

    if (SoundChannelInstance* channel = m_Channel.Get())
    {
        channel->setChannelGroup(m_DryGroup);
        if (channel->m_Paused)
        {
            // A resume: the queued start (if any) and its delay stay as they were.
            ApplyParameters();
            ApplyCacheToChannel(*channel);
            UpdateSpatializerData();
            UpdateAmbisonicData();
            // The flag has to be cleared first, because UpdatePauseState works out the channel's
            // state from it. A pause of the application or the listener can still hold the channel
            // after this.
            m_Paused = false;
            UpdatePauseState();
            return;
        }
        // One-shots keep sounding; only the main channel, its schedule flags and a playing script
        // filter are given up.
        Stop(false);
    }

    if (clip != nullptr)
    {
        m_Channel = clip->CreateChannel(true);
        if (!m_Channel.IsValid())
        {
            InvokeAudioSettingsSourcePlay(*this);
            return;
        }
    }
    else if (!PlayCustomFilter())
        return;

    // Still empty when there is neither a clip nor a script filter. PlayCustomFilter returns true
    // in that case, so the managed hook below runs although nothing was started.
    if (SoundChannelInstance* channel = m_Channel.Get())
    {
        channel->setChannelGroup(m_DryGroup);
        if (clip != nullptr && clip->m_Ambisonic)
            SetupAmbisonicDecoder(*channel);
        ApplyFilters();
        ApplyParameters();
        ApplyCacheToChannel(*channel);
        UpdateSpatializerData();
        UpdateAmbisonicData();
        // Only the source's own flag changes here. The channel stays paused until its queued
        // start, and IsPlaying needs this flag to be false to count the queued source as playing.
        m_Paused = false;
        // Applies a position that SetTime stored, perhaps before any channel existed. A new
        // channel begins at sample 0 anyway, so zero needs no seek.
        if (m_SamplePosition != 0)
            channel->SetPositionPCM(m_SamplePosition);
        GetAudioManagerPtr()->ScheduleSourceToPlay(*this, delay);
    }
    InvokeAudioSettingsSourcePlay(*this);
}

// Finding no filter counts as success with m_Channel left empty; false is kept for a kit that
// would not play the unit.
bool AudioSource::PlayCustomFilter()
{
    // The first behaviour with a filter plays; those before it are skipped.
    AudioCustomFilter* filter = nullptr;
    audiokit::DSP* dsp = nullptr;
    // Once a filter is found, the remaining behaviours return at once, so no unit is created for
    // them here.
    ForEachScriptBehaviour(GetGameObjectPtr(), [&](MonoBehaviour& behaviour) {
        if (filter != nullptr)
            return;
        dsp = GetOrCreateBehaviourFilterDSP(behaviour);
        filter = dsp != nullptr ? GetBehaviourFilter(behaviour) : nullptr;
    });
    if (filter == nullptr)
        return true;
    // Source and filter point at each other from here on; Stop clears both pointers together.
    m_CustomFilterPlaying = filter;
    filter->m_PlayingSource = this;
    // The unit may still sit in the source's effect chain, so it is detached before the kit plays
    // it as the generator of a channel.
    VZ_AUDIOKIT_CHECKED(kPlaybackFile, 2120, dsp->remove());
    audiokit::System* kit = GetAudioManagerPtr()->GetFMODSystem();
    audiokit::Channel* fmodChannel = nullptr;
    // The -1 lets the kit pick a free channel, and true starts it paused, so nothing sounds before
    // routing and parameters are in place.
    const audiokit::Result result = kit->playDSP(-1, dsp, true, &fmodChannel);
    if (result == audiokit::kErrChannelAlloc)
    {
        WarningStringWithInstanceID("Ran out of virtual channels. Sound will not be played.", GetInstanceID());
        return false;
    }
    if (result != audiokit::kOk)
    {
        ErrorStringWithInstanceID(FormatString("Sound could not be played. FMOD Error: %s", audiokit::ResultText(result)), GetInstanceID());
        return false;
    }
    const unsigned mode = 0x52;
    VZ_AUDIOKIT_CHECKED(kPlaybackFile, 2137, fmodChannel->setMode(mode));
    // The unit generates samples at the mixer's rate, so the channel must run at that same rate to
    // keep its pitch. With a 48000 Hz mixer the frequency becomes 48000.
    int samplerate = 0;
    VZ_AUDIOKIT_CHECKED(kPlaybackFile, 2139, GetAudioManagerPtr()->GetFMODSystem()->getSoftwareFormat(&samplerate, NULL, NULL, NULL, NULL, NULL));
    VZ_AUDIOKIT_CHECKED(kPlaybackFile, 2140, fmodChannel->setFrequency(float(samplerate)));
    // A channel without a sound wraps the kit's channel, so that pausing, routing and stopping go
    // through m_Channel just as they do for a clip.
    m_Channel = SoundChannel::Create(SoundHandle(), true);
    if (SoundChannelInstance* channel = m_Channel.Get())
        channel->SetFMODChannel(fmodChannel);
    return true;
}

// Each call makes a channel of its own, so one-shots overlap and leave the main channel alone.
// They don't enter the pending-play queue: the UpdatePauseState call near the end lifts the
// initial pause, unless the application or the listener is paused.
void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    if (AudioDisabled())
        return;
    if (!IsActiveAndEnabled())
    {
        WarningStringWithInstanceID("Can not play a disabled audio source", GetInstanceID());
        return;
    }
    if (clip.m_Ambisonic && m_Spatialize)
        WarningStringWithInstanceID("Playing an ambisonic audio clip on a spatialized audio source is not expected. Spatialization, distance "
                                    "attenuation, and SetSpatializerFloat script calls will not work as expected.",
                                    GetInstanceID());
    EnsureChannelGroups();
    if (clip.GetLoadState() == SoundHandle::kLoadStateNone)
        clip.LoadAudioData();
    OneShot* shot = new OneShot();
    shot->channel = clip.CreateChannel(true);
    SoundChannelInstance* channel = shot->channel.Get();
    if (channel == nullptr)
    {
        delete shot;
        return;
    }
    channel->m_IsOneShot = true;
    // The scale must be stored before UpdateVolume so that the first volume computed already
    // includes it.
    channel->m_OneShotVolumeScale = volumeScale;
    channel->UpdateVolume();
    channel->SetLoop(false);
    if (clip.m_Ambisonic)
        SetupAmbisonicDecoder(*channel);
    ApplyFilters();
    if (m_DryGroup)
        channel->setChannelGroup(m_DryGroup);
    if (Transform* transform = GetGameObjectPtr() ? GetGameObjectPtr()->QueryTransform() : nullptr)
    {
        const Vector3f p = transform->GetPosition();
        const audiokit::Vector position = {p.x, p.y, p.z};
        channel->set3DAttributes(&position, nullptr);
    }
    // The shot must be in the list before UpdatePauseState runs, since that call reaches one-shots
    // by walking the list; a shot linked later would stay paused.
    m_OneShots.push_back(shot->node);
    ApplyParameters();
    ApplyCacheToChannel(*channel);
    UpdateSpatializerData();
    UpdateAmbisonicData();
    GetAudioManagerPtr()->AddSource(m_SourceNode);
    m_Paused = false;
    UpdatePauseState();
    InvokeAudioSettingsSourcePlay(*this);
}

void AudioSource::StopOneShots()
{
    while (OneShot* shot = m_OneShots.back())
    {
        if (SoundChannelInstance* channel = shot->channel.Get())
            channel->Stop();
        // The node must leave the list before the delete, because the loop asks for back() again
        // and would otherwise get the freed shot.
        shot->node.RemoveFromList();
        shot->channel.Release();
        delete shot;
    }
}

void AudioSource::Stop(bool stopOneShots)
{
    // This also cancels a play on awake that is still waiting for a listener. m_Paused is left as
    // it was.
    m_HasDeferredPlay = false;
    m_HasScheduledStartDelay = false;
    m_HasScheduledEndDelay = false;
    if (m_Channel.IsValid())
    {
        if (SoundChannelInstance* channel = m_Channel.Get())
            channel->Stop();
        m_Channel.Release();
    }
    if (stopOneShots)
        StopOneShots();
    // Undoes the link made in PlayCustomFilter; without this the filter would go on naming this
    // source as its player.
    if (AudioCustomFilter* filter = m_CustomFilterPlaying)
    {
        if (audiokit::DSP* dsp = filter->GetDSP())
            VZ_AUDIOKIT_CHECKED(kPlaybackFile, 2180, dsp->remove());
        filter->m_PlayingSource = nullptr;
        m_CustomFilterPlaying = nullptr;
    }
    // Must come last: the idle test looks at the main channel and the one-shots, and would find
    // them live if it ran before they were released.
    RemoveFiltersIfIdle(false);
}

void AudioSource::Pause()
{
    m_Paused = true;
    UpdatePauseState();
}

// An application pause wins over everything, then comes the listener's pause unless the source
// ignores it, then the source's own flag. The result goes to the main channel and the one-shots,
// not to the extra channels.
void AudioSource::UpdatePauseState()
{
    AudioManager* manager = RunningManager();
    if (manager == nullptr)
        return;
    bool paused;
    if (manager->IsPausedByApplication())
    {
        paused = true;
        // Zero means that no pause is being timed. Only the first call of a pause takes the clock,
        // so repeated calls, or a change from application pause to listener pause, keep the true
        // beginning.
        if (m_PauseStart == 0)
            m_PauseStart = manager->GetDSPClock();
    }
    else
    {
        const bool listenerPaused = manager->IsPaused() && !m_IgnoreListenerPause;
        paused = listenerPaused || m_Paused;
        if (listenerPaused)
        {
            if (m_PauseStart == 0)
                m_PauseStart = manager->GetDSPClock();
        }
        else if (m_PauseStart != 0)
        {
            // Scheduled times are moved on by the length of the pause. Paused at clock 1000 and
            // resumed at 5000, a start set for 6000 moves to 10000. A pause by m_Paused alone
            // takes no clock value, so it shifts nothing.
            if (m_HasScheduledStartDelay || m_HasScheduledEndDelay)
                ShiftScheduledDelays(manager->GetDSPClock() - m_PauseStart);
            m_PauseStart = 0;
        }
    }
    if (SoundChannelInstance* channel = m_Channel.Get())
    {
        channel->m_Paused = paused;
        channel->UpdatePauseState();
    }
    m_OneShots.ForEach([&](OneShot& shot) {
        if (SoundChannelInstance* channel = shot.channel.Get())
        {
            channel->m_Paused = paused;
            channel->UpdatePauseState();
        }
    });
}

void AudioSource::ShiftScheduledDelays(uint64_t span)
{
    SoundChannelInstance* channel = m_Channel.Get();
    if (channel == nullptr)
        return;
    const int types[] = {m_HasScheduledStartDelay ? int(audiokit::kDelayDspClockStart) : 0,
                         m_HasScheduledEndDelay ? int(audiokit::kDelayDspClockEnd) : 0};
    for (int type : types)
    {
        if (type == 0)
            continue;
        uint32_t high = 0, low = 0;
        VZ_AUDIOKIT_CHECKED(kPlaybackFile, 2210, channel->getDelay(type, &high, &low));
        // The sum is made in 64 bits so that a carry reaches the high half: high 0, low 0xFFFFFFFF
        // and a span of 1 become high 1, low 0.
        const uint64_t clock = Clock(high, low) + span;
        VZ_AUDIOKIT_CHECKED(kPlaybackFile, 2212, channel->setDelay(type, uint32_t(clock >> 32), uint32_t(clock & 0xFFFFFFFFu)));
    }
}

void AudioSource::SetScheduledStartTime(double time)
{
    SoundChannelInstance* channel = m_Channel.Get();
    AudioManager* manager = RunningManager();
    if (channel == nullptr || manager == nullptr)
        return;
    m_HasScheduledStartDelay = true;
    // The time counts unpaused seconds, so the ticks spent paused are added to reach the kit's
    // running clock. At 48000 Hz, 2.5 seconds with 12000 paused ticks gives 120000 + 12000 =
    // 132000.
    const uint64_t clock = manager->GetTotalPausedDSPTicks() + uint64_t(manager->GetOutputSampleRate() * time);
    VZ_AUDIOKIT_CHECKED(kPlaybackFile, 2230,
                        channel->setDelay(audiokit::kDelayDspClockStart, uint32_t(clock >> 32), uint32_t(clock & 0xFFFFFFFFu)));
}

bool AudioSource::IsPlaying() const
{
    // Must be asked before the channel's own state: a queued channel is still paused and would be
    // reported as not playing further down.
    if (m_PendingPlayNode.IsInList() && !m_Paused)
        return true;
    if (const_cast<AudioList<OneShot>&>(m_OneShots).back() != nullptr && !m_Paused)
        return true;
    SoundChannelInstance* channel = m_Channel.Get();
    // A source whose play on awake waits for a listener has no channel yet, but already counts as
    // playing.
    if (channel == nullptr)
        return m_HasDeferredPlay;
    if (channel->m_Paused)
        return false;
    bool playing = false;
    if (channel->isPlaying(&playing) == audiokit::kOk && playing)
        return true;
    // A channel waiting for its sound, or whose end the kit has not yet
    // reported, is still held by the sound's channel list.
    return channel->IsLinkedToSound();
}

double AudioSource::GetTime() const
{
    AudioClip* clip = GetAudioClip();
    SoundChannelInstance* channel = m_Channel.Get();
    // A frequency of zero is turned away here because it is the divisor below. Without a channel
    // the answer is 0, even if SetTime has stored a position.
    if (clip == nullptr || clip->GetFrequency() == 0 || channel == nullptr)
        return 0.0;
    uint32_t position = 0;
    if (channel->GetPositionPCM(&position) != audiokit::kOk)
        position = m_SamplePosition;
    return double(position) / clip->GetFrequency();
}

void AudioSource::SetTime(double seconds)
{
    AudioClip* clip = GetAudioClip();
    if (clip == nullptr)
    {
        m_SamplePosition = 0;
        return;
    }
    const double samples = double(clip->GetFrequency()) * seconds;
    // A double outside the range of uint32_t has no defined conversion, so the value is limited
    // first. Negative times and NaN fail the first test and give 0; 1.5 seconds at 44100 Hz gives
    // 66150.
    const uint32_t position = samples > 0.0 ? (samples < 4294967295.0 ? uint32_t(samples) : 0xFFFFFFFFu) : 0u;
    if (SoundChannelInstance* channel = m_Channel.Get())
        channel->SetPositionPCM(position);
    // Kept even when there is no channel, so that the next Play can start from here.
    m_SamplePosition = position;
}

void AudioSource::RemoveFiltersIfIdle(bool force)
{
    // A live main channel or a listed one-shot blocks the removal in either case; force only
    // overrides the extra channels.
    if (m_Channel.Get() != nullptr || m_OneShots.back() != nullptr || !(force || m_ExtraChannels.empty()))
        return;
    dynamic_array<audiokit::DSP*> dsps(kMemTempAlloc);
    // False collects just the units that already exist; none should be made merely to be removed.
    CollectFilterDSPs(false, dsps);
    for (audiokit::DSP* dsp : dsps)
        VZ_AUDIOKIT_CHECKED(kPlaybackFile, 2260, dsp->remove());
    m_PendingPlayNode.RemoveFromList();
}

// Channels are stopped before the filters and groups they play through are released, and the dry
// group goes before the wet group above it. Pointers are cleared afterwards, so a second call, as
// when removal from the manager and destruction both clean up, finds nothing left to release.
void AudioSource::Cleanup()
{
    Stop(true);
    ReleaseBehaviourFilters(GetGameObjectPtr());
    ReleaseSpatializer();
    delete m_AmbisonicData;
    m_AmbisonicData = nullptr;
    if (m_DryGroup)
        VZ_AUDIOKIT_CHECKED(kPlaybackFile, 2300, m_DryGroup->release());
    if (m_WetGroup)
        VZ_AUDIOKIT_CHECKED(kPlaybackFile, 2301, m_WetGroup->release());
    m_DryGroup = nullptr;
    m_WetGroup = nullptr;
    m_ChannelWorkList.clear();
    MuteExtraChannels();
    m_ExtraChannels.clear();
}

// The handle joins the list only after its channel has been routed and given the current
// parameters. A dead handle is ignored.
void AudioSource::AddExtraChannel(const SoundChannel& handle)
{
    SoundChannelInstance* channel = handle.Get();
    if (AudioDisabled() || channel == nullptr)
        return;
    EnsureChannelGroups();
    channel->setChannelGroup(m_DryGroup);
    ApplyFilters();
    ApplyParameters();
    ApplyCacheToChannel(*channel);
    UpdateSpatializerData();
    UpdateAmbisonicData();
    GetAudioManagerPtr()->AddSource(m_SourceNode);
    m_ExtraChannels.push_back(handle);
}

void AudioSource::RerouteExtraChannels()
{
    if (!m_ExtraChannels.empty())
    {
        EnsureChannelGroups();
        for (size_t i = 0; i < m_ExtraChannels.size();)
        {
            SoundChannelInstance* channel = m_ExtraChannels[i].Get();
            if (channel == nullptr)
            {
                // The index stays put after an erase, because the next handle has moved into this
                // slot; stepping on would skip it.
                m_ExtraChannels.erase(m_ExtraChannels.begin() + i);
                continue;
            }
            channel->setChannelGroup(m_DryGroup);
            ApplyCacheToChannel(*channel);
            // Brings back the source's own mute state after MuteExtraChannels has silenced the
            // channel.
            channel->setMute(m_Mute);
            ++i;
        }
    }
    // Runs with an empty list too, so AddToManager can count on filters and parameters being
    // applied even when nothing was adopted.
    ApplyFilters();
    ApplyParameters();
    UpdateSpatializerData();
    UpdateAmbisonicData();
}

void AudioSource::MuteExtraChannels()
{
    for (size_t i = 0; i < m_ExtraChannels.size();)
    {
        SoundChannelInstance* channel = m_ExtraChannels[i].Get();
        if (channel == nullptr)
        {
            m_ExtraChannels.erase(m_ExtraChannels.begin() + i);
            continue;
        }
        channel->setMute(true);
        ++i;
    }
    // Forced, because the muted channels remain in the list and would otherwise keep the filter
    // units in the graph.
    RemoveFiltersIfIdle(true);
}

void AudioSource::CleanupBeforeDestroy()
{
    // Extra channels are stopped for good here. This has to precede Cleanup, which only mutes them
    // before dropping the handles.
    for (SoundChannel& handle : m_ExtraChannels)
        if (SoundChannelInstance* channel = handle.Get())
            channel->Stop();
    m_ExtraChannels.clear();
    RemoveFiltersIfIdle(false);
    Cleanup();
    Super::CleanupBeforeDestroy();
}

void AudioSource::AddToManager()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    manager->AddSource(m_SourceNode);
    if (m_PlayOnAwake && IsPlayMode())
    {
        if (manager->GetActiveListener() != nullptr)
        {
            m_HasDeferredPlay = false;
            Play(0.0);
        }
        else
        {
            // Without a listener the start is left to Update. The clip's data is requested now, so
            // loading can go on during the wait.
            m_HasDeferredPlay = true;
            if (AudioClip* clip = GetAudioClip())
                clip->LoadAudioData();
        }
    }
    RerouteExtraChannels();
}

void AudioSource::RemoveFromManager()
{
    Cleanup();
    MuteExtraChannels();
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveSource(*this);
    else
    {
        m_PendingPlayNode.RemoveFromList();
        m_SourceNode.RemoveFromList();
    }
}

float InverseDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetInvDeltaTime() : 0.0f;
}

int ResolveVelocityUpdateMode(GameObject* gameObject)
{
        // The type is looked up by name, so this code needs no link to the physics classes. If the
        // type isn't registered, no object can have such a body and the per-frame mode applies.
        const RuntimeTypeRecord* body = GetTypeRegistry().FindTypeByName("Rigidbody");
        if (body == nullptr || gameObject == nullptr)
            return AudioSource::kVelocityDynamic;
        // The search starts at the object itself and climbs to the root, since a body on a parent
        // moves its children in fixed steps as well.
        for (Transform* t = gameObject->QueryTransform(); t != nullptr; t = t->GetParent())
            if (t->GetGameObjectPtr() && t->GetGameObjectPtr()->QueryComponentByType(body) != nullptr)
                return AudioSource::kVelocityFixed;
        return AudioSource::kVelocityDynamic;
}

void AudioSource::Update()
{
    if (m_HasDeferredPlay)
    {
        // Cleared before the attempt, so a start that Play turns down is not tried again every
        // frame.
        m_HasDeferredPlay = false;
        UpdateParameterCache();
        Play(0.0);
    }
    // Automatic mode is resolved once and the result replaces it, so a rigid body added later goes
    // unnoticed until the mode is set back to automatic.
    if (m_VelocityUpdateMode == kVelocityAuto)
        m_VelocityUpdateMode = ResolveVelocityUpdateMode(GetGameObjectPtr());
    if (m_VelocityUpdateMode == kVelocityDynamic)
        UpdateChannels();
}

void AudioSource::FixedUpdate()
{
    // The mode lets at most one of Update and FixedUpdate do the channel work, so velocities are
    // measured against a single kind of step.
    if (m_VelocityUpdateMode == kVelocityFixed)
        UpdateChannels();
}
