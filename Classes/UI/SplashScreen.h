#pragma once

// The launch screen shown again between launching and the first game
// frame: the launch storyboard, the launch-screen nib or the best-matching
// launch image of the bundle, rotated into place, with an optional activity
// indicator on top.

#include <memory>
#include <string>
#include <vector>

#include "Classes/UI/VezozViewControllerBase.h"
#include "Platform/AppShell/Views.h"

// The landscape names follow the device's rotation: landscapeLeft is the
// interface's landscape right (mask 8), landscapeRight its landscape left (16).
struct OrientationMask
{
    bool portrait = false;
    bool portraitUpsideDown = false;
    bool landscapeLeft = false;
    bool landscapeRight = false;
};

std::vector<std::string> LaunchImageCandidates(int idiom, const OrientationMask& mask, appshell::Size screenSize,
                                               int orientation, double scale);

// The bundle's image of a name ("<bundle>/<name>.png"): null when absent, and
// when damaged, with the error logged. Images found are kept by name.
std::shared_ptr<const appshell::Image> LoadBundleImageNamed(const std::string& name);
void ClearBundleImageCache();

class SplashScreen : public appshell::ImageView
{
public:
    explicit SplashScreen(appshell::Rect frame);
    ~SplashScreen() override;
    static SplashScreen* Instance();
    void updateOrientation(int orientation, const OrientationMask* mask);
    void LayoutSubviews() override;
    void FreeSubviews();
    appshell::ImageView* imageView() const { return m_ImageView.get(); }
    appshell::View* xibView() const { return m_XibView.get(); }

private:
    std::unique_ptr<appshell::ImageView> m_ImageView;
    std::unique_ptr<appshell::View> m_XibView;
};

class SplashScreenController : public VezozViewControllerBase
{
public:
    SplashScreenController() = default;
    static appshell::ViewController* Instance();
    void create(appshell::Window& window);
    bool ShouldAutorotate() override { return true; }
    uint32_t SupportedInterfaceOrientations() override;
    void ViewWillTransitionToSize(appshell::Size size, appshell::TransitionCoordinator* coordinator) override;
    const OrientationMask& supportedOrientations() const { return _supportedOrientations; }

private:
    OrientationMask _supportedOrientations;
};

class ActivityIndicator : public appshell::ActivityIndicatorView
{
public:
    using appshell::ActivityIndicatorView::ActivityIndicatorView;
    void show(appshell::View* parent);
    void LayoutSubviews() override;

private:
    appshell::View* _parent = nullptr;
};

// The process-wide state of the splash (tests read it).
struct SplashState
{
    bool splashFollowsRotation = false;
    bool usesLaunchScreenNib = false;
    int fixedSplashOrientation = 1;
};
const SplashState& GetSplashState();
ActivityIndicator* IosShellLoadingIndicator();

void IosShellShowSplash(appshell::Window& window);
void IosShellHideSplash();
void IosShellShowLoadingIndicator(appshell::View* view, int style);
void IosShellHideLoadingIndicator();
