#pragma once

// The screen manager of this platform. The shell measures the rendering
// surface, reports the interface orientation and the safe area and rotates
// the interface; the engine records what the shell reports and what scripts
// and settings request, in one screen record per process that the shell's
// reports write whether or not the screen manager exists yet.

#include <cstdint>

#include "Runtime/Graphics/ScreenManager.h"

struct IosScreenState
{
    uint32_t systemWidth = 0;
    uint32_t systemHeight = 0;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    float safeAreaX = 0.0f;
    float safeAreaY = 0.0f;
    float safeAreaWidth = 0.0f;
    float safeAreaHeight = 0.0f;
    int32_t currentOrientation = 0;
    int32_t requestedWidth = -1;
    int32_t requestedHeight = -1;
    int32_t requestedOrientation = 0;
    bool orientationRequestPending = false;
    bool autorotationRequested = false;
    bool enabledOrientationsChanged = false;
};

IosScreenState& GetIosScreenState();

// The player settings the screen code reads, filled when the player
// settings load (defaults until then).
struct IosScreenPlayerSettings
{
    int32_t defaultScreenOrientation = 4;
    bool allowedAutorotateToPortrait = true;
    bool allowedAutorotateToPortraitUpsideDown = true;
    bool allowedAutorotateToLandscapeRight = true;
    bool allowedAutorotateToLandscapeLeft = true;
    bool useOSAutorotation = true;
    bool hideHomeButton = false;
    int32_t deferSystemGesturesMode = 0;
    int32_t resolutionScalingMode = 0;
    int32_t targetPixelDensity = 0;
    // The current quality level's "resolutionScalingFixedDPIFactor".
    float resolutionScalingFixedDPIFactor = 1.0f;
};

IosScreenPlayerSettings& GetIosScreenPlayerSettings();

class ScreenManagerIPhone : public ScreenManager
{
public:
    ScreenManagerIPhone() = default;
    ~ScreenManagerIPhone() override = default;

    void RequestResolution(int width, int height, int fullscreenMode, int refreshRate) override;
    // The new size takes effect when the shell re-creates its surface.
    bool SetResolutionImmediate(int, int, int, int) override { return true; }
    Resolution GetNativeResolution() const override;
    Resolution GetCurrentResolution() const override;
    int GetSleepTimeout() const override;
    void SetSleepTimeout(int timeout) override;
    int GetWidth() const override;
    int GetHeight() const override;
    // The shell's safe area rescaled from surface pixels to the screen size;
    // the whole screen while the shell has reported no surface.
    Rectf GetSafeArea() const override;
    float GetDPI() const override;
    int RequestOrientation(int orientation) override;
    int GetScreenOrientation() const override;
    void SetScreenOrientation(int orientation) override;
    void SetIsOrientationEnabled(int orientationBits, bool enabled) override;

    // The shell's side (each behind one bridge function).
    static int SetScreenSize(uint32_t width, uint32_t height, int orientation);
    static void SetSafeArea(float x, float y, float width, float height);
    static void SetRenderingSize(int width, int height);
    // The cameras whose aspect follows the screen size take it again (when
    // the render manager exists).
    static void RefreshScreenFollowingCameras();
    static void GetRequestedRenderingSize(int& width, int& height);
    static void GetSystemSize(int& width, int& height);
    static int GetRequestedOrientation();
    static bool IsOrientationRequestPending();
    static bool IsAutorotationRequested();
    static bool HaveEnabledOrientationsChanged();
    static void ClearOrientationRequest();
    static bool IsOrientationEnabled(int orientation);
    static bool GetHideHomeButton();
    static int GetDeferSystemGesturesMode();

    // Start-up after the engine is up without graphics: autorotation
    // switches, then the default orientation (4 means autorotation).
    void ApplyStartupOrientation();

private:
    static void FitRequestedSizeToOrientation(int orientation);
};
