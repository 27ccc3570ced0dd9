#pragma once

// Plays a movie over the media kit: loads the asset, tells its delegate when
// the movie is ready, has ended or failed, and plays into a view, as the
// player of another view, or frame by frame into textures (file URLs only).

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Classes/Video/CVTextureCache.h"
#include "Platform/AppShell/Views.h"
#include "Platform/MediaKit/MediaKit.h"

class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void onPlayerReady() = 0;
    virtual void onPlayerDidFinishPlayingVideo() = 0;
    // error: the kit's description, or null for the player's own texts.
    virtual void onPlayerError(const std::string* error) = 0;
};

// A view whose layer shows a player.
class VideoPlayerView : public appshell::View
{
public:
    explicit VideoPlayerView(appshell::Rect frame) : appshell::View(frame) {}
    ~VideoPlayerView() override { m_Player.reset(); }
    const mediakit::PlayerRef& GetPlayer() const { return m_Player; }
    void SetPlayer(const mediakit::PlayerRef& player) { m_Player = player; }

private:
    mediakit::PlayerRef m_Player;
};

// Calls for the shell's main queue: the host loop's next pass, or, without
// a running loop (tests), a list that RunVideoMainQueue runs.
void PostToVideoMainQueue(std::function<void()> call);
size_t RunVideoMainQueue();

class VideoPlayer
{
public:
    VideoPlayer();
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    static bool CanPlayToTexture(const std::string& url);
    static bool CheckScalingModeAspectFill(appshell::Size videoSize, appshell::Size screenSize);

    VideoPlayerDelegate* delegate = nullptr;

    bool loadVideo(const std::string& url);
    bool playToView(VideoPlayerView* view);
    bool playToTexture();
    bool playVideoPlayer();
    bool isPlaying() const;
    void pause();
    void resume();
    void rewind();
    void seekTo(float seconds);
    void seekToTimestamp(mediakit::CMTime time);
    uintptr_t curFrameTexture();
    bool setAudioVolume(float volume);
    bool readyToPlay() const { return m_PlayerReady; }
    appshell::Size videoSize() const { return m_VideoSize; }
    mediakit::CMTime duration() const { return m_Duration; }
    float durationSeconds() const;
    void unloadPlayer();
    void cleanupCVTextureCache();
    void cleanupAssetReader();
    void cleanupPlayer();
    void prepareAsset(const mediakit::AssetRef& asset, const std::vector<std::string>& keys);
    bool prepareReader();
    void reportError(const std::string& error, const char* category);
    void reportErrorWithString(const char* text, const char* category);
    void playerItemDidReachEnd();
    static void audioRouteChanged();
    void observeStatus(mediakit::ItemStatus status);
    void observeCurrentItem(const mediakit::PlayerItemRef& item);

    const mediakit::PlayerRef& player() const { return m_Player; }
    const mediakit::PlayerItemRef& playerItem() const { return m_PlayerItem; }
    const CMVideoSampling& sampling() const { return m_VideoSampling; }
    // Samples read from the frame reader so far (for tests).
    int samplesRead() const { return m_SamplesRead; }
    static bool HasAudioRouteChanged();
    static void ResetAudioRouteChangedForTests();

private:
    template<class Prepare>
    bool PlayWithPrepare(Prepare prepare);

    struct Life
    {
        std::recursive_mutex mutex;
        VideoPlayer* player = nullptr;
    };

    mediakit::AssetRef m_Asset;
    mediakit::PlayerItemRef m_PlayerItem;
    mediakit::PlayerRef m_Player;
    std::shared_ptr<mediakit::AssetReader> m_Reader;
    std::shared_ptr<mediakit::AssetReaderTrackOutput> m_VideoOut;
    mediakit::SampleBufferRef m_CmSampleBuffer;
    CMVideoSampling m_VideoSampling;
    mediakit::CMTime m_Duration, m_CurTime, m_CurFrameTimestamp, m_LastFrameTimestamp;
    appshell::Size m_VideoSize;
    bool m_PlayerReady = false, m_AssetReady = false, m_ItemReady = false;
    int m_SamplesRead = 0;
    std::shared_ptr<Life> m_Life;
};
