#pragma once

// The cache of the kit's sounds. Clips ask it for handles; requests for the
// same resource region, sub-sound and mode share one loaded kit sound, sounds
// opening in the background are polled once a frame, plays asked for before
// a sound is ready wait on it, and a kit sound goes once no handle refers to
// it and its opening has ended.

#include <cstdint>
#include <vector>

#include "Modules/Audio/sound/SoundUserData.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/File/StreamedResource.h"

class SampleClip;
class SoundChannel;
class SoundChannelInstance;
class SoundManager;
struct SoundHandleAPI;

class SoundHandle
{
public:
    enum LoadState : int32_t
    {
        kLoadStateNone = 0,
        kLoadStateOpening = 1,
        kLoadStateOpeningSubSound = 2,
        kLoadStateLoaded = 3,
        kLoadStateFailed = 4,
    };

    class Instance;

    SoundHandle() = default;
    explicit SoundHandle(Instance* instance);
    SoundHandle(const SoundHandle& other);
    SoundHandle& operator=(const SoundHandle& other);
    ~SoundHandle();

    void Release();
    Instance* GetInstance() const { return m_Ref.Get(); }
    bool IsValid() const { return GetInstance() != nullptr; }
    // Empty for an empty handle or a failed sound.
    SoundChannel CreateChannel(bool paused);

    friend bool operator==(const SoundHandle& a, const SoundHandle& b) { return a.m_Ref.Block() == b.m_Ref.Block(); }

private:
    SoundWeakRef<Instance> m_Ref;
};

class SoundHandle::Instance
{
public:
    // Creates the kit sound of a new instance (in no list yet); safe on the
    // loading thread. A format the kit refuses is asked for once more
    // without the suggested type.
    static audiokit::Result CreateFMODSound(Instance** out, const char* name, unsigned mode, SampleClip* clip, uint32_t length,
                                            uint32_t fileOffset, audiokit::CreateSoundExInfo* exInfo);
    // Frees an instance that never entered the cache.
    static void DestroyUnintegrated(Instance* instance);

    Instance();
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    void UpdateLoadState();
    SoundChannel CreateChannel(SoundHandle& handle, bool paused);
    // Stops its channels, lets every handle go empty and disposes it.
    void Dispose();
    void ReleaseIfNotReferenced();

    SoundHandle::LoadState GetLoadState() const { return m_LoadState; }
    audiokit::Sound* GetSound() const { return m_Sound; }
    audiokit::Sound* GetFSB() const { return m_FSB; }
    unsigned GetMode() const { return m_Mode; }
    SampleClip* GetClip() const { return m_Clip.Get(); }
    const StreamedResource& GetResource() const { return m_Resource; }
    uint32_t GetInstanceFlags() const { return m_InstanceFlags; }
    bool IsDisposed() const { return m_Disposed; }
    int GetUpdateCount() const { return m_UpdateCount; }
    Instance* GetNextSibling() const { return m_Next; }
    const std::vector<SoundChannelInstance*>& GetChannelList() const { return m_ChannelList; }
    const std::vector<SoundChannelInstance*>& GetDeferredChannels() const { return m_DeferredChannels; }
    int32_t GetReferenceCount() const { return m_Block->count.load(); }

private:
    friend class SoundManager;
    friend class SoundHandle;
    friend class SoundChannelInstance;
    friend struct SoundHandleAPI;

    void JoinRingAfter(Instance* previous);
    void LeaveRing();
    // Plays the kit sound paused on a free kit channel and gives it to the
    // channel; a refusal is logged (10 and 54 as warnings) and answered.
    audiokit::Result PlayPaused(SoundChannelInstance* channel);
    void UnlinkChannel(SoundChannelInstance* channel);
    // Every change of m_DeferredChannels goes through these two (and the
    // destructor), which keep s_DeferredChannelCount.
    void DeferChannel(SoundChannelInstance* channel);
    void UndeferChannel(SoundChannelInstance* channel);
    int ClipInstanceID() const;
    void ReleaseKitSound();
    void StopChannels();
    // Clears the weak block's target and drops the instance's own
    // reference: every handle then sees no instance.
    void LetGoOfHandles();

    std::vector<Instance*>* m_List = nullptr;
    SoundUserDataGeneric m_UserData;
    int32_t m_SubsoundIndex = -1;
    std::vector<SoundChannelInstance*> m_ChannelList;
    audiokit::Sound* m_FSB = nullptr;
    audiokit::Sound* m_Sound = nullptr;
    SoundHandle::LoadState m_LoadState = SoundHandle::kLoadStateNone;
    unsigned m_Mode = 0;
    SoundWeakRef<SampleClip> m_Clip;
    uint32_t m_InstanceFlags = 0;
    StreamedResource m_Resource;
    std::vector<SoundChannelInstance*> m_DeferredChannels;
    // The channels deferred on all instances together (main thread only).
    static inline size_t s_DeferredChannelCount = 0;
    Instance* m_Previous = this;
    Instance* m_Next = this;
    int32_t m_UpdateCount = 0;
    bool m_Disposed = false;
    SoundWeakBlock<Instance>* m_Block = nullptr;
};

// The query side of an instance reached through a handle; no instance
// answers as no sound.
struct SoundHandleAPI
{
    static SoundHandle::LoadState GetLoadState(const SoundHandle& handle);
    static float GetLengthMS(const SoundHandle& handle);
    static float GetFrequency(const SoundHandle& handle);
};

class SoundManager
{
public:
    // Over the kit system the audio manager started.
    explicit SoundManager(audiokit::System* system);
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    SoundHandle GetHandle(const StreamedResource& resource, int subsoundIndex, unsigned mode, uint32_t instanceFlags, SampleClip* clip,
                          bool forceNew);
    SoundHandle GetHandleFromFMODSound(SoundHandle::Instance* instance, uint32_t instanceFlags, SampleClip* clip);
    audiokit::Result CreateSoundInternal(const char* name, unsigned mode, audiokit::CreateSoundExInfo& exInfo, SoundHandle& out,
                                         uint32_t instanceFlags, SampleClip* clip);
    SoundHandle IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource, uint32_t instanceFlags,
                                   int subsoundIndex, SoundHandle::LoadState state);
    void DisposeSound(SoundHandle::Instance* instance);
    // Updates until every disposed sound is gone, at most 2 s.
    void FlushDisposedSounds();
    void UnloadClip(SampleClip* clip);
    void RegisterModifiedClip(SampleClip* clip);
    void UnregisterModifiedClip(SampleClip* clip);
    void Update();
    void UpdateChannels();

    static void OnExitPlayModeStatic();
    static void OnBeforeDomainUnloadStatic();

    const std::vector<SoundHandle::Instance*>& GetLoadingSounds() const { return m_LoadingSounds; }
    const std::vector<SoundHandle::Instance*>& GetLoadedSounds() const { return m_LoadedSounds; }
    const std::vector<SoundHandle::Instance*>& GetDisposedSounds() const { return m_DisposedSounds; }
    const std::vector<SoundChannelInstance*>& GetChannelInstances() const { return m_ChannelInstances; }
    const std::vector<SampleClip*>& GetModifiedClips() const { return m_ModifiedClips; }

    int m_StatsLoading = 0;
    int m_StatsLoaded = 0;
    int m_StatsDisposed = 0;
    int m_StatsDisposedLoading = 0;

private:
    friend class SoundHandle::Instance;
    friend class SoundChannelInstance;

    static void Move(SoundHandle::Instance* instance, std::vector<SoundHandle::Instance*>* list);
    // Plays the channels waiting on a loaded sound; those the kit refuses
    // stay waiting for the next update.
    void StartDeferredChannels(SoundHandle::Instance* instance);

    audiokit::System* m_System = nullptr;
    std::vector<SoundChannelInstance*> m_ChannelInstances;
    std::vector<SoundHandle::Instance*> m_LoadingSounds;
    std::vector<SoundHandle::Instance*> m_LoadedSounds;
    std::vector<SoundHandle::Instance*> m_DisposedSounds;
    std::vector<SampleClip*> m_ModifiedClips;
};

// The audio manager's sound cache, or null while the kit does not run.
SoundManager* GetSoundManager();
// How long the flush and the shut-down wait for sounds still opening.
void SetSoundOpenWaitLimitForTests(double seconds);
