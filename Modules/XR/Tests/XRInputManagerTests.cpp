/*
 * Drives fake XR devices through the input device registry and reads the result back from the
 * legacy joystick input. A test makes a device with a provider, gives it features, connects it,
 * sets feature values and calls Frame. The registry's update then carries the values to the XR
 * input manager, which writes them as axes and buttons in the device's row, while row 0 gathers
 * the buttons of the joysticks together. The managers are shared between tests, so the fixture
 * resets the input state first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Modules/XR/Tests/XRTestSupport.h"
#include "Modules/XR/XRInputManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"

namespace XRInputManagerTestsFile
{
    using XRTest::FakeDevice;
    using XRTest::ProviderScope;

    class XRInputManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The input manager may already exist; only one made here is destroyed in TearDown.
            madeInput = GetInputManagerPtr() == nullptr;
            if (madeInput)
                CreateInputManager();
            GetInputManager().ResetInputAxes();
            ASSERT_NE(GetXRInputManager(), nullptr);
            // Forgets button state left by an earlier test, which could otherwise hide a press or
            // fake a release.
            GetXRInputManager()->OnResetState();
        }
        void TearDown() override
        {
            if (madeInput)
                DestroyInputManager();
        }
        static int32_t RowOf(const XRInputDevice& device)
        {
            // Row 0 stands for any joystick, so the registry's index 0 is row 1.
            return GetJoystickNameRegistry().GetJoystickIndex(device.name.c_str()) + 1;
        }
        static float Axis(const XRInputDevice& device, int32_t axis)
        {
            return GetInputManager().GetJoystickPosition(RowOf(device), axis);
        }
        static void Frame() { GetXRInputDeviceRegistry().Update(0); }
        bool madeInput = false;
    };

    // One named feature on a hand controller and where the legacy input
    // shows it: the axes (x, then y) or the button of the device's row.
    struct MappingCase
    {
        int32_t role;
        const char* usage;
        int32_t type;
        int32_t axis;
        int32_t secondAxis;
        bool invertY;
    };
    // Axis ids count from 1 and button ids from 0: AxisId5 starts at axis 4, with y on 5, while
    // ButtonId19 is button 19. AxisId28 is axis 27, so its y has nowhere to go. The y of the hand
    // sticks is inverted, that of DPad and the generic axes is not.
    const MappingCase kMappingCases[] = {
        {kXRRoleRightHanded, "Primary2DAxis", kXRFeatureAxis2D, 3, 4, true},
        {kXRRoleLeftHanded, "Primary2DAxis", kXRFeatureAxis2D, 0, 1, true},
        {kXRRoleLeftHanded, "DPad", kXRFeatureAxis2D, 5, 6, false},
        {kXRRoleRightHanded, "Secondary2DAxis", kXRFeatureAxis2D, 18, 19, true},
        {kXRRoleLeftHanded, "Trigger", kXRFeatureAxis1D, 8, -1, false},
        {kXRRoleRightHanded, "Trigger", kXRFeatureAxis1D, 9, -1, false},
        {kXRRoleRightHanded, "CombinedTrigger", kXRFeatureAxis1D, 2, -1, false},
        {kXRRoleLeftHanded, "PinkyFinger", kXRFeatureAxis1D, 26, -1, false},
        {kXRRoleRightHanded, "PrimaryButton", kXRFeatureBinary, 0, -1, false},
        {kXRRoleLeftHanded, "PrimaryButton", kXRFeatureBinary, 2, -1, false},
        {kXRRoleLeftHanded, "Thumbrest", kXRFeatureBinary, 18, -1, false},
        {kXRRoleRightHanded, "MenuButton", kXRFeatureBinary, 7, -1, false},
        // Generic usages map by number, on any role.
        {kXRRoleGeneric, "ButtonId19", kXRFeatureBinary, 19, -1, false},
        {kXRRoleGameController, "AxisId1", kXRFeatureAxis1D, 0, -1, false},
        {kXRRoleGameController, "AxisId5", kXRFeatureAxis2D, 4, 5, false},
        // The last axis has no second one.
        {kXRRoleGeneric, "AxisId28", kXRFeatureAxis2D, 27, -1, false},
    };
}
using namespace XRInputManagerTestsFile;

TEST_F(XRInputManagerTest, EachMappedFeatureWritesItsAxesOrButtonInTheDevicesRow)
{
    for (const MappingCase& c : kMappingCases)
    {
        SCOPED_TRACE(std::string(c.usage) + " role " + std::to_string(c.role));
        ProviderScope provider(1);
        FakeDevice& fake = provider.Make("Test Controller", c.role, 5);
        const int32_t feature = fake.Add(c.usage, c.type);
        XRInputDevice& device = provider.Connect(fake);
        ASSERT_EQ(GetXRInputManager()->GetRecords().size(), 1u);
        const XRInputManager::Mapping& mapping = GetXRInputManager()->GetRecords()[0]->mappings[0];
        EXPECT_EQ(mapping.axisOrButton, c.axis);
        EXPECT_EQ(mapping.secondAxis, c.secondAxis);

        if (c.type == kXRFeatureAxis2D)
        {
            // Both values are exact in binary, and x and y differ so that swapped axes would be
            // noticed.
            fake.SetVector(feature, 0.5f, 0.25f);
            Frame();
            EXPECT_EQ(Axis(device, c.axis), 0.5f);
            if (c.secondAxis >= 0)
            {
                EXPECT_EQ(Axis(device, c.secondAxis), c.invertY ? -0.25f : 0.25f);
            }
        }
        else if (c.type == kXRFeatureAxis1D)
        {
            fake.SetFloat(feature, 0.75f);
            Frame();
            EXPECT_EQ(Axis(device, c.axis), 0.75f);
        }
        else
        {
            fake.SetBool(feature, true);
            Frame();
            // A press shows twice: in the device's own row and in row 0, which answers for
            // whichever joystick was pressed.
            EXPECT_TRUE(GetInputManager().GetKeyHeld(GetJoystickButtonKeyCode(RowOf(device), c.axis)));
            EXPECT_TRUE(GetInputManager().GetKeyHeld(GetJoystickButtonKeyCode(0, c.axis)));
        }
        // Leaves no device or axis value behind that the next case could read as its own.
        provider.Disconnect(fake);
        GetInputManager().ResetInputAxes();
    }
}

TEST_F(XRInputManagerTest, AFeatureOfAnotherTypeOrRoleIsNotMappedAndADeviceWithoutMappingsGetsNoRecord)
{
    ProviderScope provider(1);
    // A hand feature on a head-mounted display, a trigger of the wrong type.
    FakeDevice& head = provider.Make("Visor", kXRRoleGeneric, 1);
    // The table above maps this usage for the two hand roles, and this device is generic.
    head.Add("Primary2DAxis", kXRFeatureAxis2D);
    FakeDevice& wrong = provider.Make("Wand", kXRRoleRightHanded, 2);
    wrong.Add("Trigger", kXRFeatureBinary);
    // The id is one that could map, but a button needs a binary feature and this one is an axis.
    wrong.Add("ButtonId3", kXRFeatureAxis1D);
    provider.Connect(head);
    provider.Connect(wrong);
    EXPECT_TRUE(GetXRInputManager()->GetRecords().empty());
    // Having no record does not keep a device out: both still count as connected.
    EXPECT_EQ(GetXRInputDeviceRegistry().m_ConnectedDevices.size(), 2u);
}

TEST_F(XRInputManagerTest, AUsageIsFoundByItsHashWhateverItsName)
{
    ProviderScope provider(1);
    FakeDevice& fake = provider.Make("Renamed Wand", kXRRoleRightHanded, 3);
    // The name matches no usage. The hash alone ties the feature to the trigger, which for a right
    // hand is axis 9.
    const int32_t trigger = fake.AddWithHash("Index Pull", HashInputFeatureUsage("Trigger"), kXRFeatureAxis1D);
    XRInputDevice& device = provider.Connect(fake);
    EXPECT_EQ(XRInputDeviceRegistry::FindFeatureIndex(device, "Trigger"), trigger);
    fake.SetFloat(trigger, 0.75f);
    Frame();
    EXPECT_EQ(Axis(device, 9), 0.75f);
    EXPECT_EQ(HashInputFeatureUsage("Trigger"), HashInputFeatureUsage("Trigger"));
    EXPECT_NE(HashInputFeatureUsage("Trigger"), HashInputFeatureUsage("trigger"));
}

TEST_F(XRInputManagerTest, TwoDevicesPressingOneButtonPutTheAnyJoystickButtonDownOnceAndUpWhenBothLetGo)
{
    ProviderScope provider(1);
    FakeDevice& left = provider.Make("Left Pad", kXRRoleGeneric, 1);
    FakeDevice& right = provider.Make("Right Pad", kXRRoleGeneric, 2);
    const int32_t a = left.Add("ButtonId0", kXRFeatureBinary);
    const int32_t b = right.Add("ButtonId0", kXRFeatureBinary);
    provider.Connect(left);
    provider.Connect(right);
    // Joystick 0, button 0: the shared button that ButtonId0 of both pads feeds.
    const int32_t any = GetJoystickButtonKeyCode(0, 0);
    InputManager& input = GetInputManager();

    struct Step
    {
        bool left, right;
        bool down, held, up;
    };
    // Rows in order: both press, both hold, left lets go while right still holds, right lets go
    // too, then rest. Down and up last one frame, and up waits for the last pad.
    const Step steps[] = {
        {true, true, true, true, false},
        {true, true, false, true, false},
        {false, true, false, true, false},
        {false, false, false, false, true},
        {false, false, false, false, false},
    };
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i)
    {
        const Step& s = steps[i];
        left.SetBool(a, s.left);
        right.SetBool(b, s.right);
        // The previous frame is closed before the update, so that the down and up read below stem
        // from this step's values.
        input.InputEndFrame();
        Frame();
        EXPECT_EQ(input.GetKeyDown(any), s.down) << i;
        EXPECT_EQ(input.GetKeyHeld(any), s.held) << i;
        EXPECT_EQ(input.GetKeyUp(any), s.up) << i;
    }
}

TEST_F(XRInputManagerTest, DisconnectingMarksTheJoystickGoneAndTheResetEventForgetsEveryButton)
{
    ProviderScope provider(1);
    FakeDevice& fake = provider.Make("Tracked Pad", kXRRoleGeneric, 4);
    const int32_t button = fake.Add("ButtonId2", kXRFeatureBinary);
    provider.Connect(fake);
    fake.SetBool(button, true);
    Frame();
    XRInputManager& manager = *GetXRInputManager();
    // A button has two bytes, and a reset leaves both at 255. ANDed they give 255 only if both
    // still hold it, so the check works whichever byte the update wrote.
    EXPECT_NE(manager.m_AnyButtons[2][0] & manager.m_AnyButtons[2][1], XRInputManager::kNoValue);

    // The reset event (a scene unloaded) clears all 40 bytes and the parity.
    GetXRInputDeviceRegistry().ResetState();
    for (int n = 0; n < XRInputManager::kAnyButtonCount; ++n)
        EXPECT_TRUE(manager.m_AnyButtons[n][0] == 255 && manager.m_AnyButtons[n][1] == 255) << n;
    EXPECT_EQ(manager.m_Parity, 0);

    provider.Disconnect(fake);
    EXPECT_TRUE(manager.GetRecords().empty());
    // Starts as true so that a name missing from the list fails too: the entry has to remain and
    // be marked as gone.
    bool connected = true;
    for (const JoystickNameRegistry::Entry& entry : GetJoystickNameRegistry().GetNames())
        if (entry.name == "Tracked Pad")
            connected = entry.connected;
    EXPECT_FALSE(connected);
}

TEST_F(XRInputManagerTest, TheRegistryFindsDevicesOnlyThroughAnExistingProvider)
{
    ProviderScope first(0), second(1), third(2);
    FakeDevice& fake = third.Make("Pad", kXRRoleGeneric, 9);
    third.Connect(fake);
    XRInputDeviceRegistry& registry = GetXRInputDeviceRegistry();
    EXPECT_EQ(registry.GetDevice(third.IdFor(9)), &fake.device);
    // Here the provider exists and the device does not. The next id carries provider 7 in its
    // upper 32 bits, and no such provider exists.
    EXPECT_EQ(registry.GetDevice(third.IdFor(8)), nullptr);
    EXPECT_EQ(registry.GetDevice((uint64_t(7) << 32) | 9), nullptr);
    EXPECT_EQ(registry.SendDeviceCommand(kXRHapticStopCommand, (uint64_t(7) << 32) | 9, nullptr, 0), 0);

    // A second connection of one id is ignored; a disconnection of an
    // unknown one too.
    registry.OnDeviceConnected(fake.device);
    EXPECT_EQ(registry.m_ConnectedDevices.size(), 1u);
    // Built without a provider, so its id 77 was never connected.
    FakeDevice stranger("Stranger", kXRRoleGeneric, 77);
    registry.OnDeviceDisconnected(stranger.device);
    EXPECT_EQ(registry.m_ConnectedDevices.size(), 1u);

    // Values outside the state bytes, or of another type, are not read.
    float value = 1.0f;
    fake.Add("AxisId2", kXRFeatureAxis1D);
    // Offset 1000 lies past the fake's state bytes, so the feature exists but its value cannot be
    // read. Index -1 and index 5 name no feature at all.
    fake.device.features.back().stateOffset = 1000;
    EXPECT_FALSE(XRInputDeviceRegistry::TryGetFeatureValue(fake.device, 0, value));
    EXPECT_FALSE(XRInputDeviceRegistry::TryGetFeatureValue(fake.device, -1, value));
    EXPECT_EQ(XRInputDeviceRegistry::GetFeatureType(fake.device, 5), -1);
}
