/*
 * Connects the audio module to the engine and serves its IAudio interface. Registration gives the
 * module lifecycle a start and a clean-up function: the first creates the module object, publishes
 * it with SetIAudio and hooks three player loop callbacks, the second undoes this. The callbacks
 * look the module up through GetIAudio on each run, and its methods pass the work on to the audio
 * manager, the kit system, script filters or clips. The manager and the kit may be absent, so
 * methods that need them test for that first.
 */
#include "Modules/Audio/AudioModule.h"

#include "Modules/Audio/Public/AudioBindings.h"
#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/AudioCustomFilter.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/sound/SoundManager.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Application/Player/PlayerLoop.h"
#include "Runtime/BaseClasses/ModuleComponentRequirements.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/WWWStream.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"

namespace
{
    // The module's classes need no component kept.
    ModuleComponentRequirements s_Descriptor = {};
    bool s_Initialized = false;
    AudioModule* s_Module = nullptr;

    // Fixed steps reach the manager only while the player loop updates, unlike the frame update
    // below, which has no such test.
    void AudioFixedUpdateCallback()
    {
        if (!PlayerLoopUpdatesEnabled())
            return;
        if (IAudio* audio = GetIAudio())
            audio->FixedUpdate();
    }

    // Runs in frames without updates too: the mixer keeps its clock.
    void UpdateAudioCallback()
    {
        if (IAudio* audio = GetIAudio())
            audio->Update();
    }

    void UpdateVideoTexturesCallback()
    {
        if (!GetPlayerFrameActiveFlag())
            return;
        // The update is skipped without a valid graphics device; the null test must come before
        // IsValidState.
        GfxDevice* device = GetGfxDevicePtr();
        if (device == nullptr || !device->IsValidState())
            return;
        if (IAudio* audio = GetIAudio())
            audio->UpdateVideoTextures();
    }

    // Nothing happens at registration; all set-up waits for InitializeAudioModule.
    void Registered() {}

    // The kit system, when the manager exists and the kit runs.
    audiokit::System* RunningKit()
    {
        AudioManager* manager = GetAudioManagerPtr();
        return manager != nullptr ? manager->GetFMODSystem() : nullptr;
    }
}

void InitializeAudioModule()
{
    // A repeated call must not create a second module or register the bindings twice.
    if (s_Initialized)
        return;
    s_Initialized = true;
    RegisterAudioBindings();
    s_Module = new AudioModule();
    SetIAudio(s_Module);
    SetPlayerLoopSystemCallback("FixedUpdate/AudioFixedUpdate", &AudioFixedUpdateCallback);
    SetPlayerLoopSystemCallback("PostLateUpdate/UpdateAudio", &UpdateAudioCallback);
    SetPlayerLoopSystemCallback("PostLateUpdate/UpdateVideoTextures", &UpdateVideoTexturesCallback);
}

void CleanupAudioModule()
{
    if (!s_Initialized)
        return;
    s_Initialized = false;
    // The callbacks are removed before the module is deleted, because they reach it through
    // GetIAudio.
    SetPlayerLoopSystemCallback("FixedUpdate/AudioFixedUpdate", nullptr);
    SetPlayerLoopSystemCallback("PostLateUpdate/UpdateAudio", nullptr);
    SetPlayerLoopSystemCallback("PostLateUpdate/UpdateVideoTextures", nullptr);
    delete s_Module;
    s_Module = nullptr;
    SetIAudio(nullptr);
}

// A failed manager load leaves slot 3 empty: every operation tests for the
// manager and answers as for a missing one.

void AudioModule::SetPause(bool paused)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetPause(paused);
}

void AudioModule::SetPausedByApplication(bool paused)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetPausedByApplication(paused);
}

void AudioModule::FixedUpdate()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->FixedUpdate();
}

// The manager updates before its sound manager, which may be absent.
void AudioModule::Update()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    manager->Update();
    if (SoundManager* sounds = manager->GetSoundManager())
        sounds->Update();
}

uint64_t AudioModule::GetDSPClock()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetDSPClock() : 0;
}

// Answers 0 when the kit is not running or the query fails, so callers must not divide by the rate
// unchecked.
int32_t AudioModule::GetOutputSampleRate()
{
    audiokit::System* kit = RunningKit();
    int rate = 0;
    if (kit == nullptr || kit->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr) != audiokit::kOk)
        return 0;
    return rate;
}

int32_t AudioModule::GetDSPBufferSize()
{
    audiokit::System* kit = RunningKit();
    unsigned length = 0;
    int count = 0;
    // The kit reports buffer length and buffer count together; only the length is returned.
    if (kit == nullptr || kit->getDSPBufferSize(&length, &count) != audiokit::kOk)
        return 0;
    return int32_t(length);
}

// A script filter's handle is its record.
uint64_t AudioModule::CreateScriptFilter(MonoBehaviour& behaviour)
{
    // The caller owns the filter behind the handle and must pass the handle to ReleaseScriptFilter
    // exactly once.
    return reinterpret_cast<uint64_t>(new AudioCustomFilter(&behaviour));
}

void* AudioModule::GetFilterUnit(uint64_t handle)
{
    return handle != 0 ? reinterpret_cast<AudioCustomFilter*>(handle)->GetOrCreateDSP() : nullptr;
}

// Unlike GetFilterUnit this does not create a unit, so null may also mean that none exists yet.
void* AudioModule::PeekFilterUnit(uint64_t handle)
{
    return handle != 0 ? reinterpret_cast<AudioCustomFilter*>(handle)->GetDSP() : nullptr;
}

void AudioModule::ReleaseScriptFilter(uint64_t handle)
{
    delete reinterpret_cast<AudioCustomFilter*>(handle);
}

void AudioModule::SetFilterBypass(void* unit, bool bypass)
{
    // The pointer must be a unit as GetFilterUnit or PeekFilterUnit returns it, since the cast
    // from void is unchecked.
    if (unit != nullptr)
        static_cast<audiokit::DSP*>(unit)->setBypass(bypass);
}

void AudioModule::AwakeManagerFromLoad(int32_t mode)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AwakeAfterLoad(mode);
}

bool AudioModule::SelectOutputDevice(const GUID& device)
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && manager->SelectOutputDevice(&device);
}

void AudioModule::SetRequestedDevice(const GUID& device)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetRequestedDevice(device);
}

int32_t AudioModule::GetNumOutputDrivers()
{
    audiokit::System* kit = RunningKit();
    int count = 0;
    if (kit == nullptr || kit->getNumDrivers(&count) != audiokit::kOk)
        return 0;
    return count;
}

bool AudioModule::IsAudioDisabled()
{
    AudioManager* manager = GetAudioManagerPtr();
    // A missing manager counts as disabled audio, hence true here.
    return manager == nullptr || manager->IsAudioDisabled();
}

void* AudioModule::CreateClipFromStream(void* stream, const char* url, bool realtime, bool compressed, int32_t type)
{
    AudioClip* clip = CreateObjectOfType<AudioClip>(kMemBaseObject);
    clip->EnsureStreamData();
    // The stream must have been an IWWWStream pointer when it became void. If the stream cannot be
    // set up, the new clip is destroyed at once, so no half-made object is left behind.
    if (!clip->InitStream(static_cast<IWWWStream*>(stream), url, nullptr, realtime, compressed, type))
    {
        DestroySingleObject(clip);
        return nullptr;
    }
    return clip;
}

bool AudioModule::IsURLTypeSupported(const char* url) { return AudioClip::IsURLTypeSupported(url); }

void RegisterAudioModule()
{
    // The descriptor's address identifies the module, so calling this again adds no second entry.
    for (const void* descriptor : GetModuleLifecycleCallbacks().moduleDescriptors)
        if (descriptor == &s_Descriptor)
            return;
    RegisterModuleLifecycle(&s_Descriptor, &Registered, &InitializeAudioModule, &CleanupAudioModule);
}
