/*
 * Keeps the screen record that the shell and the engine share: the shell writes surface size,
 * orientation and safe area, while scripts and settings write the requested size and orientation.
 * A requested size becomes the screen size at the shell's next SetScreenSize with a known
 * orientation, turned first to match that orientation. An orientation request stays pending until
 * ClearOrientationRequest, and until then it takes precedence over the current orientation. The
 * record is a function-local static, so the shell can report before the manager is created.
 */
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"

#include "PlatformDependent/iPhonePlayer/IosPlatformServices.h"

#include <cmath>
#include <cstdio>

#include "PlatformDependent/iPhonePlayer/ShellServices.h"
#include "PlatformDependent/iPhonePlayer/SystemQueries.h"
#include "Runtime/Camera/RenderManager.h"

IosScreenState& GetIosScreenState()
{
    static IosScreenState s_State;
    return s_State;
}

IosScreenPlayerSettings& GetIosScreenPlayerSettings()
{
    static IosScreenPlayerSettings s_Settings;
    return s_Settings;
}

void IosPlayerCreateScreenManager()
{
    // An existing manager is kept, so a repeated call does nothing.
    if (GetScreenManagerPtr() == nullptr)
        SetScreenManager(new ScreenManagerIPhone());
}

// Swaps the requested width and height when their shape contradicts the orientation: 1280x720
// becomes 720x1280 in portrait. Square sizes, and orientations that are neither portrait nor
// landscape, change nothing.
void ScreenManagerIPhone::FitRequestedSizeToOrientation(int orientation)
{
    IosScreenState& s = GetIosScreenState();
    // A dimension below 1, such as the initial -1, means no full size was requested, so there is
    // nothing to turn.
    if (s.requestedWidth < 1 || s.requestedHeight < 1)
        return;
    const bool portrait = orientation == kPortrait || orientation == kPortraitUpsideDown;
    const bool landscape = orientation == kLandscapeLeft || orientation == kLandscapeRight;
    if ((portrait && s.requestedHeight < s.requestedWidth) || (landscape && s.requestedWidth < s.requestedHeight))
    {
        const int32_t width = s.requestedWidth;
        s.requestedWidth = s.requestedHeight;
        s.requestedHeight = width;
    }
}

void ScreenManagerIPhone::RequestResolution(int width, int height, int fullscreenMode, int refreshRate)
{
    ScreenManager::RequestResolution(width, height, fullscreenMode, refreshRate);
    IosScreenState& s = GetIosScreenState();
    // Only the request is recorded; GetWidth and GetHeight keep the old size until the shell
    // reports its surface or sets a rendering size.
    s.requestedWidth = width;
    s.requestedHeight = height;
    // A pending orientation wins, because the size has to suit the orientation the interface is
    // about to take.
    FitRequestedSizeToOrientation(s.orientationRequestPending ? s.requestedOrientation : s.currentOrientation);
}

// The surface size the shell last reported, whatever resolution was requested; 0x0 before the
// first report.
Resolution ScreenManagerIPhone::GetNativeResolution() const
{
    const IosScreenState& s = GetIosScreenState();
    Resolution r;
    r.width = (int32_t)s.systemWidth;
    r.height = (int32_t)s.systemHeight;
    r.refreshRate = IosShellMaxFramesPerSecond();
    return r;
}

Resolution ScreenManagerIPhone::GetCurrentResolution() const
{
    const IosScreenState& s = GetIosScreenState();
    Resolution r;
    r.width = s.screenWidth;
    r.height = s.screenHeight;
    r.refreshRate = IosShellMaxFramesPerSecond();
    return r;
}

int ScreenManagerIPhone::GetSleepTimeout() const
{
    // Only the timer's on or off state is available here, so 15 stands for every timeout other
    // than -1.
    return IosPlayerIsIdleTimerEnabled() ? 15 : -1;
}

void ScreenManagerIPhone::SetSleepTimeout(int timeout)
{
    // -1 means never sleep and turns the idle timer off. Any other value turns it on, and its
    // length is not passed on.
    IosPlayerSetIdleTimerEnabled(timeout != -1);
}

int ScreenManagerIPhone::GetWidth() const
{
    return GetIosScreenState().screenWidth;
}

int ScreenManagerIPhone::GetHeight() const
{
    return GetIosScreenState().screenHeight;
}

Rectf ScreenManagerIPhone::GetSafeArea() const
{
    const IosScreenState& s = GetIosScreenState();
    // Without a reported surface the divisions below would be by zero.
    if (s.systemWidth == 0 || s.systemHeight == 0)
        return Rectf(0.0f, 0.0f, (float)GetWidth(), (float)GetHeight());
    // With a 1000x2000 surface and a 500x1000 screen both factors are 0.5, so a safe area starting
    // at y 100 starts at 50. Each of the four values is rounded on its own.
    const float sx = (float)GetWidth() / (float)s.systemWidth;
    const float sy = (float)GetHeight() / (float)s.systemHeight;
    return Rectf(std::round(sx * s.safeAreaX), std::round(sy * s.safeAreaY), std::round(sx * s.safeAreaWidth),
                 std::round(sy * s.safeAreaHeight));
}

float ScreenManagerIPhone::GetDPI() const
{
    return (float)IosShellScreenDpi();
}

// Records a request for the shell to pick up and returns the orientation now in force as the
// request. The base class receives the caller's original value, before any replacement below.
int ScreenManagerIPhone::RequestOrientation(int orientation)
{
    ScreenManager::RequestOrientation(orientation);
    IosScreenState& s = GetIosScreenState();
    int result;
    if (orientation == kAutoRotation)
    {
        s.requestedOrientation = kAutoRotation;
        s.autorotationRequested = true;
        s.orientationRequestPending = true;
        result = kAutoRotation;
    }
    else
    {
        // The replacement comes before the support test, so Portrait must itself be supported to
        // be accepted.
        if (orientation == kPortraitUpsideDown && !IosShellDeviceSupportsUpsideDown())
        {
            std::printf("This device does not support UpsideDown orientation, so we use Portrait instead.\n");
            orientation = kPortrait;
        }
        // The bit test is kept to the orientations a bit set can hold.
        if (orientation >= 0 && orientation < 31 && (IosShellSupportedOrientations() & (1 << orientation)) != 0)
        {
            s.requestedOrientation = orientation;
            s.autorotationRequested = false;
            s.orientationRequestPending = true;
            result = orientation;
        }
        else
            result = GetRequestedOrientation();
    }
    FitRequestedSizeToOrientation(result);
    return result;
}

int ScreenManagerIPhone::GetScreenOrientation() const
{
    return GetIosScreenState().currentOrientation;
}

// The current orientation is written only by SetScreenSize from the shell's report, so this
// override just prints a warning.
void ScreenManagerIPhone::SetScreenOrientation(int)
{
    std::printf("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

void ScreenManagerIPhone::SetIsOrientationEnabled(int orientationBits, bool enabled)
{
    ScreenManager::SetIsOrientationEnabled(orientationBits, enabled);
    // Raised on every call, even if the set ends up the same, and kept until
    // ClearOrientationRequest.
    GetIosScreenState().enabledOrientationsChanged = true;
}

// Takes the shell's surface measurement and returns the orientation actually recorded, which can
// differ from the one passed in.
int ScreenManagerIPhone::SetScreenSize(uint32_t w, uint32_t h, int orientation)
{
    IosScreenState& s = GetIosScreenState();
    s.systemWidth = w;
    s.systemHeight = h;
    s.currentOrientation = orientation;
    // An unknown orientation is recorded with the surface size, but the requested size and the
    // screen size stay as they were.
    if (orientation == kOrientationUnknown)
        return 0;
    // A landscape-shaped surface is never reported as portrait, and back.
    if (h < w && orientation == kPortrait)
        s.currentOrientation = kLandscapeLeft;
    if (h < w && orientation == kPortraitUpsideDown)
        s.currentOrientation = kLandscapeRight;
    if (w < h && orientation == kLandscapeLeft)
        s.currentOrientation = kPortraitUpsideDown;
    if (w < h && orientation == kLandscapeRight)
        s.currentOrientation = kPortrait;
    // Must follow the correction above, so that the requested size is turned to the orientation
    // recorded, and precede the lines that copy it to the screen size.
    FitRequestedSizeToOrientation(s.currentOrientation);
    // Each dimension without a request falls back to the surface's own.
    s.screenWidth = s.requestedWidth > 0 ? s.requestedWidth : (int32_t)w;
    s.screenHeight = s.requestedHeight > 0 ? s.requestedHeight : (int32_t)h;
    return s.currentOrientation;
}

void ScreenManagerIPhone::SetSafeArea(float x, float y, float width, float height)
{
    IosScreenState& s = GetIosScreenState();
    s.safeAreaX = x;
    s.safeAreaY = y;
    s.safeAreaWidth = width;
    s.safeAreaHeight = height;
}

void ScreenManagerIPhone::SetRenderingSize(int width, int height)
{
    IosScreenState& s = GetIosScreenState();
    s.screenWidth = width;
    s.screenHeight = height;
    // Comes after the new size is stored, since the cameras take their aspect from the screen
    // size.
    RefreshScreenFollowingCameras();
}

void ScreenManagerIPhone::RefreshScreenFollowingCameras()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->ResetImplicitAspects();
}

// The size the shell should build its surface with: the request where there is one, per dimension,
// and otherwise the current screen size.
void ScreenManagerIPhone::GetRequestedRenderingSize(int& width, int& height)
{
    const IosScreenState& s = GetIosScreenState();
    width = s.requestedWidth > 0 ? s.requestedWidth : s.screenWidth;
    height = s.requestedHeight > 0 ? s.requestedHeight : s.screenHeight;
}

void ScreenManagerIPhone::GetSystemSize(int& width, int& height)
{
    const IosScreenState& s = GetIosScreenState();
    width = (int)s.systemWidth;
    height = (int)s.systemHeight;
}

int ScreenManagerIPhone::GetRequestedOrientation()
{
    const IosScreenState& s = GetIosScreenState();
    return s.orientationRequestPending ? s.requestedOrientation : s.currentOrientation;
}

bool ScreenManagerIPhone::IsOrientationRequestPending() { return GetIosScreenState().orientationRequestPending; }
bool ScreenManagerIPhone::IsAutorotationRequested() { return GetIosScreenState().autorotationRequested; }
bool ScreenManagerIPhone::HaveEnabledOrientationsChanged() { return GetIosScreenState().enabledOrientationsChanged; }

// autorotationRequested is left as it is; only a later accepted RequestOrientation changes it.
void ScreenManagerIPhone::ClearOrientationRequest()
{
    IosScreenState& s = GetIosScreenState();
    s.enabledOrientationsChanged = false;
    s.orientationRequestPending = false;
    s.requestedOrientation = 0;
}

bool ScreenManagerIPhone::IsOrientationEnabled(int orientation)
{
    ScreenManager* manager = GetScreenManagerPtr();
    // Orientations 1 to 4 map to bits 0 to 3, so orientation 3 tests the value 4. The range check
    // also keeps the shift count from going negative.
    if (manager == nullptr || orientation < 1 || orientation > 4)
        return false;
    return (manager->GetEnabledOrientations() & (1 << (orientation - 1))) != 0;
}

bool ScreenManagerIPhone::GetHideHomeButton()
{
    return GetIosScreenPlayerSettings().hideHomeButton;
}

int ScreenManagerIPhone::GetDeferSystemGesturesMode()
{
    return GetIosScreenPlayerSettings().deferSystemGesturesMode;
}

void ScreenManagerIPhone::ApplyStartupOrientation()
{
    const IosScreenPlayerSettings& settings = GetIosScreenPlayerSettings();
    // Landscape right is passed before landscape left. All four are bools, so the compiler would
    // not notice a swapped pair.
    ApplyAutorotationSettings(settings.allowedAutorotateToPortrait, settings.allowedAutorotateToPortraitUpsideDown,
                              settings.allowedAutorotateToLandscapeRight, settings.allowedAutorotateToLandscapeLeft);
    // The 4 is the setting's own code for autorotation and is translated here; in
    // IsOrientationEnabled 4 is an ordinary orientation.
    if (settings.defaultScreenOrientation == 4)
        RequestOrientation(kAutoRotation);
    else
        RequestDefaultOrientation(settings.defaultScreenOrientation);
}
