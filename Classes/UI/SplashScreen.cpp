/*
 * Shows a launch picture in the window until the game view takes over, and an activity indicator
 * that can sit on it. IosShellShowSplash either installs a bare controller, when the bundle has
 * the launch storyboard, or lets SplashScreenController::create build a splash view, choose how it
 * rotates and fill it with a nib view or a launch image. File-level pointers own the splash, its
 * controller and the indicator, while the window and the view tree are handed raw pointers. For
 * that reason hiding detaches each object before destroying it, and the indicator has to go before
 * the splash it sits on.
 */
#include "Classes/UI/SplashScreen.h"

#include <map>

#include "Classes/UI/OrientationSupport.h"
#include "Classes/VezozAppController.h"
#include "Platform/AppShell/BundleInfo.h"
#include "Platform/AppShell/PngImage.h"
#include "PlatformDependent/iPhonePlayer/ApplicationInfo.h"
#include "PlatformDependent/iPhonePlayer/ScreenBridge.h"
#include "PlatformDependent/iPhonePlayer/ShellServices.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
    std::unique_ptr<SplashScreen> s_Splash;
    std::unique_ptr<appshell::ViewController> s_SplashController;
    // The window the splash was shown in: a storyboard's controller has no
    // view to find it through, and the window must not keep it as its root.
    appshell::Window* s_SplashWindow = nullptr;
    std::unique_ptr<ActivityIndicator> s_Indicator;
    // Written by SplashScreenController::create and read on later rotations, so the choice between
    // a following and a fixed splash is made once per splash.
    SplashState s_State;
    // A null entry marks an image that was found but could not be decoded, which keeps it from
    // being read and logged again at each rotation.
    std::map<std::string, std::shared_ptr<const appshell::Image>> s_Images;

    // A dot counts only after the last slash: "Launch.storyboard" becomes "Launch", while
    // "a.b/Launch" stays whole.
    std::string WithoutExtension(const std::string& name)
    {
        const size_t slash = name.find_last_of('/');
        const size_t dot = name.find_last_of('.');
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
            return name;
        return name.substr(0, dot);
    }

    std::string StoryboardName()
    {
        return WithoutExtension(appshell::GetBundleInfo().launchStoryboardName);
    }

    // Decides between the two kinds of splash; while it is true, no SplashScreen is created by
    // IosShellShowSplash.
    bool HasStoryboard()
    {
        const std::string name = StoryboardName();
        return appshell::HasBundleResource(appshell::GetBundleInfo().storyboards, name);
    }

    bool Contains(const std::vector<std::string>& list, const char* value)
    {
        for (const std::string& s : list)
            if (s == value)
                return true;
        return false;
    }

    // Names may not leave the bundle folder.
    bool IsPlainName(const std::string& name)
    {
        return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
    }

    // Results longer than 127 characters are cut by snprintf. Unused arguments default to empty
    // strings, which formats with fewer placeholders ignore.
    std::string Format(const char* format, const char* a, const char* b = "", const char* c = "")
    {
        char buffer[128];
        std::snprintf(buffer, sizeof(buffer), format, a, b, c);
        return buffer;
    }
}

// Lists image names from the most specific to the plain "LaunchImage"; the caller takes the first
// one that loads. For idiom 0, a 375x667 screen at scale 2 gives "LaunchImage-800-667h@2x",
// "LaunchImage~667h", "LaunchImage@2x", "LaunchImage".
std::vector<std::string> LaunchImageCandidates(int idiom, const OrientationMask& mask, appshell::Size screenSize,
                                               int orientation, double scale)
{
    const bool portraitListed = mask.portrait || mask.portraitUpsideDown;
    const bool landscapeListed = mask.landscapeLeft || mask.landscapeRight;
    // The side follows the current orientation only if the mask lists that side. Orientation 1 in
    // an app that lists just landscape therefore looks for "-Landscape" images.
    const char* side;
    if ((orientation == 1 || orientation == 2) && portraitListed)
        side = "-Portrait";
    else if ((orientation == 3 || orientation == 4) && landscapeListed)
        side = "-Landscape";
    else
        side = portraitListed ? "-Portrait" : "-Landscape";

    std::vector<std::string> names;
    if (idiom == 1)
    {
        // The names for this idiom stop at "@2x", so a higher scale uses the same picture.
        const double capped = scale > 2.0 ? 2.0 : scale;
        names.push_back(Format("LaunchImage%s%s%s~ipad", "-700", side, capped > 1.0 ? "@2x" : ""));
        names.push_back("LaunchImage");
        return names;
    }
    // Either side may match, so the test holds for a screen measured upright or turned.
    const auto is = [&](double points) { return screenSize.width == points || screenSize.height == points; };
    if (is(568))
    {
        names.push_back("LaunchImage-700-568h@2x");
        names.push_back("LaunchImage~568h");
    }
    else if (is(667))
    {
        // Below the native scale of this size the name without a scale suffix is tried first, then
        // the larger picture.
        if (scale < 2.0)
            names.push_back("LaunchImage-800-667h");
        names.push_back("LaunchImage-800-667h@2x");
        names.push_back("LaunchImage~667h");
    }
    else if (is(736))
    {
        if (scale < 3.0)
            names.push_back(Format("LaunchImage-800%s-736h", side));
        names.push_back(Format("LaunchImage-800%s-736h@3x", side));
        names.push_back("LaunchImage~736h");
    }
    else if (is(812))
    {
        if (scale < 3.0)
            names.push_back(Format("LaunchImage-1100%s-2436h", side));
        names.push_back(Format("LaunchImage-1100%s-2436h@3x", side));
    }
    if (scale > 1.0)
        names.push_back("LaunchImage@2x");
    names.push_back("LaunchImage");
    return names;
}

// Names with a slash are refused before the cache or the disk is touched. An absent file is not
// remembered, so it is looked for again on the next call.
std::shared_ptr<const appshell::Image> LoadBundleImageNamed(const std::string& name)
{
    if (!IsPlainName(name))
        return nullptr;
    auto it = s_Images.find(name);
    if (it != s_Images.end())
        return it->second;
    const char* bundle = IosShellGetBundlePath();
    const std::string path = std::string(bundle != nullptr ? bundle : ".") + "/" + name + ".png";
    // Opening the file first separates an absent image, which is normal while candidates are tried
    // and stays silent, from a damaged one, which is logged.
    FILE* probe = std::fopen(path.c_str(), "rb");
    if (probe == nullptr)
        return nullptr;
    std::fclose(probe);
    auto image = std::make_shared<appshell::Image>();
    std::string error;
    if (!appshell::ReadPngImageFile(path, *image, error))
    {
        ErrorString(core::string(("Launch image \"" + name + ".png\" cannot be read: " + error).c_str()));
        s_Images[name] = nullptr;
        return nullptr;
    }
    s_Images[name] = image;
    return image;
}

void ClearBundleImageCache()
{
    s_Images.clear();
}

SplashScreen::SplashScreen(appshell::Rect frame) : appshell::ImageView(frame) {}

SplashScreen::~SplashScreen()
{
    FreeSubviews();
}

SplashScreen* SplashScreen::Instance()
{
    return s_Splash.get();
}

// Gives the player the screen size in pixels, then picks the content for the orientation. The size
// is reported before any of the early returns, so it reaches the player whether or not a picture
// is found.
void SplashScreen::updateOrientation(int orientation, const OrientationMask* mask)
{
    const appshell::Screen& screen = appshell::GetMainScreen();
    const double scale = screen.GetScale();
    const appshell::Size bounds = screen.GetBoundsSize();
    IosPlayerSetScreenSize((uint32_t)(bounds.width * scale), (uint32_t)(bounds.height * scale), orientation);
    if (HasStoryboard())
        return;
    const int idiom = appshell::GetUserInterfaceIdiom();
    const char* nib = idiom == 1 ? "LaunchScreen-iPad" : idiom == 0 ? "LaunchScreen-iPhone" : nullptr;
    // The nib counts only if create has already set usesLaunchScreenNib, so create must settle the
    // state before it calls this method.
    if (nib != nullptr && appshell::HasBundleResource(appshell::GetBundleInfo().nibs, nib) && s_State.usesLaunchScreenNib)
    {
        if (!m_XibView)
        {
            m_XibView = std::make_unique<appshell::View>(GetBounds());
            AddSubview(m_XibView.get());
        }
        return;
    }
    const OrientationMask none;
    const std::vector<std::string> names = LaunchImageCandidates(idiom, mask != nullptr ? *mask : none, bounds, orientation, scale);
    // Both passes of the system read the same bundle file here.
    std::shared_ptr<const appshell::Image> image;
    for (const std::string& name : names)
        if ((image = LoadBundleImageNamed(name)) != nullptr)
            break;
    // With no candidate found, a picture set for an earlier orientation stays in place.
    if (!image)
        return;
    if (!m_ImageView)
    {
        m_ImageView = std::make_unique<appshell::ImageView>(GetBounds());
        AddSubview(m_ImageView.get());
    }
    m_ImageView->SetImage(image);
    SetNeedsLayout();
}

// The nib view wins over the image view if both exist; either one fills the whole splash.
void SplashScreen::LayoutSubviews()
{
    appshell::View* content = m_XibView ? m_XibView.get() : m_ImageView.get();
    if (content != nullptr)
        content->SetFrame(GetBounds());
}

// Takes the children out of the view tree before destroying them, since AddSubview was given raw
// pointers. Both pointers are null afterwards, so the destructor can call this again after
// IosShellHideSplash did.
void SplashScreen::FreeSubviews()
{
    if (m_ImageView)
        m_ImageView->RemoveFromSuperview();
    if (m_XibView)
        m_XibView->RemoveFromSuperview();
    m_ImageView.reset();
    m_XibView.reset();
}

appshell::ViewController* SplashScreenController::Instance()
{
    return s_SplashController.get();
}

// Works in a fixed order: the allowed orientations, the rotation policy, the splash view, its
// place in the window, and last its content and rotation. The final steps read the controller's
// orientation, so they follow its installation as root.
void SplashScreenController::create(appshell::Window& window)
{
    const appshell::BundleInfo& info = appshell::GetBundleInfo();
    const std::vector<std::string>& listed = info.supportedInterfaceOrientations;
    OrientationMask& m = _supportedOrientations;
    m.portrait = Contains(listed, "UIInterfaceOrientationPortrait");
    m.portraitUpsideDown = Contains(listed, "UIInterfaceOrientationPortraitUpsideDown");
    // The names cross over here: a listed "UIInterfaceOrientationLandscapeRight" sets
    // landscapeLeft, which SupportedInterfaceOrientations reports as 8, that is 1 shifted by
    // orientation 3.
    m.landscapeLeft = Contains(listed, "UIInterfaceOrientationLandscapeRight");
    m.landscapeRight = Contains(listed, "UIInterfaceOrientationLandscapeLeft");
    const int idiom = appshell::GetUserInterfaceIdiom();
    if (!IosShellDeviceSupportsUpsideDown())
    {
        m.portraitUpsideDown = false;
        // Removing upside down may leave nothing allowed; portrait then steps in so that the mask
        // is never empty on such a device.
        if (!m.portrait && !m.landscapeLeft && !m.landscapeRight)
        {
            m.portrait = true;
            PrintConsole("This device does not support UpsideDown orientation, so we switched to Portrait.\n");
        }
    }
    const appshell::Screen& screen = appshell::GetMainScreen();
    const appshell::Size bounds = screen.GetBoundsSize();
    // Screens with a 736-point side and idioms other than 0 follow rotation on every system
    // version; the others do so from iOS 11 on.
    s_State.splashFollowsRotation =
        bounds.width == 736 || bounds.height == 736 || idiom != 0 ? true : IosShellIsOS11OrNewer();
    s_State.usesLaunchScreenNib = false;
    const char* storyboard = IosPlayerGetLaunchStoryboardName();
    const std::string name = storyboard != nullptr ? storyboard : "";
    if ((name == "LaunchScreen-iPhone" && idiom == 0) || (name == "LaunchScreen-iPad" && idiom != 0))
    {
        s_State.usesLaunchScreenNib = true;
        // A nib splash of an app without any portrait orientation is fixed at 3, landscape right;
        // otherwise at 1.
        s_State.fixedSplashOrientation = (!m.portrait && !m.portraitUpsideDown) ? 3 : 1;
    }
    else
        s_State.fixedSplashOrientation = 1;

    s_Splash = std::make_unique<SplashScreen>(appshell::Rect{{0, 0}, bounds});
    SplashScreen& splash = *s_Splash;
    splash.contentScaleFactor = screen.GetScale();
    if (s_State.splashFollowsRotation)
    {
        splash.autoresizingMask = 18;
        splash.autoresizesSubviews = true;
    }
    else if (m.portrait || m.portraitUpsideDown)
        m.landscapeLeft = m.landscapeRight = false;
    // Reached with landscapeRight set only when no portrait orientation is allowed. With both
    // landscapes allowed, the right one is dropped and the splash stays at 3; with landscapeRight
    // alone, it is fixed at 4 instead.
    if (!s_State.splashFollowsRotation && s_State.usesLaunchScreenNib && m.landscapeRight)
    {
        if (m.landscapeLeft)
            m.landscapeRight = false;
        else
            s_State.fixedSplashOrientation = 4;
    }
    SetView(&splash);
    window.SetRootViewController(this);
    window.BringSubviewToFront(&splash);
    const int o = ControllerOrientationClamped(*this);
    splash.updateOrientation(o, &_supportedOrientations);
    int target = s_State.splashFollowsRotation ? o : s_State.fixedSplashOrientation;
    // The size-specific image names for 568 and 667 points carry no portrait or landscape part, so
    // the same picture serves each orientation and the view is kept at 1.
    if (s_State.splashFollowsRotation && idiom == 0 && !s_State.usesLaunchScreenNib &&
        (bounds.width == 568 || bounds.height == 568 || bounds.width == 667 || bounds.height == 667))
        target = 1;
    RotateViewToOrientation(*this, splash, target);
}

// Each bit is 1 shifted by the interface orientation: portrait and landscapeLeft together give 2 +
// 8 = 10.
uint32_t SplashScreenController::SupportedInterfaceOrientations()
{
    uint32_t mask = 0;
    if (_supportedOrientations.portrait)
        mask |= 2;
    if (_supportedOrientations.portraitUpsideDown)
        mask |= 4;
    if (_supportedOrientations.landscapeLeft)
        mask |= 8;
    if (_supportedOrientations.landscapeRight)
        mask |= 16;
    return mask;
}

// A following splash gets its content for the new orientation before the transition; a fixed one
// is turned back to its own orientation after it. Without a coordinator the zero transform means
// no turn, and the completion runs at once.
void SplashScreenController::ViewWillTransitionToSize(appshell::Size size, appshell::TransitionCoordinator* coordinator)
{
    const appshell::AffineTransform t = coordinator != nullptr ? coordinator->GetTargetTransform() : appshell::AffineTransform::Zero();
    const int to = OrientationAfterTransform(ControllerOrientationClamped(*this), t);
    if (s_State.splashFollowsRotation && s_Splash)
        s_Splash->updateOrientation(to, &_supportedOrientations);
    // s_Splash is tested again when this runs, because the splash may have been hidden during the
    // transition.
    auto completion = [this] {
        if (!s_State.splashFollowsRotation && s_Splash)
            RotateViewToOrientation(*this, *s_Splash, s_State.fixedSplashOrientation);
    };
    if (coordinator != nullptr)
        coordinator->AnimateAlongside(nullptr, completion);
    else
        completion();
    VezozViewControllerBase::ViewWillTransitionToSize(size, coordinator);
}

// A null parent is accepted: the indicator then animates without being in a view tree. The parent
// is kept as a raw pointer for centering, so it must outlive the indicator or at least its
// layouts.
void ActivityIndicator::show(appshell::View* parent)
{
    _parent = parent;
    if (parent != nullptr)
        parent->AddSubview(this);
    StartAnimating();
    SetNeedsLayout();
}

void ActivityIndicator::LayoutSubviews()
{
    if (_parent != nullptr)
        SetCenter({_parent->GetBounds().size.width * 0.5, _parent->GetBounds().size.height * 0.5});
}

const SplashState& GetSplashState()
{
    return s_State;
}

ActivityIndicator* IosShellLoadingIndicator()
{
    return s_Indicator.get();
}

// Leaves the splash controller as the window's root, in place of the game's own, until
// IosShellHideSplash clears it.
void IosShellShowSplash(appshell::Window& window)
{
    s_SplashWindow = &window;
    if (HasStoryboard())
    {
        // The storyboard's own initial controller; no splash view exists.
        auto controller = std::make_unique<VezozViewControllerBase>();
        s_SplashController = std::move(controller);
        window.SetRootViewController(s_SplashController.get());
    }
    else
    {
        auto controller = std::make_unique<SplashScreenController>();
        SplashScreenController* raw = controller.get();
        // Ownership moves to the file-level pointer before create runs; raw still points at the
        // same object.
        s_SplashController = std::move(controller);
        raw->create(window);
    }
    window.MakeKeyAndVisible();
}

// Undoes IosShellShowSplash in an order that leaves no one pointing at a destroyed object: first
// the view leaves the tree, then the window gives up its root, then the controller goes, and last
// the splash view that the controller refers to.
void IosShellHideSplash()
{
    appshell::Window* window = s_SplashController ? s_SplashController->GetWindow() : nullptr;
    if (window == nullptr)
        window = s_SplashWindow;
    s_SplashWindow = nullptr;
    if (s_Splash)
    {
        s_Splash->RemoveFromSuperview();
        s_Splash->FreeSubviews();
    }
    // A root that someone else has installed meanwhile is left alone.
    if (window != nullptr && window->GetRootViewController() == s_SplashController.get())
        window->SetRootViewController(nullptr);
    s_SplashController.reset();
    s_Splash.reset();
}

// A negative style means no indicator is wanted. While one is showing, a second call changes
// neither its style nor its parent.
void IosShellShowLoadingIndicator(appshell::View* view, int style)
{
    if (style < 0 || s_Indicator)
        return;
    s_Indicator = std::make_unique<ActivityIndicator>(style);
    s_Indicator->contentScaleFactor = appshell::GetMainScreen().GetScale();
    s_Indicator->show(view);
}

void IosShellHideLoadingIndicator()
{
    if (!s_Indicator)
        return;
    s_Indicator->StopAnimating();
    s_Indicator->RemoveFromSuperview();
    s_Indicator.reset();
}
