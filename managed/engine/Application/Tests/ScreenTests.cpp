#include "managed/engine/Application/Screen.h"

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Graphics/ScreenManager.h"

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

TEST(ManagedScreen, AResolutionPrintsItsThreeNumbersInOrder)
{
    const VezozEngine::Resolution mode{1334, 750, 60};
    EXPECT_EQ(mode.ToString()->ToUtf8(), "1334 x 750 @ 60Hz");
    EXPECT_EQ(mrt::BoxValue(mode)->ToString()->ToUtf8(), "1334 x 750 @ 60Hz");
}
