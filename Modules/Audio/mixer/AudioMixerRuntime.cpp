/*
 * Builds a mixer's graph of channel groups and effect units from its constant, then drives it.
 * Create makes the groups, units and send buffers. Update works out the parameter values from a
 * snapshot or blend, lays exposed overrides on top, and passes on just the values that changed.
 * The process callbacks meet Update only through memory they share: fader records, send buffers
 * and effect levels, so that memory must neither move nor go while a unit lives. Group 0 is the
 * master, and a parent comes before its children. Release undoes it all, units before their
 * states.
 */
#include "Modules/Audio/mixer/AudioMixerRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Modules/Audio/AudioEffectPlugin.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioPluginInterface.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
const char* const kRuntimeFile = "./Modules/Audio/Public/mixer/audiomixerruntime";

// Logs a failed kit call and hands the result back; going on or giving up is left to the caller.
audiokit::Result MixerCall(audiokit::Result result, int line)
{
    if (result != audiokit::kOk)
        PrintConsole("FMOD error in %s line %d: code=%s (%d)\n", kRuntimeFile, line, audiokit::ResultText(result), result);
    return result;
}
// A macro, so that the line number is that of the call and not of a helper.
#define VZ_MIXER_CALL(call) MixerCall((call), __LINE__)

// log2 of a positive float from its exponent field and mantissa fraction.
float FastLog2(float x)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof(bits));
    // The sign is masked away, and 0 gives -127 instead of minus infinity.
    const int exponent = int((bits >> 23) & 0xFF);
    const uint32_t mantissaBits = bits & 0x7FFFFF;
    const float m = float(mantissaBits) / float(1u << 23);
    // The polynomial is 0 at m = 0 and 1 at m = 1, so the curve has no jump at powers of two. For
    // 8 the exponent field is 130 and m is 0, which gives 3.
    return float(exponent - 127) + 1.4379071f * m + m * m * (0.19438113f * m - 0.6322882f);
}

// 1 - (1 - p)^(1 / n); 1 when n <= 0.
float Coefficient(float p, float n)
{
    if (n <= 0.0f)
        return 1.0f;
    // The weight of a one-pole smoother that covers the share p of a step in n updates. For p =
    // 0.99 and n = 14400 it is about 0.0003.
    return 1.0f - AudioMixerRuntime::FastExp2(std::max(-127.0f, FastLog2(1.0f - p) / n));
}

// Turns times into per-sample factors for FaderProcess. The power envelope covers 99% of a step in
// 0.3 s, the absolute level keeps a tenth after 1.7 s, and the peak, once its hold of two seconds
// is over, falls by about 10 dB a second. At a rate of 48000 the hold is 96000 samples.
void SetMeterCoefficients(AudioMixerFaderRecord& record, int rate)
{
    const float r = float(rate);
    record.k1 = Coefficient(0.99f, 0.3f * r);
    record.k2 = 1.0f - Coefficient(0.9f, 1.7f * r);
    record.k3 = AudioMixerRuntime::FastExp2(-0.5f * 3.322996f / r);
    record.hold = uint32_t(2.0f * r);
}

// The built-in effects' states -------------------------------------------

struct SendState
{
    // Points into the memory's effect list, where Update writes the level this send ramps to.
    AudioMixerMemory::Effect* effect = nullptr;
    // The buffer of the receiving effect; the send does not own it.
    float* buffer = nullptr;
    size_t bufferSize = 0;
};

struct ReceiveState
{
    float* buffer = nullptr;
    size_t bufferSize = 0;
};

struct DuckState
{
    // The smoothed power of the detector signal, a square and not an amplitude.
    float envelope = 0.0f;
    float gain = 1.0f;
    float gainStep = 0.0f;
    // Same order and defaults as the table in DuckParameters: threshold, ratio, attack, release,
    // make-up, knee, sidechain mix.
    float parameters[7] = {-10.0f, 2.0f, 0.1f, 0.3f, 0.0f, 10.0f, 1.0f};
    // Frames left until the gain target is worked out again; it carries over from block to block.
    unsigned countdown = 0;
    float* sidechain = nullptr;
    size_t sidechainSize = 0;
};

template<class T>
T* StateOf(AudioEffectState* state)
{
    return state != nullptr ? static_cast<T*>(state->effectData) : nullptr;
}

// Serves both the embedded fader and the fader at the end of a group; the record's flags choose
// between gain, metering and the suspend measurement. The two measurements read the output, so
// they see the signal after the gain.
int FaderProcess(AudioEffectState* state, float* in, float* out, unsigned frames, int, int channels)
{
    auto* record = StateOf<AudioMixerFaderRecord>(state);
    const size_t n = size_t(frames) * size_t(channels);
    if (record == nullptr)
    {
        std::copy(in, in + n, out);
        return 0;
    }
    const float target = record->targetGain;
    if ((record->flags & AudioMixerFaderRecord::kFader) && std::fabs(target - 1.0f) >= 0.001f)
    {
        const float from = record->currentGain;
        // A gain change is spread over the block to avoid a click. From 1 to 0.5 in four frames
        // the gains are 0.875, 0.75, 0.625 and 0.5; the f + 1 makes the last frame land on the
        // target.
        const float step = frames > 0 ? (target - from) / float(frames) : 0.0f;
        for (unsigned f = 0; f < frames; ++f)
        {
            const float g = from + step * float(f + 1);
            for (int c = 0; c < channels; ++c)
                out[size_t(f) * channels + c] = in[size_t(f) * channels + c] * g;
        }
        record->currentGain = target;
    }
    else
        std::copy(in, in + n, out);

    if (record->flags & AudioMixerFaderRecord::kMetering)
    {
        // The meter arrays are walked for eight channels at most; further channels pass through
        // unmetered.
        const int metered = std::min(channels, 8);
        float level = 0.0f, peak = 0.0f;
        for (int c = 0; c < metered; ++c)
        {
            for (unsigned f = 0; f < frames; ++f)
            {
                const float x = out[size_t(f) * channels + c];
                // Smooths the square of the sample, so the level is a power. The tiny addend keeps
                // the value from decaying into denormals, which are slow to compute with.
                record->envelope[c] += (x * x - record->envelope[c]) * record->k1 + 1e-16f;
                const float a = std::fabs(x);
                // A new peak restarts the hold; only when the hold has run out does the peak begin
                // to fall.
                if (a > record->peak[c])
                {
                    record->peak[c] = a;
                    record->holdLeft[c] = record->hold;
                }
                else if (record->holdLeft[c] > 0)
                    --record->holdLeft[c];
                else
                    record->peak[c] *= record->k3;
                if (a < record->absolute[c])
                    record->absolute[c] *= record->k2;
                else
                    record->absolute[c] = a;
            }
            // The group's level is that of its loudest channel, not a sum.
            level = std::max(level, record->envelope[c]);
            peak = std::max(peak, record->peak[c]);
        }
        record->level = level;
        record->peakLevel = peak;
    }
    if (record->flags & AudioMixerFaderRecord::kAutoSuspend)
    {
        for (unsigned f = 0; f < frames; ++f)
        {
            float loudest = 0.0f;
            for (int c = 0; c < channels; ++c)
                loudest = std::max(loudest, std::fabs(out[size_t(f) * channels + c]));
            // Update compares this envelope with the suspend threshold. It uses k1, so a record
            // with this flag needs its meter coefficients set.
            record->suspendEnvelope += (loudest * loudest - record->suspendEnvelope) * record->k1 + 1e-16f;
        }
        // Counted in frames, and only while blocks are processed. The -1 that Update stores on
        // suspending becomes 0 with the first block after waking.
        record->suspendCountdown = std::max<int64_t>(0, record->suspendCountdown - int64_t(frames));
    }
    return 0;
}

// Passes its input on untouched and adds a scaled copy to the receiver's buffer.
int SendProcess(AudioEffectState* state, float* in, float* out, unsigned frames, int, int channels)
{
    const size_t n = size_t(frames) * size_t(channels);
    std::copy(in, in + n, out);
    auto* send = StateOf<SendState>(state);
    if (send == nullptr || send->buffer == nullptr || send->effect == nullptr)
        return 0;
    const float from = send->effect->previousLevel, to = send->effect->level;
    const size_t count = std::min(n, send->bufferSize);
    for (size_t i = 0; i < count; ++i)
    {
        // The same ramp as the fader's, counted in frames: in stereo samples 0 and 1 share frame
        // 0, and the last frame reaches t = 1.
        const float t = float(i / size_t(channels) + 1) / float(std::max(frames, 1u));
        // Added, not stored, as several sends may feed one receiver in the same block.
        send->buffer[i] += (from + (to - from) * t) * in[i];
    }
    // The next block starts its ramp where this one ended.
    send->effect->previousLevel = to;
    return 0;
}

// Mixes what the sends collected into the signal. A send that runs after its receiver within a
// block is heard one block later, since the buffer is emptied at reading and not at the block's
// start.
int ReceiveProcess(AudioEffectState* state, float* in, float* out, unsigned frames, int, int channels)
{
    const size_t n = size_t(frames) * size_t(channels);
    auto* receive = StateOf<ReceiveState>(state);
    const size_t count = receive != nullptr && receive->buffer != nullptr ? std::min(n, receive->bufferSize) : 0;
    for (size_t i = 0; i < n; ++i)
        out[i] = in[i] + (i < count ? receive->buffer[i] : 0.0f);
    // What the sends gave this block has been heard: the next block starts
    // from silence.
    if (count > 0)
        std::fill(receive->buffer, receive->buffer + count, 0.0f);
    return 0;
}

// A compressor whose detector listens to the sidechain, to the input, or to a mix of both. The
// envelope follows the power frame by frame, and every eighth frame a new gain target is derived
// from it and approached in equal steps.
int DuckProcess(AudioEffectState* state, float* in, float* out, unsigned frames, int, int channels)
{
    auto* duck = StateOf<DuckState>(state);
    const size_t n = size_t(frames) * size_t(channels);
    if (duck == nullptr)
    {
        std::copy(in, in + n, out);
        return 0;
    }
    const float rate = float(state->sampleRate != 0 ? state->sampleRate : audiokit::kDefaultRateHz);
    const float* p = duck->parameters;
    const float attackTime = float(channels) * p[2] * rate, releaseTime = float(channels) * p[3] * rate;
    // The weight that covers 99% of a step in the given number of updates; a time of 0 follows the
    // detector at once.
    const float attack = attackTime == 0.0f ? 1.0f : 1.0f - std::pow(0.01f, 1.0f / attackTime);
    const float release = releaseTime == 0.0f ? 1.0f : 1.0f - std::pow(0.01f, 1.0f / releaseTime);
    const float makeup = std::pow(10.0f, p[4] / 20.0f);
    // The inverse of the threshold as a power, so that r below is 1 exactly at the threshold: -10
    // dB gives 10.
    const float t = std::pow(10.0f, -p[0] / 10.0f);
    // The knee reaches equally far to both sides of the threshold: 10 dB gives 0.1, so it spans r
    // from 0.1 to 10.
    const float kn = std::pow(10.0f, -p[5] / 10.0f);
    const float mix = p[6];
    for (unsigned f = 0; f < frames; ++f)
    {
        float detector = 1e-11f;
        for (int c = 0; c < channels; ++c)
        {
            const size_t i = size_t(f) * channels + c;
            const float x = in[i];
            const float side = i < duck->sidechainSize && duck->sidechain ? duck->sidechain[i] : 0.0f;
            // A mix of 1 hears just the sidechain, 0 just the input. Samples past the sidechain's
            // end count as silence.
            const float v = x + (side - x) * mix;
            detector = std::max(detector, v * v);
        }
        duck->envelope += (detector - duck->envelope) * (detector > duck->envelope ? attack : release) + 1e-16f;
        // The powers and logarithms are costly, so they run once in eight frames.
        if (duck->countdown == 0)
        {
            duck->countdown = 8;
            const float r = t * duck->envelope;
            float target = makeup;
            if (r >= kn)
            {
                // Halved because r is a power and the gain an amplitude. With a ratio of 2, q is
                // -0.25; 20 dB over the threshold r is 100, and 100^-0.25 is 0.316, a cut of 10
                // dB.
                const float q = (1.0f / p[1] - 1.0f) * 0.5f;
                if (r < 1.0f / kn)
                {
                    // L is the distance in dB from the lower end of the knee. The cut grows with
                    // its square: nothing at that end, and at the upper end the same as r^q, so
                    // the curve joins both branches without a step. The max keeps a knee of 0 from
                    // dividing by zero.
                    const float L = 10.0f * std::log10(r) + p[5];
                    target = makeup * std::pow(10.0f, L * (q * 0.025f / std::max(p[5], 1.0f)) * L);
                }
                else
                    target = makeup * std::pow(r, q);
            }
            // An eighth of the way per frame, so the gain arrives just as the next target is due.
            duck->gainStep = (target - duck->gain) * 0.125f;
        }
        --duck->countdown;
        duck->gain += duck->gainStep;
        for (int c = 0; c < channels; ++c)
            out[size_t(f) * channels + c] = duck->gain * in[size_t(f) * channels + c];
    }
    // Emptied after reading, as in ReceiveProcess; otherwise the sends would pile up block upon
    // block.
    if (duck->sidechain != nullptr)
        std::fill(duck->sidechain, duck->sidechain + std::min(n, duck->sidechainSize), 0.0f);
    return 0;
}

int DuckSetParameter(AudioEffectState* state, int index, float value)
{
    auto* duck = StateOf<DuckState>(state);
    if (duck == nullptr || index < 0 || index >= 7)
        return audiokit::kErrInvalidParam;
    duck->parameters[index] = value;
    return 0;
}

int DuckGetParameter(AudioEffectState* state, int index, float* value, char*)
{
    auto* duck = StateOf<DuckState>(state);
    if (duck == nullptr || index < 0 || index >= 7)
        return audiokit::kErrInvalidParam;
    // The value is optional, and the text argument is left untouched.
    if (value)
        *value = duck->parameters[index];
    return 0;
}

AudioEffectParameterDefinition DuckParameter(const char* name, const char* unit, const char* description, float min, float max, float defaultValue,
                                             float scale, float exponent)
{
    AudioEffectParameterDefinition p{};
    // Copying one byte less than the field holds leaves the final zero of the cleared struct in
    // place.
    std::strncpy(p.name, name, sizeof(p.name) - 1);
    std::strncpy(p.unit, unit, sizeof(p.unit) - 1);
    // Only the pointer is kept, so the text must live as long as the table, as string literals do.
    p.description = description;
    p.min = min;
    p.max = max;
    p.defaultValue = defaultValue;
    p.displayScale = scale;
    p.displayExponent = exponent;
    return p;
}

AudioEffectParameterDefinition* DuckParameters()
{
    // Static because the definitions given to the kit point at it. The count of seven must match
    // numParameters in Create and the array in DuckState.
    static AudioEffectParameterDefinition s_Parameters[7] = {
        DuckParameter("Threshold", "dB", "Sidechain threshold above which ducking is applied", -80.0f, 0.0f, -10.0f, 1.0f, 1.0f),
        DuckParameter("Ratio", "%", "Ducking ratio", 0.2f, 10.0f, 2.0f, 1.0f, 1.0f),
        DuckParameter("Attack Time", "s", "Attack time for sidechain level detector", 0.0f, 10.0f, 0.1f, 1.0f, 3.0f),
        DuckParameter("Release Time", "s", "Release time for sidechain level detector", 0.0f, 10.0f, 0.3f, 1.0f, 3.0f),
        DuckParameter("Make-up Gain", "dB", "Make-up gain", -80.0f, 40.0f, 0.0f, 1.0f, 1.0f),
        DuckParameter("Knee", "dB", "Sharpness of compression curve knee", 0.0f, 50.0f, 10.0f, 1.0f, 1.0f),
        DuckParameter("Sidechain Mix", "%",
                      "Sidechain/source mix. If set to 100% the compressor detects level entirely from sidechain signal.", 0.0f, 1.0f, 1.0f,
                      100.0f, 1.0f),
    };
    return s_Parameters;
}

AudioEffectDefinition Definition(const char* name, AudioEffectProcessCallback process)
{
    AudioEffectDefinition d{};
    d.structSize = sizeof(AudioEffectDefinition);
    d.parameterStructSize = sizeof(AudioEffectParameterDefinition);
    std::strncpy(d.name, name, sizeof(d.name) - 1);
    d.process = process;
    return d;
}

// A unit of a built-in definition with its state; the handle is kept to
// release with the unit.
audiokit::DSP* MakeBuiltin(audiokit::System* system, const AudioEffectDefinition& definition, void* state, float* sidechain,
                           EffectPluginHandle*& handle)
{
    // The state stays the caller's. If no unit comes out, the handle is given back and cleared, so
    // Release has nothing left to let go a second time.
    handle = EffectPluginHandle::Create(definition);
    audiokit::DSP* dsp = handle->CreateDSP(system, state, sidechain, nullptr, nullptr);
    if (dsp == nullptr)
    {
        handle->Release();
        handle = nullptr;
    }
    return dsp;
}

// The state is kept as a void pointer, so the type number must choose the struct it was allocated
// as. Embedded faders use a record inside the memory and keep no state here; deleting null for a
// failed effect does nothing.
void FreeEffectState(int type, void* state)
{
    if (type == -5)
        delete static_cast<DuckState*>(state);
    else if (type == -4)
        delete static_cast<ReceiveState*>(state);
    else if (type == -3)
        delete static_cast<SendState*>(state);
}

bool AnyChannelPlays(audiokit::ChannelGroup* group)
{
    bool playing = false;
    // A query that fails counts as not playing.
    return group != nullptr && group->isPlaying(&playing) == audiokit::kOk && playing;
}
}

namespace AudioMixerRuntime
{
float FastExp2(float x)
{
    const float whole = std::floor(x);
    const int i = std::max(-127, int(whole));
    const float f = x - whole;
    // The fraction is handled by a polynomial that runs from 1 at 0 to 2 at 1, the whole part by
    // the exponent. For 1.5 that is 1.4206 doubled, about 2.84 where the exact value is 2.83.
    return std::ldexp(1.0f + 0.6822701f * f + 0.31772992f * f * f, i);
}

float DecibelToGain(float dB)
{
    // Exactly 0 and not merely small: ApplyEffectBypass tests for a level equal to 0.
    if (dB <= -80.0f)
        return 0.0f;
    // The factor turns dB of amplitude into a power of two: -20 dB becomes 2^-3.32, about 0.1.
    return FastExp2(dB * 0.05f * 3.321928f);
}

// Returns null only when the system is null or a channel group cannot be made; a failing effect is
// logged and left out. The order matters: groups, all send buffers, effects, closing faders, dry
// paths, and last the first parameter values. The caller owns the result and gives it back through
// Release.
AudioMixerMemory* Create(const AudioMixerConstant& constant, audiokit::System* system, int startSnapshot, bool autoSuspend)
{
    if (system == nullptr)
        return nullptr;
    auto* memory = new AudioMixerMemory();
    const int snapshots = int(constant.snapshots.size());
    // An index out of range is held to the nearest snapshot: 5 of 3 snapshots becomes 2.
    startSnapshot = snapshots > 0 ? std::clamp(startSnapshot, 0, snapshots - 1) : 0;
    const size_t groupCount = constant.groups.size(), effectCount = constant.effects.size(), parameters = constant.defaults.size();
    // Sized once and for all here. Units get pointers to single faders, meters and effects as
    // their state, so resizing one of these lists later would leave the callbacks with dangling
    // pointers.
    memory->groups.assign(groupCount, nullptr);
    memory->faders.assign(groupCount, AudioMixerFaderRecord());
    memory->meters.assign(groupCount, AudioMixerFaderRecord());
    memory->vuFaders.assign(groupCount, nullptr);
    memory->vuDefinitions.assign(groupCount, nullptr);
    memory->effects.assign(effectCount, AudioMixerMemory::Effect());
    memory->groupMuted.assign(groupCount, 0);

    // The muted group serves two ends: it holds the master until ReparentMaster moves it under a
    // real output, and it takes what is routed to silenced groups.
    if (VZ_MIXER_CALL(system->createChannelGroup("MuteGroup", &memory->muteGroup)) != audiokit::kOk || memory->muteGroup == nullptr)
    {
        delete memory;
        return nullptr;
    }
    VZ_MIXER_CALL(memory->muteGroup->setMute(true));
    int format = 0, inputs = 0, resampler = 0;
    VZ_MIXER_CALL(system->getSoftwareFormat(&memory->outputRate, &format, &memory->outputChannels, &inputs, &resampler, nullptr));
    int blocks = 0;
    VZ_MIXER_CALL(system->getDSPBufferSize(&memory->blockLength, &blocks));

    for (size_t i = 0; i < groupCount; ++i)
    {
        const AudioMixerConstant::Group& group = constant.groups[i];
        VZ_MIXER_CALL(system->createChannelGroup(group.name.c_str(), &memory->groups[i]));
        if (memory->groups[i] == nullptr)
        {
            // The groups made so far are released with the memory; the effects are still empty at
            // this point.
            Release(memory, constant, system);
            return nullptr;
        }
        // Each group begins with its gain in the closing fader; an embedded fader among its
        // effects takes the gain over further down.
        memory->meters[i].flags |= AudioMixerFaderRecord::kFader;
        if (i == 0)
        {
            memory->meters[i].flags |= AudioMixerFaderRecord::kMetering;
            SetMeterCoefficients(memory->meters[i], memory->outputRate);
        }
        // A parent must already have been made, so its index has to be lower. Group 2 with parent
        // 3 ends up under the muted group and is silent.
        audiokit::ChannelGroup* parent =
            i == 0 || group.parent < 0 || size_t(group.parent) >= i ? memory->muteGroup : memory->groups[size_t(group.parent)];
        VZ_MIXER_CALL(parent->addGroup(memory->groups[i]));
    }

    // Send buffers for the effects that read one.
    const size_t bufferSize = size_t(memory->blockLength) * size_t(std::max(memory->outputChannels, 1));
    int pluginEffectCount = 0;
    EffectPluginHandle** plugins = nullptr;
    if (AudioManager* manager = GetAudioManagerPtr())
        plugins = manager->GetAudioPluginEffects(pluginEffectCount);
    auto findPlugin = [&](const std::string& name) -> EffectPluginHandle* {
        for (int k = 0; k < pluginEffectCount; ++k)
            if (plugins[k] != nullptr && name == plugins[k]->GetDefinition().name)
                return plugins[k];
        return nullptr;
    };
    // The buffers are counted first and then taken from one allocation. Pointers into it are
    // handed out only when its size is final, and before any unit is made, so a send may target an
    // effect further down the list.
    std::vector<int> bufferOf(effectCount, -1);
    int buffers = 0;
    for (size_t e = 0; e < effectCount; ++e)
    {
        const AudioMixerConstant::Effect& effect = constant.effects[e];
        bool needs = effect.type == -5 || effect.type == -4;
        // Types from 1000 up are indices into the plugin names: 1002 is the third name.
        if (effect.type >= 1000 && size_t(effect.type - 1000) < constant.pluginNames.size())
            if (EffectPluginHandle* plugin = findPlugin(constant.pluginNames[size_t(effect.type - 1000)]))
                needs = (plugin->GetDefinition().flags & kAudioEffectIsSideChainTarget) != 0;
        if (needs)
            bufferOf[e] = buffers++;
    }
    memory->sendBuffers.assign(bufferSize * size_t(buffers), 0.0f);
    for (size_t e = 0; e < effectCount; ++e)
        if (bufferOf[e] >= 0)
            memory->effects[e].buffer = memory->sendBuffers.data() + bufferSize * size_t(bufferOf[e]);

    for (size_t e = 0; e < effectCount; ++e)
    {
        const AudioMixerConstant::Effect& effect = constant.effects[e];
        AudioMixerMemory::Effect& runtime = memory->effects[e];
        // An effect without a valid group gets no unit; the null unit makes the later loops pass
        // over it.
        if (effect.group < 0 || size_t(effect.group) >= groupCount)
            continue;
        bool skipped = false;
        switch (effect.type)
        {
            case -5:
            {
                auto* state = new DuckState();
                state->sidechain = runtime.buffer;
                state->sidechainSize = runtime.buffer ? bufferSize : 0;
                AudioEffectDefinition d = Definition("Duck Volume", &DuckProcess);
                d.numParameters = 7;
                d.parameters = DuckParameters();
                d.setFloatParameter = &DuckSetParameter;
                d.getFloatParameter = &DuckGetParameter;
                // Stored before the unit is made, so that the failure branch after the switch can
                // free it.
                runtime.state = state;
                runtime.dsp = MakeBuiltin(system, d, state, runtime.buffer, runtime.definition);
                break;
            }
            case -4:
            {
                auto* state = new ReceiveState{runtime.buffer, runtime.buffer ? bufferSize : 0};
                runtime.state = state;
                runtime.dsp = MakeBuiltin(system, Definition("Receive", &ReceiveProcess), state, nullptr, runtime.definition);
                break;
            }
            case -3:
            {
                const int target = effect.sendTarget;
                if (target < 0 || size_t(target) >= effectCount || memory->effects[size_t(target)].buffer == nullptr)
                {
                    skipped = true; // a send to nothing that listens
                    break;
                }
                auto* state = new SendState{&runtime, memory->effects[size_t(target)].buffer, bufferSize};
                runtime.buffer = state->buffer;
                runtime.state = state;
                runtime.dsp = MakeBuiltin(system, Definition("Send", &SendProcess), state, nullptr, runtime.definition);
                break;
            }
            case -2:
            {
                AudioMixerFaderRecord& fader = memory->faders[size_t(effect.group)];
                SetMeterCoefficients(fader, memory->outputRate);
                fader.flags |= AudioMixerFaderRecord::kFader;
                // The embedded fader now applies the group's gain. Were the flag left on the
                // closing fader, the gain would be applied twice.
                memory->meters[size_t(effect.group)].flags &= ~AudioMixerFaderRecord::kFader;
                runtime.dsp = MakeBuiltin(system, Definition("EmbeddedFader", &FaderProcess), &fader, nullptr, runtime.definition);
                break;
            }
            default:
                if (effect.type < 1000)
                {
                    // Negative types without a case of their own become the kit's plain mixer
                    // unit.
                    const int kitType = effect.type < 0 ? audiokit::kDSPTypeMixer : effect.type;
                    if (VZ_MIXER_CALL(system->createDSPByType(kitType, &runtime.dsp)) != audiokit::kOk || runtime.dsp == nullptr)
                    {
                        runtime.dsp = nullptr;
                        ErrorString("Could not initialise internal audio effect");
                    }
                }
                else
                {
                    const size_t k = size_t(effect.type - 1000);
                    const std::string name = k < constant.pluginNames.size() ? constant.pluginNames[k] : std::string();
                    EffectPluginHandle* plugin = findPlugin(name);
                    if (plugin != nullptr)
                        runtime.dsp = plugin->CreateDSP(system, nullptr, runtime.buffer, nullptr, nullptr);
                    if (runtime.dsp == nullptr)
                        ErrorString(FormatString("Audio effect %s could not be found. Check that the project contains the correct native audio plugin "
                                                 "libraries and that the importer settings are set up correctly.",
                                                 name.c_str()));
                }
                break;
        }
        if (skipped)
            continue;
        if (runtime.dsp == nullptr)
        {
            FreeEffectState(effect.type, runtime.state);
            runtime.state = nullptr;
            ErrorString(FormatString("AudioMixer: Instantiation of DSP effect of type %d failed. The target platform does not seem to support it.\n",
                                     effect.type));
            continue;
        }
        // Units enter the chain bypassed and are switched on near the end, when every unit and
        // connection is in place.
        VZ_MIXER_CALL(runtime.dsp->setBypass(true));
        VZ_MIXER_CALL(memory->groups[size_t(effect.group)]->addDSP(runtime.dsp, nullptr));
    }

    for (size_t i = 0; i < groupCount; ++i)
    {
        // A group whose gain sits in an embedded fader needs no closing one, save the master,
        // which still meters.
        if ((memory->meters[i].flags & (AudioMixerFaderRecord::kFader | AudioMixerFaderRecord::kMetering)) == 0)
            continue;
        audiokit::DSP* vu = MakeBuiltin(system, Definition("VUFader", &FaderProcess), &memory->meters[i], nullptr, memory->vuDefinitions[i]);
        if (vu == nullptr)
            continue;
        memory->vuFaders[i] = vu;
        VZ_MIXER_CALL(vu->setBypass(true));
        VZ_MIXER_CALL(memory->groups[i]->addDSP(vu, nullptr));
    }

    // Effects with a wet level get a dry path around them.
    for (size_t e = 0; e < effectCount; ++e)
    {
        const AudioMixerConstant::Effect& effect = constant.effects[e];
        AudioMixerMemory::Effect& runtime = memory->effects[e];
        runtime.level = runtime.dsp != nullptr ? 1.0f : 0.0f;
        runtime.previousLevel = runtime.level;
        // Effects from -3 down use no such path; a send, for one, scales by its level inside its
        // own callback.
        if (effect.type <= -3 || runtime.dsp == nullptr || effect.wetParameter < 0)
            continue;
        audiokit::DSP* output = nullptr;
        audiokit::DSP* input = nullptr;
        // The neighbours are looked up only now, because a unit added later would change them. The
        // unit's own output connection carries the wet part; the new one from its input straight
        // to its output carries the dry part.
        VZ_MIXER_CALL(runtime.dsp->getOutput(0, &output, &runtime.wet));
        VZ_MIXER_CALL(runtime.dsp->getInput(0, &input, nullptr));
        if (output != nullptr && input != nullptr)
            VZ_MIXER_CALL(output->addInput(input, &runtime.dry));
    }

    memory->progress = 1.0f;
    memory->transitionTime = 0.0f;
    memory->targetSnapshot = startSnapshot;
    memory->start = constant.defaults;
    memory->current = constant.defaults;
    // Marks each value as never passed on, so the first update sends all of them to the kit.
    memory->previous.assign(parameters, kUnset);
    memory->blendTargets.assign(parameters, 0.0f);
    memory->changed.assign(parameters, 0);
    memory->exposedOverrides.assign(constant.exposed.size(), kUnset);
    for (AudioMixerMemory::Effect& runtime : memory->effects)
        if (runtime.dsp)
            VZ_MIXER_CALL(runtime.dsp->setBypass(false));
    for (audiokit::DSP* vu : memory->vuFaders)
        if (vu)
            VZ_MIXER_CALL(vu->setBypass(false));
    // Group 0 had its meter coefficients set in the group loop, and the suspend envelope relies on
    // them.
    if (autoSuspend && groupCount > 0)
        memory->meters[0].flags |= AudioMixerFaderRecord::kAutoSuspend;
    // With a transition time of 0 even a zero delta lands on the start snapshot at once. The very
    // high threshold lets an idle mixer with auto-suspend go to sleep right away, provided its
    // countdown stands at 0.
    Update(constant, *memory, system, 0.0f, 10000.0f);
    return memory;
}

namespace
{
float ParameterAt(const std::vector<float>& values, int index)
{
    return index >= 0 && size_t(index) < values.size() ? values[size_t(index)] : 0.0f;
}

bool Changed(const AudioMixerMemory& memory, int index)
{
    // An index outside the list, such as -1 for no parameter, is never changed, so callers need no
    // check of their own.
    return index >= 0 && size_t(index) < memory.changed.size() && memory.changed[size_t(index)] != 0;
}

float Transition(int type, float start, float target, float p)
{
    const float d = target - start;
    // From 0 to 10 at p = 0.25, type 0 gives 2.5, type 1 gives 1.5625, type 2 gives 0.625 and type
    // 3 gives 5. Type 4 is already at 10, as it jumps at the start; type 5 is still at 0, as it
    // jumps at the end.
    switch (type)
    {
        case 0: return start + p * d;
        case 1:
        {
            const float s = std::clamp(p, 0.0f, 1.0f);
            return start + (3.0f * s * s - 2.0f * s * s * s) * d;
        }
        case 2: return start + p * p * d;
        case 3: return start + std::sqrt(p) * d;
        case 4: return p > 0.000000001f ? target : start;
        case 5: return p >= 1.0f ? target : start;
        default: return 0.0f;
    }
}

void ApplyEffectBypass(const AudioMixerConstant& constant, AudioMixerMemory& memory, size_t e)
{
    const AudioMixerConstant::Effect& effect = constant.effects[e];
    AudioMixerMemory::Effect& runtime = memory.effects[e];
    if (runtime.dsp == nullptr)
        return;
    const bool groupBypasses = effect.group >= 0 && size_t(effect.group) < constant.groups.size() && constant.groups[size_t(effect.group)].bypassEffects;
    // Kit and plugin units are bypassed at level 0, by their group or by their own flag. A send is
    // bypassed at level 0 only, and the other built-in effects never, so a fader or receiver keeps
    // working in a group that bypasses its effects.
    const bool bypass =
        (effect.type >= 0 || (runtime.level == 0.0f && effect.type == -3)) && (runtime.level == 0.0f || groupBypasses || effect.bypass != 0);
    bool now = false;
    VZ_MIXER_CALL(runtime.dsp->getBypass(&now));
    // The kit is asked first so that an unchanged state is not set again.
    if (now != bypass)
        VZ_MIXER_CALL(runtime.dsp->setBypass(bypass));
}
}

// One step of the mixer: advance the transition, work out the current values, mark the changed
// ones, pass them to groups and effects, then settle whether the master sleeps. Later steps read
// what earlier ones wrote, so the order has to stay.
void Update(const AudioMixerConstant& constant, AudioMixerMemory& memory, audiokit::System* system, float deltaTime, float suspendThresholdPower)
{
    // A transition of 2 s gains 0.25 from a delta of 0.5 s. A time of 0 or less is finished at
    // once, which also avoids the division.
    memory.progress = memory.transitionTime <= 0.0f ? 1.0f : std::min(1.0f, memory.progress + deltaTime / memory.transitionTime);
    const float p = memory.progress;
    const size_t parameters = memory.current.size();
    // A blend runs linearly to its own targets and does not look at the snapshots or their
    // transition types.
    if (memory.blend)
    {
        for (size_t i = 0; i < parameters; ++i)
        {
            const float start = memory.start[i], target = memory.blendTargets[i];
            memory.current[i] = start == target ? target : start + p * (target - start);
        }
    }
    else if (!constant.snapshots.empty())
    {
        const AudioMixerConstant::Snapshot& snapshot = constant.snapshots[size_t(memory.targetSnapshot)];
        for (size_t i = 0; i < parameters; ++i)
        {
            const float start = memory.start[i];
            // A snapshot with too few values leaves the remaining parameters where they started.
            const float target = i < snapshot.values.size() ? snapshot.values[i] : start;
            if (start == target)
            {
                memory.current[i] = target;
                continue;
            }
            int type = snapshot.transitionType;
            // Each pair is a parameter index and its transition type; with duplicates the last one
            // wins.
            for (const std::pair<int, int>& o : snapshot.overrides)
                if (o.first == int(i))
                    type = o.second;
            memory.current[i] = Transition(type, start, target, p);
        }
    }
    for (size_t x = 0; x < constant.exposed.size() && x < memory.exposedOverrides.size(); ++x)
    {
        const int index = constant.exposed[x];
        // Laid over the blended value at each update, so an override holds through snapshot
        // changes until it is set back to kUnset.
        if (memory.exposedOverrides[x] != kUnset && index >= 0 && size_t(index) < parameters)
            memory.current[size_t(index)] = memory.exposedOverrides[x];
    }
    // Compared with what was last passed on, not with the start of the transition.
    for (size_t i = 0; i < parameters; ++i)
        memory.changed[i] = memory.current[i] != memory.previous[i];
    int format = 0, outputChannels = 0, inputs = 0, resampler = 0;
    // The rate is refreshed, but the channel count goes to a local: the send buffers were sized
    // with the one stored at creation.
    if (system != nullptr)
        VZ_MIXER_CALL(system->getSoftwareFormat(&memory.outputRate, &format, &outputChannels, &inputs, &resampler, nullptr));

    for (size_t g = 0; g < constant.groups.size() && g < memory.groups.size(); ++g)
    {
        const AudioMixerConstant::Group& group = constant.groups[g];
        if (Changed(memory, group.volumeParameter))
        {
            const float gain = DecibelToGain(ParameterAt(memory.current, group.volumeParameter));
            // Only the record that carries the gain gets the new target; its unit ramps to it
            // during the next block.
            if (memory.meters[g].flags & AudioMixerFaderRecord::kFader)
                memory.meters[g].targetGain = gain;
            if (memory.faders[g].flags & AudioMixerFaderRecord::kFader)
                memory.faders[g].targetGain = gain;
            // FaderProcess applies the gain, not the group's own volume, so the group is told of
            // it separately.
            VZ_MIXER_CALL(memory.groups[g]->setAudibilityFactor(gain));
        }
        if (Changed(memory, group.pitchParameter))
            VZ_MIXER_CALL(memory.groups[g]->setPitch(ParameterAt(memory.current, group.pitchParameter)));
    }

    for (size_t e = 0; e < constant.effects.size(); ++e)
    {
        const AudioMixerConstant::Effect& effect = constant.effects[e];
        AudioMixerMemory::Effect& runtime = memory.effects[e];
        if (runtime.dsp == nullptr)
            continue;
        if (Changed(memory, effect.wetParameter))
        {
            // A level of 0.25 gives a wet mix of 0.25 and a dry mix of 0.75, before the dry scale.
            runtime.level = DecibelToGain(ParameterAt(memory.current, effect.wetParameter));
            if (runtime.wet)
                VZ_MIXER_CALL(runtime.wet->setMix(runtime.level));
            if (runtime.dry)
            {
                // The named effect's own level scales the dry path, as the
                // linear factor it is.
                float e2 = 1.0f;
                if (effect.dryScaleEffect >= 0 && size_t(effect.dryScaleEffect) < memory.effects.size() &&
                    memory.effects[size_t(effect.dryScaleEffect)].dry != nullptr)
                    e2 = memory.effects[size_t(effect.dryScaleEffect)].level;
                VZ_MIXER_CALL(runtime.dry->setMix((1.0f - runtime.level) * e2));
            }
            // Bypass depends on the level, so it is looked at again whenever the level changes.
            ApplyEffectBypass(constant, memory, e);
        }
        for (size_t l = 0; l < effect.parameters.size(); ++l)
            if (Changed(memory, effect.parameters[l]))
                runtime.dsp->setParameter(int(l), ParameterAt(memory.current, effect.parameters[l]));
    }
    memory.previous = memory.current;

    if (memory.groups.empty() || memory.groups[0] == nullptr)
        return;
    // A playing channel keeps the mixer awake and renews the countdown at each update.
    if (AnyChannelPlays(memory.groups[0]))
        SetSuspended(memory, false);
    else
    {
        AudioMixerFaderRecord& master = memory.meters[0];
        // With nothing playing, the output must also be quiet and the countdown used up, so that
        // an effect's tail can ring out first.
        if ((master.flags & AudioMixerFaderRecord::kAutoSuspend) && master.suspendEnvelope < suspendThresholdPower && master.suspendCountdown == 0)
        {
            // Marks the mixer as asleep; since the test above wants exactly 0, it is not suspended
            // anew at each update.
            master.suspendCountdown = -1;
            SetSuspended(memory, true);
        }
    }
}

void SetSuspended(AudioMixerMemory& memory, bool suspend)
{
    if (memory.groups.empty() || memory.groups[0] == nullptr)
        return;
    // Switching the head unit of the master stops or starts the processing of the whole tree below
    // it.
    audiokit::DSP* head = nullptr;
    if (VZ_MIXER_CALL(memory.groups[0]->getDSPHead(&head)) != audiokit::kOk || head == nullptr)
        return;
    bool active = false;
    head->getActive(&active);
    // As many frames as the rate, so one second. This applies only to a mixer that was already
    // active: the call that wakes it leaves the countdown alone, and the next one fills it.
    if (!suspend && active)
        memory.meters[0].suspendCountdown = memory.outputRate;
    VZ_MIXER_CALL(head->setActive(!suspend));
}

// Also takes a half-built memory from Create. The constant must be the one used there, since its
// effect types tell how each state is freed. A null system only skips the closing update.
void Release(AudioMixerMemory* memory, const AudioMixerConstant& constant, audiokit::System* system)
{
    if (memory == nullptr)
        return;
    for (size_t e = 0; e < memory->effects.size(); ++e)
    {
        AudioMixerMemory::Effect& runtime = memory->effects[e];
        // Unit, then definition, then state: the callback reads the state for as long as the unit
        // exists.
        if (runtime.dsp)
            VZ_MIXER_CALL(runtime.dsp->release());
        if (runtime.definition)
            runtime.definition->Release();
        if (e < constant.effects.size())
            FreeEffectState(constant.effects[e].type, runtime.state);
    }
    for (size_t g = 0; g < memory->vuFaders.size(); ++g)
    {
        if (memory->vuFaders[g])
            VZ_MIXER_CALL(memory->vuFaders[g]->release());
        if (memory->vuDefinitions[g])
            memory->vuDefinitions[g]->Release();
    }
    for (audiokit::ChannelGroup* group : memory->groups)
        if (group)
            VZ_MIXER_CALL(group->release());
    if (memory->muteGroup)
        VZ_MIXER_CALL(memory->muteGroup->release());
    // The kit gets one update after the releases and before the records and send buffers that the
    // units used are freed.
    if (system)
        VZ_MIXER_CALL(system->update());
    delete memory;
}

int FindGroupIndex(const AudioMixerConstant& constant, const uint32_t id[4])
{
    // Compares all four words of the id; the first match wins, and -1 means no group has it.
    for (size_t i = 0; i < constant.groups.size(); ++i)
        if (std::memcmp(constant.groups[i].id, id, sizeof(constant.groups[i].id)) == 0)
            return int(i);
    return -1;
}

audiokit::ChannelGroup* GetGroupChannelGroup(const AudioMixerConstant& constant, AudioMixerMemory& memory, const uint32_t id[4])
{
    const int index = FindGroupIndex(constant, id);
    if (index < 0 || size_t(index) >= memory.groups.size())
        return nullptr;
    // A silenced group answers with the muted group. Callers that fetched the group earlier must
    // ask again after a change.
    return memory.groupMuted[size_t(index)] ? memory.muteGroup : memory.groups[size_t(index)];
}

void ReparentMaster(AudioMixerMemory& memory, audiokit::ChannelGroup* output)
{
    // A null output leaves the master where it is, which after Create is the muted group.
    if (output != nullptr && !memory.groups.empty() && memory.groups[0] != nullptr)
        VZ_MIXER_CALL(output->addGroup(memory.groups[0]));
}

// Only records the state: nothing goes quiet until the sources are routed again through
// GetGroupChannelGroup. Child groups are not touched, so the caller must set each one.
void SetGroupMuted(const AudioMixerConstant& constant, AudioMixerMemory& memory, int group, bool muted)
{
    if (group < 0 || size_t(group) >= memory.groupMuted.size())
        return;
    memory.groupMuted[size_t(group)] = muted ? 1 : 0;
    for (size_t e = 0; e < constant.effects.size(); ++e)
    {
        // Only kit and plugin effects carry the flag; built-in ones have negative types.
        if (constant.effects[e].group != group || constant.effects[e].type < 0)
            continue;
        uint32_t& flags = memory.effects[e].stateFlags;
        flags = muted ? (flags | (1u << 2)) : (flags & ~(1u << 2));
    }
}

void ApplyBypass(const AudioMixerConstant& constant, AudioMixerMemory& memory)
{
    // Needed after a bypass flag in the constant changes, as Update looks at bypass only when a
    // wet level does.
    for (size_t e = 0; e < constant.effects.size(); ++e)
        ApplyEffectBypass(constant, memory, e);
}

void TransitionToSnapshot(const AudioMixerConstant& constant, AudioMixerMemory& memory, int snapshot, float seconds)
{
    if (snapshot < 0 || size_t(snapshot) >= constant.snapshots.size())
        return;
    // Starts from the values as they are now, so breaking into a running transition causes no
    // jump. Nothing moves until the next Update; with 0 seconds that one reaches the target.
    memory.start = memory.current;
    memory.targetSnapshot = snapshot;
    memory.blend = false;
    memory.progress = 0.0f;
    memory.transitionTime = seconds;
}

void SetExposedParameter(AudioMixerMemory& memory, int exposedIndex, float value)
{
    // Takes effect at the next Update. Passing kUnset hands the parameter back to the snapshots;
    // an unknown index is ignored.
    if (exposedIndex >= 0 && size_t(exposedIndex) < memory.exposedOverrides.size())
        memory.exposedOverrides[size_t(exposedIndex)] = value;
}
}
