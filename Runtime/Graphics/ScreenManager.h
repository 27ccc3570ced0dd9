#pragma once

// The engine's one owner of screen state: size and orientation, requests to
// change resolution and orientation, the orientations autorotation may use,
// the safe area, the density, the sleep timeout and the cursor. This base
// class holds the platform-neutral rules; each platform derives its class
// and answers the queries that need the device. Main thread only.

#include <cstdint>

#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/DynamicArray.h"

struct Resolution
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
};

enum ScreenOrientation : int32_t
{
    kOrientationUnknown = 0,
    kPortrait = 1,
    kPortraitUpsideDown = 2,
    kLandscapeLeft = 3,
    kLandscapeRight = 4,
    kAutoRotation = 5,
};

// Reasons that force the cursor lock off.
enum CursorLockSuppression : int32_t
{
    kCursorLockSuppressedPaused = 1,
    kCursorLockSuppressedLostFocus = 4,
};

class ScreenManager
{
public:
    ScreenManager();
    virtual ~ScreenManager();

    virtual void RequestResolution(int width, int height, int fullscreenMode, int refreshRate);
    // End of frame: applies a pending request (missing values from the
    // current state) and clears it. False when nothing was pending.
    virtual bool UpdateResolution();
    virtual bool CanChangeResolution() const { return true; }
    virtual bool SetResolutionImmediate(int width, int height, int fullscreenMode, int refreshRate);
    virtual void PrepareDisplayForRendering(int displayIndex);
    virtual void GetResolutions(dynamic_array<Resolution>& resolutions) const;
    virtual Resolution GetNativeResolution() const { return GetCurrentResolution(); }
    virtual Resolution GetCurrentResolution() const;
    virtual bool GetShowCursor() const { return true; }
    virtual void SetShowCursor(bool show);
    virtual void ReservedHook1() {}
    virtual bool IsCursorLockHeldByPlatform() const { return false; }
    virtual bool ReservedQuery1() const { return true; }
    virtual void ReservedHook2() {}
    virtual int GetSleepTimeout() const { return -1; }
    virtual void SetSleepTimeout(int timeout);
    virtual bool GetCursorInsideWindow() const { return m_CursorInsideWindow; }
    virtual void SetCursorInsideWindow(bool inside);
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual Rectf GetSafeArea() const;
    virtual void GetCutouts(dynamic_array<Rectf>& cutouts) const;
    // Requests the current values again (quality settings that change the
    // rendering surface need it).
    virtual void ReapplyResolution();
    virtual float GetDPI() const { return 0.0f; }
    virtual bool IsFullscreen() const;
    virtual int GetFullscreenMode() const { return m_FullscreenMode; }
    virtual bool NeedsSecondRenderPass() const { return false; }
    virtual bool ReservedQuery2() const { return false; }
    virtual int RequestOrientation(int orientation);
    virtual int GetScreenOrientation() const { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(int orientation);
    virtual void SetIsOrientationEnabled(int orientationBits, bool enabled);
    virtual void ApplyCursorLockMode(int mode);

    void SetCursorLockMode(int mode);
    int GetCursorLockMode() const { return m_CursorLockMode; }
    int GetAppliedCursorLockMode() const { return m_AppliedCursorLockMode; }
    // clear: removes the bits, else adds them; then refreshes the lock.
    void SetCursorLockSuppressed(bool clear, int bits);
    int GetCursorLockSuppressed() const { return m_CursorLockSuppressed; }
    bool GetCursorVisible() const { return m_CursorVisible; }
    void SetCursorVisible(bool visible) { m_CursorVisible = visible; }
    // Once per frame with the pointer position (origin bottom-left).
    void ProcessMouseInWindow(float x, float y);
    // The main display's rectangle for index 0; (0, 0, 0, 0) for displays
    // this build does not know.
    Rectf GetDisplayRect(int displayIndex) const;
    // Player settings: the four autorotation switches and the default orientation.
    void ApplyAutorotationSettings(bool portrait, bool portraitUpsideDown, bool landscapeRight, bool landscapeLeft);
    void RequestDefaultOrientation(int defaultScreenOrientation);

    int GetEnabledOrientations() const { return m_EnabledOrientations; }
    int GetRequestedOrientationValue() const { return m_RequestedOrientation; }
    void GetRequestedResolution(int& width, int& height, int& fullscreenMode, int& refreshRate) const;
    void SetFullscreenModeValue(int mode) { m_FullscreenMode = mode; }

protected:
    void RefreshCursorLock();

    int32_t m_RequestedWidth;
    int32_t m_RequestedHeight;
    int32_t m_RequestedFullscreenMode;
    int32_t m_RequestedRefreshRate;
    int32_t m_CursorLockMode;
    int32_t m_AppliedCursorLockMode;
    int32_t m_CursorLockSuppressed;
    bool m_CursorVisible;
    bool m_CursorInsideWindow;
    int32_t m_FullscreenMode;
    int32_t m_EnabledOrientations;
    int32_t m_ScreenOrientation;
    int32_t m_RequestedOrientation;
};

// The singleton: set by the platform's CreateScreenManager (which allocates
// the platform class) and cleared by ReleaseScreenManager; null before
// start-up and after shut-down.
ScreenManager& GetScreenManager();
ScreenManager* GetScreenManagerPtr();
void SetScreenManager(ScreenManager* manager);
void CreateScreenManager();
void ReleaseScreenManager();
