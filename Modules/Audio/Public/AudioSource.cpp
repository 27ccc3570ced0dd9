/*
 * Holds the settings of an audio source: their defaults, limits, stored layout, upgrade from older
 * layouts, and accessors. Loaded data passes through the transfer, which converts old curves; the
 * consistency check brings values into range, and the awake step applies them or refreshes the
 * cache. Some setters just store a value, while others also push it to the playing channels or
 * redo the output routing. Spatial blend, spread and reverb zone mix have no plain field: each
 * lives in a curve, and its simple accessor works on the first key.
 */
#include "Modules/Audio/Public/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/AudioKitErrors.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(AudioBehaviour, &Behaviour::s_TypeRecord, "AudioBehaviour", "", 180, kRuntimeTypeAbstract, kRuntimeTypeNotSealed);
RUNTIME_TYPE_RECORD(AudioSource, &AudioBehaviour::s_TypeRecord, "AudioSource", "", 82, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(AudioSource)

AudioBehaviour::~AudioBehaviour() = default;

namespace
{

    // Replaces the whole curve with one key at time 0, the form in which a constant setting is
    // stored. Any shape the curve had before is lost.
    void SetOneKey(AnimationCurve& curve, float value)
    {
        curve.RemoveKeys(0, curve.GetKeyCount());
        curve.AddKey(Keyframe(0.0f, value));
        curve.RemoveInvalidKeys();
        curve.InvalidateCache();
    }

    // An empty curve answers 0. For a curve with several keys this is just its starting value, so
    // the getters built on it do not describe the rest of the shape.
    float FirstKeyValue(const AnimationCurve& curve)
    {
        return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f;
    }

    // Slopes are value per unit of time, so they are divided by the factor that multiplies the
    // times, which keeps the shape. With scale 1/500, a key at 250 with slope 0.002 moves to 0.5
    // with slope 1. The scale must not be 0; the callers check MaxDistance first.
    void ScaleCurveTime(AnimationCurve& curve, float scale)
    {
        for (int i = 0; i < curve.GetKeyCount(); ++i)
        {
            Keyframe& key = curve.GetKey(i);
            key.time *= scale;
            key.inSlope /= scale;
            key.outSlope /= scale;
        }
        curve.InvalidateCache();
    }

    // Runs when a component is added to the source's game object, so that a new filter joins the
    // chain. The cast relies on the callback being registered for the AudioSource type.
    void HandleSourceDidAddComponent(void* receiver, int, MessageData&)
    {
        static_cast<AudioSource*>(receiver)->ApplyFilters();
    }
}

// Removes matching records by moving the last one into the gap, so the order of the records is not
// kept. Going backwards matters: the record moved in has already been looked at. Clearing 7 from
// names 7, 3, 7 drops the last, keeps 3, then moves 3 to the front.
void AudioExtensionProperties::Clear(int32_t extensionName)
{
    for (int i = GetCount() - 1; i >= 0; --i)
    {
        if (m_Records[i].extensionName != extensionName)
            continue;
        m_Records[i] = m_Records.back();
        m_Records.pop_back();
    }
}

// Listener volume, velocity mode and the paused flag are set here and not in SetDefaults, so Reset
// leaves them as they are. The blend curve starts at 1 here, while Reset sets it to 0.
AudioSource::AudioSource(MemLabelId label) : AudioBehaviour(label), m_SourceNode(this), m_PendingPlayNode(this)
{
    SetDefaults();
    m_IgnoreListenerVolume = false;
    m_VelocityUpdateMode = kVelocityAuto;
    m_Paused = true;
    SetOneKey(m_PanLevelCustomCurve, 1.0f);
    SetOneKey(m_SpreadCustomCurve, 0.0f);
    SetOneKey(m_ReverbZoneMixCustomCurve, 1.0f);
}

AudioSource::~AudioSource()
{
    // The nodes are members of this object, so they must leave their lists before its memory goes,
    // or the lists would keep links into it.
    m_PendingPlayNode.RemoveFromList();
    m_SourceNode.RemoveFromList();
    StopOneShots();
}

// Shared by the constructor and Reset. The curves are left to those callers, which give them
// different values. The parameter cache is renewed too, so no value cached under the old settings
// survives.
void AudioSource::SetDefaults()
{
    m_Volume = 1.0f;
    m_Pitch = 1.0f;
    m_Priority = 128;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_Pan = 0.0f;
    m_RolloffMode = kRolloffLogarithmic;
    m_Loop = m_Mute = m_Spatialize = m_SpatializePostEffects = false;
    m_BypassEffects = m_BypassListenerEffects = m_BypassReverbZones = false;
    m_IgnoreListenerPause = false;
    m_PlayOnAwake = true;
    m_Cache = ParameterCache();
}

void AudioSource::Reset()
{
    Super::Reset();
    SetDefaults();
    // Time in this curve is a fraction of MaxDistance: full level at the source, 0 at the maximum
    // distance.
    m_RolloffCustomCurve.RemoveKeys(0, m_RolloffCustomCurve.GetKeyCount());
    m_RolloffCustomCurve.AddKey(Keyframe(0.0f, 1.0f));
    m_RolloffCustomCurve.AddKey(Keyframe(1.0f, 0.0f));
    m_RolloffCustomCurve.InvalidateCache();
    SetOneKey(m_PanLevelCustomCurve, 0.0f);
    SetOneKey(m_SpreadCustomCurve, 0.0f);
    SetOneKey(m_ReverbZoneMixCustomCurve, 1.0f);
    m_ExtensionProperties.Free();
}

void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    m_Volume = m_Volume < 0.0f ? 0.0f : std::min(m_Volume, 1.0f);
    m_Priority = std::clamp(m_Priority, 0, 256);
    m_Pitch = m_Pitch < -3.0f ? -3.0f : std::min(m_Pitch, 3.0f);
    m_DopplerLevel = m_DopplerLevel < 0.0f ? 0.0f : std::min(m_DopplerLevel, 5.0f);
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    // The minimum wins when the two conflict: with a minimum of 10 and a maximum of 4, the maximum
    // becomes about 10. It must follow the clamp of the minimum, which it builds on.
    if (m_MaxDistance < m_MinDistance + 0.000001f)
        m_MaxDistance = m_MinDistance + 0.000001f;

    // An empty curve gets the default fall from 1 to 0, and a single key is clamped as a plain
    // value. Curves with two or more keys are taken as drawn by hand and left alone.
    if (m_RolloffCustomCurve.GetKeyCount() == 0)
    {
        m_RolloffCustomCurve.AddKey(Keyframe(0.0f, 1.0f));
        m_RolloffCustomCurve.AddKey(Keyframe(1.0f, 0.0f));
    }
    else if (m_RolloffCustomCurve.GetKeyCount() == 1)
        m_RolloffCustomCurve.GetKey(0).value = ClampAudioValue(m_RolloffCustomCurve.GetKey(0).value, 0.0f, 1.0f);
    // For each curve, the value used when it is empty and the upper limit of a lone key. Spread is
    // held as a fraction of 360 degrees, hence its limit of 1; the reverb mix may go up to 1.1, as
    // in its setter.
    struct
    {
        AnimationCurve* curve;
        float empty;
        float high;
    } oneKeyCurves[] = {{&m_PanLevelCustomCurve, 0.0f, 1.0f}, {&m_SpreadCustomCurve, 0.0f, 1.0f}, {&m_ReverbZoneMixCustomCurve, 1.0f, 1.1f}};
    for (auto& c : oneKeyCurves)
    {
        if (c.curve->GetKeyCount() == 0)
            SetOneKey(*c.curve, c.empty);
        else if (c.curve->GetKeyCount() == 1)
            c.curve->GetKey(0).value = ClampAudioValue(c.curve->GetKey(0).value, 0.0f, c.high);
        c.curve->InvalidateCache();
    }
    m_RolloffCustomCurve.InvalidateCache();

    // An old 2D clip keeps sounding 2D.
    AudioClip* clip = GetAudioClip();
    // This needs the clip itself, so nothing changes while the clip is unset or does not resolve.
    // A blend curve with several keys is also kept.
    if (m_ConvertedFromOlderVersion && clip != nullptr && m_PanLevelCustomCurve.GetKeyCount() == 1 && !clip->m_Legacy3D)
    {
        m_PanLevelCustomCurve.GetKey(0).value = 0.0f;
        m_PanLevelCustomCurve.InvalidateCache();
        if (m_ReverbZoneMixCustomCurve.GetKeyCount() > 0)
        {
            m_ReverbZoneMixCustomCurve.GetKey(0).value = 0.0f;
            m_ReverbZoneMixCustomCurve.InvalidateCache();
        }
    }
}

// The order of the calls, their names and the Align calls after runs of bools form the stored
// layout. Changing them changes what existing data means, so such a change needs a new version and
// a branch for the old one.
template<class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kVersion);
    if (transfer.IsReading() && !transfer.IsCurrentVersion())
        m_ConvertedFromOlderVersion = true;
    // The oldest layout has its own set of fields and returns early. The volume limits and the
    // roll-off factor have no members any more; they live just long enough to be turned into a
    // custom curve.
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
    {
        float minVolume = 0.0f, maxVolume = 1.0f, rolloffFactor = 0.1f;
        transfer.Transfer(m_AudioClip, "m_audioClip");
        transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
        transfer.Align();
        transfer.Transfer(m_Volume, "m_Volume");
        transfer.Transfer(m_Pitch, "m_Pitch");
        transfer.Transfer(minVolume, "m_MinVolume");
        transfer.Transfer(maxVolume, "m_MaxVolume");
        transfer.Transfer(rolloffFactor, "m_RolloffFactor");
        transfer.Transfer(m_Loop, "Loop");
        transfer.Align();
        // Must come after the volume is read, because the curve is computed from it. MaxDistance
        // is not part of this layout, so the value the object already holds is used, 500 by
        // default.
        ConvertLegacyRolloff(rolloffFactor, minVolume, maxVolume);
        m_RolloffMode = kRolloffCustom;
        return;
    }
    transfer.Transfer(m_OutputAudioMixerGroup, "OutputAudioMixerGroup");
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Transfer(m_Spatialize, "Spatialize");
    transfer.Transfer(m_SpatializePostEffects, "SpatializePostEffects");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan, "Pan2D");
    transfer.Transfer(m_RolloffMode, "rolloffMode");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
    transfer.Transfer(m_ReverbZoneMixCustomCurve, "reverbZoneMixCustomCurve");
    // Version 2 kept curve times in world units. The conversion divides by MaxDistance, so it has
    // to wait until both that and the curves have been read.
    if (transfer.IsReading() && transfer.IsVersion(2))
        ScaleCurvesForVersion2();
}

void AudioSource::ScaleCurvesForVersion2()
{
    // Written as a negated comparison so that NaN is turned away along with 0 and negative
    // distances, which could not serve as a divisor.
    if (!(m_MaxDistance > 0.0f))
        return;
    const float scale = 1.0f / m_MaxDistance;
    ScaleCurveTime(m_RolloffCustomCurve, scale);
    ScaleCurveTime(m_PanLevelCustomCurve, scale);
    ScaleCurveTime(m_SpreadCustomCurve, scale);
}

// Samples the old roll-off, volume / ((d - 1) * r + 1) held between vmin and vmax, into curve
// keys. With volume 1 and r 0.1, distance 11 gives 1 / 2 = 0.5. Where the denominator is not
// positive, the factor falls back to 1.
void AudioSource::ConvertLegacyRolloff(float r, float vmin, float vmax)
{
    AnimationCurve& curve = m_RolloffCustomCurve;
    curve.RemoveKeys(0, curve.GetKeyCount());
    const float v = m_Volume;
    // Applies the upper limit alone; the users of this helper add the lower one.
    auto g = [&](float d) {
        const float denominator = (d - 1.0f) * r + 1.0f;
        return std::min(v * (denominator > 0.0f ? 1.0f / denominator : 1.0f), vmax);
    };
    const float first = 1.0f - r;
    curve.AddKey(Keyframe(0.0f, std::max(vmin, std::min(vmax, v * (first > 0.0f ? 1.0f / first : 1.0f)))));
    // Distances double from 0.1, so keys are dense near the source, where the level changes
    // fastest. With a MaxDistance of 500 the loop ends after about 409.6, and separate keys cover
    // both ends.
    for (float d = 0.1f; d < m_MaxDistance; d *= 2.0f)
    {
        const float h = std::max(vmin, g(d));
        // Slopes are measured over a tenth of the distance on each side. At 12.8 with volume 1 and
        // r 0.1, the level is about 0.459, and 0.487 at 11.52, so the incoming slope is about
        // -0.022. Separate sides let a bend at a volume limit survive.
        const float e = d / 10.0f;
        Keyframe key(d, h);
        key.inSlope = (h - std::max(vmin, g(d - e))) / e;
        key.outSlope = (std::max(vmin, g(d + e)) - h) / e;
        curve.AddKey(key);
    }
    const float last = (m_MaxDistance - 1.0f) * r + 1.0f;
    curve.AddKey(Keyframe(m_MaxDistance, std::max(vmin, std::min(vmax, v * (last > 0.0f ? 1.0f / last : 1.0f)))));
    // The roll-off is read at distance / MaxDistance, so the world-unit keys
    // are brought to that scale as version 2 does.
    if (m_MaxDistance > 0.0f)
        ScaleCurveTime(curve, 1.0f / m_MaxDistance);
    curve.InvalidateCache();
}

void AudioSource::AwakeAfterLoad(int mode)
{
    // An active source applies its parameters now, after taking its position from the transform
    // for the load modes in the mask. An inactive one just refreshes its cache, and only if it has
    // a transform to read.
    if (IsActiveAndEnabled())
    {
        if ((mode & 0xd) != 0)
            if (Transform* transform = GetGameObjectPtr() ? GetGameObjectPtr()->QueryTransform() : nullptr)
                m_Cache.position = transform->GetPosition();
        ApplyParameters();
    }
    else if (GetGameObjectPtr() != nullptr && GetGameObjectPtr()->QueryTransform() != nullptr)
        UpdateParameterCache();
    Super::AwakeAfterLoad(mode);
}

// Accessors -----------------------------------------------------------------

void AudioSource::SetVolume(float volume)
{
    // Stores the value without touching the channels, unlike SetPitch.
    m_Volume = volume < 0.0f ? 0.0f : std::min(volume, 1.0f);
}

// A refused value leaves both the stored pitch and the playing channels as they were. For a clip
// without stream data, or with no clip, the range is not limited here: 5 is stored as 5, and
// CheckConsistency later cuts it to 3.
void AudioSource::SetPitch(float pitch)
{
    if (std::isinf(pitch))
    {
        WarningStringWithInstanceID("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!", GetInstanceID());
        return;
    }
    // NaN has to be caught explicitly, since the comparisons and the clamp below would let it
    // through.
    if (std::isnan(pitch))
    {
        WarningStringWithInstanceID("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!", GetInstanceID());
        return;
    }
    AudioClip* clip = GetAudioClip();
    if (pitch < 0.0f && clip != nullptr && clip->m_LoadType != AudioClip::kDecompressOnLoad && clip->GetCompressionFormat() != 0)
    {
        WarningStringWithInstanceID("Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only supported for "
                                    "AudioClips which are stored in an uncompressed format or will be decompressed at load time.",
                                    GetInstanceID());
        return;
    }
    // Streamed data is not played backwards: -1 becomes 0 here instead of being refused.
    if (clip != nullptr && clip->HasStreamData())
        pitch = std::clamp(pitch, 0.0f, 3.0f);
    m_Pitch = pitch;
    if (SoundChannelInstance* channel = m_Channel.Get())
    {
        channel->m_Pitch = m_Pitch;
        channel->UpdatePitch();
    }
    // One-shots have channels of their own and follow the source's pitch even while already
    // playing. A shot whose channel is gone is passed over.
    m_OneShots.ForEach([&](OneShot& shot) {
        if (SoundChannelInstance* channel = shot.channel.Get())
        {
            channel->m_Pitch = m_Pitch;
            channel->UpdatePitch();
        }
    });
}

// Resolves the stored id on each call, so a clip that is gone, or an id that names another type of
// object, gives null. Callers must expect null even when an id is set.
AudioClip* AudioSource::GetAudioClip() const
{
    Object* object = m_AudioClip.IsNull() ? nullptr : PPtrResolve(m_AudioClip.GetInstanceID());
    return object != nullptr && object->Is<AudioClip>() ? static_cast<AudioClip*>(object) : nullptr;
}

void AudioSource::SetAudioClip(AudioClip* clip)
{
    const InstanceID id = clip != nullptr ? clip->GetInstanceID() : 0;
    // Comparing ids lets the same clip be set again without interrupting playback.
    if (id == m_AudioClip.GetInstanceID())
        return;
    // Playback of the old clip ends before the id changes; the new clip is not started here.
    Stop(false);
    m_AudioClip.SetInstanceID(id);
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    if (SoundChannelInstance* channel = m_Channel.Get())
        channel->SetLoop(loop);
    // One-shots are kept from looping whatever the source's setting, so that each one ends.
    m_OneShots.ForEach([](OneShot& shot) {
        if (SoundChannelInstance* channel = shot.channel.Get())
            channel->SetLoop(false);
    });
}

void AudioSource::SetIgnoreListenerVolume(bool ignore)
{
    m_IgnoreListenerVolume = ignore;
    // Stored flags that affect the channel's path take effect through the routing, so this setter
    // and the bypass setters redo it at once.
    ApplyOutputRouting();
}

void AudioSource::SetIgnoreListenerPause(bool ignore)
{
    m_IgnoreListenerPause = ignore;
    UpdatePauseState();
}

void AudioSource::SetPanStereo(float pan)
{
    m_Pan = ClampAudioValue(pan, -1.0f, 1.0f);
}

float AudioSource::GetSpatialBlend() const
{
    return FirstKeyValue(m_PanLevelCustomCurve);
}

// Replaces a distance-dependent blend curve with a constant.
void AudioSource::SetSpatialBlend(float blend)
{
    SetOneKey(m_PanLevelCustomCurve, ClampAudioValue(blend, 0.0f, 1.0f));
}

float AudioSource::GetReverbZoneMix() const
{
    return FirstKeyValue(m_ReverbZoneMixCustomCurve);
}

void AudioSource::SetReverbZoneMix(float mix)
{
    SetOneKey(m_ReverbZoneMixCustomCurve, ClampAudioValue(mix, 0.0f, 1.1f));
}

void AudioSource::SetBypassEffects(bool bypass)
{
    m_BypassEffects = bypass;
    ApplyOutputRouting();
}

void AudioSource::SetBypassListenerEffects(bool bypass)
{
    m_BypassListenerEffects = bypass;
    ApplyOutputRouting();
}

void AudioSource::SetBypassReverbZones(bool bypass)
{
    m_BypassReverbZones = bypass;
    ApplyOutputRouting();
}

void AudioSource::SetDopplerLevel(float level)
{
    m_DopplerLevel = level < 0.0f ? 0.0f : std::min(level, 5.0f);
}

float AudioSource::GetSpread() const
{
    return FirstKeyValue(m_SpreadCustomCurve) * 360.0f;
}

void AudioSource::SetSpread(float spread)
{
    // Degrees are stored as a fraction of a full circle: 90 becomes 0.25, and GetSpread turns it
    // back into 90.
    SetOneKey(m_SpreadCustomCurve, ClampAudioValue(spread, 0.0f, 360.0f) / 360.0f);
}

void AudioSource::SetPriority(int priority)
{
    m_Priority = std::clamp(priority, 0, 256);
}

void AudioSource::SetMinDistance(float distance)
{
    // Cannot pass the current maximum, so raise the maximum first when moving both up. With a
    // range of 1 to 500, asking for 600 here stores 500.
    m_MinDistance = distance < 0.0f ? 0.0f : std::min(distance, m_MaxDistance);
}

void AudioSource::SetMaxDistance(float distance)
{
    // Cannot fall below the current minimum, so lower the minimum first when moving both down.
    m_MaxDistance = std::max(distance, m_MinDistance);
}

// Returns the member itself, so edits by the caller change the source directly. Any index other
// than 0 to 2 gives the reverb zone mix curve.
AnimationCurve& AudioSource::GetCustomCurve(int which)
{
    switch (which)
    {
        case 0: return m_RolloffCustomCurve;
        case 1: return m_PanLevelCustomCurve;
        case 2: return m_SpreadCustomCurve;
        default: return m_ReverbZoneMixCustomCurve;
    }
}

void AudioSource::SetSpatialize(bool spatialize)
{
    m_Spatialize = spatialize;
    // The presence of the spatializer unit shows what the groups were built for, so they are
    // visited again just when that differs from the request.
    if (spatialize != (m_SpatializerDSP != nullptr))
        EnsureChannelGroups();
}

int AudioSource::GetOneShotCount() const
{
    return int(const_cast<AudioList<OneShot>&>(m_OneShots).size());
}

// Type ----------------------------------------------------------------------

void AudioSource::InitializeClass() {}

void AudioSource::PostInitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(AudioSource::GetTypeStatic(), kMsgOnDidAddComponent, HandleSourceDidAddComponent, nullptr);
}

void RegisterAudioSourceTypes()
{
    // The base type is registered before the type derived from it. It is abstract, so it has no
    // function to produce an instance.
    RegisterTypeWithModule(AudioBehaviour::s_TypeRecord, "Audio", nullptr);
    RegisterTypeWithModule(AudioSource::s_TypeRecord, "Audio", ProduceHelper<AudioSource>, AudioSource::InitializeClass,
                           AudioSource::PostInitializeClass, AudioSource::CleanupClass);
}
