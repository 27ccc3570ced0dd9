#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Platform/AppShell/Clock.h"
#include "PlatformDependent/iPhonePlayer/Tests/ScriptedFingers.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "managed/ui/Tests/UiTestWorld.h"
#include "game/foundation/ui/TouchInput.h"

namespace TouchInputTestsFile
{
    using Game::TouchInput;

    // Fingers scripted for the window back end's feeder, as the player gets
    // them: a window of 320 x 256 points on a screen of 640 x 512 pixels.
    class TouchInputTest : public UiTest::UiTestWorld
    {
    protected:
        void SetUp() override
        {
            UiTestWorld::SetUp();
            screen.width = 640;
            screen.height = 512;
            fingers.SetUp();
        }
        void TearDown() override
        {
            fingers.TearDown();
            UiTestWorld::TearDown();
        }
        void Feed(const std::string& script) { fingers.Feed(script); }
        void Frame()
        {
            appshell::StepClock(0.25);
            fingers.Deliver();
        }

        ScriptedFingers fingers{320, 256};
    };

    TEST_F(TouchInputTest, CountsFingersAndReportsThePrimaryTouchInPixels)
    {
        Frame();
        EXPECT_EQ(TouchInput::get_TouchCount(), 0);
        EXPECT_FALSE(TouchInput::IsTouching());

        // Times from the feeder's start: one finger, then a second.
        Feed("0.1 finger down 1 50 64\n0.4 finger down 2 200 100\n0.9 finger up 1 50 64\n0.9 finger up 2 200 100\n");
        Frame();
        EXPECT_EQ(TouchInput::get_TouchCount(), 1);
        // Points from the top left become pixels from the bottom left.
        VezozEngine::Vector3 at = TouchInput::get_PointerPosition();
        EXPECT_EQ(at.x, 100.0f);
        EXPECT_EQ(at.y, 512.0f - 128.0f);
        Frame();
        EXPECT_EQ(TouchInput::get_TouchCount(), 2);
        EXPECT_TRUE(TouchInput::IsTouching());

        Frame();
        Frame();
        Frame();
        EXPECT_EQ(TouchInput::get_TouchCount(), 0);
        EXPECT_FALSE(TouchInput::IsTouching());
    }
}
