/*
 * Drives one sound's playback through a kit channel that may be attached after the instance
 * exists. Setters store their value in a buffer, then either mark a dirty bit while there is no
 * channel or call the kit at once. SetFMODChannel hooks up a channel and replays the marked
 * values, followed by volume, pitch and pause state, which are computed from members instead of
 * the buffer. An instance deletes itself, in Stop or in the kit's end callback, so outside code
 * holds it through SoundChannel, a weak handle.
 */
#include "Modules/Audio/sound/SoundChannel.h"

#include <algorithm>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/AudioEffectPlugin.h"
#include "Modules/Audio/AudioKitErrors.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/sound/KitCallNames.h"

namespace
{
    const char* const kSoundChannelFile = "./Modules/Audio/Public/sound/SoundChannel";

}

// The line number is passed by hand and the macro yields the call's result, so it can stand in a
// return statement.
#define VZ_CHANNEL_CALL(line, call) VZ_AUDIOKIT_CHECKED(kSoundChannelFile, line, call)

// Shared tail of the simple setters, which must store their value in m_Buffer before calling it.
// The lambda runs only while a kit channel exists, so it may use m_FMODChannel without a test of
// its own.
template<class KitCall>
audiokit::Result SoundChannelInstance::Send(uint32_t bits, KitCall call)
{
    if (m_FMODChannel == nullptr)
    {
        // Success here means the value is queued; the kit sees it when SetFMODChannel replays the
        // buffer.
        MarkDirty(bits);
        return audiokit::kOk;
    }
    // The direct call replaces any queued value, so its bits go; a stale bit would have the same
    // setting sent again by a later Apply.
    m_Buffer.m_DirtyMask &= ~bits;
    return call();
}

// SoundChannel ------------------------------------------------------------------

SoundChannel::SoundChannel(SoundChannelInstance* instance) : m_Ref(instance ? instance->GetBlock() : nullptr) {}

// The weak block's target is nulled when the instance dies, which can happen inside a kit
// callback, so callers must expect null here even for a handle that worked a moment ago.
SoundChannelInstance* SoundChannel::operator->() const
{
    VZ_AUDIO_MAIN_THREAD("SoundChannelInstance *SoundChannel::operator->() const", nullptr);
    return m_Ref.Get();
}

SoundChannel SoundChannel::Create(const SoundHandle& sound, bool paused)
{
    // The handle does not own the new instance. It lives until Stop or the channel's end callback
    // deletes it, even if the handle is dropped at once.
    return SoundChannel(new SoundChannelInstance(sound, paused));
}

// SoundChannelInstance ----------------------------------------------------------

SoundChannelInstance::SoundChannelInstance(const SoundHandle& sound, bool paused) : m_Paused(paused), m_Sound(sound)
{
    // The kit is later given the address of this member as the channel's user data. The tag and
    // text let the callback tell that the pointer it gets back belongs to a sound channel.
    m_UserData.tag = SoundUserDataTag(kSoundChannelUserDataText);
    m_UserData.object = this;
    m_UserData.typeText = kSoundChannelUserDataText;
    // The instance keeps its own reference to the block until the destructor drops it, so the
    // block can outlive the instance for handles that still point to it.
    m_Block = new SoundWeakBlock<SoundChannelInstance>();
    m_Block->target = this;
    m_Manager = GetSoundManager();
    if (m_Manager)
        m_Manager->m_ChannelInstances.push_back(this);
}

// Unhooks the instance from everything that lists or points to it. m_Sound is released last
// because the clip check still compares against it.
SoundChannelInstance::~SoundChannelInstance()
{
    if (m_AmbisonicDecoderDSP)
        m_AmbisonicDecoderDSP->release();
    m_AmbisonicDecoderDSP = nullptr;
    if (m_Owner)
        m_Owner->UnlinkChannel(this);
    m_Owner = nullptr;
    if (m_Manager)
        EraseSoundListEntry(m_Manager->m_ChannelInstances, this);
    m_Manager = nullptr;
    // A stream played from a resource: the clip lets go of its handle to
    // this sound so that the next play opens a fresh one.
    if (SoundHandle::Instance* instance = m_Sound.GetInstance())
    {
        SampleClip* clip = instance->GetClip();
        // The handle comparison matters: a clip that has already moved on to another sound keeps
        // that newer handle.
        if ((instance->GetMode() & audiokit::kModeCreateStream) && instance->GetResource().m_Size != 0 && clip &&
            clip->GetSoundHandle() == m_Sound)
            clip->DropSoundHandle();
    }
    // Cleared before the reference is dropped, so that handles still sharing the block find null
    // and not a dead instance.
    m_Block->target = nullptr;
    SoundWeakRef<SoundChannelInstance>::Drop(m_Block);
    m_Block = nullptr;
    m_Sound = SoundHandle();
}

// Sends the marked values to a channel. kPending gates the whole pass: while it is clear, no other
// bit is looked at.
void SoundChannelInstance::ParameterBuffer::Apply(audiokit::Channel* channel)
{
    if ((m_DirtyMask & kPending) == 0)
        return;
    m_DirtyMask &= ~kPending;
    // Reports whether `test` is marked and, if so, removes `clear`. The two differ where one kit
    // call covers several bits, so the partner bit goes with it.
    auto pending = [this](uint32_t test, uint32_t clear) {
        const bool set = (m_DirtyMask & test) != 0;
        if (set)
            m_DirtyMask &= ~clear;
        return set;
    };
    if (pending(kMute, kMute))
        VZ_CHANNEL_CALL(120, channel->setMute(mute));
    if (pending(kLoop, kLoop))
        channel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF);
    if (pending(kPositionPCM, kPositionPCM))
        VZ_CHANNEL_CALL(124, channel->setPosition(position_pcm, FMOD_TIMEUNIT_PCM));
    if (pending(kGroup, kGroup))
        VZ_CHANNEL_CALL(126, channel->setChannelGroup(group));
    if (pending(kPriority, kPriority))
        VZ_CHANNEL_CALL(128, channel->setPriority(priority));
    if (pending(kReverb, kReverb))
        VZ_CHANNEL_CALL(130, channel->setReverbProperties(&reverbproperties));
    // The bits for delay type t are kDelayHi << t and kDelayLo << t, as setDelay builds them:
    // shift 1 is the start clock, 2 the end, 3 the pause. setDelay marks both halves together, so
    // testing the high one is enough.
    if (pending(kDelayHi << 1, (kDelayHi << 1) | (kDelayLo << 1)))
        VZ_CHANNEL_CALL(132, channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, delayhi[FMOD_DELAYTYPE_DSPCLOCK_START],
                                               delaylo[FMOD_DELAYTYPE_DSPCLOCK_START]));
    if (pending(kDelayHi << 2, (kDelayHi << 2) | (kDelayLo << 2)))
        VZ_CHANNEL_CALL(134, channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_END, delayhi[FMOD_DELAYTYPE_DSPCLOCK_END],
                                               delaylo[FMOD_DELAYTYPE_DSPCLOCK_END]));
    if (pending(kDelayHi << 3, (kDelayHi << 3) | (kDelayLo << 3)))
        VZ_CHANNEL_CALL(136, channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_PAUSE, delayhi[FMOD_DELAYTYPE_DSPCLOCK_PAUSE],
                                               delaylo[FMOD_DELAYTYPE_DSPCLOCK_PAUSE]));
    if (pending(kPan, kPan))
        VZ_CHANNEL_CALL(138, channel->setPan(pan));
    // Position and velocity share one kit call, so the position's bit sends both stored vectors
    // and clears both bits.
    if (pending(kPos, kPos | kVel))
        VZ_CHANNEL_CALL(140, channel->set3DAttributes(&pos, &vel));
    // set3DMinMaxDistance marks the two distances together, so the minimum's bit speaks for both.
    if (pending(kMinDist, kMinDist | kMaxDist))
        VZ_CHANNEL_CALL(142, channel->set3DMinMaxDistance(minDist, maxDist));
    if (pending(kPanLevel, kPanLevel))
        VZ_CHANNEL_CALL(144, channel->set3DPanLevel(panlevel));
    if (pending(kSpread, kSpread))
        VZ_CHANNEL_CALL(146, channel->set3DSpread(spread));
}

// Attaches a kit channel, or with null merely forgets the present one without stopping it.
void SoundChannelInstance::SetFMODChannel(audiokit::Channel* channel)
{
    VZ_AUDIO_MAIN_THREAD("void SoundChannelInstance::SetFMODChannel(FMOD::Channel *)");
    m_FMODChannel = channel;
    if (channel == nullptr)
        return;
    audiokit::Channel* fmodchannel = channel;
    // A decoder made before there was a channel is added now; AttachAmbisonicDecoder covers the
    // opposite order.
    if (m_AmbisonicDecoderDSP)
        fmodchannel->addDSP(m_AmbisonicDecoderDSP, nullptr);
    // Set before the callback, which finds the instance through this user data and would ignore an
    // end report without it.
    VZ_CHANNEL_CALL(112, fmodchannel->setUserData(&m_UserData));
    VZ_CHANNEL_CALL(113, fmodchannel->setCallback(FMODChannelCallback));
    // Must be read before the buffered parameters are applied: UpdatePitch scales this base, and
    // once it has set a frequency the channel no longer reports the sound's own.
    VZ_CHANNEL_CALL(114, fmodchannel->getFrequency(&m_BaseFrequency));
    ApplyBufferedParameters();
}

void SoundChannelInstance::ApplyBufferedParameters()
{
    VZ_AUDIO_MAIN_THREAD("void SoundChannelInstance::ApplyBufferedParameters()");
    if (m_FMODChannel == nullptr)
        return;
    m_Buffer.Apply(m_FMODChannel);
    UpdateVolume();
    UpdatePitch();
    // Comes last, so that a channel handed over paused starts only after its position, volume and
    // pitch are in place.
    UpdatePauseState();
}

// Either vector may be null, which leaves the stored one alone. It does not go through Send
// because only the bits of the vectors given may change, and with none given nothing is marked.
audiokit::Result SoundChannelInstance::set3DAttributes(const audiokit::Vector* pos, const audiokit::Vector* vel)
{
    VZ_AUDIO_MAIN_THREAD("FMOD_RESULT SoundChannelInstance::set3DAttributes(const FMOD_VECTOR *, const FMOD_VECTOR *)", audiokit::kErrInvalidParam);
    uint32_t bits = 0;
    if (pos)
    {
        m_Buffer.pos = *pos;
        bits |= kPos;
    }
    if (vel)
    {
        m_Buffer.vel = *vel;
        bits |= kVel;
    }
    if (m_FMODChannel == nullptr)
    {
        if (bits)
            MarkDirty(bits);
        return audiokit::kOk;
    }
    m_Buffer.m_DirtyMask &= ~bits;
    return VZ_CHANNEL_CALL(158, m_FMODChannel->set3DAttributes(pos, vel));
}

audiokit::Result SoundChannelInstance::set3DMinMaxDistance(float minDist, float maxDist)
{
    VZ_AUDIO_MAIN_THREAD("FMOD_RESULT SoundChannelInstance::set3DMinMaxDistance(float, float)", audiokit::kErrInvalidParam);
    m_Buffer.minDist = minDist;
    m_Buffer.maxDist = maxDist;
    return Send(kMinDist | kMaxDist, [&] {
        // The minimum is settled first because the maximum is raised to it: (10, 4) is sent as
        // (10, 10), and (-1, -5) as (0, 0). m_Buffer has already taken the values as passed.
        minDist = minDist > 0.0f ? minDist : 0.0f;
        maxDist = maxDist < minDist ? minDist : maxDist;
        return VZ_CHANNEL_CALL(199, m_FMODChannel->set3DMinMaxDistance(minDist, maxDist));
    });
}

audiokit::Result SoundChannelInstance::set3DPanLevel(float level)
{
    VZ_AUDIO_MAIN_THREAD("FMOD_RESULT SoundChannelInstance::set3DPanLevel(float)", audiokit::kErrInvalidParam);
    m_Buffer.panlevel = level;
    return Send(kPanLevel, [&] {
        const float panlevel = std::clamp(level, 0.0f, 1.0f);
        return VZ_CHANNEL_CALL(209, m_FMODChannel->set3DPanLevel(panlevel));
    });
}

audiokit::Result SoundChannelInstance::set3DSpread(float value)
{
    VZ_AUDIO_MAIN_THREAD("FMOD_RESULT SoundChannelInstance::set3DSpread(float)", audiokit::kErrInvalidParam);
    m_Buffer.spread = value;
    return Send(kSpread, [&] {
        // Degrees are limited to a full circle: 400 is sent as 360, and -20 as 0.
        const float spread = std::clamp(value, 0.0f, 360.0f);
        return VZ_CHANNEL_CALL(219, m_FMODChannel->set3DSpread(spread));
    });
}

audiokit::Result SoundChannelInstance::setChannelGroup(audiokit::ChannelGroup* group)
{
    VZ_AUDIO_MAIN_THREAD("FMOD_RESULT SoundChannelInstance::setChannelGroup(FMOD::ChannelGroup *)", audiokit::kErrInvalidParam);
    m_Buffer.group = group;
    return Send(kGroup, [&] { return VZ_CHANNEL_CALL(237, m_FMODChannel->setChannelGroup(group)); });
}

audiokit::Result SoundChannelInstance::setDelay(int delaytype, uint32_t delayhi, uint32_t delaylo)
{
    VZ_AUDIO_MAIN_THREAD("FMOD_RESULT SoundChannelInstance::setDelay(FMOD_DELAYTYPE, unsigned int, unsigned int)", audiokit::kErrInvalidParam);
    // The type is both an array index and a shift count below, so a bad one is refused before
    // anything is stored.
    if (delaytype < 0 || delaytype > 3)
        return audiokit::kErrInvalidParam;
    m_Buffer.delayhi[delaytype] = delayhi;
    m_Buffer.delaylo[delaytype] = delaylo;
    // For type 2 this gives kDelayHi << 2 and kDelayLo << 2, the pair that Apply tests for the end
    // clock.
    const uint32_t bits = (kDelayHi << delaytype) | (kDelayLo << delaytype);
    return Send(bits, [&] { return VZ_CHANNEL_CALL(247, m_FMODChannel->setDelay(delaytype, delayhi, delaylo)); });
}

audiokit::Result SoundChannelInstance::setMute(bool mute)
{
    VZ_AUDIO_MAIN_THREAD("FMOD_RESULT SoundChannelInstance::setMute(bool)", audiokit::kErrInvalidParam);
    m_Buffer.mute = mute;
    return Send(kMute, [&] { return VZ_CHANNEL_CALL(256, m_FMODChannel->setMute(mute)); });
}

audiokit::Result SoundChannelInstance::setPan(float pan)
{
    VZ_AUDIO_MAIN_THREAD("FMOD_RESULT SoundChannelInstance::setPan(float)", audiokit::kErrInvalidParam);
    m_Buffer.pan = pan;
    return Send(kPan, [&] { return VZ_CHANNEL_CALL(265, m_FMODChannel->setPan(pan)); });
}

audiokit::Result SoundChannelInstance::setPriority(int priority)
{
    VZ_AUDIO_MAIN_THREAD("FMOD_RESULT SoundChannelInstance::setPriority(int)", audiokit::kErrInvalidParam);
    m_Buffer.priority = priority;
    return Send(kPriority, [&] { return VZ_CHANNEL_CALL(274, m_FMODChannel->setPriority(priority)); });
}

audiokit::Result SoundChannelInstance::setReverbProperties(const audiokit::ReverbChannelProperties* reverbproperties)
{
    VZ_AUDIO_MAIN_THREAD("FMOD_RESULT SoundChannelInstance::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES *)", audiokit::kErrInvalidParam);
    // Null counts as nothing to do and succeeds, whereas getReverbProperties refuses it.
    if (reverbproperties == nullptr)
        return audiokit::kOk;
    m_Buffer.reverbproperties = *reverbproperties;
    return Send(kReverb, [&] { return VZ_CHANNEL_CALL(283, m_FMODChannel->setReverbProperties(reverbproperties)); });
}

// Differs from Send in one case: a channel that is not ready yet gets its position marked again,
// and Update keeps trying it.
audiokit::Result SoundChannelInstance::SetPositionPCM(uint32_t position)
{
    VZ_AUDIO_MAIN_THREAD("FMOD_RESULT SoundChannelInstance::SetPositionPCM(unsigned int)", audiokit::kErrInvalidParam);
    m_Buffer.position_pcm = position;
    if (m_FMODChannel == nullptr)
    {
        MarkDirty(kPositionPCM);
        return audiokit::kOk;
    }
    m_Buffer.m_DirtyMask &= ~kPositionPCM;
    const audiokit::Result result = m_FMODChannel->setPosition(position, FMOD_TIMEUNIT_PCM);
    // Not ready is expected here, so it skips the error check, but the caller still gets it as the
    // result. Other failures are checked and not retried.
    if (result == audiokit::kErrNotReady)
        MarkDirty(kPositionPCM);
    else
        CheckAudioKitCall(result, kSoundChannelFile, 356, "result");
    return result;
}

audiokit::Result SoundChannelInstance::SetLoop(bool loop)
{
    VZ_AUDIO_MAIN_THREAD("FMOD_RESULT SoundChannelInstance::SetLoop(bool)", audiokit::kErrInvalidParam);
    m_Buffer.loop = loop;
    return Send(kLoop, [&] { return VZ_CHANNEL_CALL(368, m_FMODChannel->setMode(loop ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF)); });
}

// Answers from the buffer alone, live channel or not, so it returns what setDelay last stored.
// Either output may be null.
audiokit::Result SoundChannelInstance::getDelay(int delayType, uint32_t* delayhi, uint32_t* delaylo)
{
    VZ_AUDIO_MAIN_THREAD("FMOD_RESULT SoundChannelInstance::getDelay(FMOD_DELAYTYPE, unsigned int *, unsigned int *)", audiokit::kErrInvalidParam);
    if (delayType < 0 || delayType > 3)
        return audiokit::kErrInvalidParam;
    if (delayhi)
        *delayhi = m_Buffer.delayhi[delayType];
    if (delaylo)
        *delaylo = m_Buffer.delaylo[delayType];
    return audiokit::kOk;
}

audiokit::Result SoundChannelInstance::getReverbProperties(audiokit::ReverbChannelProperties* reverbproperties)
{
    VZ_AUDIO_MAIN_THREAD("FMOD_RESULT SoundChannelInstance::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES *)", audiokit::kErrInvalidParam);
    if (reverbproperties == nullptr)
        return audiokit::kErrInvalidParam;
    *reverbproperties = m_Buffer.reverbproperties;
    // Without a channel the buffered copy written above is the answer; otherwise the kit is asked
    // to fill it in.
    if (m_FMODChannel == nullptr)
        return audiokit::kOk;
    return VZ_CHANNEL_CALL(292, m_FMODChannel->getReverbProperties(reverbproperties));
}

audiokit::Result SoundChannelInstance::isPlaying(bool* playing)
{
    VZ_AUDIO_MAIN_THREAD("FMOD_RESULT SoundChannelInstance::isPlaying(bool *)", audiokit::kErrInvalidParam);
    if (playing == nullptr)
        return audiokit::kErrInvalidParam;
    *playing = false;
    // An instance still waiting for its channel counts as not playing, even if it is due to start.
    if (m_FMODChannel == nullptr)
        return audiokit::kOk;
    // The kit's result is handed back without the error check that the neighbouring getters use.
    return m_FMODChannel->isPlaying(playing);
}

audiokit::Result SoundChannelInstance::isVirtual(bool* isVirtual)
{
    VZ_AUDIO_MAIN_THREAD("FMOD_RESULT SoundChannelInstance::isVirtual(bool *)", audiokit::kErrInvalidParam);
    if (isVirtual == nullptr)
        return audiokit::kErrInvalidParam;
    *isVirtual = true;
    // No kit channel means nothing audible, so the answer stays true.
    if (m_FMODChannel == nullptr)
        return audiokit::kOk;
    return VZ_CHANNEL_CALL(303, m_FMODChannel->isVirtual(isVirtual));
}

audiokit::Result SoundChannelInstance::GetPositionPCM(uint32_t* position_pcm)
{
    VZ_AUDIO_MAIN_THREAD("FMOD_RESULT SoundChannelInstance::GetPositionPCM(unsigned int *)", audiokit::kErrInvalidParam);
    if (position_pcm == nullptr)
        return audiokit::kErrInvalidParam;
    *position_pcm = m_Buffer.position_pcm;
    // Before a channel exists the caller reads back the position it asked for, which is where
    // playback will be set.
    if (m_FMODChannel == nullptr)
        return audiokit::kOk;
    return VZ_CHANNEL_CALL(315, m_FMODChannel->getPosition(position_pcm, FMOD_TIMEUNIT_PCM));
}

// Volume has no dirty bit: it is worked out afresh from members, and ApplyBufferedParameters calls
// this again once a channel arrives. A distance gain of 0.5 and source volume of 0.8 give 0.4; a
// one-shot scaled by 0.5 gets 0.2.
void SoundChannelInstance::UpdateVolume()
{
    VZ_AUDIO_MAIN_THREAD("void SoundChannelInstance::UpdateVolume()");
    if (m_FMODChannel == nullptr)
        return;
    float mixVolume = m_DistanceGain * m_SourceVolume;
    if (m_IsOneShot)
        mixVolume *= m_OneShotVolumeScale;
    VZ_CHANNEL_CALL(421, m_FMODChannel->setVolume(mixVolume));
}

void SoundChannelInstance::UpdatePitch()
{
    VZ_AUDIO_MAIN_THREAD("void SoundChannelInstance::UpdatePitch()");
    if (m_FMODChannel == nullptr)
        return;
    // Always computed from the stored base, so repeated calls do not compound: pitch 0.5 and
    // Doppler 1.1 on a 48000 Hz base give 26400 Hz.
    VZ_CHANNEL_CALL(431, m_FMODChannel->setFrequency(m_Pitch * m_DopplerPitch * m_BaseFrequency));
}

void SoundChannelInstance::UpdatePauseState()
{
    VZ_AUDIO_MAIN_THREAD("void SoundChannelInstance::UpdatePauseState()");
    if (m_FMODChannel == nullptr)
        return;
    const bool paused = m_Paused;
    VZ_CHANNEL_CALL(442, m_FMODChannel->setPaused(paused));
}

// An owner pointer alone is not enough; the owner's list must also hold this instance. The search
// is linear in the length of that list.
bool SoundChannelInstance::IsLinkedToSound() const
{
    if (m_Owner == nullptr)
        return false;
    const std::vector<SoundChannelInstance*>& list = m_Owner->m_ChannelList;
    return std::find(list.begin(), list.end(), this) != list.end();
}

// Ends playback and the instance with it. Callers must not use a raw pointer afterwards, whether
// or not a kit channel was attached.
audiokit::Result SoundChannelInstance::Stop()
{
    VZ_AUDIO_MAIN_THREAD("void SoundChannelInstance::Stop()", audiokit::kErrInvalidParam);
    if (m_AmbisonicDecoderDSP)
        m_AmbisonicDecoderDSP->release();
    // Nulled so that the destructor, which runs before this method is done, does not release the
    // unit a second time.
    m_AmbisonicDecoderDSP = nullptr;
    // With no kit channel there will be no end callback to destroy the instance, so it is done
    // here.
    if (m_FMODChannel == nullptr)
    {
        delete this;
        return audiokit::kOk;
    }
    // The kit reports the stopped channel's end before stop returns; the
    // callback destroys this instance.
    audiokit::Channel* channel = m_FMODChannel;
    // Works on the local copy and touches no member afterwards, since the callback has deleted the
    // instance by the time the call returns.
    return VZ_AUDIOKIT_CHECKED(kSoundChannelFile, 406, channel->stop());
}

// Retries a position that the kit would not take earlier. The bit is cleared only on success, so
// any other result leaves it for the next call, without an error check.
void SoundChannelInstance::Update()
{
    VZ_AUDIO_MAIN_THREAD("void SoundChannelInstance::Update()");
    if (m_FMODChannel && (m_Buffer.m_DirtyMask & kPositionPCM))
        if (m_FMODChannel->setPosition(m_Buffer.position_pcm, FMOD_TIMEUNIT_PCM) == audiokit::kOk)
            m_Buffer.m_DirtyMask &= ~kPositionPCM;
}

audiokit::Result SoundChannelInstance::FMODChannelCallback(audiokit::Channel* fmodchannel, int type, void*, void*)
{
    VZ_AUDIO_MAIN_THREAD("static FMOD_RESULT SoundChannelInstance::FMODChannelCallback(FMOD_CHANNEL *, FMOD_CHANNEL_CALLBACKTYPE, void *, void *)",
                         audiokit::kOk);
    void* userData = nullptr;
    VZ_AUDIOKIT_CHECKED(kSoundChannelFile, 19, fmodchannel->getUserData((void**)&userData));
    // Other events leave the instance alone; only the end of the channel destroys it.
    if (type != audiokit::kChannelCallbackEnd)
        return audiokit::kOk;
    auto* instance = static_cast<SoundChannelInstance*>(SoundUserDataObject(userData, kSoundChannelUserDataText));
    if (instance == nullptr)
        return audiokit::kOk;
    // Detached before the delete, so the kit channel does not keep a pointer into freed memory.
    VZ_AUDIOKIT_CHECKED(kSoundChannelFile, 31, fmodchannel->setUserData(NULL));
    instance->m_FMODChannel = nullptr;
    delete instance;
    return audiokit::kOk;
}

// Makes the decoder unit on first use and returns it, or null when there is no manager or no
// matching plug-in. Once a unit exists, a later call returns it and ignores both arguments. The
// instance owns the unit and releases it in Stop or the destructor, so callers must not.
audiokit::DSP* SoundChannelInstance::AttachAmbisonicDecoder(uint64_t pluginKind, void* decoderData)
{
    VZ_AUDIO_MAIN_THREAD("FMOD::DSP *SoundChannelInstance::AttachAmbisonicDecoder(UInt64, void *)", nullptr);
    if (m_AmbisonicDecoderDSP == nullptr)
    {
        AudioManager* manager = GetAudioManagerPtr();
        EffectPluginHandle* plugin = manager ? manager->GetAmbisonicDecoderPlugin(pluginKind) : nullptr;
        if (plugin)
            m_AmbisonicDecoderDSP = plugin->CreateDSP(manager->GetFMODSystem(), nullptr, nullptr, decoderData, nullptr);
    }
    // A unit made just now goes on the live channel too, not only on the
    // next one the instance gets.
    if (m_AmbisonicDecoderDSP && m_FMODChannel)
        m_FMODChannel->addDSP(m_AmbisonicDecoderDSP, nullptr);
    return m_AmbisonicDecoderDSP;
}
