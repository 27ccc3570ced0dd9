/*
 * Runs a full-screen movie from the pause of the game to its resumption. initAndPlay pauses the
 * player, records the playback in s_ActiveMovie and queues the start; the controller is presented
 * only when the video player reports ready. The movie's end, an error, a cancelling touch, a
 * dismissal and deletion of the playback all lead to finish, which tears down and resumes. The
 * shell functions at the end look only at s_ActiveMovie.
 */
#include "Classes/Video/AVKitVideoPlayback.h"

#include "Classes/VezozAppController.h"
#include "PlatformDependent/iPhonePlayer/IosPlayer.h"
#include "PlatformDependent/iPhonePlayer/ShellCalls.h"

const char* const kVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
const char* const kVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";
const char* const kVideoGravityResize = "AVLayerVideoGravityResize";

namespace
{
    AVKitVideoPlayback* s_ActiveMovie = nullptr;
    void (*s_MoviePause)(int) = nullptr;
    bool (*s_MovieIsPaused)() = nullptr;

    // The two hooks fall back separately: with only one set, the other call still reaches the real
    // player.
    void MoviePausePlayer(int pause)
    {
        if (s_MoviePause != nullptr)
            s_MoviePause(pause);
        else
            VezozPause(pause);
    }

    bool MoviePlayerIsPaused() { return s_MovieIsPaused != nullptr ? s_MovieIsPaused() : IosPlayerIsPaused(); }

    appshell::ViewController* MovieRootController()
    {
        VezozAppController* app = GetShellState().appController;
        return app != nullptr ? app->rootViewController() : nullptr;
    }

    // Recognised at the first touch: the movie's cancel gesture.
    class MovieCancelView final : public appshell::View
    {
    public:
        explicit MovieCancelView(AVKitVideoPlayback* target) : m_Target(target) {}
        void TouchesBegan(const appshell::TouchSet&, const appshell::TouchEvent&) override
        {
            // handleTap acts on this value alone. It must stay the last step: finish frees the
            // movie's controller, and this view with it.
            if (m_Target != nullptr)
                m_Target->handleTap(3);
        }
        AVKitVideoPlayback* m_Target;
    };
}

MovieViewController::MovieViewController() : m_OwnView(std::make_unique<appshell::View>()) { SetView(m_OwnView.get()); }

// Members are destroyed before the base class, so the base must let go of the view while m_OwnView
// still holds it.
MovieViewController::~MovieViewController() { SetView(nullptr); }

// The movie follows the game's root controller, so it allows the same orientations as the screen
// beneath it.
uint32_t MovieViewController::SupportedInterfaceOrientations()
{
    appshell::ViewController* root = MovieRootController();
    return root != nullptr ? root->SupportedInterfaceOrientations() : appshell::ViewController::SupportedInterfaceOrientations();
}

bool MovieViewController::PrefersStatusBarHidden()
{
    // Between initAndPlay and the queued start the active playback has no controller yet, and the
    // root controller is asked instead.
    if (AVKitVideoPlayback* active = AVKitVideoPlayback::Active())
        if (active->videoViewController() != nullptr)
            return !active->videoViewController()->showsPlaybackControls;
    appshell::ViewController* root = MovieRootController();
    return root != nullptr ? root->PrefersStatusBarHidden() : false;
}

AVKitVideoPlayback* AVKitVideoPlayback::Active() { return s_ActiveMovie; }

void AVKitVideoPlayback::SetPauseHooksForTests(void (*pause)(int), bool (*isPaused)())
{
    s_MoviePause = pause;
    s_MovieIsPaused = isPaused;
}

AVKitVideoPlayback* AVKitVideoPlayback::initAndPlay(const std::string& url, uint32_t bgColor, bool showControls, const std::string& videoGravity, bool cancelOnTouch)
{
    AVKitVideoPlayback* playback = new AVKitVideoPlayback();
    MoviePausePlayer(1);
    playback->m_ShowControls = showControls;
    playback->m_CancelOnTouch = cancelOnTouch;
    playback->m_BgColor = bgColor;
    playback->m_VideoGravity = videoGravity;
    // The playback becomes the active one as it is made: no one else makes one.
    s_ActiveMovie = playback;
    PostToVideoMainQueue([playback, url] {
        // The playback may have been finished or deleted before this turn. Both clear
        // s_ActiveMovie, so the pointer is compared before it is used.
        if (s_ActiveMovie == playback)
            playback->actuallyStartTheMovie(url);
    });
    return playback;
}

AVKitVideoPlayback::~AVKitVideoPlayback() { finish(); }

void AVKitVideoPlayback::actuallyStartTheMovie(const std::string& url)
{
    m_VideoViewController = std::make_unique<MovieViewController>();
    m_VideoViewController->showsPlaybackControls = m_ShowControls;
    m_VideoViewController->backgroundColor = m_BgColor;
    m_VideoViewController->videoGravity = m_VideoGravity;
    m_VideoViewController->transitioningDelegate = this;
    m_VideoViewController->allowsPictureInPicturePlayback = false;
    if (m_CancelOnTouch)
    {
        m_VideoViewController->cancelView = std::make_unique<MovieCancelView>(this);
        m_VideoViewController->cancelView->SetFrame(m_VideoViewController->GetView()->GetBounds());
        m_VideoViewController->GetView()->AddSubview(m_VideoViewController->cancelView.get());
    }
    m_VideoPlayer = std::make_unique<VideoPlayer>();
    // Set before loading, so that a ready or error report made during the load already reaches
    // this playback.
    m_VideoPlayer->delegate = this;
    m_VideoPlayer->loadVideo(url);
}

void AVKitVideoPlayback::handleTap(int recognizerState)
{
    if (m_CancelOnTouch && recognizerState == 3)
        finish();
}

void AVKitVideoPlayback::onPlayerReady()
{
    // A ready report that arrives after finish finds these empty and is ignored.
    if (!m_VideoViewController || !m_VideoPlayer)
        return;
    m_VideoViewController->player = m_VideoPlayer->player();
    appshell::Size screen = appshell::GetMainScreen().GetBoundsSize();
    VezozAppController* app = GetShellState().appController;
    // The root view's size is preferred, as it may differ from the whole screen's.
    if (app != nullptr && app->rootView() != nullptr)
        screen = app->rootView()->GetBounds().size;
    // Only the plain aspect setting is turned into fill; a caller who chose another gravity keeps
    // it. videoGravity is a std::string, so this compares text and not pointers.
    if (VideoPlayer::CheckScalingModeAspectFill(m_VideoPlayer->videoSize(), screen) && m_VideoViewController->videoGravity == kVideoGravityResizeAspect)
        m_VideoViewController->videoGravity = kVideoGravityResizeAspectFill;
    m_VideoPlayer->playVideoPlayer();
    if (app != nullptr)
    {
        appshell::ViewController* top = app->topMostController();
        // A controller that is already presented, or is itself on top, is not presented again, so
        // a repeated ready report does no harm here.
        if (top != nullptr && top != m_VideoViewController.get() && m_VideoViewController->GetPresentingViewController() == nullptr)
            top->PresentViewController(m_VideoViewController.get());
    }
}

// Does nothing before the queued start has made the player, after finish, or while the movie is
// playing.
void AVKitVideoPlayback::onPlayerTryResume()
{
    if (m_VideoPlayer && !m_VideoPlayer->isPlaying())
        m_VideoPlayer->resume();
}

void* AVKitVideoPlayback::animationControllerForDismissedController()
{
    finish();
    return nullptr;
}

// Does not delete the playback, which stays with whoever holds initAndPlay's pointer. The lock is
// recursive so that a finish reached from inside this one, on the same thread, can enter.
void AVKitVideoPlayback::finish()
{
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // Dismissal needs the controller alive, so it comes before the reset below. It also comes
    // before tornDown is worked out, so a nested finish that did the work leaves this one false.
    if (m_VideoViewController && m_VideoViewController->GetPresentingViewController() != nullptr)
        m_VideoViewController->GetPresentingViewController()->DismissViewController();
    // A later finish finds nothing left to tear down and resumes nothing.
    const bool tornDown = m_VideoPlayer || m_VideoViewController || s_ActiveMovie == this;
    if (m_VideoPlayer)
    {
        m_VideoPlayer->unloadPlayer();
        m_VideoPlayer->delegate = nullptr;
        // The player may be the one calling (its error or end): it goes on
        // the main queue's next turn, not from under its own call.
        std::shared_ptr<VideoPlayer> dropped(m_VideoPlayer.release());
        // The empty job exists for its capture: once this scope ends it holds the last reference,
        // and the player is freed with the job.
        PostToVideoMainQueue([dropped] {});
    }
    m_VideoViewController.reset();
    if (s_ActiveMovie == this)
        s_ActiveMovie = nullptr;
    // The player is resumed once per teardown, and only if it is still paused.
    if (tornDown && MoviePlayerIsPaused())
        MoviePausePlayer(0);
}

// True from initAndPlay on, before the movie is visible, until finish.
bool IosShellIsFullScreenVideoPlaying() { return s_ActiveMovie != nullptr; }

void IosShellResumeFullScreenVideo()
{
    if (s_ActiveMovie != nullptr)
        s_ActiveMovie->onPlayerTryResume();
}
