#pragma once

// The application delegate of the player: turns the application's life
// cycle into the engine's calls in a fixed order (launch: the engine without
// graphics; first activation: a deferred start with graphics, the first
// scene and the frame driver; then pause, resume, focus and termination),
// and drives one player frame per tick of the host's frame pacer. Headless
// ("-nographics") no rendering API is chosen and no window or view exists;
// the window steps keep their places for the window to come.

#include <cstdint>
#include <functional>

#include "Platform/AppShell/HostLoop.h"

class VezozAppController;

enum RenderingApi : int32_t
{
    apiNone = 0,
    apiOpenGLES2 = 2,
    apiOpenGLES3 = 3,
    apiMetal = 4,
};

// The shell's process-wide state, one instance, all zero at start.
struct ShellState
{
    VezozAppController* appController = nullptr;
    bool engineReady = false;
    bool appResignedActive = false;
    bool wasPausedAtResign = false;
    bool startScheduled = false;
    bool skipPresent = false;
    bool renderingInited = false;
    bool pumpTouchEvents = false;
    int32_t selectedRenderingApi = apiNone;
    uint64_t statusBarOrientationMask = 0;
};
ShellState& GetShellState();

class VezozAppController : public appshell::ApplicationDelegate
{
public:
    VezozAppController();
    ~VezozAppController() override;

    bool WillFinishLaunching() override;
    bool DidFinishLaunching() override;
    void DidBecomeActive() override;
    void WillResignActive() override;
    void DidEnterBackground() override;
    void WillEnterForeground() override;
    void DidReceiveMemoryWarning() override;
    void WillTerminate() override;

    void startVezoz();
    void selectRenderingAPI();
    int32_t renderingAPI();
    void createUI();
    void showGameUI();
    void createDisplayLink();
    void destroyDisplayLink();
    void repaintDisplayLink();
    void repaint();
    void processTouchEvents();
    void callbackGfxInited();
    void callbackPresent();
    void callbackFramerateChange(int32_t targetFramesPerSecond);

    // Override points of a subclass; nothing in this build.
    virtual void preStartVezoz() {}
    virtual void shouldAttachRenderDelegate() {}

    bool paused() const;
    void setPaused(bool paused);

    // Runs in place of ending the process when a script quits.
    void setQuitHandler(std::function<void()> handler) { m_QuitHandler = std::move(handler); }
    const std::function<void()>& quitHandler() const { return m_QuitHandler; }

    // The display link stands in as the host loop's frame pacer.
    appshell::FramePacer* vezozDisplayLink() const { return m_DisplayLink; }
    // Ticks of the frame driver that ran a player frame.
    uint64_t GetPlayerFrameCount() const { return m_PlayerFrames; }

private:
    friend void IosShellRepaint();
    appshell::FramePacer* m_DisplayLink = nullptr;
    std::function<void()> m_QuitHandler;
    int32_t m_CurOrientation = 0;
    bool m_BatchMode = false;
    uint64_t m_PlayerFrames = 0;
};

// The engine's ways into the shell.
void IosShellQuit();
void IosShellDestroyDisplayLink();
void IosShellNotifyGfxInited();
void IosShellPresent();
void IosShellFramerateChanged(int32_t targetFramesPerSecond);
void IosShellRepaint();
int32_t VezozSelectedRenderingAPI();

// Called after every player frame the shell runs, on the main thread; null
// for none. A program linked with the player uses it to follow the frames.
typedef void (*ShellFrameObserver)();
void IosShellSetFrameObserver(ShellFrameObserver observer);

// The application bundle: the executable's folder unless one was set (tests
// run the player on bundles they write).
const char* IosShellGetBundlePath();
void IosShellSetBundlePath(const char* path);

// The process entry: the shell's first set-up (the console's system-log
// hook), then IosShellRunPlayer.
int IosShellMain(int argc, char** argv);
// The runtime, then the host loop with the delegate until the application
// quits or is terminated; returns the process status 0.
int IosShellRunPlayer(int argc, char** argv);
