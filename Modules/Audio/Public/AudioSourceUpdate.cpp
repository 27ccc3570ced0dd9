// The per-update work of a source: its parameter cache (distance gain,
// spatial blend, spread, reverb send, doppler) computed once and pushed into
// every live channel, and the routing of its dry and wet groups.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/AudioCustomFilter.h"
#include "Modules/Audio/AudioEffectPlugin.h"
#include "Modules/Audio/AudioKitErrors.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/mixer/AudioMixer.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    // Literal handed to VZ_AUDIOKIT_CHECKED together with a fixed number. Both are plain values,
    // so moving code within this file does not change what is passed.
    const char* const kSourceUpdateFile = "./Modules/Audio/Public/AudioSource.cpp";


    // Curves are keyed on distance divided by maxDistance: distance 25 with a maximum of 100 reads
    // the curve at 0.25. The ratio is not clamped, so a source beyond maxDistance evaluates past
    // 1.
    float ReadCurve(const AnimationCurve& curve, float distance, float maxDistance)
    {
        if (maxDistance > 0.0f && curve.GetKeyCount() != 1)
            return curve.Evaluate(distance / maxDistance);
        // A single key is a constant and needs no evaluation. A maxDistance of zero also lands
        // here, which avoids the division; an empty curve then yields 0.
        return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f;
    }

    // Falls back to stereo when there is no manager, no sound system or a mode outside 1 to 6.
    // Mode 5, for example, reads kCounts[4] and gives 6 speakers.
    int SpeakerCount(const AudioManager* manager)
    {
        if (manager == nullptr || manager->GetFMODSystem() == nullptr)
            return 2;
        static const int kCounts[] = {1, 2, 4, 5, 6, 8};
        const int mode = manager->m_ActiveSpeakerMode;
        return mode >= 1 && mode <= 6 ? kCounts[mode - 1] : 2;
    }
}

// Brings the serialized settings into range and then refreshes the cache, which must come last so
// that it copies the clamped values. Live channels receive them later, when UpdateChannels runs
// ApplyCacheToChannel.
void AudioSource::ApplyParameters()
{
    ApplyOutputRouting();
    m_DopplerLevel = m_DopplerLevel < 0.0f ? 0.0f : std::min(m_DopplerLevel, 5.0f);
    SetPitch(m_Pitch);
    m_Priority = std::clamp(m_Priority, 0, 256);
    // The minimum is pulled down to the maximum first, so the maximum wins a conflict: min 10 with
    // max 5 becomes 5 and 5. The next line then keeps max from falling below min.
    m_MinDistance = m_MinDistance < 0.0f ? 0.0f : std::min(m_MinDistance, m_MaxDistance);
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance);
    m_Pan = ClampAudioValue(m_Pan, -1.0f, 1.0f);
    m_Volume = m_Volume < 0.0f ? 0.0f : std::min(m_Volume, 1.0f);
    SetLoop(m_Loop);
    SetSpatialize(m_Spatialize);
    UpdateParameterCache();
}

// Gain for a distance, from 0 to 1, before spatial blend is considered. An unknown mode, or a
// linear or custom mode without a usable range, keeps the initial gain of 1.
float AudioSource::ComputeRolloffAttenuation(float distance) const
{
    const float minDistance = m_MinDistance;
    const float maxDistance = m_MaxDistance;
    float gain = 1.0f;
    switch (m_RolloffMode)
    {
        case kRolloffLogarithmic:
        {
            const AudioManager* manager = GetAudioManagerPtr();
            const float scale = manager != nullptr ? manager->m_RolloffScale : 1.0f;
            // The global scale stretches just the part of the distance beyond minDistance. With
            // min 1, distance 5 and scale 2, d is 1 + 2 * 4 = 9 and the gain drops from 0.2 to
            // about 0.11.
            const float d = (scale != 1.0f && minDistance < distance) ? minDistance + scale * (distance - minDistance) : distance;
            // The floor prevents a division by zero when source and listener coincide. Inside
            // minDistance the ratio exceeds 1 and the final clamp brings it back to full gain.
            gain = minDistance / std::max(d, 0.000001f);
            break;
        }
        case kRolloffLinear:
            // With min 10, max 110 and distance 60 the gain is 50 / 100 = 0.5. Equal distances
            // would divide by zero, so they leave the gain at 1.
            if (maxDistance - minDistance > 0.0f)
                gain = (maxDistance - distance) / (maxDistance - minDistance);
            break;
        case kRolloffCustom:
            if (maxDistance > 0.0f)
                gain = m_RolloffCustomCurve.Evaluate(distance / maxDistance);
            break;
        default:
            break;
    }
    return ClampAudioValue(gain, 0.0f, 1.0f);
}

// Recomputes the cache from the source, its transform and the active listener. The steps depend on
// each other: distance feeds the curves, the blend feeds doppler, and attenuation feeds volume.
// Without a transform it returns early and the previous values stay.
void AudioSource::UpdateParameterCache()
{
    AudioManager* manager = GetAudioManagerPtr();
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    if (transform == nullptr)
        return;

    // 1. Position and velocity: a rigid body's own velocity from the physics
    // interface, else the transform's motion over the step.
    const Vector3f position = transform->GetPosition();
    // Needs the position stored by the previous call, so this must run before m_Cache.position is
    // overwritten below.
    Vector3f velocity = (position - m_Cache.position) * InverseDeltaTime();
    if (IPhysics* physics = GetIPhysics())
    {
        const RuntimeTypeRecord* bodyType = GetTypeRegistry().FindTypeByName("Rigidbody");
        // The body type is looked up by name. If it is not registered, or the object has no such
        // component, the velocity derived from the transform stands.
        if (const Vezoz::Component* body = bodyType != nullptr ? gameObject->QueryComponentByType(bodyType) : nullptr)
        {
            float bodyVelocity[3] = {0.0f, 0.0f, 0.0f};
            physics->GetRigidbodyVelocity(*body, bodyVelocity);
            velocity = Vector3f(bodyVelocity[0], bodyVelocity[1], bodyVelocity[2]);
        }
    }
    AudioListener* listener = manager != nullptr ? manager->GetActiveListener() : nullptr;
    if (listener != nullptr)
    {
        m_Cache.relativePosition = position - listener->GetPosition();
        m_Cache.relativeVelocity = velocity - listener->GetVelocity();
        m_Cache.distance = Magnitude(m_Cache.relativePosition);
    }
    else
    {
        // Without a listener the source counts as being at distance 0. The unit offset and zero
        // relative velocity give a radial speed of 0, hence a neutral doppler pitch.
        m_Cache.relativeVelocity = Vector3f(0.0f, 0.0f, 0.0f);
        m_Cache.relativePosition = Vector3f(0.0f, 0.0f, 1.0f);
        m_Cache.distance = 0.0f;
    }
    m_Cache.position = position;
    m_Cache.velocity = velocity;

    // 2. Pan levels.
    const float distance = m_Cache.distance;
    // 0 means the distance gain has no effect on the channel and 1 means it applies in full;
    // values between mix the two.
    m_Cache.spatialBlendLevel = ClampAudioValue(ReadCurve(m_PanLevelCustomCurve, distance, m_MaxDistance), 0.0f, 1.0f);
    const float spread = ReadCurve(m_SpreadCustomCurve, distance, m_MaxDistance);
    // The curve holds a fraction of a full circle, while the channel takes degrees: 0.25 becomes
    // 90.
    m_Cache.spread = spread < 0.0f ? 0.0f : std::min(spread, 1.0f) * 360.0f;
    m_Cache.stereoPan = ClampAudioValue(m_Pan, -1.0f, 1.0f);

    // 3, 4. Distances and the reverb send.
    m_Cache.minDistance = m_MinDistance;
    m_Cache.maxDistance = m_MaxDistance;
    // The upper limit is 1.1 rather than 1 because the last tenth is a boost range, converted
    // separately below.
    m_Cache.reverbZoneMix = m_BypassReverbZones ? 0.0f : ClampAudioValue(ReadCurve(m_ReverbZoneMixCustomCurve, distance, m_MaxDistance), 0.0f, 1.1f);
    const float mix = m_Cache.reverbZoneMix;
    // Converts the mix to hundredths of a decibel. Up to 1 the scale is logarithmic: 0.5 gives
    // about -602 and 1 gives 0. Above 1 it is linear, reaching 1000 at 1.1. Zero is mapped
    // straight to -10000, since its logarithm is not finite.
    const float room = mix > 1.0f ? (mix - 1.0f) * 10000.0f : mix > 0.0f ? 2000.0f * std::log10(mix) : -10000.0f;
    m_Cache.reverbRoomLevel = int32_t(room);

    // 5, 6. Doppler, from this update's level.
    m_Cache.dopplerLevel = m_DopplerLevel;
    const float blend = m_Cache.spatialBlendLevel;
    if (m_DopplerLevel <= 0.0f || blend <= 0.0f)
        m_Cache.dopplerPitch = 1.0f;
    else
    {
        const float k = (manager != nullptr ? manager->m_DopplerFactor : 1.0f) * m_Cache.dopplerLevel;
        const float r = Magnitude(m_Cache.relativePosition);
        // Speed along the line from listener to source, positive when they move apart. A zero
        // offset has no direction, so the speed is taken as 0 instead of dividing by zero.
        const float v = r > 0.0f ? Dot(m_Cache.relativePosition, m_Cache.relativeVelocity) / r : 0.0f;
        // 340 acts as the speed of sound. With k = 1 and v = 34 the factor is 306 / 340 = 0.9, and
        // a blend of 0.5 softens it to 0.95. The floor keeps the factor positive when the sources
        // separate faster than that.
        const float f = std::max((340.0f - k * v) / 340.0f, 0.000001f);
        m_Cache.dopplerPitch = 1.0f - blend + blend * f;
    }

    // 7, 8. Matrices and speakers.
    const Matrix4x4f sourceMatrix = transform->GetLocalToWorldMatrix();
    std::memcpy(m_Cache.sourceMatrix, sourceMatrix.GetPtr(), sizeof(m_Cache.sourceMatrix));
    if (listener != nullptr)
        std::memcpy(m_Cache.listenerMatrix, listener->GetWorldToLocalMatrix(), sizeof(m_Cache.listenerMatrix));
    else
        std::memcpy(m_Cache.listenerMatrix, m_Cache.sourceMatrix, sizeof(m_Cache.listenerMatrix));
    m_Cache.speakerCount = SpeakerCount(manager);

    // 9-11. Attenuation, volume, mute and priority. Without a spatializer
    // unit the distance gain goes through the channels.
    float attenuation = ComputeRolloffAttenuation(distance);
    float volume = m_Volume, audibilityFactor = 1.0f;
    // With a spatializer the channels play without distance gain, as ApplyCacheToChannel sets
    // m_DistanceGain to 1. This block decides where the gain is applied instead.
    if (m_SpatializerDSP != nullptr && m_SpatializerData != nullptr)
    {
        // The plug-in may have a distance law of its own.
        if (m_SpatializerData->distanceAttenuationCallback != nullptr)
        {
            void* instance = nullptr;
            m_SpatializerDSP->getUserData(&instance);
            auto callback = reinterpret_cast<AudioDistanceAttenuationCallback>(m_SpatializerData->distanceAttenuationCallback);
            // Starts at the computed gain, so a callback that returns 0 without writing a result
            // changes nothing. A nonzero return discards whatever it wrote.
            float replaced = attenuation;
            if (instance != nullptr && callback(static_cast<AudioEffectState*>(instance), distance, attenuation, &replaced) == 0)
                attenuation = replaced;
        }
        // Fades the gain towards 1 as the blend falls: attenuation 0.4 at blend 0.5 gives 0.7. The
        // blend comes from the plug-in's data block, which ApplyCacheToChannel fills after this
        // function has run.
        const float a = (attenuation - 1.0f) * m_SpatializerData->spatialBlend + 1.0f;
        EffectPluginHandle* plugin = manager != nullptr ? manager->GetSpatializerPlugin() : nullptr;
        float inputGain = 1.0f;
        // The gain must land in one place or it would be heard twice. A plug-in that applies it
        // itself just needs the audibility estimate; a unit placed after the effects gets it on
        // its input, so the effects still receive the full signal; otherwise it is folded into the
        // channel volume.
        if (plugin != nullptr && (plugin->GetDefinition().flags & kAudioEffectAppliesDistanceAttenuation))
            audibilityFactor = a;
        else if (m_SpatializePostEffects && !m_BypassEffects)
            inputGain = audibilityFactor = a;
        else
            volume *= a;
        audiokit::DSPConnection* dspCon = nullptr;
        // Written even when the gain is 1, so that a reduced mix from an earlier update does not
        // linger after the settings change.
        if (m_SpatializerDSP->getInput(0, NULL, &dspCon) == audiokit::kOk && dspCon != nullptr)
            dspCon->setMix(inputGain);
    }
    m_Cache.distanceAttenuation = attenuation;
    // The group's audibility factor accounts for gain that the channel volumes do not show. It
    // stays 1 when the gain is already part of the volume.
    if (m_DryGroup)
        VZ_AUDIOKIT_CHECKED(kSourceUpdateFile, 2510, m_DryGroup->setAudibilityFactor(audibilityFactor));
    m_Cache.volume = volume;
    m_Cache.mute = m_Mute;
    m_Cache.priority = m_Priority;
}

// Pushes the cache into one channel and fills the plug-in data blocks along the way. Returns
// whether the channel is virtual, which UpdateChannels uses to decide if the spatializer may rest.
bool AudioSource::ApplyCacheToChannel(SoundChannelInstance& channel)
{
    // A spatializer or a decoder applies the distance gain and the panning
    // itself; the channel then plays flat and the data blocks carry the values.
    const bool spatializer = m_SpatializerDSP != nullptr && m_SpatializerData != nullptr;
    // Set only if this particular channel has a decoder, although the data block itself belongs to
    // the source and is shared by its channels.
    AudioAmbisonicData* ambisonic = channel.m_AmbisonicDecoderDSP != nullptr && m_AmbisonicData != nullptr ? &m_AmbisonicData->data : nullptr;
    const float blend = m_Cache.spatialBlendLevel;
    // Mixes distance gain with full gain: attenuation 0.2 at blend 0.5 gives 0.1 + 0.5 = 0.6.
    channel.m_DistanceGain = spatializer || ambisonic ? 1.0f : m_Cache.distanceAttenuation * blend + (1.0f - blend);
    channel.UpdateVolume();
    if (ambisonic)
    {
        // The decoder may have a distance law of its own.
        float attenuation = m_Cache.distanceAttenuation;
        if (ambisonic->distanceAttenuationCallback != nullptr)
        {
            void* instance = nullptr;
            channel.m_AmbisonicDecoderDSP->getUserData(&instance);
            auto callback = reinterpret_cast<AudioDistanceAttenuationCallback>(ambisonic->distanceAttenuationCallback);
            float replaced = attenuation;
            if (instance != nullptr &&
                callback(static_cast<AudioEffectState*>(instance), m_Cache.distance, attenuation, &replaced) == 0)
                attenuation = replaced;
        }
        // Kept on the channel because the decoder's distance law is queried per channel. It is
        // multiplied into m_SourceVolume further down.
        channel.m_AmbisonicAttenuation = (attenuation - 1.0f) * ambisonic->spatialBlend + 1.0f;
    }
    const audiokit::Vector position = {m_Cache.position.x, m_Cache.position.y, m_Cache.position.z};
    const audiokit::Vector velocity = {m_Cache.velocity.x, m_Cache.velocity.y, m_Cache.velocity.z};
    VZ_AUDIOKIT_CHECKED(kSourceUpdateFile, 2603, channel.set3DAttributes(&position, &velocity));
    if (m_SpatializerDSP != nullptr || channel.m_AmbisonicDecoderDSP != nullptr)
    {
        // A pan level of 0 makes the channel behave as a 2D sound, so the engine's own 3D panning
        // is not added to that of the plug-in.
        VZ_AUDIOKIT_CHECKED(kSourceUpdateFile, 2604, channel.set3DPanLevel(0.0f));
        VZ_AUDIOKIT_CHECKED(kSourceUpdateFile, 2606, channel.setPan(0.0f));
    }
    else
    {
        VZ_AUDIOKIT_CHECKED(kSourceUpdateFile, 2604, channel.set3DPanLevel(m_Cache.spatialBlendLevel));
        VZ_AUDIOKIT_CHECKED(kSourceUpdateFile, 2605, channel.set3DSpread(m_Cache.spread));
        VZ_AUDIOKIT_CHECKED(kSourceUpdateFile, 2606, channel.setPan(m_Cache.stereoPan));
    }
    if (m_SpatializerData != nullptr)
    {
        m_SpatializerData->spatialBlend = m_Cache.spatialBlendLevel;
        m_SpatializerData->spread = m_Cache.spread;
        m_SpatializerData->stereoPan = m_Cache.stereoPan;
        m_SpatializerData->minDistance = m_Cache.minDistance;
        m_SpatializerData->maxDistance = m_Cache.maxDistance;
    }
    if (m_AmbisonicData != nullptr)
    {
        m_AmbisonicData->data.spatialBlend = m_Cache.spatialBlendLevel;
        m_AmbisonicData->data.spread = m_Cache.spread;
        m_AmbisonicData->data.stereoPan = m_Cache.stereoPan;
    }
    VZ_AUDIOKIT_CHECKED(kSourceUpdateFile, 2607, channel.set3DMinMaxDistance(m_Cache.minDistance, m_Cache.maxDistance));
    audiokit::ReverbChannelProperties props = {};
    // The properties are read first so that changing the room level leaves the other reverb
    // settings of the channel as they were.
    VZ_AUDIOKIT_CHECKED(kSourceUpdateFile, 2609, channel.getReverbProperties(&props));
    // The plug-ins send to the reverb themselves.
    props.room = m_Cache.reverbRoomLevel;
    if (m_SpatializerData != nullptr)
    {
        m_SpatializerData->reverbZoneMix = m_Cache.reverbZoneMix;
        // Turns the channel's direct send down to the floor. Leaving the cached level here would
        // add a second send on top of the plug-in's.
        props.room = -10000;
    }
    if (m_AmbisonicData != nullptr)
    {
        m_AmbisonicData->data.reverbZoneMix = m_Cache.reverbZoneMix;
        props.room = -10000;
    }
    VZ_AUDIOKIT_CHECKED(kSourceUpdateFile, 2611, channel.setReverbProperties(&props));
    channel.m_DopplerPitch = m_Cache.dopplerPitch;
    channel.UpdatePitch();
    channel.m_SourceVolume = m_Cache.volume;
    if (ambisonic)
    {
        channel.m_SourceVolume = m_Cache.volume * channel.m_AmbisonicAttenuation;
        // The decoder gets the volume without distance gain, and 0 while muted; the attenuated
        // volume goes to the channel instead.
        ambisonic->volume = m_Cache.mute ? 0.0f : m_Cache.volume;
    }
    // A second pass is needed because m_SourceVolume has changed since the first call.
    channel.UpdateVolume();
    VZ_AUDIOKIT_CHECKED(kSourceUpdateFile, 2617, channel.setMute(m_Cache.mute));
    VZ_AUDIOKIT_CHECKED(kSourceUpdateFile, 2618, channel.setPriority(m_Cache.priority));
    bool isVirtual = true;
    // A failed query counts as virtual, so a channel that can no longer be queried does not keep
    // the spatializer running.
    if (channel.isVirtual(&isVirtual) != audiokit::kOk)
        isVirtual = true;
    return isVirtual;
}

// Gathers the main channel, the one-shots and the extra channels into m_ChannelWorkList, and
// tidies up after those that have ended. It appends, so the list must be empty on entry.
void AudioSource::CollectLiveChannels()
{
    if (SoundChannelInstance* channel = m_Channel.Get())
        m_ChannelWorkList.push_back(channel);
    else
    {
        // The main channel is gone, so its scheduled start and end no longer apply and the source
        // must leave the pending-play list.
        m_HasScheduledStartDelay = false;
        m_HasScheduledEndDelay = false;
        m_PendingPlayNode.RemoveFromList();
    }
    m_OneShots.ForEach([&](OneShot& shot) {
        if (SoundChannelInstance* channel = shot.channel.Get())
        {
            m_ChannelWorkList.push_back(channel);
            return;
        }
        // The node is unlinked before the shot is deleted, otherwise the list would point at freed
        // memory. ForEach therefore has to tolerate removal of the element it is visiting.
        shot.node.RemoveFromList();
        delete &shot;
    });
    for (SoundChannel& extra : m_ExtraChannels)
        if (SoundChannelInstance* channel = extra.Get())
            m_ChannelWorkList.push_back(channel);
}

// The regular update: collect channels, refresh the cache once, apply it to each channel, then
// settle the spatializer state and the matrices. With nothing playing it stops before the cache is
// touched.
void AudioSource::UpdateChannels()
{
    if (!IsActiveAndEnabled())
        return;
    CollectLiveChannels();
    if (m_ChannelWorkList.empty())
        return;
    UpdateParameterCache();
    bool allVirtual = true;
    // The call stands on the left of && on purpose: with the operands swapped, the first audible
    // channel would short-circuit the rest and they would miss this update.
    for (SoundChannelInstance* channel : m_ChannelWorkList)
        allVirtual = ApplyCacheToChannel(*channel) && allVirtual;
    // The list holds raw pointers that are good for this pass only, so none are kept for the next
    // one.
    m_ChannelWorkList.clear();
    const AudioManager* manager = GetAudioManagerPtr();
    // The spatializer is rested only if no collected channel is audible and the manager allows
    // effects to be virtualized.
    allVirtual = allVirtual && manager != nullptr && manager->m_VirtualizeEffects;
    if (allVirtual != m_SpatializerInactive)
    {
        SetSpatializerActive(!allVirtual);
        // Remembered so that the unit is switched on changes only, and so that ApplyFilters can
        // restore the same state after re-inserting it.
        m_SpatializerInactive = allVirtual;
    }
    UpdateSpatializerData();
    UpdateAmbisonicData();
}

// Routing -------------------------------------------------------------------

audiokit::ChannelGroup* AudioSource::GetOutputGroup() const
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return nullptr;
    // A mixer group the mixer's runtime cannot find falls back to the
    // manager's groups without a message of its own.
    if (m_OutputMixer != nullptr)
    {
        const std::vector<AudioMixerConstant::Group>& groups = m_OutputMixer->GetConstant().groups;
        // The stored index is checked against the mixer's current groups before use; a negative or
        // outdated one falls through to the manager's groups.
        if (m_OutputMixerGroup >= 0 && size_t(m_OutputMixerGroup) < groups.size())
            if (audiokit::ChannelGroup* group = m_OutputMixer->GetGroupChannelGroup(groups[size_t(m_OutputMixerGroup)].id))
                return group;
    }
    // Two independent flags select one of four manager groups: with or without listener effects,
    // and with or without listener volume.
    if (m_BypassListenerEffects)
        return m_IgnoreListenerVolume ? manager->GetChannelGroup_NoFX_IgnoreVolume() : manager->GetChannelGroup_NoFX_UseVolume();
    return m_IgnoreListenerVolume ? manager->GetChannelGroup_FX_IgnoreVolume() : manager->GetChannelGroup_FX_UseVolume();
}

// Creates whatever is still missing and then routes it, so it can be called repeatedly. Existing
// groups and an existing spatializer are reused, and switching m_Spatialize off releases the unit
// here.
void AudioSource::EnsureChannelGroups()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetFMODSystem() == nullptr)
        return;
    audiokit::System* kit = manager->GetFMODSystem();
    if (m_DryGroup == nullptr)
        VZ_AUDIOKIT_CHECKED(kSourceUpdateFile, 2801, kit->createChannelGroup("ASrcDryGroup", &m_DryGroup));
    if (m_WetGroup == nullptr)
        VZ_AUDIOKIT_CHECKED(kSourceUpdateFile, 2803, kit->createChannelGroup("ASrcWetGroup", &m_WetGroup));
    if (!m_Spatialize)
        ReleaseSpatializer();
    else if (m_SpatializerDSP == nullptr && !manager->m_SpatializerPlugin.empty())
    {
        if (EffectPluginHandle* plugin = manager->GetSpatializerPlugin())
        {
            // The unit and its data block are obtained together. On failure m_SpatializerDSP stays
            // null, so the next call tries again and may warn again.
            m_SpatializerDSP = plugin->CreateDSP(kit, nullptr, nullptr, nullptr, &m_SpatializerData);
            if (m_SpatializerDSP != nullptr)
                ApplyFilters();
            else
                WarningStringWithInstanceID("Audio source failed to initialize audio spatializer. Please check that the project audio settings "
                                            "and make sure that the selected spatializer is compatible with the target.",
                                            GetInstanceID());
        }
        else
            WarningStringWithInstanceID("Audio source failed to initialize audio spatializer. An audio spatializer is specified in the audio "
                                        "project settings, but the associated plugin was not found or initialized properly. Please make sure "
                                        "that the selected spatializer is compatible with the target.",
                                        GetInstanceID());
    }
    // Has to follow the group creation, because routing returns at once while either group is
    // null.
    ApplyOutputRouting();
    if (m_OutputMixer != nullptr)
        m_OutputMixer->WakeChain();
}

// May be called before the groups exist: the choice is just stored then, and EnsureChannelGroups
// applies it later.
void AudioSource::SetOutputMixerGroup(AudioMixer* mixer, int group)
{
    m_OutputMixer = mixer;
    m_OutputMixerGroup = group;
    ApplyOutputRouting();
}

// Normally the dry group feeds the wet group and the wet group feeds the output. With effects
// bypassed the dry group goes straight to the output, around the filters on the wet group.
void AudioSource::ApplyOutputRouting()
{
    if (m_DryGroup == nullptr || m_WetGroup == nullptr)
        return;
    audiokit::ChannelGroup* output = GetOutputGroup();
    if (output == nullptr)
        return;
    audiokit::ChannelGroup* parentGroup = nullptr;
    if (m_BypassEffects)
    {
        VZ_AUDIOKIT_CHECKED(kSourceUpdateFile, 2851, m_DryGroup->getParentGroup(&parentGroup));
        // Groups are re-parented only when the parent differs, so repeated calls leave an already
        // correct graph alone.
        if (parentGroup != output)
        {
            audiokit::ChannelGroup* newParentGroup = output;
            VZ_AUDIOKIT_CHECKED(kSourceUpdateFile, 2855, newParentGroup->addGroup(m_DryGroup));
        }
    }
    else
    {
        VZ_AUDIOKIT_CHECKED(kSourceUpdateFile, 2859, m_DryGroup->getParentGroup(&parentGroup));
        if (parentGroup != m_WetGroup)
            VZ_AUDIOKIT_CHECKED(kSourceUpdateFile, 2861, m_WetGroup->addGroup(m_DryGroup));
    }
    // The wet group stays attached to the output even while bypassed, so clearing the bypass needs
    // just the dry group moved back.
    VZ_AUDIOKIT_CHECKED(kSourceUpdateFile, 2864, m_WetGroup->getParentGroup(&parentGroup));
    if (parentGroup != output)
    {
        audiokit::ChannelGroup* newParentGroup = output;
        VZ_AUDIOKIT_CHECKED(kSourceUpdateFile, 2868, newParentGroup->addGroup(m_WetGroup));
    }
    // The spatializer's place depends on the bypass flag, so the chain is rebuilt after each
    // routing pass.
    ApplyFilters();
}

// With create set, behaviours that lack a filter unit are asked to make one; otherwise only
// existing units are reported. Null results are skipped, so out may be shorter than the list of
// scripts.
void AudioSource::CollectFilterDSPs(bool create, dynamic_array<audiokit::DSP*>& out)
{
    ForEachScriptBehaviour(GetGameObjectPtr(), [&](MonoBehaviour& behaviour) {
        if (audiokit::DSP* dsp = create ? GetOrCreateBehaviourFilterDSP(behaviour) : PeekBehaviourFilterDSP(behaviour))
            out.push_back(dsp);
    });
}

void AudioSource::ApplyFilters()
{
    if (m_WetGroup == nullptr)
        return;
    dynamic_array<audiokit::DSP*> dsps(kMemTempAlloc);
    CollectFilterDSPs(true, dsps);
    // The unit of m_CustomFilterPlaying is left where it is; moving it onto the wet group would
    // take it out of its present place.
    audiokit::DSP* own = m_CustomFilterPlaying != nullptr ? m_CustomFilterPlaying->GetDSP() : nullptr;
    for (audiokit::DSP* dsp : dsps)
    {
        if (dsp == own)
            continue;
        // Each unit is detached and added again in script order, so the chain follows that order
        // even if units were already attached in another one.
        VZ_AUDIOKIT_CHECKED(kSourceUpdateFile, 2901, dsp->remove());
        VZ_AUDIOKIT_CHECKED(kSourceUpdateFile, 2902, m_WetGroup->addDSP(dsp, 0));
    }
    if (m_SpatializerDSP != nullptr)
    {
        // After the filters on the wet group, or ahead of them all on the dry one.
        VZ_AUDIOKIT_CHECKED(kSourceUpdateFile, 2908, m_SpatializerDSP->remove());
        // While bypassed, the dry group no longer passes through the wet group, so a spatializer
        // placed there would receive no signal from it.
        if (m_BypassEffects || !m_SpatializePostEffects)
            VZ_AUDIOKIT_CHECKED(kSourceUpdateFile, 2910, m_DryGroup->addDSP(m_SpatializerDSP, nullptr));
        else
            VZ_AUDIOKIT_CHECKED(kSourceUpdateFile, 2912, m_WetGroup->addDSP(m_SpatializerDSP, nullptr));
    }
    // Reapplies the remembered state, so a unit that was just created or moved does not run while
    // the channels are all virtual.
    SetSpatializerActive(!m_SpatializerInactive);
}

void AudioSource::SetSpatializerActive(bool active)
{
    if (m_SpatializerDSP != nullptr)
        VZ_AUDIOKIT_CHECKED(kSourceUpdateFile, 2920, m_SpatializerDSP->setActive(active));
}

void AudioSource::ReleaseSpatializer()
{
    // The plug-in's data block goes with its unit.
    m_SpatializerData = nullptr;
    // The data pointer is cleared before this test, so it is reset even when no unit exists. Other
    // methods treat a null pointer as having no spatializer.
    if (m_SpatializerDSP == nullptr)
        return;
    // Detached from its group first and then released, so the group is not left with a unit that
    // has been freed.
    VZ_AUDIOKIT_CHECKED(kSourceUpdateFile, 2929, m_SpatializerDSP->remove());
    VZ_AUDIOKIT_CHECKED(kSourceUpdateFile, 2930, m_SpatializerDSP->release());
    m_SpatializerDSP = nullptr;
}

// Matrices are the same for all channels of the source, so they are copied once per update here
// rather than in ApplyCacheToChannel.
void AudioSource::UpdateSpatializerData()
{
    if (m_SpatializerData == nullptr)
        return;
    std::memcpy(m_SpatializerData->sourceMatrix, m_Cache.sourceMatrix, sizeof(m_Cache.sourceMatrix));
    std::memcpy(m_SpatializerData->listenerMatrix, m_Cache.listenerMatrix, sizeof(m_Cache.listenerMatrix));
}

void AudioSource::UpdateAmbisonicData()
{
    if (m_AmbisonicData == nullptr)
        return;
    AudioAmbisonicData& data = m_AmbisonicData->data;
    std::memcpy(data.sourceMatrix, m_Cache.sourceMatrix, sizeof(m_Cache.sourceMatrix));
    std::memcpy(data.listenerMatrix, m_Cache.listenerMatrix, sizeof(m_Cache.listenerMatrix));
    data.outputSpeakerCount = m_Cache.speakerCount;
}

// Gives a channel its decoder and brings it to the source's parameter values. The data block is
// created on first use and shared by later decoders, which receive its address, so it must outlive
// them.
void AudioSource::SetupAmbisonicDecoder(SoundChannelInstance& channel)
{
    if (m_AmbisonicData == nullptr)
    {
        m_AmbisonicData = new AmbisonicBlock();
        AudioAmbisonicData& data = m_AmbisonicData->data;
        std::memset(&data, 0, sizeof(data));
        // Stepping by 5 hits indices 0, 5, 10 and 15, the diagonal of a 4x4 matrix, so both start
        // as identity until the first update copies real ones.
        for (int i = 0; i < 16; i += 5)
            data.listenerMatrix[i] = data.sourceMatrix[i] = 1.0f;
        data.volume = 1.0f;
    }
    dynamic_array<float>& parameters = m_AmbisonicData->parameters;
    AudioManager* manager = GetAudioManagerPtr();
    if (EffectPluginHandle* plugin = manager ? manager->GetAmbisonicDecoderPlugin(kAudioEffectIsAmbisonicDecoder) : nullptr)
    {
        const size_t count = plugin->GetDescription().parameters.size();
        if (parameters.size() != count)
        {
            parameters.clear();
            // Infinity marks a parameter that has no value yet. A changed parameter count means
            // the stored values no longer match the plug-in, so they are all reset.
            parameters.resize_initialized(count, std::numeric_limits<float>::infinity());
        }
    }
    if (channel.m_AmbisonicDecoderDSP != nullptr)
        return;
    audiokit::DSP* dsp = channel.AttachAmbisonicDecoder(kAudioEffectIsAmbisonicDecoder, &m_AmbisonicData->data);
    if (dsp == nullptr)
    {
        WarningStringWithInstanceID("Audio source is playing an ambisonic audio clip, but an ambisonic decoder could not be created successfully. "
                                    "Make sure an ambisonic decoder is selected in the audio settings.",
                                    GetInstanceID());
        return;
    }
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        // Known values are pushed into the new decoder; unset ones are read from it and stored. If
        // slot 2 is infinite and the first decoder reports 0.5, later decoders are given 0.5 for
        // it.
        if (std::isfinite(parameters[i]))
            VZ_AUDIOKIT_CHECKED(kSourceUpdateFile, 2980, dsp->setParameter(int(i), parameters[i]));
        else
        {
            float value = 0.0f;
            if (dsp->getParameter(int(i), &value, nullptr, 0) == audiokit::kOk)
                parameters[i] = value;
        }
    }
}
