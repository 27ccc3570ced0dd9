/*
 * Drives an InputManager through keys, joystick rows, mouse deltas, text-field focus and stored
 * data, and checks what its queries return. Most tests feed raw state with the Set calls and then
 * either call ProcessInput directly or run Frame, which steps the clock and calls the frame
 * systems in player-loop order. Key down and up flags last until InputEndFrame, so where that call
 * falls decides what the next query sees. The stored-data test upgrades a version 1 layout, and
 * the last test covers the quit request and the joystick name registry.
 */
#include "Runtime/Input/InputManager.h"

#include <gtest/gtest.h>

#include "Platform/AppShell/Clock.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace
{
    // Builds both managers anew for each test, so keys, axes and focus set by one test cannot
    // reach the next. The clock is stepped by hand, which makes the axis values repeatable.
    class InputManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            input = CreateInputManager();
            time = CreateTimeManager();
        }
        void TearDown() override
        {
            // Reverse order of creation.
            DestroyTimeManager();
            DestroyInputManager();
        }

        // A frame of the player loop as far as input goes, with a scaled delta of dt.
        void Frame(float dt = 0.1f)
        {
            // The scale has to be 1 before the time manager updates, or the scaled delta would
            // differ from dt.
            time->SetTimeScale(1.0f);
            appshell::StepClock(dt);
            time->Update();
            // The focus check opens the frame and the axis reset closes it. Focus that arrives
            // between the two is therefore handled in the same frame.
            CheckTextFieldInputSystem();
            UpdateInputManagerSystem();
            InputEndFrameSystem();
            ResetInputAxisSystem();
        }

        // Both pointers are valid only from SetUp to TearDown.
        InputManager* input = nullptr;
        TimeManager* time = nullptr;
    };

    // A manager as version 1 stored it: the axes without the later defaults.
    struct OldInputManager
    {
        dynamic_array<InputAxis> m_Axes;
        static const char* GetTypeString() { return "InputManager"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(1);
            TRANSFER(m_Axes);
        }
    };
}

TEST_F(InputManagerTest, KeyPressedAndReleasedBetweenFramesIsSeenForOneFrame)
{
    const int32_t space = GetKeyCodeForName("space");
    input->SetKeyState(space, true);
    input->SetKeyState(space, false);
    // The press and release leave the key not held, yet the down and up flags both stay set until
    // InputEndFrame. That is how a tap shorter than a frame is still noticed.
    EXPECT_TRUE(input->IsKeyHeldOrDown(space));
    EXPECT_TRUE(input->GetKeyDown(space));
    EXPECT_TRUE(input->GetKeyUp(space));
    EXPECT_FALSE(input->GetKeyHeld(space));
    input->InputEndFrame();
    EXPECT_FALSE(input->IsKeyHeldOrDown(space));
    EXPECT_FALSE(input->GetKeyDown(space));
    EXPECT_FALSE(input->GetKeyUp(space));

    // Held across frames: one key-down only, the state stays after the end of frame.
    input->SetKeyState(space, true);
    input->InputEndFrame();
    // A repeated press of a key already held must not raise the down flag again.
    input->SetKeyState(space, true);
    EXPECT_FALSE(input->GetKeyDown(space));
    EXPECT_TRUE(input->IsKeyHeldOrDown(space));
    // Out-of-range codes are ignored.
    input->SetKeyState(-1, true);
    // The highest key code is 669, so 670 is the first one past the end.
    input->SetKeyState(670, true);
    EXPECT_FALSE(input->IsKeyHeldOrDown(670));
    EXPECT_FALSE(input->IsKeyHeldOrDown(0));
}

TEST_F(InputManagerTest, JoystickRowsMergeIntoRowZeroByStrictlyLargerMagnitude)
{
    // Axis 0 gets -0.8 from row 3 and 0.8 from row 5. The magnitudes are equal, and since only a
    // strictly larger one replaces the value, the lower row keeps it. On axis 1, -0.5 from row 2
    // beats 0.3 from row 7.
    input->SetJoystickPosition(3, 0, -0.8f);
    input->SetJoystickPosition(5, 0, 0.8f);
    input->SetJoystickPosition(7, 1, 0.3f);
    input->SetJoystickPosition(2, 1, -0.5f);
    input->SetJoystickPosition(0, 2, 0.9f);  // row 0 is rebuilt every frame
    input->ProcessInput();
    EXPECT_EQ(input->GetJoystickPosition(0, 0), -0.8f);
    EXPECT_EQ(input->GetJoystickPosition(0, 1), -0.5f);
    // No other row feeds axis 2, so the 0.9 written straight into row 0 is gone after the merge.
    EXPECT_EQ(input->GetJoystickPosition(0, 2), 0.0f);
    // Out of range: ignored and read as 0.
    input->SetJoystickPosition(17, 0, 1.0f);
    input->SetJoystickPosition(1, 28, 1.0f);
    EXPECT_EQ(input->GetJoystickPosition(17, 0), 0.0f);
    EXPECT_EQ(input->GetJoystickPosition(1, 28), 0.0f);
    EXPECT_EQ(input->GetJoystickPosition(-1, 0), 0.0f);
}

TEST_F(InputManagerTest, AxisQueriesByNameTakeTheLargerMagnitudeFirstOnATie)
{
    Frame();
    Frame();
    // Keys ("right", raw 1) and the joystick axis (processed value) share the name.
    input->SetJoystickPosition(1, 0, -0.6f);
    input->SetKeyState(GetKeyCodeForName("right"), true);
    input->ProcessInput();
    // The key's 1 outweighs the joystick's -0.6.
    EXPECT_EQ(input->GetAxisRaw("Horizontal"), 1.0f);
    input->SetKeyState(GetKeyCodeForName("right"), false);
    // Without this the key's down flag would survive the release, and the key would still count as
    // held or down.
    input->InputEndFrame();
    // With the key at 0 the joystick decides the result, and its -2.0 comes back as -1.
    input->SetJoystickPosition(1, 0, -2.0f);
    input->ProcessInput();
    EXPECT_EQ(input->GetAxisRaw("Horizontal"), -1.0f);

    // A tie: the first axis of the name wins, so +1 beats a later -1.
    dynamic_array<InputAxis>& axes = input->GetAxes();
    axes.clear();
    InputAxis a{core::string("Tie")}, b{core::string("Tie")};
    // The first slot of SetKeys pulls the axis to +1 and the second to -1, so the two axes tie in
    // magnitude with opposite signs.
    a.SetKeys(GetKeyCodeForName("up"), 0, 0, 0);
    b.SetKeys(0, GetKeyCodeForName("down"), 0, 0);
    axes.push_back(a);
    axes.push_back(b);
    input->SetKeyState(GetKeyCodeForName("up"), true);
    input->SetKeyState(GetKeyCodeForName("down"), true);
    input->ProcessInput();
    EXPECT_EQ(input->GetAxisRaw("Tie"), 1.0f);
    // An unknown name reads as 0 and is not an error.
    EXPECT_EQ(input->GetAxisRaw("Missing"), 0.0f);
    EXPECT_EQ(input->GetAxisRaw(""), 0.0f);
}

TEST_F(InputManagerTest, FramesWithoutInputLeaveTheAxesAndAnyNewInputMovesThemAtOnce)
{
    // The default axes: 0 "Horizontal" (keys), 6 "Mouse X", 8 "Mouse ScrollWheel",
    // 9 "Horizontal" (joystick axis 0).
    struct Feed
    {
        const char* what;
        size_t axis;
        void (*feed)(InputManager&);
    };
    const Feed feeds[] = {
        {"a held key", 0, [](InputManager& in) { in.SetKeyState(GetKeyCodeForName("right"), true); }},
        {"a joystick", 9, [](InputManager& in) { in.SetJoystickPosition(1, 0, 0.7f); }},
        {"mouse motion", 6, [](InputManager& in) { in.SetMouseDelta(Vector2f(3, 0)); }},
        {"the scroll wheel", 8, [](InputManager& in) { in.SetMouseScrollDelta(Vector2f(0, 2)); }},
    };
    // Read through the const side: handing out the axes for change wakes the update.
    const auto value = [this](size_t axis) { return static_cast<const InputManager&>(*input).GetAxes()[axis].GetValue(); };
    for (const Feed& f : feeds)
    {
        // Clears what the previous row fed. Otherwise the right key, for one, would still be held
        // during the idle frames of the joystick row.
        input->CheckConsistency();
        for (int i = 0; i < 3; ++i)
            Frame();
        EXPECT_EQ(value(f.axis), 0.0f) << f.what;
        f.feed(*input);
        Frame();
        EXPECT_GT(value(f.axis), 0.0f) << f.what << " is seen in the first frame after the idle ones";
    }

    // A released key's axis falls back frame by frame to 0, never held half-way.
    input->CheckConsistency();
    const int32_t right = GetKeyCodeForName("right");
    input->SetKeyState(right, true);
    for (int i = 0; i < 3; ++i)
        Frame();
    input->SetKeyState(right, false);
    float last = value(0);
    // The axis must start well above 0, or the fall could not be watched over several frames.
    ASSERT_GT(last, 0.5f);
    // Stops at 0 or after six frames. The check after the loop tells the two apart, since an axis
    // that stuck half-way would leave last above 0.
    for (int i = 0; i < 6 && last > 0.0f; ++i)
    {
        Frame();
        const float now = value(0);
        EXPECT_LT(now, last) << "frame " << i << " after the release";
        last = now;
    }
    EXPECT_EQ(last, 0.0f);

    // A joystick back at the centre brings its axis back with it.
    input->SetJoystickPosition(1, 0, 0.7f);
    Frame();
    // Unlike the key axis, which falls over several frames, the joystick axis must be back at 0
    // after a single frame.
    input->SetJoystickPosition(1, 0, 0.0f);
    Frame();
    EXPECT_EQ(value(9), 0.0f);
}

TEST_F(InputManagerTest, AnAxisWithoutGravityKeepsItsValueThroughIdleFramesAndIsStillRead)
{
    // Queries go through this const reference, because the non-const GetAxes would wake the update
    // and hide a wrongly skipped frame.
    const InputManager& in = *input;
    Frame();
    Frame();
    EXPECT_TRUE(in.AxesAtZero()) << "idle default axes read 0 by any name";
    EXPECT_FALSE(in.AnyKeyDownThisFrame());

    InputAxis held{core::string("Held")};
    held.SetKeys(GetKeyCodeForName("f6"), 0, 0, 0);
    // Gravity is what pulls a released key axis back. At 0 the value reached while the key was
    // held stays.
    held.gravity = 0.0f;
    held.sensitivity = 1.0f;
    input->GetAxes().push_back(held);
    input->SetKeyState(GetKeyCodeForName("f6"), true);
    // The flag is visible as soon as the key is set, before a frame has run.
    EXPECT_TRUE(in.AnyKeyDownThisFrame());
    Frame();
    input->SetKeyState(GetKeyCodeForName("f6"), false);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_FALSE(in.AxesAtZero()) << "a value kept without gravity is not 0";
    EXPECT_GT(in.GetAxes().back().GetValue(), 0.0f);
}

TEST_F(InputManagerTest, ButtonQueriesLookAtEveryKeyOfKeyAxesOfTheName)
{
    const int32_t joystickButton0 = GetJoystickButtonKeyCode(0, 0);
    input->SetKeyState(joystickButton0, true);
    EXPECT_TRUE(input->GetButtonDown("Fire1")) << "the second \"Fire1\" axis has joystick button 0";
    EXPECT_TRUE(input->GetButtonDown("Submit"));
    EXPECT_FALSE(input->GetButtonDown("Fire2"));
    EXPECT_FALSE(input->GetButtonUp("Fire1"));
    EXPECT_FALSE(input->GetButtonDown("Horizontal ")) << "names match whole";
    // Ends the press frame first, so that the release below is seen without the old down flag.
    input->InputEndFrame();
    input->SetKeyState(joystickButton0, false);
    EXPECT_TRUE(input->GetButtonUp("Fire1"));
    EXPECT_FALSE(input->GetButtonDown("Fire1"));
    // Mouse axes are never buttons.
    input->GetAxes()[6].SetKeys(joystickButton0, 0, 0, 0);
    EXPECT_FALSE(input->GetButtonUp("Mouse X"));
}

TEST_F(InputManagerTest, TextFieldFocusZeroesEverythingOnceAtTheEndOfThatFrame)
{
    const int32_t right = GetKeyCodeForName("right");
    Frame();
    Frame();
    input->SetKeyState(right, true);
    input->SetJoystickPosition(2, 0, 0.7f);
    Frame();
    // Makes sure there is a value to clear, as the zero checks below would otherwise pass on an
    // idle axis.
    ASSERT_GT(input->GetAxes()[0].GetValue(), 0.0f);

    // Focus arrives during the frame (after the frame-start check).
    time->Update();
    CheckTextFieldInputSystem();
    UpdateInputManagerSystem();
    input->SetTextFieldInput(true);
    InputEndFrameSystem();
    ResetInputAxisSystem();
    EXPECT_FALSE(input->GetKeyHeld(right));
    EXPECT_EQ(input->GetJoystickPosition(2, 0), 0.0f);
    for (const InputAxis& axis : input->GetAxes())
    {
        EXPECT_EQ(axis.GetValue(), 0.0f);
        EXPECT_EQ(axis.GetValueRaw(), 0.0f);
    }

    // Still focused next frame: keys pressed now are kept.
    input->SetKeyState(right, true);
    Frame();
    EXPECT_TRUE(input->GetKeyHeld(right));
}

TEST_F(InputManagerTest, ResetRestoresDefaultsAndConsistencyCheckZeroesState)
{
    input->GetAxes().clear();
    input->SetCompositionString("kana");
    input->Reset();
    EXPECT_EQ(input->GetAxes().size(), 18u);
    EXPECT_EQ(input->GetCompositionString(), "");

    input->SetKeyState(GetKeyCodeForName("a"), true);
    input->SetMouseDelta(Vector2f(3, 4));
    // Zeroes keys and mouse motion directly, without a frame having to run.
    input->CheckConsistency();
    EXPECT_FALSE(input->GetKeyHeld(GetKeyCodeForName("a")));
    EXPECT_EQ(input->GetMouseDelta().x, 0.0f);
    EXPECT_TRUE(input->GetSimulateMouseWithTouches());
}

TEST_F(InputManagerTest, StoredManagerRoundTripsAndVersionOneGainsSubmitAndCancel)
{
    input->GetAxes().resize_initialized(2);
    input->GetAxes()[1].SetName("Custom");
    input->GetAxes()[1].SetKeys(GetKeyCodeForName("f5"), 0, 0, 0);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*input, bytes);
    // Puts the 18 default axes back, so the two found after reading can only come from the buffer.
    input->Reset();
    ReadObjectFromBuffer(*input, bytes);
    ASSERT_EQ(input->GetAxes().size(), 2u);
    EXPECT_EQ(input->GetAxes()[1].GetName(), "Custom");
    EXPECT_EQ(input->GetAxes()[1].GetPositiveKey(), GetKeyCodeForName("f5"));

    OldInputManager old;
    old.m_Axes.push_back(InputAxis(core::string("Old")));
    TypeTree tree;
    BuildTypeTreeForValue(old, "InputManager", tree);
    dynamic_array<uint8_t> oldBytes(kMemTempAlloc);
    WriteObjectToVector(old, oldBytes);
    ASSERT_TRUE(ReadValueWithTypeTree(*input, "InputManager", tree, oldBytes));
    // One stored axis plus two named "Submit" and one named "Cancel", appended after it in that
    // order.
    ASSERT_EQ(input->GetAxes().size(), 4u);
    EXPECT_EQ(input->GetAxes()[0].GetName(), "Old");
    EXPECT_EQ(input->GetAxes()[1].GetName(), "Submit");
    EXPECT_EQ(input->GetAxes()[2].GetName(), "Submit");
    EXPECT_EQ(input->GetAxes()[3].GetName(), "Cancel");

    // The current version read through its own tree gains nothing.
    GenerateTypeTree(*input, tree);
    WriteObjectToBuffer(*input, bytes);
    ASSERT_TRUE(ReadValueWithTypeTree(*input, "InputManager", tree, bytes));
    EXPECT_EQ(input->GetAxes().size(), 4u);
}

TEST_F(InputManagerTest, QuitRequestAndJoystickNameRegistry)
{
    input->SetShouldQuit(true, 3);
    EXPECT_TRUE(input->ShouldQuit());
    EXPECT_EQ(input->GetExitCode(), 3);

    // Static because the platform function is a captureless lambda and can reach only static data.
    static std::vector<core::string> s_Platform;
    s_Platform = {core::string("Pad A"), core::string("Pad B")};
    JoystickNameRegistry registry;
    EXPECT_EQ(registry.GetJoystickIndex(nullptr), -1);
    // A name not seen before is added, so it gets index 0 and not -1.
    EXPECT_EQ(registry.GetJoystickIndex("XR Left"), 0) << "no platform names yet";
    JoystickNameRegistry::SetPlatformNamesFunction([](std::vector<core::string>& names) { names = s_Platform; });
    EXPECT_EQ(registry.GetJoystickIndex("XR Right"), 1) << "refreshed at most once a second";
    // Moves past the one-second refresh limit. The two platform names then come first and shift
    // "XR Left" from 0 to 2, so an index is not stable across refreshes.
    appshell::StepClock(1.5);
    EXPECT_EQ(registry.GetJoystickIndex("XR Left"), 2);
    EXPECT_EQ(registry.GetJoystickIndex("XR Right"), 3);
    registry.SetConnected("XR Left", false);
    // GetNames lists the names added by lookup, without the platform's, so "XR Left" is entry 0
    // here although its joystick index is 2.
    EXPECT_FALSE(registry.GetNames()[0].connected);
    EXPECT_TRUE(registry.GetNames()[1].connected);
    // The function is shared by all registries, so it is removed before the test ends.
    JoystickNameRegistry::SetPlatformNamesFunction(nullptr);
}
