/*
 * Turns a clip's stored format and load type into an open mode, obtains the sound through the
 * sound manager and makes channels from it. A preloaded clip can open in two steps:
 * PostLoadAssetWork creates a pending instance on the loading thread, and AwakeAfterLoad
 * integrates it into `m_Sound`. Otherwise the handle comes from LoadSound, LoadAudioData or, at
 * the latest, the first CreateChannel.
 */
#include "Modules/Audio/Public/AudioClip.h"

#include "Modules/Audio/AudioKitErrors.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/sound/KitCallNames.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(SampleClip, &NamedObject::s_TypeRecord, "SampleClip", "", 271, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(SampleClip)
RUNTIME_TYPE_RECORD(AudioClip, &SampleClip::s_TypeRecord, "AudioClip", "", 83, kRuntimeTypeConcrete, kRuntimeTypeNotSealed);
IMPLEMENT_OBJECT_SERIALIZE(AudioClip)

namespace
{
    const char* const kClipFile = "./Modules/Audio/Public/AudioClip";
    inline uint32_t Vezoz_HiWord(uint64_t value) { return uint32_t(value >> 32); }
    inline uint32_t Vezoz_LoWord(uint64_t value) { return uint32_t(value & 0xFFFFFFFFu); }

    bool AudioEnabled()
    {
        const AudioManager* manager = GetAudioManagerPtr();
        // A missing manager counts as disabled audio, so callers need only this one test.
        return manager != nullptr && !manager->IsAudioDisabled();
    }
}

// SampleClip ----------------------------------------------------------------

SampleClip::SampleClip(MemLabelId label) : NamedObject(label)
{
    // Weak references share this block and may outlive the clip; a null target tells them that it
    // is gone.
    m_WeakBlock = new SoundWeakBlock<SampleClip>();
    m_WeakBlock->target = this;
}

SampleClip::~SampleClip()
{
    // The handle goes with the members (a clip of a failed load may die on
    // the loading thread, where assigning handles is refused).
    m_WeakBlock->target = nullptr;
    SoundWeakRef<SampleClip>::Drop(m_WeakBlock);
    m_WeakBlock = nullptr;
}

void SampleClip::CleanupBeforeDestroy()
{
    if (SoundManager* manager = GetSoundManager())
        manager->UnregisterModifiedClip(this);
    // The target is cleared here already, but the block itself stays until the destructor, which
    // writes to it once more.
    m_WeakBlock->target = nullptr;
    Super::CleanupBeforeDestroy();
}

SoundHandle::LoadState SampleClip::GetLoadState() const
{
    if (!AudioEnabled())
        return SoundHandle::kLoadStateNone;
    const SoundHandle::Instance* instance = m_Sound.GetInstance();
    return instance ? instance->GetLoadState() : SoundHandle::kLoadStateNone;
}

void SampleClip::ReloadAfterPlayMode()
{
    if (SoundManager* manager = GetSoundManager())
        manager->UnregisterModifiedClip(this);
}

// AudioClip ---------------------------------------------------------------

AudioClip::AudioClip(MemLabelId label) : SampleClip(label) {}

AudioClip::~AudioClip()
{
    ReleaseStreamData();
    // An instance that AwakeAfterLoad never took over has no other owner, so it is destroyed here.
    if (m_PendingInstance)
        SoundHandle::Instance::DestroyUnintegrated(m_PendingInstance);
    m_PendingInstance = nullptr;
}

void AudioClip::CleanupBeforeDestroy()
{
    // The sound goes first, while the clip is still whole; the base clean-up then clears the weak
    // target.
    ReleaseSound();
    Super::CleanupBeforeDestroy();
}

unsigned AudioClip::CalculateFMODMode() const
{
    // The two starting values share 0x12 and differ only in 0x20 against 0x40.
    unsigned mode = (m_CompressionFormat == 4 || m_CompressionFormat == 5 || m_CompressionFormat == 8) ? 0x32u : 0x52u;
    if (m_IsTrackerFormat)
    {
        // A tracker clip never gets the non-blocking flag. Asking for background loading only logs
        // the error, once for each call of this method.
        mode |= 0x4000u;
        if (m_LoadInBackground)
            ErrorStringWithInstanceID("At present background loading of tracked music files is not supported and will therefore block the system. "
                                      "Consider changing the load type of the AudioClip such that it is loaded when the scene is initialized.",
                                      GetInstanceID());
    }
    else if (m_LoadInBackground)
        mode |= audiokit::kModeNonBlocking;
    const int loadType = EffectiveLoadType();
    if (loadType == kStreaming)
        mode |= audiokit::kModeCreateStream;
    else if (loadType == kCompressedInMemory)
        mode |= audiokit::kModeCreateCompressedSample;
    else if (loadType == kDecompressOnLoad)
        mode |= audiokit::kModeCreateSample;
    return mode;
}

// The stored load type is left alone; only the answer differs. Clips of three or more channels
// never reach the length test, so a six-channel stream of 0.3 seconds stays a stream, while a
// stereo one becomes compressed in memory. At exactly 0.5 seconds streaming is kept.
int AudioClip::EffectiveLoadType() const
{
    // Multi-channel compressed clips stream; short stereo or mono streams
    // stay compressed in memory.
    if (m_Channels >= 3)
        return (m_LoadType == kCompressedInMemory && m_CompressionFormat != 0) ? int(kStreaming) : m_LoadType;
    return (m_LoadType == kStreaming && m_Length < 0.5f) ? int(kCompressedInMemory) : m_LoadType;
}

uint32_t AudioClip::GetInstanceFlags() const
{
    // The stream bit of the mode, without its tracker message.
    const bool stream = EffectiveLoadType() == kStreaming;
    return (stream || (m_IsTrackerFormat && m_LoadType == kCompressedInMemory)) ? 1u : 0u;
}

void AudioClip::LoadFromResource()
{
    if (!AudioEnabled() || m_Resource.m_Source.empty())
        return;
    SoundManager* manager = GetSoundManager();
    if (manager == nullptr)
        return;
    m_Sound = manager->GetHandle(m_Resource, m_SubsoundIndex, CalculateFMODMode(), GetInstanceFlags(), this, false);
}

bool AudioClip::LoadAudioData()
{
    // True means only that the request was taken; it is also the answer with audio disabled.
    // GetLoadState tells how far the loading has got.
    if (!AudioEnabled())
        return true;
    LoadFromResource();
    // A clip is registered as modified when its loading departs from its preload setting: loaded
    // here without preloading, or unloaded in UnloadAudioData despite it.
    if (!m_PreloadAudioData)
        if (SoundManager* manager = GetSoundManager())
            manager->RegisterModifiedClip(this);
    return true;
}

bool AudioClip::UnloadAudioData()
{
    if (!AudioEnabled())
        return true;
    const SoundHandle::Instance* instance = m_Sound.GetInstance();
    // Loaded and failed are the finished states; in any other the warning is given and the
    // unloading goes on all the same.
    if (instance && instance->GetLoadState() != SoundHandle::kLoadStateLoaded && instance->GetLoadState() != SoundHandle::kLoadStateFailed)
        WarningStringWithInstanceID("Dynamically unloading a sound that hasn't finished loading yet. If you see this message a lot, some scripts "
                                    "may be doing too many dynamic load/unload operations which will negatively affect performance.",
                                    GetInstanceID());
    SoundManager* manager = GetSoundManager();
    if (manager)
    {
        manager->UnloadClip(this);
        if (m_PreloadAudioData)
            manager->RegisterModifiedClip(this);
    }
    return true;
}

SoundChannel AudioClip::CreateChannel(bool paused, uint64_t startTime)
{
    if (!AudioEnabled())
        return SoundChannel();
    if (!m_Sound.IsValid())
        LoadFromResource();
    SoundChannel channel = m_Sound.CreateChannel(paused);
    if (channel.IsValid() && startTime != 0)
    {
        SoundChannel& ch = channel;
        // The kit takes the 64-bit clock value as two 32-bit halves: 4294967301 goes in as 1 and
        // 5. A start time of 0 means no delay and skips the call.
        const audiokit::Result result = ch->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, Vezoz_HiWord(startTime), Vezoz_LoWord(startTime));
        if (result != audiokit::kOk)
            CheckAudioKitCall(result, kClipFile, 128,
                              "channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, Vezoz_HiWord(startTime), Vezoz_LoWord(startTime))");
    }
    return channel;
}

SoundHandle AudioClip::CreateSound()
{
    if (!AudioEnabled())
        return SoundHandle();
    // Web-stream, movie and script-fed clips open through their stream
    // record, which no asset clip carries.
    if (m_StreamData)
        return CreateStreamSound();
    LoadFromResource();
    return m_Sound;
}

bool AudioClip::LoadSound()
{
    if (!AudioEnabled())
        return false;
    ReleaseSound();
    m_Sound = CreateSound();
    return m_Sound.IsValid();
}

void AudioClip::ReleaseSound()
{
    if (!AudioEnabled())
        return;
    m_Sound.Release();
    if (!m_Resource.m_Source.empty())
        if (SoundManager* manager = GetSoundManager())
            manager->UnloadClip(this);
}

void AudioClip::CreateSoundOnLoadingThread()
{
    // The test for a pending instance matters on a repeated call, which would otherwise overwrite
    // the pointer and lose the first instance.
    if (!AudioEnabled() || !m_PreloadAudioData || m_LoadType == kStreaming || m_Resource.m_Source.empty() || m_PendingInstance)
        return;
    SoundHandle::Instance::CreateFMODSound(&m_PendingInstance, m_Resource.m_Source.c_str(), CalculateFMODMode(), this, uint32_t(m_Resource.m_Size),
                                           uint32_t(m_Resource.m_Offset), nullptr);
}

void AudioClip::PostLoadAssetWork()
{
    Super::PostLoadAssetWork();
    CreateSoundOnLoadingThread();
}

void AudioClip::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if ((mode & 2) != 0 && m_PendingInstance)
    {
        SoundManager* manager = GetSoundManager();
        if (manager)
            m_Sound = manager->IntegrateFMODSound(m_PendingInstance, m_Resource, GetInstanceFlags(), m_SubsoundIndex, SoundHandle::kLoadStateOpening);
        else
            SoundHandle::Instance::DestroyUnintegrated(m_PendingInstance);
        // By now the instance has been either integrated or destroyed, so the pointer must be
        // cleared or the destructor would destroy it again.
        m_PendingInstance = nullptr;
    }
    else if (m_PreloadAudioData && m_LoadType != kStreaming)
        LoadSound();
}


unsigned AudioClip::GetFrequency() const
{
    if (m_StreamData && m_Sound.IsValid())
        return unsigned(SoundHandleAPI::GetFrequency(m_Sound));
    return unsigned(m_Frequency);
}

float AudioClip::GetLength() const
{
    // With a stream record the length comes from the sound, in milliseconds: 2500 gives 2.5
    // seconds.
    if (m_StreamData)
        return SoundHandleAPI::GetLengthMS(m_Sound) / 1000.0f;
    return m_Length;
}

bool AudioClip::SetFromFMODSound(SoundHandle::Instance* instance)
{
    // The stream record marks the clip as fed from outside, which makes GetLength and GetFrequency
    // turn to the sound. The old sound is let go before the new handle is stored.
    EnsureStreamData();
    ReleaseSound();
    SoundManager* manager = GetSoundManager();
    m_Sound = manager ? manager->GetHandleFromFMODSound(instance, 0, this) : SoundHandle();
    return true;
}

void AudioClip::ReloadAfterPlayMode()
{
    Super::ReloadAfterPlayMode();
    // Only a persistent clip has stored data to be read again; one made at run time keeps its
    // present state.
    if (IsPersistent())
        GetPersistentManager().ReloadFromDisk(*this);
}

void RegisterAudioClipTypes()
{
    RegisterTypeWithModule(SampleClip::s_TypeRecord, "Audio", ProduceHelper<SampleClip>);
    RegisterTypeWithModule(AudioClip::s_TypeRecord, "Audio", ProduceHelper<AudioClip>);
}
