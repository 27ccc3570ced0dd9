// The native side of the audio module's managed API: the settings' clock and
// plug-in names, the extension manager's listener, clips, the listener,
// sources and the microphone. Setters reach the native operations, which
// keep their own bounds.

#include "Modules/Audio/Public/AudioBindings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/AudioEffectPlugin.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioPluginInterface.h"
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Platform/ManagedRuntime/Array.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/IcallMarshalling.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingUtility.h"

// The list is named again in RegisterAudioBindings, ahead of the registration header; the two
// names must stay the same so that both headers work from one list.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/AudioModule.inc"
#include "Runtime/Scripting/InternalCallBindings.h"
#include "Runtime/Scripting/InternalCallRegistry.h"

namespace
{
    // These three helpers dereference the lookup's result at once, so they are for the receiver
    // only. Object arguments that may be null go through ScriptingBindingArgument and are handled
    // as pointers.
    AudioSource& Source(mrt::Object* self) { return *ScriptingBindingSelf<AudioSource>(self); }
    AudioListener& Listener(mrt::Object* self) { return *ScriptingBindingSelf<AudioListener>(self); }
    AudioClip& Clip(mrt::Object* self) { return *ScriptingBindingSelf<AudioClip>(self); }

    // The warnings' context: the source's instance id, 0 for a null or
    // destroyed one.
    int32_t ContextID(mrt::Object* self)
    {
        // The argument lookup is used even though this is the receiver, because a warning may
        // concern a source that is already gone.
        AudioSource* source = ScriptingBindingArgument<AudioSource>(self);
        return source != nullptr ? source->GetInstanceID() : 0;
    }

    // Serves the name readers of both the listener and the source; `extension` picks the
    // extension's name over the property's. The id leaves as raw bytes, so `out` must point at
    // four writable bytes.
    int32_t ReadName(AudioExtensionProperties& properties, int32_t index, void* out, bool extension)
    {
        const int32_t id = extension ? properties.ReadExtensionName(index) : properties.ReadPropertyName(index);
        std::memcpy(out, &id, sizeof(id));
        return id;
    }

    // The reverse of ReadName's copy: the four bytes at `name` are taken as an id, with no demand
    // on their alignment.
    int32_t NameAt(const void* name)
    {
        int32_t id = 0;
        std::memcpy(&id, name, sizeof(id));
        return id;
    }

    // The recording driver of a device name (null or empty: the default
    // device); -1 without an audio manager or for an unknown name.
    int32_t MicrophoneDeviceID(mrt::String* name)
    {
        // Since a missing manager already gives -1, the microphone calls below can use
        // GetAudioManagerPtr() without a check once they hold any other device number.
        AudioManager* manager = GetAudioManagerPtr();
        if (manager == nullptr)
            return -1;
        IcallStringArgument text(name);
        return manager->GetRecordDeviceIndex(name != nullptr ? text.ToString() : core::string());
    }
}

// AudioSettings ------------------------------------------------------------

double AudioSettingsBindings::get_dspTime()
{
    AudioManager* manager = GetAudioManagerPtr();
    // Script reads 0 while there is no manager, so a clock that stays at 0 can mean that audio is
    // absent.
    return manager != nullptr ? manager->GetDSPTime() : 0.0;
}

mrt::Ref<mrt::String> AudioSettingsBindings::GetSpatializerPluginName()
{
    AudioManager* manager = GetAudioManagerPtr();
    return ScriptingBindingStringResult(manager != nullptr ? manager->GetCurrentSpatializerName() : core::string());
}

mrt::Ref<mrt::String> AudioSettingsBindings::GetAmbisonicDecoderPluginName()
{
    AudioManager* manager = GetAudioManagerPtr();
    return ScriptingBindingStringResult(manager != nullptr ? manager->GetCurrentAmbisonicDecoderName(kAudioEffectIsAmbisonicDecoder)
                                                           : core::string());
}

// AudioExtensionManager ----------------------------------------------------

mrt::Ref<mrt::Object> AudioExtensionManagerBindings::GetAudioListener()
{
    AudioManager* manager = GetAudioManagerPtr();
    // Script gets null both without a manager and with a manager that has no active listener; it
    // can't tell the two apart.
    AudioListener* listener = manager != nullptr ? manager->GetActiveListener() : nullptr;
    return listener != nullptr ? ScriptingWrapperForObject(listener) : mrt::Ref<mrt::Object>();
}

// AudioClip ----------------------------------------------------------------

float AudioClipBindings::get_length(mrt::Object* self) { return Clip(self).GetLength(); }
bool AudioClipBindings::get_ambisonic(mrt::Object* self) { return Clip(self).m_Ambisonic; }

// AudioListener ------------------------------------------------------------

void AudioListenerBindings::set_volume(float value)
{
    // The volume belongs to the manager and not to one listener, which is why there is no
    // receiver. Without a manager the value is dropped, not kept for later.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetVolume(value);
}

int32_t AudioListenerBindings::GetNumExtensionProperties(mrt::Object* self)
{
    return Listener(self).GetExtensionProperties().GetCount();
}
void AudioListenerBindings::INTERNAL_CALL_ReadExtensionName(mrt::Object* self, int32_t index, void* name)
{
    ReadName(Listener(self).GetExtensionProperties(), index, name, true);
}
void AudioListenerBindings::INTERNAL_CALL_ReadExtensionPropertyName(mrt::Object* self, int32_t index, void* name)
{
    ReadName(Listener(self).GetExtensionProperties(), index, name, false);
}
float AudioListenerBindings::ReadExtensionPropertyValue(mrt::Object* self, int32_t index)
{
    return Listener(self).GetExtensionProperties().ReadValue(index);
}
void AudioListenerBindings::INTERNAL_CALL_ClearExtensionProperties(mrt::Object* self, void* extensionName)
{
    // The name arrives by pointer, in the same form in which ReadExtensionName hands it out, and
    // is turned back into an id first.
    Listener(self).GetExtensionProperties().Clear(NameAt(extensionName));
}

// AudioSource --------------------------------------------------------------

float AudioSourceBindings::get_volume(mrt::Object* self) { return Source(self).GetVolume(); }
void AudioSourceBindings::set_volume(mrt::Object* self, float value) { Source(self).SetVolume(value); }
float AudioSourceBindings::get_pitch(mrt::Object* self) { return Source(self).GetPitch(); }

void AudioSourceBindings::set_pitch(mrt::Object* self, float value)
{
    // Refused before the receiver is needed, so a destroyed source warns too.
    if (std::isinf(value))
    {
        // Infinity of either sign ends here and the pitch in use stays as it was.
        WarningStringWithInstanceID("Attempt to set pitch to infinite value from script ignored!", ContextID(self));
        return;
    }
    // NaN needs its own test because std::isinf is false for it. Past both tests the pitch is
    // finite; zero and negative values go on to SetPitch.
    if (std::isnan(value))
    {
        WarningStringWithInstanceID("Attempt to set pitch to NaN value from script ignored!", ContextID(self));
        return;
    }
    Source(self).SetPitch(value);
}

// The position is handed over as a float, whose steps grow with its size: from 16384 seconds on
// they are about 2 ms.
float AudioSourceBindings::get_time(mrt::Object* self) { return float(Source(self).GetTime()); }
void AudioSourceBindings::set_time(mrt::Object* self, float value) { Source(self).SetTime(value); }

mrt::Ref<mrt::Object> AudioSourceBindings::get_clip(mrt::Object* self)
{
    AudioClip* clip = Source(self).GetAudioClip();
    return clip != nullptr ? ScriptingWrapperForObject(clip) : mrt::Ref<mrt::Object>();
}

void AudioSourceBindings::set_clip(mrt::Object* self, mrt::Object* clip)
{
    // A null or destroyed clip arrives as a null pointer and is still passed on, so assigning null
    // reaches the source, unlike in PlayOneShotHelper.
    Source(self).SetAudioClip(ScriptingBindingArgument<AudioClip>(clip));
}

void AudioSourceBindings::Play(mrt::Object* self, uint64_t delay)
{
    // This only warns; the delayed playback still goes ahead.
    if (delay != 0)
        WarningStringWithInstanceID("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!",
                                    ContextID(self));
    // The old argument counts samples at a fixed rate.
    constexpr double kLegacyDelayRateHz = 44100.0;
    // Play takes two things in one number: below zero is a delay from now, zero or more is a
    // scheduled time. A delay of 22050 samples becomes -0.5, half a second, whatever the output's
    // real rate is. No delay gives -0.0, which compares equal to 0.
    Source(self).Play(double(delay) * (-1.0 / kLegacyDelayRateHz));
}

void AudioSourceBindings::PlayDelayed(mrt::Object* self, float delay)
{
    // The sign is turned so that Play takes the number as a delay: 1.5 becomes -1.5. A negative
    // delay is replaced by 0, since turning -2 into 2 would make it a scheduled time.
    Source(self).Play(delay < 0.0f ? 0.0 : -double(delay));
}

// Times below zero are raised to 0, because Play would take -3 as a delay of three seconds and not
// as a time in the past.
void AudioSourceBindings::PlayScheduled(mrt::Object* self, double time) { Source(self).Play(std::max(time, 0.0)); }
void AudioSourceBindings::SetScheduledStartTime(mrt::Object* self, double time) { Source(self).SetScheduledStartTime(time); }
void AudioSourceBindings::Stop(mrt::Object* self) { Source(self).Stop(true); }
void AudioSourceBindings::INTERNAL_CALL_Pause(mrt::Object* self) { Source(self).Pause(); }
bool AudioSourceBindings::get_isPlaying(mrt::Object* self) { return Source(self).IsPlaying(); }

void AudioSourceBindings::PlayOneShotHelper(mrt::Object* self, mrt::Object* clip, float volumeScale)
{
    AudioClip* native = ScriptingBindingArgument<AudioClip>(clip);
    // A missing clip ends the call without a message, and before the receiver is looked up.
    if (native == nullptr)
        return;
    Source(self).PlayOneShot(*native, volumeScale);
}

bool AudioSourceBindings::get_loop(mrt::Object* self) { return Source(self).GetLoop(); }
void AudioSourceBindings::set_loop(mrt::Object* self, bool value) { Source(self).SetLoop(value); }
bool AudioSourceBindings::get_ignoreListenerVolume(mrt::Object* self) { return Source(self).GetIgnoreListenerVolume(); }
void AudioSourceBindings::set_ignoreListenerVolume(mrt::Object* self, bool value) { Source(self).SetIgnoreListenerVolume(value); }
void AudioSourceBindings::set_playOnAwake(mrt::Object* self, bool value) { Source(self).SetPlayOnAwake(value); }
bool AudioSourceBindings::get_ignoreListenerPause(mrt::Object* self) { return Source(self).GetIgnoreListenerPause(); }
void AudioSourceBindings::set_ignoreListenerPause(mrt::Object* self, bool value) { Source(self).SetIgnoreListenerPause(value); }
int32_t AudioSourceBindings::get_velocityUpdateMode(mrt::Object* self) { return Source(self).GetVelocityUpdateMode(); }
void AudioSourceBindings::set_velocityUpdateMode(mrt::Object* self, int32_t value) { Source(self).SetVelocityUpdateMode(value); }
float AudioSourceBindings::get_panStereo(mrt::Object* self) { return Source(self).GetPanStereo(); }
void AudioSourceBindings::set_panStereo(mrt::Object* self, float value) { Source(self).SetPanStereo(value); }
float AudioSourceBindings::get_spatialBlend(mrt::Object* self) { return Source(self).GetSpatialBlend(); }
void AudioSourceBindings::set_spatialBlend(mrt::Object* self, float value) { Source(self).SetSpatialBlend(value); }
bool AudioSourceBindings::get_spatializeInternal(mrt::Object* self) { return Source(self).GetSpatialize(); }
float AudioSourceBindings::get_reverbZoneMix(mrt::Object* self) { return Source(self).GetReverbZoneMix(); }
void AudioSourceBindings::set_reverbZoneMix(mrt::Object* self, float value) { Source(self).SetReverbZoneMix(value); }
bool AudioSourceBindings::get_bypassEffects(mrt::Object* self) { return Source(self).GetBypassEffects(); }
void AudioSourceBindings::set_bypassEffects(mrt::Object* self, bool value) { Source(self).SetBypassEffects(value); }
bool AudioSourceBindings::get_bypassListenerEffects(mrt::Object* self) { return Source(self).GetBypassListenerEffects(); }
void AudioSourceBindings::set_bypassListenerEffects(mrt::Object* self, bool value) { Source(self).SetBypassListenerEffects(value); }
bool AudioSourceBindings::get_bypassReverbZones(mrt::Object* self) { return Source(self).GetBypassReverbZones(); }
void AudioSourceBindings::set_bypassReverbZones(mrt::Object* self, bool value) { Source(self).SetBypassReverbZones(value); }
float AudioSourceBindings::get_dopplerLevel(mrt::Object* self) { return Source(self).GetDopplerLevel(); }
void AudioSourceBindings::set_dopplerLevel(mrt::Object* self, float value) { Source(self).SetDopplerLevel(value); }
float AudioSourceBindings::get_spread(mrt::Object* self) { return Source(self).GetSpread(); }
void AudioSourceBindings::set_spread(mrt::Object* self, float value) { Source(self).SetSpread(value); }
int32_t AudioSourceBindings::get_priority(mrt::Object* self) { return Source(self).GetPriority(); }
void AudioSourceBindings::set_priority(mrt::Object* self, int32_t value) { Source(self).SetPriority(value); }
float AudioSourceBindings::get_minDistance(mrt::Object* self) { return Source(self).GetMinDistance(); }
void AudioSourceBindings::set_minDistance(mrt::Object* self, float value) { Source(self).SetMinDistance(value); }
float AudioSourceBindings::get_maxDistance(mrt::Object* self) { return Source(self).GetMaxDistance(); }
void AudioSourceBindings::set_maxDistance(mrt::Object* self, float value) { Source(self).SetMaxDistance(value); }
int32_t AudioSourceBindings::get_rolloffMode(mrt::Object* self) { return Source(self).GetRolloffMode(); }
void AudioSourceBindings::set_rolloffMode(mrt::Object* self, int32_t value) { Source(self).SetRolloffMode(value); }

int32_t AudioSourceBindings::GetNumExtensionProperties(mrt::Object* self) { return Source(self).GetExtensionProperties().GetCount(); }
void AudioSourceBindings::INTERNAL_CALL_ReadExtensionName(mrt::Object* self, int32_t index, void* name)
{
    ReadName(Source(self).GetExtensionProperties(), index, name, true);
}
void AudioSourceBindings::INTERNAL_CALL_ReadExtensionPropertyName(mrt::Object* self, int32_t index, void* name)
{
    ReadName(Source(self).GetExtensionProperties(), index, name, false);
}
float AudioSourceBindings::ReadExtensionPropertyValue(mrt::Object* self, int32_t index)
{
    return Source(self).GetExtensionProperties().ReadValue(index);
}
void AudioSourceBindings::INTERNAL_CALL_ClearExtensionProperties(mrt::Object* self, void* extensionName)
{
    Source(self).GetExtensionProperties().Clear(NameAt(extensionName));
}

// Microphone ---------------------------------------------------------------

mrt::Ref<mrt::Object> MicrophoneBindings::Start(mrt::String* deviceName, bool loop, int32_t lengthSec, int32_t frequency)
{
    // This copy of the name serves the error message; MicrophoneDeviceID reads the managed string
    // for itself.
    IcallStringArgument name(deviceName);
    const int32_t device = MicrophoneDeviceID(deviceName);
    // An unknown name and a missing manager raise the same message. The code further down relies
    // on the raise leaving the function: only then is the manager known to be there.
    if (device == -1)
        RaiseArgumentException("Couldn't acquire device ID for device name %s", name.ToString().c_str());
    if (lengthSec <= 0)
        RaiseArgumentException("Length of recording must be greater than zero seconds (was: %d seconds)", lengthSec);
    // Together with the check above this admits 1 to 3599 seconds; 3600 already raises.
    if (lengthSec >= 60 * 60)
        RaiseArgumentException("Length of recording must be less than one hour (was: %d seconds)", lengthSec);
    // Only the lower end is tested here; a high rate goes on to StartRecord as it is.
    if (frequency <= 0)
        RaiseArgumentException("Frequency of recording must be greater than zero (was: %d Hz)", frequency);
    // The recording comes back as an instance id, not as a clip pointer, so the managed wrapper is
    // found through the id.
    const InstanceID clip = GetAudioManagerPtr()->StartRecord(device, loop, lengthSec, frequency);
    return mrt::Ref<mrt::Object>(ScriptingWrapperForInstanceID(clip).Get());
}

void MicrophoneBindings::End(mrt::String* deviceName)
{
    const int32_t device = MicrophoneDeviceID(deviceName);
    // Ending on an unknown device, or without a manager, does nothing, whereas Start raises for
    // the same name.
    if (device != -1)
        GetAudioManagerPtr()->EndRecord(device);
}

mrt::Ref<mrt::ArrayBase> MicrophoneBindings::get_devices()
{
    AudioManager* manager = GetAudioManagerPtr();
    // Without a manager the list is empty, so script gets an array of length 0 and not null.
    const std::vector<core::string> names = manager != nullptr ? manager->GetRecordDevices() : std::vector<core::string>();
    // The elements are references to strings, hence the pointer size. The length is fixed here, so
    // the loop below must fill exactly one slot for each name.
    ScriptingArrayPtr array = ScriptingArrayNew(mrt::TypeOf<mrt::String>::Get(), int32_t(sizeof(void*)), int32_t(names.size()));
    auto* strings = static_cast<mrt::Array<mrt::Ref<mrt::String>>*>(array.Get());
    for (size_t i = 0; i < names.size(); ++i)
        (*strings)[int32_t(i)] = mrt::Ref<mrt::String>(ScriptingBindingStringResult(names[i]).Get());
    return mrt::Ref<mrt::ArrayBase>(array.Get());
}

// An unknown device neither records nor has a position.
bool MicrophoneBindings::IsRecording(mrt::String* deviceName)
{
    const int32_t device = MicrophoneDeviceID(deviceName);
    // The device test has to come first: it keeps the manager from being dereferenced when there
    // is none.
    return device != -1 && GetAudioManagerPtr()->IsRecording(device);
}

int32_t MicrophoneBindings::GetPosition(mrt::String* deviceName)
{
    const int32_t device = MicrophoneDeviceID(deviceName);
    // An unknown device answers 0, which can also be the position of a recording that has just
    // begun; IsRecording tells the two apart.
    return device != -1 ? int32_t(GetAudioManagerPtr()->GetRecordPosition(device)) : 0;
}

void RegisterAudioBindings()
{
// The registration header is included inside the function body, so what it expands to runs as part
// of this call.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/AudioModule.inc"
#include "Runtime/Scripting/InternalCallRegistration.h"
    // The sample provider keeps its own registration function; calling it here lets one call to
    // RegisterAudioBindings cover it too.
    RegisterAudioSampleProviderBindings();
}
