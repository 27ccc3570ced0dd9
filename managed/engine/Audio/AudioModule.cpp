/*
 * Turns calls on clips, sources, the listener, the settings and the microphone into internal
 * calls, and passes the engine's callbacks back to script handlers or to the extension manager. On
 * a play callback the source's extensions are looked up or created through AudioExtensionManager,
 * stored in fields on the source and prepared; the audio update callback then drives the manager's
 * RunUpdate. Sources and the listener share one template for attaching extensions. Sample
 * providers hold an engine id that Dispose gives up once, either on request or from the
 * destructor. The Bind functions and the registration at the end publish types and members under
 * string names, which must stay in step with the callers that look them up by name.
 */
#include "managed/engine/Audio/AudioModule.h"

#include "managed/engine/Audio/AudioExtensionManager.h"

// The slot header is included once for each list, with MRT_ICALL_LIST naming the list to expand. A
// further list needs its own define directly before its own include.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/AudioModule.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/AudioSampleProvider.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    // The extension manager's one internal call lives with the module's list,
    // so the list's slots are made in one unit only.
    mrt::Ref<VezozEngine::Object> AudioExtensionManager::GetAudioListener()
    {
        // The result is typed as the general engine object, so a caller that wants listener
        // members has to cast it first.
        return mrt::As<VezozEngine::Object>(icall::AudioExtensionManager::GetAudioListener());
    }

    // AudioClip -------------------------------------------------------------

    float AudioClip::get_length() { return icall::AudioClip::get_length(this); }
    // This flag decides on both play paths, PlayOneShot and InvokeOnAudioSourcePlay, whether a
    // decoder extension is attached.
    bool AudioClip::get_ambisonic() { return icall::AudioClip::get_ambisonic(this); }

    void AudioClip::InvokePCMReaderCallback_Internal(mrt::Ref<mrt::Array<float>> samples)
    {
        // With no handler stored the array is left just as the engine passed it in; nothing here
        // fills it with silence.
        if (pcmReadHandler)
            pcmReadHandler->Invoke(samples);
    }

    void AudioClip::InvokePCMSetPositionCallback_Internal(int32_t position)
    {
        if (pcmPositionHandler)
            pcmPositionHandler->Invoke(position);
    }

    // The strings are the names under which the engine finds the two callbacks. Renaming a C++
    // method is harmless as long as its string stays; changing a string breaks the lookup.
    void AudioClip::Bind(mrt::ClassBuilder<AudioClip>& c)
    {
        c.Field("pcmReadHandler", &AudioClip::pcmReadHandler);
        c.Field("pcmPositionHandler", &AudioClip::pcmPositionHandler);
        c.Method("get_length", &AudioClip::get_length);
        c.Method("get_ambisonic", &AudioClip::get_ambisonic);
        // The published parameter name is "data", although the C++ parameter is called samples.
        c.Method("InvokePCMReaderCallback_Internal", &AudioClip::InvokePCMReaderCallback_Internal, {"data"});
        c.Method("InvokePCMSetPositionCallback_Internal", &AudioClip::InvokePCMSetPositionCallback_Internal, {"position"});
    }

    // AudioSource -----------------------------------------------------------

    float AudioSource::get_volume() { return icall::AudioSource::get_volume(this); }
    void AudioSource::set_volume(float value) { icall::AudioSource::set_volume(this, value); }
    float AudioSource::get_pitch() { return icall::AudioSource::get_pitch(this); }
    void AudioSource::set_pitch(float value) { icall::AudioSource::set_pitch(this, value); }
    float AudioSource::get_time() { return icall::AudioSource::get_time(this); }
    void AudioSource::set_time(float value) { icall::AudioSource::set_time(this, value); }
    mrt::Ref<AudioClip> AudioSource::get_clip() { return mrt::As<AudioClip>(icall::AudioSource::get_clip(this)); }
    // The clip goes down as a raw pointer, and a null reference is not filtered out here.
    void AudioSource::set_clip(const mrt::Ref<AudioClip>& value) { icall::AudioSource::set_clip(this, value.Get()); }

    // No extension is touched here. The extensions of an ordinary play are attached in
    // AudioSettings::InvokeOnAudioSourcePlay, which the engine invokes.
    void AudioSource::Play(uint64_t delay) { icall::AudioSource::Play(this, delay); }
    void AudioSource::PlayDelayed(float delay) { icall::AudioSource::PlayDelayed(this, delay); }
    void AudioSource::PlayScheduled(double time) { icall::AudioSource::PlayScheduled(this, time); }
    void AudioSource::SetScheduledStartTime(double time) { icall::AudioSource::SetScheduledStartTime(this, time); }
    void AudioSource::Stop() { icall::AudioSource::Stop(this); }
    void AudioSource::Pause() { icall::AudioSource::INTERNAL_CALL_Pause(this); }
    bool AudioSource::get_isPlaying() { return icall::AudioSource::get_isPlaying(this); }

    // Plays a clip that need not be the source's own, so the ambisonic test looks at the argument
    // and not at get_clip(). Only the decoder is handled here; no spatializer is attached on this
    // path. An ambisonic clip leads into the extension manager, which ties such a call to the main
    // thread.
    void AudioSource::PlayOneShot(const mrt::Ref<AudioClip>& clip, float volumeScale)
    {
        // The object test comes first because get_ambisonic is called through the reference. A
        // clip that fails the test skips the decoder step but is still handed to the engine below.
        if (VezozEngine::Object::op_Implicit(clip) && clip->get_ambisonic())
        {
            mrt::Ref<SourceExtension> decoder = AudioExtensionManager::AttachDecoderFor(mrt::Ref<AudioSource>(this));
            // No decoder is a normal outcome, for instance when no extension type could be
            // instantiated; the clip then plays without one.
            if (decoder)
                AudioExtensionManager::PrepareForPlay(decoder);
        }
        // Comes after the decoder has been prepared, so that the extension is in place before the
        // engine is asked to start the sound.
        icall::AudioSource::PlayOneShotHelper(this, clip.Get(), volumeScale);
    }

    bool AudioSource::get_loop() { return icall::AudioSource::get_loop(this); }
    void AudioSource::set_loop(bool value) { icall::AudioSource::set_loop(this, value); }
    bool AudioSource::get_ignoreListenerVolume() { return icall::AudioSource::get_ignoreListenerVolume(this); }
    void AudioSource::set_ignoreListenerVolume(bool value) { icall::AudioSource::set_ignoreListenerVolume(this, value); }
    void AudioSource::set_playOnAwake(bool value) { icall::AudioSource::set_playOnAwake(this, value); }
    bool AudioSource::get_ignoreListenerPause() { return icall::AudioSource::get_ignoreListenerPause(this); }
    void AudioSource::set_ignoreListenerPause(bool value) { icall::AudioSource::set_ignoreListenerPause(this, value); }
    AudioVelocityUpdateMode AudioSource::get_velocityUpdateMode()
    {
        // The internal call speaks plain integers, so the enum's numbers are part of the contract
        // with the engine: 1 comes back as Fixed and 2 as Dynamic. The cast checks no range, and a
        // number outside the enum would pass through unchanged.
        return static_cast<AudioVelocityUpdateMode>(icall::AudioSource::get_velocityUpdateMode(this));
    }
    void AudioSource::set_velocityUpdateMode(AudioVelocityUpdateMode value)
    {
        icall::AudioSource::set_velocityUpdateMode(this, static_cast<int32_t>(value));
    }
    float AudioSource::get_panStereo() { return icall::AudioSource::get_panStereo(this); }
    void AudioSource::set_panStereo(float value) { icall::AudioSource::set_panStereo(this, value); }
    float AudioSource::get_spatialBlend() { return icall::AudioSource::get_spatialBlend(this); }
    void AudioSource::set_spatialBlend(float value) { icall::AudioSource::set_spatialBlend(this, value); }
    // The slot's name differs from the accessor's: it is get_spatializeInternal in the
    // internal-call list.
    bool AudioSource::get_spatialize() { return icall::AudioSource::get_spatializeInternal(this); }
    float AudioSource::get_reverbZoneMix() { return icall::AudioSource::get_reverbZoneMix(this); }
    void AudioSource::set_reverbZoneMix(float value) { icall::AudioSource::set_reverbZoneMix(this, value); }
    bool AudioSource::get_bypassEffects() { return icall::AudioSource::get_bypassEffects(this); }
    void AudioSource::set_bypassEffects(bool value) { icall::AudioSource::set_bypassEffects(this, value); }
    bool AudioSource::get_bypassListenerEffects() { return icall::AudioSource::get_bypassListenerEffects(this); }
    void AudioSource::set_bypassListenerEffects(bool value) { icall::AudioSource::set_bypassListenerEffects(this, value); }
    bool AudioSource::get_bypassReverbZones() { return icall::AudioSource::get_bypassReverbZones(this); }
    void AudioSource::set_bypassReverbZones(bool value) { icall::AudioSource::set_bypassReverbZones(this, value); }
    float AudioSource::get_dopplerLevel() { return icall::AudioSource::get_dopplerLevel(this); }
    void AudioSource::set_dopplerLevel(float value) { icall::AudioSource::set_dopplerLevel(this, value); }
    float AudioSource::get_spread() { return icall::AudioSource::get_spread(this); }
    void AudioSource::set_spread(float value) { icall::AudioSource::set_spread(this, value); }
    int32_t AudioSource::get_priority() { return icall::AudioSource::get_priority(this); }
    void AudioSource::set_priority(int32_t value) { icall::AudioSource::set_priority(this, value); }
    float AudioSource::get_minDistance() { return icall::AudioSource::get_minDistance(this); }
    void AudioSource::set_minDistance(float value) { icall::AudioSource::set_minDistance(this, value); }
    float AudioSource::get_maxDistance() { return icall::AudioSource::get_maxDistance(this); }
    void AudioSource::set_maxDistance(float value) { icall::AudioSource::set_maxDistance(this, value); }
    AudioRolloffMode AudioSource::get_rolloffMode()
    {
        return static_cast<AudioRolloffMode>(icall::AudioSource::get_rolloffMode(this));
    }
    // Sends the enum's number, so Linear reaches the engine as 1. Renumbering AudioRolloffMode
    // would change what the engine receives.
    void AudioSource::set_rolloffMode(AudioRolloffMode value) { icall::AudioSource::set_rolloffMode(this, static_cast<int32_t>(value)); }

    int32_t AudioSource::GetNumExtensionProperties() { return icall::AudioSource::GetNumExtensionProperties(this); }
    PropertyName AudioSource::ReadExtensionName(int32_t index)
    {
        // The engine returns the name through a pointer instead of as a result. The local starts
        // as a default PropertyName, and that is what the caller gets if nothing is written. The
        // index is passed on unchecked.
        PropertyName name;
        icall::AudioSource::INTERNAL_CALL_ReadExtensionName(this, index, &name);
        return name;
    }
    PropertyName AudioSource::ReadExtensionPropertyName(int32_t index)
    {
        PropertyName name;
        icall::AudioSource::INTERNAL_CALL_ReadExtensionPropertyName(this, index, &name);
        return name;
    }
    float AudioSource::ReadExtensionPropertyValue(int32_t index) { return icall::AudioSource::ReadExtensionPropertyValue(this, index); }
    void AudioSource::ClearExtensionProperties(PropertyName extensionName)
    {
        // The address is that of the by-value parameter, so it is valid only until this call
        // returns.
        icall::AudioSource::INTERNAL_CALL_ClearExtensionProperties(this, &extensionName);
    }

    namespace
    {
        // A new instance of the type when it derives from the extension
        // class E; a type of another kind makes nothing.
        template <class E, class Field>
        mrt::Ref<E> AttachExtensionTo(Field& field, const mrt::Ref<mrt::Type>& type)
        {
            // An extension that is already attached wins, and the requested type is then not
            // looked at. Asking for a different type later therefore returns the old instance. The
            // engine's object test is used here, so a field whose object fails it is treated as
            // empty and filled anew.
            if (VezozEngine::Object::op_Implicit(field))
                return field;
            mrt::Ref<E> created;
            // The tests run from left to right, each guarding the next: a null type, or one
            // without class info, ends the check before IsSubclassOf is reached. In those cases
            // created stays null.
            if (type && type->GetClassInfo() != nullptr && type->GetClassInfo()->IsSubclassOf(mrt::TypeOf<E>::Get()))
                created = mrt::As<E>(ScriptableObject::CreateInstance(type));
            // Stored even when nothing was created. With a null type, for example, an old
            // reference that failed the test above is cleared, null is returned, and the next call
            // tries again. The new instance's ownerSource or ownerListener is not set here.
            field = created;
            return created;
        }
    }

    // The spatial and the decoder extension have separate fields, so one source can carry both at
    // once and attaching one never replaces the other.
    mrt::Ref<SourceExtension> AudioSource::AttachSpatialExtension(const mrt::Ref<mrt::Type>& extensionType)
    {
        return AttachExtensionTo<SourceExtension>(spatialExtension, extensionType);
    }

    mrt::Ref<SourceExtension> AudioSource::AttachDecoderExtension(const mrt::Ref<mrt::Type>& extensionType)
    {
        return AttachExtensionTo<SourceExtension>(decoderExtension, extensionType);
    }

    // Publishes only part of the class: pitch, time, rolloff and the distance accessors, among
    // others, can be called from C++ but are not in this table.
    void AudioSource::Bind(mrt::ClassBuilder<AudioSource>& c)
    {
        c.Field("spatialExtension", &AudioSource::spatialExtension);
        c.Field("decoderExtension", &AudioSource::decoderExtension);
        c.Method("get_volume", &AudioSource::get_volume);
        c.Method("set_volume", &AudioSource::set_volume);
        c.Method("get_clip", &AudioSource::get_clip);
        c.Method("set_clip", &AudioSource::set_clip);
        // A member pointer carries no C++ default arguments, so the default delay of Play, like
        // the default volumeScale of PlayOneShot, is not part of what is bound.
        c.Method("Play", &AudioSource::Play, {"delay"});
        c.Method("PlayDelayed", &AudioSource::PlayDelayed, {"delay"});
        c.Method("Stop", &AudioSource::Stop);
        c.Method("Pause", &AudioSource::Pause);
        c.Method("get_isPlaying", &AudioSource::get_isPlaying);
        c.Method("PlayOneShot", &AudioSource::PlayOneShot, {"clip", "volumeScale"});
        c.Method("get_loop", &AudioSource::get_loop);
        c.Method("set_loop", &AudioSource::set_loop);
    }

    // AudioListener ---------------------------------------------------------

    void AudioListener::set_volume(float value) { icall::AudioListener::set_volume(value); }
    int32_t AudioListener::GetNumExtensionProperties() { return icall::AudioListener::GetNumExtensionProperties(this); }
    PropertyName AudioListener::ReadExtensionName(int32_t index)
    {
        // Works as in AudioSource: the engine fills the local through the pointer, and a default
        // PropertyName comes back if it writes nothing.
        PropertyName name;
        icall::AudioListener::INTERNAL_CALL_ReadExtensionName(this, index, &name);
        return name;
    }
    PropertyName AudioListener::ReadExtensionPropertyName(int32_t index)
    {
        PropertyName name;
        icall::AudioListener::INTERNAL_CALL_ReadExtensionPropertyName(this, index, &name);
        return name;
    }
    float AudioListener::ReadExtensionPropertyValue(int32_t index) { return icall::AudioListener::ReadExtensionPropertyValue(this, index); }
    void AudioListener::ClearExtensionProperties(PropertyName extensionName)
    {
        icall::AudioListener::INTERNAL_CALL_ClearExtensionProperties(this, &extensionName);
    }
    // The listener has a single extension field, unlike a source with its two. The shared template
    // demands a type derived from ListenerExtension here, so a source extension type yields null.
    mrt::Ref<ListenerExtension> AudioListener::AttachExtension(const mrt::Ref<mrt::Type>& extensionType)
    {
        return AttachExtensionTo<ListenerExtension>(spatialExtension, extensionType);
    }

    void AudioListener::Bind(mrt::ClassBuilder<AudioListener>& c)
    {
        c.Field("spatialExtension", &AudioListener::spatialExtension);
        c.Method("set_volume", &AudioListener::set_volume, {"value"});
    }

    // AudioSettings ---------------------------------------------------------

    double AudioSettings::get_dspTime() { return icall::AudioSettings::get_dspTime(); }
    mrt::Ref<mrt::String> AudioSettings::GetSpatializerPluginName() { return icall::AudioSettings::GetSpatializerPluginName(); }
    mrt::Ref<mrt::String> AudioSettings::GetAmbisonicDecoderPluginName()
    {
        return icall::AudioSettings::GetAmbisonicDecoderPluginName();
    }

    void AudioSettings::InvokeOnAudioConfigurationChanged(bool deviceWasChanged)
    {
        // The handler is static and empty until something subscribes; without one the notification
        // is dropped and not kept for a later subscriber.
        if (configurationChangedHandler)
            configurationChangedHandler->Invoke(deviceWasChanged);
    }

    // This is the point where the engine's audio update enters the extension manager. If the
    // engine could not find this method by name, RunUpdate would not be reached from here.
    void AudioSettings::InvokeOnAudioManagerUpdate() { AudioExtensionManager::RunUpdate(); }

    // Prepares the extensions of a source that is being played: first the spatializer, whatever
    // the clip, then the decoder if the source's own clip is ambisonic. One play can thus prepare
    // two extensions, one or none. The source must not be null, since its clip is read without a
    // check.
    void AudioSettings::InvokeOnAudioSourcePlay(mrt::Ref<AudioSource> source)
    {
        mrt::Ref<SourceExtension> spatializer = AudioExtensionManager::AttachSpatializerFor(source);
        if (VezozEngine::Object::op_Implicit(spatializer))
            AudioExtensionManager::PrepareForPlay(spatializer);
        mrt::Ref<AudioClip> clip = source->get_clip();
        // A source without a clip stops here, before get_ambisonic is called; its spatializer has
        // been prepared by then.
        if (VezozEngine::Object::op_Implicit(clip) && clip->get_ambisonic())
        {
            mrt::Ref<SourceExtension> decoder = AudioExtensionManager::AttachDecoderFor(source);
            if (decoder)
                AudioExtensionManager::PrepareForPlay(decoder);
        }
    }

    void AudioSettings::Bind(mrt::ClassBuilder<AudioSettings>& c)
    {
        // Bound as a static field because AudioSettings has no instances: its constructor is
        // deleted.
        c.StaticField("configurationChangedHandler", &AudioSettings::configurationChangedHandler);
        c.Method("get_dspTime", &AudioSettings::get_dspTime);
        c.Method("InvokeOnAudioConfigurationChanged", &AudioSettings::InvokeOnAudioConfigurationChanged, {"deviceWasChanged"});
        c.Method("InvokeOnAudioManagerUpdate", &AudioSettings::InvokeOnAudioManagerUpdate);
        c.Method("InvokeOnAudioSourcePlay", &AudioSettings::InvokeOnAudioSourcePlay, {"source"});
    }

    // Microphone ------------------------------------------------------------

    mrt::Ref<AudioClip> Microphone::Start(const mrt::Ref<mrt::String>& deviceName, bool loop, int32_t lengthSec, int32_t frequency)
    {
        // Length and frequency go to the engine unchecked, and the returned object is cast to a
        // clip.
        return mrt::As<AudioClip>(icall::Microphone::Start(deviceName.Get(), loop, lengthSec, frequency));
    }
    void Microphone::End(const mrt::Ref<mrt::String>& deviceName) { icall::Microphone::End(deviceName.Get()); }
    mrt::Ref<mrt::Array<mrt::Ref<mrt::String>>> Microphone::get_devices()
    {
        return mrt::As<mrt::Array<mrt::Ref<mrt::String>>>(icall::Microphone::get_devices());
    }
    bool Microphone::IsRecording(const mrt::Ref<mrt::String>& deviceName) { return icall::Microphone::IsRecording(deviceName.Get()); }
    int32_t Microphone::GetPosition(const mrt::Ref<mrt::String>& deviceName) { return icall::Microphone::GetPosition(deviceName.Get()); }

    // IsRecording and GetPosition are not in this table, so they are reachable from C++ only as
    // far as this binding goes.
    void Microphone::Bind(mrt::ClassBuilder<Microphone>& c)
    {
        c.Method("get_devices", &Microphone::get_devices);
        c.Method("Start", &Microphone::Start, {"deviceName", "loop", "lengthSec", "frequency"});
        c.Method("End", &Microphone::End, {"deviceName"});
    }
}

namespace VezozEngine::Experimental::Audio
{
    AudioSampleProvider::~AudioSampleProvider()
    {
        // The finaliser: nothing it meets may escape a destructor.
        if (m_FinalizerSuppressed)
            return;
        // A destructor is noexcept by default, so an exception leaving it would end the process
        // through std::terminate. Whatever Dispose raises is therefore swallowed here.
        try
        {
            Dispose();
        }
        catch (...)
        {
        }
    }

    // Breaks the link between the engine's provider and this object. The handlers stay stored, and
    // get_id returns 0 afterwards.
    void AudioSampleProvider::Dispose()
    {
        // An id of 0 means there is no engine provider to release. With id 7 the first call passes
        // 7 to the engine and sets the field to 0; a second call skips the block. A
        // default-constructed object never makes the engine call.
        if (id != 0)
        {
            // Has to come before the id is cleared, since the id tells the engine which provider
            // is meant. If this call throws, both the id and the finaliser flag keep their values,
            // so a later Dispose tries again.
            icall::AudioSampleProvider::InternalSetScriptingPtr(id, nullptr);
            id = 0;
        }
        // Set outside the block, so that an object without a provider also counts as disposed and
        // its destructor returns at once.
        m_FinalizerSuppressed = true;
    }

    // Passes this provider as the sender, so one handler can serve several providers. The handler
    // runs on the calling thread and should not assume the main one.
    void AudioSampleProvider::InvokeSampleFramesAvailable(int32_t sampleFrameCount)
    {
        // The engine's count is signed and the handler's is unsigned. It must not be negative: -1
        // would arrive as 4294967295.
        if (framesAvailableHandler)
            framesAvailableHandler->Invoke(mrt::Ref<AudioSampleProvider>(this), static_cast<uint32_t>(sampleFrameCount));
    }

    void AudioSampleProvider::InvokeSampleFramesOverflow(int32_t droppedSampleFrameCount)
    {
        // The number handed on counts the frames that were dropped, not those still available,
        // with the same change from signed to unsigned.
        if (framesOverflowHandler)
            framesOverflowHandler->Invoke(mrt::Ref<AudioSampleProvider>(this), static_cast<uint32_t>(droppedSampleFrameCount));
    }

    void AudioSampleProvider::add_framesAvailable(const mrt::Ref<FramesHandler>& handler)
    {
        // The combined delegate replaces the stored one, so handlers added earlier are kept. The
        // field is null before the first subscription and is passed to Combine as it is.
        framesAvailableHandler = FramesHandler::Combine(framesAvailableHandler, handler);
    }
    void AudioSampleProvider::remove_framesAvailable(const mrt::Ref<FramesHandler>& handler)
    {
        // The result has to be stored back, as Remove returns the remaining delegate. Should that
        // be null, InvokeSampleFramesAvailable goes back to doing nothing.
        framesAvailableHandler = FramesHandler::Remove(framesAvailableHandler, handler);
    }
    void AudioSampleProvider::add_framesOverflow(const mrt::Ref<FramesHandler>& handler)
    {
        framesOverflowHandler = FramesHandler::Combine(framesOverflowHandler, handler);
    }
    void AudioSampleProvider::remove_framesOverflow(const mrt::Ref<FramesHandler>& handler)
    {
        framesOverflowHandler = FramesHandler::Remove(framesOverflowHandler, handler);
    }

    // The add and remove functions for the two events are not bound; from this table a provider
    // can only be identified, disposed and notified.
    void AudioSampleProvider::Bind(mrt::ClassBuilder<AudioSampleProvider>& c)
    {
        c.Method("get_id", &AudioSampleProvider::get_id);
        c.Method("Dispose", &AudioSampleProvider::Dispose);
        c.Method("InvokeSampleFramesAvailable", &AudioSampleProvider::InvokeSampleFramesAvailable, {"sampleFrameCount"});
        c.Method("InvokeSampleFramesOverflow", &AudioSampleProvider::InvokeSampleFramesOverflow, {"droppedSampleFrameCount"});
    }
}

namespace VezozEngine
{
    // Registers each type under its managed namespace and name, with dots where C++ writes "::".
    // These strings are separate from the C++ names, so moving a class to another C++ namespace
    // does not change how it is looked up.
    void RegisterAudioModuleClasses(mrt::Assembly& audioModule)
    {
        audioModule.Register<AudioVelocityUpdateMode>("VezozEngine", "AudioVelocityUpdateMode");
        audioModule.Register<AudioRolloffMode>("VezozEngine", "AudioRolloffMode");
        audioModule.Register<AudioClip>("VezozEngine", "AudioClip");
        audioModule.Register<AudioSource>("VezozEngine", "AudioSource");
        audioModule.Register<AudioListener>("VezozEngine", "AudioListener");
        audioModule.Register<AudioSettings>("VezozEngine", "AudioSettings");
        audioModule.Register<Microphone>("VezozEngine", "Microphone");
        audioModule.Register<Experimental::Audio::AudioSampleProvider>("VezozEngine.Experimental.Audio", "AudioSampleProvider");
        audioModule.Register<Audio::AudioClipPlayable>("VezozEngine.Audio", "AudioClipPlayable");
        audioModule.Register<Audio::AudioMixerPlayable>("VezozEngine.Audio", "AudioMixerPlayable");
        audioModule.Register<Audio::AudioPlayableOutput>("VezozEngine.Audio", "AudioPlayableOutput");
        // The extension classes join the same assembly last, after AudioSource and AudioListener,
        // to which they refer.
        RegisterAudioExtensionClasses(audioModule);
    }
}
