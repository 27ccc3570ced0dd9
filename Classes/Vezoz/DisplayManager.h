#pragma once

// The display manager: one display connection per attached screen, each with
// the screen's window, the view that shows the game and the display's
// rendering surface (every colour, depth and multisample buffer the engine
// renders into and the screen shows). It tells the engine which screens
// exist, rebuilds a surface when its size or rendering settings change, and
// fans the engine's frame start, frame end and present out to every display
// with a surface. What differs between the rendering APIs is the surfaces'
// (Classes/Vezoz/GlesHelper); this decides when each step runs.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Platform/AppShell/Views.h"
#include "PlatformDependent/iPhonePlayer/ShellCalls.h"

namespace appshell
{
    class DrawableLayer;
    class GLContext;
}
namespace mtl
{
    class CommandBuffer;
    class CommandQueue;
    class Device;
    class Drawable;
    class Layer;
    class Texture;
}
// The engine's render surface; the shell only holds pointers to it.
struct RenderSurfaceBase;

// The request for a display's rendering surface. A render width or height of
// 0 or less means the layer's own size.
struct RenderingSurfaceParams
{
    int32_t msaaSampleCount = 1;
    int32_t renderWidth = 0;
    int32_t renderHeight = 0;
    int32_t srgb = 0;
    int32_t wideColor = 0;
    int32_t metalFramebufferOnly = 0;
    int32_t metalMemorylessDepth = 0;
    int32_t disableDepthAndStencil = 0;
    int32_t useCVTextureCache = 0;
};

// The part of a rendering surface common to both APIs; the API variants
// extend it, and `api` says which one a record is.
struct VezozDisplaySurfaceBase
{
    RenderSurfaceBase* engineColorBuffer = nullptr;
    RenderSurfaceBase* engineDepthBuffer = nullptr;
    RenderSurfaceBase* systemColorBuffer = nullptr;
    RenderSurfaceBase* systemDepthBuffer = nullptr;
    void* cvTextureCache = nullptr;
    void* cvTextureCacheTexture = nullptr;
    void* cvPixelBuffer = nullptr;
    uint32_t targetWidth = 0;
    uint32_t targetHeight = 0;
    uint32_t systemWidth = 0;
    uint32_t systemHeight = 0;
    int32_t msaaSamples = 0;
    int32_t useCVTextureCache = 0;
    int32_t srgb = 0;
    int32_t wideColor = 0;
    int32_t disableDepthAndStencil = 0;
    int32_t captureEnabled = 0;
    int32_t memorylessDepth = 0;
    int32_t api = 0;
};

struct VezozDisplaySurfaceGLES : VezozDisplaySurfaceBase
{
    appshell::DrawableLayer* layer = nullptr;
    appshell::GLContext* context = nullptr;
    uint32_t systemFB = 0;
    uint32_t systemColorRB = 0;
    uint32_t targetFB = 0;
    uint32_t targetColorTexture = 0;
    uint32_t msaaFB = 0;
    uint32_t msaaColorRB = 0;
    RenderSurfaceBase* resolvedColorBuffer = nullptr;
    uint32_t depthRB = 0;
    uint32_t colorFormat = 0;
    uint32_t depthFormat = 0;
};

// The Metal variant (Classes/Vezoz/MetalHelper builds it). Each object
// field holds its own reference.
struct VezozDisplaySurfaceMTL : VezozDisplaySurfaceBase
{
    mtl::Layer* layer = nullptr;
    mtl::Device* device = nullptr;
    mtl::CommandQueue* commandQueue = nullptr;
    // Carries the present of a secondary display.
    mtl::CommandQueue* drawableCommandQueue = nullptr;
    // A secondary display's present, from present until frame end.
    mtl::CommandBuffer* presentCommandBuffer = nullptr;
    // The layer's drawable taken in this frame.
    mtl::Drawable* drawable = nullptr;
    // Placeholders at system size until the frame takes its drawable.
    mtl::Texture* drawableProxy[2] = {nullptr, nullptr};
    int32_t unused0 = 0;
    int32_t unused1 = 0;
    // The drawable's texture once taken, the first proxy before, null after
    // frame end.
    mtl::Texture* drawableTexture = nullptr;
    // The off-screen target; null when the engine renders into the drawable.
    mtl::Texture* targetColorRT = nullptr;
    mtl::Texture* targetAAColorRT = nullptr;
    mtl::Texture* depthRB = nullptr;
    mtl::Texture* stencilRB = nullptr;
    uint32_t colorFormat = 0;
    uint32_t unused2 = 0;
    int32_t framebufferOnly = 0;
};

// Whether surfaces may multisample: set at graphics start by the chosen
// API's set-up, false before.
bool IsMultisamplingAllowed();
void SetMultisamplingAllowed(bool allowed);

class DisplayConnection
{
public:
    explicit DisplayConnection(appshell::Screen* screen);
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // Adopts an existing window and view (the main screen's, made by the
    // application delegate); neither is owned.
    void createWithWindow(appshell::Window* window, appshell::View* view);
    void createView(bool useForRendering) { createView(useForRendering, true); }
    // The window and view of a secondary screen, owned by the connection.
    void createView(bool useForRendering, bool showRightAway);
    void shouldShowWindow(bool show);
    void initRendering();
    void recreateSurface(const RenderingSurfaceParams& params);
    void present();
    void requestRenderingResolution(appshell::Size size);

    appshell::Screen* screen() const { return m_Screen; }
    appshell::Window* window() const { return m_Window; }
    appshell::View* view() const { return m_View; }
    appshell::Size screenSize() const { return m_ScreenSize; }
    VezozDisplaySurfaceBase* surface() const { return m_Surface; }
    VezozDisplaySurfaceGLES* surfaceGLES() const;
    VezozDisplaySurfaceMTL* surfaceMTL() const;
    bool needRecreateSurface() const { return m_NeedRecreateSurface; }
    appshell::Size requestedRenderingSize() const { return m_RequestedRenderingSize; }

private:
    void DestroySurface();

    bool m_NeedRecreateSurface = false;
    appshell::Size m_RequestedRenderingSize{-1, -1};
    appshell::Screen* m_Screen;
    appshell::Window* m_Window = nullptr;
    appshell::View* m_View = nullptr;
    appshell::Size m_ScreenSize;
    VezozDisplaySurfaceBase* m_Surface = nullptr;
    // A secondary screen's own window and view.
    std::unique_ptr<appshell::Window> m_OwnedWindow;
    std::unique_ptr<appshell::View> m_OwnedView;
};

class DisplayManager
{
public:
    static void Initialize();
    static DisplayManager* Instance();
    // Ends the instance and every connection (the end of the process, tests).
    static void Shutdown();

    DisplayConnection* registerScreen(appshell::Screen* screen);
    DisplayConnection* operator[](appshell::Screen* screen) const { return display(screen); }
    DisplayConnection* display(appshell::Screen* screen) const;
    bool displayAvailable(appshell::Screen* screen) const { return display(screen) != nullptr; }
    DisplayConnection* mainDisplay() const { return m_MainDisplay; }
    unsigned displayCount() const { return (unsigned)m_Connections.size(); }

    void updateDisplayListCacheInVezoz();
    void enumerateDisplaysWithBlock(const std::function<void(DisplayConnection&)>& block);
    void enumerateNonMainDisplaysWithBlock(const std::function<void(DisplayConnection&)>& block);
    void startFrameRendering();
    void endFrameRendering();
    void present();

    void screenDidConnect(const appshell::Notification& notification);
    void screenDidDisconnect(const appshell::Notification& notification);

private:
    DisplayManager();
    ~DisplayManager();

    // Screens in the order they were registered: the map's enumeration order.
    std::vector<std::pair<appshell::Screen*, std::unique_ptr<DisplayConnection>>> m_Connections;
    DisplayConnection* m_MainDisplay = nullptr;
    int m_ConnectToken = 0;
    int m_DisconnectToken = 0;
};

// The engine's display list has room for this many screens; further ones are
// left out of it.
constexpr int kMaxDisplayListScreens = 8;

// The engine's ways into the displays.
unsigned IosShellDisplayCount();
int IosShellMainDisplayIndex();
appshell::GLContext* IosShellRenderingContextGLES();
void IosShellStartFrameRendering();
void IosShellEndFrameRendering();
float IosShellScreenScale(const appshell::Screen* screen);
void IosShellScreenRequestHook();
// Builds a secondary display's surface when it has none (the size queries).
void IosShellEnsureDisplaySurface(DisplayConnection& connection);
// The application delegate's render delegate hears that the frame was
// resolved (both APIs' present preparation).
void IosShellNotifyFrameResolved();
