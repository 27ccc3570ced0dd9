/*
 * Keeps one connection per screen and, through it, the window, view and rendering surface that
 * belong to that screen, for both OpenGL ES and Metal. The manager follows screens as they come
 * and go, and its frame calls reach only connections that already have a surface. A surface is
 * allocated by initRendering, sized and selectively rebuilt by recreateSurface, and shown by
 * present, which also carries out postponed resolution requests. The free functions at the end let
 * the engine reach displays by screen and build a missing surface on demand.
 */
#include "Classes/Vezoz/DisplayManager.h"

#include <algorithm>
#include <cmath>

#include "Classes/ShellEngineCalls.h"
#include "Classes/UI/VezozView.h"
#include "Classes/Vezoz/GlesHelper.h"
#include "Classes/Vezoz/MetalHelper.h"
#include "Classes/VezozAppController.h"
#include "Platform/AppShell/GLContext.h"
#include "Platform/Metal/MetalObjects.h"
#include "PlatformDependent/iPhonePlayer/ScreenBridge.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
    // Set by Initialize or by the first Instance call. The frame functions near the end test it
    // directly, so that they do not create a manager just to find it empty.
    DisplayManager* s_Instance = nullptr;
    // While false, recreateSurface stores a sample count of 0 and ignores changes to the requested
    // one.
    bool s_MultisamplingAllowed = false;

    // A broken contract of the display code (the assertion handler's report).
    void ContractFailed(const char* message)
    {
        ErrorString(message);
    }

    appshell::DrawableLayer* DrawableLayerOf(appshell::View* view)
    {
        // Null for a null view and for a plain view, such as the one createView makes when it is
        // not meant for rendering.
        auto* rendering = dynamic_cast<VezozRenderingView*>(view);
        return rendering != nullptr ? &rendering->GetDrawableLayer() : nullptr;
    }

    bool IsMetal(const VezozDisplaySurfaceBase* surface)
    {
        // The surface must not be null, and its api field must already be set, which initRendering
        // does as its last step.
        return surface->api == apiMetal;
    }
}

bool IsMultisamplingAllowed()
{
    return s_MultisamplingAllowed;
}

void SetMultisamplingAllowed(bool allowed)
{
    s_MultisamplingAllowed = allowed;
}

float IosShellScreenScale(const appshell::Screen* screen)
{
    if (screen == nullptr)
        return 1.0f;
    const double nativeScale = screen->GetNativeScale();
    // NaN needs its own test because it compares unequal to everything, 0 included.
    if (std::isnan(nativeScale) || nativeScale == 0.0)
        return 1.0f;
    // A positive answer from the engine wins over the screen's own scale: with a native scale of
    // 3, an answer of 2 gives 2 and an answer of 0 gives 3.
    const float target = IosPlayerGetTargetScale((float)nativeScale);
    if (target > 0.0f)
        return target;
    return (float)nativeScale;
}

// The screen is used at once, so it must not be null; registerScreen filters that case out.
DisplayConnection::DisplayConnection(appshell::Screen* screen) : m_Screen(screen)
{
    // The preferred mode, without overscan compensation.
    m_Screen->SetCurrentModeSize(m_Screen->GetPreferredModeSize());
    m_Screen->overscanCompensation = 2;
    // Read back from the screen after the change, so it holds the mode actually in effect.
    m_ScreenSize = m_Screen->GetCurrentModeSize();
}

DisplayConnection::~DisplayConnection()
{
    // The surface goes first because an OpenGL ES surface points to a layer stored inside the
    // view. Only the owned window and view are released; those handed to createWithWindow belong
    // to the caller.
    DestroySurface();
    m_OwnedView.reset();
    m_OwnedWindow.reset();
}

// Frees the surface in steps, the parts before the device objects or context they were made with.
// The api field picks the concrete type for both the steps and the delete. Without a surface it
// does nothing.
void DisplayConnection::DestroySurface()
{
    if (m_Surface == nullptr)
        return;
    if (IsMetal(m_Surface))
    {
        auto* metal = static_cast<VezozDisplaySurfaceMTL*>(m_Surface);
        DestroySystemSurfaceMTL(metal);
        DestroyTargetSurfaceMTL(metal);
        DestroyDepthSurfaceMTL(metal);
        DestroyEngineBuffersMTL(metal);
        ReleaseSurfaceObjectsMTL(metal);
        delete metal;
    }
    else
    {
        auto* gles = static_cast<VezozDisplaySurfaceGLES*>(m_Surface);
        DestroySystemSurfaceGLES(gles);
        DestroyTargetSurfaceGLES(gles);
        DestroyDepthSurfaceGLES(gles);
        DestroyEngineBuffersGLES(gles);
        // The layer is a member of the view, so the pointer is dropped and nothing is freed.
        gles->layer = nullptr;
        // The display's context goes with its surface; it is never current
        // after the guards of the steps above.
        if (appshell::GLContext::GetCurrent() == gles->context)
            IosShellSetCurrentGLContext(nullptr);
        delete gles->context;
        delete gles;
    }
    // Cleared so that a second call returns early and initRendering can allocate a new surface.
    m_Surface = nullptr;
}

// Stores plain pointers without taking ownership. createView passes its own objects through here
// too, and keeps them alive separately.
void DisplayConnection::createWithWindow(appshell::Window* window, appshell::View* view)
{
    m_Window = window;
    m_View = view;
    if (view == nullptr)
        return;
    // Each side rounded (halves away from zero) before the scale.
    const appshell::Rect bounds = view->GetBounds();
    const double scale = view->contentScaleFactor;
    // Holds only until recreateSurface stores the unrounded product: a width of 333.5 at scale 2
    // gives 668 here and 667 there.
    m_ScreenSize = {std::round((float)bounds.size.width) * scale, std::round((float)bounds.size.height) * scale};
}

void DisplayConnection::createView(bool useForRendering, bool showRightAway)
{
    if (m_Screen == &appshell::GetMainScreen())
    {
        // The main screen's window and view are the application delegate's;
        // making others would hide them.
        ContractFailed("DisplayConnection for mainScreen should be created with createWithWindow:andView:");
        return;
    }
    // A second call keeps the existing window and view, whatever its arguments are.
    if (m_View != nullptr)
        return;
    const appshell::Rect frame{{0, 0}, m_Screen->GetBoundsSize()};
    m_OwnedWindow = std::make_unique<appshell::Window>(*m_Screen);
    m_OwnedWindow->SetFrame(frame);
    // Only the rendering view has a drawable layer, which an OpenGL ES surface needs to draw into.
    if (useForRendering)
        m_OwnedView = std::make_unique<VezozRenderingView>(frame);
    else
        m_OwnedView = std::make_unique<appshell::View>(frame);
    // Set before createWithWindow, which multiplies the bounds by it.
    m_OwnedView->contentScaleFactor = IosShellScreenScale(m_Screen);
    createWithWindow(m_OwnedWindow.get(), m_OwnedView.get());
    // When not shown right away, the view is not added to the window here; shouldShowWindow only
    // changes the window's visibility.
    if (showRightAway)
    {
        m_OwnedWindow->AddSubview(m_OwnedView.get());
        m_OwnedWindow->hidden = false;
    }
}

void DisplayConnection::shouldShowWindow(bool show)
{
    // One window per screen here: showing keeps it on the connection's
    // screen, hiding takes it off.
    if (m_Window != nullptr)
        m_Window->hidden = !show;
}

VezozDisplaySurfaceGLES* DisplayConnection::surfaceGLES() const
{
    // A missing surface is no error and comes back as null. Only a surface of the other API is
    // reported, and null is then returned instead of a wrongly typed pointer.
    if (m_Surface != nullptr && IsMetal(m_Surface))
    {
        IosPlayerFatalCheckFailed("_surface->api != apiMetal", "surfaceGLES", __FILE__, __LINE__);
        return nullptr;
    }
    return static_cast<VezozDisplaySurfaceGLES*>(m_Surface);
}

VezozDisplaySurfaceMTL* DisplayConnection::surfaceMTL() const
{
    if (m_Surface != nullptr && !IsMetal(m_Surface))
    {
        IosPlayerFatalCheckFailed("_surface->api == apiMetal", "surfaceMTL", __FILE__, __LINE__);
        return nullptr;
    }
    return static_cast<VezozDisplaySurfaceMTL*>(m_Surface);
}

void DisplayConnection::initRendering()
{
    // Allocates once; recreateSurface can therefore call it every time.
    if (m_Surface != nullptr)
        return;
    const int api = VezozSelectedRenderingAPI();
    if (api == apiMetal)
    {
        auto* metal = new VezozDisplaySurfaceMTL();
        metal->device = static_cast<mtl::Device*>(IosShellMetalDevice());
        // Without a device the surface still exists but has no queues and no layer.
        // IosShellEnsureDisplaySurface treats such a surface as incomplete.
        if (metal->device != nullptr)
        {
            // The device comes from the shell, so the surface takes a reference of its own.
            metal->device->retain();
            metal->commandQueue = metal->device->newCommandQueue();
            metal->drawableCommandQueue = metal->device->newCommandQueue();
            // The view's Metal layer, at the view's pixel size until the
            // surface sets it.
            const appshell::Rect bounds = m_View != nullptr ? m_View->GetBounds() : appshell::Rect{};
            const double scale = m_View != nullptr ? m_View->contentScaleFactor : 1.0;
            metal->layer = mtl::Layer::Create(metal->device, (uint32_t)(bounds.size.width * scale),
                                              (uint32_t)(bounds.size.height * scale));
        }
        m_Surface = metal;
    }
    else
    {
        auto* gles = new VezozDisplaySurfaceGLES();
        // Null when the view is missing or is not a rendering view.
        gles->layer = DrawableLayerOf(m_View);
        gles->context = CreateSharedContextGLES(IosPlayerGetMainGLContext(), api);
        m_Surface = gles;
    }
    // Set for both kinds, since IsMetal and every cast that depends on it read this field.
    m_Surface->api = api;
}

// Works in three stages: compare the wanted state with the stored one, store the wanted state,
// then run only the creation steps whose input changed. The comparisons must stay ahead of the
// assignments, or they would compare the new values with themselves.
void DisplayConnection::recreateSurface(const RenderingSurfaceParams& params)
{
    initRendering();
    VezozDisplaySurfaceBase* s = m_Surface;
    const bool metal = IsMetal(s);

    // The layer's bounds in pixels, not rounded first.
    const appshell::Rect bounds = m_View != nullptr ? m_View->GetBounds() : appshell::Rect{};
    const float scale = m_View != nullptr ? (float)m_View->contentScaleFactor : 1.0f;
    const float width = (float)bounds.size.width * scale;
    const float height = (float)bounds.size.height * scale;
    m_ScreenSize = {width, height};
    const uint32_t systemWidth = (uint32_t)width, systemHeight = (uint32_t)height;
    // The layer's drawable follows its bounds.
    if (metal)
    {
        // The layer gets its new size before the creation steps below run.
        if (mtl::Layer* layer = static_cast<VezozDisplaySurfaceMTL*>(s)->layer)
            layer->setDrawableSize(systemWidth, systemHeight);
    }
    else if (appshell::DrawableLayer* layer = DrawableLayerOf(m_View))
        layer->SetDrawableSize((int)systemWidth, (int)systemHeight);

    const bool systemSizeChanged = systemWidth != s->systemWidth || systemHeight != s->systemHeight;
    const bool samplesChanged = IsMultisamplingAllowed() && s->msaaSamples != params.msaaSampleCount;
    // A requested side of 0 or less means the system size. With a system width of 1000 and a
    // target width of 500, a request of -1 counts as a change and brings the target back to 1000.
    // The old system size is used here; a change of that size is caught separately by
    // systemSizeChanged.
    const bool targetSizeChanged = (params.renderWidth > 0 && (uint32_t)params.renderWidth != s->targetWidth) ||
                                   (params.renderHeight > 0 && (uint32_t)params.renderHeight != s->targetHeight) ||
                                   (params.renderWidth <= 0 && s->targetWidth != s->systemWidth) ||
                                   (params.renderHeight <= 0 && s->targetHeight != s->systemHeight);
    const bool cacheChanged = s->useCVTextureCache != params.useCVTextureCache;
    const bool depthChanged = s->disableDepthAndStencil != params.disableDepthAndStencil;
    const bool memorylessChanged = s->memorylessDepth != params.metalMemorylessDepth;

    s->disableDepthAndStencil = params.disableDepthAndStencil;
    s->systemWidth = systemWidth;
    s->systemHeight = systemHeight;
    // Each side falls back on its own, so one can be fixed while the other follows the system
    // size.
    s->targetWidth = params.renderWidth > 0 ? (uint32_t)params.renderWidth : systemWidth;
    s->targetHeight = params.renderHeight > 0 ? (uint32_t)params.renderHeight : systemHeight;
    s->msaaSamples = IsMultisamplingAllowed() ? params.msaaSampleCount : 0;
    s->srgb = params.srgb;
    s->wideColor = params.wideColor;
    s->useCVTextureCache = params.useCVTextureCache;
    s->memorylessDepth = params.metalMemorylessDepth;

    auto* m = metal ? static_cast<VezozDisplaySurfaceMTL*>(s) : nullptr;
    auto* gles = metal ? nullptr : static_cast<VezozDisplaySurfaceGLES*>(s);
    if (m != nullptr)
        m->framebufferOnly = params.metalFramebufferOnly;
    // A missing drawable texture or framebuffer forces the step even at an unchanged size, which
    // covers a surface that was allocated but not yet built.
    const bool systemRebuilt = systemSizeChanged || (m != nullptr ? m->drawableTexture == nullptr : gles->systemFB == 0);
    const bool targetRebuilt = systemSizeChanged || targetSizeChanged || samplesChanged || cacheChanged;
    // Depth has to match the target in size and sample count, so changes to either rebuild it
    // along with its own settings.
    const bool depthRebuilt = depthChanged || memorylessChanged || samplesChanged || systemSizeChanged || targetSizeChanged;
    // The engine's buffers stand for the other parts, so they are made again after any of them.
    // Switching only depth off on a complete surface runs the depth step and this one, and leaves
    // the system and target parts alone.
    const bool buffersRebuilt = depthRebuilt || targetRebuilt || systemRebuilt;
    if (m != nullptr)
    {
        // Keep this order: the engine's buffers come last because they depend on what the earlier
        // steps made.
        if (systemRebuilt)
            CreateSystemSurfaceMTL(m);
        if (targetRebuilt)
            CreateTargetSurfaceMTL(m);
        if (depthRebuilt)
            CreateDepthSurfaceMTL(m);
        if (buffersRebuilt)
            CreateEngineBuffersMTL(m);
    }
    else
    {
        if (systemRebuilt)
            CreateSystemSurfaceGLES(gles);
        if (targetRebuilt)
            CreateTargetSurfaceGLES(gles);
        if (depthRebuilt)
            CreateDepthSurfaceGLES(gles);
        if (buffersRebuilt)
            CreateEngineBuffersGLES(gles);
    }
    // Sent on every call, even when no step had to run.
    IosPlayerDisplaySurfaceChanged(m_Screen);
}

void DisplayConnection::present()
{
    if (m_Surface == nullptr)
        return;
    if (IsMetal(m_Surface))
    {
        auto* metal = static_cast<VezozDisplaySurfaceMTL*>(m_Surface);
        PreparePresentMTL(metal);
        PresentMTL(metal);
    }
    else
    {
        auto* gles = static_cast<VezozDisplaySurfaceGLES*>(m_Surface);
        PreparePresentGLES(gles);
        PresentGLES(gles);
    }
    // A requested resolution is applied only after the frame has been presented, so the buffers
    // are not replaced while that frame still needs them. Samples, colour settings and the depth
    // switch are carried over from the current surface.
    if (m_NeedRecreateSurface)
    {
        RenderingSurfaceParams params;
        params.msaaSampleCount = m_Surface->msaaSamples;
        params.renderWidth = (int32_t)m_RequestedRenderingSize.width;
        params.renderHeight = (int32_t)m_RequestedRenderingSize.height;
        params.srgb = m_Surface->srgb;
        params.wideColor = m_Surface->wideColor;
        params.metalFramebufferOnly = 0;
        params.metalMemorylessDepth = 0;
        params.disableDepthAndStencil = m_Surface->disableDepthAndStencil;
        params.useCVTextureCache = m_Surface->cvTextureCache != nullptr ? 1 : 0;
        recreateSurface(params);
        m_NeedRecreateSurface = false;
        // Replaces the request with the size really used: asking for 0x0 on a 1920x1080 display
        // leaves 1920x1080 here.
        m_RequestedRenderingSize = {(double)m_Surface->targetWidth, (double)m_Surface->targetHeight};
    }
}

void DisplayConnection::requestRenderingResolution(appshell::Size size)
{
    // Only noted here. Several requests before the next present collapse into the last one, and a
    // connection without a surface keeps the request until it has one to present.
    m_RequestedRenderingSize = size;
    m_NeedRecreateSurface = true;
}

void DisplayManager::Initialize()
{
    // Has to run before the first Instance call, which creates a manager itself. A late call is
    // reported and leaves the existing manager in place.
    if (s_Instance != nullptr)
    {
        ContractFailed("[DisplayManager Initialize] called after creating handler");
        return;
    }
    s_Instance = new DisplayManager();
}

DisplayManager* DisplayManager::Instance()
{
    // Asking after Shutdown creates a new manager, so code that may run during shutdown should
    // test s_Instance instead.
    if (s_Instance == nullptr)
        s_Instance = new DisplayManager();
    return s_Instance;
}

void DisplayManager::Shutdown()
{
    delete s_Instance;
    s_Instance = nullptr;
}

DisplayManager::DisplayManager()
{
    appshell::NotificationCenter& center = appshell::NotificationCenter::Default();
    // The handlers capture this, which is why the tokens are kept and removed in the destructor.
    m_ConnectToken = center.AddObserver(appshell::kScreenDidConnectNotification,
                                        [this](const appshell::Notification& n) { screenDidConnect(n); });
    m_DisconnectToken = center.AddObserver(appshell::kScreenDidDisconnectNotification,
                                           [this](const appshell::Notification& n) { screenDidDisconnect(n); });
    for (appshell::Screen* screen : appshell::GetScreens())
        registerScreen(screen);
    // Looked up once the screens are registered; it is null when the main screen is not among
    // them.
    m_MainDisplay = display(&appshell::GetMainScreen());
}

DisplayManager::~DisplayManager()
{
    appshell::NotificationCenter& center = appshell::NotificationCenter::Default();
    // Observers go first, so that no screen notification can reach a manager whose connections are
    // being destroyed.
    center.RemoveObserver(m_ConnectToken);
    center.RemoveObserver(m_DisconnectToken);
    m_MainDisplay = nullptr;
    // Secondary displays first; the main display's context is the last to go.
    while (!m_Connections.empty())
        m_Connections.pop_back();
}

// Registering a known screen replaces its connection in the same position, which destroys the old
// one with its surface. Pointers to the old connection must not be used afterwards. A null screen
// gives null.
DisplayConnection* DisplayManager::registerScreen(appshell::Screen* screen)
{
    if (screen == nullptr)
        return nullptr;
    auto connection = std::make_unique<DisplayConnection>(screen);
    DisplayConnection* result = connection.get();
    for (auto& entry : m_Connections)
        if (entry.first == screen)
        {
            // Must come before the assignment below, which destroys the connection that
            // m_MainDisplay still points to.
            if (m_MainDisplay == entry.second.get())
                m_MainDisplay = result;
            entry.second = std::move(connection);
            return result;
        }
    m_Connections.emplace_back(screen, std::move(connection));
    return result;
}

DisplayConnection* DisplayManager::display(appshell::Screen* screen) const
{
    for (const auto& entry : m_Connections)
        if (entry.first == screen)
            return entry.second.get();
    return nullptr;
}

// The main screen always takes position 0, the value IosShellMainDisplayIndex returns, even if it
// has no connection. The others follow in order of registration, and screens beyond
// kMaxDisplayListScreens are left out.
void DisplayManager::updateDisplayListCacheInVezoz()
{
    appshell::Screen* list[kMaxDisplayListScreens] = {};
    int count = 0;
    list[count++] = &appshell::GetMainScreen();
    for (const auto& entry : m_Connections)
        if (entry.first != &appshell::GetMainScreen() && count < kMaxDisplayListScreens)
            list[count++] = entry.first;
    IosPlayerUpdateDisplayList(list, count);
}

// The block runs while m_Connections is being walked, so it must not register or remove screens.
// Rebuilding a surface, as present may do, leaves the list alone.
void DisplayManager::enumerateDisplaysWithBlock(const std::function<void(DisplayConnection&)>& block)
{
    for (auto& entry : m_Connections)
        if (entry.second->surface() != nullptr)
            block(*entry.second);
}

void DisplayManager::enumerateNonMainDisplaysWithBlock(const std::function<void(DisplayConnection&)>& block)
{
    // When the main display has been disconnected m_MainDisplay is null, and every connection with
    // a surface is visited.
    for (auto& entry : m_Connections)
        if (entry.second->surface() != nullptr && entry.second.get() != m_MainDisplay)
            block(*entry.second);
}

void DisplayManager::startFrameRendering()
{
    enumerateDisplaysWithBlock([](DisplayConnection& c) {
        if (IsMetal(c.surface()))
            StartFrameRenderingMTL(c.surfaceMTL());
        else
            StartFrameRenderingGLES(c.surfaceGLES());
    });
}

void DisplayManager::endFrameRendering()
{
    enumerateDisplaysWithBlock([](DisplayConnection& c) {
        if (IsMetal(c.surface()))
            EndFrameRenderingMTL(c.surfaceMTL());
        else
            EndFrameRenderingGLES(c.surfaceGLES());
    });
}

void DisplayManager::present()
{
    enumerateDisplaysWithBlock([](DisplayConnection& c) { c.present(); });
}

void DisplayManager::screenDidConnect(const appshell::Notification& notification)
{
    auto* screen = static_cast<appshell::Screen*>(const_cast<void*>(notification.object));
    // A screen that is already known gets a fresh connection, without a surface until one is asked
    // for.
    registerScreen(screen);
    updateDisplayListCacheInVezoz();
}

void DisplayManager::screenDidDisconnect(const appshell::Notification& notification)
{
    auto* screen = static_cast<appshell::Screen*>(const_cast<void*>(notification.object));
    auto it = std::find_if(m_Connections.begin(), m_Connections.end(), [&](const auto& e) { return e.first == screen; });
    // A screen that was never registered changes nothing, and the engine's list is not sent again.
    if (it == m_Connections.end())
        return;
    // The engine hears about the buffers while they still exist; erasing the connection below
    // destroys them.
    if (const VezozDisplaySurfaceBase* surface = it->second->surface())
        IosPlayerScreenDisconnected(surface->engineColorBuffer, surface->engineDepthBuffer);
    // Cleared before the erase so that mainDisplay does not return a destroyed connection.
    if (m_MainDisplay == it->second.get())
        m_MainDisplay = nullptr;
    m_Connections.erase(it);
    updateDisplayListCacheInVezoz();
}

// Brings a display to the point where it can be drawn to, creating view and surface as needed, and
// returns early when the surface is complete. After a build it makes the main display ready for
// drawing again, since building may have changed the current OpenGL ES context.
void IosShellEnsureDisplaySurface(DisplayConnection& connection)
{
    if (connection.view() == nullptr)
        connection.createView(true);
    if (const VezozDisplaySurfaceBase* s = connection.surface())
    {
        const bool complete = IsMetal(s) ? static_cast<const VezozDisplaySurfaceMTL*>(s)->layer != nullptr
                                         : static_cast<const VezozDisplaySurfaceGLES*>(s)->systemFB != 0;
        if (complete)
            return;
    }
    RenderingSurfaceParams params;
    params.msaaSampleCount = IosPlayerGetAntiAliasing(1);
    // Negative sides make the target follow the system size.
    params.renderWidth = params.renderHeight = -1;
    params.srgb = IosPlayerIsLinearColorSpace();
    params.wideColor = 0;
    params.metalFramebufferOnly = IosPlayerMetalFramebufferOnly();
    params.metalMemorylessDepth = IosPlayerUseMemorylessDisplayBuffer();
    params.disableDepthAndStencil = IosPlayerDisableDepthAndStencil();
    params.useCVTextureCache = 0;
    connection.recreateSurface(params);
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    if (main == nullptr || main->surface() == nullptr)
        return;
    if (IsMetal(main->surface()))
        StartFrameRenderingMTL(main->surfaceMTL());
    else
    {
        VezozDisplaySurfaceGLES* mainSurface = main->surfaceGLES();
        // The context and the engine's record of it have to change together, and before the frame
        // is started, because the start call works on the current context.
        if (mainSurface->context != nullptr && appshell::GLContext::GetCurrent() != mainSurface->context)
        {
            mainSurface->context->MakeCurrent();
            IosPlayerGlesSetCurrentContext(mainSurface->context);
        }
        StartFrameRenderingGLES(mainSurface);
    }
}

unsigned IosShellDisplayCount()
{
    return DisplayManager::Instance()->displayCount();
}

namespace
{
    // The surface of a listed screen, built when it has none yet.
    const VezozDisplaySurfaceBase* EnsuredSurface(appshell::Screen* screen)
    {
        // The lookup goes through Instance, so it creates the manager if there is none. Null is
        // returned for a null or unregistered screen.
        DisplayConnection* connection = screen != nullptr ? DisplayManager::Instance()->display(screen) : nullptr;
        if (connection == nullptr)
            return nullptr;
        IosShellEnsureDisplaySurface(*connection);
        return connection->surface();
    }
}

void IosShellDisplaySystemSize(appshell::Screen* screen, int32_t* width, int32_t* height)
{
    // Asking for the size may build the surface. When there is none to read, the outputs keep
    // their values, so callers should set them beforehand.
    if (const VezozDisplaySurfaceBase* s = EnsuredSurface(screen))
    {
        *width = (int32_t)s->systemWidth;
        *height = (int32_t)s->systemHeight;
    }
}

void IosShellDisplayRenderingSize(appshell::Screen* screen, int32_t* width, int32_t* height)
{
    // This is the size the engine draws at, which differs from the system size when a resolution
    // was requested: drawing at 1280x720 on a 1920x1080 screen gives 1280x720 here.
    if (const VezozDisplaySurfaceBase* s = EnsuredSurface(screen))
    {
        *width = (int32_t)s->targetWidth;
        *height = (int32_t)s->targetHeight;
    }
}

bool IosShellDisplayEngineBuffers(appshell::Screen* screen, RenderSurfaceBase** color, RenderSurfaceBase** depth)
{
    // Unlike the size queries, this does not build a surface. On false the outputs are left
    // untouched.
    const DisplayConnection* connection = screen != nullptr ? DisplayManager::Instance()->display(screen) : nullptr;
    const VezozDisplaySurfaceBase* surface = connection != nullptr ? connection->surface() : nullptr;
    if (surface == nullptr)
        return false;
    *color = surface->engineColorBuffer;
    *depth = surface->engineDepthBuffer;
    return true;
}

int IosShellMainDisplayIndex()
{
    return 0;
}

appshell::GLContext* IosShellMainDisplayContextGLES()
{
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    // The Metal test comes before surfaceGLES, which would report a fatal check for a Metal
    // surface.
    if (main == nullptr || main->surface() == nullptr || IsMetal(main->surface()))
        return nullptr;
    return main->surfaceGLES()->context;
}

appshell::GLContext* IosShellRenderingContextGLES()
{
    return IosShellMainDisplayContextGLES();
}

// Without a manager no display has a surface: nothing to start or end.
void IosShellStartFrameRendering()
{
    if (s_Instance != nullptr)
        s_Instance->startFrameRendering();
}

void IosShellEndFrameRendering()
{
    if (s_Instance != nullptr)
        s_Instance->endFrameRendering();
}

void IosShellEnumerateDisplays()
{
    // Without a manager there is no display, and none is made at shutdown.
    if (s_Instance == nullptr)
        return;
    // Destroys only the engine's buffers of each display that has a surface; the surfaces, layers
    // and contexts stay.
    s_Instance->enumerateDisplaysWithBlock([](DisplayConnection& c) {
        if (IsMetal(c.surface()))
            DestroyEngineBuffersMTL(c.surfaceMTL());
        else
            DestroyEngineBuffersGLES(c.surfaceGLES());
    });
}

void IosShellNotifyFrameResolved()
{
    // Both the app controller and its delegate are optional, and without either the call does
    // nothing.
    if (VezozAppController* controller = GetShellState().appController)
        if (RenderPluginDelegate* delegate = controller->renderDelegate())
            delegate->onFrameResolved();
}

void IosShellScreenRequestHook()
{
}
