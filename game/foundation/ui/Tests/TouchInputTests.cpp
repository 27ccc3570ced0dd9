/*
 * Tests touch reading from end to end, from scripted finger events through the window back end and
 * the player's input code to the game's touch helper. Each frame moves the clock by a quarter of a
 * second and then delivers the events that have fallen due, so the times in a script decide in
 * which frame a finger appears. The second test puts a scroller on top of this and drags it with a
 * held finger.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Platform/AppShell/Clock.h"
#include "Platform/AppShell/InputScript.h"
#include "Platform/AppShell/Views.h"
#include "Platform/AppShell/WindowBackend.h"
#include "PlatformDependent/iPhonePlayer/IosPlayer.h"
#include "PlatformDependent/iPhonePlayer/IosPlayerInput.h"
#include "PlatformDependent/iPhonePlayer/ScreenBridge.h"
#include "PlatformDependent/iPhonePlayer/Tests/EngineTouchView.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "managed/ui/Tests/UiTestWorld.h"
#include "game/foundation/ui/SmallWidgets.h"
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
            // Remembers whether this fixture created the input manager, so that TearDown destroys
            // it only in that case.
            madeInput = GetInputManagerPtr() == nullptr;
            if (madeInput)
                CreateInputManager();
            IosPlayerSetScreenSize(640, 512, 3);
            screen.width = 640;
            screen.height = 512;
            // The main screen is shared by the whole process, so its size is saved here and put
            // back in TearDown.
            previousBounds = appshell::GetMainScreen().GetBoundsSize();
            appshell::GetMainScreen().SetBoundsSize({320, 256});
            window = std::make_unique<appshell::Window>(appshell::GetMainScreen());
            window->AddSubview(&view);
            backend.Attach(window.get());
            backend.SetInputFeeder(&feeder);
            GetInputManager().ResetInputAxes();
            GetInputManager().InputEndFrame();
            IosPlayerInitInput();
            // Drops events left in the queue, so that each test starts with none.
            GetInputEventQueue().Clear();
        }
        void TearDown() override
        {
            IosPlayerShutdownInput();
            GetInputEventQueue().Clear();
            // The back end holds a plain pointer to the window and the window refers to the view,
            // so both links are cut before the window is destroyed.
            backend.Attach(nullptr);
            view.RemoveFromSuperview();
            window.reset();
            appshell::GetMainScreen().SetBoundsSize(previousBounds);
            if (madeInput)
                DestroyInputManager();
            UiTestWorld::TearDown();
        }
        // The first parse error is read only when loading fails, so front() is not called on an
        // empty list after a good script.
        void Feed(const std::string& script) { ASSERT_TRUE(feeder.Load(script)) << feeder.GetErrors().front(); }
        void Frame()
        {
            // The clock moves first so that events up to the new time are due, then they are
            // delivered, and last the input state is updated from them. In another order a touch
            // would show up a frame late.
            appshell::StepClock(0.25);
            backend.DeliverScriptedInput(nullptr);
            IosPlayerUpdateInput();
        }

        bool madeInput = false;
        appshell::Size previousBounds;
        std::unique_ptr<appshell::Window> window;
        EngineTouchView view{appshell::Rect{{0, 0}, {320, 256}}};
        appshell::WindowBackend backend;
        appshell::InputFeeder feeder;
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
        // 640 pixels over 320 points is a scale of 2, so the finger at 50, 64 is at 100, 128
        // pixels from the top left, and y from the bottom is 512 - 128 = 384.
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

    // A held finger drags the scroller's target by its y change times the
    // drag factor; the scroll stands still meanwhile.
    TEST_F(TouchInputTest, AHeldFingerDragsAnAutoScrollersTarget)
    {
        mrt::Ref<VezozEngine::GameObject> go = NewGameObject("Credits");
        go->AddComponent<VezozEngine::RectTransform>();
        mrt::Ref<Game::AutoScroller> scroller = go->AddComponent<Game::AutoScroller>();
        scroller->CacheTarget();
        // A height of 1000 keeps the drag of 50 well inside the range, so the jump back to the
        // start cannot interfere.
        scroller->target->set_sizeDelta(VezozEngine::Vector2(100.0f, 1000.0f));
        scroller->dragFactor = 0.5f;
        // With no speed of its own, the target can be moved by the finger alone.
        scroller->speed = 0.0f;
        scroller->RememberStart();
        Feed("0.1 finger down 1 50 200\n0.4 finger move 1 50 150\n0.9 finger up 1 50 150\n");
        Frame();
        scroller->Update();
        EXPECT_EQ(scroller->target->get_localPosition().y, 0.0f) << "the first touched frame only records the pointer";
        // This frame ends at 0.5 and brings the move from y 200 to 150: 50 points are 100 pixels,
        // and the drag factor of 0.5 makes that 50.
        Frame();
        scroller->Update();
        // 50 points up is 100 pixels up.
        EXPECT_EQ(scroller->target->get_localPosition().y, 50.0f);
        // The frame of the lift still counts the finger; the next has none.
        Frame();
        Frame();
        Frame();
        scroller->Update();
        // Once the flag is cleared, the next touch starts by recording its pointer again and does
        // not drag from where the last finger was.
        EXPECT_FALSE(scroller->wasTouching);
    }
}
