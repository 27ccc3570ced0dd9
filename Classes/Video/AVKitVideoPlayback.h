#pragma once

// A movie over the game in the system movie view stand-in: the player is
// paused while it runs and resumed afterwards; a touch may cancel it. One
// playback is the active one at a time.

#include <memory>
#include <mutex>
#include <string>

#include "Classes/Video/VideoPlayer.h"
#include "Platform/AppShell/Views.h"

extern const char* const kVideoGravityResizeAspect;
extern const char* const kVideoGravityResizeAspectFill;
extern const char* const kVideoGravityResize;

class AVKitVideoPlayback;

// The movie view controller: the movie's player, its controls and gravity.
class MovieViewController : public appshell::ViewController
{
public:
    MovieViewController();
    ~MovieViewController() override;
    bool showsPlaybackControls = true;
    std::string videoGravity = kVideoGravityResizeAspect;
    uint32_t backgroundColor = 0xFF000000;
    bool allowsPictureInPicturePlayback = true;
    mediakit::PlayerRef player;
    AVKitVideoPlayback* transitioningDelegate = nullptr;
    // The cancel gesture's view, over the controller's own view.
    std::unique_ptr<appshell::View> cancelView;

    uint32_t SupportedInterfaceOrientations() override;
    // While a movie is active, hidden controls hide the status bar.
    bool PrefersStatusBarHidden() override;

private:
    std::unique_ptr<appshell::View> m_OwnView;
};

class AVKitVideoPlayback : public VideoPlayerDelegate
{
public:
    // The movie starts on the next turn of the main queue.
    static AVKitVideoPlayback* initAndPlay(const std::string& url, uint32_t bgColor, bool showControls, const std::string& videoGravity, bool cancelOnTouch);
    ~AVKitVideoPlayback() override;

    void actuallyStartTheMovie(const std::string& url);
    void handleTap(int recognizerState);
    void finish();
    void onPlayerReady() override;
    void onPlayerDidFinishPlayingVideo() override { finish(); }
    void onPlayerError(const std::string*) override { finish(); }
    void onPlayerTryResume();
    // The dismissal of the movie's controller: finishes; answers no animator.
    void* animationControllerForDismissedController();

    MovieViewController* videoViewController() const { return m_VideoViewController.get(); }
    VideoPlayer* videoPlayer() const { return m_VideoPlayer.get(); }

    static AVKitVideoPlayback* Active();
    // The pause calls into the player, replaceable for tests (null restores).
    static void SetPauseHooksForTests(void (*pause)(int), bool (*isPaused)());

private:
    AVKitVideoPlayback() = default;
    std::unique_ptr<MovieViewController> m_VideoViewController;
    std::unique_ptr<VideoPlayer> m_VideoPlayer;
    uint32_t m_BgColor = 0;
    std::string m_VideoGravity;
    bool m_ShowControls = false;
    bool m_CancelOnTouch = false;
    std::recursive_mutex m_Lock;
};

bool IosShellIsFullScreenVideoPlaying();
void IosShellResumeFullScreenVideo();
