#include "Classes/VezozAppController.h"

#include "Classes/UI/KeyboardDelegate.h"
#include "Classes/UI/SplashScreen.h"
#include "Classes/UI/VezozView.h"
#include "Classes/Video/AVKitVideoPlayback.h"
#include "Classes/Vezoz/DisplayManager.h"
#include "Classes/Vezoz/GlesHelper.h"
#include "Classes/Vezoz/MetalHelper.h"
#include "Classes/Vezoz/SensorsAndControllers.h"
#include "Classes/VezozWWWConnectionDelegate.h"
#include "Platform/AppShell/GLContext.h"
#include "Platform/AppShell/WindowBackend.h"
#include "Platform/Metal/MetalObjects.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>

#include "PlatformDependent/iPhonePlayer/GlesContextGlue.h"
#include "PlatformDependent/iPhonePlayer/IosPlayer.h"
#include "PlatformDependent/iPhonePlayer/ScreenBridge.h"
#include "PlatformDependent/iPhonePlayer/ShellServices.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/PlayerFacts.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/ProcessExit.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
    ShellState s_ShellState;
    IosGLESPresentRecord s_LastPresentRecord;
    bool s_HasPresentRecord = false;
    std::string s_BundlePath;
    bool s_BundlePathSet = false;
    ShellFrameObserver s_FrameObserver = nullptr;
    // The Metal stand-in's draw count at the last present, and the draws of
    // that frame (presents run on the device's thread).
    std::atomic<uint64_t> s_MetalDrawsAtPresent{0};
    std::atomic<uint64_t> s_MetalDrawsLastFrame{0};
    // The frames whose main-display drawable was presented.
    std::atomic<uint64_t> s_MetalPresents{0};
    // Frames drawn over a rebuilt surface and left unpresented on purpose.
    std::atomic<uint64_t> s_MetalSkippedPresents{0};

    // A broken contract of the delegate (the assertion handler's report).
    void ContractFailed(const char* message)
    {
        ErrorString(message);
    }

    void OnDisplayLinkTick(void* controller)
    {
        static_cast<VezozAppController*>(controller)->repaintDisplayLink();
    }

    // The orientation the headless surface reports: the default one, with
    // automatic rotation counted as landscape left.
    int SurfaceOrientation(int32_t defaultScreenOrientation)
    {
        switch (defaultScreenOrientation)
        {
            case 0: return 1;  // portrait
            case 1: return 2;  // portrait upside down
            case 2: return 4;  // landscape right
            default: return 3; // landscape left, and automatic rotation
        }
    }

    const char kReadOnlyMarker[] = "vezoz";
}

ShellState& GetShellState()
{
    return s_ShellState;
}

VezozAppController::VezozAppController()
{
    // The version flags were set by the process entry, before the delegate.
    ShellState fresh;
    std::copy(std::begin(s_ShellState.systemVersionFlags), std::end(s_ShellState.systemVersionFlags), fresh.systemVersionFlags);
    s_ShellState = fresh;
    s_ShellState.appController = this;
}

VezozAppController::~VezozAppController()
{
    // The splash and the indicator live in the window; they go first.
    IosShellHideLoadingIndicator();
    IosShellHideSplash();
    if (appshell::WindowBackend* backend = appshell::WindowBackend::Current(); backend != nullptr && m_Window)
        if (backend->GetAttachedWindow() == m_Window.get())
            backend->Attach(nullptr);
    if (m_Window)
        m_Window->SetRootViewController(nullptr);
    // The displays and their surfaces go before the window and view they show.
    if (m_MainDisplay != nullptr)
    {
        DisplayManager::Shutdown();
        m_MainDisplay = nullptr;
    }
    if (s_ShellState.appController == this)
        s_ShellState.appController = nullptr;
}

bool VezozAppController::WillFinishLaunching()
{
    return true;
}

bool VezozAppController::DidFinishLaunching()
{
    PrintConsole("-> applicationDidFinishLaunching()\n");
    m_BatchMode = HasCommandLineArgument("batchmode");
    IosShellInstallWWWConnection();
    if (!IosPlayerInitEngine(IosShellGetBundlePath()))
        return false;
    // The window opens at the player settings' default size, before the
    // choice, so that the choice's contexts live on the window's display.
    appshell::WindowBackend* backend = appshell::WindowBackend::Current();
    if (backend != nullptr && !HasCommandLineArgument("nographics") && !HasCommandLineArgument("batchmode"))
    {
        int width = 1280, height = 720;
        if (IsManagerSlotSet(kPlayerSettingsSlot))
        {
            const PlayerSettings& settings = GetPlayerSettings();
            if (settings.defaultScreenWidth > 0 && settings.defaultScreenHeight > 0)
            {
                width = settings.defaultScreenWidth;
                height = settings.defaultScreenHeight;
            }
        }
        std::string error;
        // "-offscreen <png> [frames]": no window system; the frames'th
        // presented frame (default the first) is written to <png> and the
        // player ends (picture tests, headless machines).
        const std::vector<core::string> offscreen = GetValuesForArgument("offscreen");
        bool opened = false;
        if (HasCommandLineArgument("offscreen"))
        {
            opened = backend->OpenOffscreen(width, height, error);
            if (opened && !offscreen.empty())
                backend->SetOffscreenCapture(offscreen.size() > 1 ? std::max(1, std::atoi(offscreen[1].c_str())) : 1,
                                             std::string(offscreen[0].c_str()));
        }
        else
            opened = backend->Open(width, height, "Vezoz Player", error);
        if (!opened)
        {
            PrintConsole("The window cannot be opened: %s\n", error.c_str());
            ExitPlayerProcess(1);
            return false;
        }
    }
    selectRenderingAPI();
    VezozRenderingView::InitializeForAPI(s_ShellState.selectedRenderingApi);
    if (backend != nullptr && backend->IsOpen())
    {
        createWindowContent();
        preStartVezoz();
        // One keyboard for the process, however many launches a test runs.
        if (KeyboardDelegate::Existing() == nullptr)
            KeyboardDelegate::Initialize();
        return true;
    }
    // Headless no window, view or display exists, so there is no window
    // content to create (its contract checks would report the missing
    // window as a fault).
    preStartVezoz();
    if (IsManagerSlotSet(kPlayerSettingsSlot))
    {
        const PlayerSettings& settings = GetPlayerSettings();
        m_CurOrientation = SurfaceOrientation(settings.defaultScreenOrientation);
        IosPlayerSetScreenSize((uint32_t)std::max(settings.defaultScreenWidth, 0),
                               (uint32_t)std::max(settings.defaultScreenHeight, 0), m_CurOrientation);
    }
    return true;
}

void VezozAppController::DidBecomeActive()
{
    PrintConsole("-> applicationDidBecomeActive()\n");
    removeSnapshotViewController();
    if (s_ShellState.engineReady)
    {
        if (IosPlayerIsPaused() && !s_ShellState.wasPausedAtResign)
        {
            IosPlayerWillResume();
            VezozPause(0);
        }
        if (s_ShellState.wasPausedAtResign && IosShellIsFullScreenVideoPlaying())
            IosShellResumeFullScreenVideo();
        IosPlayerSetFocus(true);
    }
    else if (!s_ShellState.startScheduled)
    {
        s_ShellState.startScheduled = true;
        // After the activation has returned, on the loop's next pass.
        if (appshell::HostLoop* loop = appshell::HostLoop::Current())
            loop->Post([this] { startVezoz(); });
    }
    s_ShellState.appResignedActive = false;
}

void VezozAppController::startVezoz()
{
    if (s_ShellState.engineReady)
    {
        // Graphics and the first scene exist already: a second start would
        // make them again over the running game.
        ContractFailed("[VezozAppController startVezoz:] called after Vezoz has been initialized");
        return;
    }
    if (!IosPlayerInitGraphics())
        return;
    IosPlayerLoadFirstScene();
    showGameUI();
    createDisplayLink();
    IosPlayerSetFocus(true);
}

void VezozAppController::WillResignActive()
{
    PrintConsole("-> applicationWillResignActive()\n");
    if (s_ShellState.engineReady)
    {
        IosPlayerSetFocus(false);
        s_ShellState.wasPausedAtResign = IosPlayerIsPaused();
        if (!s_ShellState.wasPausedAtResign && !IosPlayerUseCustomAppBackgroundBehavior())
        {
            IosPlayerWillPause();
            // One more frame, in which the scheduled pause message arrives.
            repaint();
            VezozPause(1);
            addSnapshotViewController();
        }
    }
    s_ShellState.appResignedActive = true;
}

void VezozAppController::DidEnterBackground()
{
    PrintConsole("-> applicationDidEnterBackground()\n");
}

void VezozAppController::WillEnterForeground()
{
    PrintConsole("-> applicationWillEnterForeground()\n");
    if (s_ShellState.engineReady && m_VezozView)
        m_VezozView->recreateRenderingSurfaceIfNeeded();
}

void VezozAppController::DidReceiveMemoryWarning()
{
    PrintConsole("WARNING -> applicationDidReceiveMemoryWarning()\n");
    IosPlayerLowMemory();
}

void VezozAppController::WillTerminate()
{
    PrintConsole("-> applicationWillTerminate()\n");
    if (s_ShellState.engineReady)
    {
        IosPlayerQuit();
        s_ShellState.engineReady = false;
    }
    IosShellStopMotionUpdates();
    destroyDisplayLink();
}

int32_t VezozAppController::renderingAPI()
{
    if (s_ShellState.selectedRenderingApi == apiNone)
        ContractFailed("[VezozAppController renderingAPI] called before [VezozAppController selectRenderingApi]");
    return s_ShellState.selectedRenderingApi;
}

void VezozAppController::createDisplayLink()
{
    appshell::HostLoop* loop = appshell::HostLoop::Current();
    if (loop == nullptr)
        return;
    m_DisplayLink = &loop->GetFramePacer();
    m_DisplayLink->Start(&OnDisplayLinkTick, this);
    // A target frame rate set by a script reaches the link from here on.
    SetFrameRateChangedHook(&IosShellFramerateChanged);
    callbackFramerateChange(-1);
}

void VezozAppController::destroyDisplayLink()
{
    if (m_DisplayLink != nullptr)
    {
        m_DisplayLink->Invalidate();
        SetFrameRateChangedHook(nullptr);
    }
    m_DisplayLink = nullptr;
}

void VezozAppController::repaintDisplayLink()
{
    appshell::FramePacer* link = m_DisplayLink;
    if (link != nullptr)
        link->SetPaused(true);
    if (!s_ShellState.appResignedActive)
    {
        repaint();
        processTouchEvents();
    }
    // The frame may have destroyed the link (a stop request).
    if (link != nullptr && m_DisplayLink == link)
        link->SetPaused(false);
}

void VezozAppController::repaint()
{
    // Pause calls that other threads posted run before this frame.
    IosPlayerRunMainThreadCalls();
    if (m_Graphics)
    {
        checkOrientationRequest();
        m_VezozView->recreateRenderingSurfaceIfNeeded();
        KeyboardDelegate::RunDelayedPerforms();
        m_VezozView->processKeyboard();
    }
    IosPlayerUpdateScreenRequests();
    if (!IosPlayerIsPaused())
        IosShellRepaint();
}

void VezozAppController::processTouchEvents()
{
    // The touches already waiting, delivered between frames.
    if (s_ShellState.pumpTouchEvents)
        if (appshell::WindowBackend* backend = appshell::WindowBackend::Current())
            backend->PumpTouchEvents();
}

void VezozAppController::callbackGfxInited()
{
    // Headless there is no API and nothing to set up.
    if (m_Graphics)
    {
        if (s_ShellState.selectedRenderingApi == apiMetal)
            InitRenderingMTL();
        else
            InitRenderingGLES();
    }
    s_ShellState.renderingInited = true;
    shouldAttachRenderDelegate();
    if (m_RenderDelegate && m_MainDisplay != nullptr)
        m_RenderDelegate->mainDisplayInited(m_MainDisplay->surface());
    if (m_VezozView)
        m_VezozView->recreateRenderingSurface();
    if (m_MainDisplay != nullptr && m_MainDisplay->surface() != nullptr)
        m_MainDisplay->surface()->captureEnabled = 1;
}

void VezozAppController::callbackPresent()
{
    if (s_ShellState.skipPresent || s_ShellState.appResignedActive)
    {
        if (s_ShellState.skipPresent && s_ShellState.selectedRenderingApi == apiMetal)
            s_MetalSkippedPresents.fetch_add(1);
        return;
    }
    if (s_ShellState.selectedRenderingApi == apiMetal)
    {
        // The main display presents on the engine's frame command buffer,
        // the others on command buffers of their own.
        if (m_MainDisplay != nullptr)
        {
            const VezozDisplaySurfaceBase* surface = m_MainDisplay->surface();
            const bool drawn = surface != nullptr && surface->api == apiMetal &&
                               static_cast<const VezozDisplaySurfaceMTL*>(surface)->drawable != nullptr;
            m_MainDisplay->present();
            const uint64_t draws = mtl::recording::DrawCalls();
            s_MetalDrawsLastFrame.store(draws - s_MetalDrawsAtPresent.exchange(draws));
            // The window's frame is the presented drawable.
            if (drawn)
            {
                s_MetalPresents.fetch_add(1);
                if (appshell::WindowBackend* backend = appshell::WindowBackend::Current())
                    backend->NoteFramePresented();
            }
        }
        DisplayManager::Instance()->enumerateNonMainDisplaysWithBlock(
            [](DisplayConnection& c) { PresentSecondaryMTL(c.surfaceMTL()); });
        return;
    }
    if (m_MainDisplay != nullptr)
        DisplayManager::Instance()->present();
}

void VezozAppController::callbackFramerateChange(int32_t target)
{
    const int32_t max = IosShellMaxFramesPerSecond();
    if (target <= 0)
        target = IosPlayerGetTargetFrameRate();
    s_ShellState.pumpTouchEvents = target >= max && IosShellProcessorCount() > 1;
    if (m_DisplayLink != nullptr)
    {
        m_DisplayLink->SetPreferredFramesPerSecond(std::min(target, max));
        // Frames run back to back unless the game asked for a rate; a window
        // is always paced by its display.
        m_DisplayLink->SetPaced(m_Graphics || (!m_BatchMode && GetTargetFrameRate() >= 1));
    }
}

bool VezozAppController::paused() const
{
    return IosPlayerIsPaused();
}

void VezozAppController::setPaused(bool paused)
{
    VezozPause(paused ? 1 : 0);
}

void IosShellQuit(int status)
{
    s_ShellState.appResignedActive = true;
    VezozAppController* controller = s_ShellState.appController;
    if (controller != nullptr && controller->quitHandler())
        controller->quitHandler()();
    else
        ExitPlayerProcess(status);
}

void IosShellDestroyDisplayLink()
{
    if (s_ShellState.appController != nullptr)
        s_ShellState.appController->destroyDisplayLink();
}

void IosShellNotifyGfxInited()
{
    if (s_ShellState.appController != nullptr)
        s_ShellState.appController->callbackGfxInited();
}

void IosShellPresent()
{
    if (s_ShellState.appController != nullptr)
        s_ShellState.appController->callbackPresent();
}

void IosShellPresent(const IosGLESPresentRecord& record)
{
    s_LastPresentRecord = record;
    s_HasPresentRecord = true;
    IosShellPresent();
}

const IosGLESPresentRecord* IosShellLastPresentRecord()
{
    return s_HasPresentRecord ? &s_LastPresentRecord : nullptr;
}

void IosShellFramerateChanged(int32_t target)
{
    if (s_ShellState.appController != nullptr)
        s_ShellState.appController->callbackFramerateChange(target);
}

void IosShellRepaint()
{
    VezozAppController* controller = s_ShellState.appController;
    // The main display's context is current for the frame (the chosen one
    // before the display has a surface), and the previous one after.
    DisplayConnection* main = controller != nullptr ? controller->mainDisplay() : nullptr;
    const VezozDisplaySurfaceBase* surface = main != nullptr ? main->surface() : nullptr;
    appshell::GLContext* context = IosShellSelectedGLContext();
    if (surface != nullptr && surface->api != apiMetal)
        context = static_cast<const VezozDisplaySurfaceGLES*>(surface)->context;
    GlContextGuard guard(context);
    IosPlayerPollSensors();
    if (controller != nullptr)
        ++controller->m_PlayerFrames;
    if (controller != nullptr && controller->m_BatchMode)
        IosPlayerFrame(true);
    else
        IosPlayerLoop();
    if (s_FrameObserver != nullptr)
        s_FrameObserver();
}

void IosShellSetFrameObserver(ShellFrameObserver observer)
{
    s_FrameObserver = observer;
}

int32_t VezozSelectedRenderingAPI()
{
    return s_ShellState.selectedRenderingApi;
}

const char* IosShellGetBundlePath()
{
    return s_BundlePathSet ? s_BundlePath.c_str() : IosShellBundlePath();
}

void IosShellSetBundlePath(const char* path)
{
    s_BundlePathSet = path != nullptr;
    s_BundlePath = path != nullptr ? path : "";
}

int IosShellMain(int argc, char** argv)
{
    IosPlayerRecordStartupTime();
    IosShellInitTrampoline();
    return IosShellRunPlayer(argc, argv);
}

int IosShellRunPlayer(int argc, char** argv)
{
    IosPlayerRecordStartupTime();
    IosPlayerInitRuntime(argc, argv);
    // The module list is empty: every module is linked in.
    PrintConsole("-> registered mono modules %p\n", static_cast<const void*>(kReadOnlyMarker));
    IosShellRegisterFeatures();
    std::signal(SIGPIPE, SIG_IGN);
    // A player run in a test program has no process entry before it.
    IosShellInitSystemVersionFlags();
    VezozAppController controller;
    appshell::HostLoop loop(controller);
    appshell::HostLoop::InstallTerminationSignals();
    if (HasCommandLineArgument("nographics") || HasCommandLineArgument("batchmode"))
        return loop.Run();
    appshell::WindowBackend backend;
    // The window's keyboard is the shell's; without one the headless stays.
    ShellKeyboard keyboard;
    appshell::Keyboard* previous = appshell::SetKeyboard(&keyboard);
    const int status = loop.Run(backend);
    appshell::SetKeyboard(previous);
    if (s_ShellState.selectedRenderingApi == apiMetal)
    {
        // The Metal stand-in draws nothing: what a run did is its frames, the
        // frames that presented the main display's drawable, those drawn over
        // a rebuilt surface and left unpresented, and the draws of the last
        // one (the stand-in's validation count follows at exit).
        PrintConsole("Metal: %llu frames, %llu drawables presented, %llu left unpresented, %llu draws in the last frame\n",
                     (unsigned long long)controller.GetPlayerFrameCount(), (unsigned long long)s_MetalPresents.load(),
                     (unsigned long long)s_MetalSkippedPresents.load(), (unsigned long long)s_MetalDrawsLastFrame.load());
    }
    IosShellReleaseRenderingAPI();
    return status != 0 ? status : backend.OffscreenCaptureFailed() ? 1 : 0;
}
