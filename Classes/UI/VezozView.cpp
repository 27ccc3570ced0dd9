/*
 * Tracks the view's size, rotation and safe area for the engine and rebuilds the main display's
 * surface when they no longer match. A layout pass only raises m_ShouldRecreateView. The rebuild
 * happens later, either in recreateRenderingSurfaceIfNeeded, which also compares the surface with
 * the engine's current settings, or at the end of a rotation in didRotate. Both end in
 * recreateRenderingSurface, which clears the flag again. Touches and key commands are passed
 * straight on.
 */
#include "Classes/UI/VezozView.h"

#include "Classes/ShellEngineCalls.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/VezozAppController.h"
#include "Platform/AppShell/Keyboard.h"
#include "PlatformDependent/iPhonePlayer/IosPlayer.h"
#include "PlatformDependent/iPhonePlayer/ScreenBridge.h"
#include "PlatformDependent/iPhonePlayer/TouchTable.h"

namespace
{
    int s_LayerClass = 0;
}

void VezozRenderingView::InitializeForAPI(int api)
{
    s_LayerClass = (api == 2 || api == 3) ? 1 : api == 4 ? 2 : 0;
}

int VezozRenderingView::layerClass()
{
    return s_LayerClass;
}

VezozView::VezozView(appshell::Rect frame, double scale) : VezozRenderingView(frame)
{
    multipleTouchEnabled = true;
    exclusiveTouch = true;
    // Must be set before onUpdateSurfaceSize, which multiplies by it: a 320x480 frame at scale 2
    // is reported as 640x960.
    contentScaleFactor = scale;
    isAccessibilityElement = true;
    // Allows direct interaction.
    accessibilityTraits = 1ull << 17;
    // Records the starting size, so a first layout at the same size does not ask for a rebuild.
    onUpdateSurfaceSize(frame.size);
}

VezozView* VezozView::CreateFromMainScreen()
{
    const appshell::Screen& screen = appshell::GetMainScreen();
    return new VezozView({{0, 0}, screen.GetBoundsSize()}, screen.GetScale());
}

void VezozView::onUpdateSurfaceSize(appshell::Size size)
{
    // Kept in unscaled units, the same as the bounds LayoutSubviews compares it with.
    m_SurfaceSize = size;
    // The engine takes the current content orientation and answers with the one to keep. The casts
    // drop fractions: 333.5 at scale 3 is sent as 1000, while m_DrawableSize below keeps 1000.5.
    m_CurOrientation = IosPlayerSetScreenSize((uint32_t)(size.width * contentScaleFactor),
                                              (uint32_t)(size.height * contentScaleFactor), m_CurOrientation);
    SendSafeArea();
    if (VezozSelectedRenderingAPI() == apiMetal)
        m_DrawableSize = {size.width * contentScaleFactor, size.height * contentScaleFactor};
}

void VezozView::SafeAreaInsetsDidChange()
{
    SendSafeArea();
}

void VezozView::SendSafeArea()
{
    // With zero insets the rectangle below covers the whole bounds.
    const appshell::EdgeInsets insets = IosShellIsOS11OrNewer() ? GetSafeAreaInsets() : appshell::EdgeInsets();
    const float scale = (float)contentScaleFactor;
    const appshell::Rect b = GetBounds();
    // The origin is the lower left corner, so y comes from the bottom inset and the top inset only
    // shortens the height. Bounds of 375x812 with insets of 44 at the top and 34 at the bottom, at
    // scale 3, give x 0, y 102, width 1125 and height 2202.
    const float x = (float)(unsigned)(insets.left * scale);
    const float y = (float)(unsigned)(insets.bottom * scale);
    const float w = (float)(unsigned)((b.size.width - insets.left - insets.right) * scale);
    const float h = (float)(unsigned)((b.size.height - insets.top - insets.bottom) * scale);
    IosPlayerSetSafeArea(x, y, w, h);
}

void VezozView::LayoutSubviews()
{
    const appshell::Size size = GetBounds().size;
    // Compare before onUpdateSurfaceSize overwrites m_SurfaceSize, otherwise no change would ever
    // be seen.
    if (m_SurfaceSize.width != size.width || m_SurfaceSize.height != size.height)
        m_ShouldRecreateView = true;
    // Runs even for an unchanged size, so each layout pass also sends the safe area again.
    onUpdateSurfaceSize(size);
    for (appshell::View* child : GetSubviews())
        child->OnHostViewLayout();
    VezozRenderingView::LayoutSubviews();
}

void VezozView::recreateRenderingSurfaceIfNeeded()
{
    DisplayConnection* display = IosShellMainDisplay();
    if (display == nullptr)
        return;
    // Before the graphics device there is no surface: every field is 0.
    static const VezozDisplaySurfaceBase kNone;
    const VezozDisplaySurfaceBase& s = display->surface() != nullptr ? *display->surface() : kNone;
    int width = 0, height = 0;
    IosPlayerGetRequestedRenderingSize(&width, &height);
    const bool rebuild = m_ShouldRecreateView || s.targetWidth != (uint32_t)width || s.targetHeight != (uint32_t)height ||
                         (s.disableDepthAndStencil != 0) != IosPlayerDisableDepthAndStencil() ||
                         (IsMultisamplingAllowed() && s.msaaSamples != IosPlayerGetAntiAliasing(1)) ||
                         (s.srgb != 0) != IosPlayerIsLinearColorSpace() || (s.wideColor != 0) != IosPlayerIsWideColorGamutActive() ||
                         (s.memorylessDepth != 0) != IosPlayerUseMemorylessDisplayBuffer();
    if (rebuild)
        recreateRenderingSurface();
}

void VezozView::recreateRenderingSurface()
{
    ShellState& state = GetShellState();
    DisplayConnection* display = IosShellMainDisplay();
    // A request made before rendering is up is dropped, not postponed. Later calls to
    // recreateRenderingSurfaceIfNeeded still find differences by comparing fields.
    if (!state.renderingInited || display == nullptr)
    {
        m_ShouldRecreateView = false;
        return;
    }
    RenderingSurfaceParams params;
    params.msaaSampleCount = IosPlayerGetAntiAliasing(1);
    IosPlayerGetRequestedRenderingSize(&params.renderWidth, &params.renderHeight);
    params.srgb = IosPlayerIsLinearColorSpace();
    params.wideColor = IosPlayerIsWideColorGamutActive();
    params.metalFramebufferOnly = IosPlayerMetalFramebufferOnly();
    params.metalMemorylessDepth = IosPlayerUseMemorylessDisplayBuffer();
    params.disableDepthAndStencil = IosPlayerDisableDepthAndStencil();
    params.useCVTextureCache = 0;
    RenderPluginDelegate* delegate = state.appController != nullptr ? state.appController->renderDelegate() : nullptr;
    // The delegate gets the parameters by pointer before the display reads them, so a plug-in can
    // change them here.
    if (delegate != nullptr)
        delegate->onBeforeMainDisplaySurfaceRecreate(&params);
    display->recreateSurface(params);
    // Fetched after recreateSurface, because the first call is what allocates the surface.
    const VezozDisplaySurfaceBase* surface = display->surface();
    IosPlayerRecreateRenderingSurface(surface != nullptr ? surface->engineColorBuffer : nullptr,
                                      surface != nullptr ? surface->engineDepthBuffer : nullptr);
    if (delegate != nullptr)
        delegate->onAfterMainDisplaySurfaceRecreate();
    if (state.engineReady)
    {
        // The repaints fill the new buffers while the flag is set. The flag may be reset only
        // after IosPlayerFinishRendering, or a present still pending on the render thread would
        // miss it.
        state.skipPresent = true;
        if (!IosPlayerIsPaused())
        {
            IosShellRepaint();
            ++m_RebuildRepaints;
            // During a rotation two frames are drawn instead of one, so m_RebuildRepaints grows by
            // 2.
            if (m_ViewIsRotating)
            {
                IosShellRepaint();
                ++m_RebuildRepaints;
            }
            // The presents run on the render thread: they see the flag.
            IosPlayerFinishRendering();
        }
        state.skipPresent = false;
    }
    m_ShouldRecreateView = false;
}

void VezozView::willRotateToOrientation(int to, int from)
{
    to = ToInterfaceOrientation(to);
    from = ToInterfaceOrientation(from);
    // Without a known starting orientation there is no rotation to apply, so the target is taken
    // as it is. Otherwise the turn between the two is added to the content's own orientation,
    // which may differ from the interface's.
    if (from == 0)
        m_CurOrientation = to;
    else
        m_CurOrientation = OrientationAfterTransform(m_CurOrientation, RotationBetween(from, to));
    m_ViewIsRotating = true;
}

void VezozView::didRotate()
{
    // The rebuild must come before m_ViewIsRotating is cleared, since it reads that flag to decide
    // on the second repaint.
    if (m_ShouldRecreateView)
        recreateRenderingSurface();
    m_ViewIsRotating = false;
}

void VezozView::TouchesBegan(const appshell::TouchSet& touches, const appshell::TouchEvent& event)
{
    IosPlayerTouchesBegan(touches, event);
}

void VezozView::TouchesMoved(const appshell::TouchSet& touches, const appshell::TouchEvent& event)
{
    IosPlayerTouchesMoved(touches, event);
}

void VezozView::TouchesEnded(const appshell::TouchSet& touches, const appshell::TouchEvent& event)
{
    IosPlayerTouchesEnded(touches, event);
}

void VezozView::TouchesCancelled(const appshell::TouchSet& touches, const appshell::TouchEvent& event)
{
    IosPlayerTouchesCancelled(touches, event);
}


const std::vector<appshell::KeyStroke>* VezozView::keyCommands() const
{
    if (appshell::GetKeyboard().GetStatus() == 0)
        return nullptr;
    return &GetVezozKeyCommands();
}

bool VezozView::PressKey(const appshell::KeyStroke& press)
{
    // Asking keyCommands first leaves key presses to the on-screen keyboard while it edits. A
    // false result means the press was not used as a command.
    if (keyCommands() == nullptr)
        return false;
    const appshell::KeyStroke* command = FindVezozKeyCommand(press);
    if (command == nullptr)
        return false;
    handleCommand(*command);
    return true;
}

appshell::DrawableLayer* VezozRenderingView::GetLayer()
{
    return m_Layer.GetRenderbuffer() != 0 ? &m_Layer : nullptr;
}
