/*
 * Drives scripted or hand-made touches through the player's touch table and checks what comes out:
 * the touches scripts read, the emulated mouse and the GUI event queue. Advance steps the clock
 * and delivers due input; Frame then runs IosPlayerUpdateInput, which publishes a frame's touches,
 * so calling Advance alone gathers several deliveries into one frame. Touches start in points from
 * the top left. Published positions and the mouse are pixels counted from the bottom, while GUI
 * events count pixels from the top. Managers, screen size, queue and touch table are shared, so
 * SetUp and TearDown have to reset them.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Vezoz/SensorsAndControllers.h"
#include "Platform/AppShell/Clock.h"
#include "Platform/AppShell/InputScript.h"
#include "Platform/AppShell/Views.h"
#include "Platform/AppShell/WindowBackend.h"
#include "PlatformDependent/iPhonePlayer/IosPlayer.h"
#include "PlatformDependent/iPhonePlayer/IosPlayerInput.h"
#include "PlatformDependent/iPhonePlayer/ScreenBridge.h"
#include "PlatformDependent/iPhonePlayer/TouchTable.h"
#include "PlatformDependent/iPhonePlayer/Tests/EngineTouchView.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/Input/InputBindings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/Tests/InputTestSupport.h"
#include "Runtime/Misc/PlayerSettings.h"

// This file's own names: its test program compiles as one unit.
namespace TouchInputTestsFile
{

using appshell::Point;
using appshell::Touch;
using appshell::TouchEvent;
using appshell::TouchPtr;
using appshell::TouchSet;

namespace
{
    // The poll hook is a plain function without arguments, so its records lie outside the fixture
    // and SetUp empties them.
    std::vector<int> s_PollTouchCounts;
    std::vector<Vector2f> s_PollMousePositions;
    void RecordPoll()
    {
        // Read at the moment of the poll, the values show whether publishing and mouse emulation
        // came before it.
        s_PollTouchCounts.push_back(IosPlayerGetTouchCount());
        s_PollMousePositions.push_back(GetInputManager().GetMousePosition());
    }

    // A window of 320 x 256 points on a screen of 640 x 512 pixels, its
    // view filling it, the window back end without a window system and a
    // feeder on the stepped clock.
    class TouchInputTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            madeInput = GetInputManagerPtr() == nullptr;
            if (madeInput)
                CreateInputManager();
            madeScreen = GetScreenManagerPtr() == nullptr;
            if (madeScreen)
                CreateScreenManager();
            // With the bounds set below, 640 pixels over 320 points make two pixels to a point:
            // point (100, 60) becomes pixel (200, 512 - 120 = 392).
            IosPlayerSetScreenSize(640, 512, 3);
            previousBounds = appshell::GetMainScreen().GetBoundsSize();
            appshell::GetMainScreen().SetBoundsSize({320, 256});
            window = std::make_unique<appshell::Window>(appshell::GetMainScreen());
            window->AddSubview(&view);
            backend.Attach(window.get());
            backend.SetInputFeeder(&feeder);
            GetInputManager().ResetInputAxes();
            GetInputManager().InputEndFrame();
            IosPlayerInitInput();
            GetInputEventQueue().Clear();
            s_PollTouchCounts.clear();
            s_PollMousePositions.clear();
            IosShellSetGameControllerPoll(&RecordPoll);
        }
        void TearDown() override
        {
            IosShellSetGameControllerPoll(nullptr);
            IosPlayerShutdownInput();
            IosPlayerSetLegacyInputEnabled(false);
            GetInputEventQueue().Clear();
            backend.Attach(nullptr);
            // The view is a member and outlives the window, so it leaves the window while that
            // still exists.
            view.RemoveFromSuperview();
            window.reset();
            appshell::GetMainScreen().SetBoundsSize(previousBounds);
            if (madeScreen)
                ReleaseScreenManager();
            if (madeInput)
                DestroyInputManager();
        }

        void Feed(const char* script) { ASSERT_TRUE(feeder.Load(script)) << feeder.GetErrors().front(); }
        // Time passes and the script's due input arrives.
        void Advance(double seconds)
        {
            appshell::StepClock(seconds);
            backend.DeliverScriptedInput(nullptr);
        }
        // The shell's tick: the input that came since the last one, then the
        // input step before the player loop.
        void Frame(double seconds = 0.25)
        {
            Advance(seconds);
            IosPlayerUpdateInput();
        }
        IosScriptTouch Published(int index)
        {
            // If there is no such touch the check fails, but the test goes on with a zeroed
            // record.
            IosScriptTouch touch{};
            EXPECT_TRUE(IosPlayerGetTouch(index, touch)) << index;
            return touch;
        }
        TouchPtr MakeTouch(int phase, double x, double y, int type = 0)
        {
            // The touch is shared: a test changes its phase and location in place and hands the
            // same object to the next event. Both locations start equal, so a new touch carries no
            // movement.
            auto touch = std::make_shared<Touch>();
            touch->phase = phase;
            touch->type = type;
            touch->view = &view;
            touch->location = touch->previousLocation = {x, y};
            touch->timestamp = appshell::GetClockSeconds();
            return touch;
        }
        std::vector<InputEvent> Queued()
        {
            // Copies the queue without emptying it, so a test that reads it again has to clear it
            // in between.
            std::vector<InputEvent> events;
            GUIEventManager& queue = GetInputEventQueue();
            for (int i = 0; i < queue.GetEventCount(); ++i)
                events.push_back(queue.GetEvent(i));
            return events;
        }

        bool madeInput = false;
        bool madeScreen = false;
        appshell::Size previousBounds;
        std::unique_ptr<appshell::Window> window;
        EngineTouchView view{appshell::Rect{{0, 0}, {320, 256}}};
        appshell::WindowBackend backend;
        appshell::InputFeeder feeder;
    };
}

TEST_F(TouchInputTest, ATapOfOneFrameIsPublishedOnceBeganThenEndedAndItsSlotFrees)
{
    // Press and release arrive in the same tick, yet scripts must see both: Began in this frame,
    // Ended in the next, and nothing in the third.
    Feed("0.25 mouse down 0 0\n"
         "0.25 mouse up 0 0\n");
    Frame();
    ASSERT_EQ(IosPlayerGetTouchCount(), 1);
    IosScriptTouch touch = Published(0);
    EXPECT_EQ(touch.phase, kTouchBegan);
    EXPECT_EQ(touch.fingerId, 0);
    EXPECT_EQ(touch.type, kTouchDirect);
    EXPECT_EQ(touch.tapCount, 1);
    EXPECT_EQ(touch.pressure, 1.0f);
    EXPECT_EQ(touch.position.x, 0.0f);
    // The top edge, y 0 in points, is 512 when counted in pixels from below; rawPosition keeps the
    // view's own points, with y running down.
    EXPECT_EQ(touch.position.y, 512.0f);
    EXPECT_EQ(touch.rawPosition.x, 0.0f);
    EXPECT_EQ(touch.rawPosition.y, 0.0f);
    // What scripts read is the same record.
    EXPECT_EQ(InputBindings::get_touchCount(), 1);
    IosScriptTouch managed{};
    InputBindings::GetTouch_Injected(0, &managed);
    // Compares the whole records, so fields not checked above have to agree as well.
    EXPECT_EQ(std::memcmp(&managed, &touch, sizeof(touch)), 0);
    EXPECT_FALSE(InputBindings::get_mousePresent());

    Frame();
    ASSERT_EQ(IosPlayerGetTouchCount(), 1);
    EXPECT_EQ(Published(0).phase, kTouchEnded);
    Frame();
    EXPECT_EQ(IosPlayerGetTouchCount(), 0);
    // An empty list is not enough: the slot must be free and its reference to the touch gone, or
    // later touches would run out of slots.
    EXPECT_EQ(IosPlayerGetUsedTouchSlots(), 0);
    EXPECT_EQ(IosPlayerGetTouchRecord(0).touch, nullptr);
}

TEST_F(TouchInputTest, ASingleSceneLoadStartsTheTouchesAfresh)
{
    Feed("0.25 mouse down 0 0\n");
    Frame();
    ASSERT_EQ(IosPlayerGetUsedTouchSlots(), 1);
    // The finger is still down; the reset frees its slot without waiting for a release.
    RunSceneLoadInputReset();
    EXPECT_EQ(IosPlayerGetUsedTouchSlots(), 0);
    // Without the player's input a scene load has no touches to reset.
    IosPlayerShutdownInput();
    RunSceneLoadInputReset();
    IosPlayerInitInput();
}

TEST_F(TouchInputTest, MovesOfOneFrameAddUpAndAQuietTouchIsStationary)
{
    Feed("0.25 finger down 1 100 60\n"
         "0.30 finger move 1 110 60\n"
         "0.40 finger move 1 110 72\n"
         "0.75 finger up 1 110 72\n");
    Frame();
    ASSERT_EQ(IosPlayerGetTouchCount(), 1);
    EXPECT_EQ(Published(0).phase, kTouchBegan);
    EXPECT_EQ(Published(0).position.x, 200.0f);
    EXPECT_EQ(Published(0).position.y, 392.0f);

    // Two deliveries before one input step. The finger goes from (100, 60) to (110, 72) in points,
    // so the delta is +20 pixels in x and, because y is turned over, -24 in y. The time runs from
    // the press at 0.25 s to the last move at 0.40 s, which is 0.15 s.
    Advance(0.05);
    Advance(0.10);
    IosPlayerUpdateInput();
    IosScriptTouch moved = Published(0);
    EXPECT_EQ(moved.phase, kTouchMoved);
    EXPECT_EQ(moved.positionDelta.x, 20.0f);
    EXPECT_EQ(moved.positionDelta.y, -24.0f);
    EXPECT_NEAR(moved.timeDelta, 0.15f, 1e-4f);
    EXPECT_EQ(moved.rawPosition.y, 72.0f);

    // No line is due by 0.50 s. The touch stays published at x 220 with a zero delta instead of
    // repeating its last movement.
    Frame(0.10);
    IosScriptTouch quiet = Published(0);
    EXPECT_EQ(quiet.phase, kTouchStationary);
    EXPECT_EQ(quiet.positionDelta.x, 0.0f);
    EXPECT_EQ(quiet.positionDelta.y, 0.0f);
    EXPECT_EQ(quiet.position.x, 220.0f);

    Frame();
    EXPECT_EQ(Published(0).phase, kTouchEnded);
}

// A quick hand moves on within the frame it pressed in: the press is
// published where it went down and its moves in the next frame (the frame
// showed the press where the pointer had got to, beside a small target or
// on its neighbour). The release and the next press of the button in one
// frame are the first finger twice, a frame apart (the new press took the
// second finger's slot, which a widget for one finger ignores).
TEST_F(TouchInputTest, APressIsPublishedWhereItWentDownAndTheFramesLaterEventsInTheNext)
{
    Feed("0.25 mouse down 100 60\n"
         "0.25 mouse move 130 60\n"
         "0.50 mouse move 160 60\n"
         "0.75 mouse up 160 60\n"
         "0.75 mouse down 20 20\n"
         "1.25 mouse up 20 20\n");
    // The engine takes the touches a frame at a time from its first input step.
    IosPlayerUpdateInput();
    Frame();
    ASSERT_EQ(IosPlayerGetTouchCount(), 1);
    EXPECT_EQ(Published(0).phase, kTouchBegan);
    EXPECT_EQ(Published(0).position.x, 200.0f);
    EXPECT_EQ(Published(0).position.y, 392.0f);

    // The move to 130, held back from the first frame, and the move to 160 are merged: 60 points
    // from the press, so a delta of 120 pixels.
    Frame();
    ASSERT_EQ(IosPlayerGetTouchCount(), 1);
    EXPECT_EQ(Published(0).phase, kTouchMoved);
    EXPECT_EQ(Published(0).position.x, 320.0f);
    EXPECT_EQ(Published(0).positionDelta.x, 120.0f);

    // At 0.75 s the button goes up and down again. Ended comes out alone, at the old place, and
    // the new press waits.
    Frame();
    ASSERT_EQ(IosPlayerGetTouchCount(), 1);
    EXPECT_EQ(Published(0).phase, kTouchEnded);
    EXPECT_EQ(Published(0).position.x, 320.0f);

    // The script has no line for 1.0 s; this frame publishes the waiting press. Point (20, 20) is
    // pixel (40, 512 - 40 = 472), and the finger is 0 again because that slot is free by now.
    Frame();
    ASSERT_EQ(IosPlayerGetTouchCount(), 1);
    EXPECT_EQ(Published(0).phase, kTouchBegan);
    EXPECT_EQ(Published(0).fingerId, 0);
    EXPECT_EQ(Published(0).position.x, 40.0f);
    EXPECT_EQ(Published(0).position.y, 472.0f);
    Frame();
    EXPECT_EQ(Published(0).phase, kTouchEnded);
    Frame();
    EXPECT_EQ(IosPlayerGetTouchCount(), 0);
}

TEST_F(TouchInputTest, ATouchMissingFromALaterEventIsPublishedCanceled)
{
    TouchPtr a = MakeTouch(kTouchBegan, 10, 10);
    TouchPtr b = MakeTouch(kTouchBegan, 50, 50);
    // The first argument holds the touches that changed, the event the whole set that is down.
    IosPlayerTouchesBegan({a, b}, TouchEvent{{a, b}, 0});
    IosPlayerUpdateInput();
    ASSERT_EQ(IosPlayerGetTouchCount(), 2);
    a->phase = kTouchMoved;
    a->location = {12, 10};
    // b is missing from the event's set, so it is taken as lost: published once as canceled and
    // gone after the next step, while a stays.
    IosPlayerTouchesMoved({a}, TouchEvent{{a}, 0});
    IosPlayerUpdateInput();
    ASSERT_EQ(IosPlayerGetTouchCount(), 2);
    EXPECT_EQ(Published(0).phase, kTouchMoved);
    EXPECT_EQ(Published(1).phase, kTouchCanceled);
    IosPlayerUpdateInput();
    ASSERT_EQ(IosPlayerGetTouchCount(), 1);
    EXPECT_EQ(Published(0).phase, kTouchStationary);
}

TEST_F(TouchInputTest, TheTouchPastTheLastSlotIsReportedAndChangesNothing)
{
    TouchSet all;
    for (int i = 0; i < kIosTouchSlotCount; ++i)
        all.push_back(MakeTouch(kTouchBegan, i, i));
    IosPlayerTouchesBegan(all, TouchEvent{all, 0});
    IosPlayerUpdateInput();
    ASSERT_EQ(IosPlayerGetTouchCount(), kIosTouchSlotCount);

    TouchPtr extra = MakeTouch(kTouchBegan, 300, 200);
    all.push_back(extra);
    InputLogCapture log;
    // The event lists the earlier touches too; left out, they would be published as canceled.
    IosPlayerTouchesBegan({extra}, TouchEvent{all, 0});
    EXPECT_EQ(log.messages, std::vector<std::string>{"Out of free touches!"});
    IosPlayerUpdateInput();
    ASSERT_EQ(IosPlayerGetTouchCount(), kIosTouchSlotCount);
    // The refused touch must not displace an earlier one. Those got no new data, so they are
    // stationary, with ids in slot order and still where they went down.
    for (int i = 0; i < kIosTouchSlotCount; ++i)
    {
        const IosScriptTouch touch = Published(i);
        EXPECT_EQ(touch.fingerId, i);
        EXPECT_EQ(touch.phase, kTouchStationary);
        EXPECT_EQ(touch.rawPosition.x, (float)i);
    }
}

TEST_F(TouchInputTest, TouchesOnAnIgnoredViewNeverEnterTheTable)
{
    EngineTouchView toolbar(appshell::Rect{{0, 200}, {320, 40}});
    window->AddSubview(&toolbar);
    // From here on touches that begin on the toolbar are left out. It covers y 200 to 240, so
    // finger 1 at 210 is dropped and finger 2 at 100 is kept.
    IosPlayerKeyboardToolbarItem(&toolbar, 0);
    Feed("0.25 finger down 1 10 210\n"
         "0.25 finger down 2 10 100\n"
         "0.50 finger down 3 20 220\n");
    Frame();
    ASSERT_EQ(IosPlayerGetTouchCount(), 1);
    EXPECT_EQ(Published(0).rawPosition.y, 100.0f);
    // Finger 3 lands after the toolbar is let in and is taken, at 220 - 200 = 20. Finger 1 is
    // still down on it but stays out, so the count is 2 and not 3.
    IosPlayerSetTouchViewKind(&toolbar, 1);
    Frame();
    ASSERT_EQ(IosPlayerGetTouchCount(), 2);
    // Measured in the toolbar's own points.
    EXPECT_EQ(Published(1).rawPosition.y, 20.0f);
    // The toolbar is a local and is destroyed before the window, so it has to leave the window
    // here.
    toolbar.RemoveFromSuperview();
}

TEST_F(TouchInputTest, AccelerationSamplesPastTheFramesLimitOnlyBecomeTheLast)
{
    // The loop runs one past the limit. The limit is 120, so the list keeps samples 0 to 119, and
    // the extra one, with x 120, shows up just as the last acceleration. Steps of 0.0625 s are
    // exact in binary, which allows comparing the time delta for equality.
    for (int i = 0; i <= kIosMaxAccelerationSamples; ++i)
        IosPlayerAddAccelerationSample((float)i, 0.5f, -1.0f, 100.0 + i * 0.0625);
    EXPECT_EQ(IosPlayerGetAccelerationSampleCount(), kIosMaxAccelerationSamples);
    EXPECT_EQ(IosPlayerGetAccelerationSample(kIosMaxAccelerationSamples - 1).x, 119.0f);
    EXPECT_EQ(IosPlayerGetAccelerationSample(1).timeDelta, 0.0625f);
    float x = 0, y = 0, z = 0;
    IosPlayerGetLastAcceleration(x, y, z);
    EXPECT_EQ(x, 120.0f);
    EXPECT_EQ(z, -1.0f);

    // The next frame's first sample starts a new list.
    IosPlayerUpdateInput();
    IosPlayerAddAccelerationSample(1.0f, 2.0f, 3.0f, 200.0);
    EXPECT_EQ(IosPlayerGetAccelerationSampleCount(), 1);

    // Shutdown forgets touches and samples alike.
    Feed("0.25 finger down 1 10 10\n");
    Frame();
    ASSERT_EQ(IosPlayerGetTouchCount(), 1);
    IosPlayerShutdownInput();
    EXPECT_EQ(IosPlayerGetTouchCount(), 0);
    EXPECT_EQ(IosPlayerGetUsedTouchSlots(), 0);
    // Shutdown has to drop the table's reference to a touch whose finger was never lifted.
    EXPECT_EQ(IosPlayerGetTouchRecord(0).touch, nullptr);
    EXPECT_EQ(IosPlayerGetTouchRecord(0).script.phase, kTouchCanceled);
    EXPECT_EQ(IosPlayerGetAccelerationSampleCount(), 0);
    IosPlayerGetLastAcceleration(x, y, z);
    EXPECT_EQ(x, 0.0f);
}

TEST_F(TouchInputTest, OneFingerDownMovedAndLiftedQueuesTheMouseEvents)
{
    Feed("0.25 finger down 1 100 50\n"
         "0.50 finger move 1 110 50\n"
         "0.75 finger up 1 110 50\n");
    const InputManager& input = GetInputManager();
    struct Expected
    {
        int64_t type;
        int32_t button;
        float x, y;
    };
    // GUI events count y from the top, so point y 50 is 100 here, while the mouse position read at
    // the end is 512 - 100 = 412. A move to the place comes before the press. After the release a
    // second one follows at FLT_MAX, yet the input manager's mouse stays where the finger left it.
    const std::vector<std::vector<Expected>> frames = {
        {{InputEvent::kMouseMove, 0, 200, 100}, {InputEvent::kMouseDown, 0, 200, 100}},
        {{InputEvent::kMouseDrag, 0, 220, 100}},
        {{InputEvent::kMouseUp, 0, 220, 100}, {InputEvent::kMouseUp, 0, FLT_MAX, FLT_MAX}},
    };
    for (size_t f = 0; f < frames.size(); ++f)
    {
        Frame();
        const std::vector<InputEvent> events = Queued();
        ASSERT_EQ(events.size(), frames[f].size()) << "frame " << f + 1;
        for (size_t i = 0; i < events.size(); ++i)
        {
            EXPECT_EQ(events[i].type, frames[f][i].type) << "frame " << f + 1 << " event " << i;
            EXPECT_EQ(events[i].button, frames[f][i].button);
            EXPECT_EQ(events[i].mousePosition.x, frames[f][i].x);
            EXPECT_EQ(events[i].mousePosition.y, frames[f][i].y);
        }
        EXPECT_EQ(events[0].pressure, 1.0f);
        EXPECT_EQ(events[0].clickCount, 1);
        EXPECT_EQ(input.GetKeyHeld(kMouseButton0KeyCode), f < 2) << "frame " << f + 1;
        GetInputEventQueue().Clear();
    }
    EXPECT_EQ(input.GetMousePosition().x, 220.0f);
    EXPECT_EQ(input.GetMousePosition().y, 412.0f);
}

TEST_F(TouchInputTest, TheMouseIsTheMeanOfTheTouchesUnlessOneIsCancelled)
{
    struct Case
    {
        const char* name;
        std::vector<int> types;
        int cancelled; // index of the touch cancelled in the second frame, -1 none
        float x, y;    // the mouse in screen pixels
        int held;      // mouse keys from 323 held
    } cases[] = {
        {"two fingers", {0, 0}, -1, 300, 392, 2},
        {"an indirect touch divides only", {0, 1}, -1, 100, 216, 1},
        {"a cancelled touch", {0, 0}, 1, FLT_MAX * 0.5f, FLT_MAX * 0.5f, 1},
    };
    InputManager& input = GetInputManager();
    // The touches lie at points (100, 40) and (200, 80), so at pixels (200, 432) and (400, 352),
    // with the mean (300, 392). An indirect second touch adds nothing to the sum but counts in the
    // divisor: 200 / 2 = 100 and 432 / 2 = 216. A cancelled one brings FLT_MAX into the sum, where
    // the other's 200 is lost to rounding, so the mean is half of FLT_MAX.
    for (const Case& c : cases)
    {
        // Starting the input afresh drops the last case's touches, and the reset lets go of its
        // mouse keys.
        IosPlayerInitInput();
        input.ResetInputAxes();
        TouchSet touches;
        for (size_t i = 0; i < c.types.size(); ++i)
            touches.push_back(MakeTouch(kTouchBegan, 100 + 100 * (double)i, 40 + 40 * (double)i, c.types[i]));
        IosPlayerTouchesBegan(touches, TouchEvent{touches, 0});
        IosPlayerUpdateInput();
        if (c.cancelled >= 0)
        {
            touches[c.cancelled]->phase = kTouchCanceled;
            // The event still lists both touches, so the first is not taken as lost and just the
            // second is cancelled.
            IosPlayerTouchesCancelled({touches[c.cancelled]}, TouchEvent{touches, 0});
            IosPlayerUpdateInput();
        }
        EXPECT_EQ(input.GetMousePosition().x, c.x) << c.name;
        EXPECT_EQ(input.GetMousePosition().y, c.y) << c.name;
        // Looks at one key more than the largest case holds, so a key too many fails as well.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(input.GetKeyHeld(kMouseButton0KeyCode + k), k < c.held) << c.name << " key " << 323 + k;
        GetInputEventQueue().Clear();
    }
}

TEST_F(TouchInputTest, KeySettersHoldTheKeyQueueItAndTypeItsCharacter)
{
    struct Case
    {
        int32_t key;
        bool down;
        int64_t type;
        uint16_t character;
        const char* typed;
    } cases[] = {
        {97, true, InputEvent::kKeyDown, 97, "a"},
        {97, false, InputEvent::kKeyUp, 97, "a"},
        {330, true, InputEvent::kKeyDown, 0, "a"},
        {282, true, InputEvent::kKeyDown, 0, "a"},
    };
    InputManager& input = GetInputManager();
    for (const Case& c : cases)
    {
        // The cases build on each other: the input string is not cleared between them and has to
        // stay at a single a. The release of 97 must not add to it, although its record carries
        // the character, and the keys 330 and 282 have no character to add.
        IosPlayerInputSetKey(c.key, c.down);
        EXPECT_EQ(input.GetKeyHeld(c.key), c.down) << c.key;
        const std::vector<InputEvent> events = Queued();
        ASSERT_EQ(events.size(), 1u) << c.key;
        EXPECT_EQ(events[0].type, c.type) << c.key;
        EXPECT_EQ(events[0].keycode, c.key);
        EXPECT_EQ(events[0].character, c.character) << c.key;
        EXPECT_EQ(events[0].displayIndex, 0);
        EXPECT_EQ(input.GetInputString(), c.typed) << c.key;
        GetInputEventQueue().Clear();
    }
    IosPlayerInputSetJoystickPosition(2, 3, 0.5f);
    EXPECT_EQ(input.GetJoystickPosition(2, 3), 0.5f);
}

TEST_F(TouchInputTest, EachTouchPhaseQueuesItsGUIRecord)
{
    struct Case
    {
        int phase;
        int64_t type;
        int32_t clickCount;
    } cases[] = {
        {kTouchBegan, InputEvent::kMouseDown, 1},
        {kTouchMoved, InputEvent::kMouseDrag, 0},
        {kTouchEnded, InputEvent::kMouseUp, 1},
        {kTouchCanceled, InputEvent::kMouseUp, 1},
    };
    for (const Case& c : cases)
    {
        GetInputEventQueue().Clear();
        // Called directly, without the touch table or an input step. Two touches go in and one
        // record comes out, since the second touch is stationary.
        IosPlayerQueueTouchEvents({MakeTouch(c.phase, 10, 20), MakeTouch(kTouchStationary, 5, 5)});
        const std::vector<InputEvent> events = Queued();
        ASSERT_EQ(events.size(), 1u) << "a stationary touch gives no record; phase " << c.phase;
        EXPECT_EQ(events[0].type, c.type) << c.phase;
        EXPECT_EQ(events[0].clickCount, c.clickCount) << c.phase;
        EXPECT_EQ(events[0].button, 0);
        EXPECT_EQ(events[0].delta, Vector2f(0, 0));
        EXPECT_EQ(events[0].displayIndex, 0);
    }
    GetInputEventQueue().Clear();
    // Key codes up to 127 with names longer than one character type their code.
    IosPlayerInputSetKey(8, true);
    IosPlayerInputSetKey(128, true);
    const std::vector<InputEvent> keys = Queued();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].character, 8);
    EXPECT_EQ(keys[1].character, 0);
    GetInputEventQueue().Clear();
    // Held keys live in the input manager, which may outlast this test, so both are released
    // again.
    IosPlayerInputSetKey(8, false);
    IosPlayerInputSetKey(128, false);
    GetInputEventQueue().Clear();
}

TEST_F(TouchInputTest, TheInputStepPublishesEmulatesThenPollsTheControllers)
{
    Feed("0.25 finger down 1 100 60\n");
    Frame();
    // One frame gives one poll, and it already sees the touch and the mouse at its place. Were the
    // poll to run before publishing, the count would be 0.
    ASSERT_EQ(s_PollTouchCounts, std::vector<int>{1});
    EXPECT_EQ(s_PollMousePositions[0].x, 200.0f);
    EXPECT_EQ(s_PollMousePositions[0].y, 392.0f);
}

TEST_F(TouchInputTest, WithoutTheLegacyInputTouchesAreOnlyGuiEvents)
{
    Object* previous = GetManagerFromSlotOrNull(kPlayerSettingsSlot);
    PlayerSettings* settings = CreateObjectOfType<PlayerSettings>(kMemBaseObject);
    settings->disableOldInputManagerSupport = true;
    SetManagerInSlot(kPlayerSettingsSlot, settings);
    // The setting is read while the input starts, so it has to be in the slot just for this call.
    // The old manager goes back before the object is destroyed and before the ASSERT, so a failure
    // leaves no dead object in the slot.
    IosPlayerInitInput();
    SetManagerInSlot(kPlayerSettingsSlot, previous);
    DestroySingleObject(settings);
    ASSERT_FALSE(IosPlayerIsLegacyInputEnabled());

    Feed("0.25 finger down 1 100 50\n"
         "0.25 finger move 1 110 50\n"
         "0.25 finger up 1 110 50\n");
    // Delivery alone, with no input step: in this mode the press, drag and release go straight to
    // the queue together instead of being spread over frames.
    Advance(0.25);
    const std::vector<InputEvent> events = Queued();
    ASSERT_EQ(events.size(), 3u);
    const int64_t types[] = {InputEvent::kMouseDown, InputEvent::kMouseDrag, InputEvent::kMouseUp};
    const int32_t clicks[] = {1, 0, 1};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(events[i].type, types[i]);
        EXPECT_EQ(events[i].clickCount, clicks[i]);
        EXPECT_EQ(events[i].mousePosition.y, 100.0f);
        EXPECT_EQ(events[i].pressure, 1.0f);
    }
    EXPECT_EQ(events[0].mousePosition.x, 200.0f);
    EXPECT_EQ(events[2].mousePosition.x, 220.0f);

    // The step leaves this mode's events alone: no touch is published, the controllers are not
    // polled and the three events stay queued.
    IosPlayerUpdateInput();
    EXPECT_EQ(IosPlayerGetTouchCount(), 0);
    EXPECT_EQ(IosPlayerGetUsedTouchSlots(), 0);
    EXPECT_TRUE(s_PollTouchCounts.empty());
    EXPECT_EQ(GetInputEventQueue().GetEventCount(), 3);
}

TEST_F(TouchInputTest, MalformedScriptLinesAreReportedByNumberAndTheRestRuns)
{
    const char* script = "0.25 finger down 1 10 10\n"
                         "oops\n"
                         "0.25 wiggle 3\n"
                         "-1 finger down 2 5 5\n"
                         "# a comment\n"
                         "0.25 finger down 2 x 5\n"
                         "0.25 key down NoSuchKey\n"
                         "0.25 axis 0 leftx 2\n"
                         "0.25 mouse down 5 5 0\n"
                         "0.25 finger down 3 20 20 extra\n"
                         "0.25 finger down 4 20 20\n";
    // Feed would fail on these errors, so Load is called directly. It returns false but keeps the
    // good lines, which run below.
    EXPECT_FALSE(feeder.Load(script));
    std::vector<std::string> lines;
    for (const std::string& error : feeder.GetErrors())
        lines.push_back(error.substr(0, error.find(':')));
    EXPECT_EQ(lines, (std::vector<std::string>{"line 2", "line 3", "line 4", "line 6", "line 7", "line 8", "line 9",
                                               "line 10"}));
    EXPECT_EQ(feeder.GetErrors()[1], "line 3: unknown command 'wiggle'");
    Frame();
    ASSERT_EQ(IosPlayerGetTouchCount(), 2);
    EXPECT_EQ(Published(0).rawPosition.x, 10.0f);
    EXPECT_EQ(Published(1).rawPosition.x, 20.0f);
}

TEST_F(TouchInputTest, ScriptsCarryKeysTextControllersFocusAndScreens)
{
    appshell::InputScript script;
    ASSERT_TRUE(script.Parse("0.5 key down Left Shift\n"
                             "0.5 text héllo there\n"
                             "0.25 button down 1 start\n"
                             "0.25 axis 0 lefty -0.5\n"
                             "0 focus lost\n"
                             "1 screen add 800 600\n"
                             "1 screen remove\n"
                             "2 quit\n"));
    const std::vector<appshell::ScriptedInput>& entries = script.GetEntries();
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_EQ(entries[7].kind, appshell::ScriptedInput::kQuit);
    EXPECT_FALSE(appshell::InputScript().Parse("0 quit now\n"));
    // In time order; lines of one time as written.
    EXPECT_EQ(entries[0].kind, appshell::ScriptedInput::kFocus);
    EXPECT_EQ(entries[1].kind, appshell::ScriptedInput::kButton);
    EXPECT_EQ(entries[1].id, 1);
    EXPECT_EQ(entries[2].kind, appshell::ScriptedInput::kAxis);
    EXPECT_EQ(entries[2].value, -0.5);
    EXPECT_EQ(entries[3].kind, appshell::ScriptedInput::kKey);
    EXPECT_EQ(entries[3].line, 1);
    EXPECT_NE(entries[3].code, 0);
    // The text runs to the end of its line, spaces included.
    EXPECT_EQ(entries[4].text, "héllo there");
    EXPECT_EQ(entries[5].x, 800);

    // The checks compare with the count found here, so they do not depend on how many screens
    // there are at the start.
    const size_t screens = appshell::GetScreens().size();
    Feed("0.25 screen add 800 600\n"
         "0.50 screen remove\n");
    Advance(0.25);
    ASSERT_EQ(appshell::GetScreens().size(), screens + 1);
    EXPECT_EQ(appshell::GetScreens().back()->GetBoundsSize().width, 800);
    Advance(0.25);
    EXPECT_EQ(appshell::GetScreens().size(), screens);
}

}  // namespace TouchInputTestsFile
