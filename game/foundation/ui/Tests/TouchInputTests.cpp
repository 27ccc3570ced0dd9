#include <gtest/gtest.h>

#include "Platform/AppShell/Clock.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/foundation/ui/TouchInput.h"
#include "managed/ui/Tests/FingerWorld.h"

namespace TouchInputTestsFile
{
    using Game::TouchInput;

    // Fingers scripted for the window back end's feeder (FingerWorld); each
    // frame only delivers them and runs the input step.
    class TouchInputTest : public UiTest::FingerWorld
    {
    protected:
        void Frame()
        {
            appshell::StepClock(0.25);
            backend.DeliverScriptedInput(nullptr);
            IosPlayerUpdateInput();
        }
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
