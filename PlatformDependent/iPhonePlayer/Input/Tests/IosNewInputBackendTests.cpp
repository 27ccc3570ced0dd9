/*
 * Drives the input backend for the new input system and reads back, byte for byte, the events it
 * queues with the native backend. Controllers come from a script on the stepped clock, while
 * touches, keys and motion samples are handed over directly; each test takes the queued events and
 * compares their device, format, time and state. Starting a backend registers devices, and their
 * ids follow the order of registration, so the native backend is made anew for every test. The
 * last tests go through the player's own input calls, where the player settings decide whether the
 * backend is started and what still reaches the old input.
 */
#include <gtest/gtest.h>

#include <limits>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/AppShell/Clock.h"
#include "Platform/AppShell/GameControllers.h"
#include "Platform/AppShell/InputScript.h"
#include "Platform/AppShell/MotionManager.h"
#include "Platform/AppShell/Views.h"
#include "Platform/AppShell/WindowBackend.h"
#include "PlatformDependent/iPhonePlayer/IosNewInputBackend.h"
#include "PlatformDependent/iPhonePlayer/IosPlayer.h"
#include "PlatformDependent/iPhonePlayer/IosPlayerInput.h"
#include "PlatformDependent/iPhonePlayer/ScreenBridge.h"
#include "PlatformDependent/iPhonePlayer/SensorBridge.h"
#include "PlatformDependent/iPhonePlayer/TouchTable.h"
#include "PlatformDependent/iPhonePlayer/Tests/EngineTouchView.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/NativeInputSystemBackend.h"
#include "Runtime/Input/Tests/InputTestSupport.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/EngineVersion.h"

// This file's own names: its test program compiles as one unit.
namespace IosNewInputBackendTestsFile
{

using appshell::Touch;
using appshell::TouchPtr;

namespace
{
    // Empties the main thread's queue into separate byte arrays. Tests also call it just to drop
    // what the start queued, so that later counts cover only their own steps.
    std::vector<std::vector<uint8_t>> TakeEvents()
    {
        std::vector<std::vector<uint8_t>> events;
        NativeInputSystemBackend& backend = GetNativeInputSystemBackend();
        int32_t offset = 0;
        for (int32_t i = 0; i < backend.GetMainThreadEventCount(); ++i)
        {
            // Events lie one after another, each starting at a multiple of 4. One that ends at
            // byte 26 is followed by the next at 28, while one that ends at 60 needs no gap.
            // Without the rounding the next header would be read from the wrong place.
            offset = (offset + 3) & ~3;
            const uint8_t* at = backend.GetMainThreadEvents() + offset;
            const InputEventHeader h = ReadInputEventHeader(at);
            events.emplace_back(at, at + h.sizeInBytes);
            offset += h.sizeInBytes;
        }
        // Ends the frame only after the bytes were copied, so the returned events do not depend on
        // the backend's buffer.
        backend.FinishFrame();
        return events;
    }

    template<class Event>
    Event As(const std::vector<uint8_t>& bytes)
    {
        Event e;
        EXPECT_EQ(bytes.size(), sizeof(Event));
        // A wrong size is reported above but does not end the test, so the copy is held to the
        // smaller of both sizes and reads or writes past neither. Copying also spares the bytes
        // from having to be aligned for Event.
        std::memcpy(&e, bytes.data(), std::min(bytes.size(), sizeof(Event)));
        return e;
    }

    // Eight keys to a byte, lowest bit first: bit 15 is the top bit of keys[1].
    bool KeyBit(const IosKeyboardStateEvent& e, int bit) { return (e.keys[bit / 8] >> (bit % 8)) & 1; }

    // A fresh event backend and registry, a screen of 640 x 512 pixels
    // under a view of 320 x 256 points, controllers fed through the window
    // back end on the stepped clock.
    class IosNewInputBackendTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Device ids and the event queue belong to this process-wide backend. Without a new
            // one the ids would not start at 1 again, as the tests expect.
            DestroyNativeInputSystemBackendForTesting();
            madeScreen = GetScreenManagerPtr() == nullptr;
            if (madeScreen)
                CreateScreenManager();
            IosPlayerSetScreenSize(640, 512, 3);
            appshell::ClearGameControllers();
            window.SetInputFeeder(&feeder);
        }
        void TearDown() override
        {
            // The sensor switch is static and outlives the test that set it; left on, the tests
            // that expect no motion devices would find some.
            appshell::MotionManager::SetSensorsForTests(false);
            appshell::ClearGameControllers();
            DestroyNativeInputSystemBackendForTesting();
            if (madeScreen)
                ReleaseScreenManager();
        }
        void Feed(const char* script) { ASSERT_TRUE(feeder.Load(script)) << feeder.GetErrors().front(); }
        void Frame(IosNewInputBackend& input)
        {
            // Same order as a real frame: time, then the script lines due by then, then the
            // backend's look at the controllers.
            appshell::StepClock(0.25);
            window.DeliverScriptedInput(nullptr);
            input.Update();
        }
        TouchPtr MakeTouch(int phase, double x, double y, int type = 0)
        {
            auto touch = std::make_shared<Touch>();
            touch->phase = phase;
            touch->type = type;
            // A plain pointer to the fixture's view, so a touch must not be used after the fixture
            // is gone. The location is in the view's points, half the size of the screen in
            // pixels.
            touch->view = &view;
            touch->location = {x, y};
            touch->majorRadius = 3;
            // The clock moves only in Frame(), so a touch handled without a frame in between
            // carries exactly the current time.
            touch->timestamp = appshell::GetClockSeconds();
            return touch;
        }
        std::string Description(int32_t id)
        {
            return GetNativeInputSystemBackend().GetDeviceDescription(id).c_str();
        }

        bool madeScreen = false;
        EngineTouchView view{appshell::Rect{{0, 0}, {320, 256}}};
        appshell::WindowBackend window;
        appshell::InputFeeder feeder;
    };
}

TEST_F(IosNewInputBackendTest, StartRegistersTheTouchscreenAfterControllersSensorsAndKeyboard)
{
    // Added before the start, so the controller is registered by Initialize() itself and takes the
    // first id. The missing sensors use up no id, which leaves 2 for the keyboard and 3 for the
    // touchscreen.
    appshell::FindOrAddGameController(3).vendorName = "Pad";
    IosNewInputBackend input;
    ASSERT_TRUE(input.Initialize());
    EXPECT_EQ(input.GetControllerDeviceId(3), 1);
    EXPECT_EQ(input.GetKeyboardDeviceId(), 2);
    EXPECT_EQ(input.GetTouchscreenDeviceId(), 3);
    EXPECT_EQ(Description(3), "{\"interface\":\"iOS\",\"type\":\"Touchscreen\",\"product\":\"\",\"manufacturer\":\"\","
                              "\"serial\":\"\",\"version\":\"\"}");
    // The first 36 characters end just after the type, so the rest of the description is left
    // open.
    EXPECT_EQ(Description(2).substr(0, 36), "{\"interface\":\"iOS\",\"type\":\"Keyboard\"");
    // The window has no motion sensors.
    EXPECT_EQ(input.GetAccelerometer(), nullptr);
    EXPECT_EQ(input.GetGyroscope(), nullptr);
    EXPECT_EQ(input.GetMotion(), nullptr);
    input.Shutdown();
}

TEST_F(IosNewInputBackendTest, TouchesGetTheirOwnIdsPhasesAndPixelPositions)
{
    IosNewInputBackend input;
    input.Initialize();
    TakeEvents();
    InputLogCapture log;
    // The touch is first seen as moved, without a began before it. It is still given an id and
    // reported as began.
    TouchPtr a = MakeTouch(kTouchMoved, 0, 0);
    TouchPtr b = MakeTouch(kTouchBegan, 160, 256, kTouchIndirect);
    input.HandleTouches({a, b});
    a->phase = kTouchStationary;
    input.HandleTouches({a});
    b->phase = kTouchBegan;
    // This touch is already down. The second began is logged and queues nothing, so the seven
    // touches handed over after the first call's two are not all events: only five are expected in
    // the whole test.
    input.HandleTouches({b});
    a->phase = kTouchEnded;
    b->phase = kTouchCanceled;
    input.HandleTouches({a, b});
    // The touch ended in the call before and has given up its id; a second end is logged and sends
    // no event.
    input.HandleTouches({a});
    a->phase = 7;
    input.HandleTouches({a});
    EXPECT_EQ(log.messages, (std::vector<std::string>{"Touch was already allocated", "Touch was already deallocated",
                                                      "Unknown touch event: 7"}));

    const struct
    {
        int32_t id;
        uint8_t phase;
        float x, y;
        uint8_t flags;
    } expected[] = {
        // First seen moving: a new touch, began. Top-left is y = height.
        {1, 1, 0, 512, 0},
        // Bottom of the view is y = 0.
        {2, 1, 320, 0, 1},
        {1, 2, 0, 512, 0},
        {1, 3, 0, 512, 0},
        {2, 4, 320, 0, 1},
    };
    const std::vector<std::vector<uint8_t>> events = TakeEvents();
    ASSERT_EQ(events.size(), std::size(expected));
    for (size_t i = 0; i < events.size(); ++i)
    {
        const IosTouchStateEvent e = As<IosTouchStateEvent>(events[i]);
        EXPECT_EQ(e.head.header.type, kInputEventState) << i;
        EXPECT_EQ(e.head.header.sizeInBytes, 60) << i;
        EXPECT_EQ(e.head.header.deviceId, input.GetTouchscreenDeviceId()) << i;
        EXPECT_EQ(e.head.stateFormat, 0x544f5543u) << i;
        EXPECT_EQ(e.touchId, expected[i].id) << i;
        EXPECT_EQ(e.phase, expected[i].phase) << i;
        EXPECT_EQ(e.position[0], expected[i].x) << i;
        EXPECT_EQ(e.position[1], expected[i].y) << i;
        EXPECT_EQ(e.flags, expected[i].flags) << i;
        EXPECT_EQ(e.pressure, 1.0f) << i;
        EXPECT_EQ(e.radius[0], 3.0f) << i;
        EXPECT_EQ(e.radius[1], 3.0f) << i;
        // The plus makes a value of the field, because the comparison takes its arguments by
        // reference. The same is done with the other event times below.
        EXPECT_EQ(+e.head.header.time, GetTimeSinceStartup()) << i;
    }
}

TEST_F(IosNewInputBackendTest, TouchIdsSkipZeroAndAStylusWithoutSupportSendsNothing)
{
    IosNewInputBackend input;
    input.Initialize();
    TakeEvents();
    // From -2 the next id is -1; the one after would be 0, which is passed over, so 1 and 2
    // follow.
    input.SetLastTouchIdForTesting(-2);
    std::vector<int32_t> ids;
    // Holds on to the touches so that three different ones are down at the same time, each with an
    // id of its own.
    std::vector<TouchPtr> down;
    for (int i = 0; i < 3; ++i)
    {
        down.push_back(MakeTouch(kTouchBegan, 1, 1));
        input.HandleTouches({down.back()});
        ids.push_back(As<IosTouchStateEvent>(TakeEvents().at(0)).touchId);
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{-1, 1, 2}));

    // The window's devices know no stylus: the pen event stays empty.
    ASSERT_EQ(input.GetPenDeviceId(), 0);
    input.HandleTouches({MakeTouch(kTouchBegan, 1, 1, kTouchStylus)});
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_EQ(input.GetLastTouchId(), 2);
}

TEST_F(IosNewInputBackendTest, KeysSetAndClearTheirBitsAndKeyCommandsTypeTheirText)
{
    IosNewInputBackend input;
    input.Initialize();
    TakeEvents();
    const struct
    {
        int32_t key;
        int bit;
    } map[] = {{32, 1},   {13, 2},   {61, 14},  {97, 15},  {122, 40}, {49, 41},  {57, 49},  {48, 50},
               {304, 51}, {303, 0},  {310, 57}, {8, 65},   {271, 77}, {272, 83}, {256, 84}, {265, 93}, {46, 0}};
    for (const auto& m : map)
        EXPECT_EQ(input.GetKeyboardKeyMap()[m.key], m.bit) << m.key;

    input.HandleKey(97, true);
    input.HandleKey(97, false);
    // Five calls, four events. This key sets bit 0; key 46 maps to the same bit, so its press
    // changes nothing and queues nothing, and its release then clears the bit and sends the fourth
    // event.
    input.HandleKey(311, true);
    input.HandleKey(46, true);
    input.HandleKey(46, false);
    std::vector<std::vector<uint8_t>> events = TakeEvents();
    ASSERT_EQ(events.size(), 4u);
    const bool expected[][2] = {{true, false}, {false, false}, {false, true}, {false, false}};
    for (size_t i = 0; i < events.size(); ++i)
    {
        const IosKeyboardStateEvent e = As<IosKeyboardStateEvent>(events[i]);
        EXPECT_EQ(e.head.stateFormat, 0x4b455953u);
        EXPECT_EQ(e.head.header.deviceId, input.GetKeyboardDeviceId());
        EXPECT_EQ(KeyBit(e, 15), expected[i][0]) << i;
        EXPECT_EQ(KeyBit(e, 0), expected[i][1]) << i;
    }

    appshell::KeyStroke command;
    // Text goes out as one event for each UTF-16 unit, in order and with event ids that follow one
    // another. The second character lies outside ASCII and must arrive as 0xe9, not as UTF-8
    // bytes.
    command.input = u"x\u00e9Z";
    input.HandleKeyCommandText(command);
    events = TakeEvents();
    ASSERT_EQ(events.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        const InputTextEvent e = As<InputTextEvent>(events[i]);
        EXPECT_EQ(e.header.type, kInputEventText);
        EXPECT_EQ(e.header.deviceId, input.GetKeyboardDeviceId());
        EXPECT_EQ(e.character, (uint32_t)command.input[i]);
        if (i > 0)
        {
            EXPECT_EQ(e.header.eventId, As<InputTextEvent>(events[i - 1]).header.eventId + 1);
        }
    }
}

TEST_F(IosNewInputBackendTest, ControllersAreDescribedAndANewConnectionGetsANewId)
{
    // An empty vendor name is described as "Unknown". Name and profile are set before the start
    // because the description is made when the device is registered.
    appshell::FindOrAddGameController(0).vendorName = "";
    appshell::GameController& basic = appshell::FindOrAddGameController(1);
    basic.extendedProfile = false;
    IosNewInputBackend input;
    input.Initialize();
    // Kept because the id is 0 once the controller is gone, while the removal event still names
    // the old device.
    const int32_t first = input.GetControllerDeviceId(0);
    // The capabilities are JSON inside a JSON string, hence the escaped quotes. The controller
    // type is 1 with the extended profile and 0 for the controller without it.
    EXPECT_EQ(Description(first), "{\"interface\":\"iOS\",\"type\":\"iOSGameController\",\"product\":\"Unknown\","
                                  "\"manufacturer\":\"\",\"serial\":\"\",\"version\":\"\","
                                  "\"capabilities\":\"{\\\"controllerType\\\":1}\"}");
    EXPECT_NE(Description(input.GetControllerDeviceId(1)).find("Scripted Controller"), std::string::npos);
    EXPECT_NE(Description(input.GetControllerDeviceId(1)).find("{\\\"controllerType\\\":0}"), std::string::npos);
    TakeEvents();

    appshell::RemoveGameController(0);
    // The removal is noticed in the update, not at the moment the controller leaves the list.
    Frame(input);
    EXPECT_EQ(input.GetControllerDeviceId(0), 0);
    std::vector<std::vector<uint8_t>> events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(ReadInputEventHeader(events[0].data()).type, kInputEventDeviceRemoved);
    EXPECT_EQ(ReadInputEventHeader(events[0].data()).deviceId, first);

    appshell::FindOrAddGameController(0);
    Frame(input);
    // Coming back in the same slot does not bring the old id back: the new one is higher than that
    // of controller 1, registered after the first. The arrival itself queues no event.
    EXPECT_GT(input.GetControllerDeviceId(0), input.GetControllerDeviceId(1));
    EXPECT_TRUE(TakeEvents().empty());
    input.Shutdown();
}

TEST_F(IosNewInputBackendTest, ControllerElementsChangeTheirPartOfTheState)
{
    appshell::FindOrAddGameController(0);
    IosNewInputBackend input;
    input.Initialize();
    const int32_t device = input.GetControllerDeviceId(0);
    TakeEvents();
    // The trigger is set on the controller itself: the window system's
    // sixteen bits fall just short of a half.
    const struct
    {
        const char* script;
        float trigger;
        size_t events;
        uint32_t buttons;
        float values[16];
        float axes[4];
    } steps[] = {
        {"0.25 axis 0 rightx 0.5\n0.25 axis 0 righty 0.25\n", 0, 1, 0, {}, {0, 0, 0.5f, -0.25f}},
        {"", 0.5f, 1, 1u << 8, {0, 0, 0, 0, 0, 0, 0, 0, 0.5f}, {0, 0, 0.5f, -0.25f}},
        {"0.25 button down 0 a\n0.25 button down 0 dpleft\n", 0.25f, 3, (1u << 12) | (1u << 2),
         {0, 0, 1, 0, 0, 0, 0, 0, 0.25f, 0, 0, 0, 1}, {0, 0, 0.5f, -0.25f}},
    };
    for (const auto& step : steps)
    {
        Feed(step.script);
        // Set after the script is loaded and before the frame, so the update finds it together
        // with the scripted elements. No script line moves the trigger.
        appshell::FindOrAddGameController(0).axes[appshell::kAxisTriggerLeft] = step.trigger;
        Frame(input);
        const std::vector<std::vector<uint8_t>> events = TakeEvents();
        ASSERT_EQ(events.size(), step.events) << step.script;
        // Each event carries the whole state, so the last one shows all changes of the frame: in
        // the third step two buttons and the trigger, three events.
        const IosControllerStateEvent e = As<IosControllerStateEvent>(events.back());
        EXPECT_EQ(e.head.header.deviceId, device);
        EXPECT_EQ(e.head.stateFormat, 0x49474320u);
        EXPECT_EQ(e.buttons, step.buttons) << step.script;
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(e.buttonValues[i], step.values[i], 1e-4f) << step.script << " value " << i;
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(e.axes[i], step.axes[i], 1e-4f) << step.script << " axis " << i;
    }
}

TEST_F(IosNewInputBackendTest, APauseSendsAPairAndAControllerWithoutProfileSendsOnlyThat)
{
    appshell::GameController& bare = appshell::FindOrAddGameController(0);
    // With neither profile there are no elements to read. The button and the axis of the first
    // frame send nothing, and axes[0] is still 0 in the pause event although leftx was moved to 1.
    bare.extendedProfile = bare.gamepadProfile = false;
    IosNewInputBackend input;
    input.Initialize();
    TakeEvents();
    Feed("0.25 button down 0 a\n0.25 axis 0 leftx 1\n"
         "0.5 button down 0 guide\n");
    Frame(input);
    EXPECT_TRUE(TakeEvents().empty());
    Frame(input);
    const std::vector<std::vector<uint8_t>> events = TakeEvents();
    // The press and the release come out of a single update, with the same time but ids of their
    // own. The script never lets the button go.
    ASSERT_EQ(events.size(), 2u);
    const IosControllerStateEvent pressed = As<IosControllerStateEvent>(events[0]);
    const IosControllerStateEvent released = As<IosControllerStateEvent>(events[1]);
    EXPECT_EQ(pressed.buttons, 1u << 14);
    EXPECT_EQ(pressed.buttonValues[14], 1.0f);
    EXPECT_EQ(released.buttons, 0u);
    EXPECT_EQ(released.buttonValues[14], 0.0f);
    EXPECT_EQ(+pressed.head.header.time, +released.head.header.time);
    EXPECT_NE(pressed.head.header.eventId, released.head.header.eventId);
    EXPECT_EQ(pressed.axes[0], 0.0f);
}

TEST_F(IosNewInputBackendTest, MotionDevicesAnswerTheirCommandsAndQueueTheirSamples)
{
    // Has to be on before the start, which is when the motion devices are made or left out.
    appshell::MotionManager::SetSensorsForTests(true);
    IosNewInputBackend input;
    input.Initialize();
    ASSERT_NE(input.GetAccelerometer(), nullptr);
    ASSERT_NE(input.GetGyroscope(), nullptr);
    ASSERT_NE(input.GetMotion(), nullptr);
    TakeEvents();

    iphone::NewInput::GyroscopeDevice& gyro = *input.GetGyroscope();
    uint8_t four[4] = {9, 9, 9, 9};
    // The query wants a buffer of exactly one byte. With four it answers -1 and writes nothing, so
    // the 9 is still there; success is answered with 1.
    EXPECT_EQ(gyro.IOCTL(kInputCommandQueryEnabled, four, 4), -1);
    EXPECT_EQ(four[0], 9);
    uint8_t enabled = 9;
    EXPECT_EQ(gyro.IOCTL(kInputCommandQueryEnabled, &enabled, 1), 1);
    EXPECT_EQ(enabled, 0);
    EXPECT_EQ(gyro.IOCTL(kInputCommandEnable, nullptr, 0), 1);
    EXPECT_EQ(gyro.IOCTL(kInputCommandQueryEnabled, &enabled, 1), 1);
    EXPECT_EQ(enabled, 1);
    float hertz = 50;
    EXPECT_EQ(gyro.IOCTL(kInputCommandSetSampleFrequency, &hertz, 4), 1);
    // The frequency is turned into an interval: 50 per second gives 1 / 50 = 0.02 seconds.
    EXPECT_DOUBLE_EQ(input.GetMotionManager().GetGyroUpdateInterval(), 0.02);
    EXPECT_EQ(gyro.IOCTL(kInputCommandSetSampleFrequency, &hertz, 2), -1);
    // None of these has a usable interval: 0 would divide by zero, and the others give a negative,
    // undefined or zero time. They are refused and the interval set before stays.
    for (float refused : {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        EXPECT_EQ(gyro.IOCTL(kInputCommandSetSampleFrequency, &refused, 4), -1) << refused;
        EXPECT_DOUBLE_EQ(input.GetMotionManager().GetGyroUpdateInterval(), 0.02) << refused;
    }
    EXPECT_EQ(gyro.IOCTL(InputFourCC("NONE"), &hertz, 4), -1);
    EXPECT_EQ(gyro.IOCTL(kInputCommandDisable, nullptr, 0), 1);
    EXPECT_FALSE(input.GetMotionManager().IsGyroActive());

    appshell::DeviceMotion motion;
    // Halves, quarters and whole numbers are exact in binary, so the doubles can be compared
    // exactly once they are floats.
    motion.gravity = {0, -1, 0};
    motion.userAcceleration = {0.5, 0, 0};
    motion.attitude = {0, 0, 0.5, 0.75};
    input.GetMotion()->HandleSample(motion, appshell::GetClockSeconds() - 0.125);
    const std::vector<std::vector<uint8_t>> events = TakeEvents();
    // One motion sample becomes three events for three devices, in the order acceleration,
    // attitude, gravity, all with the time of the sample.
    ASSERT_EQ(events.size(), 3u);
    const IosVector3StateEvent linear = As<IosVector3StateEvent>(events[0]);
    const IosQuaternionStateEvent attitude = As<IosQuaternionStateEvent>(events[1]);
    const IosVector3StateEvent gravity = As<IosVector3StateEvent>(events[2]);
    EXPECT_EQ(linear.head.stateFormat, 0x4c414343u);
    EXPECT_EQ(attitude.head.stateFormat, 0x41545444u);
    EXPECT_EQ(gravity.head.stateFormat, 0x47525620u);
    EXPECT_EQ(linear.value[0], 0.5f);
    EXPECT_EQ(attitude.value[3], 0.75f);
    EXPECT_EQ(gravity.value[1], -1.0f);
    EXPECT_DOUBLE_EQ(+linear.head.header.time, GetTimeSinceStartup() - 0.125);
    EXPECT_EQ(+attitude.head.header.time, +linear.head.header.time);
    EXPECT_EQ(+gravity.head.header.time, +linear.head.header.time);
    EXPECT_NE(Description(gravity.head.header.deviceId).find("\"Gravity\""), std::string::npos);

    // Delivered from the motion manager, every sample keeps the time it was
    // taken, not the time it was delivered.
    EXPECT_EQ(gyro.IOCTL(kInputCommandEnable, nullptr, 0), 1);
    EXPECT_EQ(input.GetMotion()->IOCTL(kInputCommandEnable, nullptr, 0), 1);
    appshell::MotionManager::SetReadingsForTests({1, 2, 3}, motion, {0, 0, 1}, appshell::GetClockSeconds() - 0.25);
    input.DeliverMotionSamples();
    const std::vector<std::vector<uint8_t>> delivered = TakeEvents();
    // Only a lower bound: the test asks that every event keeps its time, not how many samples one
    // delivery brings.
    ASSERT_GE(delivered.size(), 4u) << "the gyroscope's sample and the three of device motion";
    for (const std::vector<uint8_t>& e : delivered)
        EXPECT_NEAR(+ReadInputEventHeader(e.data()).time, GetTimeSinceStartup() - 0.25, 0.01);

    // Shutting down reports the five motion devices removed.
    input.Shutdown();
    size_t removed = 0;
    for (const std::vector<uint8_t>& e : TakeEvents())
        removed += ReadInputEventHeader(e.data()).type == kInputEventDeviceRemoved;
    // Accelerometer, gyroscope and the three devices fed by device motion. The exact count also
    // means that keyboard and touchscreen report no removal here.
    EXPECT_EQ(removed, 5u);
}

TEST_F(IosNewInputBackendTest, WithoutAGyroscopeNoGyroscopeDeviceIsRegistered)
{
    IosNewInputBackend input;
    // Only this part of the start is run, so keyboard and touchscreen are not registered and a
    // device count of 0 speaks for the motion devices alone.
    input.InitializeMotionDevices();
    EXPECT_EQ(input.GetGyroscope(), nullptr);
    EXPECT_EQ(GetNativeInputSystemBackend().GetDeviceCount(), 0);
}

// The player's input start, key and touch roads with the player settings.
class IosNewInputStartTest : public IosNewInputBackendTest
{
protected:
    void SetUp() override
    {
        IosNewInputBackendTest::SetUp();
        madeInput = GetInputManagerPtr() == nullptr;
        if (madeInput)
            CreateInputManager();
        GetInputManager().ResetInputAxes();
        previous = GetManagerFromSlotOrNull(kPlayerSettingsSlot);
        settings = CreateObjectOfType<PlayerSettings>(kMemBaseObject);
        settings->enableNativePlatformBackendsForNewInputSystem = true;
        // The settings must be in their slot before a test calls IosPlayerInitInput(), which goes
        // by them when it decides on the backend. A test can still change them up to that call.
        SetManagerInSlot(kPlayerSettingsSlot, settings);
        GetInputEventQueue().Clear();
    }
    void TearDown() override
    {
        // The player's input goes first, while the settings, the input manager and the native
        // backend it works with still exist. The base class comes last because it destroys the
        // native backend.
        IosPlayerShutdownInput();
        // A static switch: left on, it would make every later start in the process fail.
        IosNewInputBackend::SetInitializeFailsForTesting(false);
        IosPlayerSetLegacyInputEnabled(false);
        GetInputEventQueue().Clear();
        SetManagerInSlot(kPlayerSettingsSlot, previous);
        DestroySingleObject(settings);
        if (madeInput)
            DestroyInputManager();
        IosNewInputBackendTest::TearDown();
    }
    bool madeInput = false;
    Object* previous = nullptr;
    PlayerSettings* settings = nullptr;
};

TEST_F(IosNewInputStartTest, TheSettingStartsTheBackendAndAFailedStartLeavesNone)
{
    for (bool fails : {false, true})
    {
        IosNewInputBackend::SetInitializeFailsForTesting(fails);
        InputConsoleCapture console;
        IosPlayerInitInput();
        // A failed start is not kept half made: the player then has no backend at all, and the
        // shutdown below must cope with that as well.
        EXPECT_EQ(IosPlayerGetNewInputBackend() != nullptr, !fails);
        EXPECT_EQ(console.Lines(), std::vector<std::string>{fails ? "Could not initialize new input system\n"
                                                                  : "New input system (experimental) initialized\n"});
        IosPlayerShutdownInput();
        EXPECT_EQ(IosPlayerGetNewInputBackend(), nullptr);
    }
}

TEST_F(IosNewInputStartTest, WithoutTheLegacyInputKeysReachOnlyTheBackendAndTouchesBoth)
{
    // Set before the start, with the new backend still enabled by SetUp, so only the old input is
    // switched off.
    settings->disableOldInputManagerSupport = true;
    IosPlayerInitInput();
    IosNewInputBackend* input = IosPlayerGetNewInputBackend();
    ASSERT_NE(input, nullptr);
    TakeEvents();

    IosPlayerSetKeyState(97, true);
    // The key stops short of the input manager and the event queue, yet the backend gets its one
    // state event, with bit 15 set for key 97 as in the key map.
    EXPECT_FALSE(GetInputManager().GetKeyHeld(97));
    EXPECT_EQ(GetInputEventQueue().GetEventCount(), 0);
    std::vector<std::vector<uint8_t>> events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(KeyBit(As<IosKeyboardStateEvent>(events[0]), 15));

    TouchPtr touch = MakeTouch(kTouchBegan, 10, 10);
    appshell::TouchEvent event;
    event.allTouches = {touch};
    IosPlayerTouchesBegan({touch}, event);
    events = TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(ReadInputEventHeader(events[0].data()).deviceId, input->GetTouchscreenDeviceId());
    // Touches take both roads even now: one event for the touchscreen device and a mouse press in
    // the old queue. More events may follow the press, so only the first is looked at.
    ASSERT_GE(GetInputEventQueue().GetEventCount(), 1);
    EXPECT_EQ(GetInputEventQueue().GetEvent(0).type, InputEvent::kMouseDown);
}

}
