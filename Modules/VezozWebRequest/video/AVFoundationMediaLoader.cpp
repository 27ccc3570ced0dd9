/*
 * Opens a clip through the media kit in asynchronous stages and takes it down again. An open only
 * creates the asset and starts loading its keys; a queued Prepare then builds the composition,
 * item and player, the two observers record tracks and current item, and a queued ConfigureOutput
 * attaches the output and calls the ready callback. Kit callbacks enter through KitLink under its
 * mutex, and queued blocks run only inside UpdateQueueFlush, so a clip whose owner does not flush
 * never becomes ready. For a file region, the kit's reads return to
 * ShouldWaitForLoadingOfRequestedResource, which shares m_DataProvider with Close under
 * m_DataProviderLock.
 */
#include "Modules/VezozWebRequest/video/AVFoundationMediaLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "Modules/VezozWebRequest/Public/WebRequestTransport.h"
#include "Modules/VezozWebRequest/video/VideoDataProvider.h"
#include "Modules/VezozWebRequest/video/VideoReadBufferPool.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/StringFormat.h"

// The loader's opening, readiness, update queue and closing. Playback lives
// in AVFoundationMediaLoaderPlayback.cpp, audio in AVFoundationMediaLoaderAudio.cpp.


namespace
{
    // OpenWithFile builds URLs with this scheme and the resource loader answers no other, so both
    // must use this constant. The comparisons are case-sensitive.
    const char* const kVideoRegionScheme = "raruzidazu";
    // The observation tokens of the item's status and the player's current item.
    const char s_StatusToken = 0;
    // Only the addresses of the tokens matter, not their values: Close must remove each observer
    // with the same address that Prepare registered.
    const char s_CurrentItemToken = 0;

    double (*s_LoaderClock)() = nullptr;

    // One vector serves all loaders, so its capacity is reused between flushes. This requires that
    // flushes run on one thread, do not nest, and leave it empty.
    std::vector<AVFoundationMediaLoader::Block>& SharedFlushScratch()
    {
        static std::vector<AVFoundationMediaLoader::Block> s_Scratch;
        return s_Scratch;
    }

    bool IsNetworkScheme(const std::string& scheme)
    {
        std::string lower = scheme;
        // The unsigned char parameter matters: std::tolower is undefined for negative values,
        // which a plain char above 127 can be.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return (char)std::tolower(c); });
        return lower == "http" || lower == "https";
    }

    // The scheme of a URL text, empty when the text does not parse as one.
    std::string VideoUrlScheme(const std::string& text)
    {
        const size_t colon = text.find(':');
        if (colon == std::string::npos || colon == 0)
            return std::string();
        if (!std::isalpha((unsigned char)text[0]))
            return std::string();
        for (size_t i = 1; i < colon; ++i)
        {
            const unsigned char c = (unsigned char)text[i];
            if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
                return std::string();
        }
        return text.substr(0, colon);
    }

    // Works byte by byte and keeps slashes, so "/a b" becomes "/a%20b" and a two-byte UTF-8
    // character becomes two escapes. The percent sign is escaped too, so the path must come in
    // unescaped: "a%20b" would turn into "a%2520b".
    std::string PercentEscapedPath(const std::string& path)
    {
        static const char* hex = "0123456789ABCDEF";
        std::string out;
        for (unsigned char c : path)
        {
            if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
                out.push_back((char)c);
            else
            {
                out.push_back('%');
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 15]);
            }
        }
        return out;
    }
}

AVFoundationMediaLoader::AVFoundationMediaLoader(PlayerPriv* priv, bool hasSplitAlpha)
    : m_PendingSeekTime(mediakit::TimeInvalid()),
      m_AudioTaps(kMemVideo),
      m_DirectAudioInfos(kMemVideo),
      m_HasSplitAlpha(hasSplitAlpha),
      m_LastProducedPixelBufferTime(-1e300),
      m_PlayerPriv(priv),
      m_KitLink(std::make_shared<KitLink>())
{
    // Kit callbacks hold copies of this shared pointer rather than the loader, so the link can
    // outlive the loader and its pointer tells them whether the loader is still there.
    m_KitLink->loader = this;
}

AVFoundationMediaLoader::~AVFoundationMediaLoader()
{
    Close();
    {
        // Taking the mutex waits for a callback that is inside With; one that comes later finds
        // null and does nothing.
        std::lock_guard<std::mutex> lock(m_KitLink->mutex);
        m_KitLink->loader = nullptr;
    }
}

void AVFoundationMediaLoader::SetClockForTests(double (*clock)()) { s_LoaderClock = clock; }

double AVFoundationMediaLoader::Now() { return s_LoaderClock != nullptr ? s_LoaderClock() : GetTimeSinceStartup(); }

bool AVFoundationMediaLoader::SchemeSupported(const std::string& scheme) { return scheme == kVideoRegionScheme; }

std::string AVFoundationMediaLoader::AssetUrlString() const { return m_Asset ? m_Asset->Url() : std::string(); }

// ---------------------------------------------------------------------------
// Opening

bool AVFoundationMediaLoader::OpenWithURL(const core::string& url)
{
    if (url.empty())
        return false;
    std::string text(url.c_str(), url.size());
    if (text.find('\\') != std::string::npos)
    {
        WarningString(FormatString("URL passed to VideoPlayer contains '\\' which is explicitly forbidden by RFC 2396. They were changed to '/'.\n%s\n", text.c_str()));
        std::replace(text.begin(), text.end(), '\\', '/');
    }
    if (!IsNetworkScheme(VideoUrlScheme(text)))
    {
        const core::string resolved = ResolveMediaUrl(core::string(text.c_str(), text.size(), kMemVideo));
        text = std::string(resolved.c_str(), resolved.size());
        if (VideoUrlScheme(text).empty())
            text = "file://" + PercentEscapedPath(text);
    }
    const bool opened = Open(text);
    if (!opened)
    {
        // Close stores status 0, so the failure status 2 has to be stored after it. Close also
        // drops the callbacks, so they must be set again before another attempt. Open refuses
        // while an asset is held, so calling this on an open clip ends here too and closes that
        // clip.
        Close();
        m_Status.store(2);
    }
    return opened;
}

bool AVFoundationMediaLoader::OpenWithFile(const core::string& path, uint64_t offset, uint64_t size)
{
    if (m_DataProvider != nullptr || path.empty())
        return false;
    // Built in labelled memory, so Close ends it with an explicit destructor call and
    // FreeWithLabel under the same label; a plain delete would not match. It must exist before
    // Open, which installs the resource loader delegate only when a provider is set.
    m_DataProvider = new (AllocateWithLabel(sizeof(VideoDataFileProvider), kMemVideo)) VideoDataFileProvider();
    bool opened = false;
    if (m_DataProvider->Init(path.c_str(), offset, size))
    {
        // The scheme is what routes the kit's reads back to this loader. The path in the URL is
        // not read again: offset and size live in the provider, which serves the bytes.
        const std::string url = std::string(kVideoRegionScheme) + "://" + PercentEscapedPath(std::string(path.c_str(), path.size()));
        opened = Open(url);
    }
    if (!opened)
    {
        Close();
        m_Status.store(2);
    }
    return opened;
}

bool AVFoundationMediaLoader::Open(const std::string& url)
{
    if (m_Asset)
        return false;
    m_Asset = mediakit::Asset::Create(url, true);
    if (!m_Asset)
        return false;
    // The delegate has to be in place before the keys are loaded below, since that loading can
    // already need bytes of the region.
    if (m_DataProvider != nullptr)
        m_Asset->SetResourceLoaderDelegate(this, &mediakit::GlobalQueue(mediakit::QueuePriority::kHigh));
    // Prepare calls Open again for a retry without going through Close, so whatever an earlier
    // attempt left is reset here.
    m_PlayerReady.store(false);
    m_PlayerItemReady.store(false);
    m_AssetTracksReady.store(false);
    m_ReadChunkSize.store(0);
    m_TrackWidth = m_TrackHeight = 0;
    m_Duration = 0;
    m_FrameRate = 0;
    m_SourceHasAlpha = false;
    m_Initialized = true;
    // Prepare insists on each key listed here. For http and https "duration" is left out, so its
    // load state cannot fail the opening of a network clip.
    std::vector<std::string> keys = {"tracks", "playable"};
    if (!IsNetworkScheme(m_Asset->Scheme()))
        keys.push_back("duration");
    std::shared_ptr<KitLink> link = m_KitLink;
    // The completion only queues Prepare, which then runs in the owner's next flush. The block may
    // keep a plain reference to the loader because it waits in that loader's own queue. A true
    // result of Open thus means that loading has begun, not that the clip can play.
    m_Asset->LoadValuesAsynchronously(keys, [link, keys] {
        link->With([&](AVFoundationMediaLoader& loader) {
            loader.UpdateQueueAdd([&loader, keys] { loader.Prepare(loader.m_Asset, keys); });
        });
    });
    return true;
}

void AVFoundationMediaLoader::Prepare(const mediakit::AssetRef& asset, const std::vector<std::string>& keys)
{
    if (!asset)
        return;
    for (const std::string& key : keys)
    {
        if (asset->StatusOfValue(key, nullptr) == mediakit::KeyStatus::kLoaded)
            continue;
        // Only "tracks" is retried. The counter survives Open, so failures one to four reopen the
        // same URL and the fifth gives up with status 2; success or Close sets it back to zero.
        // m_Asset is emptied before the retry because Open refuses while one is held.
        if (key == "tracks" && ++m_FailedLoadTracksAttempts <= 4)
        {
            const std::string url = asset->Url();
            m_Asset.reset();
            if (Open(url))
                return;
        }
        m_Status.store(2);
        ReportError("Player failed to load \"%s\"", asset->Url().c_str());
        return;
    }
    m_FailedLoadTracksAttempts = 0;
    if (!asset->IsPlayable())
        WarningString("Video unsupported by hardware: may not play smoothly or play at all.");

    if (asset->IsPlayable())
    {
        m_Composition = mediakit::Composition::Create();
        const CMTime duration = asset->Duration();
        m_Composition->InsertTimeRange(mediakit::TimeZero(), duration, asset, mediakit::TimeZero());
        // The composition is first squeezed to half the clip's length, and ReadTracks later scales
        // it back: a clip of 10 s lasts 5 s here and 10 s again once its tracks are read.
        m_Composition->ScaleTimeRange(mediakit::TimeZero(), m_Composition->Duration(), DivideTime(duration, 2));
        m_PlayerItem = mediakit::PlayerItem::Create(m_Composition);
        if (m_PlayerItem)
            m_PlayerItem->SetAudioTimePitchAlgorithm(mediakit::kTimePitchAlgorithmTimeDomain);
    }
    else
    {
        // Without a composition the item plays the asset itself, so the multiplier is 1 and clip
        // time equals item time.
        m_Composition.reset();
        m_CompositionRateMultiplier.store(1);
        m_PlayerItem = mediakit::PlayerItem::Create(asset);
    }
    if (!m_PlayerItem)
    {
        ReportError("Player failed to create playback item for [%s]", asset->Url().c_str());
        return;
    }

    std::shared_ptr<KitLink> link = m_KitLink;
    m_PlayerItem->AddStatusObserver(&s_StatusToken, [link](mediakit::ItemStatus status) {
        link->With([&](AVFoundationMediaLoader& loader) { loader.ObserveStatus(status); });
    }, true);
    mediakit::NotificationCenter& center = mediakit::NotificationCenter::Default();
    const void* item = m_PlayerItem.get();
    // The loader's address and the item form the key of each registration, and Close removes them
    // by the same key. A notification added here needs its removal there.
    center.AddObserver(this, mediakit::kItemDidPlayToEndTimeNotification, item, [link](const mediakit::Notification& n) {
        link->With([&](AVFoundationMediaLoader& loader) { loader.PlayerReachedEnd(n); });
    });
    center.AddObserver(this, mediakit::kItemFailedToPlayToEndTimeNotification, item, [link](const mediakit::Notification& n) {
        link->With([&](AVFoundationMediaLoader& loader) { loader.PlayerItemFailedToPlayToEndTime(n); });
    });
    center.AddObserver(this, mediakit::kItemPlaybackStalledNotification, item, [link](const mediakit::Notification& n) {
        link->With([&](AVFoundationMediaLoader& loader) { loader.HandleStallNotification(n); });
    });
    center.AddObserver(this, mediakit::kAudioSessionRouteChangeNotification, nullptr, [link](const mediakit::Notification& n) {
        link->With([&](AVFoundationMediaLoader& loader) { loader.HandleAudioHardwareRouteChanged(n); });
    });
    m_Player = mediakit::Player::Create(m_PlayerItem);
    if (!m_Player)
    {
        ReportError("Player failed to initialize with [%s]", asset->Url().c_str());
        return;
    }
    // The observer goes on before the item is set below, so that this change reaches
    // ObserveCurrentItem and marks the item ready.
    m_Player->AddCurrentItemObserver(&s_CurrentItemToken, [link](const mediakit::PlayerItemRef& current) {
        link->With([&](AVFoundationMediaLoader& loader) { loader.ObserveCurrentItem(current); });
    }, true);
    m_Player->ReplaceCurrentItem(m_PlayerItem);
}

// ---------------------------------------------------------------------------
// Observations and readiness

void AVFoundationMediaLoader::ObserveStatus(mediakit::ItemStatus status)
{
    // Taken before the event is handled, so AfterObservation can tell the moment both flags become
    // true from a repeated event. If the current item came first, the ready status reads the
    // tracks and completes the pair; a second ready status finds it complete and queues nothing.
    const bool wasPrepared = m_PlayerItemReady.load() && m_AssetTracksReady.load();
    if (status == mediakit::ItemStatus::kFailed)
        ReportError("Error decoding %s\n%s", AssetUrlString().c_str(), m_PlayerItem ? m_PlayerItem->ErrorDescription().c_str() : "");
    else if (status == mediakit::ItemStatus::kReadyToPlay && !m_AssetTracksReady.load())
        ReadTracks();
    AfterObservation(wasPrepared);
}

void AVFoundationMediaLoader::ObserveCurrentItem(const mediakit::PlayerItemRef& item)
{
    const bool wasPrepared = m_PlayerItemReady.load() && m_AssetTracksReady.load();
    // A null item leaves the flag as it was; only Open and Close clear it.
    if (item)
        m_PlayerItemReady.store(true);
    AfterObservation(wasPrepared);
}

void AVFoundationMediaLoader::AfterObservation(bool wasPrepared)
{
    // Queued rather than called, because ConfigureOutput runs the owner's ready callback, which
    // belongs in the owner's flush and not inside a kit callback that holds the link's mutex.
    if (m_PlayerItemReady.load() && !wasPrepared && m_AssetTracksReady.load())
        UpdateQueueAdd([this] { ConfigureOutput(); });
}

// Rounds the data rate per frame to the nearest power of two, a tie going up, and keeps it between
// 128 KiB and 16 MiB. For 8000000 and 30 the ratio is 266666, p stops at 524288, and 262144 is
// nearer, so that is the chunk. A frame rate of zero gives ratio 0 and thus the lower bound.
uint64_t AVFoundationMediaLoader::ReadChunkSizeFor(double dataRate, double frameRate)
{
    const double ratio = frameRate > 0 ? dataRate / frameRate : 0.0;
    const uint32_t v = ratio >= 4294967295.0 ? 0xFFFFFFFFu : ratio > 0 ? (uint32_t)ratio : 0u;
    // 64 bits are needed: for the largest v the loop ends at 2^32, which a 32-bit p could not
    // hold.
    uint64_t p = 1;
    while (p < v)
        p <<= 1;
    uint64_t chunk = ((uint64_t)v - p / 2 < p - (uint64_t)v) ? p / 2 : p;
    chunk = std::max<uint64_t>(chunk, 131072);
    chunk = std::min<uint64_t>(chunk, 16777216);
    return chunk;
}

void AVFoundationMediaLoader::ReadTracks()
{
    // Only the first video track describes the clip. With none, m_AssetTracksReady stays false, so
    // the output is not configured and a later ready status tries again.
    std::vector<mediakit::AssetTrackRef> video = m_Asset ? m_Asset->TracksWithMediaType(mediakit::kMediaTypeVideo) : std::vector<mediakit::AssetTrackRef>();
    if (video.empty())
    {
        ReportError("No video tracks found in %s", AssetUrlString().c_str());
        return;
    }
    const mediakit::AssetTrack& track = *video[0];
    if (!track.formatDescriptions.empty())
    {
        m_TrackWidth = track.formatDescriptions[0].width;
        m_TrackHeight = track.formatDescriptions[0].height;
    }
    else
    {
        m_TrackWidth = track.naturalWidth;
        m_TrackHeight = track.naturalHeight;
    }
    m_TimeScale = track.naturalTimeScale;
    m_Duration = mediakit::TimeGetSeconds(track.duration);
    m_FrameRate = track.nominalFrameRate;
    // Alpha is assumed for the two uncompressed 32-bit formats, and for ProRes 4444 only when its
    // depth says 32, since that codec can also carry opaque video. Without a format description
    // the clip counts as opaque.
    bool alpha = false;
    if (!track.formatDescriptions.empty())
    {
        const mediakit::FormatDescription& f = track.formatDescriptions[0];
        if (f.mediaSubtype == mediakit::kPixelFormat32ARGB || f.mediaSubtype == mediakit::kPixelFormat32BGRA)
            alpha = true;
        else if (f.mediaSubtype == mediakit::kCodecAppleProRes4444)
            alpha = f.depth == 32;
    }
    m_SourceHasAlpha = alpha;
    m_ReadChunkSize.store(ReadChunkSizeFor(track.estimatedDataRate, track.nominalFrameRate));
    m_AssetTracksReady.store(true);
    m_CompositionRateMultiplier.store(1);
    if (m_Composition)
        m_Composition->ScaleTimeRange(mediakit::TimeZero(), m_Composition->Duration(), DivideTime(m_Asset->Duration(), 1));
    if (m_PlayerItem)
    {
        // A composition's item already has the time-domain algorithm from Prepare, so the
        // varispeed step makes the second call a real change. The item ends on time domain.
        m_PlayerItem->SetAudioTimePitchAlgorithm(mediakit::kTimePitchAlgorithmVarispeed);
        m_PlayerItem->SetAudioTimePitchAlgorithm(mediakit::kTimePitchAlgorithmTimeDomain);
    }
}

void AVFoundationMediaLoader::ConfigureOutput()
{
    // Makes a repeated block harmless, and also one that was queued before a Close, which leaves
    // no item.
    if (m_VideoOutput || !m_PlayerItem)
        return;
    m_VideoOutput = mediakit::VideoOutput::Create(mediakit::kPixelFormat32BGRA);
    if (!m_VideoOutput)
    {
        ReportError("Player failed to create video output.");
        return;
    }
    m_PlayerItem->AddOutput(m_VideoOutput);
    ConfigureAudioOutput();
    bool firstVideo = true;
    std::vector<mediakit::ItemTrack> tracks = m_PlayerItem->Tracks();
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        if (tracks[i].assetTrack->mediaType != mediakit::kMediaTypeVideo)
            continue;
        // Exactly one video track stays enabled: with video, audio, video, track 0 is enabled,
        // track 2 disabled and track 1 left alone.
        m_PlayerItem->SetTrackEnabled(i, firstVideo);
        firstVideo = false;
    }
    // Set before the callback, so an owner that asks IsReady from inside it gets true. The play
    // state is read only afterwards and so includes what the callback changed.
    m_PlayerReady.store(true);
    if (m_ReadyCallback != nullptr)
        m_ReadyCallback(m_ReadyCallbackTarget);
    if (m_PlayState.load() == 0)
        Play();
}

// ---------------------------------------------------------------------------
// Callbacks, the update queue and errors

void AVFoundationMediaLoader::SetErrorCallback(ErrorCallback callback, void* target)
{
    m_ErrorCallback = callback;
    m_ErrorCallbackTarget = target;
}

void AVFoundationMediaLoader::SetReadyCallback(EventCallback callback, void* target)
{
    m_ReadyCallback = callback;
    m_ReadyCallbackTarget = target;
}

void AVFoundationMediaLoader::SetReachedEndCallback(EventCallback callback, void* target)
{
    m_ReachedEndCallback = callback;
    m_ReachedEndCallbackTarget = target;
}

void AVFoundationMediaLoader::UpdateQueueAdd(Block block)
{
    m_UpdateQueueLock.WriteLock();
    // Checked under the lock; once the owner's record is gone, new blocks are dropped.
    if (!IsTerminated())
        m_UpdateQueue.push_back(std::move(block));
    m_UpdateQueueLock.WriteUnlock();
}

void AVFoundationMediaLoader::UpdateQueueFlush()
{
    std::vector<Block>& scratch = SharedFlushScratch();
    m_UpdateQueueLock.WriteLock();
    // Swapping with the empty scratch lets the blocks run without the lock. A block may therefore
    // call UpdateQueueAdd, as ReportError can, and what it adds waits for the next flush.
    m_UpdateQueue.swap(scratch);
    m_UpdateQueueLock.WriteUnlock();
    for (Block& block : scratch)
    {
        // Tested before each block because an earlier one may have ended the loader's output; the
        // remaining blocks are then discarded by the clear below.
        if (IsTerminated())
            break;
        block();
    }
    scratch.clear();
}

void AVFoundationMediaLoader::CallError(const core::string& message)
{
    if (m_ErrorCallback != nullptr)
        m_ErrorCallback(m_ErrorCallbackTarget, message);
}

void AVFoundationMediaLoader::ReportError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Formatted at once, as the arguments need not outlive this call. Off the main thread the
    // finished text travels in the block, and the callback is looked up when the block runs, so a
    // Close in between silences the error.
    const core::string message = VFormatString(format, args);
    va_end(args);
    if (CurrentThread::IsMainThread())
    {
        CallError(message);
        return;
    }
    std::string text(message.c_str(), message.size());
    UpdateQueueAdd([this, text] { CallError(core::string(text.c_str(), text.size(), kMemVideo)); });
}

void AVFoundationMediaLoader::PlayerItemFailedToPlayToEndTime(const mediakit::Notification& n)
{
    auto it = n.userInfo.find(mediakit::kFailedToPlayToEndTimeErrorKey);
    ReportError("Player failed to play to end \"%s\"\n%s", AssetUrlString().c_str(), it != n.userInfo.end() ? it->second.c_str() : "");
}

// ---------------------------------------------------------------------------
// Closing

void AVFoundationMediaLoader::Close()
{
    // Each step tolerates missing objects, so Close may run on a loader that never opened, after a
    // failed open, or twice. Observers and output come off while the item still exists, because
    // its pointer is the key for removing them; the references are released only after that.
    if (m_Player)
        m_Player->Pause();
    if (m_PlayerItem)
        m_PlayerItem->RemoveStatusObserver(&s_StatusToken);
    if (m_Player)
        m_Player->RemoveCurrentItemObserver(&s_CurrentItemToken);
    mediakit::NotificationCenter& center = mediakit::NotificationCenter::Default();
    if (m_PlayerItem)
    {
        center.RemoveObserver(this, mediakit::kItemDidPlayToEndTimeNotification, m_PlayerItem.get());
        center.RemoveObserver(this, mediakit::kItemFailedToPlayToEndTimeNotification, m_PlayerItem.get());
        center.RemoveObserver(this, mediakit::kItemPlaybackStalledNotification, m_PlayerItem.get());
    }
    center.RemoveObserver(this, mediakit::kAudioSessionRouteChangeNotification, nullptr);
    if (m_Asset)
        m_Asset->SetResourceLoaderDelegate(nullptr, nullptr);
    if (m_PlayerItem && m_VideoOutput)
        m_PlayerItem->RemoveOutput(m_VideoOutput);
    // Taps are stopped before the item is taken from the player, since the kit may still be
    // running one at that moment.
    StopAudioTaps();
    if (m_Player)
        m_Player->ReplaceCurrentItem(nullptr);
    for (mediakit::AudioProcessingTapRef& tap : m_AudioTaps)
        tap.reset();
    m_AudioTaps.clear();
    m_VideoOutput.reset();
    m_Asset.reset();
    m_PlayerItem.reset();
    m_Composition.reset();
    m_CompositionRateMultiplier.store(0);
    {
        std::lock_guard<std::mutex> lock(m_PendingSeekMutex);
        m_PendingSeekTime = mediakit::TimeInvalid();
    }
    m_ChangingCompositionRateMultiplier.store(false);
    m_Player.reset();
    if (m_DataProvider != nullptr)
    {
        // Reads of the resource loader may still be running on the kit's queue.
        SimpleLockScope scope(m_DataProviderLock);
        m_DataProvider->~VideoDataFileProvider();
        FreeWithLabel(m_DataProvider, kMemVideo);
        // Cleared under the same lock, so a read that was waiting for it finds null instead of a
        // freed provider.
        m_DataProvider = nullptr;
    }
    // The update queue is not emptied here. A Prepare or ConfigureOutput still waiting in it finds
    // no asset or item and returns.
    m_TrackWidth = m_TrackHeight = 0;
    m_Duration = 0;
    m_PlaybackRate = 1.0f;
    m_SourceHasAlpha = false;
    m_PlayerReady.store(false);
    m_PlayerItemReady.store(false);
    m_AssetTracksReady.store(false);
    m_FailedLoadTracksAttempts = 0;
    m_PlayState.store(2);
    m_Status.store(0);
    m_LastProducedPixelBufferTime = -1e300;
    m_HaveReportedConnectivityError = false;
    m_Looping.store(false);
    // The owner's callbacks last for one opening only and have to be set again after a Close.
    m_ErrorCallback = nullptr;
    m_ReadyCallback = nullptr;
    m_ReachedEndCallback = nullptr;
    m_SeekCompletedCallback = nullptr;
    m_ErrorCallbackTarget = m_ReadyCallbackTarget = m_ReachedEndCallbackTarget = m_SeekCompletedCallbackTarget = nullptr;
    m_Initialized = false;
}

// ---------------------------------------------------------------------------
// The resource loader of file-region clips

bool AVFoundationMediaLoader::ShouldWaitForLoadingOfRequestedResource(mediakit::LoadingRequest& request)
{
    if (VideoUrlScheme(request.Url()) != kVideoRegionScheme)
        return false;
    if (mediakit::ContentInformationRequest* info = request.ContentInformation())
    {
        SimpleLockScope scope(m_DataProviderLock);
        info->contentType = "public.mpeg-4";
        info->contentLength = m_DataProvider != nullptr ? m_DataProvider->GetSize() : 0;
        info->byteRangeAccessSupported = true;
    }
    if (!request.HasDataRequest())
        return true;
    const uint64_t requested = request.RequestedLength();
    uint64_t remaining = requested;
    uint64_t position = request.RequestedOffset();
    // Still zero until ReadTracks has run, so the first reads use 4 MiB pieces and at most 8 MiB
    // per request. Later a request gets up to eight chunks: with a chunk of 262144, a request of
    // 3000000 bytes is finished after 2097152.
    const uint64_t readChunk = m_ReadChunkSize.load();
    const uint64_t chunk = readChunk != 0 ? readChunk : 4194304;
    const uint64_t cap = readChunk != 0 ? 8 * readChunk : 8388608;
    // A request of no bytes needs no buffer: it is finished as it stands.
    while (remaining > 0)
    {
        // The cast loses nothing, as a chunk is at most 16 MiB.
        const uint32_t n = (uint32_t)std::min(chunk, remaining);
        void* buffer = VideoReadBufferPool::Acquire(n);
        uint64_t got = 0;
        {
            // Held for a single read and not while the kit takes the data, so Close waits for one
            // chunk at most.
            SimpleLockScope scope(m_DataProviderLock);
            if (m_DataProvider != nullptr)
                got = m_DataProvider->ReadAt(position, n, buffer);
        }
        // Wrapped before the test for an empty read, so the release function returns the buffer to
        // the pool on that path as well.
        auto data = std::make_shared<mediakit::Data>(buffer, (size_t)got, [buffer, n] { VideoReadBufferPool::Release(buffer, n); });
        if (got == 0)
            return false;
        request.RespondWithData(data);
        if (got == remaining || request.IsCancelled())
            break;
        // Advances by what was actually read, so a short read simply continues from where it
        // stopped.
        remaining -= got;
        position += got;
        if (requested - remaining >= cap)
            break;
    }
    // Reached when the request is served, cancelled or at its cap, so finishing does not imply
    // that all requested bytes were delivered.
    request.FinishLoading();
    return true;
}
