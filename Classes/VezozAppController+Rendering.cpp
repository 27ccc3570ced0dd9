/*
 * Chooses the rendering API at launch and gives the rest of the shell plain functions for reaching
 * what hangs off the app controller. The version flags are filled first, then selectRenderingAPI
 * tries the engine's APIs in order and leaves its result in ShellState and in two file-level
 * pointers. The main-display, view and notification functions look up the current controller on
 * each call, so they hold no pointer that could outlive it. Without a controller, display or
 * surface, the getters return null or 0.
 */
#include "Classes/VezozAppController.h"

#include "Classes/CrashReporting.h"
#include "Classes/ShellEngineCalls.h"
#include "Classes/UI/VezozView.h"
#include "Classes/Vezoz/DisplayManager.h"
#include "Platform/AppShell/BundleInfo.h"
#include "Platform/AppShell/GLContext.h"
#include "Platform/Metal/MetalObjects.h"
#include "PlatformDependent/iPhonePlayer/ConsoleOutputToSystemLog.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Argv.h"

// Index i here names systemVersionFlags[i], so the two arrays must keep the same length and order;
// the queries below use fixed indices into them.
const char* const kSystemVersionFlagNames[13] = {"8.1",  "8.2",  "8.3",  "9.0",  "9.1",  "10.0", "10.1",
                                                 "10.2", "10.3", "11.0", "11.1", "11.2", "13.0"};

namespace
{
    // Owned here: created in selectRenderingAPI, deleted there if its API loses, otherwise in
    // IosShellReleaseRenderingAPI.
    appshell::GLContext* s_SelectedGLContext = nullptr;
    void* s_MetalDevice = nullptr;
}

void IosShellInitTrampoline()
{
    IosShellInitCrashReporting();
    IosShellInitSystemVersionFlags();
    // The window back end's display link, screens and views answer the
    // frame-rate, refresh and safe-area queries on every system: no shim is
    // needed for them.
    InstallConsoleOutputToSystemLog();
}

void IosShellInitSystemVersionFlags()
{
    // The version-gated branches read the bundle table's platform level; the
    // uname text of the system version stays what scripts read.
    const std::string& level = appshell::GetBundleInfo().platformLevel;
    ShellState& state = GetShellState();
    // An empty level clears every flag. A level of "11.0" sets indices 0 to 9 and leaves 11.1,
    // 11.2 and 13.0 false.
    for (int i = 0; i < 13; ++i)
        state.systemVersionFlags[i] = !level.empty() && appshell::CompareVersions(level, kSystemVersionFlagNames[i]) >= 0;
}

bool IosShellIsOS91OrNewer()
{
    // Index 4 is the "9.1" entry.
    return GetShellState().systemVersionFlags[4];
}

bool IosShellIsOS11OrNewer()
{
    // Index 9 is the "11.0" entry.
    return GetShellState().systemVersionFlags[9];
}

void VezozAppController::selectRenderingAPI()
{
    ShellState& state = GetShellState();
    if (state.selectedRenderingApi != apiNone)
        ErrorString("[VezozAppController selectRenderingApi] called twice");
    // Without graphics no API is chosen and no context exists.
    if (HasCommandLineArgument("nographics") || HasCommandLineArgument("batchmode"))
    {
        state.selectedRenderingApi = apiNone;
        return;
    }
    int apis[3] = {0, 0, 0};
    const int count = IosPlayerGetRenderingApis(3, apis);
    int chosen = apiNone;
    // The first API that works wins, so the engine's order is the preference: with {4, 3}, a null
    // Metal device moves the choice on to OpenGL ES 3.
    for (int i = 0; i < count && chosen == apiNone; ++i)
    {
        const int api = apis[i];
        if (api == apiOpenGLES2 || api == apiOpenGLES3)
        {
            // One context serves both ES entries. With {3, 2}, if the request for 3 yields an ES 2
            // context, the first entry is refused and the second takes that same context.
            if (s_SelectedGLContext == nullptr)
                s_SelectedGLContext = appshell::GLContext::Create(api);
            if (s_SelectedGLContext != nullptr && s_SelectedGLContext->GetAPI() == api)
                chosen = api;
        }
        else if (api == apiMetal)
        {
            s_MetalDevice = IosShellCreateMetalDevice();
            if (s_MetalDevice != nullptr)
                chosen = api;
        }
    }
    // A context of an API not taken is not kept.
    if (chosen != apiOpenGLES2 && chosen != apiOpenGLES3 && s_SelectedGLContext != nullptr)
    {
        // Reached, for example, with {3, 4} when an ES 2 context was made for the first entry and
        // Metal was then chosen.
        delete s_SelectedGLContext;
        s_SelectedGLContext = nullptr;
    }
    state.selectedRenderingApi = chosen;
}

appshell::GLContext* IosShellSelectedGLContext()
{
    return s_SelectedGLContext;
}

void* IosShellMetalDevice()
{
    return s_MetalDevice;
}

mtl::Bundle* IosShellMetalBundle()
{
    return s_MetalDevice != nullptr ? &mtl::Bundle::MetalFramework() : nullptr;
}

void IosShellReleaseRenderingAPI()
{
    delete s_SelectedGLContext;
    s_SelectedGLContext = nullptr;
    IosShellReleaseMetalDevice(s_MetalDevice);
    s_MetalDevice = nullptr;
    // Back to apiNone, so a later selectRenderingAPI passes its called-twice check. Code that
    // reports on the chosen API has to read it before this call, as IosShellRunPlayer does.
    GetShellState().selectedRenderingApi = apiNone;
}

DisplayConnection* IosShellMainDisplay()
{
    VezozAppController* controller = GetShellState().appController;
    return controller != nullptr ? controller->mainDisplay() : nullptr;
}

void IosShellInitMainDisplayRendering()
{
    if (DisplayConnection* display = IosShellMainDisplay())
        display->initRendering();
}

namespace
{
    const VezozDisplaySurfaceBase* MainSurface()
    {
        DisplayConnection* display = IosShellMainDisplay();
        return display != nullptr ? display->surface() : nullptr;
    }

    const VezozDisplaySurfaceMTL* MainSurfaceMTL()
    {
        const VezozDisplaySurfaceBase* surface = MainSurface();
        // The api tag is what makes the downcast valid; an OpenGL ES surface gives null instead.
        return surface != nullptr && surface->api == apiMetal ? static_cast<const VezozDisplaySurfaceMTL*>(surface) : nullptr;
    }
}

RenderSurfaceBase* IosShellMainColorBuffer()
{
    const VezozDisplaySurfaceBase* surface = MainSurface();
    return surface != nullptr ? surface->engineColorBuffer : nullptr;
}

RenderSurfaceBase* IosShellMainDepthBuffer()
{
    const VezozDisplaySurfaceBase* surface = MainSurface();
    return surface != nullptr ? surface->engineDepthBuffer : nullptr;
}

void IosShellBindMainDisplayTarget()
{
    // Without a main surface both arguments are null.
    IosPlayerSetRenderTarget(IosShellMainColorBuffer(), IosShellMainDepthBuffer());
}

void* IosShellMainCommandQueue()
{
    const VezozDisplaySurfaceMTL* surface = MainSurfaceMTL();
    return surface != nullptr ? surface->commandQueue : nullptr;
}

void* IosShellMainDrawableCommandQueue()
{
    const VezozDisplaySurfaceMTL* surface = MainSurfaceMTL();
    return surface != nullptr ? surface->drawableCommandQueue : nullptr;
}

VezozView* IosShellVezozView()
{
    VezozAppController* controller = GetShellState().appController;
    return controller != nullptr ? controller->vezozView() : nullptr;
}

const appshell::View* IosShellRenderingView()
{
    return IosShellVezozView();
}

appshell::ViewController* IosShellRootViewController()
{
    VezozAppController* controller = GetShellState().appController;
    return controller != nullptr ? controller->rootViewController() : nullptr;
}

int IosShellContentOrientation()
{
    VezozView* view = IosShellVezozView();
    return view != nullptr ? view->contentOrientation() : 0;
}

void IosShellNotifyHideHomeButtonChange()
{
    if (VezozAppController* controller = GetShellState().appController)
        controller->notifyHideHomeButtonChange();
}

void IosShellNotifyDeferSystemGesturesChange()
{
    if (VezozAppController* controller = GetShellState().appController)
        controller->notifyDeferSystemGesturesChange();
}

void IosShellPostAppNotification(const char* name, const void* userInfo)
{
    // The controller is posted as the sender, null when no delegate exists; a null name is posted
    // as an empty one.
    appshell::NotificationCenter::Default().Post(name != nullptr ? name : "", GetShellState().appController, userInfo);
}
