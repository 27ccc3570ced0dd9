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
#include <memory>
#include <vector>

#include "Platform/AppShell/HostLoop.h"
#include "Platform/AppShell/Views.h"
#include "PlatformDependent/iPhonePlayer/ShellCalls.h"

namespace appshell
{
    class GLContext;
}
namespace mtl
{
    class Bundle;
}
class DisplayConnection;
struct RenderingSurfaceParams;
struct RenderSurfaceBase;
struct VezozDisplaySurfaceBase;
class VezozAppController;
class VezozView;

enum RenderingApi : int32_t
{
    apiNone = 0,
    apiOpenGLES2 = 2,
    apiOpenGLES3 = 3,
    apiMetal = 4,
};

// The shell's process-wide state, one instance, all zero at start.
struct IosGLESPresentRecord;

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
    // The running system is at least 8.1, 8.2, 8.3, 9.0, 9.1, 10.0, 10.1,
    // 10.2, 10.3, 11.0, 11.1, 11.2 and 13.0.
    bool systemVersionFlags[13] = {};
};
extern const char* const kSystemVersionFlagNames[13];
ShellState& GetShellState();

// Receives the main display's rendering events (a native plug-in's); an
// event not overridden does nothing.
class RenderPluginDelegate
{
public:
    virtual ~RenderPluginDelegate() = default;
    virtual void mainDisplayInited(VezozDisplaySurfaceBase*) {}
    // The request may be changed before the surface follows it.
    virtual void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) {}
    virtual void onAfterMainDisplaySurfaceRecreate() {}
    virtual void onFrameResolved() {}
};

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

    // The window, its root view and controllers (launch steps 6 to 9);
    // only with graphics.
    void createWindowContent();

    // View handling.
    VezozView* createVezozView();
    appshell::ViewController* createVezozViewControllerDefault();
    appshell::ViewController* createVezozViewControllerForOrientation(int orientation);
    appshell::ViewController* createRootViewControllerForOrientation(int orientation);
    appshell::ViewController* createRootViewController();
    appshell::ViewController* topMostController();
    void willStartWithViewController(appshell::ViewController* controller);
    virtual void willTransitionToViewController(appshell::ViewController*, appshell::ViewController*) {}
    void didTransitionToViewController(appshell::ViewController* to, appshell::ViewController* from);
    appshell::View* createSnapshotView();
    void transitionToViewController(appshell::ViewController* controller);
    void interfaceWillChangeOrientationTo(int orientation);
    void interfaceDidChangeOrientationFrom(int orientation);
    void updateAppOrientation(int orientation);
    void executeForEveryViewController(const std::function<void(appshell::ViewController&)>& block);
    void notifyHideHomeButtonChange();
    void notifyDeferSystemGesturesChange();
    void checkOrientationRequest();
    void orientInterface(int orientation);
    void orientVezoz(int orientation) { orientInterface(orientation); }
    void addSnapshotViewController();
    void removeSnapshotViewController();

    appshell::Window* window() const { return m_Window.get(); }
    // Ignored: the delegate makes its window and nothing replaces it.
    void setWindow(appshell::Window*) {}
    appshell::View* rootView() const { return m_RootView; }
    appshell::ViewController* rootViewController() const { return m_RootController; }
    VezozView* vezozView() const { return m_VezozView.get(); }
    DisplayConnection* mainDisplay() const { return m_MainDisplay; }
    int interfaceOrientation() const { return m_CurOrientation; }
    appshell::ViewController* viewControllerForOrientation(int slot) const;
    appshell::ViewController* snapshotViewController() const { return m_SnapshotController.get(); }

    // Override points of a subclass; nothing in this build.
    virtual void preStartVezoz() {}
    virtual void shouldAttachRenderDelegate() {}

    bool paused() const;
    void setPaused(bool paused);

    RenderPluginDelegate* renderDelegate() const { return m_RenderDelegate.get(); }
    void setRenderDelegate(std::shared_ptr<RenderPluginDelegate> delegate) { m_RenderDelegate = std::move(delegate); }

    // Runs in place of ending the process when a script quits.
    void setQuitHandler(std::function<void()> handler) { m_QuitHandler = std::move(handler); }
    const std::function<void()>& quitHandler() const { return m_QuitHandler; }

    // The display link stands in as the host loop's frame pacer.
    appshell::FramePacer* vezozDisplayLink() const { return m_DisplayLink; }
    // Ticks of the frame driver that ran a player frame.
    uint64_t GetPlayerFrameCount() const { return m_PlayerFrames; }

private:
    friend void IosShellRepaint();
    std::unique_ptr<appshell::ViewController>& Slot(int slot);
    appshell::FramePacer* m_DisplayLink = nullptr;
    std::unique_ptr<appshell::Window> m_Window;
    std::unique_ptr<VezozView> m_VezozView;
    appshell::View* m_RootView = nullptr;
    appshell::ViewController* m_RootController = nullptr;
    std::unique_ptr<appshell::ViewController> m_ViewControllerForOrientation[5];
    // Replaced autorotating controllers stay alive: UIKit may still hold them.
    std::vector<std::unique_ptr<appshell::ViewController>> m_RetiredControllers;
    std::unique_ptr<appshell::ViewController> m_SnapshotController;
    std::unique_ptr<appshell::View> m_SnapshotView;
    // The display manager's connection of the main screen.
    DisplayConnection* m_MainDisplay = nullptr;
    bool m_Graphics = false;
    std::function<void()> m_QuitHandler;
    std::shared_ptr<RenderPluginDelegate> m_RenderDelegate;
    int32_t m_CurOrientation = 0;
    bool m_BatchMode = false;
    uint64_t m_PlayerFrames = 0;
};

// The engine's ways into the shell.
void IosShellDestroyDisplayLink();
void IosShellPresent();
const IosGLESPresentRecord* IosShellLastPresentRecord();
void IosShellFramerateChanged(int32_t targetFramesPerSecond);
void IosShellRepaint();

// The shell's first set-up: crash reporting, the system-version flags, then
// the console's system-log hook unless a debugger is attached.
void IosShellInitTrampoline();
// The system-version flags from the bundle table's platform level.
void IosShellInitSystemVersionFlags();
bool IosShellIsOS91OrNewer();
bool IosShellIsOS11OrNewer();
void* IosShellMetalDevice();
// The Metal framework bundle of the API choice; null unless Metal was chosen.
mtl::Bundle* IosShellMetalBundle();
DisplayConnection* IosShellMainDisplay();
// The main display surface's engine buffers, and the pair made the current
// render target.
RenderSurfaceBase* IosShellMainColorBuffer();
RenderSurfaceBase* IosShellMainDepthBuffer();
void IosShellBindMainDisplayTarget();
// The main display surface's Metal command queues (null until the Metal
// surface exists).
void* IosShellMainCommandQueue();
void* IosShellMainDrawableCommandQueue();
VezozView* IosShellVezozView();
appshell::ViewController* IosShellRootViewController();
int IosShellContentOrientation();
void IosShellNotifyHideHomeButtonChange();
void IosShellNotifyDeferSystemGesturesChange();
void IosShellPostAppNotification(const char* name, const void* userInfo);
// Ends the contexts of the choice (the end of the process, tests).
void IosShellReleaseRenderingAPI();

// Called after every player frame the shell runs, on the main thread; null
// for none. A program linked with the player uses it to follow the frames.
typedef void (*ShellFrameObserver)();
void IosShellSetFrameObserver(ShellFrameObserver observer);

void IosShellSetBundlePath(const char* path);

// The process entry: the shell's first set-up (the console's system-log
// hook), then IosShellRunPlayer.
int IosShellMain(int argc, char** argv);
// The runtime, then the host loop with the delegate until the application
// quits or is terminated; returns the process status 0.
int IosShellRunPlayer(int argc, char** argv);
