#pragma once

// The audio asset. Its samples lie in a resource file region; the clip
// decides how the kit opens them (decoded, compressed or streamed; blocking
// or in the background), asks the sound cache for its sound and hands out
// channels, optionally starting on the kit's DSP clock.

#include <cstdint>

#include "Modules/Audio/Public/sound/SoundChannel.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/File/StreamedResource.h"
#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"

class SampleClip : public NamedObject
{
    DECLARE_RUNTIME_TYPE(SampleClip, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit SampleClip(MemLabelId label);
    ~SampleClip() override;

    // The clip leaves the cache's modified list and its sounds lose it.
    void CleanupBeforeDestroy() override;
    SoundHandle::LoadState GetLoadState() const;
    virtual void OnBeforeDomainUnload() {}
    virtual bool UnloadAudioData() { return true; }
    virtual void ReloadAfterPlayMode();

    SoundWeakBlock<SampleClip>* GetWeakBlock() const { return m_WeakBlock; }
    const SoundHandle& GetSoundHandle() const { return m_Sound; }
    void DropSoundHandle() { m_Sound = SoundHandle(); }
    int GetCompressionFormat() const { return m_CompressionFormat; }
    float GetSerializedLength() const { return m_Length; }
    int GetSerializedFrequency() const { return m_Frequency; }
    const StreamedResource& GetResource() const { return m_Resource; }

    int m_Frequency = 0;
    int m_Channels = 0;
    int m_BitsPerSample = 0;
    bool m_IsTrackerFormat = false;
    bool m_Ambisonic = false;
    float m_Length = 0.0f;
    int m_LoadType = 0;
    SoundHandle m_Sound;
    int m_SubsoundIndex = 0;
    bool m_PreloadAudioData = true;
    bool m_LoadInBackground = false;
    bool m_Legacy3D = false;
    StreamedResource m_Resource;
    int m_CompressionFormat = 0;

protected:
    SoundWeakBlock<SampleClip>* m_WeakBlock = nullptr;
};

class AudioClip : public SampleClip
{
    DECLARE_RUNTIME_TYPE(AudioClip, SampleClip)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum LoadType : int
    {
        kDecompressOnLoad = 0,
        kCompressedInMemory = 1,
        kStreaming = 2,
    };

    explicit AudioClip(MemLabelId label);
    ~AudioClip() override;

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    // Runs on the loading thread once the record was read: a preloading
    // clip opens its kit sound there.
    void PostLoadAssetWork() override;
    void OnBeforeDomainUnload() override;

    unsigned CalculateFMODMode() const;
    uint32_t GetInstanceFlags() const;
    void LoadFromResource();
    bool LoadAudioData();
    bool UnloadAudioData() override;
    SoundChannel CreateChannel(bool paused, uint64_t startTime = 0);
    bool LoadSound();
    SoundHandle CreateSound();
    void ReleaseSound();
    void CreateSoundOnLoadingThread();
    unsigned GetFrequency() const;
    float GetLength() const;
    bool SetFromFMODSound(SoundHandle::Instance* instance);
    void ReloadAfterPlayMode() override;

    bool HasStreamData() const { return m_HasStreamData; }
    SoundHandle::Instance* GetPendingInstance() const { return m_PendingInstance; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_LoadType, "m_LoadType");
        transfer.Transfer(m_Channels, "m_Channels");
        transfer.Transfer(m_Frequency, "m_Frequency");
        transfer.Transfer(m_BitsPerSample, "m_BitsPerSample");
        transfer.Transfer(m_Length, "m_Length");
        transfer.Transfer(m_IsTrackerFormat, "m_IsTrackerFormat");
        transfer.Transfer(m_Ambisonic, "m_Ambisonic");
        transfer.Align();
        transfer.Transfer(m_SubsoundIndex, "m_SubsoundIndex");
        transfer.Transfer(m_PreloadAudioData, "m_PreloadAudioData");
        transfer.Transfer(m_LoadInBackground, "m_LoadInBackground");
        transfer.Transfer(m_Legacy3D, "m_Legacy3D");
        transfer.Align();
        transfer.Transfer(m_Resource, "m_Resource");
        transfer.Transfer(m_CompressionFormat, "m_CompressionFormat");
        transfer.Align();
    }

private:
    int EffectiveLoadType() const;

    // Run-time clips (microphone) carry a stream record; asset clips none.
    bool m_HasStreamData = false;
    SoundHandle::Instance* m_PendingInstance = nullptr;
};

void RegisterAudioClipTypes();
