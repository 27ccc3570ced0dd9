/*
 * Forwards the shell's calls to the static methods of ScreenManagerIPhone and to the player
 * settings, so nearly all of them work before a screen manager exists. The exceptions are the
 * enabled-orientation test, which answers false without one, and the target scale, which answers
 * -1. That scale is also the one value calculated here.
 */
#include "PlatformDependent/iPhonePlayer/ScreenBridge.h"

#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"

int IosPlayerSetScreenSize(uint32_t width, uint32_t height, int orientation)
{
    return ScreenManagerIPhone::SetScreenSize(width, height, orientation);
}

void IosPlayerSetSafeArea(float x, float y, float width, float height)
{
    ScreenManagerIPhone::SetSafeArea(x, y, width, height);
}

void IosPlayerGetRequestedRenderingSize(int* width, int* height)
{
    // The manager fills references, so locals take both values and the caller may pass null for a
    // dimension it doesn't want.
    int w, h;
    ScreenManagerIPhone::GetRequestedRenderingSize(w, h);
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
}

void IosPlayerGetSystemSize(int* width, int* height)
{
    int w, h;
    ScreenManagerIPhone::GetSystemSize(w, h);
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
}

int IosPlayerGetRequestedOrientation() { return ScreenManagerIPhone::GetRequestedOrientation(); }
bool IosPlayerIsOrientationEnabled(int orientation) { return ScreenManagerIPhone::IsOrientationEnabled(orientation); }
bool IosPlayerOrientationRequestPending() { return ScreenManagerIPhone::IsOrientationRequestPending(); }
bool IosPlayerIsAutorotationRequested() { return ScreenManagerIPhone::IsAutorotationRequested(); }
bool IosPlayerHaveEnabledOrientationsChanged() { return ScreenManagerIPhone::HaveEnabledOrientationsChanged(); }
// Drops the pending request and the enabled-orientations-changed flag together, so read both
// before calling this.
void IosPlayerClearOrientationRequest() { ScreenManagerIPhone::ClearOrientationRequest(); }

// With density 300, factor 1 and a 450 dpi screen of native scale 3, the result is 300 / 450 * 3 =
// 2. A 300 dpi screen gives -1.
float IosPlayerGetTargetScale(float nativeScale)
{
    const IosScreenPlayerSettings& settings = GetIosScreenPlayerSettings();
    if (settings.resolutionScalingMode != 1 || settings.targetPixelDensity <= 0)
        return -1.0f;
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return -1.0f;
    const float screenDpi = screen->GetDPI();
    const float wantedDpi = (float)settings.targetPixelDensity * settings.resolutionScalingFixedDPIFactor;
    // Never a scale above native.
    if (screenDpi > wantedDpi)
        return wantedDpi / screenDpi * nativeScale;
    return -1.0f;
}

bool IosPlayerUseOSAutorotation() { return GetIosScreenPlayerSettings().useOSAutorotation; }
// The mode is a bit set with one bit per screen edge, so 5 defers the gestures at the top and the
// bottom.
bool IosPlayerDeferSystemGesturesTop() { return (ScreenManagerIPhone::GetDeferSystemGesturesMode() & 1) != 0; }
bool IosPlayerDeferSystemGesturesLeft() { return (ScreenManagerIPhone::GetDeferSystemGesturesMode() & 2) != 0; }
bool IosPlayerDeferSystemGesturesBottom() { return (ScreenManagerIPhone::GetDeferSystemGesturesMode() & 4) != 0; }
bool IosPlayerDeferSystemGesturesRight() { return (ScreenManagerIPhone::GetDeferSystemGesturesMode() & 8) != 0; }
bool IosPlayerHideHomeButton() { return ScreenManagerIPhone::GetHideHomeButton(); }
