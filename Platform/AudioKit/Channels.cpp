// Channels: a playing sound's or unit's state, set and read through its handle.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "Platform/AudioKit/KitInternal.h"
#include "Platform/AudioKit/SoundData.h"

namespace audiokit
{
    namespace
    {
        using Guard = std::lock_guard<std::recursive_mutex>;
    }


// Opens a method body and declares handle, g and c in it, so it can stand only once per scope and
// the lock is held until the method returns. The hook runs before the liveness check and therefore
// also hears calls on channels that have gone. Since __func__ expands inside the method, the hook
// gets that method's own name. The system is read through the handle before Live decides, so a
// handle's memory must outlast the channel it names.
#define VZ_CHANNEL_BEGIN                                                                                               \
    auto* handle = static_cast<ChannelHandle*>(this);                                                                  \
    Guard g(handle->system->lock);                                                                                     \
    if (handle->system->channelCallHook)                                                                               \
        handle->system->channelCallHook(handle->system->channelCallHookData, __func__, std::nanf(""));                \
    ChannelSlot* c = Live(this);                                                                                       \
    if (!c)                                                                                                            \
        return kErrInvalidHandle;

    Result Channel::stop()
    {
        auto* handle = static_cast<ChannelHandle*>(this);
        // A unique_lock and not the Guard of the other methods, because EndChannel takes the lock
        // object itself.
        std::unique_lock<std::recursive_mutex> lock(handle->system->lock);
        ChannelSlot* c = Live(this);
        if (!c)
            return kErrInvalidHandle;
        // A channel whose ending has already begun answers success without a second EndChannel.
        if (!c->ending)
            EndChannel(*handle->system, lock, c);
        return kOk;
    }

    // The handle knows its system even when the channel has gone, but the liveness check still
    // comes first and answers kErrInvalidHandle.
    Result Channel::getSystemObject(System** system)
    {
        VZ_CHANNEL_BEGIN
        return Get(system, handle->system);
    }

// Generates a getter that copies one slot field out under the lock. The null check comes after the
// liveness check, so a null pointer on a channel that has gone gives kErrInvalidHandle, not
// kErrInvalidParam.
#define VZ_CHANNEL_FIELD(Name, Type, field)                                                                            \
    Result Channel::get##Name(Type* value)                                                                             \
    {                                                                                                                  \
        VZ_CHANNEL_BEGIN                                                                                               \
        if (!value)                                                                                                    \
            return kErrInvalidParam;                                                                                   \
        *value = c->field;                                                                                             \
        return kOk;                                                                                                    \
    }
    // The getters return what the setters stored, which may differ from what was passed: after
    // setPan(3) getPan gives 1. Names such as 3DPanLevel can be pasted because the preprocessor
    // reads them as a single number token.
    VZ_CHANNEL_FIELD(Paused, bool, paused)
    VZ_CHANNEL_FIELD(Volume, float, volume)
    VZ_CHANNEL_FIELD(Frequency, float, frequency)
    VZ_CHANNEL_FIELD(Pan, float, pan)
    VZ_CHANNEL_FIELD(Mute, bool, mute)
    VZ_CHANNEL_FIELD(Mode, unsigned, mode)
    VZ_CHANNEL_FIELD(Priority, int, priority)
    VZ_CHANNEL_FIELD(3DPanLevel, float, panLevel)
    VZ_CHANNEL_FIELD(3DSpread, float, spread)
    VZ_CHANNEL_FIELD(ReverbProperties, ReverbChannelProperties, reverb)
#undef VZ_CHANNEL_FIELD

    namespace
    {
        // A float of a live channel: finite, kept inside its range.
        Result SetChannelFloat(Channel* self, const char* call, float value, float ChannelSlot::*field, float low, float high)
        {
            // Repeats the steps of VZ_CHANNEL_BEGIN by hand, because the hook needs the value and
            // the public setter's name, while __func__ would give SetChannelFloat here.
            auto* handle = static_cast<ChannelHandle*>(self);
            Guard g(handle->system->lock);
            // The hook sees the value as passed, before it is refused or clamped.
            if (handle->system->channelCallHook)
                handle->system->channelCallHook(handle->system->channelCallHookData, call, value);
            ChannelSlot* c = Live(self);
            if (!c)
                return kErrInvalidHandle;
            // NaN must be stopped here: its comparisons are all false, so std::clamp would hand it
            // through into the slot.
            if (!std::isfinite(value))
                return kErrInvalidParam;
            c->*field = std::clamp(value, low, high);
            return kOk;
        }
        // Slightly below the largest float, so as a limit it leaves practically every finite value
        // alone, negative volumes and frequencies included.
        constexpr float kAny = 3.0e38f;
    }

    Result Channel::setPaused(bool paused)
    {
        VZ_CHANNEL_BEGIN
        c->paused = paused;
        return kOk;
    }

    Result Channel::setVolume(float volume) { return SetChannelFloat(this, "setVolume", volume, &ChannelSlot::volume, -kAny, kAny); }

    Result Channel::setFrequency(float frequency) { return SetChannelFloat(this, "setFrequency", frequency, &ChannelSlot::frequency, -kAny, kAny); }

    Result Channel::setPan(float pan) { return SetChannelFloat(this, "setPan", pan, &ChannelSlot::pan, -1.0f, 1.0f); }

    Result Channel::setMute(bool mute)
    {
        VZ_CHANNEL_BEGIN
        c->mute = mute;
        return kOk;
    }

    Result Channel::setMode(unsigned mode)
    {
        VZ_CHANNEL_BEGIN
        // Only the loop and 3D bits change on a playing channel.
        const unsigned loopBits = kModeLoopOff | kModeLoopNormal;
        // Each pair of bits is replaced only if the argument names one of the pair. A channel with
        // mode 0x89 (stream, 2D, loop off) given 0x2 becomes 0x8A: the loop bits change, the 2D
        // and stream bits stay. Mode 0 changes nothing.
        if (mode & loopBits)
            c->mode = (c->mode & ~loopBits) | (mode & loopBits);
        if (mode & (kMode2D | kMode3D))
            c->mode = (c->mode & ~(kMode2D | kMode3D)) | (mode & (kMode2D | kMode3D));
        return kOk;
    }

    Result Channel::setPosition(unsigned position, unsigned timeUnit)
    {
        VZ_CHANNEL_BEGIN
        if (const Result refused = Refused(*handle->system, "setPosition", (long long)(position)); refused != kOk)
            return refused;
        // A channel that has no sound accepts the seek and ignores it.
        if (!c->sound)
            return kOk;
        uint64_t frames = 0;
        if (const Result r = ToFrames(*c->sound, position, timeUnit, &frames); r != kOk)
            return r;
        // The end itself is out of range: a sound of 48000 frames takes positions 0 to 47999. An
        // endless sound has no such limit.
        if (!c->sound->endless && frames >= c->sound->frames)
            return kErrInvalidParam;
        c->position = double(frames);
        // The window is kept in the sound and not in the channel, so emptying it affects whatever
        // else reads the same sound.
        if (c->sound->pcmRead)
        {
            // The read callback goes on from where it is; the window restarts.
            c->sound->windowBase = frames;
            c->sound->windowCount = 0;
        }
        return kOk;
    }

    Result Channel::getPosition(unsigned* position, unsigned timeUnit)
    {
        VZ_CHANNEL_BEGIN
        if (!position)
            return kErrInvalidParam;
        // Without a sound the answer is 0 in whatever unit was asked for; the unit is not checked.
        if (!c->sound)
        {
            *position = 0;
            return kOk;
        }
        return FromFrames(*c->sound, c->position, timeUnit, position);
    }

    Result Channel::setDelay(int type, unsigned high, unsigned low)
    {
        VZ_CHANNEL_BEGIN
        if (const Result refused = Refused(*handle->system, "setDelay", (long long)(type)); refused != kOk)
            return refused;
        // The type indexes the delay arrays below, so this check must stay ahead of them.
        if (type < kDelayEndMs || type > kDelayDspClockPause)
            return kErrInvalidParam;
        // High 1 and low 0 give 4294967296. The cast has to come before the shift, as shifting a
        // 32-bit value by 32 is undefined.
        const uint64_t value = (uint64_t(high) << 32) | low;
        c->delay[type] = value;
        // Zero lifts the delay, so a delay of exactly 0 cannot be set.
        c->delaySet[type] = value != 0;
        return kOk;
    }

    Result Channel::getDelay(int type, unsigned* high, unsigned* low)
    {
        VZ_CHANNEL_BEGIN
        if (type < kDelayEndMs || type > kDelayDspClockPause)
            return kErrInvalidParam;
        // The conversion to unsigned keeps the lower 32 bits, so both halves come back as setDelay
        // took them.
        Put(high, unsigned(c->delay[type] >> 32));
        Put(low, unsigned(c->delay[type]));
        return kOk;
    }

    Result Channel::setChannelGroup(ChannelGroup* group)
    {
        // A null group means the master group, so a channel is moved back there and not left
        // without a group.
        VZ_CHANNEL_BEGIN
        GroupImpl* grp = group ? static_cast<GroupImpl*>(group) : handle->system->master;
        AttachChannel(*handle->system, c, grp);
        return kOk;
    }

    Result Channel::getChannelGroup(ChannelGroup** group)
    {
        VZ_CHANNEL_BEGIN
        return Get(group, c->group);
    }

    // Values outside 0 to 256 are refused and the old priority stays, unlike the float setters,
    // which clamp.
    Result Channel::setPriority(int priority)
    {
        VZ_CHANNEL_BEGIN
        if (priority < 0 || priority > 256)
            return kErrInvalidParam;
        c->priority = priority;
        return kOk;
    }

    // A null pointer leaves that vector as it was, so position and velocity can be updated
    // separately.
    Result Channel::set3DAttributes(const Vector* position, const Vector* velocity)
    {
        VZ_CHANNEL_BEGIN
        if (position)
            c->position3D = *position;
        if (velocity)
            c->velocity3D = *velocity;
        return kOk;
    }

    Result Channel::get3DAttributes(Vector* position, Vector* velocity)
    {
        VZ_CHANNEL_BEGIN
        Put(position, c->position3D);
        Put(velocity, c->velocity3D);
        return kOk;
    }

    Result Channel::set3DMinMaxDistance(float minDistance, float maxDistance)
    {
        // The comparisons are written negated so that NaN fails them; minDistance < 0 would let it
        // pass. Equal distances are accepted.
        VZ_CHANNEL_BEGIN
        if (!(minDistance >= 0) || !(maxDistance >= minDistance))
            return kErrInvalidParam;
        c->minDistance = minDistance;
        c->maxDistance = maxDistance;
        return kOk;
    }

    Result Channel::get3DMinMaxDistance(float* minDistance, float* maxDistance)
    {
        VZ_CHANNEL_BEGIN
        Put(minDistance, c->minDistance);
        Put(maxDistance, c->maxDistance);
        return kOk;
    }

    Result Channel::set3DPanLevel(float level) { return SetChannelFloat(this, "set3DPanLevel", level, &ChannelSlot::panLevel, 0.0f, 1.0f); }

    // Angles are clamped, not wrapped: 370 is stored as 360, not 10.
    Result Channel::set3DSpread(float angle) { return SetChannelFloat(this, "set3DSpread", angle, &ChannelSlot::spread, 0.0f, 360.0f); }

    Result Channel::setReverbProperties(const ReverbChannelProperties* properties)
    {
        VZ_CHANNEL_BEGIN
        if (!properties)
            return kErrInvalidParam;
        c->reverb = *properties;
        return kOk;
    }

    // A paused channel still counts as playing. One that has ended answers false even while its
    // handle is live.
    Result Channel::isPlaying(bool* playing)
    {
        VZ_CHANNEL_BEGIN
        return Get(playing, !c->ended && !c->ending);
    }

    Result Channel::isVirtual(bool* isVirtual)
    {
        VZ_CHANNEL_BEGIN
        if (!isVirtual)
            return kErrInvalidParam;
        *isVirtual = false; // every kit channel is mixed
        return kOk;
    }

    Result Channel::getCurrentSound(Sound** sound)
    {
        VZ_CHANNEL_BEGIN
        return Get(sound, c->sound);
    }

    Result Channel::addDSP(DSP* dsp, DSPConnection** connection)
    {
        VZ_CHANNEL_BEGIN
        if (!dsp)
            return kErrInvalidParam;
        // InsertHead receives the address of c->head and may change it, so the old head is kept
        // here for the back pointers below. It is used without a null check: a live channel must
        // have a head unit.
        DSPImpl* old = c->head;
        if (const Result r = InsertHead(*handle->system, old, static_cast<DSPImpl*>(dsp), &c->head, connection); r != kOk)
            return r;
        // Only the current head may point back to the channel. A failed insert returns before
        // this, leaving both pointers alone, and clearing before setting gives the right result
        // even if both are the same unit.
        old->headOfChannel = nullptr;
        c->head->headOfChannel = c;
        return kOk;
    }

    Result Channel::getDSPHead(DSP** dsp)
    {
        VZ_CHANNEL_BEGIN
        return Get(dsp, c->head);
    }

    // A channel holds one callback, so a second call replaces the first.
    Result Channel::setCallback(ChannelCallback callback)
    {
        VZ_CHANNEL_BEGIN
        c->callback = callback;
        return kOk;
    }

    // The pointer is kept in the slot, not in the handle, so once the channel has gone getUserData
    // answers kErrInvalidHandle.
    Result Channel::setUserData(void* userData)
    {
        VZ_CHANNEL_BEGIN
        c->userData = userData;
        return kOk;
    }

    Result Channel::getUserData(void** userData)
    {
        VZ_CHANNEL_BEGIN
        return Get(userData, c->userData);
    }
#undef VZ_CHANNEL_BEGIN
}
