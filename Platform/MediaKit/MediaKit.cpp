/*
 * Simulates media playback from scripted content: an asset resolves its content on the kit queue,
 * an item and a player refer to that asset, and position moves when Player::Advance is called.
 * Advance compares the old and new position with the clip's scripted times, posts the
 * notifications that fall between and sends tap audio to the audio queue. Each queue is one thread
 * that runs its work in order, and item status, seeks and late items rely on that order. State
 * sits behind a mutex per object, and observers are called after that mutex is released, under a
 * separate recursive one.
 */
#include "Platform/MediaKit/MediaKit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <future>

#include "Platform/MediaKit/MediaKitInternal.h"
#include "Platform/MediaKit/ScriptedClip.h"

namespace mediakit
{
    const char* const kItemDidPlayToEndTimeNotification = "AVPlayerItemDidPlayToEndTimeNotification";
    const char* const kItemFailedToPlayToEndTimeNotification = "AVPlayerItemFailedToPlayToEndTimeNotification";
    const char* const kItemPlaybackStalledNotification = "AVPlayerItemPlaybackStalledNotification";
    const char* const kAudioSessionRouteChangeNotification = "AVAudioSessionRouteChangeNotification";
    const char* const kFailedToPlayToEndTimeErrorKey = "AVPlayerItemFailedToPlayToEndTimeErrorKey";
    const char* const kRouteChangeReasonKey = "AVAudioSessionRouteChangeReasonKey";
    const char* const kMediaTypeVideo = "vide";
    const char* const kMediaTypeAudio = "soun";
    const char* const kTimePitchAlgorithmTimeDomain = "TimeDomain";
    const char* const kTimePitchAlgorithmVarispeed = "Varispeed";

    // ---- queues -----------------------------------------------------------

    Queue::Queue(const char* name) : m_Name(name), m_Thread([this] { Run(); }) {}

    // Work still queued is run before the join returns, because Run leaves its loop only when the
    // list is empty.
    Queue::~Queue()
    {
        {
            // Set under the lock so that the worker cannot test m_Quit, miss the change and then
            // go to sleep for good.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Quit = true;
        }
        m_Wake.notify_all();
        if (m_Thread.joinable())
            m_Thread.join();
    }

    // May be called from any thread, the queue's own included, since Run does not hold the mutex
    // while work runs. Pieces run in the order they were added.
    void Queue::Async(std::function<void()> work)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Work.push_back(std::move(work));
        }
        m_Wake.notify_one();
    }

    void Queue::WaitIdle()
    {
        // On the queue's own thread the current piece keeps m_Busy true, so waiting here would
        // wait for itself.
        if (std::this_thread::get_id() == m_Thread.get_id())
            return;
        std::unique_lock<std::mutex> lock(m_Mutex);
        // An empty list is not enough: the piece being run has already left it, and m_Busy stands
        // for that one.
        m_Idle.wait(lock, [this] { return m_Work.empty() && !m_Busy; });
    }

    void Queue::Run()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            m_Wake.wait(lock, [this] { return m_Quit || !m_Work.empty(); });
            // The wait ends with an empty list only when the queue is quitting, so this is the way
            // out of the thread.
            if (m_Work.empty())
                return;
            std::function<void()> work = std::move(m_Work.front());
            m_Work.pop_front();
            m_Busy = true;
            // Running unlocked lets the work call Async on this same queue.
            lock.unlock();
            work();
            // Drops what the work captured before m_Busy is cleared. A caller of WaitIdle thus
            // finds those references released, and a destructor run here can still post work, as
            // the lock is not held.
            work = nullptr;
            lock.lock();
            m_Busy = false;
            if (m_Work.empty())
                m_Idle.notify_all();
        }
    }

    // The first call starts all three threads, whichever priority it asks for. A priority that is
    // neither high nor low gets the normal queue.
    Queue& GlobalQueue(QueuePriority priority)
    {
        static Queue high("mediakit.global.high");
        static Queue normal("mediakit.global.default");
        static Queue low("mediakit.global.low");
        return priority == QueuePriority::kHigh ? high : priority == QueuePriority::kLow ? low : normal;
    }

    // Asset loads, item status, seeks and playback notifications share this one thread, so they
    // run in the order they were posted.
    Queue& KitQueue()
    {
        static Queue queue("mediakit.events");
        return queue;
    }

    // A thread apart from the kit queue, so tap callbacks do not hold up status changes and seeks.
    Queue& AudioQueue()
    {
        static Queue queue("mediakit.audio");
        return queue;
    }

    void WaitKitIdle()
    {
        // Work on one queue may post to another; two rounds settle a chain
        // of the depth the kit produces.
        for (int round = 0; round < 3; ++round)
        {
            KitQueue().WaitIdle();
            GlobalQueue(QueuePriority::kHigh).WaitIdle();
            AudioQueue().WaitIdle();
            GlobalQueue(QueuePriority::kDefault).WaitIdle();
        }
    }

    // ---- timers -----------------------------------------------------------

    namespace
    {
        class ManualTimer;
        std::mutex s_ManualMutex;
        bool s_ManualTimers = false;
        // Weak references: the list does not keep a timer alive after its owner has dropped it.
        std::vector<std::weak_ptr<ManualTimer>> s_Manual;

        // Has no clock of its own. The handler runs on the thread that calls TickManualTimers,
        // once per tick, while the timer is live.
        class ManualTimer final : public Timer, public std::enable_shared_from_this<ManualTimer>
        {
        public:
            explicit ManualTimer(std::function<void()> handler) : m_Handler(std::move(handler)) {}
            void Resume() override { m_Resumed.store(true); }
            void Cancel() override { m_Cancelled.store(true); }
            // Cancelling is final: a Resume after Cancel sets m_Resumed but does not make the
            // timer live again.
            bool Live() const { return m_Resumed.load() && !m_Cancelled.load(); }
            void Fire()
            {
                if (Live())
                    m_Handler();
            }

        private:
            std::function<void()> m_Handler;
            std::atomic<bool> m_Resumed{false};
            std::atomic<bool> m_Cancelled{false};
        };

        // A thread of its own keeps the time, while the handler runs on the given queue. Thread
        // and posted ticks share State and hold no pointer to the timer, so the timer may be
        // destroyed while a tick is still waiting in the queue.
        class ThreadTimer final : public Timer
        {
        public:
            ThreadTimer(Queue& queue, double interval, std::function<void()> handler)
                : m_Queue(queue), m_Interval(interval), m_State(std::make_shared<State>())
            {
                m_State->handler = std::move(handler);
            }
            ~ThreadTimer() override { Cancel(); }
            void Resume() override
            {
                std::lock_guard<std::mutex> lock(m_State->mutex);
                // A second Resume would start a second thread, and a cancelled timer stays
                // cancelled.
                if (m_Thread.joinable() || m_State->cancelled)
                    return;
                // Copied into locals so that the thread does not capture this.
                std::shared_ptr<State> state = m_State;
                Queue* queue = &m_Queue;
                const auto interval = std::chrono::duration<double>(m_Interval);
                // The first tick comes at once, as a timer started now fires.
                m_Thread = std::thread([state, queue, interval] {
                    // Held by the thread except during the wait below, which gives the mutex up
                    // for Cancel and for the ticks.
                    std::unique_lock<std::mutex> lock(state->mutex);
                    while (!state->cancelled)
                    {
                        // A tick is posted each interval whether or not the last one has run, so
                        // ticks pile up behind a slow handler.
                        queue->Async([state] {
                            std::function<void()> handler;
                            {
                                std::lock_guard<std::mutex> inner(state->mutex);
                                // Ticks already in the queue when Cancel is called end here
                                // without running the handler.
                                if (state->cancelled)
                                    return;
                                // Copied under the lock and called outside it, since a handler may
                                // call Cancel, which takes this same mutex.
                                handler = state->handler;
                            }
                            handler();
                        });
                        // Cancel wakes this wait early, so stopping does not take up to a whole
                        // interval.
                        state->wake.wait_for(lock, interval, [&] { return state->cancelled; });
                    }
                });
            }
            // May be called more than once, and the destructor calls it again. It waits for the
            // timer's thread, not for a handler already under way on the queue.
            void Cancel() override
            {
                {
                    std::lock_guard<std::mutex> lock(m_State->mutex);
                    m_State->cancelled = true;
                }
                m_State->wake.notify_all();
                if (m_Thread.joinable())
                {
                    // A thread cannot join itself. Detached, it finishes on its own reference to
                    // State.
                    if (m_Thread.get_id() == std::this_thread::get_id())
                        m_Thread.detach();
                    else
                        m_Thread.join();
                }
            }

        private:
            // Owned jointly by the timer, its thread and each posted tick; the last of them to go
            // frees it.
            struct State
            {
                std::mutex mutex;
                std::condition_variable wake;
                bool cancelled = false;
                std::function<void()> handler;
            };
            // Held by reference, so the queue has to outlive the timer and its ticks.
            Queue& m_Queue;
            double m_Interval;
            std::shared_ptr<State> m_State;
            std::thread m_Thread;
        };
    }

    // The timer does nothing until Resume is called. The unnamed third argument has no effect, and
    // in manual mode neither do queue and interval.
    std::shared_ptr<Timer> CreateTimer(Queue& queue, double intervalSeconds, double, std::function<void()> handler)
    {
        std::lock_guard<std::mutex> lock(s_ManualMutex);
        if (s_ManualTimers)
        {
            auto timer = std::make_shared<ManualTimer>(std::move(handler));
            s_Manual.push_back(timer);
            return timer;
        }
        return std::make_shared<ThreadTimer>(queue, intervalSeconds, std::move(handler));
    }

    // Affects timers created afterwards; existing ones keep their kind. Leaving manual mode
    // forgets the manual timers, so TickManualTimers no longer reaches them even if their owners
    // resume them.
    void SetManualTimers(bool manual)
    {
        std::lock_guard<std::mutex> lock(s_ManualMutex);
        s_ManualTimers = manual;
        if (!manual)
            s_Manual.clear();
    }

    void TickManualTimers()
    {
        // Strong references are gathered under the lock and fired outside it. A handler may then
        // create a timer, which takes the same mutex, and no timer can vanish in the middle of the
        // round. Fire sorts out those not resumed or already cancelled.
        std::vector<std::shared_ptr<ManualTimer>> live;
        {
            std::lock_guard<std::mutex> lock(s_ManualMutex);
            for (auto& weak : s_Manual)
                if (auto timer = weak.lock())
                    live.push_back(timer);
        }
        for (auto& timer : live)
            timer->Fire();
    }

    int LiveManualTimerCount()
    {
        std::lock_guard<std::mutex> lock(s_ManualMutex);
        int count = 0;
        for (auto& weak : s_Manual)
            if (auto timer = weak.lock())
                count += timer->Live() ? 1 : 0;
        return count;
    }

    // ---- notifications ----------------------------------------------------

    NotificationCenter& NotificationCenter::Default()
    {
        static NotificationCenter center;
        return center;
    }

    // The same registration made twice is kept twice and called twice per post. A null object
    // stands for all senders.
    void NotificationCenter::AddObserver(const void* owner, const std::string& name, const void* object, std::function<void(const Notification&)> fn)
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        m_Entries.push_back(Entry{owner, name, object, std::move(fn)});
    }

    void NotificationCenter::RemoveObserver(const void* owner, const std::string& name, const void* object)
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        // Removes the entries that match all three values. Null is compared like any other object
        // here, so it takes out just the registrations made with null.
        m_Entries.erase(std::remove_if(m_Entries.begin(), m_Entries.end(),
                                       [&](const Entry& e) { return e.owner == owner && e.name == name && e.object == object; }),
                        m_Entries.end());
    }

    // Handlers run on the posting thread, before Post returns. The lock stays held meanwhile, so
    // RemoveObserver called from another thread returns only after running handlers are done. It
    // is recursive so that a handler can post, add or remove by itself.
    void NotificationCenter::Post(const Notification& notification)
    {
        std::lock_guard<std::recursive_mutex> lock(m_Mutex);
        // A copy, because handlers may change m_Entries during the loop. An observer removed by an
        // earlier handler of the same post is still called this time.
        std::vector<Entry> matching;
        for (const Entry& e : m_Entries)
            if (e.name == notification.name && (e.object == nullptr || e.object == notification.object))
                matching.push_back(e);
        for (const Entry& e : matching)
            e.fn(notification);
    }

    // ---- buffers ----------------------------------------------------------

    PixelBufferRef CreatePixelBuffer(uint32_t width, uint32_t height, uint32_t pixelFormat)
    {
        auto buffer = std::make_shared<PixelBuffer>();
        buffer->width = width;
        buffer->height = height;
        buffer->pixelFormat = pixelFormat;
        // The two-plane 420 format counts one byte per pixel here, and the doubled size below
        // makes room for its second plane. At 4 by 2 pixels it gets rows of 4 bytes and 16 bytes
        // in all; 32BGRA gets rows of 16 bytes and 32 in all.
        const uint32_t bytesPerPixel = pixelFormat == kPixelFormatDepthFloat16 ? 2 : pixelFormat == kPixelFormat420YpCbCr8BiPlanarVideoRange ? 1 : 4;
        buffer->bytesPerRow = width * bytesPerPixel;
        buffer->bytes.assign((size_t)buffer->bytesPerRow * height * (pixelFormat == kPixelFormat420YpCbCr8BiPlanarVideoRange ? 2 : 1), 0);
        return buffer;
    }

    // Stands in for decoding: the frame has the track's size and one colour throughout. Formats
    // other than 32BGRA keep the zeros from CreatePixelBuffer.
    static PixelBufferRef FlatFrame(const AssetTrack& track, uint32_t pixelFormat, const CMTime& time)
    {
        PixelBufferRef frame = CreatePixelBuffer((uint32_t)track.naturalWidth, (uint32_t)track.naturalHeight, pixelFormat);
        frame->time = time;
        if (pixelFormat == kPixelFormat32BGRA)
        {
            // The i + 3 bound keeps the four-byte copy inside the buffer.
            for (size_t i = 0; i + 3 < frame->bytes.size(); i += 4)
                std::memcpy(&frame->bytes[i], track.colour, 4);
        }
        return frame;
    }

    // ---- loading requests -------------------------------------------------

    LoadingRequest::LoadingRequest(std::string url, bool wantsContentInfo, bool hasData, uint64_t offset, uint64_t length)
        : m_Url(std::move(url)), m_WantsContentInfo(wantsContentInfo), m_HasData(hasData), m_Offset(offset), m_Length(length) {}

    // Keeps the data in the order given. It must not be null, as BytesResponded reads the length
    // of each piece.
    void LoadingRequest::RespondWithData(std::shared_ptr<Data> data) { m_Responses.push_back(std::move(data)); }

    uint64_t LoadingRequest::BytesResponded() const
    {
        uint64_t total = 0;
        for (const auto& d : m_Responses)
            total += d->Length();
        return total;
    }

    // ---- assets -----------------------------------------------------------

    std::shared_ptr<Asset> Asset::Create(const std::string& url, bool)
    {
        // A URL without "://" gives no asset, so callers have to check for null. The second
        // argument has no effect.
        if (url.empty() || url.find("://") == std::string::npos)
            return nullptr;
        // Shared ownership from the start is needed, as LoadValuesAsynchronously calls
        // shared_from_this.
        return std::shared_ptr<Asset>(new Asset(url));
    }

    Asset::Asset(std::string url) : m_Url(std::move(url)) {}
    Asset::~Asset() = default;

    // The text before the first colon as written, without a change of case.
    std::string Asset::Scheme() const
    {
        const size_t colon = m_Url.find(':');
        return colon == std::string::npos ? std::string() : m_Url.substr(0, colon);
    }

    void Asset::LoadValuesAsynchronously(const std::vector<std::string>& keys, std::function<void()> completion)
    {
        {
            // The keys are marked before the work is posted, so a StatusOfValue right after the
            // call reports kLoading and not kUnknown.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_LoadRequests.push_back(keys);
            for (const auto& k : keys)
                m_KeyStatus[k] = KeyStatus::kLoading;
        }
        // The asset lives until the completion has run, as the kit keeps
        // what it is loading.
        std::shared_ptr<Asset> self = shared_from_this();
        // The completion runs on the kit queue after the statuses are set, and also when loading
        // failed; the caller learns the outcome from StatusOfValue.
        KitQueue().Async([self, keys, completion] {
            self->Load(keys);
            if (completion)
                completion();
        });
    }

    // Runs on the kit queue. Content is worked out first without the lock, then content, error and
    // statuses are published together under it, so a reader cannot see a loaded key without its
    // content.
    void Asset::Load(std::vector<std::string> keys)
    {
        std::string error;
        std::shared_ptr<Content> content;
        bool failTracks = false;
        if (GetBackend() == Backend::kNone)
            error = kNoDecoderError;
        else
        {
            // m_Mutex must not be held here: the call receives this asset, whose methods lock that
            // mutex, and it is not recursive.
            content = ResolveScriptedContent(m_Url, *this, error);
            // The load is noted just when "tracks" is among the keys, so loads of other keys do
            // not count towards the scripted failures.
            if (content && std::find(keys.begin(), keys.end(), "tracks") != keys.end())
                failTracks = NoteTracksLoad(m_Url, content->clip.tracksFailures);
        }
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Content = content;
        m_Error = error;
        for (const auto& k : keys)
        {
            // Without content each requested key fails. A scripted track failure fails the
            // "tracks" key alone, while the other keys load and the content stays in place.
            if (!content)
                m_KeyStatus[k] = KeyStatus::kFailed;
            else if (k == "tracks" && failTracks)
            {
                m_KeyStatus[k] = KeyStatus::kFailed;
                m_Error = "The track list could not be loaded.";
            }
            else
                m_KeyStatus[k] = KeyStatus::kLoaded;
        }
    }

    // A key that was not requested is kUnknown. The error text is emptied unless the key failed,
    // so a caller's old message does not linger.
    KeyStatus Asset::StatusOfValue(const std::string& key, std::string* error) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        auto it = m_KeyStatus.find(key);
        const KeyStatus status = it == m_KeyStatus.end() ? KeyStatus::kUnknown : it->second;
        if (error != nullptr)
            *error = status == KeyStatus::kFailed ? m_Error : std::string();
        return status;
    }

    std::vector<std::vector<std::string>> Asset::LoadRequests() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_LoadRequests;
    }

    bool Asset::IsPlayable() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Content && m_Content->clip.playable;
    }

    // Zero until content has been loaded, as after a failed load.
    CMTime Asset::Duration() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Content ? m_Content->duration : TimeZero();
    }

    std::vector<AssetTrackRef> Asset::Tracks() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Content ? m_Content->tracks : std::vector<AssetTrackRef>();
    }

    std::vector<AssetTrackRef> Asset::TracksWithMediaType(const std::string& type) const
    {
        std::vector<AssetTrackRef> out;
        // Tracks takes the lock and returns a copy, so this method must not lock m_Mutex itself.
        for (auto& t : Tracks())
            if (t->mediaType == type)
                out.push_back(t);
        return out;
    }

    void Asset::SetResourceLoaderDelegate(ResourceLoaderDelegate* delegate, Queue* queue)
    {
        // Waits for an AskResourceLoader in progress, so once this returns the old delegate is no
        // longer being called. Both methods take m_DelegateMutex before m_Mutex; the reverse order
        // in one of them could deadlock.
        std::lock_guard<std::recursive_mutex> inUse(m_DelegateMutex);
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_LoaderDelegate = delegate;
        m_LoaderQueue = queue;
    }

    // Returns the delegate's answer, or false when there is no delegate. m_DelegateMutex is held
    // throughout to keep the delegate in place, while m_Mutex is released early so that the
    // delegate can use the asset.
    bool Asset::AskResourceLoader(LoadingRequest& request)
    {
        std::lock_guard<std::recursive_mutex> inUse(m_DelegateMutex);
        ResourceLoaderDelegate* delegate;
        Queue* queue;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            delegate = m_LoaderDelegate;
            queue = m_LoaderQueue;
        }
        if (delegate == nullptr)
            return false;
        if (queue == nullptr)
            return delegate->ShouldWaitForLoadingOfRequestedResource(request);
        // Blocks until the queue has run the call, which is why capturing by reference works. The
        // queue must not be the one this runs on, and a delegate called there must not set the
        // delegate, since this thread holds m_DelegateMutex while it waits.
        std::promise<bool> answer;
        queue->Async([&] { answer.set_value(delegate->ShouldWaitForLoadingOfRequestedResource(request)); });
        return answer.get_future().get();
    }

    ResourceLoaderDelegate* Asset::ResourceLoader() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_LoaderDelegate;
    }

    // ---- composition ------------------------------------------------------

    bool Composition::InsertTimeRange(const CMTime&, const CMTime& duration, const AssetRef& asset, const CMTime&)
    {
        // The composition holds one asset, and a later insert replaces it along with any scaling.
        // The two positions are ignored; the duration alone counts.
        if (!asset || !TimeIsNumeric(duration))
            return false;
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Asset = asset;
        m_SourceDuration = duration;
        m_Duration = duration;
        return true;
    }

    void Composition::ScaleTimeRange(const CMTime&, const CMTime&, const CMTime& toDuration)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Changes the length and leaves m_SourceDuration alone; PlayerItem derives its speed from
        // the two. A zero, negative or non-numeric length is ignored, but the call is still
        // counted.
        if (TimeIsNumeric(toDuration) && TimeGetSeconds(toDuration) > 0)
            m_Duration = toDuration;
        ++m_ScaleCount;
    }

    CMTime Composition::Duration() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Duration;
    }

    CMTime Composition::SourceDuration() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_SourceDuration;
    }

    // ---- taps -------------------------------------------------------------

    std::shared_ptr<AudioProcessingTap> AudioProcessingTap::Create(const AudioProcessingTapCallbacks& callbacks, uint32_t)
    {
        // RunProcess calls process without a test, and init is called right here, so both are
        // required. The other callbacks may be null.
        if (callbacks.init == nullptr || callbacks.process == nullptr)
            return nullptr;
        std::shared_ptr<AudioProcessingTap> tap(new AudioProcessingTap());
        tap->m_Callbacks = callbacks;
        callbacks.init(tap.get(), callbacks.clientInfo, &tap->m_Storage);
        return tap;
    }

    AudioProcessingTap::~AudioProcessingTap()
    {
        // Mirrors the set-up: unprepare runs if a first block was processed, and finalize comes
        // last, after nothing else needs the storage.
        if (m_Prepared && m_Callbacks.unprepare)
            m_Callbacks.unprepare(this);
        if (m_Callbacks.finalize)
            m_Callbacks.finalize(this);
    }

    bool AudioProcessingTap::GetSourceAudio(int64_t frames, AudioBufferList* buffers, uint32_t* flagsOut, TimeRange* range, int64_t* framesRead)
    {
        // Set by RunProcess for the length of the process callback, so a call from outside that
        // callback returns false.
        const Source* source = m_Current;
        if (source == nullptr || source->fail || buffers == nullptr)
            return false;
        const AssetTrack& track = *source->track;
        const double rate = track.formatDescriptions.empty() ? double(kDefaultAudioRateHz) : track.formatDescriptions[0].sampleRate;
        for (size_t c = 0; c < buffers->buffers.size(); ++c)
        {
            AudioBuffer& b = buffers->buffers[c];
            // The samples that fit: 1024 bytes hold 256 floats. A null data pointer gives no room,
            // and nothing is written.
            const int64_t room = b.data ? (int64_t)(b.dataByteSize / sizeof(float)) : 0;
            // A sine of amplitude 0.25 whose phase follows from clip time, not from a running
            // counter, so one block continues the wave where the last ended.
            for (int64_t j = 0; j < std::min(frames, room); ++j)
                b.data[j] = (float)(0.25 * std::sin(2.0 * 3.14159265358979 * track.toneFrequency * (source->startSeconds + (double)j / rate)));
        }
        if (flagsOut)
            *flagsOut = 0;
        if (range)
        {
            const int32_t scale = (int32_t)rate;
            range->start = TimeMakeWithSeconds(source->startSeconds, scale);
            // A block that marks a discontinuity reports a zero duration, which is how the
            // callback can tell it from ordinary audio.
            range->duration = source->discontinuity ? TimeMake(0, scale) : TimeMake(frames, scale);
        }
        if (framesRead)
            *framesRead = frames;
        return true;
    }

    // Runs one block through the process callback. Advance posts it to the audio queue; the mutex
    // keeps blocks apart if it is also called from elsewhere.
    void AudioProcessingTap::RunProcess(int64_t frames, const Source& source)
    {
        std::lock_guard<std::mutex> lock(m_ProcessMutex);
        const uint32_t channels = source.track->formatDescriptions.empty() ? 1 : source.track->formatDescriptions[0].channelsPerFrame;
        // The largest block announced to prepare. It has to match the 4096 step in
        // Player::Advance, or the callback would get more frames than it prepared for.
        const int64_t kMaxFrames = 4096;
        if (!m_Prepared)
        {
            if (m_Callbacks.prepare)
                m_Callbacks.prepare(this, kMaxFrames, channels);
            // Set even when there is no prepare callback, so this block runs once per tap.
            m_Prepared = true;
        }
        // One zeroed buffer per channel, not interleaved. The memory lasts for this block only, so
        // a callback must not keep the pointers.
        std::vector<std::vector<float>> storage(channels, std::vector<float>((size_t)frames));
        AudioBufferList list;
        for (uint32_t c = 0; c < channels; ++c)
            list.buffers.push_back(AudioBuffer{1, (uint32_t)(frames * sizeof(float)), storage[c].data()});
        // Points at the caller's source and is cleared after the callback, so GetSourceAudio
        // cannot read it later.
        m_Current = &source;
        int64_t framesOut = 0;
        uint32_t flagsOut = 0;
        m_Callbacks.process(this, frames, 0, &list, &framesOut, &flagsOut);
        m_Current = nullptr;
    }

    // ---- video output -----------------------------------------------------

    std::shared_ptr<VideoOutput> VideoOutput::Create(uint32_t pixelFormat)
    {
        // FlatFrame fills these frames; a request for another format gives null.
        if (pixelFormat != kPixelFormat32BGRA && pixelFormat != kPixelFormatDepthFloat16)
            return nullptr;
        return std::shared_ptr<VideoOutput>(new VideoOutput(pixelFormat));
    }

    // Turns item time into clip time, then into a frame number. With 2 seconds at 30 frames per
    // second, last is 59 and clip time 0.5 gives frame 15; times past the end hold frame 59. The
    // 1e-9 keeps a time that falls a hair short of a frame's start from dropping to the frame
    // before, and the maximum with 0 keeps the clamp's bounds in order for an empty track.
    static int64_t FrameIndexAt(const PlayerItem& item, const AssetTrack& track, const CMTime& itemTime)
    {
        const double clip = TimeGetSeconds(itemTime) * item.ClipSecondsPerItemSecond();
        const double duration = TimeGetSeconds(track.duration);
        const int64_t last = std::max<int64_t>(0, (int64_t)std::ceil(duration * track.nominalFrameRate) - 1);
        return std::clamp<int64_t>((int64_t)std::floor(clip * track.nominalFrameRate + 1e-9), 0, last);
    }

    bool VideoOutput::HasNewPixelBufferForItemTime(const CMTime& itemTime)
    {
        std::shared_ptr<PlayerItem> item;
        {
            // The lock covers just the read of m_Item. It is let go before the item and its asset
            // take locks of their own.
            std::lock_guard<std::mutex> lock(m_Mutex);
            item = m_Item.lock();
        }
        if (!item || !item->GetAsset()->GetContent() || item->GetAsset()->GetContent()->clip.frameless)
            return false;
        auto video = item->GetAsset()->TracksWithMediaType(kMediaTypeVideo);
        if (video.empty())
            return false;
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Any other frame counts as new, an earlier one after a seek back included. The call
        // itself records nothing, so it may be repeated.
        return FrameIndexAt(*item, *video[0], itemTime) != m_LastFrame;
    }

    PixelBufferRef VideoOutput::CopyPixelBufferForItemTime(const CMTime& itemTime)
    {
        if (!HasNewPixelBufferForItemTime(itemTime))
            return nullptr;
        std::shared_ptr<PlayerItem> item;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            item = m_Item.lock();
        }
        // The item is held weakly and may have gone since the test above.
        if (!item)
            return nullptr;
        // Index 0 relies on HasNewPixelBufferForItemTime having found a video track.
        auto track = item->GetAsset()->TracksWithMediaType(kMediaTypeVideo)[0];
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Remembering the index makes the next request for the same frame return null.
        m_LastFrame = FrameIndexAt(*item, *track, itemTime);
        return FlatFrame(*track, m_PixelFormat, TimeMake(m_LastFrame, (int32_t)std::max(1.0f, track->nominalFrameRate)));
    }

    // ---- item -------------------------------------------------------------

    std::shared_ptr<PlayerItem> PlayerItem::Create(const AssetRef& asset)
    {
        if (!asset)
            return nullptr;
        std::shared_ptr<PlayerItem> item(new PlayerItem());
        item->Init(asset);
        return item;
    }

    std::shared_ptr<PlayerItem> PlayerItem::Create(const CompositionRef& composition)
    {
        if (!composition || !composition->SourceAsset())
            return nullptr;
        std::shared_ptr<PlayerItem> item(new PlayerItem());
        // Set before Init, and tracks come from the source asset, while Duration and the speed
        // come from the composition.
        item->m_Composition = composition;
        item->Init(composition->SourceAsset());
        return item;
    }

    void PlayerItem::Init(const AssetRef& asset)
    {
        m_Asset = asset;
        // Copies the tracks the asset has now, all enabled. An item made before the asset has
        // loaded starts with none, and a later load does not add them.
        for (auto& t : asset->Tracks())
            m_Tracks.push_back(ItemTrack{t, true});
    }

    PlayerItem::~PlayerItem() = default;

    std::string PlayerItem::ErrorDescription() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Error;
    }

    // With initial set, fn runs at once on the calling thread. Registration and first call share
    // the lock, so a status change on another thread cannot be announced between them.
    void PlayerItem::AddStatusObserver(const void* token, std::function<void(ItemStatus)> fn, bool initial)
    {
        std::lock_guard<std::recursive_mutex> lock(m_ObserverMutex);
        m_StatusObservers.emplace_back(token, fn);
        if (initial)
            fn(m_Status.load());
    }

    void PlayerItem::RemoveStatusObserver(const void* token)
    {
        std::lock_guard<std::recursive_mutex> lock(m_ObserverMutex);
        m_StatusObservers.erase(std::remove_if(m_StatusObservers.begin(), m_StatusObservers.end(),
                                               [&](const auto& p) { return p.first == token; }),
                                m_StatusObservers.end());
    }

    void PlayerItem::NotifyStatus(ItemStatus status)
    {
        // Held during the calls, so RemoveStatusObserver from another thread waits until running
        // observers are done. An observer can still add or remove from its own thread, as the
        // mutex is recursive and the loop walks a copy.
        std::lock_guard<std::recursive_mutex> lock(m_ObserverMutex);
        auto observers = m_StatusObservers;
        for (auto& o : observers)
            o.second(status);
    }

    void PlayerItem::BecomeReady()
    {
        // Ready follows from unknown alone: an item that has failed stays failed, and observers
        // hear of readiness once.
        if (m_Status.load() != ItemStatus::kUnknown)
            return;
        m_Status.store(ItemStatus::kReadyToPlay);
        NotifyStatus(ItemStatus::kReadyToPlay);
    }

    void PlayerItem::Fail(const std::string& error)
    {
        {
            // The text is stored before the status, so whoever sees kFailed also finds the error.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Error = error;
        }
        m_Status.store(ItemStatus::kFailed);
        NotifyStatus(ItemStatus::kFailed);
    }

    // How much clip time passes per second of item time. A 10 second source scaled to 5 seconds
    // gives 2; without a composition, or with a scaled length of zero, it is 1.
    double PlayerItem::ClipSecondsPerItemSecond() const
    {
        if (!m_Composition)
            return 1.0;
        const double scaled = TimeGetSeconds(m_Composition->Duration());
        return scaled > 0 ? TimeGetSeconds(m_Composition->SourceDuration()) / scaled : 1.0;
    }

    CMTime PlayerItem::CurrentTime() const { return TimeMakeWithSeconds(ItemSeconds(), 600000); }

    CMTime PlayerItem::Duration() const
    {
        if (m_Composition)
            return m_Composition->Duration();
        return m_Asset->Duration();
    }

    void PlayerItem::SetItemSeconds(double seconds)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_ItemSeconds = seconds;
    }

    double PlayerItem::ItemSeconds() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_ItemSeconds;
    }

    bool PlayerItem::CanStepForward() const
    {
        auto video = m_Asset->TracksWithMediaType(kMediaTypeVideo);
        // Compared in clip seconds. At 25 frames per second in a 10 second clip, 9.9 leaves room
        // for another 0.04 and 9.98 does not.
        return !video.empty() && ItemSeconds() * ClipSecondsPerItemSecond() + 1.0 / video[0]->nominalFrameRate <= TimeGetSeconds(m_Asset->Duration());
    }

    void PlayerItem::StepByCount(int count)
    {
        auto video = m_Asset->TracksWithMediaType(kMediaTypeVideo);
        if (video.empty() || video[0]->nominalFrameRate <= 0)
            return;
        // The speed turns clip frames into item time: at 25 frames per second and a speed of 2,
        // one frame is 1 / 50 = 0.02 item seconds. A negative count steps back.
        SetItemSeconds(ItemSeconds() + count / (video[0]->nominalFrameRate * ClipSecondsPerItemSecond()));
    }

    void PlayerItem::SetAudioTimePitchAlgorithm(const std::string& algorithm)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Appends and does not overwrite, so the history holds each algorithm set, in order,
        // repeats included.
        m_TimePitch.push_back(algorithm);
    }

    std::vector<std::string> PlayerItem::TimePitchHistory() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_TimePitch;
    }

    void PlayerItem::SetAudioMix(AudioMixRef mix)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_AudioMix = std::move(mix);
        // Counts each call, also one that sets the same mix again.
        m_AudioMixChanges.fetch_add(1);
    }

    AudioMixRef PlayerItem::GetAudioMix() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_AudioMix;
    }

    void PlayerItem::AddOutput(const VideoOutputRef& output)
    {
        {
            std::lock_guard<std::mutex> lock(output->m_Mutex);
            // The output refers back weakly while the item owns the output, so the two do not keep
            // each other alive. The two mutexes are taken one after the other and not together.
            output->m_Item = shared_from_this();
        }
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Outputs.push_back(output);
    }

    void PlayerItem::RemoveOutput(const VideoOutputRef& output)
    {
        {
            std::lock_guard<std::mutex> lock(output->m_Mutex);
            // Cut first, so the output stops giving frames even if its owner keeps it.
            output->m_Item.reset();
        }
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Outputs.erase(std::remove(m_Outputs.begin(), m_Outputs.end(), output), m_Outputs.end());
    }

    std::vector<VideoOutputRef> PlayerItem::Outputs() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Outputs;
    }

    std::vector<ItemTrack> PlayerItem::Tracks() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Tracks;
    }

    void PlayerItem::SetTrackEnabled(size_t index, bool enabled)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // An index beyond the list is ignored. The flag decides in Player::Advance whether the
        // track's audio reaches a tap.
        if (index < m_Tracks.size())
            m_Tracks[index].enabled = enabled;
    }

    void PlayerItem::PostNotification(const char* name, std::map<std::string, std::string> info)
    {
        Notification n;
        n.name = name;
        // Lets observers registered for this item alone pick out its notifications. Handlers run
        // on the calling thread.
        n.object = this;
        n.userInfo = std::move(info);
        NotificationCenter::Default().Post(n);
    }

    // ---- player -----------------------------------------------------------

    std::shared_ptr<Player> Player::Create(const PlayerItemRef& item)
    {
        std::shared_ptr<Player> player(new Player());
        // A clip can ask for its item to become current late; the new player then starts with no
        // current item.
        const bool late = item && item->GetAsset()->GetContent() && item->GetAsset()->GetContent()->clip.lateCurrentItem;
        if (item && !late)
            player->m_Item = item;
        if (item)
        {
            // Status arrives through the kit queue, after Create has returned if the caller is
            // itself on that queue. The weak reference lets an item dropped before then go without
            // a status.
            std::weak_ptr<PlayerItem> weak = item;
            KitQueue().Async([weak] {
                auto it = weak.lock();
                if (!it)
                    return;
                auto content = it->GetAsset()->GetContent();
                // Decided when the work runs, not when it is posted, so a load queued earlier on
                // the same queue has finished by then.
                if (!content)
                    it->Fail(kNoDecoderError);
                else if (content->clip.itemFails)
                    it->Fail(content->clip.itemError);
                else
                    it->BecomeReady();
            });
        }
        RegisterLivePlayer(player);
        return player;
    }

    Player::~Player() = default;

    void Player::Play() { SetRate(1.0f); }
    void Player::Pause() { SetRate(0.0f); }

    void Player::SetRate(float rate)
    {
        // Atomic, so Advance reads the rate without the lock; the mutex protects the history.
        m_Rate.store(rate);
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_RateHistory.push_back(rate);
    }

    CMTime Player::CurrentTime() const
    {
        auto item = CurrentItem();
        return item ? item->CurrentTime() : TimeZero();
    }

    PlayerItemRef Player::CurrentItem() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Item;
    }

    void Player::ReplaceCurrentItem(const PlayerItemRef& item)
    {
        bool late = false;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // Delay applies just when the player has no item yet. Asset locks are taken under the
            // player's mutex here, so code holding an asset's mutex must not call into the player.
            late = item && !m_Item && item->GetAsset()->GetContent() && item->GetAsset()->GetContent()->clip.lateCurrentItem;
            // Setting the same item again is no change, and observers are not told.
            if (m_Item == item)
                return;
            if (!late)
                m_Item = item;
        }
        if (late)
        {
            // The item becomes current only after its status has been posted.
            std::weak_ptr<Player> weak = shared_from_this();
            // The kit queue runs in order, so the status work posted by Create comes first. The
            // item is held strongly, because nothing else may own it before it becomes current.
            KitQueue().Async([weak, item] {
                if (auto self = weak.lock())
                {
                    {
                        std::lock_guard<std::mutex> lock(self->m_Mutex);
                        self->m_Item = item;
                    }
                    self->NotifyCurrentItem(item);
                }
            });
            return;
        }
        // Called after m_Mutex is released, since an observer that calls CurrentItem takes that
        // mutex.
        NotifyCurrentItem(item);
    }

    void Player::AddCurrentItemObserver(const void* token, std::function<void(const PlayerItemRef&)> fn, bool initial)
    {
        std::lock_guard<std::recursive_mutex> lock(m_ObserverMutex);
        m_ItemObservers.emplace_back(token, fn);
        // The new observer gets the current item at once on the calling thread, which may be null.
        if (initial)
            fn(CurrentItem());
    }

    void Player::RemoveCurrentItemObserver(const void* token)
    {
        std::lock_guard<std::recursive_mutex> lock(m_ObserverMutex);
        m_ItemObservers.erase(std::remove_if(m_ItemObservers.begin(), m_ItemObservers.end(),
                                             [&](const auto& p) { return p.first == token; }),
                              m_ItemObservers.end());
    }

    void Player::NotifyCurrentItem(const PlayerItemRef& item)
    {
        std::lock_guard<std::recursive_mutex> lock(m_ObserverMutex);
        // A copy, so that an observer may add or remove observers while it is being called.
        auto observers = m_ItemObservers;
        for (auto& o : observers)
            o.second(item);
    }

    // Records the request at once and moves the position later on the kit queue. The tolerances
    // before and after are recorded but do not affect where the seek lands.
    void Player::Seek(const CMTime& time, const CMTime& before, const CMTime& after, std::function<void(bool)> completion)
    {
        uint64_t generation;
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Seeks.push_back(SeekRecord{time, before, after});
            // Each seek gets a higher number, and the work below acts only if its number is still
            // the latest. Of three quick seeks the last one moves the position if the others have
            // not yet run; those complete with false.
            generation = ++m_SeekGeneration;
        }
        std::weak_ptr<Player> weak = shared_from_this();
        KitQueue().Async([weak, time, generation, completion] {
            auto self = weak.lock();
            bool finished = false;
            if (self)
            {
                // Item methods lock the item's mutex under the player's, so code that holds an
                // item's mutex must not take a player's.
                std::lock_guard<std::mutex> lock(self->m_Mutex);
                if (generation == self->m_SeekGeneration && self->m_Item)
                {
                    const double duration = TimeGetSeconds(self->m_Item->Duration());
                    // The maximum with 0 keeps the upper bound from falling below the lower one.
                    self->m_Item->SetItemSeconds(std::clamp(TimeGetSeconds(time), 0.0, std::max(0.0, duration)));
                    // Playing to the end after a seek has to announce the end again.
                    self->m_EndPosted = false;
                    // Tells the next Advance to send each tap a discontinuity block before
                    // ordinary audio.
                    std::fill(self->m_AudioDiscontinuity.begin(), self->m_AudioDiscontinuity.end(), true);
                    finished = true;
                }
            }
            // Called outside the lock so that it may use the player, and also with false when the
            // player is gone or has no item.
            if (completion)
                completion(finished);
        });
    }

    std::vector<SeekRecord> Player::Seeks() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Seeks;
    }

    std::vector<float> Player::RateHistory() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_RateHistory;
    }

    // Moves playback by the given seconds times the rate; nothing else here makes time pass. A
    // paused player, or an item that is not ready, stays where it is.
    void Player::Advance(double seconds)
    {
        PlayerItemRef item = CurrentItem();
        const float rate = m_Rate.load();
        if (!item || rate == 0.0f || item->Status() != ItemStatus::kReadyToPlay)
            return;
        auto content = item->GetAsset()->GetContent();
        if (!content)
            return;
        const double ratio = item->ClipSecondsPerItemSecond();
        const double duration = TimeGetSeconds(item->Duration());
        const double before = item->ItemSeconds();
        const double after = std::clamp(before + seconds * rate, 0.0, duration);
        item->SetItemSeconds(after);
        // Scripted times are in clip seconds. At a speed of 2, moving from item second 1 to 1.5
        // covers clip seconds 2 to 3.
        const double clipBefore = before * ratio, clipAfter = after * ratio;
        // Open at the start and closed at the end, so an event on the border of two steps falls
        // into one of them and not both. Playing backwards crosses none.
        auto crossed = [&](double t) { return t > clipBefore && t <= clipAfter; };

        std::weak_ptr<PlayerItem> weakItem = item;
        for (double t : content->clip.stalls)
            if (crossed(t))
                KitQueue().Async([weakItem] {
                    if (auto it = weakItem.lock())
                        it->PostNotification(kItemPlaybackStalledNotification);
                });
        for (double t : content->clip.routeChanges)
            if (crossed(t))
                scripted::PostRouteChange(2);
        // A negative time means that the clip has no such failure.
        if (content->clip.failToEndAt >= 0 && crossed(content->clip.failToEndAt))
        {
            std::string error = content->clip.failToEndError;
            KitQueue().Async([weakItem, error] {
                if (auto it = weakItem.lock())
                    it->PostNotification(kItemFailedToPlayToEndTimeNotification, {{kFailedToPlayToEndTimeErrorKey, error}});
            });
        }

        // Audio through the taps of the item's mix, on the audio queue.
        AudioMixRef mix = item->GetAudioMix();
        auto audioTracks = item->GetAsset()->TracksWithMediaType(kMediaTypeAudio);
        auto itemTracks = item->Tracks();
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // Entries already there keep their values, so a discontinuity flag set by Seek
            // survives; new tracks start without one.
            m_AudioSeconds.resize(audioTracks.size(), clipBefore);
            m_AudioDiscontinuity.resize(audioTracks.size(), false);
        }
        for (size_t i = 0; i < audioTracks.size() && mix; ++i)
        {
            AudioProcessingTapRef tap;
            for (const auto& p : mix->inputParameters)
                if (p.trackId == audioTracks[i]->trackId)
                    tap = p.tap;
            // Stays false for a track that is missing from the item's own list, which can happen
            // when the item was made before the asset loaded.
            bool enabled = false;
            for (const auto& t : itemTracks)
                if (t.assetTrack == audioTracks[i])
                    enabled = t.enabled;
            if (!tap || !enabled)
                continue;
            const double rateHz = audioTracks[i]->formatDescriptions.empty() ? double(kDefaultAudioRateHz) : audioTracks[i]->formatDescriptions[0].sampleRate;
            // The end of one step and the start of the next come from the same formula, so samples
            // are neither skipped nor repeated. At 48000 Hz, clip seconds 0 to 0.1 are samples 0
            // to 4800, sent as blocks of 4096 and 704. Playing backwards gives first above last
            // and no ordinary block.
            const int64_t first = (int64_t)std::floor(clipBefore * rateHz + 1e-9);
            const int64_t last = (int64_t)std::floor(clipAfter * rateHz + 1e-9);
            bool discontinuity;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                // Read and cleared in one locked step, so each seek is reported to a track once
                // and a seek in between is not lost.
                discontinuity = m_AudioDiscontinuity[i];
                m_AudioDiscontinuity[i] = false;
            }
            if (discontinuity)
            {
                // Sent ahead of the ordinary audio from the same position; the audio queue keeps
                // that order.
                AudioProcessingTap::Source s{audioTracks[i], clipBefore, true, false};
                AudioQueue().Async([tap, s] { tap->RunProcess(256, s); });
            }
            for (int64_t at = first; at < last; at += 4096)
            {
                const int64_t frames = std::min<int64_t>(4096, last - at);
                AudioProcessingTap::Source s{audioTracks[i], (double)at / rateHz, false, false};
                AudioQueue().Async([tap, s, frames] { tap->RunProcess(frames, s); });
            }
        }

        if (after >= duration && rate > 0)
        {
            bool post = false;
            {
                std::lock_guard<std::mutex> lock(m_Mutex);
                // Further steps at the end do not announce it again until Seek clears the flag.
                post = !m_EndPosted;
                m_EndPosted = true;
            }
            if (post)
            {
                // Stops the rate before the notification is posted, so a handler sees the player
                // stopped. It bypasses SetRate, so RateHistory does not show this stop.
                if (m_Action.load() == ActionAtItemEnd::kPause)
                    m_Rate.store(0.0f);
                KitQueue().Async([weakItem] {
                    if (auto it = weakItem.lock())
                        it->PostNotification(kItemDidPlayToEndTimeNotification);
                });
            }
        }
    }

    // ---- reader -----------------------------------------------------------

    std::shared_ptr<AssetReader> AssetReader::Create(const AssetRef& asset, std::string* error)
    {
        // The asset must have been loaded first; without content there is no reader, and error, if
        // given, says so.
        if (!asset || !asset->GetContent())
        {
            if (error)
                *error = kNoDecoderError;
            return nullptr;
        }
        auto reader = std::make_shared<AssetReader>();
        reader->m_Asset = asset;
        reader->m_Range = TimeRange{TimeZero(), asset->Duration()};
        return reader;
    }

    bool AssetReader::CanAddOutput(const std::shared_ptr<AssetReaderTrackOutput>& output) const
    {
        // An output belongs to one reader at a time and can join only before reading starts.
        // Tracks other than video are refused.
        return output && output->m_Reader == nullptr && m_Status == ReaderStatus::kUnknown && output->m_Track &&
               output->m_Track->mediaType == kMediaTypeVideo;
    }

    void AssetReader::AddOutput(const std::shared_ptr<AssetReaderTrackOutput>& output)
    {
        // A refused output is dropped without an error, so a caller who needs to know asks
        // CanAddOutput first.
        if (!CanAddOutput(output))
            return;
        output->m_Reader = this;
        m_Outputs.push_back(output);
    }

    bool AssetReader::StartReading()
    {
        // Reading starts once. A second call fails the reader even in the middle of reading, as
        // does a start with no outputs.
        if (m_Status != ReaderStatus::kUnknown || m_Outputs.empty())
        {
            m_Status = ReaderStatus::kFailed;
            m_Error = "The reader has no output to read.";
            return false;
        }
        m_Status = ReaderStatus::kReading;
        return true;
    }

    void AssetReader::CancelReading()
    {
        // A reader that has completed or failed keeps that status.
        if (m_Status == ReaderStatus::kReading || m_Status == ReaderStatus::kUnknown)
            m_Status = ReaderStatus::kCancelled;
        // The outputs hold a plain pointer back to the reader. With it cleared they return null
        // and may join another reader.
        for (auto& o : m_Outputs)
            o->m_Reader = nullptr;
        m_Outputs.clear();
    }

    std::shared_ptr<AssetReaderTrackOutput> AssetReaderTrackOutput::Create(const AssetTrackRef& track, uint32_t pixelFormat)
    {
        if (!track)
            return nullptr;
        auto output = std::make_shared<AssetReaderTrackOutput>();
        output->m_Track = track;
        output->m_Format = pixelFormat;
        return output;
    }

    // Makes frames in order from m_Next, one per call. Null means the end or a reader that is not
    // reading; the reader's status tells which.
    SampleBufferRef AssetReaderTrackOutput::CopyNextSampleBuffer()
    {
        if (m_Reader == nullptr || m_Reader->m_Status != ReaderStatus::kReading)
            return nullptr;
        const double fps = m_Track->nominalFrameRate;
        const double end = TimeGetSeconds(m_Reader->m_Range.duration);
        // Frame n starts at n / fps. One second at 30 frames per second gives frames 0 to 29, as
        // frame 30 would start at 1.0; the 1e-9 absorbs rounding at that border.
        if (fps <= 0 || (double)m_Next / fps >= end - 1e-9)
        {
            // The first output to reach its end completes the whole reader, after which its other
            // outputs return null too.
            m_Reader->m_Status = ReaderStatus::kCompleted;
            return nullptr;
        }
        auto sample = std::make_shared<SampleBuffer>();
        // The time scale is a whole number, so 29.97 frames per second is stamped with scale 30.
        sample->presentationTime = TimeMake(m_Next, (int32_t)std::lround(fps));
        sample->imageBuffer = FlatFrame(*m_Track, m_Format, sample->presentationTime);
        ++m_Next;
        return sample;
    }
}
