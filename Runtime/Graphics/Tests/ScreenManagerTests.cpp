/*
 * Checks the platform-independent part of ScreenManager by deriving a screen of fixed size that
 * writes each platform call into a list of strings. The tests feed requests, lock modes,
 * suppression reasons and pointer positions into the base class, then compare the list and the
 * getters. Because the list keeps growing, a test clears it before a step whose calls it wants to
 * see alone.
 */
#include "Runtime/Graphics/ScreenManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// This file's own names: its test program compiles as one unit.
namespace ScreenManagerTestsFile
{

namespace
{
    // A platform of fixed size that records what reaches it.
    class RecordingScreen : public ScreenManager
    {
    public:
        int GetWidth() const override { return 1280; }
        int GetHeight() const override { return 800; }
        // Returns false, yet UpdateResolution is expected to return true, so its result tells that
        // a request was pending and not what the platform answered.
        bool SetResolutionImmediate(int w, int h, int mode, int refresh) override
        {
            calls.push_back("set " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(mode) + " " +
                            std::to_string(refresh));
            return false;
        }
        void ApplyCursorLockMode(int mode) override { calls.push_back("lock " + std::to_string(mode)); }
        // Writes m_CursorVisible as a platform would. The pointer test still expects
        // GetCursorVisible to be true after a hide, so the user's wish must survive this write.
        void SetShowCursor(bool show) override
        {
            calls.push_back(show ? "show" : "hide");
            m_CursorVisible = show;
        }
        std::vector<std::string> calls;
    };
}

TEST(ScreenManagerTests, UpdateResolutionAppliesOnlyAPendingRequestWithMissingValuesFilledIn)
{
    RecordingScreen screen;
    EXPECT_FALSE(screen.UpdateResolution());
    EXPECT_TRUE(screen.calls.empty());

    screen.SetFullscreenModeValue(1);
    // A value of -1 means not given: the width comes from the screen (1280), the mode from the
    // value set just before (1) and the refresh rate becomes 0.
    screen.RequestResolution(-1, 720, -1, -1);
    EXPECT_TRUE(screen.UpdateResolution());
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"set 1280 720 1 0"}));
    EXPECT_FALSE(screen.UpdateResolution()) << "the request is cleared once applied";

    screen.calls.clear();
    screen.RequestResolution(640, -1, 3, 30);
    // Here the outcome is read back from the stored request: only the height was left out, so it
    // becomes the screen's 800 while 640, 3 and 30 stay.
    screen.ReapplyResolution();
    int w, h, mode, refresh;
    screen.GetRequestedResolution(w, h, mode, refresh);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 800);
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(refresh, 30);
}

TEST(ScreenManagerTests, CursorLockIsOffWhileSuppressedAndAppliedOncePerChange)
{
    RecordingScreen screen;
    // Passing false adds the named reason for suppression and true takes it away. The reasons are
    // tracked separately, so the lock reaches the platform only once both are gone.
    screen.SetCursorLockSuppressed(false, kCursorLockSuppressedPaused);
    screen.SetCursorLockMode(1);
    EXPECT_TRUE(screen.calls.empty()) << "paused: the effective lock stays 0";
    screen.SetCursorLockSuppressed(false, kCursorLockSuppressedLostFocus);
    screen.SetCursorLockSuppressed(true, kCursorLockSuppressedPaused);
    EXPECT_TRUE(screen.calls.empty()) << "focus is still lost";
    screen.SetCursorLockSuppressed(true, kCursorLockSuppressedLostFocus);
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"lock 1"}));
    // Setting the mode that is already applied must not reach the platform again, so the list
    // keeps its single entry.
    screen.SetCursorLockMode(1);
    EXPECT_EQ(screen.calls.size(), 1u);
    EXPECT_EQ(screen.GetCursorLockMode(), 1);
    EXPECT_EQ(screen.GetAppliedCursorLockMode(), 1);
}

TEST(ScreenManagerTests, PointerInsideTheScreenAndCursorVisibilityKeepTheUsersWish)
{
    RecordingScreen screen;
    // The left and top edges belong to the screen, the right and bottom ones do not: 1279.5 is
    // inside a width of 1280, and 1280 itself is outside.
    struct Case
    {
        float x, y;
        bool inside;
    } cases[] = {{0, 0, true}, {1279.5f, 799.5f, true}, {1280, 10, false}, {10, 800, false}, {-0.5f, 10, false},
                 {10, -1, false}};
    for (const Case& c : cases)
    {
        screen.ProcessMouseInWindow(c.x, c.y);
        EXPECT_EQ(screen.GetCursorInsideWindow(), c.inside) << c.x << "," << c.y;
    }
    // Lock mode 1 hides the cursor on the platform; the stored wish stays visible.
    screen.SetCursorLockMode(1);
    // Drops the lock call recorded just above, so that the hide is the only entry left to compare.
    screen.calls.clear();
    screen.SetCursorInsideWindow(true);
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"hide"}));
    EXPECT_TRUE(screen.GetCursorVisible());
}

TEST(ScreenManagerTests, OrientationsFullscreenModesAndDefaults)
{
    RecordingScreen screen;
    // The value is a bit mask and may name several orientations at once: 12 turns on 4 and 8, and
    // turning off 8 leaves 4.
    screen.SetIsOrientationEnabled(12, true);
    screen.SetIsOrientationEnabled(8, false);
    EXPECT_EQ(screen.GetEnabledOrientations(), 4);
    const bool portrait = true, portraitUpsideDown = false, landscapeRight = true, landscapeLeft = false;
    // Replaces the whole mask instead of adding to it: the 4 from before is gone, and the first
    // and third arguments give 1 and 8.
    screen.ApplyAutorotationSettings(portrait, portraitUpsideDown, landscapeRight, landscapeLeft);
    EXPECT_EQ(screen.GetEnabledOrientations(), 1 | 8);

    // Settings 0 to 2 map to the bits 1, 2 and 4, but setting 3 maps to 3. That last value is
    // still in place when setting 4 is tried below.
    struct DefaultCase
    {
        int setting, requested;
    } defaults[] = {{0, 1}, {1, 2}, {2, 4}, {3, 3}};
    for (const DefaultCase& c : defaults)
    {
        screen.RequestDefaultOrientation(c.setting);
        EXPECT_EQ(screen.GetRequestedOrientationValue(), c.requested) << c.setting;
    }
    screen.RequestDefaultOrientation(4);
    EXPECT_EQ(screen.GetRequestedOrientationValue(), 3) << "other settings request nothing";

    for (int mode : {-1, 0, 1, 2})
    {
        screen.SetFullscreenModeValue(mode);
        EXPECT_TRUE(screen.IsFullscreen()) << mode;
    }
    for (int mode : {3, 4, -2})
    {
        screen.SetFullscreenModeValue(mode);
        EXPECT_FALSE(screen.IsFullscreen()) << mode;
    }
    // With no override in the recording class, the safe area and the rectangle of display 0 cover
    // the full 1280 by 800, and the refresh rate reads 0.
    const Rectf safe = screen.GetSafeArea();
    EXPECT_EQ(safe.width, 1280.0f);
    EXPECT_EQ(screen.GetDisplayRect(0).height, 800.0f);
    EXPECT_EQ(screen.GetCurrentResolution().refreshRate, 0);
    EXPECT_EQ(screen.GetNativeResolution().width, 1280);
}

}  // namespace ScreenManagerTestsFile
