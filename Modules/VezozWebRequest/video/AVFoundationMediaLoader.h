#pragma once

// The decoder of one video clip over the media kit: opens a clip by URL, by
// local path or as a region of a larger file, waits until it is ready, then
// plays, seeks and hands out frames and audio. Every asynchronous event of
// the kit reaches the owner through the update queue, which the owner
// flushes on the main thread.

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/VezozWebRequest/video/SimpleLock.h"
#include "Platform/MediaKit/MediaKit.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

class AVFoundationMediaLoader;
class AVFoundationVideoPlayback;
class TextureCache;
class Texture2D;
class VideoDataFileProvider;

using CMTime = mediakit::CMTime;

struct PixelBufferBlitter
{
    TextureCache* textureCache = nullptr;
    Texture2D* texture = nullptr;
};

// The owner's record, valid until it stops the loader's output.
struct PlayerPriv
{
    AVFoundationMediaLoader* loader = nullptr;
    AVFoundationVideoPlayback* playback = nullptr;
    bool flag = false;
    PixelBufferBlitter blitter;
};

struct DirectAudioInfo
{
    float volume = 1.0f;
    float mute = 0.0f; // 1.0 muted
};

// The private storage of one audio tap.
struct AudioTapStorage
{
    PlayerPriv* owner = nullptr;
    dynamic_array<float> scratch;
    uint16_t trackIndex = 0;
    // Set under the lock, which a processing call holds while it reaches
    // the owner: once the output stops, no call is left using the playback.
    std::mutex lock;
    std::atomic<bool> stopped{false};
    AudioSampleProviderRef provider;
};

class AVFoundationMediaLoader : public mediakit::ResourceLoaderDelegate
{
public:
    typedef void (*ErrorCallback)(void* target, const core::string& message);
    typedef void (*EventCallback)(void* target);
    using Block = std::function<void()>;

    // initWithPlayerPriv:hasSplitAlpha:
    AVFoundationMediaLoader(PlayerPriv* priv, bool hasSplitAlpha);
    // dealloc: closes first.
    ~AVFoundationMediaLoader() override;
    AVFoundationMediaLoader(const AVFoundationMediaLoader&) = delete;
    AVFoundationMediaLoader& operator=(const AVFoundationMediaLoader&) = delete;

    // ---- lifecycle, opening and readiness ----
    bool Open(const std::string& url);
    bool OpenWithURL(const core::string& url);
    bool OpenWithFile(const core::string& path, uint64_t offset, uint64_t size);
    void Close();
    bool IsReady() const { return m_Player != nullptr && m_PlayerReady.load(); }
    bool IsPlaying() const { return m_PlayState.load() != 2; }
    bool IsTerminated() const { return m_PlayerPriv.load() == nullptr; }
    int32_t GetStatus() const { return m_Status.load(); }
    void SetStatus(int32_t status) { m_Status.store(status); }
    void SetErrorCallback(ErrorCallback callback, void* target);
    void SetReadyCallback(EventCallback callback, void* target);
    void SetReachedEndCallback(EventCallback callback, void* target);
    void UpdateQueueAdd(Block block);
    void UpdateQueueFlush();
    void ReportError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    static bool SchemeSupported(const std::string& scheme);
    // The output's pull notice: nothing to do, frames are pulled per frame.
    void OutputMediaDataWillChange() {}

    // ---- playback, time and frames ----
    void Play();
    void Pause();
    void Stop();
    void SeekTo(CMTime time, bool doCallbacks, EventCallback completion, void* completionTarget, CMTime toleranceBefore, CMTime toleranceAfter);
    void SeekTo(CMTime time);
    bool CanStep() const;
    void StepForward();
    void SetPlaybackRate(float rate);
    float GetPlaybackRate() const { return m_PlaybackRate; }
    void SetEffectivePlayerRate(float rate);
    CMTime GetCurrentTime();
    bool GetLoop() const { return m_Looping.load(); }
    void SetLoop(bool loop);
    // The caller owns the returned reference; null when no new frame.
    mediakit::PixelBufferRef CopyPixelBufferForItemTime(CMTime clipTime);
    double GetFrameRate() const;
    int32_t GetTimeScale() const;
    double GetDuration() const;
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;
    int32_t GetPixelFormat() const;
    bool HasSplitAlpha() const { return m_HasSplitAlpha; }

    // ---- audio ----
    bool ConfigureAudioOutput();
    void StopOutput();
    // Every tap of the player stops reaching its owner: the kit may still
    // run one whose process is under way when the player lets it go.
    void StopAudioTaps();
    uint16_t GetAudioTrackCount() const { return (uint16_t)m_AudioTaps.size(); }
    core::string GetAudioLanguageCode(uint16_t track) const;
    uint16_t GetAudioChannelCount(uint16_t track) const;
    uint32_t GetAudioSampleRate(uint16_t track) const;
    void SetDirectAudioVolume(float volume, uint16_t track);
    float GetDirectAudioVolume(uint16_t track) const;
    void SetDirectAudioMute(bool mute, uint16_t track);
    bool GetDirectAudioMute(uint16_t track) const;

    // ---- the resource loader of file-region clips ----
    bool ShouldWaitForLoadingOfRequestedResource(mediakit::LoadingRequest& request) override;
    void DidCancelLoadingRequest(mediakit::LoadingRequest&) override {}

    // ---- what the owner and tests read ----
    const mediakit::AssetRef& GetAsset() const { return m_Asset; }
    const mediakit::PlayerItemRef& GetPlayerItem() const { return m_PlayerItem; }
    const mediakit::PlayerRef& GetPlayer() const { return m_Player; }
    const mediakit::CompositionRef& GetComposition() const { return m_Composition; }
    int32_t GetCompositionRateMultiplier() const { return m_CompositionRateMultiplier.load(); }
    bool IsChangingCompositionRateMultiplier() const { return m_ChangingCompositionRateMultiplier.load(); }
    CMTime GetPendingSeekTime() const;
    int32_t GetPlayState() const { return m_PlayState.load(); }
    uint64_t GetReadChunkSize() const { return m_ReadChunkSize.load(); }
    VideoDataFileProvider* GetDataProvider() const { return m_DataProvider; }
    size_t GetDirectAudioInfoCount() const { return m_DirectAudioInfos.size(); }
    const mediakit::AudioProcessingTapRef& GetAudioTap(size_t i) const { return m_AudioTaps[i]; }
    bool IsInitialized() const { return m_Initialized; }

    // The chunk of a file-region read for a track's data rate per frame.
    static uint64_t ReadChunkSizeFor(double dataRate, double frameRate);
    // Clip time to item time: t / n.
    static CMTime DivideTime(const CMTime& t, int32_t n);
    // The clock the frame watchdog reads (seconds); the process clock unless
    // a test sets its own (null restores).
    static void SetClockForTests(double (*clock)());
    static double Now();

private:
    // What the kit's callbacks reach the loader through; emptied when the
    // loader goes, so a late completion finds nothing.
    struct KitLink
    {
        std::mutex mutex;
        AVFoundationMediaLoader* loader = nullptr;

        // Runs fn with the loader while it lives; the loader's destruction waits.
        template<class F>
        void With(F&& fn)
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (loader != nullptr)
                fn(*loader);
        }
    };
    void Prepare(const mediakit::AssetRef& asset, const std::vector<std::string>& keys);
    void ObserveStatus(mediakit::ItemStatus status);
    void ObserveCurrentItem(const mediakit::PlayerItemRef& item);
    void AfterObservation(bool wasPrepared);
    void ConfigureOutput();
    void PlayerItemFailedToPlayToEndTime(const mediakit::Notification& n);
    void PlayerReachedEnd(const mediakit::Notification& n);
    void HandleStallNotification(const mediakit::Notification& n);
    void HandleAudioHardwareRouteChanged(const mediakit::Notification& n);
    void ReadTracks();
    std::string AssetUrlString() const;
    void InstallSingleTrackMix(uint16_t track, float volume);
    void CallError(const core::string& message);

    mediakit::AssetRef m_Asset;
    mediakit::PlayerItemRef m_PlayerItem;
    mediakit::CompositionRef m_Composition;
    std::atomic<int32_t> m_CompositionRateMultiplier{0};
    mutable std::mutex m_PendingSeekMutex;
    CMTime m_PendingSeekTime;
    std::atomic<bool> m_ChangingCompositionRateMultiplier{false};
    mediakit::PlayerRef m_Player;
    mediakit::VideoOutputRef m_VideoOutput;
    VideoDataFileProvider* m_DataProvider = nullptr;
    SimpleLock m_DataProviderLock;
    dynamic_array<mediakit::AudioProcessingTapRef> m_AudioTaps;
    dynamic_array<DirectAudioInfo> m_DirectAudioInfos;
    bool m_Initialized = false;
    std::atomic<bool> m_PlayerReady{false};
    std::atomic<bool> m_PlayerItemReady{false};
    std::atomic<bool> m_AssetTracksReady{false};
    std::atomic<uint64_t> m_ReadChunkSize{0};
    int32_t m_FailedLoadTracksAttempts = 0;
    std::atomic<int32_t> m_PlayState{2};
    double m_TrackWidth = 0, m_TrackHeight = 0;
    int32_t m_TimeScale = 0;
    double m_Duration = 0;
    float m_PlaybackRate = 1.0f;
    double m_FrameRate = 0;
    bool m_SourceHasAlpha = false;
    bool m_HasSplitAlpha;
    std::atomic<int32_t> m_Status{0};
    double m_LastProducedPixelBufferTime;
    bool m_HaveReportedConnectivityError = false;
    ErrorCallback m_ErrorCallback = nullptr;
    EventCallback m_ReadyCallback = nullptr;
    EventCallback m_ReachedEndCallback = nullptr;
    EventCallback m_SeekCompletedCallback = nullptr;
    void* m_ErrorCallbackTarget = nullptr;
    void* m_ReadyCallbackTarget = nullptr;
    void* m_ReachedEndCallbackTarget = nullptr;
    void* m_SeekCompletedCallbackTarget = nullptr;
    std::atomic<bool> m_Looping{false};
    std::vector<Block> m_UpdateQueue;
    alignas(64) ReadWriteSpinLock m_UpdateQueueLock;
    std::atomic<PlayerPriv*> m_PlayerPriv;
    std::shared_ptr<KitLink> m_KitLink;
};
