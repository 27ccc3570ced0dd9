/*
 * Holds the platform-neutral screen and cursor rules, and the global pointer to the one manager.
 * Resolution changes are deferred: a request is stored, then UpdateResolution fills its gaps from
 * the current state and passes it to the virtual SetResolutionImmediate. Cursor locking keeps the
 * wanted mode, the suppression bits and the applied mode apart, and RefreshCursorLock reconciles
 * them. Many virtual methods here do nothing or return neutral values until a platform class
 * overrides them.
 */
#include "Runtime/Graphics/ScreenManager.h"

#include "Runtime/Misc/PlatformServices.h"

namespace
{
    ScreenManager* s_ScreenManager = nullptr;
}

// In the four request fields -1 means nothing is asked for. The wanted and applied lock modes
// start equal, so ApplyCursorLockMode is not called until the effective mode changes.
ScreenManager::ScreenManager()
    : m_RequestedWidth(-1),
      m_RequestedHeight(-1),
      m_RequestedFullscreenMode(-1),
      m_RequestedRefreshRate(-1),
      m_CursorLockMode(0),
      m_AppliedCursorLockMode(0),
      m_CursorLockSuppressed(0),
      m_CursorVisible(true),
      m_CursorInsideWindow(false),
      m_FullscreenMode(-1),
      m_EnabledOrientations(0),
      m_ScreenOrientation(kPortrait),
      m_RequestedOrientation(0)
{
}

ScreenManager::~ScreenManager() = default;

// All four values are replaced together, so a -1 here also drops a value still pending from an
// earlier request.
void ScreenManager::RequestResolution(int width, int height, int fullscreenMode, int refreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullscreenMode = fullscreenMode;
    m_RequestedRefreshRate = refreshRate;
}

bool ScreenManager::UpdateResolution()
{
    // The request stays stored, so a later call can still apply it once changes are allowed.
    if (!CanChangeResolution())
        return false;
    if (m_RequestedWidth == -1 && m_RequestedHeight == -1 && m_RequestedFullscreenMode == -1 &&
        m_RequestedRefreshRate == -1)
        return false;
    // With 1920 x 1080 current and just a width of 1280 requested, this applies 1280 x 1080 in the
    // current mode with refresh rate 0.
    const int width = m_RequestedWidth != -1 ? m_RequestedWidth : GetWidth();
    const int height = m_RequestedHeight != -1 ? m_RequestedHeight : GetHeight();
    const int mode = m_RequestedFullscreenMode != -1 ? m_RequestedFullscreenMode : GetFullscreenMode();
    const int refresh = m_RequestedRefreshRate != -1 ? m_RequestedRefreshRate : 0;
    SetResolutionImmediate(width, height, mode, refresh);
    m_RequestedWidth = m_RequestedHeight = m_RequestedFullscreenMode = m_RequestedRefreshRate = -1;
    return true;
}

bool ScreenManager::SetResolutionImmediate(int, int, int, int)
{
    return false;
}

void ScreenManager::PrepareDisplayForRendering(int) {}

void ScreenManager::GetResolutions(dynamic_array<Resolution>& resolutions) const
{
    resolutions.clear();
}

Resolution ScreenManager::GetCurrentResolution() const
{
    Resolution resolution;
    resolution.width = GetWidth();
    resolution.height = GetHeight();
    resolution.refreshRate = 0;
    return resolution;
}

void ScreenManager::SetShowCursor(bool) {}
void ScreenManager::SetSleepTimeout(int) {}

void ScreenManager::SetCursorInsideWindow(bool inside)
{
    m_CursorInsideWindow = inside;
    // The platform sees the effective visibility; the user's wish stays.
    const bool wished = m_CursorVisible;
    // Lock mode 1 hides the cursor whatever GetShowCursor answers. An override of SetShowCursor
    // may store its argument in m_CursorVisible, hence the save and restore around the call.
    SetShowCursor(GetShowCursor() && m_CursorLockMode != 1);
    m_CursorVisible = wished;
}

Rectf ScreenManager::GetSafeArea() const
{
    return Rectf(0.0f, 0.0f, (float)GetWidth(), (float)GetHeight());
}

void ScreenManager::GetCutouts(dynamic_array<Rectf>& cutouts) const
{
    cutouts.clear();
}

void ScreenManager::ReapplyResolution()
{
    // The refresh rate falls back to 0 rather than -1, so the request counts as pending even when
    // every other value matches the current state.
    RequestResolution(m_RequestedWidth != -1 ? m_RequestedWidth : GetWidth(),
                      m_RequestedHeight != -1 ? m_RequestedHeight : GetHeight(),
                      m_RequestedFullscreenMode != -1 ? m_RequestedFullscreenMode : GetFullscreenMode(),
                      m_RequestedRefreshRate != -1 ? m_RequestedRefreshRate : 0);
}

bool ScreenManager::IsFullscreen() const
{
    const int mode = GetFullscreenMode();
    // The -1 set by the constructor counts as fullscreen too, not just modes 0 to 2.
    return mode >= -1 && mode <= 2;
}

int ScreenManager::RequestOrientation(int orientation)
{
    m_RequestedOrientation = orientation;
    return orientation;
}

void ScreenManager::SetScreenOrientation(int orientation)
{
    m_ScreenOrientation = orientation;
}

void ScreenManager::SetIsOrientationEnabled(int orientationBits, bool enabled)
{
    if (enabled)
        m_EnabledOrientations |= orientationBits;
    else
        m_EnabledOrientations &= ~orientationBits;
}

void ScreenManager::ApplyCursorLockMode(int) {}

void ScreenManager::SetCursorLockMode(int mode)
{
    m_CursorLockMode = mode;
    RefreshCursorLock();
}

void ScreenManager::SetCursorLockSuppressed(bool clear, int bits)
{
    if (clear)
        m_CursorLockSuppressed &= ~bits;
    else
        m_CursorLockSuppressed |= bits;
    RefreshCursorLock();
}

void ScreenManager::RefreshCursorLock()
{
    // One remaining suppression bit is enough to force mode 0. With mode 1 wanted and bits 1 and 4
    // set, clearing 4 changes nothing; clearing 1 as well brings mode 1 back.
    const int effective = m_CursorLockSuppressed != 0 ? 0 : m_CursorLockMode;
    if (effective == m_AppliedCursorLockMode)
        return;
    // The platform hook runs on changes alone, so setting the same mode twice reaches it once.
    m_AppliedCursorLockMode = effective;
    ApplyCursorLockMode(effective);
}

void ScreenManager::ProcessMouseInWindow(float x, float y)
{
    // The far edges are excluded: at a width of 1920, x = 1919.5 is inside and x = 1920 is
    // outside.
    const bool inside = x >= 0.0f && y >= 0.0f && x < (float)GetWidth() && y < (float)GetHeight();
    SetCursorInsideWindow(inside);
}

Rectf ScreenManager::GetDisplayRect(int displayIndex) const
{
    if (displayIndex == 0)
        return Rectf(0.0f, 0.0f, (float)GetWidth(), (float)GetHeight());
    return Rectf();
}

void ScreenManager::ApplyAutorotationSettings(bool portrait, bool portraitUpsideDown, bool landscapeRight,
                                              bool landscapeLeft)
{
    // Each bit is 1 shifted left by the ScreenOrientation value less one: kLandscapeLeft is 3 and
    // gives 4, kLandscapeRight is 4 and gives 8. Disabled orientations have their bits cleared, so
    // all four are set afresh.
    SetIsOrientationEnabled(1, portrait);
    SetIsOrientationEnabled(2, portraitUpsideDown);
    SetIsOrientationEnabled(8, landscapeRight);
    SetIsOrientationEnabled(4, landscapeLeft);
}

void ScreenManager::RequestDefaultOrientation(int defaultScreenOrientation)
{
    // The setting has its own numbering: 2 asks for kLandscapeRight, whose enum value is 4. A
    // value outside 0 to 3 leaves the earlier request in place.
    switch (defaultScreenOrientation)
    {
        case 0: RequestOrientation(kPortrait); break;
        case 1: RequestOrientation(kPortraitUpsideDown); break;
        case 2: RequestOrientation(kLandscapeRight); break;
        case 3: RequestOrientation(kLandscapeLeft); break;
        default: break;
    }
}

void ScreenManager::GetRequestedResolution(int& width, int& height, int& fullscreenMode, int& refreshRate) const
{
    width = m_RequestedWidth;
    height = m_RequestedHeight;
    fullscreenMode = m_RequestedFullscreenMode;
    refreshRate = m_RequestedRefreshRate;
}

ScreenManager& GetScreenManager()
{
    // Callers must know that the manager exists; use GetScreenManagerPtr where it may be null.
    return *s_ScreenManager;
}

ScreenManager* GetScreenManagerPtr()
{
    return s_ScreenManager;
}

void SetScreenManager(ScreenManager* manager)
{
    // The earlier manager is not deleted here. The stored one must come from new, since
    // ReleaseScreenManager deletes it.
    s_ScreenManager = manager;
}

void CreateScreenManager()
{
    GetPlatformServices().createScreenManager();
}

void ReleaseScreenManager()
{
    delete s_ScreenManager;
    s_ScreenManager = nullptr;
}
