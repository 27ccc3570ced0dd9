/*
 * Checks the road from game controllers and motion sensors to the player's input state. A script
 * in the feeder is delivered by the window back end to the controller list, and the input step
 * then polls that list, sets keys and axes in the input manager and queues key events; the tests
 * look at both results. Scripts count controllers from 0 and key names count joysticks from 1, so
 * controller 0 is joystick 1. The managers, the controller list, the event queue and the bundle
 * table are shared by the whole process, so changes to them have to be taken back after a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/Vezoz/SensorsAndControllers.h"
#include "Platform/AppShell/BundleInfo.h"
#include "Platform/AppShell/Clock.h"
#include "Platform/AppShell/GameControllers.h"
#include "Platform/AppShell/InputScript.h"
#include "Platform/AppShell/MotionManager.h"
#include "Platform/AppShell/WindowBackend.h"
#include "PlatformDependent/iPhonePlayer/IosPlayer.h"
#include "PlatformDependent/iPhonePlayer/IosPlayerInput.h"
#include "PlatformDependent/iPhonePlayer/SensorBridge.h"
#include "PlatformDependent/iPhonePlayer/TouchTable.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PlayerSettings.h"

// This file's own names: its test program compiles as one unit.
namespace ControllerInputTestsFile
{

namespace
{
    // Controllers fed by a script through the window back end (no window
    // system), polled by the input step.
    class ControllerInputTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Remembers whether the manager is this fixture's own, so that TearDown destroys only
            // one made here and leaves a manager that was already there.
            madeInput = GetInputManagerPtr() == nullptr;
            if (madeInput)
                CreateInputManager();
            GetInputManager().ResetInputAxes();
            appshell::ClearGameControllers();
            backend.SetInputFeeder(&feeder);
            IosPlayerInitInput();
            // A poll without controllers releases what an earlier test left
            // held, so the tests also pass when repeated.
            IosShellPollGameControllers();
            // The poll above can itself change keys and queue releases, so the axes are reset a
            // second time and the queue is emptied last. Otherwise the first KeyEvents() of a test
            // would report them.
            GetInputManager().ResetInputAxes();
            GetInputEventQueue().Clear();
        }
        void TearDown() override
        {
            IosPlayerShutdownInput();
            IosPlayerSetLegacyInputEnabled(false);
            GetInputEventQueue().Clear();
            appshell::ClearGameControllers();
            // Null selects the default table again. A test may have left another one set, and it
            // would decide which buttons the next test's poll reads.
            appshell::SetBundleInfo(nullptr);
            if (madeInput)
                DestroyInputManager();
        }
        void Feed(const char* script) { ASSERT_TRUE(feeder.Load(script)) << feeder.GetErrors().front(); }
        void Frame()
        {
            // The order matters: the clock moves first so that script lines of this time are due,
            // then they are delivered, then the step polls the result. The first frame reaches the
            // lines at 0.25, the third those at 0.75.
            appshell::StepClock(0.25);
            backend.DeliverScriptedInput(nullptr);
            IosPlayerUpdateInput();
        }
        static int32_t Button(int joystick, int button)
        {
            // Goes through the key's name, for example "joystick 1 button 14", so the tests need
            // no key code of their own.
            return IosPlayerGetKeyCode(("joystick " + std::to_string(joystick) + " button " + std::to_string(button)).c_str());
        }
        // The key events the poll queued, as +code for a press and -code
        // for a release.
        std::vector<int32_t> KeyEvents()
        {
            // Every event that is not a key press counts as a release here. The cast comes before
            // the minus so that the code is negated as a signed number. The queue is emptied at
            // the end, so a call reports only what was queued since the one before.
            std::vector<int32_t> keys;
            GUIEventManager& queue = GetInputEventQueue();
            for (int i = 0; i < queue.GetEventCount(); ++i)
                keys.push_back(queue.GetEvent(i).type == InputEvent::kKeyDown ? queue.GetEvent(i).keycode
                                                                               : -(int32_t)queue.GetEvent(i).keycode);
            queue.Clear();
            return keys;
        }

        bool madeInput = false;
        appshell::WindowBackend backend;
        appshell::InputFeeder feeder;
    };
}

TEST_F(ControllerInputTest, AHeldButtonIsReleasedAndPressedAgainAtEveryPoll)
{
    Feed("0.25 button down 0 a\n"
         "0.75 button up 0 a\n");
    // A code of 0 is ruled out first: +0 and -0 are the same number, and the event lists could not
    // tell a press from a release.
    const int32_t a = Button(1, 14);
    ASSERT_NE(a, 0);
    const InputManager& input = GetInputManager();
    Frame();
    EXPECT_EQ(KeyEvents(), std::vector<int32_t>{a});
    EXPECT_TRUE(input.GetKeyHeld(a));
    EXPECT_EQ(input.GetJoystickPosition(1, 14), 1.0f);
    Frame();
    // The script has no line at 0.5, so the button is simply still down. The poll nevertheless
    // queues a release and a new press, in that order, and the key ends up held.
    EXPECT_EQ(KeyEvents(), (std::vector<int32_t>{-a, a}));
    EXPECT_TRUE(input.GetKeyHeld(a));
    Frame();
    EXPECT_EQ(KeyEvents(), std::vector<int32_t>{-a});
    EXPECT_FALSE(input.GetKeyHeld(a));
    EXPECT_EQ(input.GetJoystickPosition(1, 14), 0.0f);
}

// The script presses guide and has no line that lets it go. The release in the second frame
// therefore comes from the poll itself.
TEST_F(ControllerInputTest, APausePressOnTheSecondControllerIsButtonZeroForOnePoll)
{
    Feed("0.25 axis 0 leftx 0.5\n"
         "0.25 button down 1 guide\n");
    Frame();
    const int32_t pause = Button(2, 0);
    EXPECT_EQ(KeyEvents(), std::vector<int32_t>{pause});
    // The window system carries axes in sixteen bits.
    EXPECT_NEAR(GetInputManager().GetJoystickPosition(1, 0), 0.5f, 1e-4f);
    Frame();
    EXPECT_EQ(KeyEvents(), std::vector<int32_t>{-pause});
}

TEST_F(ControllerInputTest, StickAndMenuButtonsAreReadFromTheirPlatformLevels)
{
    Feed("0.25 button down 0 leftstick\n"
         "0.25 button down 0 rightstick\n"
         "0.25 button down 0 start\n"
         "0.25 button down 0 back\n");
    // A copy of the player's table with only the platform level changed, so a difference between
    // the two cases can come from nothing else.
    appshell::BundleInfo older = appshell::GetPlayerBundleInfo();
    older.platformLevel = "12.0";
    struct Case
    {
        const appshell::BundleInfo* table;
        std::vector<int32_t> pressed;
    } cases[] = {
        {nullptr, {Button(1, 17), Button(1, 18), Button(1, 16), Button(1, 0)}},
        {&older, {}},
    };
    for (const Case& c : cases)
    {
        appshell::SetBundleInfo(c.table);
        Frame();
        std::vector<int32_t> pressed;
        // Releases are left out because the second case still gets those of the buttons pressed in
        // the first. Held buttons that are read are pressed again at each poll, so an empty list
        // shows that none of the four is read at level 12.0. The lists are compared in order,
        // which fixes the order of the poll as well.
        for (int32_t key : KeyEvents())
            if (key > 0)
                pressed.push_back(key);
        EXPECT_EQ(pressed, c.pressed) << appshell::GetBundleInfo().platformLevel;
    }
}

TEST_F(ControllerInputTest, ControllerNamesTellProfileConnectionNumberAndVendor)
{
    Feed("0.25 button down 0 a\n"
         "0.25 button down 1 a\n");
    Frame();
    // A reference to the list itself, not a copy: the changes below have to reach the names. The
    // frame before it is needed because the scripted controllers enter the list on delivery.
    std::vector<appshell::GameController>& controllers = appshell::GetGameControllers();
    ASSERT_EQ(controllers.size(), 2u);
    controllers[0].extendedProfile = false;
    controllers[0].vendorName = "Forwarded Pad";
    controllers[1].attached = false;
    std::vector<core::string> names;
    IosPlayerGetJoystickNames(names);
    ASSERT_EQ(names.size(), 2u);
    // Controller 0 lost its extended profile, hence basic, and kept its attached value, which
    // gives unknown. Controller 1 kept the profile, and attached = false makes it wireless. The
    // number is the place in the list plus one.
    EXPECT_STREQ(names[0].c_str(), "[basic,unknown] joystick 1 by Forwarded Pad");
    EXPECT_STREQ(names[1].c_str(), "[extended,wireless] joystick 2 by Scripted Controller");
    EXPECT_EQ(IosShellGameControllerName(nullptr, 0), "unknown");
}

TEST_F(ControllerInputTest, WithoutTheLegacyInputControllerButtonsReachNothing)
{
    Object* previous = GetManagerFromSlotOrNull(kPlayerSettingsSlot);
    PlayerSettings* settings = CreateObjectOfType<PlayerSettings>(kMemBaseObject);
    settings->disableOldInputManagerSupport = true;
    SetManagerInSlot(kPlayerSettingsSlot, settings);
    const int32_t a = Button(1, 14);
    IosPlayerSetJoystickButton(a, true);
    IosPlayerSetKeyState(97, true);
    // The slot gets its former object back before the settings are destroyed, so it does not point
    // at a dead object in between.
    SetManagerInSlot(kPlayerSettingsSlot, previous);
    DestroySingleObject(settings);
    EXPECT_FALSE(GetInputManager().GetKeyHeld(a));
    EXPECT_FALSE(GetInputManager().GetKeyHeld(97));
    EXPECT_EQ(GetInputEventQueue().GetEventCount(), 0);
}

TEST_F(ControllerInputTest, WithoutSensorsDeviceMotionSendsZerosAndTheIdentity)
{
    // Values other than zero are stored first, so the zeros and the identity (0, 0, 0, 1) found
    // below must have been written by the read.
    IosPlayerStoreGravity(1, 2, 3);
    IosPlayerStoreAttitude(1, 2, 3, 4);
    IosShellStartMotionUpdates();
    EXPECT_FALSE(IosShellIsGyroAvailable());
    IosShellReadDeviceMotion();
    // A reference to the live sample: the last gravity check sees the later write through it
    // without asking again.
    const IosGyroSample& sample = IosPlayerGetGyroSample();
    EXPECT_EQ(sample.gravity[0], 0.0f);
    EXPECT_EQ(sample.gravity[2], 0.0f);
    EXPECT_EQ(sample.rotationRate[1], 0.0f);
    EXPECT_EQ(sample.attitude[2], 0.0f);
    EXPECT_EQ(sample.attitude[3], 1.0f);
    // A later poll skips the same write, but not after a store in between.
    const uint64_t writes = IosPlayerGyroWrites();
    IosShellReadDeviceMotion();
    EXPECT_EQ(IosPlayerGyroWrites(), writes);
    // This store makes the remembered write out of date. The next read has to write again, which
    // takes gravity[1] from 2 back to 0.
    IosPlayerStoreGravity(1, 2, 3);
    IosShellReadDeviceMotion();
    EXPECT_EQ(sample.gravity[1], 0.0f);
    IosShellStopMotionUpdates();
    EXPECT_EQ(IosShellGetMotionManager(), nullptr);
}

TEST_F(ControllerInputTest, TheAccelerometerStartsOnlyWithAFrequency)
{
    Object* previous = GetManagerFromSlotOrNull(kPlayerSettingsSlot);
    PlayerSettings* settings = CreateObjectOfType<PlayerSettings>(kMemBaseObject);
    SetManagerInSlot(kPlayerSettingsSlot, settings);
    appshell::MotionManager::SetSensorsForTests(true);
    for (int32_t frequency : {0, 60})
    {
        settings->accelerometerFrequency = frequency;
        // Stopped before each start, so that the second pass starts afresh and takes up the new
        // frequency.
        IosShellStopMotionUpdates();
        IosShellStartMotionUpdates();
        ASSERT_NE(IosShellGetMotionManager(), nullptr);
        EXPECT_EQ(IosShellGetMotionManager()->IsAccelerometerActive(), frequency > 0) << frequency;
        // The interval is worked out in single precision and then widened. An exact comparison
        // with a double 1.0 / 60.0 would fail, as the two differ after about eight digits.
        EXPECT_EQ(IosShellGetMotionManager()->GetAccelerometerUpdateInterval(), frequency > 0 ? 1.0f / 60.0f : 0.0) << frequency;
    }
    IosShellStopMotionUpdates();
    appshell::MotionManager::SetSensorsForTests(false);
    SetManagerInSlot(kPlayerSettingsSlot, previous);
    DestroySingleObject(settings);
}

TEST(SensorOrientation, VectorsAndAttitudesFollowTheInterfaceOrientation)
{
    struct Case
    {
        int orientation;
        IosShellVector3 in, out;
    } cases[] = {
        {3, {0.5f, 0.2f, -0.9f}, {-0.2f, 0.5f, -0.9f}},
        {4, {0.5f, 0.2f, -0.9f}, {0.2f, -0.5f, -0.9f}},
        {2, {0.5f, 0.2f, -0.9f}, {-0.5f, -0.2f, -0.9f}},
        {1, {0.5f, 0.2f, -0.9f}, {0.5f, 0.2f, -0.9f}},
    };
    for (const Case& c : cases)
    {
        // Orientation 3 turns (x, y) into (-y, x), so (0.5, 0.2) becomes (-0.2, 0.5); 4 gives (y,
        // -x), 2 gives (-x, -y) and 1 changes nothing. z stays as it is. Only places and signs
        // change, so the results can be compared exactly.
        const IosShellVector3 v = IosShellCompensateOrientation(c.in, c.orientation);
        EXPECT_EQ(v.x, c.out.x) << c.orientation;
        EXPECT_EQ(v.y, c.out.y) << c.orientation;
        EXPECT_EQ(v.z, c.out.z) << c.orientation;
    }
    const IosShellQuaternion q = IosShellOrientAttitude({0.1f, 0.2f, 0.3f, 0.9f}, 1);
    EXPECT_EQ(q.w, 0.9f);
    EXPECT_EQ(q.x, 0.1f);
    // A quarter turn of the identity about z.
    const IosShellQuaternion left = IosShellOrientAttitude({0, 0, 0, 1}, 3);
    // A quaternion and its negative describe the same rotation, but the signs are fixed here too:
    // z positive and w negative.
    EXPECT_FLOAT_EQ(left.z, 0.70710677f);
    EXPECT_FLOAT_EQ(left.w, -0.70710677f);

    const IosShellQuaternion opposite = RotationBetweenVectors({0, 0, 1}, {0, 0, -1});
    EXPECT_EQ(opposite.x, 0.0f);
    EXPECT_EQ(opposite.z, 1.0f);
    EXPECT_EQ(opposite.w, 0.0f);
    // Lengths 2 and 1 in the same direction give the identity, so only the direction counts.
    const IosShellQuaternion same = RotationBetweenVectors({0, 0, 2}, {0, 0, 1});
    EXPECT_EQ(same.w, 1.0f);
    // A vector of length zero has no direction; the answer is the identity and not a division by
    // zero.
    const IosShellQuaternion none = RotationBetweenVectors({0, 0, 0}, {0, 0, 1});
    EXPECT_EQ(none.w, 1.0f);
    // A turn of 90 degrees about z: z and w are the sine and cosine of half the angle, 45 degrees.
    const IosShellQuaternion quarter = RotationBetweenVectors({1, 0, 0}, {0, 1, 0});
    EXPECT_FLOAT_EQ(quarter.z, 0.70710677f);
    EXPECT_FLOAT_EQ(quarter.w, 0.70710677f);
}

}  // namespace ControllerInputTestsFile
