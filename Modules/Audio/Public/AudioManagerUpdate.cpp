// The audio manager's running side: the frame and fixed updates, pause
// spans kept out of DSP time, output devices, the kit's reload and the
// configuration-changed notification.

#include <cmath>
#include <cstring>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/AudioCustomFilter.h"
#include "Modules/Audio/AudioEffectPlugin.h"
#include "Modules/Audio/AudioKitErrors.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioScriptingClasses.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/mixer/AudioMixer.h"
#include "Runtime/Application/Player/PlayerShutdown.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Platform/ManagedRuntime/Array.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLoadedAssemblies.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

namespace
{
    const char* const kUpdateFile = "./Modules/Audio/Public/AudioManager.cpp";

    // The managed audio settings' callbacks come from the module's class
    // table; a program without the module's assembly calls nothing.
    // Asked every frame: the answer is kept until the loaded assemblies change.
    bool AudioModuleLoaded()
    {
        // All bits set differs from any count seen in practice, so a thread's first call asks.
        // Each thread keeps its own copy and needs no lock.
        thread_local uint64_t s_Changes = ~uint64_t(0);
        thread_local bool s_Loaded = false;
        if (const uint64_t changes = ScriptingLoadedAssembliesChanges(); changes != s_Changes)
        {
            s_Loaded = ScriptingAssemblyIsLoaded("VezozEngine.AudioModule.dll");
            // The count was read before the question was asked, so an assembly loaded in between
            // changes the count again and makes the next call ask anew.
            s_Changes = changes;
        }
        return s_Loaded;
    }

    void InvokeConfigurationChanged(bool deviceWasChanged)
    {
        if (!AudioModuleLoaded())
            return;
        ScriptingInvocation invocation(GetAudioScriptingClasses().audioSettings_InvokeOnAudioConfigurationChanged);
        if (invocation.method == nullptr)
            return;
        invocation.AddBoolean(deviceWasChanged);
        ScriptingExceptionPtr exception;
        invocation.Invoke(&exception);
    }

    bool SameGuid(const GUID& a, const audiokit::Guid& b)
    {
        return std::memcmp(a.data, b.bytes, sizeof(b.bytes)) == 0;
    }

    // Collects the objects before the first call, so objects that f creates are not visited. It
    // takes a plain function pointer, so a lambda passed here cannot capture.
    template<class T>
    void ForEachObject(void (*f)(T&))
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindObjectsOfType(&T::s_TypeRecord, objects, false);
        for (Object* object : objects)
            f(*static_cast<T*>(object));
    }
}

void InvokeAudioSettingsSourcePlay(AudioSource& source)
{
    if (!AudioModuleLoaded() || GetAudioScriptingClasses().audioSettings_InvokeOnAudioSourcePlay == nullptr)
        return;
    Scripting::VezozEngine::AudioSettingsProxy::InvokeOnAudioSourcePlay(ScriptingWrapperForObject(&source), nullptr);
}

// Runs one frame: mixers, waiting sources, listeners and sources first, then the shared state and
// the kit's own update, and last the reload and the notification that may have been asked for
// meanwhile.
void AudioManager::Update()
{
    if (m_FMODSystem == nullptr)
        return;
    if (!m_Mixers.empty())
    {
        const TimeManager* time = GetTimeManagerPtr();
        for (AudioMixer* mixer : m_Mixers)
            mixer->UpdateRuntime(time == nullptr ? 0.0f : mixer->UsesUnscaledTime() ? time->GetUnscaledDeltaTime() : time->GetDeltaTime());
    }
    // Comes before the loop over the sources, so a source scheduled since the last frame joins the
    // list and gets its Update in this same frame.
    StartPendingSources();
    m_Listeners.ForEach([](AudioListener& listener) { listener.Update(); });
    m_Sources.ForEach([](AudioSource& source) { source.Update(); });
    // Reverb zones: none is registered either.

    AudioState& state = GetAudioState();
    int rate = 0;
    m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The mixer thread reads these while effects run (AudioEffectPlugin.cpp).
    __atomic_store_n(&state.sampleRate, unsigned(rate), __ATOMIC_RELAXED);
    // The new value is put together in a local and stored once, so the mixer thread never sees the
    // paused bit cleared for a moment during a pause. Old flags of 2 become 1 when running and 3
    // when paused; other bits are kept.
    unsigned flags = (__atomic_load_n(&state.flags, __ATOMIC_RELAXED) & ~2u) | 1u;
    if (GetPlayerPauseState() != 0)
        flags |= 2u;
    __atomic_store_n(&state.flags, flags, __ATOMIC_RELAXED);

    AudioCustomFilter::RefreshAllOwnerEnabled();
    VZ_AUDIOKIT_CHECKED(kUpdateFile, 1012, m_FMODSystem->update());
    // DeviceCallback only sets this flag, because a reload closes the very system that is calling
    // it. The flag is cleared first, so a request made during the reload is kept for the next
    // frame.
    if (m_ResetRequested)
    {
        m_ResetRequested = false;
        ReloadFMODSoundSystem();
    }
    // Sends what device changes have marked as pending. After a reload the event has already been
    // sent, and this call does nothing unless a handler marked another.
    RaiseConfigurationChanged();
    if (AudioModuleLoaded())
        Scripting::VezozEngine::AudioSettingsProxy::InvokeOnAudioManagerUpdate(nullptr);
}

void AudioManager::FixedUpdate()
{
    if (m_FMODSystem == nullptr)
        return;
    m_Listeners.ForEach([](AudioListener& listener) { listener.FixedUpdate(); });
    m_Sources.ForEach([](AudioSource& source) { source.FixedUpdate(); });
}

// Only queues the source; StartPendingSources starts it later. The sign of the delay picks its
// meaning: above zero it is a time on the GetDSPTime clock in seconds, below zero a wait counted
// from the start, and zero starts at once.
void AudioManager::ScheduleSourceToPlay(AudioSource& source, double delay)
{
    source.m_PlayDelay = delay;
    m_PendingPlays.push_back(source.m_PendingPlayNode);
}

void AudioManager::RemoveSource(AudioSource& source)
{
    // A source sits in the waiting list through one node and in the running list through another,
    // so both must be unlinked before it goes away.
    source.m_PendingPlayNode.RemoveFromList();
    source.m_SourceNode.RemoveFromList();
}

void AudioManager::StartPendingSources()
{
    if (m_FMODSystem == nullptr)
    {
        // Without a system the waiting sources are dropped, not kept for a later one.
        m_PendingPlays.clear();
        return;
    }
    // Most frames start no source: the kit's clock is read only for one.
    if (m_PendingPlays.empty())
        return;
    unsigned high = 0, low = 0;
    VZ_AUDIOKIT_CHECKED(kUpdateFile, 1040, m_FMODSystem->getDSPClock(&high, &low));
    const uint64_t now = (uint64_t(high) << 32) | low;
    m_PendingPlays.ForEach([&](AudioSource& source) {
        SoundChannelInstance* channel = source.m_Channel.Get();
        // A source that has lost its channel does not join the running list, and the clear below
        // takes it off the waiting one.
        if (channel == nullptr)
            return;
        const double delay = source.m_PlayDelay;
        if (delay != 0.0)
        {
            int rate = 0;
            VZ_AUDIOKIT_CHECKED(kUpdateFile, 1050, m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr));
            // A scheduled time gets the paused ticks added back, since GetDSPTime takes them out
            // and the kit counts them. At 48000 Hz with no pauses, 2.5 starts at tick 120000,
            // while -0.5 starts 24000 ticks from now.
            const uint64_t start = delay > 0.0 ? m_TotalPausedDSPTicks + uint64_t(delay * rate) : now + uint64_t(-delay * rate);
            VZ_AUDIOKIT_CHECKED(kUpdateFile, 1053,
                                channel->setDelay(audiokit::kDelayDspClockStart, uint32_t(start >> 32), uint32_t(start & 0xFFFFFFFFu)));
            source.m_HasScheduledStartDelay = true;
        }
        m_Sources.push_back(source.m_SourceNode);
        // The start delay is already on the channel here, so a channel let go by this call waits
        // for its scheduled tick.
        source.UpdatePauseState();
    });
    // Emptied only after the walk, so the nodes stay linked while the loop goes over them.
    m_PendingPlays.clear();
}

void AudioManager::SetPause(bool paused)
{
    if (paused == m_IsPaused)
        return;
    m_IsPaused = paused;
    UpdatePause();
}

void AudioManager::SetPausedByApplication(bool paused)
{
    if (paused == m_IsPausedByApplication)
        return;
    m_IsPausedByApplication = paused;
    // A device may have come back while the player was away.
    if (!paused && m_RunningOnEmulatedOutput)
    {
        // Reloads before UpdatePause, so that the clock read there and the channels updated there
        // belong to the new system.
        ReloadFMODSoundSystem();
        m_RunningOnEmulatedOutput = false;
    }
    UpdatePause();
}

// Measures pause spans on the kit's clock, which runs on during a pause. A pause at tick 96000
// that ends at 144000 adds 48000 to the total that GetDSPTime subtracts.
void AudioManager::UpdatePause()
{
    if (m_FMODSystem == nullptr)
        return;
    const uint64_t clock = GetDSPClock();
    if (m_IsPaused || m_IsPausedByApplication)
    {
        // Zero means that no span is open. When the second kind of pause sets in during the first,
        // the earlier start is kept, and the span closes only when both flags are off.
        if (m_PausedDSPClock == 0)
            m_PausedDSPClock = clock;
    }
    else if (m_PausedDSPClock != 0)
    {
        m_TotalPausedDSPTicks += clock - m_PausedDSPClock;
        m_PausedDSPClock = 0;
    }
    m_Sources.ForEach([](AudioSource& source) { source.UpdatePauseState(); });
}

// Either channel group may be missing and is then passed over. Without a system the stored volume
// stays as it was.
void AudioManager::SetVolume(float volume)
{
    if (m_FMODSystem == nullptr)
        return;
    if (m_ChannelGroup_FX_UseVolume)
        VZ_AUDIOKIT_CHECKED(kUpdateFile, 1100, m_ChannelGroup_FX_UseVolume->setVolume(volume));
    if (m_ChannelGroup_NoFX_UseVolume)
        VZ_AUDIOKIT_CHECKED(kUpdateFile, 1101, m_ChannelGroup_NoFX_UseVolume->setVolume(volume));
    m_CurrentVolume = volume;
}

// The kit's raw clock as one 64-bit count, pauses included; GetDSPTime is the reading without
// them.
uint64_t AudioManager::GetDSPClock() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    unsigned high = 0, low = 0;
    VZ_AUDIOKIT_CHECKED(kUpdateFile, 1110, m_FMODSystem->getDSPClock(&high, &low));
    return (uint64_t(high) << 32) | low;
}

double AudioManager::GetDSPTime() const
{
    if (m_FMODSystem == nullptr)
        return 0.0;
    const int rate = GetOutputSampleRate();
    // Keeps the division below from a zero rate.
    if (rate == 0)
        return 0.0;
    // During a pause the start of the span stands in for the clock, so time stands still. With the
    // span above at 48000 Hz it reads 96000 / 48000 = 2.0 throughout, and on resuming (144000 -
    // 48000) / 48000 = 2.0 again, without a jump.
    const uint64_t ticks = (m_IsPaused || m_IsPausedByApplication) ? m_PausedDSPClock - m_TotalPausedDSPTicks
                                                                     : GetDSPClock() - m_TotalPausedDSPTicks;
    return double(ticks) / rate;
}

int AudioManager::GetOutputSampleRate() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    int rate = 0;
    VZ_AUDIOKIT_CHECKED(kUpdateFile, 1130, m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr));
    return rate;
}

int AudioManager::GetDSPBufferSize() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    unsigned blockSize = 0;
    VZ_AUDIOKIT_CHECKED(kUpdateFile, 1140, m_FMODSystem->getDSPBufferSize(&blockSize, NULL));
    return int(blockSize);
}

int AudioManager::GetNumOutputDrivers() const
{
    if (m_FMODSystem == nullptr)
        return 0;
    int numDrivers = 0;
    VZ_AUDIOKIT_CHECKED(kUpdateFile, 1150, m_FMODSystem->getNumDrivers(&numDrivers));
    return numDrivers;
}

void AudioManager::SetListenerAttributes(const audiokit::Vector& position, const audiokit::Vector& velocity, const audiokit::Vector& up,
                                         const audiokit::Vector& forward, const float* listenerMatrix)
{
    if (m_FMODSystem == nullptr)
        return;
    // The kit takes forward before up, the reverse of this method's own parameters; both have the
    // same type, so the compiler would not catch a swap.
    VZ_AUDIOKIT_CHECKED(kUpdateFile, 1160, m_FMODSystem->set3DListenerAttributes(0, &position, &velocity, &forward, &up));
    // With no listener registered the last matrix stays in place for the spatializers.
    if (!m_Listeners.empty() && listenerMatrix != nullptr)
        std::memcpy(m_SpatializerListenerData.listenerMatrix, listenerMatrix, sizeof(m_SpatializerListenerData.listenerMatrix));
}

// Returns whether the output now plays on the wanted device. A null or invalid GUID means the
// default, driver 0; that path and the one where the device is already current mark no
// configuration change.
bool AudioManager::SelectOutputDevice(const GUID* device)
{
    if (m_FMODSystem == nullptr)
        return false;
    if (device == nullptr || !device->IsValid())
    {
        m_CurrentDeviceGUID = GUID();
        return m_FMODSystem->setDriver(0) == audiokit::kOk;
    }
    int numDrivers = 0, current = 0;
    if (m_FMODSystem->getNumDrivers(&numDrivers) != audiokit::kOk || m_FMODSystem->getDriver(&current) != audiokit::kOk)
        return false;
    char name[64] = {};
    audiokit::Guid guid = {};
    if (m_FMODSystem->getDriverInfo(current, name, sizeof(name), &guid) == audiokit::kOk && SameGuid(*device, guid))
        return true;
    for (int i = 0; i < numDrivers; ++i)
    {
        if (m_FMODSystem->getDriverInfo(i, name, sizeof(name), &guid) != audiokit::kOk || !SameGuid(*device, guid))
            continue;
        const audiokit::Result result = m_FMODSystem->setDriver(i);
        if (result == audiokit::kOk)
        {
            m_ConfigurationChangedPending = true;
            m_DeviceWasChanged = true;
            m_CurrentDeviceGUID = *device;
            return true;
        }
        if (result == audiokit::kErrOutputInit)
        {
            // The wanted device was found but would not start, so the previous driver is put back.
            // After other errors the search goes on.
            m_FMODSystem->setDriver(current);
            return false;
        }
    }
    return false;
}

audiokit::Result AudioManager::DeviceCallback(audiokit::System* system, int type, void*, void* data2)
{
    if (type == audiokit::kSystemCallbackDeviceListChanged)
    {
        int numDrivers = 0;
        const audiokit::Result result = system->getNumDrivers(&numDrivers);
        // With no devices left there is nothing to choose, and the current choice is kept for the
        // next change of the list.
        if (result != audiokit::kOk || numDrivers == 0)
            return result;
        AudioManager* manager = GetAudioManagerPtr();
        if (manager == nullptr)
            return audiokit::kOk;
        // A copy, because SelectOutputDevice writes this member while it still holds a pointer to
        // its argument.
        const GUID current = manager->m_CurrentDeviceGUID;
        if (manager->SelectOutputDevice(&current))
        {
            // Set here too, because SelectOutputDevice reports success for the default or an
            // unchanged device without marking anything.
            manager->m_ConfigurationChangedPending = true;
            manager->m_DeviceWasChanged = true;
        }
        else
        {
            WarningString("Default audio device was changed, but the audio system failed to initialize it. Attempting to reset sound "
                          "system.");
            manager->m_ResetRequested = true;
        }
        return audiokit::kOk;
    }
    if (type == 7)
        return data2 != nullptr ? audiokit::kErrInvalidParam : audiokit::kOk;
    return audiokit::kOk;
}

// Closes the kit and starts it again, then rebuilds what lived in it. Clips load their sounds
// before the sources that play them wake, and listener and script filters follow. If no system
// comes up, nothing is restored and no event is sent.
void AudioManager::ReloadFMODSoundSystem()
{
    if (m_FMODSystem == nullptr)
        return;
    CloseFMOD();
    InitFMOD(audiokit::kOutputAutoDetect);
    if (m_FMODSystem == nullptr)
        return;
    ForEachObject<AudioClip>([](AudioClip& clip) { clip.LoadSound(); });
    ForEachObject<AudioSource>([](AudioSource& source) { source.AwakeAfterLoad(0); });
    m_Listeners.ForEach([](AudioListener& listener) { listener.ApplyFilters(); });
    AudioCustomFilter::RestoreAllAfterReload();
    // Reverb zones come back with their own class.
    m_ConfigurationChangedPending = true;
    RaiseConfigurationChanged();
}

void AudioManager::RaiseConfigurationChanged()
{
    if (!m_ConfigurationChangedPending)
        return;
    // Both flags are taken and cleared before the handlers run, so a change that a handler makes
    // is marked afresh and not wiped afterwards.
    bool deviceWasChanged = m_DeviceWasChanged;
    m_ConfigurationChangedPending = false;
    m_DeviceWasChanged = false;
    // Holds the depth before this call. The outer event has 0 and one raised from inside its
    // handler has 1, and both are sent; a third level has 2 and gets the error instead, which ends
    // an endless chain of reloads.
    const int depth = m_ConfigurationChangedDepth++;
    if (depth < 2)
    {
        GetGlobalCallbacks().Get<kGlobalCallbackAudioConfigurationChanged>().Invoke();
        InvokeConfigurationChanged(deviceWasChanged);
    }
    else
        ErrorString("It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls have been aborted "
                    "after two recursions. Use the deviceWasChanged argument to only call AudioSettings.SetConfiguration in response to "
                    "device changes.");
    --m_ConfigurationChangedDepth;
}

AudioScriptBuffers::AudioScriptBuffers() = default;

AudioScriptBuffers::~AudioScriptBuffers() = default;

// Allocates the managed arrays anew for the kit's current block size and channel counts. Without
// running audio the old arrays stay.
void AudioScriptBuffers::Rebuild()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->IsAudioDisabled() || manager->GetFMODSystem() == nullptr)
        return;
    // Both locks are held while the arrays are swapped. Code that needs the two together must take
    // them in this order, or it can deadlock with this method.
    std::lock_guard<std::mutex> filter(filterLock);
    std::lock_guard<std::mutex> pcm(pcmLock);
    unsigned blockLength = 0;
    int blocks = 0, rate = 0, outputChannels = 0, maxInputChannels = 0;
    int format = 0, resampler = 0;
    manager->GetFMODSystem()->getDSPBufferSize(&blockLength, &blocks);
    manager->GetFMODSystem()->getSoftwareFormat(&rate, &format, &outputChannels, &maxInputChannels, &resampler, nullptr);
    m_PCMArray = mrt::Array<float>::New(kPCMCapacity);
    m_PCMPiece = nullptr;
    // Room for one block in the wider of the two channel counts: 1024 frames with 2 outputs and 6
    // inputs give 6144 floats.
    const int filterCount = int(blockLength) * std::max(outputChannels, maxInputChannels);
    m_FilterArray = filterCount > 0 ? mrt::Array<float>::New(filterCount) : nullptr;
}

// A managed array has a fixed length, so a full request gets the standing array and a shorter one
// an array of exactly its length, kept until the length changes. It takes no lock itself, although
// Rebuild replaces these arrays under pcmLock.
mrt::Array<float>* AudioScriptBuffers::PCMArray(int count)
{
    if (count <= 0 || count > kPCMCapacity)
        return nullptr;
    if (count == kPCMCapacity)
    {
        if (!m_PCMArray)
            m_PCMArray = mrt::Array<float>::New(kPCMCapacity);
        return m_PCMArray.Get();
    }
    if (!m_PCMPiece || m_PCMPiece->Length() != count)
        m_PCMPiece = mrt::Array<float>::New(count);
    return m_PCMPiece.Get();
}

// Keeps one array and replaces it whenever a block of another size arrives, so steady blocks cause
// no new allocation.
mrt::Array<float>* AudioScriptBuffers::FilterArray(int count)
{
    if (count <= 0)
        return nullptr;
    if (!m_FilterArray || m_FilterArray->Length() != count)
        m_FilterArray = mrt::Array<float>::New(count);
    return m_FilterArray.Get();
}

AudioScriptBuffers& AudioManager::GetScriptFilterBuffers()
{
    if (m_ScriptFilterBuffers == nullptr)
    {
        m_ScriptFilterBuffers = new AudioScriptBuffers();
        m_ScriptFilterBuffers->Rebuild();
    }
    return *m_ScriptFilterBuffers;
}
