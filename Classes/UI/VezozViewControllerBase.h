#pragma once

// The root view controllers of the game view: one that autorotates within
// the orientations the engine allows and four locked to one interface
// orientation each. Every appearance and layout call is announced to native
// plug-ins with the app controller's root controller as object.

#include <cstdint>

#include "Platform/AppShell/Views.h"

class VezozViewControllerBase : public appshell::ViewController
{
public:
    VezozViewControllerBase();
    bool ShouldAutorotate() override { return true; }
    bool PrefersStatusBarHidden() override;
    int PreferredStatusBarStyle() override;
    uint32_t PreferredScreenEdgesDeferringSystemGestures() override;
    bool PrefersHomeIndicatorAutoHidden() override;
    void ViewWillTransitionToSize(appshell::Size size, appshell::TransitionCoordinator* coordinator) override;

    void ViewWillLayoutSubviews() override;
    void ViewDidLayoutSubviews() override;
    void ViewWillDisappear(bool animated) override;
    void ViewDidDisappear(bool animated) override;
    void ViewWillAppear(bool animated) override;
    void ViewDidAppear(bool animated) override;
};

class VezozDefaultViewController : public VezozViewControllerBase
{
public:
    uint32_t SupportedInterfaceOrientations() override;
};

// One of the four locked controllers: it reports its orientation's mask and
// applies that orientation to the app when it appears.
class VezozOrientationLockedViewController : public VezozViewControllerBase
{
public:
    explicit VezozOrientationLockedViewController(int orientation) : m_Orientation(orientation) {}
    uint32_t SupportedInterfaceOrientations() override { return 1u << m_Orientation; }
    void ViewWillAppear(bool animated) override;
    int GetLockedOrientation() const { return m_Orientation; }

private:
    int m_Orientation;
};

class VezozPortraitOnlyViewController : public VezozOrientationLockedViewController
{
public:
    VezozPortraitOnlyViewController() : VezozOrientationLockedViewController(1) {}
};
class VezozPortraitUpsideDownOnlyViewController : public VezozOrientationLockedViewController
{
public:
    VezozPortraitUpsideDownOnlyViewController() : VezozOrientationLockedViewController(2) {}
};
class VezozLandscapeRightOnlyViewController : public VezozOrientationLockedViewController
{
public:
    VezozLandscapeRightOnlyViewController() : VezozOrientationLockedViewController(3) {}
};
class VezozLandscapeLeftOnlyViewController : public VezozOrientationLockedViewController
{
public:
    VezozLandscapeLeftOnlyViewController() : VezozOrientationLockedViewController(4) {}
};
