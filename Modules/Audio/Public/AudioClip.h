#pragma once

// The audio asset. Its samples lie in a resource file region; the clip
// decides how the kit opens them (decoded, compressed or streamed; blocking
// or in the background), asks the sound cache for its sound and hands out
// channels, optionally starting on the kit's DSP clock.

#include <cstdint>

#include "Modules/Audio/sound/SoundChannel.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/File/StreamedResource.h"
#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"

class IWWWStream;
struct AudioClipStreamData;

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

    bool HasStreamData() const { return m_StreamData != nullptr; }
    // The run-time source's record (web stream, movie, script samples,
    // microphone), made on first use.
    AudioClipStreamData& EnsureStreamData();
    AudioClipStreamData* GetStreamData() const { return m_StreamData; }

    // Clips fed at run time (AudioClipStream.cpp). Audio type codes: 0
    // none, 10 IT, 12 MOD, 13 MPEG, 14 Ogg Vorbis, 16 raw PCM, 17 S3M, 20
    // WAV, 21 XM.
    static int GetAudioTypeFromExtension(const core::string& extension);
    static bool IsURLTypeSupported(const char* url);
    bool InitStream(IWWWStream* stream, const char* url, void* movie, bool realtime, bool compressed, int type);
    void SetMovie(void* movie);
    void* GetMovie() const;
    void BindScriptCallbacks();
    // Takes `count` queued movie bytes into `*buffer` when that many wait.
    bool GetQueuedAudioData(void** buffer, unsigned count);
    // Appends decoded movie bytes to the queue.
    void QueueAudioData(const void* data, unsigned count);
    static audiokit::Result WWWOpen(const char* name, int unicode, unsigned* fileSize, void** handle, void** userData);
    static audiokit::Result WWWClose(void* handle, void* userData);
    static audiokit::Result WWWRead(void* handle, void* buffer, unsigned size, unsigned* bytesRead, void* userData);
    static audiokit::Result WWWSeek(void* handle, unsigned position, void* userData);
    static audiokit::Result moviepcmread(audiokit::Sound* sound, void* data, unsigned dataLength);
    static audiokit::Result ScriptPCMReadCallback(audiokit::Sound* sound, void* data, unsigned dataLength);
    static audiokit::Result ScriptPCMSetPositionCallback(audiokit::Sound* sound, int subSound, unsigned position, unsigned timeUnit);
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
    SoundHandle CreateStreamSound();
    void ReleaseStreamData();

    // Run-time clips carry a stream record; asset clips none.
    AudioClipStreamData* m_StreamData = nullptr;
    SoundHandle::Instance* m_PendingInstance = nullptr;
};

void RegisterAudioClipTypes();
