/*
 * Ties a mixer's constant to a runtime that is built on first use and can be released and built
 * again. Most public calls pass through ReadyRuntime, which makes the runtime when needed, and
 * then hand the work to the AudioMixerRuntime functions. Mute, solo and output changes end in
 * Reroute, because a group's flag only takes effect once the sources and mixers feeding it ask for
 * their channel group again. Sinks are kept apart from the runtime: they may be added before it
 * exists and get their units in UpdateSinks.
 */
#include "Modules/Audio/mixer/AudioMixer.h"

#include <algorithm>
#include <cstring>

#include "Modules/Audio/AudioEffectPlugin.h"
#include "Modules/Audio/AudioKitErrors.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioPluginInterface.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
const char* const kMixerFile = "./Modules/Audio/mixer/AudioMixer";

// Stricter than AudioOn: the FMOD system must exist too, since units and groups are made from it.
AudioManager* RunningAudio()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && !manager->IsAudioDisabled() && manager->GetFMODSystem() != nullptr ? manager : nullptr;
}

void ReportNotInitialized() { ErrorString("Mixer is not initialized"); }

// The manager when audio runs; null otherwise.
AudioManager* AudioOn()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && !manager->IsAudioDisabled() ? manager : nullptr;
}
}

AudioManager* AudioMixer::ReadyRuntime()
{
    AudioManager* manager = AudioOn();
    if (manager == nullptr)
        return nullptr;
    // Disabled audio is passed over silently above; a runtime that cannot be made while audio is
    // on is logged, at each call, as the next one tries again.
    if (!EnsureRuntime())
    {
        ReportNotInitialized();
        return nullptr;
    }
    return manager;
}

AudioMixer::AudioMixer(std::string name, AudioMixerConstant constant) : m_Name(std::move(name)), m_Constant(std::move(constant)) {}

AudioMixer::~AudioMixer()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->UnregisterMixer(this);
    ReleaseRuntime();
}

float AudioMixer::SuspendLevel(bool enabled, float thresholdDB)
{
    // Decibels become a power, matching the squared envelope it is compared with: -80 dB gives
    // about 2^-26.6, or 1e-8. Disabled gives 0, which an envelope of squares cannot fall below, so
    // nothing is suspended.
    return enabled ? AudioMixerRuntime::FastExp2(std::max(-127.0f, 0.3322996f * thresholdDB)) : 0.0f;
}

bool AudioMixer::EnsureRuntime()
{
    AudioManager* manager = RunningAudio();
    if (manager == nullptr)
        return false;
    if (m_Runtime != nullptr)
        return true;
    // Must be stored before the calls below: UpdateMuteSolo reroutes, which comes back to
    // EnsureRuntime and has to find the runtime there.
    m_Runtime = AudioMixerRuntime::Create(m_Constant, manager->GetFMODSystem(), m_StartSnapshot, m_EnableSuspend);
    if (m_Runtime == nullptr)
        return false;
    UpdateSinks();
    UpdateMuteSolo();
    // Create leaves its units running, and its first update looks at bypass only where a wet level
    // changed, so the constant's bypass flags are applied here.
    AudioMixerRuntime::ApplyBypass(m_Constant, *m_Runtime);
    return true;
}

void AudioMixer::UpdateRuntime(float deltaTime)
{
    AudioManager* manager = ReadyRuntime();
    if (manager == nullptr)
        return;
    AudioMixerRuntime::Update(m_Constant, *m_Runtime, manager->GetFMODSystem(), deltaTime, SuspendLevel(m_EnableSuspend, m_SuspendThreshold));
}

audiokit::ChannelGroup* AudioMixer::GetGroupChannelGroup(const uint32_t id[4])
{
    if (ReadyRuntime() == nullptr)
        return nullptr;
    return AudioMixerRuntime::GetGroupChannelGroup(m_Constant, *m_Runtime, id);
}

void AudioMixer::WakeChain()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled())
        return;
    // A chain of outputs never loops back in a valid set of mixers; the
    // count bounds a broken one.
    AudioMixer* mixer = this;
    for (int hops = 0; mixer != nullptr && hops < 64; ++hops)
    {
        // The walk ends at the first mixer without a runtime; those already passed stay awake.
        if (!mixer->EnsureRuntime())
        {
            ReportNotInitialized();
            return;
        }
        AudioMixerRuntime::SetSuspended(*mixer->m_Runtime, false);
        mixer = mixer->m_OutputMixer;
    }
}

void AudioMixer::UpdateMuteSolo()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled() || m_Runtime == nullptr)
        return;
    const std::vector<AudioMixerConstant::Group>& groups = m_Constant.groups;
    // One solo anywhere makes the mute flags count for nothing. With master 0 and children 1
    // (solo) and 2, groups 0 and 2 are silenced and 1 is heard: silencing the master only turns
    // away its direct sources, while group 1 still plays through it.
    const bool soloActive = std::any_of(groups.begin(), groups.end(), [](const AudioMixerConstant::Group& g) { return g.solo != 0; });
    for (size_t j = 0; j < groups.size(); ++j)
    {
        // j or one of its ancestors carries the flag that decides.
        bool marked = false;
        int at = int(j);
        // The step count ends the climb even if the parent indices form a loop.
        for (size_t steps = 0; at >= 0 && size_t(at) < groups.size() && steps <= groups.size(); ++steps)
        {
            const AudioMixerConstant::Group& g = groups[size_t(at)];
            if (soloActive ? g.solo != 0 : g.mute != 0)
            {
                marked = true;
                break;
            }
            at = g.parent;
        }
        const bool silenced = soloActive ? !marked : marked;
        AudioMixerRuntime::SetGroupMuted(m_Constant, *m_Runtime, int(j), silenced);
    }
    // Sources and mixers routed into a group that changed look again.
    if (m_OutputMixer != nullptr)
        m_OutputMixer->Reroute();
    Reroute();
}

void AudioMixer::ApplyOutputRouting()
{
    AudioManager* manager = ReadyRuntime();
    if (manager == nullptr)
        return;
    audiokit::ChannelGroup* output = manager->GetChannelGroup_FX_UseVolume();
    if (m_OutputMixer != nullptr)
    {
        const std::vector<AudioMixerConstant::Group>& groups = m_OutputMixer->m_Constant.groups;
        // This may build the output mixer's runtime. If that group is silenced the answer is its
        // mute group, so this whole mixer goes quiet with it.
        audiokit::ChannelGroup* group = m_OutputGroup >= 0 && size_t(m_OutputGroup) < groups.size()
                                            ? m_OutputMixer->GetGroupChannelGroup(groups[size_t(m_OutputGroup)].id)
                                            : nullptr;
        if (group != nullptr)
            output = group;
        else
            ErrorString(FormatString("Invalid AudioMixerGroup output for mixer: %s, routing directly to device output.", m_Name.c_str()));
    }
    AudioMixerRuntime::ReparentMaster(*m_Runtime, output);
}

void AudioMixer::Reroute()
{
    AudioManager* manager = ReadyRuntime();
    if (manager == nullptr)
        return;
    ApplyOutputRouting();
    manager->RerouteMixerOutputs(this);
}

int AudioMixer::SinkProcess(AudioEffectState* state, float* in, float* out, unsigned frames, int, int channels)
{
    const size_t n = size_t(frames) * size_t(channels);
    auto* sink = state != nullptr ? static_cast<AudioMixerSink*>(state->effectData) : nullptr;
    if (sink != nullptr && sink->buffer != nullptr && sink->written < sink->capacity)
    {
        // Capacity and written count floats, not frames: with 1000 and 900, a block of 1024
        // samples stores 100 and drops the rest. Storing comes before the mute below, so a muted
        // sink still records.
        const size_t count = std::min<size_t>(n, sink->capacity - sink->written);
        std::memcpy(sink->buffer + sink->written, in, count * sizeof(float));
        sink->written += uint32_t(count);
    }
    if (sink != nullptr && sink->muteOutput)
        std::fill(out, out + n, 0.0f);
    else
        std::copy(in, in + n, out);
    return 0;
}

AudioMixerSink& AudioMixer::AddSink(int group, const void* owner, float* buffer, uint32_t capacity)
{
    // Each sink has its own allocation, because its address becomes the unit's state and must hold
    // when the list grows. The buffer stays the caller's and must outlive the unit.
    auto sink = std::make_unique<AudioMixerSink>();
    sink->group = group;
    sink->owner = owner;
    sink->buffer = buffer;
    sink->capacity = capacity;
    m_Sinks.push_back(std::move(sink));
    return *m_Sinks.back();
}

void AudioMixer::UpdateSinks()
{
    AudioManager* manager = RunningAudio();
    if (m_Runtime == nullptr || manager == nullptr)
        return;
    for (size_t i = 0; i < m_Sinks.size();)
    {
        AudioMixerSink& sink = *m_Sinks[i];
        if (sink.owner == nullptr)
        {
            // The unit goes before the definition it was made from.
            if (sink.m_DSP)
                VZ_AUDIOKIT_CHECKED(kMixerFile, 180, sink.m_DSP->release());
            if (sink.definition)
                sink.definition->Release();
            // The last sink takes its place and is looked at in turn.
            m_Sinks[i] = std::move(m_Sinks.back());
            m_Sinks.pop_back();
            continue;
        }
        if (sink.m_DSP == nullptr && sink.group >= 0 && size_t(sink.group) < m_Runtime->groups.size())
        {
            AudioEffectDefinition definition{};
            definition.structSize = sizeof(AudioEffectDefinition);
            definition.parameterStructSize = sizeof(AudioEffectParameterDefinition);
            std::strncpy(definition.name, "Mixer", sizeof(definition.name) - 1);
            definition.process = &AudioMixer::SinkProcess;
            // The definition survives a failed CreateDSP, so a later call retries with the same
            // handle.
            if (sink.definition == nullptr)
                sink.definition = EffectPluginHandle::Create(definition);
            // The sink passed here is what SinkProcess finds as its effect data.
            sink.m_DSP = sink.definition->CreateDSP(manager->GetFMODSystem(), &sink, nullptr, nullptr, nullptr);
            if (sink.m_DSP != nullptr)
            {
                audiokit::ChannelGroup* outputGroup = m_Runtime->groups[size_t(sink.group)];
                VZ_AUDIOKIT_CHECKED(kMixerFile, 199, outputGroup->addDSP(sink.m_DSP, NULL));
            }
        }
        ++i;
    }
}

void AudioMixer::ReleaseSinks()
{
    for (std::unique_ptr<AudioMixerSink>& sink : m_Sinks)
    {
        if (sink->m_DSP)
            VZ_AUDIOKIT_CHECKED(kMixerFile, 211, sink->m_DSP->release());
        if (sink->definition)
            sink->definition->Release();
    }
    // References handed out by AddSink end here; a sink wanted after a new runtime must be added
    // again.
    m_Sinks.clear();
}

void AudioMixer::ReleaseRuntime()
{
    // Sinks go first, as their units sit in channel groups that the runtime's release destroys.
    ReleaseSinks();
    if (m_Runtime == nullptr)
        return;
    AudioManager* manager = GetAudioManagerPtr();
    AudioMixerRuntime::Release(m_Runtime, m_Constant, manager != nullptr ? manager->GetFMODSystem() : nullptr);
    m_Runtime = nullptr;
}
