#pragma once

// The rendering view: keeps the engine informed of its size in pixels, its
// content orientation and its safe area, decides when the main display's
// surface must be rebuilt and rebuilds it, and hands touches to the engine.

#include <cstdint>
#include <memory>

#include "Classes/UI/KeyCommands.h"
#include "Classes/Vezoz/DisplayManager.h"
#include "Platform/AppShell/GLContext.h"
#include "Platform/AppShell/Views.h"

// A view whose layer a display's surface renders into: its drawable layer
// takes the storage the surface gives it, at the view's size in pixels.
class VezozRenderingView : public appshell::View
{
public:
    using appshell::View::View;
    // The layer the views of the chosen API draw into: 1 the drawable
    // layer of OpenGL ES (2 and 3), 2 the Metal layer (4), 0 none before the
    // choice or without an API.
    static void InitializeForAPI(int api);
    static int layerClass();

    // The composition shows the layer once it has storage.
    appshell::DrawableLayer* GetLayer() override;
    appshell::DrawableLayer& GetDrawableLayer() { return m_Layer; }

private:
    appshell::DrawableLayer m_Layer;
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
    // Releases the hardware keys no command refreshed for half a second.
    void processKeyboard() { m_HardwareKeyboard.ProcessKeyboard(); }
    // None while the on-screen keyboard edits (status 0).
    const std::vector<appshell::KeyStroke>* keyCommands() const;
    void handleCommand(const appshell::KeyStroke& command) { m_HardwareKeyboard.HandleCommand(command); }
    // A key-down that matches one of the commands is that command.
    bool PressKey(const appshell::KeyStroke& press) override;
    const HardwareKeyboard& hardwareKeyboard() const { return m_HardwareKeyboard; }

    void TouchesBegan(const appshell::TouchSet& touches, const appshell::TouchEvent& event) override;
    void TouchesMoved(const appshell::TouchSet& touches, const appshell::TouchEvent& event) override;
    void TouchesEnded(const appshell::TouchSet& touches, const appshell::TouchEvent& event) override;
    void TouchesCancelled(const appshell::TouchSet& touches, const appshell::TouchEvent& event) override;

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
    int m_RebuildRepaints = 0;
    HardwareKeyboard m_HardwareKeyboard;
};
