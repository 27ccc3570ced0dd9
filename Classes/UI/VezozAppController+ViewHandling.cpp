/*
 * Builds the window, game view and root controllers, and moves the interface from splash to game
 * and from one orientation to another. createWindowContent leads to createUI, which puts the
 * splash in front; showGameUI later removes it and installs the game's root controller.
 * Orientation requests gather in checkOrientationRequest, which reaches transitionToViewController
 * directly or through orientInterface. A single root view is shared by the controllers and handed
 * from one to the next, while m_RootController and m_CurOrientation record the present state. A
 * snapshot controller can be presented over the root while the app is inactive.
 */
#include "Classes/VezozAppController.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Classes/ShellEngineCalls.h"
#include "Classes/UI/KeyboardDelegate.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/SplashScreen.h"
#include "Classes/UI/VezozView.h"
#include "Classes/UI/VezozViewControllerBase.h"
#include "Classes/Vezoz/DisplayManager.h"
#include "Classes/Vezoz/GlesHelper.h"
#include "Platform/AppShell/BundleInfo.h"
#include "Platform/AppShell/GLContext.h"
#include "Platform/AppShell/WindowBackend.h"
#include "PlatformDependent/iPhonePlayer/IosPlayer.h"
#include "PlatformDependent/iPhonePlayer/ScreenBridge.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
    // Bit o stands for orientation o, the same layout as the controllers' masks: with 1 and 3
    // enabled the result is 2 + 8 = 10.
    uint32_t EnabledOrientationMask()
    {
        uint32_t mask = 0;
        for (int o = 1; o <= 4; ++o)
            if (IosPlayerIsOrientationEnabled(o))
                mask |= 1u << o;
        return mask;
    }
}

// Slot 0 holds the autorotating controller, slots 1 to 4 the ones locked to that orientation. The
// index is not checked, so callers pass 0 to 4; viewControllerForOrientation is the variant that
// accepts any number.
std::unique_ptr<appshell::ViewController>& VezozAppController::Slot(int slot)
{
    return m_ViewControllerForOrientation[slot];
}

appshell::ViewController* VezozAppController::viewControllerForOrientation(int slot) const
{
    return slot >= 0 && slot < 5 ? m_ViewControllerForOrientation[slot].get() : nullptr;
}

// Each step needs the one before: the display is created with the window and the view, and
// createUI gives up if either is missing. m_Graphics is set here and later tells showGameUI and
// the snapshot methods that there is an interface to work on.
void VezozAppController::createWindowContent()
{
    m_Graphics = true;
    m_Window = std::make_unique<appshell::Window>(appshell::GetMainScreen());
    if (appshell::WindowBackend* backend = appshell::WindowBackend::Current())
        backend->Attach(m_Window.get());
    m_VezozView.reset(createVezozView());
    DisplayManager::Initialize();
    m_MainDisplay = DisplayManager::Instance()->mainDisplay();
    m_MainDisplay->createWithWindow(m_Window.get(), m_VezozView.get());
    createUI();
}

VezozView* VezozAppController::createVezozView()
{
    return VezozView::CreateFromMainScreen();
}

appshell::ViewController* VezozAppController::createVezozViewControllerDefault()
{
    return new VezozDefaultViewController();
}

// Returns a new controller that the caller has to own; createRootViewControllerForOrientation
// stores it in a slot.
appshell::ViewController* VezozAppController::createVezozViewControllerForOrientation(int orientation)
{
    switch (orientation)
    {
        case 1: return new VezozPortraitOnlyViewController();
        case 2: return new VezozPortraitUpsideDownOnlyViewController();
        case 3: return new VezozLandscapeRightOnlyViewController();
        case 4: return new VezozLandscapeLeftOnlyViewController();
        default:
            ErrorString("bad UIInterfaceOrientation provided");
            return nullptr;
    }
}

// A controller is built on the first request and kept in its slot, so asking again returns the
// same object and callers can compare pointers. The slot keeps ownership.
appshell::ViewController* VezozAppController::createRootViewControllerForOrientation(int orientation)
{
    if (orientation == 0)
        ErrorString("Bad UIInterfaceOrientation provided");
    if (orientation < 0 || orientation > 4)
        return nullptr;
    if (!Slot(orientation))
        Slot(orientation).reset(createVezozViewControllerForOrientation(orientation));
    return Slot(orientation).get();
}

// With autorotation on, the slot 0 controller serves all orientations; otherwise the requested one
// decides, with values above 4 taken as portrait.
appshell::ViewController* VezozAppController::createRootViewController()
{
    if (IosPlayerIsAutorotating())
    {
        if (!Slot(0))
            Slot(0).reset(createVezozViewControllerDefault());
        return Slot(0).get();
    }
    return createRootViewControllerForOrientation(ToInterfaceOrientation(IosPlayerGetRequestedOrientation()));
}

// Follows the chain of presented controllers to its end, so a controller shown over the root is
// found first. Null without a window or a root.
appshell::ViewController* VezozAppController::topMostController()
{
    appshell::ViewController* top = m_Window ? m_Window->GetRootViewController() : nullptr;
    while (top != nullptr && top->GetPresentedViewController() != nullptr)
        top = top->GetPresentedViewController();
    return top;
}

// Sets m_RootView even when the controller is null, since showGameUI and the transitions work on
// that view.
void VezozAppController::willStartWithViewController(appshell::ViewController* controller)
{
    m_VezozView->contentScaleFactor = appshell::GetMainScreen().GetScale();
    m_VezozView->autoresizingMask = 18;
    m_RootView = m_VezozView.get();
    if (controller != nullptr)
        controller->SetView(m_RootView);
}

// Passes the view the change from the orientation its content has to the one the new controller
// really ended up in, which then becomes the current one. The controller must not be null.
void VezozAppController::didTransitionToViewController(appshell::ViewController* to, appshell::ViewController*)
{
    const int orientation = ControllerOrientation(*to);
    m_VezozView->willRotateToOrientation(orientation, ToInterfaceOrientation(m_VezozView->contentOrientation()));
    m_VezozView->didRotate();
    m_CurOrientation = orientation;
}

// The caller owns the result. Null means there is no root view; an image view without a picture
// means there was nothing to read.
appshell::View* VezozAppController::createSnapshotView()
{
    if (m_RootView == nullptr)
        return nullptr;
    // The root view's picture as it was last shown: the game view's last
    // frame, read from its layer's storage on the main display's context.
    // Without that storage (no OpenGL ES surface yet, or Metal) the view
    // shows nothing of its own.
    auto* snapshot = new appshell::ImageView(m_RootView->GetFrame());
    if (!m_VezozView)
        return snapshot;
    appshell::DrawableLayer& layer = m_VezozView->GetDrawableLayer();
    appshell::GLContext* context = IosShellMainDisplayContextGLES();
    if (layer.GetRenderbuffer() == 0 || context == nullptr)
        return snapshot;
    std::vector<uint8_t> rows;
    {
        // The guard's scope is limited to the read, so the context is not held while the rows are
        // copied.
        GlContextGuard guard(context);
        rows = layer.ReadPixels();
    }
    auto image = std::make_shared<appshell::Image>();
    image->width = layer.GetWidth();
    image->height = layer.GetHeight();
    image->rgba.resize(rows.size());
    // GL's rows run bottom up, an image's top down.
    const size_t stride = (size_t)image->width * 4;
    // Copies whole rows in reverse order: in an image 4 rows high, row 0 is taken from GL row 3
    // and row 3 from GL row 0.
    for (int y = 0; y < image->height; ++y)
        std::copy_n(rows.begin() + (ptrdiff_t)(stride * (size_t)(image->height - 1 - y)), stride,
                    image->rgba.begin() + (ptrdiff_t)(stride * (size_t)y));
    snapshot->SetImage(std::move(image));
    return snapshot;
}

// Prepares the game's root controller first but shows the splash over it: IosShellShowSplash makes
// its own controller the window's root, and m_RootController waits until showGameUI.
void VezozAppController::createUI()
{
    if (!m_VezozView)
        ErrorString("_vezozView should be inited at this point");
    if (!m_Window)
        ErrorString("_window should be inited at this point");
    if (!m_VezozView || !m_Window)
        return;
    m_RootController = createRootViewController();
    willStartWithViewController(m_RootController);
    if (m_RootView == nullptr)
        ErrorString("_rootView  should be inited at this point");
    if (m_RootController == nullptr)
        ErrorString("_rootController should be inited at this point");
    m_Window->MakeKeyAndVisible();
    // Nothing animates until the game view shows.
    appshell::View::SetAnimationsEnabled(false);
    IosShellShowSplash(*m_Window);
    // The root is the splash's controller by now, so the game view starts with the orientation the
    // splash is shown in.
    if (appshell::ViewController* root = m_Window->GetRootViewController())
        updateAppOrientation(ControllerOrientationClamped(*root));
    const appshell::BundleInfo& info = appshell::GetBundleInfo();
    // With a launch storyboard there is no splash view and the parent is null. A style of -1 shows
    // no indicator.
    IosShellShowLoadingIndicator(SplashScreen::Instance(),
                                 info.hasLoadingActivityIndicatorStyle ? info.loadingActivityIndicatorStyle : -1);
    if (info.hasViewControllerBasedStatusBarAppearance && !info.viewControllerBasedStatusBarAppearance)
        PrintConsole("\nSetting UIViewControllerBasedStatusBarAppearance to NO is no longer supported.\n"
                     "The platform discourages it, and all application-wide ways of changing the status bar appearance are deprecated\n");
}

// Swaps the splash for the game view. Without graphics it just marks the engine as ready;
// otherwise that mark comes after the orientation and the rendering surface are settled, so an
// orientation change handled here does not yet notify the engine.
void VezozAppController::showGameUI()
{
    ShellState& state = GetShellState();
    if (!m_Graphics || !m_Window)
    {
        state.engineReady = true;
        return;
    }
    // The indicator goes first: it is a subview of the splash and keeps a raw pointer to it.
    IosShellHideLoadingIndicator();
    IosShellHideSplash();
    // Comes after the splash has given up the window's root and before the surface is recreated,
    // so that the surface is made for the requested orientation.
    checkOrientationRequest();
    m_VezozView->recreateRenderingSurface();
    m_Window->AddSubview(m_RootView);
    m_Window->SetRootViewController(m_RootController);
    m_Window->BringSubviewToFront(m_RootView);
    if (m_RootController != nullptr)
        updateAppOrientation(ControllerOrientationClamped(*m_RootController));
    state.engineReady = true;
    state.skipPresent = true;
    if (!IosPlayerIsPaused())
    {
        IosShellRepaint();
        // The frame presents on the render thread: it sees the flag.
        IosPlayerFinishRendering();
    }
    // Cleared only after IosPlayerFinishRendering, so that the first frame is drawn without being
    // presented; the repaint that follows can present.
    state.skipPresent = false;
    repaint();
    appshell::View::SetAnimationsEnabled(true);
}

// Hands the shared root view from the old controller to the new one and fits it to the screen. The
// old controller lets go of the view before the new one receives it, and the window has no root in
// between. A null controller leaves the window without a root and skips the final notice.
void VezozAppController::transitionToViewController(appshell::ViewController* vc)
{
    appshell::ViewController* previous = m_RootController;
    willTransitionToViewController(vc, previous);
    m_Window->hidden = true;
    m_Window->hidden = false;
    if (previous != nullptr)
        previous->SetView(nullptr);
    m_Window->SetRootViewController(nullptr);
    m_RootController = vc;
    if (vc != nullptr)
        vc->SetView(m_RootView);
    m_Window->SetRootViewController(vc);
    // An interface rotation swaps the window's sides; the locked controller's
    // orientation becomes the screen's.
    if (auto* locked = dynamic_cast<VezozOrientationLockedViewController*>(vc))
        m_Window->ApplyInterfaceOrientation(locked->GetLockedOrientation());
    else
        m_Window->AttemptRotationToDeviceOrientation();
    // Read after the orientation has been applied, because a turn to landscape exchanges width and
    // height; a size taken earlier could leave the view with the old sides.
    const appshell::Size size = appshell::GetMainScreen().GetBoundsSize();
    m_Window->SetBounds({{0, 0}, size});
    m_RootView->SetBounds(m_Window->GetBounds());
    m_RootView->SetCenter(m_Window->GetCenter());
    m_Window->MakeKeyAndVisible();
    m_Window->SetNeedsLayout();
    // Forces the layout now, so that didTransitionToViewController finds the views in their final
    // size.
    m_Window->LayoutIfNeeded();
    if (vc != nullptr)
        didTransitionToViewController(vc, previous);
}

// The old orientation is saved before it is overwritten, because the view needs both.
void VezozAppController::interfaceWillChangeOrientationTo(int orientation)
{
    const int old = m_CurOrientation;
    m_CurOrientation = orientation;
    m_VezozView->willRotateToOrientation(orientation, old);
}

void VezozAppController::interfaceDidChangeOrientationFrom(int)
{
    m_VezozView->didRotate();
}

// Sets the orientation without a transition, passing 0 (unknown) as the previous one. Before the
// game view exists, the value is just recorded.
void VezozAppController::updateAppOrientation(int orientation)
{
    m_CurOrientation = orientation;
    if (!m_VezozView)
        return;
    m_VezozView->willRotateToOrientation(orientation, 0);
    m_VezozView->didRotate();
}

// Empty slots are skipped, and controllers moved to m_RetiredControllers are no longer visited.
void VezozAppController::executeForEveryViewController(const std::function<void(appshell::ViewController&)>& block)
{
    for (auto& slot : m_ViewControllerForOrientation)
        if (slot)
            block(*slot);
}

// The home indicator setting exists from iOS 11 on, so older systems are left out.
void VezozAppController::notifyHideHomeButtonChange()
{
    if (!IosShellIsOS11OrNewer())
        return;
    executeForEveryViewController([](appshell::ViewController& c) { c.SetNeedsUpdateOfHomeIndicatorAutoHidden(); });
}

void VezozAppController::notifyDeferSystemGesturesChange()
{
    if (!IosShellIsOS11OrNewer())
        return;
    executeForEveryViewController([](appshell::ViewController& c) { c.SetNeedsUpdateOfScreenEdgesDeferringSystemGestures(); });
}

// Handles two signals: a pending orientation request and a change of the autorotation settings.
// Either one may replace the root controller, and the request is cleared at the end and also when
// there is no window or view to turn.
void VezozAppController::checkOrientationRequest()
{
    const bool pending = IosPlayerOrientationRequestPending();
    const bool changed = IosPlayerAutorotationChanged();
    if (!pending && !changed)
        return;
    if (!m_Window || !m_VezozView)
    {
        IosPlayerClearOrientationRequest();
        return;
    }
    bool relayout = pending;
    if (changed && IosPlayerIsAutorotating())
    {
        // If the autorotating controller is the root and its present orientation is still enabled,
        // the window just tries to rotate. Otherwise a new one is needed: with 3 and 4 enabled the
        // mask is 8 + 16 = 24, and portrait's bit 2 is not in it.
        if (m_RootController != nullptr && m_RootController == Slot(0).get() &&
            (EnabledOrientationMask() & (1u << ControllerOrientation(*m_RootController))))
            m_Window->AttemptRotationToDeviceOrientation();
        else
        {
            // The old controller is kept alive because m_RootController may still point at it;
            // transitionToViewController will take the view away from it below.
            if (Slot(0))
                m_RetiredControllers.push_back(std::move(Slot(0)));
            Slot(0).reset(createVezozViewControllerDefault());
            relayout = true;
        }
    }
    if (relayout)
    {
        m_VezozView->SetNeedsLayout();
        if (IosPlayerIsAutorotating())
        {
            if (!Slot(0))
                Slot(0).reset(createVezozViewControllerDefault());
            // A controller just put into slot 0 differs from the current root, so this comparison
            // also starts the transition after a replacement.
            if (m_RootController != Slot(0).get())
                transitionToViewController(Slot(0).get());
            m_Window->AttemptRotationToDeviceOrientation();
        }
        else
        {
            const int o = ToInterfaceOrientation(IosPlayerGetRequestedOrientation());
            // Orientation 0 is ignored, and a controller that is already the root needs no
            // transition.
            if (o >= 1 && o <= 4 && m_RootController != Slot(o).get())
                orientInterface(o);
        }
    }
    IosPlayerClearOrientationRequest();
}

// Moves to the controller locked to the orientation, with the view told before and after.
// checkOrientationRequest calls it with 1 to 4. The keyboard calls must enclose the whole change,
// since the view changes controllers within it.
void VezozAppController::orientInterface(int orientation)
{
    if (GetShellState().engineReady)
        IosPlayerOrientationChanged();
    // An open keyboard survives the rotation.
    KeyboardDelegate::StartReorientation();
    // interfaceWillChangeOrientationTo overwrites m_CurOrientation, so the value for the closing
    // call is taken first.
    const int old = m_CurOrientation;
    interfaceWillChangeOrientationTo(orientation);
    transitionToViewController(createRootViewControllerForOrientation(orientation));
    interfaceDidChangeOrientationFrom(old);
    KeyboardDelegate::FinishReorientation();
}

// Presents a picture of the game view over the root controller while the app is inactive. The work
// is posted to the host loop, and nothing happens without a loop or graphics.
void VezozAppController::addSnapshotViewController()
{
    appshell::HostLoop* loop = appshell::HostLoop::Current();
    if (loop == nullptr || !m_Graphics)
        return;
    loop->Post([this] {
        // Checked when the posted work runs, not when it is queued: the app may be active again by
        // then, or a snapshot may already be up.
        if (!GetShellState().appResignedActive || m_SnapshotController || m_RootController == nullptr)
            return;
        m_SnapshotView.reset(createSnapshotView());
        if (!m_SnapshotView)
            return;
        m_SnapshotController = std::make_unique<appshell::ViewController>();
        m_SnapshotController->modalPresentationStyle = 0;
        m_SnapshotController->SetView(m_SnapshotView.get());
        m_RootController->PresentViewController(m_SnapshotController.get());
    });
}

// Posted like the adding. If no snapshot is up when it runs, it does nothing, and the keyboard is
// not asked to come back either.
void VezozAppController::removeSnapshotViewController()
{
    appshell::HostLoop* loop = appshell::HostLoop::Current();
    if (loop == nullptr || !m_Graphics)
        return;
    loop->Post([this] {
        if (!m_SnapshotController)
            return;
        // Dismissed before it is destroyed, so the presenting controller does not keep a pointer
        // to it; the view goes last because the snapshot controller refers to it.
        if (appshell::ViewController* presenting = m_SnapshotController->GetPresentingViewController())
            presenting->DismissViewController();
        m_SnapshotController.reset();
        m_SnapshotView.reset();
        // A keyboard that was open comes back.
        KeyboardDelegate::Instance().becomeFirstResponder();
    });
}
