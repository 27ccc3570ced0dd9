/*
 * Answers the system's questions about status bar, screen edges and orientations, and carries a
 * rotation through to the app controller and the keyboard. The base class does the shared work,
 * while the derived controllers supply the orientation mask that decides whether a size change is
 * handled as a rotation. An accepted rotation has a start half, run at once, and a completion
 * half, run when the transition ends. Appearance and layout calls become notifications.
 */
#include "Classes/UI/VezozViewControllerBase.h"

#include "Classes/ShellEngineCalls.h"
#include "Classes/UI/KeyboardDelegate.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/VezozAppController.h"
#include "Platform/AppShell/BundleInfo.h"
#include "PlatformDependent/iPhonePlayer/ScreenBridge.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
    // Posts even when there is no app controller; observers then get a null object.
    void PostControllerNotification(const char* name)
    {
        const VezozAppController* controller = GetShellState().appController;
        appshell::NotificationCenter::Default().Post(name, controller != nullptr ? controller->rootViewController() : nullptr);
    }
}

VezozViewControllerBase::VezozViewControllerBase()
{
    modalPresentationStyle = 0;
}

bool VezozViewControllerBase::PrefersStatusBarHidden()
{
    // Evaluated on the first call and kept for the life of the process. A bundle without the key
    // hides the bar; it shows only when the key is present and false.
    static const bool s_Hidden = [] {
        const appshell::BundleInfo& info = appshell::GetBundleInfo();
        return !info.hasStatusBarHidden || info.statusBarHidden;
    }();
    return s_Hidden;
}

int VezozViewControllerBase::PreferredStatusBarStyle()
{
    static const int s_Style = appshell::GetBundleInfo().statusBarStyle == "UIStatusBarStyleLightContent" ? 1 : 0;
    return s_Style;
}

uint32_t VezozViewControllerBase::PreferredScreenEdgesDeferringSystemGestures()
{
    // The bits follow UIRectEdge, so deferring at the top and bottom gives 1 | 4 = 5.
    uint32_t edges = 0;
    if (IosPlayerDeferSystemGesturesTop())
        edges |= 1;
    if (IosPlayerDeferSystemGesturesLeft())
        edges |= 2;
    if (IosPlayerDeferSystemGesturesBottom())
        edges |= 4;
    if (IosPlayerDeferSystemGesturesRight())
        edges |= 8;
    return edges;
}

bool VezozViewControllerBase::PrefersHomeIndicatorAutoHidden()
{
    return IosPlayerHideHomeButton();
}

void VezozViewControllerBase::ViewWillTransitionToSize(appshell::Size size, appshell::TransitionCoordinator* coordinator)
{
    const int from = ControllerOrientationClamped(*this);
    const appshell::AffineTransform t = coordinator != nullptr ? coordinator->GetTargetTransform() : appshell::AffineTransform::Zero();
    const int to = OrientationAfterTransform(from, t);
    // The mask comes from the derived class. A controller locked to orientation 3 reports 8, so a
    // turn to orientation 1, bit 2, skips the whole block and only the base class hears of the new
    // size.
    if (SupportedInterfaceOrientations() & (1u << to))
    {
        // The system's rotation animates only when the game asks for it; an
        // open keyboard survives the rotation.
        appshell::View::SetAnimationsEnabled(IosPlayerUseOSAutorotation());
        KeyboardDelegate::StartReorientation();
        VezozAppController* app = GetShellState().appController;
        if (app != nullptr)
            app->interfaceWillChangeOrientationTo(to);
        // Captures this, so the controller must stay alive until the transition ends. The app
        // controller is looked up again instead of being captured, because it may have changed by
        // then. Every step undoes or completes one from the start half, so the two halves must
        // stay paired.
        auto completion = [this, from] {
            if (GetView() != nullptr)
                GetView()->SetNeedsLayout();
            if (VezozAppController* a = GetShellState().appController)
                a->interfaceDidChangeOrientationFrom(from);
            KeyboardDelegate::FinishReorientation();
            appshell::View::SetAnimationsEnabled(true);
        };
        // Without a coordinator there is nothing to wait for; running the completion at once still
        // ends the keyboard's reorientation and turns animations back on.
        if (coordinator != nullptr)
            coordinator->AnimateAlongside(nullptr, completion);
        else
            completion();
    }
    appshell::ViewController::ViewWillTransitionToSize(size, coordinator);
}

void VezozViewControllerBase::ViewWillLayoutSubviews() { PostControllerNotification("kVezozViewWillLayoutSubviews"); }
void VezozViewControllerBase::ViewDidLayoutSubviews() { PostControllerNotification("kVezozViewDidLayoutSubviews"); }
void VezozViewControllerBase::ViewWillDisappear(bool) { PostControllerNotification("kVezozViewWillDisappear"); }
void VezozViewControllerBase::ViewDidDisappear(bool) { PostControllerNotification("kVezozViewDidDisappear"); }
void VezozViewControllerBase::ViewWillAppear(bool) { PostControllerNotification("kVezozViewWillAppear"); }
void VezozViewControllerBase::ViewDidAppear(bool) { PostControllerNotification("kVezozViewDidAppear"); }

uint32_t VezozDefaultViewController::SupportedInterfaceOrientations()
{
    if (!IosPlayerIsAutorotating())
        ErrorString("VezozDefaultViewController should be used only if vezoz is set to autorotate");
    // Bit numbers are the orientation values themselves, so bit 0 stays clear. With orientations 1
    // and 3 enabled the mask is 2 | 8 = 10.
    uint32_t mask = 0;
    for (int o = 1; o <= 4; ++o)
        if (IosPlayerIsOrientationEnabled(o))
            mask |= 1u << o;
    return mask;
}

void VezozOrientationLockedViewController::ViewWillAppear(bool animated)
{
    // Applied before the base class posts its notification, so observers of the appearance find
    // the orientation already updated.
    if (VezozAppController* app = GetShellState().appController)
        app->updateAppOrientation(m_Orientation);
    VezozViewControllerBase::ViewWillAppear(animated);
}
