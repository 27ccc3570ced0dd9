// The mixer: every playing channel's samples, through the unit graph, into the output's block.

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

        // A channel the mix ended waits for update() to end it.
        void EndedInMix(SystemImpl& s, ChannelSlot& c)
        {
            // Both flags are written before the release store, so a thread that sees `updateWork`
            // set through an acquire load also sees them.
            c.ended = s.channelsEnded = true;
            s.updateWork.store(true, std::memory_order_release);
        }
    }


    // Also the interleave stride of every buffer in the graph. Mode 5 gives 6 channels; a mode
    // outside 0 to 7, say 9, falls back to entry 2, which is stereo.
    int SystemImpl::OutputChannels() const
    {
        static const int kChannels[] = {2, 1, 2, 4, 5, 6, 8, 2};
        return kChannels[speakerMode >= 0 && speakerMode <= 7 ? speakerMode : 2];
    }

    namespace
    {
        // Frame `i` of channel `ch` of a sound fed by its read callback: the
        // window moves forward as the channel plays.
        float Windowed(SoundImpl& s, uint64_t i, int ch)
        {
            // Each pass reads one block of `decodeFrames` frames and puts it right after the last
            // one. With blocks of 1024 and a window at 0, asking for frame 1024 reads once and
            // leaves the window at 1024 to 2047. `decodeFrames` must be above zero, since it alone
            // moves the window on.
            while (i >= s.windowBase + s.windowCount)
            {
                const uint64_t next = s.windowBase + s.windowCount;
                const size_t frameBytes = size_t(s.channels) * size_t(BytesPerSample(s.format));
                // Silence goes in first, as the callback's result is not looked at: what it leaves
                // unwritten is heard as silence. Unsigned 8-bit samples have their middle at 128,
                // the other formats at 0.
                std::fill(s.windowBytes.begin(), s.windowBytes.end(), uint8_t(s.format == kFormatPcm8 ? 128 : 0));
                s.pcmRead(&s, s.windowBytes.data(), unsigned(s.windowBytes.size()));
                ConvertToFloat(s.windowBytes.data(), s.format, size_t(s.decodeFrames) * size_t(s.channels), s.window.Data());
                (void)frameBytes;
                s.windowBase = next;
                s.windowCount = s.decodeFrames;
                // Beyond 64 blocks the base jumps to the block that holds `i`, which ends the
                // loop. With blocks of 1000 and the window just moved to 0, frame 70500 lies 69500
                // past its end, more than 64000, so the base becomes 70000.
                if (i >= s.windowBase + s.windowCount && i - (s.windowBase + s.windowCount) > s.decodeFrames * 64u)
                    s.windowBase = i - i % s.decodeFrames; // far ahead: skip, do not decode what nobody hears
            }
            // The window only moves forward, so frames before it are no longer held.
            if (i < s.windowBase)
                return 0.0f;
            return s.window.Data()[size_t(i - s.windowBase) * size_t(s.channels) + size_t(ch)];
        }

        // Frames outside the sound read as silence, so callers may ask for the neighbour past the
        // last frame while interpolating.
        float SampleAt(SoundImpl& s, int64_t i, int ch)
        {
            if (i < 0 || uint64_t(i) >= s.frames)
                return 0.0f;
            if (s.pcmRead)
                return Windowed(s, uint64_t(i), ch);
            return s.samples.Data()[size_t(i) * size_t(s.channels) + size_t(ch)];
        }

        void PanGains(const SystemImpl& s, const ChannelSlot& c, float* left, float* right)
        {
            // Panning only lowers the far side; the near side stays at full gain. A pan of 0.25
            // gives left 0.75 and right 1, and the centre gives 1 on both.
            float l = c.pan <= 0 ? 1.0f : 1.0f - c.pan;
            float r = c.pan >= 0 ? 1.0f : 1.0f + c.pan;
            if (c.mode & kMode3D)
            {
                // Constant power by the source's azimuth around the listener.
                const Vector& f = s.listenerForward;
                const Vector& u = s.listenerUp;
                // Up cross forward: with up (0,1,0) and forward (0,0,1) this is (1,0,0).
                const Vector right3{u.y * f.z - u.z * f.y, u.z * f.x - u.x * f.z, u.x * f.y - u.y * f.x};
                const Vector rel{c.position3D.x - s.listenerPosition.x, c.position3D.y - s.listenerPosition.y, c.position3D.z - s.listenerPosition.z};
                const double x = double(rel.x) * right3.x + double(rel.y) * right3.y + double(rel.z) * right3.z;
                const double z = double(rel.x) * f.x + double(rel.y) * f.y + double(rel.z) * f.z;
                // Only the part of the offset in the listener's right-forward plane counts, so
                // height does not pan. A source at the listener, or straight above, has `d` zero
                // and is treated as centred.
                const double d = std::sqrt(x * x + z * z);
                const double p = d > 0 ? x / d : 0.0;
                // Maps `p` from -1..1 to 0..90 degrees. Fully right gives cosine 0 and sine 1;
                // straight ahead gives about 0.707 on each side, and so does straight behind,
                // since only the sideways share enters.
                const double angle = (p + 1.0) * 0.78539816339744831;
                const float l3 = float(std::cos(angle));
                const float r3 = float(std::sin(angle));
                const float level = c.panLevel;
                // A pan level of 0 keeps the plain pan gains, 1 takes the positional ones alone,
                // and values between blend the two.
                l = (1 - level) * l + level * l3;
                r = (1 - level) * r + level * r3;
            }
            const float v = c.mute ? 0.0f : c.volume;
            *left = l * v;
            *right = r * v;
        }

        // The channel's frames [begin, end) of this block into `out`;
        // false when the sound played to its end. A null `out` moves the
        // channel on as far as the frames would have, reading no sample.
        bool RenderSound(SystemImpl& s, ChannelSlot& c, float* out, unsigned begin, unsigned end, int oc)
        {
            SoundImpl& snd = *c.sound;
            float pitch = 1.0f;
            for (GroupImpl* g = c.group; g; g = g->parent)
                pitch *= g->pitch;
            // Sound frames per output frame. A 24000 Hz channel on a 48000 Hz output steps by 0.5;
            // a group pitch of 2 anywhere up the parent chain makes it 1.0, which can take the
            // faster path below.
            const double step = double(c.frequency) * pitch / s.rate;
            float gl = 0, gr = 0;
            if (out)
                PanGains(s, c, &gl, &gr);
            // The loop-off flag wins when both flags are set.
            const bool loop = (c.mode & kModeLoopNormal) && !(c.mode & kModeLoopOff) && snd.frames > 0;
            const double loopStart = snd.loopStart;
            // The stored end is inclusive; here it becomes exclusive. A loop from 100 to 199 ends
            // at 200 and is 100 frames long.
            const double loopEnd = double(snd.loopEnd) + 1.0;
            const double loopLength = loopEnd - loopStart;
            // A mono sound feeds both sides from its one channel; of a sound with more than two
            // channels, just the first two are heard.
            const int second = snd.channels > 1 ? 1 : 0;
            // Played at its own rate from a whole frame: no interpolation,
            // runs of frames up to the loop's or the sound's end.
            if (step == 1.0 && !snd.pcmRead && c.position >= 0 && c.position == std::floor(c.position))
            {
                const float* data = snd.samples.Data();
                const size_t stride = size_t(snd.channels);
                uint64_t i = uint64_t(c.position);
                unsigned f = begin;
                while (f < end)
                {
                    const uint64_t limit = loop ? uint64_t(loopEnd) : uint64_t(snd.frames);
                    if (i >= limit)
                    {
                        if (!loop)
                        {
                            // The frames before the end are already in `out`. A sound that
                            // finishes exactly with the block returns true below and gets here at
                            // the start of its next block.
                            c.position = double(i);
                            return false;
                        }
                        i = uint64_t(loopStart);
                        continue;
                    }
                    // The run stops at whichever comes first, the block's end or the limit. With
                    // 1024 frames wanted, position 200 and a limit of 500, it takes 300 frames,
                    // and the next pass wraps or ends.
                    const unsigned n = unsigned(std::min<uint64_t>(end - f, limit - i));
                    const float* src = out ? data + i * stride : nullptr;
                    if (out && oc == 1)
                        for (unsigned k = 0; k < n; ++k)
                            out[f + k] += 0.5f * (src[k * stride] * gl + src[k * stride + size_t(second)] * gr);
                    else if (out)
                    {
                        // Samples are added, never stored, and only to the first two output
                        // channels; wider layouts keep the others as they were.
                        float* dst = out + size_t(f) * size_t(oc);
                        for (unsigned k = 0; k < n; ++k)
                        {
                            dst[size_t(k) * size_t(oc)] += src[k * stride] * gl;
                            dst[size_t(k) * size_t(oc) + 1] += src[k * stride + size_t(second)] * gr;
                        }
                    }
                    f += n;
                    i += n;
                }
                c.position = double(i);
                // A run that stops right on the loop's end is wrapped now, so the stored position
                // lies inside the loop between blocks.
                if (loop && c.position >= loopEnd)
                    c.position = loopStart;
                return true;
            }
            for (unsigned f = begin; f < end; ++f)
            {
                double pos = c.position;
                // The lower bound ends a sound played backwards past its first frame. An endless
                // sound skips both bounds.
                if (!snd.endless && (pos < 0 || pos >= double(snd.frames)))
                    return false;
                if (out)
                {
                    // Floor, not truncation, keeps `frac` in 0..1. Position 10.25 mixes 0.75 of
                    // frame 10 with 0.25 of frame 11, and the upper neighbour is right for
                    // backward play too.
                    const int64_t i = int64_t(std::floor(pos));
                    const float frac = float(pos - double(i));
                    int64_t next = step >= 0 ? i + 1 : i + 1;
                    // The last frame of the loop blends into its first, so the seam is
                    // interpolated like any other step.
                    if (loop && next >= int64_t(loopEnd))
                        next = int64_t(loopStart);
                    float a0 = SampleAt(snd, i, 0);
                    float a1 = SampleAt(snd, i, second);
                    // On a whole frame the neighbour is not read at all, which also keeps a
                    // callback-fed window from moving on early.
                    if (frac != 0.0f)
                    {
                        a0 += (SampleAt(snd, next, 0) - a0) * frac;
                        a1 += (SampleAt(snd, next, second) - a1) * frac;
                    }
                    if (oc == 1)
                        out[f] += 0.5f * (a0 * gl + a1 * gr);
                    else
                    {
                        out[size_t(f) * size_t(oc)] += a0 * gl;
                        out[size_t(f) * size_t(oc) + 1] += a1 * gr;
                    }
                }
                pos += step;
                // An empty loop must not get in here: subtracting a length of zero would never
                // finish.
                if (loop && loopLength > 0)
                {
                    // Subtracting whole lengths keeps the fraction: in a loop from 100 to 200,
                    // 200.5 becomes 100.5. A loop shorter than one step may need several rounds.
                    while (pos >= loopEnd)
                        pos -= loopLength;
                    // Wrapping at the loop's start is for backward play only; forward play has to
                    // pass through the frames before the loop.
                    while (pos < loopStart && step < 0)
                        pos += loopLength;
                }
                c.position = pos;
            }
            return true;
        }

        // A playDSP channel: the generator's output through volume and pan.
        void RenderGenerator(SystemImpl& s, ChannelSlot& c, const float* in, float* out, unsigned begin, unsigned end, int oc)
        {
            // The input already has the output's channel layout. With one output channel pan is
            // left out and volume and mute apply directly; otherwise only the first two channels
            // are passed on.
            float gl, gr;
            PanGains(s, c, &gl, &gr);
            for (unsigned f = begin; f < end; ++f)
            {
                const size_t at = size_t(f) * size_t(oc);
                if (oc == 1)
                    out[at] += in[at] * c.volume * (c.mute ? 0.0f : 1.0f);
                else
                {
                    out[at] += in[at] * gl;
                    out[at + 1] += in[at + 1] * gr;
                }
            }
        }

        // Turns the clock delays into a range [begin, stop) of this block, renders that range, and
        // only then changes the channel's state, so the frames before a pause or an end are still
        // heard.
        void RenderChannel(SystemImpl& s, ChannelSlot& c, const float* in, float* out, unsigned frames, int oc)
        {
            if (!c.used || c.ended || c.ending)
                return;
            // The clock still stands at the block's first frame; MixBlock moves it after the whole
            // graph has run.
            const uint64_t t0 = s.clock;
            const uint64_t t1 = t0 + frames;
            unsigned begin = 0;
            unsigned stop = frames;
            bool endAtClock = false, pauseAtClock = false;
            if (c.delaySet[kDelayDspClockStart])
            {
                // With the block at 4096 to 5120, a start at 4608 gives `begin` 512, one at 5120
                // or later keeps the whole block silent, and one at or before 4096 plays from the
                // first frame.
                if (c.delay[kDelayDspClockStart] >= t1)
                    begin = frames;
                else if (c.delay[kDelayDspClockStart] > t0)
                    begin = unsigned(c.delay[kDelayDspClockStart] - t0);
            }
            // An end exactly at `t1` belongs to the next block, where it stops the channel at
            // frame 0.
            if (c.delaySet[kDelayDspClockEnd] && c.delay[kDelayDspClockEnd] < t1)
            {
                stop = c.delay[kDelayDspClockEnd] > t0 ? unsigned(c.delay[kDelayDspClockEnd] - t0) : 0;
                endAtClock = true;
            }
            if (c.delaySet[kDelayDspClockPause] && c.delay[kDelayDspClockPause] < t1)
            {
                const unsigned at = c.delay[kDelayDspClockPause] > t0 ? unsigned(c.delay[kDelayDspClockPause] - t0) : 0;
                // A pause at or before the end wins for this block: the channel stops there and is
                // not ended now.
                if (at <= stop)
                {
                    stop = at;
                    pauseAtClock = true;
                    endAtClock = false;
                }
            }
            // An end or pause before the start leaves an empty range; the end or pause itself
            // still takes effect below.
            if (stop < begin)
                stop = begin;
            if (!c.paused && begin < stop)
            {
                // A sound is moved on even without a buffer, as its position and its end must
                // follow the clock. A generator channel keeps no position here, so there is
                // nothing to do for it.
                if (c.sound)
                {
                    if (!RenderSound(s, c, out, begin, stop, oc))
                        EndedInMix(s, c);
                }
                else if (out)
                    RenderGenerator(s, c, in, out, begin, stop, oc);
            }
            // The start was reached in this block, so later blocks play from their first frame.
            if (begin < frames)
                c.delaySet[kDelayDspClockStart] = false;
            if (endAtClock)
                EndedInMix(s, c);
            if (pauseAtClock)
            {
                c.paused = true;
                c.delaySet[kDelayDspClockPause] = false;
            }
        }

        // Runs a unit after all its inputs, recursively, and returns its own buffer, which holds
        // good until the unit is next pulled for another stamp.
        const float* Pull(SystemImpl& s, DSPImpl* d, unsigned frames, int oc, uint64_t stamp)
        {
            // A unit feeding several others is computed once per block and its buffer shared; a
            // second run would move a channel on twice.
            if (d->stamp == stamp)
                return d->out.Data();
            // Stamped before the inputs are pulled, so a path leading back to this unit returns
            // its buffer instead of recursing without end.
            d->stamp = stamp;
            const size_t n = size_t(frames) * size_t(oc);
            d->out.Resize(n);
            d->in.Resize(n);
            float* in = d->in.Data();
            float* out = d->out.Data();
            std::fill(in, in + n, 0.0f);
            for (ConnectionImpl* c : d->inputs)
            {
                const float* src = Pull(s, c->input, frames, oc, stamp);
                const float mix = c->mix;
                for (size_t i = 0; i < n; ++i)
                    in[i] += src[i] * mix;
            }
            switch (d->kind)
            {
                case NodeKind::ChannelSource:
                    // RenderChannel adds to the buffer and may leave early, so last block's
                    // samples have to be cleared first.
                    std::fill(out, out + n, 0.0f);
                    RenderChannel(s, *d->channel, in, out, frames, oc);
                    break;
                case NodeKind::Fader:
                {
                    const GroupImpl& g = *d->group;
                    const float gain = g.mute ? 0.0f : g.volume * g.audibility;
                    for (size_t i = 0; i < n; ++i)
                        out[i] = in[i] * gain;
                    break;
                }
                case NodeKind::User:
                    // The output starts as the input, so a callback that
                    // skips its output passes the audio on.
                    std::copy(in, in + n, out);
                    if (d->active && !d->bypass && d->description.read)
                        d->description.read(&d->state, in, out, frames, oc, oc);
                    break;
                case NodeKind::Root:
                case NodeKind::Reverb: std::copy(in, in + n, out); break;
            }
            return out;
        }

        // The unmixed block: the units Pull would reach, in the same order,
        // with every channel moved on as its frames would have moved it, and
        // no sample read, summed or handed to a unit's read callback.
        void AdvanceUnit(SystemImpl& s, DSPImpl* d, unsigned frames, int oc, uint64_t stamp)
        {
            if (d->stamp == stamp)
                return;
            d->stamp = stamp;
            for (ConnectionImpl* c : d->inputs)
                AdvanceUnit(s, c->input, frames, oc, stamp);
            if (d->kind == NodeKind::ChannelSource)
                RenderChannel(s, *d->channel, nullptr, nullptr, frames, oc);
        }

        // Writes a sine tone into the recording sound at that sound's own rate, whatever the
        // output's rate is.
        void Record(SystemImpl& s, unsigned frames)
        {
            RecordState& r = s.record;
            if (!r.active || !r.sound)
                return;
            SoundImpl& snd = *r.sound;
            // One sound frame is due for each `rate` owed. At 48000 Hz output, 1024 frames for a
            // 44100 Hz sound owe 45158400: 940 frames are written and 38400 carries over, so no
            // drift builds up.
            r.owed += uint64_t(frames) * uint64_t(snd.frequency);
            const double phaseStep = 2.0 * 3.14159265358979323846 * s.toneFrequency / snd.frequency;
            while (r.owed >= uint64_t(s.rate))
            {
                if (r.position >= double(snd.frames))
                {
                    if (!r.loop)
                    {
                        r.active = false;
                        return;
                    }
                    r.position = 0.0;
                }
                const size_t at = size_t(r.position);
                const float v = float(s.toneAmplitude * std::sin(r.phase));
                for (int ch = 0; ch < snd.channels; ++ch)
                    snd.samples.Data()[at * size_t(snd.channels) + size_t(ch)] = v;
                r.phase += phaseStep;
                r.position += 1.0;
                r.owed -= uint64_t(s.rate);
            }
            // Checked again after writing, so a sound filled to its last frame stops recording in
            // this block, not the next.
            if (r.position >= double(snd.frames))
            {
                if (r.loop)
                    r.position = 0.0;
                else
                    r.active = false;
            }
        }
    }

    // The clock serves as the block's stamp and as its start time for the channels' delays, so it
    // must not move until the graph has been walked.
    void SystemImpl::MixBlock(float* out, unsigned frames)
    {
        const int oc = OutputChannels();
        Record(*this, frames);
        if (out == nullptr)
            AdvanceUnit(*this, root, frames, oc, clock);
        else
        {
            const float* mixed = Pull(*this, root, frames, oc, clock);
            std::copy(mixed, mixed + size_t(frames) * size_t(oc), out);
        }
        clock += frames;
        // The atomic copy lets the clock be read without the lock.
        publishedClock.store(clock, std::memory_order_release);
    }

    void SystemImpl::Mix(float* out, unsigned frames)
    {
        const size_t oc = size_t(OutputChannels());
        if (!initialised)
        {
            std::fill(out, out + frames * oc, 0.0f);
            return;
        }
        while (frames > 0)
        {
            // The last block may be short: 2500 frames at a block length of 1024 go as 1024, 1024
            // and 452.
            const unsigned n = std::min(frames, blockLength);
            MixBlock(out, n);
            out += n * oc;
            frames -= n;
        }
    }

    void SystemImpl::Advance(unsigned frames)
    {
        if (!initialised)
            return;
        while (frames > 0)
        {
            // Split just as in Mix, so delays and ends fall into the same blocks either way.
            const unsigned n = std::min(frames, blockLength);
            MixBlock(nullptr, n);
            frames -= n;
        }
    }
}
