#pragma once

// A queue of interleaved float sample frames between one producer (a video's
// decoder) and one consumer (the kit's mixer thread or a script), and the
// kit channel that plays one. Providers are known by a process-wide id so
// that a managed peer, a video player and channels share one.
//
// The producer and the consumer each move only their own position of the
// one-second ring; neither takes a lock. A gap in the data is faded out
// before it and faded in after it over 64 frames.

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

#include "Modules/Audio/sound/SoundChannel.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

class AudioSampleProvider;

// A counted reference to a provider; empty by default.
class AudioSampleProviderRef
{
public:
    AudioSampleProviderRef() = default;
    explicit AudioSampleProviderRef(AudioSampleProvider* provider); // takes a new count
    AudioSampleProviderRef(const AudioSampleProviderRef& other);
    AudioSampleProviderRef& operator=(const AudioSampleProviderRef& other);
    ~AudioSampleProviderRef();

    AudioSampleProvider* Get() const { return m_Provider; }
    AudioSampleProvider* operator->() const { return m_Provider; }
    explicit operator bool() const { return m_Provider != nullptr; }
    void Reset();

private:
    AudioSampleProvider* m_Provider = nullptr;
};

class AudioSampleProvider
{
public:
    using Handler = void (*)(void* userData, uint32_t providerId, uint32_t frameCount);

    // Makes a provider and registers it; its id (never 0).
    static uint32_t Create(uint16_t channelCount, uint32_t sampleRate);
    // A new counted reference in `out` (replacing what it held); false for
    // an unknown id, which leaves `out` alone.
    static bool Acquire(uint32_t id, AudioSampleProviderRef& out);
    // Drops the registry's count; the provider lives on while others hold
    // it. False for an unknown id.
    static bool Release(uint32_t id);

    virtual ~AudioSampleProvider();

    // Producer side: the frames queued (the rest are dropped and reported).
    uint32_t QueueSampleFrames(const float* interleaved, uint32_t frameCount);
    // Consumer side: fills `out` (room for `sampleCount` samples) and
    // answers the frames written.
    uint32_t ConsumeSampleFrames(float* out, uint32_t sampleCount);

    void SetEnableSilencePadding(bool enabled);
    bool GetEnableSilencePadding() const { return m_EnableSilencePadding.load(std::memory_order_relaxed); }
    void SetIsPlaying(bool playing) { m_IsPlaying.store(playing, std::memory_order_relaxed); }
    void SetSpeed(float speed) { m_Speed.store(speed, std::memory_order_relaxed); }
    // The consumer drops everything queued before the call, fading out first.
    void Flush();
    void SetManagedPeer(ScriptingObjectPtr peer);
    ScriptingObjectPtr GetManagedPeer() const;

    void SetFreeSampleFrameCountLowThreshold(uint32_t frames) { m_FreeSampleFrameCountLowThreshold.store(frames, std::memory_order_relaxed); }
    uint32_t GetFreeSampleFrameCountLowThreshold() const { return m_FreeSampleFrameCountLowThreshold.load(std::memory_order_relaxed); }
    void SetEnableSampleFramesAvailableEvents(bool enabled) { m_EnableSampleFramesAvailableEvents.store(enabled, std::memory_order_relaxed); }
    void SetSampleFramesAvailableNativeHandler(Handler handler, void* userData);
    void SetSampleFramesOverflowNativeHandler(Handler handler, void* userData);

    uint32_t GetId() const { return m_Id; }
    uint16_t GetChannelCount() const { return m_ChannelCount; }
    uint32_t GetSampleRate() const { return m_SampleRate; }
    uint32_t GetMaxSampleFrameCount() const { return m_SampleRate; }
    uint32_t GetAvailableSampleFrameCount() const;
    uint32_t GetFreeSampleFrameCount() const;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void RemoveRef();

    // For tests: the next id `Create` hands out comes after `id`.
    static void SetLastIdForTests(uint32_t id);

private:
    AudioSampleProvider(uint16_t channelCount, uint32_t sampleRate);

    enum class HistoryMode
    {
        kDrain, // every older chunk goes
        kDrop,  // the oldest chunk goes
        kKeep,
    };

    uint64_t ReadableSamples() const;
    // Straight from the ring into `out`: the samples copied.
    uint32_t ReadRing(float* out, uint32_t samples);
    void DropRing(uint32_t samples);
    // The samples produced into `out` at the current speed; `ranDry` when
    // the ring is empty afterwards.
    uint32_t ReadAtSpeed(float* out, uint32_t samples);
    uint32_t TakeIntoHistory(uint32_t samples, HistoryMode mode);
    // Copies the history range starting `back` samples before the newest,
    // `length` long, to `out`, crossfading its first `crossfade` samples
    // with what `out` holds.
    void CopyHistory(float* out, uint32_t back, uint32_t length, uint32_t crossfade) const;
    uint64_t NextRandom();
    void FadeIn(float* frames, uint32_t frameCount) const;
    void FadeOut(float* frames, uint32_t frameCount);
    void RaiseAvailable(uint32_t frames);
    void RaiseOverflow(uint32_t frames);

    std::atomic<int32_t> m_RefCount{1};
    const uint32_t m_Id;
    const uint16_t m_ChannelCount;
    const uint32_t m_SampleRate;
    ScriptingGCHandle m_ManagedPeer;

    std::atomic<uint32_t> m_FreeSampleFrameCountLowThreshold{0};
    uint32_t m_ThresholdAtLastEvent = 0;
    std::atomic<bool> m_EnableSampleFramesAvailableEvents{false};
    Handler m_AvailableHandler = nullptr;
    void* m_AvailableUserData = nullptr;
    Handler m_OverflowHandler = nullptr;
    void* m_OverflowUserData = nullptr;
    // Warned once until the consumer drains the queue.
    std::atomic<bool> m_OverflowWarned{false};

    std::atomic<uint32_t> m_FramesToSkip{0};
    alignas(64) std::atomic<uint64_t> m_ReadPosition{0};
    alignas(64) std::atomic<uint64_t> m_WritePosition{0};
    alignas(64) std::vector<float> m_Buffer;

    std::atomic<bool> m_EnableSilencePadding{false};
    std::atomic<bool> m_Starved{true};

    // Consumer side only: the samples taken at other speeds than 1.
    std::deque<std::vector<float>> m_History;
    uint64_t m_HistoryTotal = 0;
    uint64_t m_GrainPosition = 0;
    uint64_t m_RandomState = 0;

    std::atomic<bool> m_IsPlaying{true};
    std::atomic<float> m_Speed{1.0f};
};

// Plays a provider through the kit: an effect unit whose read pulls the
// provider's frames, on a channel of its own.
class AudioSampleProviderChannel
{
public:
    // Null when the provider is unknown or the kit makes no unit or channel.
    static AudioSampleProviderChannel* Create(uint32_t providerId);
    ~AudioSampleProviderChannel();
    AudioSampleProviderChannel(const AudioSampleProviderChannel&) = delete;
    AudioSampleProviderChannel& operator=(const AudioSampleProviderChannel&) = delete;

    // Stops the channel and lets the unit go; the object stays.
    void Release();
    void SetIsPlaying(bool playing);
    // Every live channel lets go of its unit (when the kit closes).
    static void ReleaseAll();

    audiokit::DSP* GetDSP() const { return m_Dsp; }
    const SoundChannel& GetChannel() const { return m_Channel; }
    AudioSampleProvider* GetProvider() const { return m_SampleProvider.Get(); }

private:
    explicit AudioSampleProviderChannel(uint32_t providerId);
    bool Init();
    static int ReadCallback(audiokit::DSPState* state, float* in, float* out, unsigned length, int inChannels, int outChannels);

    audiokit::DSP* m_Dsp = nullptr;
    audiokit::Channel* m_KitChannel = nullptr;
    SoundChannel m_Channel;
    AudioSampleProviderRef m_SampleProvider;
};

// The provider's managed peer call ("InternalSetScriptingPtr").
void RegisterAudioSampleProviderBindings();
