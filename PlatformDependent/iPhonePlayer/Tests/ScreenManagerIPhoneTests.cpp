/*
 * Checks the iPhone screen manager together with the IosPlayer functions through which the shell
 * talks to it. The tests play both sides: they report surfaces as the shell would, place requests
 * as the engine would, then read the outcome from whichever side did not make the call. State,
 * player settings and the manager are process globals, so the fixture resets the first two and
 * builds a new manager before each test. Within a test the order matters, because a size request
 * takes effect with the next reported surface and an orientation request stays pending until it is
 * cleared.
 */
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "PlatformDependent/iPhonePlayer/ScreenBridge.h"
#include "PlatformDependent/iPhonePlayer/SystemQueries.h"

namespace
{
    class ScreenManagerIPhoneTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // State and settings outlive the manager, so both go back to their defaults first;
            // otherwise a request or switch left by an earlier test would show up here.
            GetIosScreenState() = IosScreenState();
            GetIosScreenPlayerSettings() = IosScreenPlayerSettings();
            CreateScreenManager();
            screen = static_cast<ScreenManagerIPhone*>(GetScreenManagerPtr());
        }
        void TearDown() override { ReleaseScreenManager(); }

        // What the code prints to standard output while running the function.
        template<class Function>
        std::string Printed(Function function)
        {
            // The capture redirects the output descriptor, so text still sitting in the stdio
            // buffer is written out first and does not end up in the captured string.
            std::fflush(stdout);
            testing::internal::CaptureStdout();
            function();
            std::fflush(stdout);
            return testing::internal::GetCapturedStdout();
        }

        // Borrowed from the global screen manager, and valid between SetUp and the release of that
        // manager.
        ScreenManagerIPhone* screen = nullptr;
    };
}

TEST_F(ScreenManagerIPhoneTest, SurfaceReportsCorrectTheOrientationToTheSurfaceShape)
{
    struct Case
    {
        uint32_t w, h;
        // Orientations 1 and 2 belong to a tall surface, 3 and 4 to a wide one. A mismatch moves
        // to the other pair: 2048x1536 reported with 1 becomes 3, and 1536x2048 reported with 3
        // becomes 2. A square surface fits both pairs, so 3 stays 3.
        int orientation, corrected;
    } cases[] = {{2048, 1536, 1, 3}, {2048, 1536, 2, 4}, {1536, 2048, 3, 2}, {1536, 2048, 4, 1},
                 {1536, 2048, 1, 1}, {2048, 1536, 4, 4}, {1000, 1000, 3, 3}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(IosPlayerSetScreenSize(c.w, c.h, c.orientation), c.corrected) << c.w << "x" << c.h << " " << c.orientation;
        EXPECT_EQ(screen->GetScreenOrientation(), c.corrected);
        EXPECT_EQ(screen->GetWidth(), (int)c.w);
        EXPECT_EQ(screen->GetHeight(), (int)c.h);
    }
    // Orientation 0: recorded, nothing else changes.
    EXPECT_EQ(IosPlayerSetScreenSize(640, 480, 0), 0);
    // The width is still 1000 from the last table case, while the system size and the native
    // resolution already answer 640x480.
    EXPECT_EQ(screen->GetWidth(), 1000);
    int w = 0, h = 0;
    IosPlayerGetSystemSize(&w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(screen->GetNativeResolution().width, 640);
    EXPECT_EQ(screen->GetCurrentResolution().refreshRate, 60);
}

TEST_F(ScreenManagerIPhoneTest, ResolutionRequestFitsTheOrientationAndTakesEffectWithTheNextSurface)
{
    IosPlayerSetScreenSize(750, 1334, 1);
    // The request is wide but the surface is tall, so its sides are swapped: 1280x720 is handed to
    // the shell as 720x1280.
    screen->RequestResolution(1280, 720, 1, 0);
    int w = 0, h = 0;
    IosPlayerGetRequestedRenderingSize(&w, &h);
    EXPECT_EQ(w, 720);
    EXPECT_EQ(h, 1280);
    EXPECT_EQ(screen->GetWidth(), 750) << "nothing changes before the shell reports a surface";
    EXPECT_TRUE(screen->UpdateResolution());
    // The same surface reported again is enough to apply the pending request; the surface itself
    // need not change size.
    IosPlayerSetScreenSize(750, 1334, 1);
    EXPECT_EQ(screen->GetWidth(), 720);
    EXPECT_EQ(screen->GetHeight(), 1280);

    // Rotating the surface to landscape swaps the request to fit.
    IosPlayerSetScreenSize(1334, 750, 3);
    EXPECT_EQ(screen->GetWidth(), 1280);
    EXPECT_EQ(screen->GetHeight(), 720);

    // With no request the screen is the surface.
    GetIosScreenState() = IosScreenState();
    IosPlayerSetScreenSize(1920, 1080, 3);
    IosPlayerGetRequestedRenderingSize(&w, &h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
}

TEST_F(ScreenManagerIPhoneTest, OrientationRequestsPendUntilTheShellClearsThem)
{
    IosPlayerSetScreenSize(750, 1334, 1);
    // The return value is the orientation now being requested, which is how the dropped values
    // below can answer 4.
    EXPECT_EQ(screen->RequestOrientation(4), 4);
    EXPECT_TRUE(IosPlayerOrientationRequestPending());
    EXPECT_FALSE(IosPlayerIsAutorotationRequested());
    EXPECT_EQ(IosPlayerGetRequestedOrientation(), 4);
    // Unsupported values are dropped: the pending request stays and answers.
    EXPECT_EQ(screen->RequestOrientation(0), 4);
    EXPECT_EQ(screen->RequestOrientation(6), 4);
    EXPECT_EQ(screen->RequestOrientation(-3), 4);
    // 5 asks for autorotation instead of a fixed orientation and replaces the pending 4.
    EXPECT_EQ(screen->RequestOrientation(5), 5);
    EXPECT_TRUE(IosPlayerIsAutorotationRequested());
    IosPlayerClearOrientationRequest();
    EXPECT_FALSE(IosPlayerOrientationRequestPending());
    EXPECT_EQ(IosPlayerGetRequestedOrientation(), 1) << "no request: the current orientation";
    // With nothing pending, a dropped value answers with the current orientation, here 1 from the
    // reported surface.
    EXPECT_EQ(screen->RequestOrientation(6), 1);

    // Orientation n has the bit 1 << (n - 1), so 1 | 8 enables orientations 1 and 4. The values 0
    // and 5 name no single orientation and answer false.
    screen->SetIsOrientationEnabled(1 | 8, true);
    EXPECT_TRUE(IosPlayerHaveEnabledOrientationsChanged());
    EXPECT_TRUE(IosPlayerIsOrientationEnabled(1));
    EXPECT_FALSE(IosPlayerIsOrientationEnabled(2));
    EXPECT_TRUE(IosPlayerIsOrientationEnabled(4));
    EXPECT_FALSE(IosPlayerIsOrientationEnabled(0));
    EXPECT_FALSE(IosPlayerIsOrientationEnabled(5));
    // One clear call serves both the pending request and the changed flag.
    IosPlayerClearOrientationRequest();
    EXPECT_FALSE(IosPlayerHaveEnabledOrientationsChanged());

    // Default orientations are numbered differently from requests: the default 2 becomes a request
    // for 4. The startup test shows 3 staying 3, and 4 meaning autorotation.
    screen->RequestDefaultOrientation(2);
    EXPECT_EQ(IosPlayerGetRequestedOrientation(), 4);
    // The setter prints its warning and changes nothing, so the orientation stays 1.
    EXPECT_EQ(Printed([&] { screen->SetScreenOrientation(3); }),
              "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
    EXPECT_EQ(screen->GetScreenOrientation(), 1);
}

TEST_F(ScreenManagerIPhoneTest, StartupAppliesAutorotationSwitchesAndTheDefaultOrientation)
{
    GetIosScreenPlayerSettings().allowedAutorotateToPortraitUpsideDown = false;
    GetIosScreenPlayerSettings().defaultScreenOrientation = 4;
    screen->ApplyStartupOrientation();
    // Switching upside down off removes bit 2, which is orientation 2; the three other switches
    // keep their defaults and give 1 + 4 + 8 = 13.
    EXPECT_EQ(screen->GetEnabledOrientations(), 1 | 4 | 8);
    EXPECT_TRUE(IosPlayerIsAutorotationRequested());
    GetIosScreenPlayerSettings().defaultScreenOrientation = 3;
    screen->ApplyStartupOrientation();
    EXPECT_EQ(IosPlayerGetRequestedOrientation(), 3);
}

TEST_F(ScreenManagerIPhoneTest, SafeAreaIsRescaledToTheScreenAndWholeBeforeASurface)
{
    // No surface yet: the whole screen, not a division by zero.
    ScreenManagerIPhone::SetRenderingSize(562, 1218);
    IosPlayerSetSafeArea(0, 88, 1125, 2348);
    Rectf area = screen->GetSafeArea();
    EXPECT_EQ(area.x, 0.0f);
    EXPECT_EQ(area.y, 0.0f);
    EXPECT_EQ(area.width, 562.0f);
    EXPECT_EQ(area.height, 1218.0f);

    IosPlayerSetScreenSize(1125, 2436, 1);
    // Reporting a surface without a request sets the screen to the surface size, so the smaller
    // rendering size has to be set again afterwards.
    ScreenManagerIPhone::SetRenderingSize(562, 1218);
    area = screen->GetSafeArea();
    EXPECT_EQ(area.x, 0.0f);
    // The area is scaled by 1218 / 2436 = 0.5, so 88 becomes 44 and 2348 becomes 1174. The offset
    // is not flipped; a flip would give 2436 - 88 - 2348 = 0.
    EXPECT_EQ(area.y, 44.0f);
    EXPECT_EQ(area.width, 562.0f);
    EXPECT_EQ(area.height, 1174.0f);
}

TEST_F(ScreenManagerIPhoneTest, SleepTimeoutFollowsTheIdleTimer)
{
    // -1 turns the idle timer off and reads back as -1. Both -2 and 120 read back as 15, so the
    // number passed in is not kept.
    screen->SetSleepTimeout(-1);
    EXPECT_EQ(screen->GetSleepTimeout(), -1);
    EXPECT_FALSE(IosPlayerIsIdleTimerEnabled());
    screen->SetSleepTimeout(-2);
    EXPECT_EQ(screen->GetSleepTimeout(), 15);
    screen->SetSleepTimeout(120);
    EXPECT_EQ(screen->GetSleepTimeout(), 15);
}

TEST_F(ScreenManagerIPhoneTest, TargetScaleOnlyScalesDownTowardsTheTargetDensity)
{
    IosScreenPlayerSettings& settings = GetIosScreenPlayerSettings();
    settings.resolutionScalingMode = 1;
    settings.targetPixelDensity = 0;
    // -1 means that no scale applies. The scaling mode and the target density must both be
    // non-zero to get another answer.
    EXPECT_EQ(IosPlayerGetTargetScale(2.0f), -1.0f);
    settings.targetPixelDensity = 200;
    settings.resolutionScalingMode = 0;
    EXPECT_EQ(IosPlayerGetTargetScale(2.0f), -1.0f);
    settings.resolutionScalingMode = 1;
    // This machine's generation has no known density, so nothing is above the target.
    if (screen->GetDPI() == 0.0f)
    {
        EXPECT_EQ(IosPlayerGetTargetScale(2.0f), -1.0f);
    }

    // A screen of 326 dots per inch scaled towards 200 x 1.25 = 250.
    struct DenseScreen : ScreenManagerIPhone
    {
        float GetDPI() const override { return 326.0f; }
    };
    // From here on screen points at a released manager, so the remaining checks go through the
    // bridge functions, which look up the installed one.
    ReleaseScreenManager();
    SetScreenManager(new DenseScreen());
    settings.resolutionScalingFixedDPIFactor = 1.25f;
    // 250 / 326 of the native scale 2.0 is about 1.53.
    EXPECT_FLOAT_EQ(IosPlayerGetTargetScale(2.0f), 250.0f / 326.0f * 2.0f);
    settings.targetPixelDensity = 300;
    // 300 x 1.25 = 375 is above the screen's 326, so no scale is given.
    EXPECT_EQ(IosPlayerGetTargetScale(2.0f), -1.0f) << "never a scale above native";

    // The bits are those of UIKit's UIRectEdge: top 1, left 2, bottom 4, right 8. With 1 | 8 set,
    // top and right are deferred.
    settings.deferSystemGesturesMode = 1 | 8;
    settings.hideHomeButton = true;
    EXPECT_TRUE(IosPlayerDeferSystemGesturesTop());
    EXPECT_FALSE(IosPlayerDeferSystemGesturesLeft());
    EXPECT_FALSE(IosPlayerDeferSystemGesturesBottom());
    EXPECT_TRUE(IosPlayerDeferSystemGesturesRight());
    EXPECT_TRUE(IosPlayerHideHomeButton());
    EXPECT_TRUE(IosPlayerUseOSAutorotation());
}
