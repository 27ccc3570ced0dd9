/*
 * Runs a movie from load to end by passing the media kit's callbacks to one queue. loadVideo
 * starts an asynchronous load, prepareAsset builds the item and player from it, and observeStatus
 * and observeCurrentItem together decide when the delegate hears that the movie is ready. The play
 * methods need that readiness and share PlayWithPrepare; for textures prepareReader opens a
 * second, separate reading of the file, which curFrameTexture moves along with the player's clock.
 * Callbacks hold the shared Life record instead of the player, so one that arrives after
 * destruction finds a null pointer and does nothing. unloadPlayer takes everything down and clears
 * the readiness flags for the next load.
 */
#include "Classes/Video/VideoPlayer.h"

#include <cmath>
#include <mutex>

#include "Platform/AppShell/HostLoop.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
    // Shared by all players of the process. It is atomic because the route observer sets it
    // directly, without passing through the main queue.
    std::atomic<bool> s_VideoAudioRouteChanged{false};
    std::mutex s_VideoMainQueueMutex;
    std::vector<std::function<void()>> s_VideoMainQueue;
    // The two context values are not read: their addresses are the keys under which observers are
    // added and removed, so both must stay distinct objects.
    const char s_VideoStatusContext = 1;
    const char s_VideoCurrentItemContext = 2;
}

void PostToVideoMainQueue(std::function<void()> call)
{
    // With a running loop the call goes to it and the list below stays untouched; the list is
    // filled only while no loop is current.
    if (appshell::HostLoop* loop = appshell::HostLoop::Current())
    {
        loop->Post(std::move(call));
        return;
    }
    std::lock_guard<std::mutex> lock(s_VideoMainQueueMutex);
    s_VideoMainQueue.push_back(std::move(call));
}

size_t RunVideoMainQueue()
{
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard<std::mutex> lock(s_VideoMainQueueMutex);
        // The list is swapped out so that the calls run without the mutex. A call that posts again
        // would otherwise lock a non-recursive mutex twice and grow the vector being walked; its
        // new call now waits for the next run and is not in the returned count.
        calls.swap(s_VideoMainQueue);
    }
    for (auto& c : calls)
        c();
    return calls.size();
}

VideoPlayer::VideoPlayer()
    : m_Duration(mediakit::TimeZero()), m_CurTime(mediakit::TimeZero()), m_CurFrameTimestamp(mediakit::TimeZero()),
      m_LastFrameTimestamp(mediakit::TimeZero()), m_Life(std::make_shared<Life>())
{
    m_Life->player = this;
}

VideoPlayer::~VideoPlayer()
{
    // unloadPlayer removes the kit's observers, but calls they posted earlier may still be queued.
    // Clearing the pointer under the Life mutex turns those into no-ops and waits for one that is
    // running on another thread. The mutex is recursive, so a delegate may destroy the player from
    // inside a callback, and the callback's own reference keeps Life alive until it returns.
    unloadPlayer();
    std::lock_guard<std::recursive_mutex> lock(m_Life->mutex);
    m_Life->player = nullptr;
}

bool VideoPlayer::CanPlayToTexture(const std::string& url) { return url.compare(0, 7, "file://") == 0; }

bool VideoPlayer::CheckScalingModeAspectFill(appshell::Size videoSize, appshell::Size screenSize)
{
    const float w = (float)videoSize.width, h = (float)videoSize.height;
    // Both sides are scaled by the ratio of the two aspects and must come out unchanged after
    // rounding up. A 1024x512 video on a 2048x1024 screen has factor 2/2 = 1 and passes; on a
    // 1024x1024 screen the width becomes 2048 and fails. Rounding up forgives a loss of less than
    // a pixel: 100x100 on 1001x1000 gives about 99.9, hence 100, and passes, while 1000x1001 gives
    // about 100.1, hence 101, and fails. A 0x0 video yields NaN and so false.
    const float a = w / h, r = (float)screenSize.width / (float)screenSize.height;
    return w == std::ceil(w * a / r) && h == std::ceil(h * a / r);
}

bool VideoPlayer::HasAudioRouteChanged() { return s_VideoAudioRouteChanged.load(); }
void VideoPlayer::ResetAudioRouteChangedForTests() { s_VideoAudioRouteChanged.store(false); }
void VideoPlayer::audioRouteChanged() { s_VideoAudioRouteChanged.store(true); }

bool VideoPlayer::loadVideo(const std::string& url)
{
    mediakit::AssetRef asset = mediakit::Asset::Create(url, false);
    // False means only that no asset could be created. Later failures reach the caller through the
    // delegate's onPlayerError.
    if (!asset)
        return false;
    const std::vector<std::string> keys = {"tracks", "playable"};
    std::shared_ptr<Life> life = m_Life;
    // The callback holds the asset as well, which keeps it alive until its values are loaded and
    // prepareAsset has taken it over.
    asset->LoadValuesAsynchronously(keys, [life, asset, keys] {
        PostToVideoMainQueue([life, asset, keys] {
            std::lock_guard<std::recursive_mutex> lock(life->mutex);
            if (life->player != nullptr)
                life->player->prepareAsset(asset, keys);
        });
    });
    return true;
}

void VideoPlayer::prepareAsset(const mediakit::AssetRef& asset, const std::vector<std::string>& keys)
{
    // Any failed key ends the preparation before a member is changed, so a player item from an
    // earlier load stays in place.
    for (const std::string& key : keys)
    {
        std::string error;
        if (asset->StatusOfValue(key, &error) == mediakit::KeyStatus::kFailed)
        {
            reportError(error, "prepareAsset");
            return;
        }
    }
    if (!asset->IsPlayable())
    {
        reportErrorWithString("Item cannot be played", "prepareAsset");
        return;
    }
    m_Asset = asset;
    mediakit::NotificationCenter& center = mediakit::NotificationCenter::Default();
    if (m_PlayerItem)
    {
        // Both observers of the old item go before it is released, because the item is needed to
        // name them. Left in place, the end of the old movie would be reported as the end of the
        // new one.
        m_PlayerItem->RemoveStatusObserver(&s_VideoStatusContext);
        center.RemoveObserver(this, mediakit::kItemDidPlayToEndTimeNotification, m_PlayerItem.get());
        m_PlayerItem.reset();
    }
    m_PlayerItem = mediakit::PlayerItem::Create(asset);
    std::shared_ptr<Life> life = m_Life;
    // The kit observes on its own threads; the player's state changes on the main queue.
    m_PlayerItem->AddStatusObserver(&s_VideoStatusContext, [life](mediakit::ItemStatus status) {
        PostToVideoMainQueue([life, status] {
            std::lock_guard<std::recursive_mutex> lock(life->mutex);
            if (life->player != nullptr)
                life->player->observeStatus(status);
        });
    }, true);
    center.AddObserver(this, mediakit::kItemDidPlayToEndTimeNotification, m_PlayerItem.get(), [life](const mediakit::Notification&) {
        PostToVideoMainQueue([life] {
            std::lock_guard<std::recursive_mutex> lock(life->mutex);
            if (life->player != nullptr)
                life->player->playerItemDidReachEnd();
        });
    });
    // The player is created once and kept for later loads, which only exchange its item. Its two
    // observers are therefore added here once and removed together with it in cleanupPlayer.
    if (!m_Player)
    {
        m_Player = mediakit::Player::Create(m_PlayerItem);
        m_Player->AddCurrentItemObserver(&s_VideoCurrentItemContext, [life](const mediakit::PlayerItemRef& item) {
            PostToVideoMainQueue([life, item] {
                std::lock_guard<std::recursive_mutex> lock(life->mutex);
                if (life->player != nullptr)
                    life->player->observeCurrentItem(item);
            });
        }, true);
        center.AddObserver(this, mediakit::kAudioSessionRouteChangeNotification, nullptr, [](const mediakit::Notification&) { audioRouteChanged(); });
    }
    // A player that already holds the new item is only moved to the start; one kept from an
    // earlier load still has the old item and gets the new one.
    if (m_Player->CurrentItem() == m_PlayerItem)
        m_Player->Seek(mediakit::TimeZero(), mediakit::TimeZero(), mediakit::TimeZero(), nullptr);
    else
        m_Player->ReplaceCurrentItem(m_PlayerItem);
}

void VideoPlayer::observeCurrentItem(const mediakit::PlayerItemRef& item)
{
    if (!item)
        return;
    // Readiness needs both a current item and a ready asset, and the two reports may come in
    // either order. Whichever comes second calls onPlayerReady, and m_PlayerReady keeps it from
    // being called again until unloadPlayer clears the flags.
    m_ItemReady = true;
    if (m_AssetReady && !m_PlayerReady)
    {
        m_PlayerReady = true;
        if (delegate != nullptr)
            delegate->onPlayerReady();
    }
}

void VideoPlayer::observeStatus(mediakit::ItemStatus status)
{
    if (status == mediakit::ItemStatus::kReadyToPlay && m_Asset)
    {
        std::vector<mediakit::AssetTrackRef> video = m_Asset->TracksWithMediaType(mediakit::kMediaTypeVideo);
        // An asset without a video track, such as a sound file, leaves the size as it was and
        // still becomes ready.
        if (!video.empty())
            m_VideoSize = appshell::Size{video[0]->naturalWidth, video[0]->naturalHeight};
        m_Duration = m_PlayerItem ? m_PlayerItem->Duration() : mediakit::TimeZero();
        m_AssetReady = true;
        if (m_ItemReady && !m_PlayerReady)
        {
            m_PlayerReady = true;
            if (delegate != nullptr)
                delegate->onPlayerReady();
        }
    }
    else if (status == mediakit::ItemStatus::kFailed)
        reportError(m_PlayerItem ? m_PlayerItem->ErrorDescription() : std::string(), "prepareAsset");
}

void VideoPlayer::reportError(const std::string& error, const char* category)
{
    PrintConsole("[%s]Error: %s\n", category, error.c_str());
    // The pointer refers to the caller's string, so a delegate that wants to keep the text must
    // copy it during the call.
    if (delegate != nullptr)
        delegate->onPlayerError(&error);
}

void VideoPlayer::reportErrorWithString(const char* text, const char* category)
{
    PrintConsole("[%s]Error: %s\n", category, text);
    if (delegate != nullptr)
        delegate->onPlayerError(nullptr);
}

template<class Prepare>
bool VideoPlayer::PlayWithPrepare(Prepare prepare)
{
    // The order matters: prepare runs only when the player is ready, so a refused call neither
    // attaches a view nor opens a reader. Both frame stamps then start from zero, like the time
    // range given to the reader.
    if (!m_PlayerReady || !prepare())
        return false;
    m_CurFrameTimestamp = m_LastFrameTimestamp = mediakit::TimeZero();
    m_Player->Play();
    return true;
}

bool VideoPlayer::playToView(VideoPlayerView* view)
{
    return PlayWithPrepare([&] {
        // A null view is allowed; the movie then plays without being attached to one.
        if (view != nullptr)
            view->SetPlayer(m_Player);
        return true;
    });
}

bool VideoPlayer::playToTexture()
{
    return PlayWithPrepare([&] { return prepareReader(); });
}

bool VideoPlayer::playVideoPlayer()
{
    return PlayWithPrepare([] { return true; });
}

bool VideoPlayer::isPlaying() const { return m_PlayerReady && m_Player && m_Player->Rate() != 0.0f; }

void VideoPlayer::pause()
{
    if (isPlaying())
        m_Player->Pause();
}

void VideoPlayer::resume()
{
    if (m_PlayerReady && m_Player && m_Player->Rate() == 0.0f)
        m_Player->Play();
}

void VideoPlayer::rewind() { seekToTimestamp(mediakit::TimeZero()); }

// With a timescale of 1 one unit is one second, so a position between two seconds has no exact
// form.
void VideoPlayer::seekTo(float seconds) { seekToTimestamp(mediakit::TimeMakeWithSeconds(seconds, 1)); }

void VideoPlayer::seekToTimestamp(mediakit::CMTime time)
{
    if (m_Player)
        m_Player->Seek(time, mediakit::TimeZero(), mediakit::TimeZero(), nullptr);
    // Both stamps take the target time, even without a player, so that curFrameTexture compares
    // the next samples with the new position and not with the old one.
    m_CurFrameTimestamp = m_LastFrameTimestamp = time;
}

float VideoPlayer::durationSeconds() const
{
    return (m_Duration.flags & mediakit::kTimeFlagValid) ? (float)mediakit::TimeGetSeconds(m_Duration) : 0.0f;
}

bool VideoPlayer::setAudioVolume(float volume)
{
    if (!m_PlayerReady)
        return false;
    // The volume is set through a new mix with one entry per audio track, which replaces the
    // previous mix. It belongs to the current item, so after another load the volume has to be set
    // again.
    auto mix = std::make_shared<mediakit::AudioMix>();
    for (const auto& track : m_Asset->TracksWithMediaType(mediakit::kMediaTypeAudio))
    {
        mediakit::AudioMixInputParameters params;
        params.trackId = track->trackId;
        params.volume = volume;
        mix->inputParameters.push_back(params);
    }
    m_PlayerItem->SetAudioMix(mix);
    return true;
}

bool VideoPlayer::prepareReader()
{
    if (!m_PlayerReady)
        return false;
    // A reader left from an earlier run is cancelled first, since each run reads the file from the
    // beginning with a reader of its own.
    cleanupAssetReader();
    if (!CanPlayToTexture(m_Asset->Url()))
    {
        reportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return false;
    }
    std::string error;
    m_Reader = mediakit::AssetReader::Create(m_Asset, &error);
    if (!m_Reader)
    {
        reportError(error, "prepareReader");
        return false;
    }
    // Range and output are both set before StartReading. The range ends at m_Duration, which
    // observeStatus has filled by the time m_PlayerReady is true.
    m_Reader->SetTimeRange(mediakit::TimeRange{mediakit::TimeZero(), m_Duration});
    std::vector<mediakit::AssetTrackRef> video = m_Asset->TracksWithMediaType(mediakit::kMediaTypeVideo);
    m_VideoOut = mediakit::AssetReaderTrackOutput::Create(video.empty() ? nullptr : video[0], mediakit::kPixelFormat32BGRA);
    if (m_VideoOut)
        m_VideoOut->SetAlwaysCopiesSampleData(false);
    if (!m_Reader->CanAddOutput(m_VideoOut))
    {
        reportErrorWithString("canAddOutput returned false", "prepareReader");
        return false;
    }
    m_Reader->AddOutput(m_VideoOut);
    if (!m_Reader->StartReading())
    {
        reportError(m_Reader->Error(), "prepareReader");
        return false;
    }
    // The last run's sample and sampling state are released before the state is initialized again.
    // This happens only once reading has started.
    cleanupCVTextureCache();
    CMVideoSampling_Initialize(&m_VideoSampling);
    return true;
}

uintptr_t VideoPlayer::curFrameTexture()
{
    if (!m_Reader)
        return 0;
    uintptr_t result = CMVideoSampling_LastSampledTexture(&m_VideoSampling);
    const mediakit::CMTime now = m_Player ? m_Player->CurrentTime() : mediakit::TimeZero();
    if (HasAudioRouteChanged() && m_Player && m_Player->Rate() == 0.0f)
        m_Player->SetRate(1.0f);
    // When the clock has not moved since the last call, the texture sampled before is returned, so
    // several calls in one frame read no extra samples.
    if (mediakit::TimeEqual(now, m_CurTime) || m_Reader->Status() != mediakit::ReaderStatus::kReading)
        return result;
    m_CurTime = now;
    // Reads forward until a sample lies beyond the player's time, skipping those already passed.
    // With samples at 0, 0.033 and 0.067 s, a first call at 0.05 s reads all three and shows the
    // one at 0.067; a call at 0.06 s then reads nothing.
    while (m_Reader->Status() == mediakit::ReaderStatus::kReading && mediakit::TimeCompare(m_CurFrameTimestamp, m_CurTime) <= 0)
    {
        // The old sample is let go before the next is requested, so the player holds one at a
        // time.
        m_CmSampleBuffer.reset();
        m_CmSampleBuffer = m_VideoOut->CopyNextSampleBuffer();
        if (!m_CmSampleBuffer)
        {
            cleanupCVTextureCache();
            return 0;
        }
        ++m_SamplesRead;
        m_CurFrameTimestamp = m_CmSampleBuffer->presentationTime;
    }
    // No sample newer than the one on show was read, so the texture stays.
    if (mediakit::TimeCompare(m_LastFrameTimestamp, m_CurFrameTimestamp) >= 0)
        return result;
    m_LastFrameTimestamp = m_CurFrameTimestamp;
    size_t w = 0, h = 0;
    result = CMVideoSampling_SampleMediaBuffer(&m_VideoSampling, m_CmSampleBuffer, &w, &h);
    // The size sampled from the frame replaces the track's natural size set in observeStatus.
    m_VideoSize = appshell::Size{(double)w, (double)h};
    return result;
}

void VideoPlayer::cleanupCVTextureCache()
{
    // Also reached from the destructor of a player that never played to a texture, so the sampling
    // state may be one that was never initialized.
    m_CmSampleBuffer.reset();
    CMVideoSampling_Uninitialize(&m_VideoSampling);
}

void VideoPlayer::cleanupAssetReader()
{
    if (m_Reader)
        m_Reader->CancelReading();
    m_Reader.reset();
    m_VideoOut.reset();
}

void VideoPlayer::cleanupPlayer()
{
    // Observers are removed while the player and the item still exist, because the item's address
    // is part of the key for its end notification.
    mediakit::NotificationCenter& center = mediakit::NotificationCenter::Default();
    if (m_Player)
    {
        center.RemoveObserver(this, mediakit::kAudioSessionRouteChangeNotification, nullptr);
        if (m_PlayerItem)
            m_PlayerItem->RemoveStatusObserver(&s_VideoStatusContext);
        m_Player->RemoveCurrentItemObserver(&s_VideoCurrentItemContext);
        m_Player->Pause();
        m_Player.reset();
    }
    if (m_PlayerItem)
    {
        center.RemoveObserver(this, mediakit::kItemDidPlayToEndTimeNotification, m_PlayerItem.get());
        m_PlayerItem.reset();
    }
}

void VideoPlayer::unloadPlayer()
{
    cleanupCVTextureCache();
    cleanupAssetReader();
    cleanupPlayer();
    m_VideoSize = appshell::Size();
    m_Duration = m_CurTime = m_CurFrameTimestamp = m_LastFrameTimestamp = mediakit::TimeZero();
    m_PlayerReady = m_AssetReady = m_ItemReady = false;
}

void VideoPlayer::playerItemDidReachEnd()
{
    if (delegate != nullptr)
        delegate->onPlayerDidFinishPlayingVideo();
}
