#pragma once

// The media kit: assets whose keys load asynchronously, compositions, player
// items with status and notifications, players with rate, time and seeks,
// video outputs of CPU pixel buffers, audio mixes with processing taps, a
// resource loader for custom URL schemes, and the serial queues and timers
// the kit's callbacks run on. Two back ends decode: "none" refuses every
// asset ("no video decoder on this platform"); "scripted" plays synthetic
// clips (ScriptedClip.h): flat-colour frames, sine audio, scripted stalls,
// route changes and failures, advanced by the caller's clock.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/MediaKit/MediaTime.h"

namespace mediakit
{
    // ---- queues and timers ------------------------------------------------

    // A serial queue on a thread of its own.
    class Queue
    {
    public:
        explicit Queue(const char* name);
        ~Queue();
        Queue(const Queue&) = delete;
        Queue& operator=(const Queue&) = delete;

        void Async(std::function<void()> work);
        // Returns once everything queued before the call has run.
        void WaitIdle();
        const std::string& Name() const { return m_Name; }

    private:
        void Run();
        std::string m_Name;
        std::mutex m_Mutex;
        std::condition_variable m_Wake;
        std::condition_variable m_Idle;
        std::deque<std::function<void()>> m_Work;
        bool m_Busy = false;
        bool m_Quit = false;
        std::thread m_Thread;
    };

    enum class QueuePriority { kHigh, kDefault, kLow };
    Queue& GlobalQueue(QueuePriority priority);
    // The queue of the kit's own events (load completions, observations,
    // notifications, seek completions) and the one the audio taps run on.
    Queue& KitQueue();
    Queue& AudioQueue();
    // Waits until the kit queue, the audio queue and the global queues are idle.
    void WaitKitIdle();

    // A repeating timer source on a queue.
    class Timer
    {
    public:
        virtual ~Timer() = default;
        virtual void Resume() = 0;
        virtual void Cancel() = 0;
    };
    std::shared_ptr<Timer> CreateTimer(Queue& queue, double intervalSeconds, double leewaySeconds, std::function<void()> handler);
    // With manual timers on, new timers never fire by themselves; each
    // TickManualTimers fires every resumed, uncancelled one once, on the
    // calling thread. For tests.
    void SetManualTimers(bool manual);
    void TickManualTimers();
    int LiveManualTimerCount();

    // ---- notifications ----------------------------------------------------

    extern const char* const kItemDidPlayToEndTimeNotification;
    extern const char* const kItemFailedToPlayToEndTimeNotification;
    extern const char* const kItemPlaybackStalledNotification;
    extern const char* const kAudioSessionRouteChangeNotification;
    extern const char* const kFailedToPlayToEndTimeErrorKey;
    extern const char* const kRouteChangeReasonKey;

    struct Notification
    {
        std::string name;
        const void* object = nullptr;
        std::map<std::string, std::string> userInfo;
    };

    // Observers run on the posting thread. Removing an observer waits for a
    // post that is running it, so none runs after its removal returns.
    class NotificationCenter
    {
    public:
        static NotificationCenter& Default();
        // object null: from any sender.
        void AddObserver(const void* owner, const std::string& name, const void* object, std::function<void(const Notification&)> fn);
        void RemoveObserver(const void* owner, const std::string& name, const void* object);
        void Post(const Notification& notification);

    private:
        struct Entry
        {
            const void* owner;
            std::string name;
            const void* object;
            std::function<void(const Notification&)> fn;
        };
        std::recursive_mutex m_Mutex;
        std::vector<Entry> m_Entries;
    };

    // ---- data, pixel buffers, sample buffers ------------------------------

    // Bytes wrapped without copying; the deallocator runs when the last
    // reference goes.
    class Data
    {
    public:
        Data(const void* bytes, size_t length, std::function<void()> deallocator)
            : m_Bytes(bytes), m_Length(length), m_Deallocator(std::move(deallocator)) {}
        ~Data()
        {
            if (m_Deallocator)
                m_Deallocator();
        }
        Data(const Data&) = delete;
        Data& operator=(const Data&) = delete;
        const void* Bytes() const { return m_Bytes; }
        size_t Length() const { return m_Length; }

    private:
        const void* m_Bytes;
        size_t m_Length;
        std::function<void()> m_Deallocator;
    };

    constexpr uint32_t FourCC(char a, char b, char c, char d)
    {
        return ((uint32_t)(uint8_t)a << 24) | ((uint32_t)(uint8_t)b << 16) | ((uint32_t)(uint8_t)c << 8) | (uint32_t)(uint8_t)d;
    }
    constexpr uint32_t kPixelFormat32BGRA = FourCC('B', 'G', 'R', 'A');
    constexpr uint32_t kPixelFormat32ARGB = 32;
    constexpr uint32_t kPixelFormatDepthFloat16 = FourCC('h', 'd', 'e', 'p');
    constexpr uint32_t kPixelFormat420YpCbCr8BiPlanarVideoRange = FourCC('4', '2', '0', 'v');
    constexpr uint32_t kCodecAppleProRes4444 = FourCC('a', 'p', '4', 'h');

    // A frame in CPU memory: BGRA rows of 4 bytes a pixel, or one 16-bit
    // float a pixel for 'hdep'.
    struct PixelBuffer
    {
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t pixelFormat = 0;
        uint32_t bytesPerRow = 0;
        std::vector<uint8_t> bytes;
        CMTime time;
    };
    using PixelBufferRef = std::shared_ptr<PixelBuffer>;
    PixelBufferRef CreatePixelBuffer(uint32_t width, uint32_t height, uint32_t pixelFormat);

    struct SampleBuffer
    {
        CMTime presentationTime;
        PixelBufferRef imageBuffer;
    };
    using SampleBufferRef = std::shared_ptr<SampleBuffer>;

    // ---- assets -----------------------------------------------------------

    enum class KeyStatus { kUnknown = 0, kLoading = 1, kLoaded = 2, kFailed = 3, kCancelled = 4 };

    extern const char* const kMediaTypeVideo; // "vide"
    extern const char* const kMediaTypeAudio; // "soun"

    struct FormatDescription
    {
        uint32_t mediaSubtype = 0;
        double width = 0, height = 0;   // video: presentation dimensions
        int32_t depth = 0;              // video: the depth extension, 0 when absent
        uint16_t channelsPerFrame = 0;  // audio: richest decodable format
        double sampleRate = 0;
    };

    struct AssetTrack
    {
        int32_t trackId = 0;
        std::string mediaType;
        double naturalWidth = 0, naturalHeight = 0;
        std::vector<FormatDescription> formatDescriptions;
        int32_t naturalTimeScale = 0;
        CMTime duration;
        float nominalFrameRate = 0;
        float estimatedDataRate = 0;
        std::string languageCode;
        // scripted content
        uint8_t colour[4] = {0, 0, 0, 255}; // B, G, R, A of every frame
        float toneFrequency = 440.0f;
    };
    using AssetTrackRef = std::shared_ptr<const AssetTrack>;

    struct ContentInformationRequest
    {
        std::string contentType;
        uint64_t contentLength = 0;
        bool byteRangeAccessSupported = false;
    };

    class LoadingRequest
    {
    public:
        LoadingRequest(std::string url, bool wantsContentInfo, bool hasData, uint64_t offset, uint64_t length);
        const std::string& Url() const { return m_Url; }
        ContentInformationRequest* ContentInformation() { return m_WantsContentInfo ? &m_ContentInfo : nullptr; }
        bool HasDataRequest() const { return m_HasData; }
        uint64_t RequestedOffset() const { return m_Offset; }
        uint64_t RequestedLength() const { return m_Length; }
        void RespondWithData(std::shared_ptr<Data> data);
        void FinishLoading() { m_Finished = true; }
        bool IsFinished() const { return m_Finished; }
        bool IsCancelled() const { return m_Cancelled.load(); }
        void Cancel() { m_Cancelled.store(true); }
        // What was handed over, in order; the data stays referenced here.
        const std::vector<std::shared_ptr<Data>>& Responses() const { return m_Responses; }
        uint64_t BytesResponded() const;

    private:
        std::string m_Url;
        bool m_WantsContentInfo;
        ContentInformationRequest m_ContentInfo;
        bool m_HasData;
        uint64_t m_Offset, m_Length;
        bool m_Finished = false;
        std::atomic<bool> m_Cancelled{false};
        std::vector<std::shared_ptr<Data>> m_Responses;
    };

    class ResourceLoaderDelegate
    {
    public:
        virtual ~ResourceLoaderDelegate() = default;
        virtual bool ShouldWaitForLoadingOfRequestedResource(LoadingRequest& request) = 0;
        virtual void DidCancelLoadingRequest(LoadingRequest& request) = 0;
    };

    class Asset : public std::enable_shared_from_this<Asset>
    {
    public:
        // Null for a text that is not a URL.
        static std::shared_ptr<Asset> Create(const std::string& url, bool preferPreciseDurationAndTiming);
        ~Asset();

        const std::string& Url() const { return m_Url; }
        std::string Scheme() const;
        void LoadValuesAsynchronously(const std::vector<std::string>& keys, std::function<void()> completion);
        KeyStatus StatusOfValue(const std::string& key, std::string* error) const;
        // The keys asked for by every load so far, in order.
        std::vector<std::vector<std::string>> LoadRequests() const;
        bool IsPlayable() const;
        CMTime Duration() const;
        std::vector<AssetTrackRef> Tracks() const;
        std::vector<AssetTrackRef> TracksWithMediaType(const std::string& type) const;

        // Clearing the delegate waits for a request it is answering; no
        // request reaches it afterwards.
        void SetResourceLoaderDelegate(ResourceLoaderDelegate* delegate, Queue* queue);
        ResourceLoaderDelegate* ResourceLoader() const;
        bool HasResourceLoader() const { return ResourceLoader() != nullptr; }
        // Kit side: hands a request to the delegate on its queue; false
        // without a delegate.
        bool AskResourceLoader(LoadingRequest& request);

        struct Content;
        const std::shared_ptr<Content>& GetContent() const { return m_Content; }

    private:
        explicit Asset(std::string url);
        void Load(std::vector<std::string> keys);
        std::string m_Url;
        mutable std::mutex m_Mutex;
        std::map<std::string, KeyStatus> m_KeyStatus;
        std::string m_Error;
        std::vector<std::vector<std::string>> m_LoadRequests;
        std::shared_ptr<Content> m_Content;
        std::recursive_mutex m_DelegateMutex;
        ResourceLoaderDelegate* m_LoaderDelegate = nullptr;
        Queue* m_LoaderQueue = nullptr;
    };
    using AssetRef = std::shared_ptr<Asset>;

    // A time-scalable copy of an asset's range.
    class Composition
    {
    public:
        static std::shared_ptr<Composition> Create() { return std::shared_ptr<Composition>(new Composition()); }
        bool InsertTimeRange(const CMTime& start, const CMTime& duration, const AssetRef& asset, const CMTime& at);
        void ScaleTimeRange(const CMTime& start, const CMTime& duration, const CMTime& toDuration);
        CMTime Duration() const;
        CMTime SourceDuration() const;
        const AssetRef& SourceAsset() const { return m_Asset; }
        int ScaleCount() const { return m_ScaleCount; }

    private:
        Composition() = default;
        mutable std::mutex m_Mutex;
        AssetRef m_Asset;
        CMTime m_SourceDuration;
        CMTime m_Duration;
        int m_ScaleCount = 0;
    };
    using CompositionRef = std::shared_ptr<Composition>;

    // ---- audio taps and mixes ---------------------------------------------

    struct AudioBuffer
    {
        uint32_t numberChannels = 1;
        uint32_t dataByteSize = 0;
        float* data = nullptr;
    };
    struct AudioBufferList
    {
        std::vector<AudioBuffer> buffers;
    };
    struct TimeRange
    {
        CMTime start;
        CMTime duration;
    };

    class AudioProcessingTap;
    struct AudioProcessingTapCallbacks
    {
        void* clientInfo = nullptr;
        void (*init)(AudioProcessingTap* tap, void* clientInfo, void** storageOut) = nullptr;
        void (*finalize)(AudioProcessingTap* tap) = nullptr;
        void (*prepare)(AudioProcessingTap* tap, int64_t maxFrames, uint32_t channelsPerFrame) = nullptr;
        void (*unprepare)(AudioProcessingTap* tap) = nullptr;
        void (*process)(AudioProcessingTap* tap, int64_t frames, uint32_t flags, AudioBufferList* buffers, int64_t* framesOut, uint32_t* flagsOut) = nullptr;
    };
    enum : uint32_t { kAudioProcessingTapCreationFlagPostEffects = 2 };

    class AudioProcessingTap
    {
    public:
        // Null when the callbacks lack init or process.
        static std::shared_ptr<AudioProcessingTap> Create(const AudioProcessingTapCallbacks& callbacks, uint32_t flags);
        ~AudioProcessingTap();
        void* GetStorage() const { return m_Storage; }
        // Inside process: the source frames of this call with their time
        // range (empty after a seek) and the frames read; false on an error.
        bool GetSourceAudio(int64_t frames, AudioBufferList* buffers, uint32_t* flagsOut, TimeRange* range, int64_t* framesRead);

        // Kit side: runs one processing call over the source.
        struct Source
        {
            AssetTrackRef track;
            double startSeconds = 0;
            bool discontinuity = false;
            bool fail = false;
        };
        void RunProcess(int64_t frames, const Source& source);

    private:
        AudioProcessingTap() = default;
        AudioProcessingTapCallbacks m_Callbacks;
        void* m_Storage = nullptr;
        bool m_Prepared = false;
        const Source* m_Current = nullptr;
        std::mutex m_ProcessMutex;
    };
    using AudioProcessingTapRef = std::shared_ptr<AudioProcessingTap>;

    struct AudioMixInputParameters
    {
        int32_t trackId = 0;
        float volume = 1.0f;
        AudioProcessingTapRef tap;
    };
    struct AudioMix
    {
        std::vector<AudioMixInputParameters> inputParameters;
    };
    using AudioMixRef = std::shared_ptr<const AudioMix>;

    // ---- items, outputs, players ------------------------------------------

    class PlayerItem;

    class VideoOutput
    {
    public:
        // Null when the pixel format is neither BGRA nor 'hdep'.
        static std::shared_ptr<VideoOutput> Create(uint32_t pixelFormat);
        bool HasNewPixelBufferForItemTime(const CMTime& itemTime);
        PixelBufferRef CopyPixelBufferForItemTime(const CMTime& itemTime);
        uint32_t PixelFormat() const { return m_PixelFormat; }

    private:
        friend class PlayerItem;
        explicit VideoOutput(uint32_t format) : m_PixelFormat(format) {}
        std::mutex m_Mutex;
        uint32_t m_PixelFormat;
        std::weak_ptr<PlayerItem> m_Item;
        int64_t m_LastFrame = -1;
    };
    using VideoOutputRef = std::shared_ptr<VideoOutput>;

    enum class ItemStatus { kUnknown = 0, kReadyToPlay = 1, kFailed = 2 };
    extern const char* const kTimePitchAlgorithmTimeDomain;
    extern const char* const kTimePitchAlgorithmVarispeed;

    struct ItemTrack
    {
        AssetTrackRef assetTrack;
        bool enabled = true;
    };

    class PlayerItem : public std::enable_shared_from_this<PlayerItem>
    {
    public:
        static std::shared_ptr<PlayerItem> Create(const AssetRef& asset);
        static std::shared_ptr<PlayerItem> Create(const CompositionRef& composition);
        ~PlayerItem();

        const AssetRef& GetAsset() const { return m_Asset; }
        ItemStatus Status() const { return m_Status.load(); }
        std::string ErrorDescription() const;
        // Runs fn with each status change on the kit queue; with `initial`,
        // once at once with the current status.
        void AddStatusObserver(const void* token, std::function<void(ItemStatus)> fn, bool initial);
        void RemoveStatusObserver(const void* token);

        CMTime CurrentTime() const;
        CMTime Duration() const;
        bool CanStepForward() const;
        void StepByCount(int count);
        void SetAudioTimePitchAlgorithm(const std::string& algorithm);
        std::vector<std::string> TimePitchHistory() const;
        void SetAudioMix(AudioMixRef mix);
        AudioMixRef GetAudioMix() const;
        int AudioMixChanges() const { return m_AudioMixChanges.load(); }
        void AddOutput(const VideoOutputRef& output);
        void RemoveOutput(const VideoOutputRef& output);
        std::vector<VideoOutputRef> Outputs() const;
        std::vector<ItemTrack> Tracks() const;
        void SetTrackEnabled(size_t index, bool enabled);

        // Kit side.
        double ClipSecondsPerItemSecond() const;
        void SetItemSeconds(double seconds);
        double ItemSeconds() const;
        void BecomeReady();
        void Fail(const std::string& error);
        void PostNotification(const char* name, std::map<std::string, std::string> info = {});
        double LastAudioSeconds(size_t track) const;

    private:
        PlayerItem() = default;
        void Init(const AssetRef& asset);
        void NotifyStatus(ItemStatus status);
        AssetRef m_Asset;
        CompositionRef m_Composition;
        std::atomic<ItemStatus> m_Status{ItemStatus::kUnknown};
        mutable std::recursive_mutex m_ObserverMutex;
        std::vector<std::pair<const void*, std::function<void(ItemStatus)>>> m_StatusObservers;
        mutable std::mutex m_Mutex;
        std::string m_Error;
        double m_ItemSeconds = 0;
        std::vector<std::string> m_TimePitch;
        AudioMixRef m_AudioMix;
        std::atomic<int> m_AudioMixChanges{0};
        std::vector<VideoOutputRef> m_Outputs;
        std::vector<ItemTrack> m_Tracks;
    };
    using PlayerItemRef = std::shared_ptr<PlayerItem>;

    enum class ActionAtItemEnd { kAdvance = 0, kPause = 1, kNone = 2 };

    struct SeekRecord
    {
        CMTime time, toleranceBefore, toleranceAfter;
    };

    class Player : public std::enable_shared_from_this<Player>
    {
    public:
        static std::shared_ptr<Player> Create(const PlayerItemRef& item);
        ~Player();

        void Play();
        void Pause();
        float Rate() const { return m_Rate.load(); }
        void SetRate(float rate);
        CMTime CurrentTime() const;
        PlayerItemRef CurrentItem() const;
        void ReplaceCurrentItem(const PlayerItemRef& item);
        // fn(new item or null) on the kit queue; with `initial`, once at once.
        void AddCurrentItemObserver(const void* token, std::function<void(const PlayerItemRef&)> fn, bool initial);
        void RemoveCurrentItemObserver(const void* token);
        // completion(finished) on the kit queue; a later seek interrupts an
        // earlier one that has not completed (finished = false).
        void Seek(const CMTime& time, const CMTime& toleranceBefore, const CMTime& toleranceAfter, std::function<void(bool)> completion);
        void SetActionAtItemEnd(ActionAtItemEnd action) { m_Action.store(action); }
        ActionAtItemEnd GetActionAtItemEnd() const { return m_Action.load(); }
        std::vector<SeekRecord> Seeks() const;
        std::vector<float> RateHistory() const;

        // Kit side: moves the current item on by `seconds` of wall time.
        void Advance(double seconds);

    private:
        Player() = default;
        void NotifyCurrentItem(const PlayerItemRef& item);
        mutable std::recursive_mutex m_ObserverMutex;
        std::vector<std::pair<const void*, std::function<void(const PlayerItemRef&)>>> m_ItemObservers;
        mutable std::mutex m_Mutex;
        PlayerItemRef m_Item;
        std::atomic<float> m_Rate{0.0f};
        std::atomic<ActionAtItemEnd> m_Action{ActionAtItemEnd::kPause};
        uint64_t m_SeekGeneration = 0;
        std::vector<SeekRecord> m_Seeks;
        std::vector<float> m_RateHistory;
        std::vector<double> m_AudioSeconds;
        std::vector<bool> m_AudioDiscontinuity;
        bool m_EndPosted = false;
    };
    using PlayerRef = std::shared_ptr<Player>;

    // ---- frame reader -----------------------------------------------------

    class AssetReader;
    class AssetReaderTrackOutput
    {
    public:
        static std::shared_ptr<AssetReaderTrackOutput> Create(const AssetTrackRef& track, uint32_t pixelFormat);
        void SetAlwaysCopiesSampleData(bool copies) { m_Copies = copies; }
        SampleBufferRef CopyNextSampleBuffer();

    private:
        friend class AssetReader;
        AssetTrackRef m_Track;
        uint32_t m_Format = 0;
        bool m_Copies = true;
        AssetReader* m_Reader = nullptr;
        int64_t m_Next = 0;
    };

    enum class ReaderStatus { kUnknown = 0, kReading = 1, kCompleted = 2, kFailed = 3, kCancelled = 4 };

    class AssetReader
    {
    public:
        // Null with the error text when the asset cannot be read.
        static std::shared_ptr<AssetReader> Create(const AssetRef& asset, std::string* error);
        void SetTimeRange(const TimeRange& range) { m_Range = range; }
        bool CanAddOutput(const std::shared_ptr<AssetReaderTrackOutput>& output) const;
        void AddOutput(const std::shared_ptr<AssetReaderTrackOutput>& output);
        bool StartReading();
        void CancelReading();
        ReaderStatus Status() const { return m_Status; }
        std::string Error() const { return m_Error; }

    private:
        friend class AssetReaderTrackOutput;
        AssetRef m_Asset;
        TimeRange m_Range;
        std::vector<std::shared_ptr<AssetReaderTrackOutput>> m_Outputs;
        ReaderStatus m_Status = ReaderStatus::kUnknown;
        std::string m_Error;
    };
}
