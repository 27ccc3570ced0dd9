#include "managed/engine/Application/Screen.h"

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "PlatformDependent/iPhonePlayer/ScreenBridge.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/Graphics/ScreenManager.h"

// This file's own names: its test program compiles as one unit.
namespace ScreenTestsFile
{

using VezozEngine::Screen;

TEST(ManagedScreen, EveryReadAsksTheScreenManagerAfresh)
{
    ScreenManager& screen = GetScreenManager();
    const int32_t original = screen.GetScreenOrientation();
    const auto getScreenOrientation = mrt::ResolveInternalCall<int32_t (*)()>("VezozEngine.Screen::GetScreenOrientation");
    for (int32_t orientation : {1, 3, 4})
    {
        screen.SetScreenOrientation(orientation);
        EXPECT_EQ(Screen::get_orientation(), getScreenOrientation()) << orientation;
        EXPECT_EQ(Screen::get_orientation(), screen.GetScreenOrientation()) << orientation;
    }
    screen.SetScreenOrientation(original);
    EXPECT_EQ(Screen::get_width(), screen.GetWidth());
    EXPECT_EQ(Screen::get_height(), screen.GetHeight());
    EXPECT_EQ(Screen::get_dpi(), screen.GetDPI());
}

TEST(ManagedScreen, AReadAfterARotationSeesTheNewShape)
{
    const IosScreenState saved = GetIosScreenState();
    IosPlayerSetScreenSize(750, 1334, 1);
    const int32_t before = Screen::get_width();
    IosPlayerSetScreenSize(1334, 750, 3);
    const int32_t after = Screen::get_width();
    EXPECT_EQ(before, 750);
    EXPECT_EQ(after, 1334);
    EXPECT_EQ(Screen::get_height(), 750);
    EXPECT_EQ(Screen::get_orientation(), 3);
    GetIosScreenState() = saved;
}

TEST(ManagedScreen, AResolutionPrintsItsThreeNumbersInOrder)
{
    const VezozEngine::Resolution mode{1334, 750, 60};
    EXPECT_EQ(mode.ToString()->ToUtf8(), "1334 x 750 @ 60Hz");
    EXPECT_EQ(mrt::BoxValue(mode)->ToString()->ToUtf8(), "1334 x 750 @ 60Hz");
}

}  // namespace ScreenTestsFile
