// Sounds: their formats, defaults, sub-sounds, loop points and data.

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

        // Writes one float as one value of `format`, the integer formats low byte first; readData
        // calls it for each sample it hands out. Values beyond -1..1 are clamped first, so the
        // scaled results below fit their integer types.
        void ToFormat(float v, int format, uint8_t* out)
        {
            v = std::clamp(v, -1.0f, 1.0f);
            switch (format)
            {
                // 8-bit PCM is unsigned with silence at 128, so -1, 0 and 1 become 1, 128 and 255.
                case kFormatPcm8: out[0] = uint8_t(std::lround(v * 127.0f) + 128); break;
                case kFormatPcm16:
                {
                    // The scale is 32767, not 32768, so that 1 still fits an int16_t. 0.5 scales
                    // to 16383.5, rounds to 16384 (0x4000) and is stored as 00 40.
                    const int16_t x = int16_t(std::lround(v * 32767.0f));
                    out[0] = uint8_t(x);
                    out[1] = uint8_t(uint16_t(x) >> 8);
                    break;
                }
                case kFormatPcm24:
                {
                    const int32_t x = int32_t(std::lround(double(v) * 8388607.0));
                    for (int i = 0; i < 3; ++i)
                        out[i] = uint8_t(uint32_t(x) >> (8 * i));
                    break;
                }
                case kFormatPcm32:
                {
                    // The product is taken in double: a float cannot hold 2147483647 and would
                    // round it up to 2147483648, which overflows int32_t at full scale.
                    const int32_t x = int32_t(std::llround(double(v) * 2147483647.0));
                    for (int i = 0; i < 4; ++i)
                        out[i] = uint8_t(uint32_t(x) >> (8 * i));
                    break;
                }
                default: std::memcpy(out, &v, 4);
            }
        }
    }

    // Ends the channels that play this sound or one of its sub-sounds, takes it off the system's
    // list, then deletes it. EndChannel opens the lock around a callback, hence a unique_lock here
    // and not a Guard.
    Result Sound::release()
    {
        SoundImpl* snd = Snd(this);
        if (snd->parent)
            return kErrInvalidParam; // belongs to its bank
        SystemImpl& s = *snd->system;
        std::unique_lock<std::recursive_mutex> lock(s.lock);
        for (auto& c : s.slots)
            if (c->used && c->sound && (c->sound == snd || c->sound->parent == snd))
            {
                // The EndChannel that runs this callback is still on the stack and frees the slot
                // when it returns. With the sound cleared, FreeSlot does not touch the play count
                // of a deleted object.
                if (c->ending)
                    c->sound = nullptr; // released from its own end callback
                else
                    EndChannel(s, lock, c.get());
            }
        // A recording into this sound ends with it, or the record state would keep a pointer to
        // freed memory.
        if (s.record.sound == snd)
            s.record = RecordState();
        const auto kept = std::remove(s.sounds.begin(), s.sounds.end(), snd);
        // update() lowers this count when it finds a finished loader in the list; once the sound
        // is off the list, that can no longer happen, so it is done here.
        if (kept != s.sounds.end() && snd->openState.load() == kOpenStateLoading)
            --s.loadingSounds;
        s.sounds.erase(kept, s.sounds.end());
        // DeleteSound joins the loader thread, which may still be reading its file, so the lock is
        // given up first and other calls need not wait for that read.
        lock.unlock();
        DeleteSound(snd);
        return kOk;
    }

    Result Sound::getSystemObject(System** system)
    {
        return Get(system, Snd(this)->system);
    }

    Result Sound::getLength(unsigned* length, unsigned timeUnit)
    {
        SoundImpl* snd = Snd(this);
        if (!length)
            return kErrInvalidParam;
        // Loading is tracked on the bank, so a sub-sound asks its parent. Until the load is done
        // the shape fields below are not settled.
        if (const Result r = NotReady(snd->parent ? snd->parent : snd); r != kOk)
            return r;
        switch (timeUnit)
        {
            // The product needs 64 bits: 5,000,000 frames times 1000 is past 32 bits, and gives
            // 113378 ms at 44100 Hz.
            case kTimeUnitMs: *length = snd->endless ? 0xFFFFFFFFu : unsigned(uint64_t(snd->frames) * 1000 / uint64_t(snd->frequency)); break;
            case kTimeUnitPcm: *length = snd->frames; break;
            case kTimeUnitPcmBytes: *length = unsigned(uint64_t(snd->frames) * uint64_t(snd->channels) * uint64_t(BytesPerSample(snd->format))); break;
            default: return kErrInvalidParam;
        }
        return kOk;
    }

    Result Sound::getFormat(int* type, int* format, int* channels, int* bits)
    {
        SoundImpl* snd = Snd(this);
        if (const Result r = NotReady(snd->parent ? snd->parent : snd); r != kOk)
            return r;
        Put(type, 0);
        Put(format, snd->format);
        Put(channels, snd->channels);
        Put(bits, BytesPerSample(snd->format) * 8);
        return kOk;
    }

    Result Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority)
    {
        SoundImpl* snd = Snd(this);
        if (const Result r = NotReady(snd->parent ? snd->parent : snd); r != kOk)
            return r;
        Put(frequency, snd->frequency);
        Put(volume, snd->volume);
        Put(pan, snd->pan);
        Put(priority, snd->priority);
        return kOk;
    }

    Result Sound::setDefaults(float frequency, float volume, float pan, int priority)
    {
        SoundImpl* snd = Snd(this);
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // rates. A pan out of range is clamped below instead of refused.
        if (!(frequency > 0) || priority < 0 || priority > 256)
            return kErrInvalidParam;
        Guard g(snd->system->lock);
        snd->frequency = frequency;
        snd->volume = volume;
        snd->pan = std::clamp(pan, -1.0f, 1.0f);
        snd->priority = priority;
        return kOk;
    }

    Result Sound::getOpenState(OpenState* state, unsigned* percentBuffered, bool* starving)
    {
        SoundImpl* snd = Snd(this);
        if (const Result refused = Refused(*snd->system, "getOpenState", testing::kAnyArgument); refused != kOk)
            return refused;
        // The acquire pairs with the release store in update(). There is no partial progress: the
        // percentage is 100 when ready and 0 while loading or after an error.
        const int st = (snd->parent ? snd->parent : snd)->openState.load(std::memory_order_acquire);
        Put(state, OpenState(st));
        Put(percentBuffered, st == kOpenStateReady ? 100 : 0);
        Put(starving, false);
        return kOk;
    }

    Result Sound::getNumSubSounds(int* count)
    {
        SoundImpl* snd = Snd(this);
        if (!count)
            return kErrInvalidParam;
        if (const Result r = NotReady(snd->parent ? snd->parent : snd); r != kOk)
            return r;
        *count = int(snd->subSounds.size());
        return kOk;
    }

    Result Sound::getSubSound(int index, Sound** subSound)
    {
        SoundImpl* snd = Snd(this);
        if (!subSound)
            return kErrInvalidParam;
        *subSound = nullptr;
        if (const Result r = NotReady(snd->parent ? snd->parent : snd); r != kOk)
            return r;
        if (index < 0 || index >= int(snd->subSounds.size()))
            return kErrInvalidParam;
        *subSound = snd->subSounds[size_t(index)];
        return kOk;
    }

    Result Sound::setMode(unsigned mode)
    {
        Guard g(Snd(this)->system->lock);
        // playSound copies the mode into the channel, so a change here reaches later plays and not
        // the channels already running.
        Snd(this)->mode = mode;
        return kOk;
    }

    Result Sound::getMode(unsigned* mode)
    {
        return Get(mode, Snd(this)->mode);
    }

    // Turns a position in any of the three units into whole frames, rounding down. At 44100 Hz 500
    // ms is frame 22050; in 16-bit stereo, at 4 bytes a frame, byte 10 lies in frame 2. An unknown
    // unit leaves `frames` unwritten.
    Result ToFrames(const SoundImpl& snd, unsigned value, unsigned unit, uint64_t* frames)
    {
        switch (unit)
        {
            case kTimeUnitMs: *frames = uint64_t(double(value) * snd.frequency / 1000.0); return kOk;
            case kTimeUnitPcm: *frames = value; return kOk;
            case kTimeUnitPcmBytes: *frames = value / (uint64_t(snd.channels) * uint64_t(BytesPerSample(snd.format))); return kOk;
            default: return kErrInvalidParam;
        }
    }

    // The reverse of ToFrames, from a position that may lie between frames. For bytes the fraction
    // is dropped before the multiplication, so the answer falls on a frame boundary: frame 10.5 of
    // 16-bit stereo is byte 40, not 42.
    Result FromFrames(const SoundImpl& snd, double frames, unsigned unit, unsigned* value)
    {
        switch (unit)
        {
            case kTimeUnitMs: *value = unsigned(frames * 1000.0 / snd.frequency); return kOk;
            case kTimeUnitPcm: *value = unsigned(frames); return kOk;
            case kTimeUnitPcmBytes: *value = unsigned(uint64_t(frames) * uint64_t(snd.channels) * uint64_t(BytesPerSample(snd.format))); return kOk;
            default: return kErrInvalidParam;
        }
    }

    Result Sound::setLoopPoints(unsigned start, unsigned startUnit, unsigned end, unsigned endUnit)
    {
        SoundImpl* snd = Snd(this);
        if (const Result r = NotReady(snd->parent ? snd->parent : snd); r != kOk)
            return r;
        uint64_t a = 0, b = 0;
        // The end is inclusive, so a sound of 100 frames takes ends 0 to 99, and one without
        // frames takes none. The comparison is done in 64 bits, before the values are narrowed
        // below.
        if (ToFrames(*snd, start, startUnit, &a) != kOk || ToFrames(*snd, end, endUnit, &b) != kOk || a > b || b >= snd->frames)
            return kErrInvalidParam;
        Guard g(snd->system->lock);
        snd->loopStart = unsigned(a);
        snd->loopEnd = unsigned(b);
        return kOk;
    }

    Result Sound::getLoopPoints(unsigned* start, unsigned startUnit, unsigned* end, unsigned endUnit)
    {
        SoundImpl* snd = Snd(this);
        if (const Result r = NotReady(snd->parent ? snd->parent : snd); r != kOk)
            return r;
        // Either pointer may be null when the caller wants just one end; its unit is then not
        // checked.
        if (start)
            if (const Result r = FromFrames(*snd, snd->loopStart, startUnit, start); r != kOk)
                return r;
        if (end)
            if (const Result r = FromFrames(*snd, snd->loopEnd, endUnit, end); r != kOk)
                return r;
        return kOk;
    }

    Result Sound::readData(unsigned offsetBytes, void* buffer, unsigned length, unsigned* read)
    {
        SoundImpl* snd = Snd(this);
        if (!buffer)
            return kErrInvalidParam;
        if (const Result r = NotReady(snd->parent ? snd->parent : snd); r != kOk)
            return r;
        // A sound fed by a read callback has no stored samples to copy from.
        if (snd->pcmRead)
            return kErrUnsupported;
        Guard g(snd->system->lock);
        // The samples may still be encoded or in the file. Decoding keeps just the floats, so the
        // loop below encodes them again into the sound's own format.
        if (const Result r = DecodeSamples(*snd); r != kOk)
            return r;
        const unsigned bytes = unsigned(BytesPerSample(snd->format));
        const uint64_t total = uint64_t(snd->samples.Size()) * bytes;
        if (offsetBytes > total)
            return kErrInvalidParam;
        // Whole samples alone are copied. With 200 bytes of 16-bit samples, offset 190 and length
        // 64 leave 10 bytes, 5 samples; `read` becomes 10 and the call returns kErrFileEof, though
        // the data it wrote is good.
        const uint64_t n = std::min<uint64_t>(length, total - offsetBytes) / bytes;
        uint8_t* out = static_cast<uint8_t*>(buffer);
        const uint64_t first = offsetBytes / bytes;
        for (uint64_t i = 0; i < n; ++i)
            ToFormat(snd->samples.Data()[first + i], snd->format, out + i * bytes);
        Put(read, unsigned(n * bytes));
        return n * bytes < length ? kErrFileEof : kOk;
    }

    Result Sound::setUserData(void* userData)
    {
        Guard g(Snd(this)->system->lock);
        Snd(this)->userData = userData;
        return kOk;
    }

    Result Sound::getUserData(void** userData)
    {
        Guard g(Snd(this)->system->lock);
        return Get(userData, Snd(this)->userData);
    }
}
