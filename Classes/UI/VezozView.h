#pragma once

// The rendering view: keeps the engine informed of its size in pixels, its
// content orientation and its safe area, decides when the main display's
// surface must be rebuilt and rebuilds it, and hands touches to the engine.

#include <cstdint>
#include <memory>

#include "Platform/AppShell/GLContext.h"
#include "Platform/AppShell/Views.h"

// The request for a display's rendering surface.
struct RenderingSurfaceParams
{
    int32_t msaaSampleCount = 1;
    int32_t renderWidth = 0;
    int32_t renderHeight = 0;
    bool srgb = false;
    bool wideColor = false;
    bool metalFramebufferOnly = false;
    bool metalMemorylessDepth = false;
    bool disableDepthAndStencil = false;
    int32_t useCVTextureCache = 0;
};

// The main display until the display manager takes its place: it keeps the
// surface's current settings and records what it was asked.
class RecordingMainDisplay
{
public:
    struct Surface
    {
        int32_t targetWidth = 0;
        int32_t targetHeight = 0;
        bool disableDepthAndStencil = false;
        int32_t msaaSamples = 1;
        bool srgb = false;
        bool wideColor = false;
        bool memorylessDepth = false;
        bool captureEnabled = false;
        const void* engineColorBuffer = nullptr;
        const void* engineDepthBuffer = nullptr;
    };
    Surface surface;
    int recreateCount = 0;
    int presentCount = 0;
    int initRenderingCount = 0;
    RenderingSurfaceParams lastParams;

    void recreateSurface(const RenderingSurfaceParams& params);
    void present() { ++presentCount; }
    void initRendering() { ++initRenderingCount; }
};

class VezozRenderingView : public appshell::View
{
public:
    using appshell::View::View;
    // The layer the views of the chosen API draw into: 1 the drawable
    // layer of OpenGL ES (2 and 3), 2 the Metal layer (4), 0 none before the
    // choice or without an API.
    static void InitializeForAPI(int api);
    static int layerClass();
};

class VezozView : public VezozRenderingView
{
public:
    VezozView(appshell::Rect frame, double scale);
    static VezozView* CreateFromMainScreen();

    void onUpdateSurfaceSize(appshell::Size size);
    void SafeAreaInsetsDidChange() override;
    void LayoutSubviews() override;
    void recreateRenderingSurfaceIfNeeded();
    void recreateRenderingSurface();
    void recreateGLESSurfaceIfNeeded() { recreateRenderingSurfaceIfNeeded(); }
    void recreateGLESSurface() { recreateRenderingSurface(); }
    int contentOrientation() const { return m_CurOrientation; }
    void willRotateToOrientation(int to, int from);
    void didRotate();
    // Hardware keys held without repeat come with the keyboard's part.
    void processKeyboard() {}

    void TouchesBegan(const std::vector<appshell::Touch>& touches) override;
    void TouchesMoved(const std::vector<appshell::Touch>& touches) override;
    void TouchesEnded(const std::vector<appshell::Touch>& touches) override;
    void TouchesCancelled(const std::vector<appshell::Touch>& touches) override;

    appshell::DrawableLayer* GetLayer() override;
    appshell::DrawableLayer& GetDrawableLayer() { return m_Layer; }

    bool shouldRecreateView() const { return m_ShouldRecreateView; }
    bool viewIsRotating() const { return m_ViewIsRotating; }
    appshell::Size surfaceSize() const { return m_SurfaceSize; }
    // The Metal layer's drawable size (not truncated).
    appshell::Size drawableSize() const { return m_DrawableSize; }
    // Frames the rebuilds drew (tests).
    int repaintsByRebuild() const { return m_RebuildRepaints; }

private:
    void SendSafeArea();

    int m_CurOrientation = 0;
    bool m_ShouldRecreateView = false;
    bool m_ViewIsRotating = false;
    appshell::Size m_SurfaceSize;
    appshell::Size m_DrawableSize;
    appshell::DrawableLayer m_Layer;
    int m_RebuildRepaints = 0;
};
