#include "Runtime/Input/InputAxis.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Input/InputManager.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace
{
    class InputAxisTest : public ::testing::Test
    {
    protected:
        void SetUp() override { input = CreateInputManager(); }
        void TearDown() override { DestroyInputManager(); }

        InputAxis& Axis(size_t index) { return input->GetAxes()[index]; }
        // Frames of one axis with the given key held (0 for none).
        std::vector<float> Frames(InputAxis& axis, int32_t heldKey, int count, float dt = 0.1f)
        {
            std::vector<float> values;
            for (int i = 0; i < count; ++i)
            {
                if (heldKey != 0)
                    input->SetKeyState(heldKey, true);
                axis.Update(*input, dt);
                values.push_back(axis.GetValue());
                input->InputEndFrame();
                if (heldKey != 0)
                    input->SetKeyState(heldKey, false);
                input->InputEndFrame();
            }
            return values;
        }

        InputManager* input = nullptr;
    };

    void ExpectValues(const std::vector<float>& actual, const std::vector<float>& expected)
    {
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "frame " << i;
    }

    // An axis as a file stores it, with a key name of its own choosing.
    struct StoredAxis
    {
        core::string m_Name, descriptiveName, descriptiveNegativeName, negativeButton, positiveButton,
            altNegativeButton, altPositiveButton;
        float gravity = 0, dead = 0, sensitivity = 0;
        bool snap = false, invert = false;
        int32_t type = 0, axis = 0, joyNum = 0;
        static const char* GetTypeString() { return "InputAxis"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(3);
            TRANSFER(m_Name);
            TRANSFER(descriptiveName);
            TRANSFER(descriptiveNegativeName);
            TRANSFER(negativeButton);
            TRANSFER(positiveButton);
            TRANSFER(altNegativeButton);
            TRANSFER(altPositiveButton);
            TRANSFER(gravity);
            TRANSFER(dead);
            TRANSFER(sensitivity);
            TRANSFER(snap);
            TRANSFER(invert);
            transfer.Align();
            TRANSFER(type);
            TRANSFER(axis);
            TRANSFER(joyNum);
        }
    };
}

TEST_F(InputAxisTest, DefaultAxesAreTheEighteenOfTheTable)
{
    const char* names[] = {"Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump", "Mouse X", "Mouse Y",
                           "Mouse ScrollWheel", "Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump",
                           "Submit", "Submit", "Cancel"};
    ASSERT_EQ(input->GetAxes().size(), 18u);
    for (size_t i = 0; i < 18; ++i)
    {
        EXPECT_EQ(Axis(i).GetName(), names[i]) << i;
        EXPECT_EQ(Axis(i).GetNameHash(), HashAxisName(names[i], std::strlen(names[i])));
        EXPECT_EQ(Axis(i).joyNum, 0);
    }
    EXPECT_EQ(Axis(0).GetPositiveKey(), GetKeyCodeForName("right"));
    EXPECT_EQ(Axis(0).GetAltNegativeKey(), GetKeyCodeForName("a"));
    EXPECT_EQ(Axis(2).GetAltPositiveKey(), GetKeyCodeForName("mouse 0"));
    EXPECT_EQ(Axis(9).dead, 0.19f);
    EXPECT_TRUE(Axis(10).invert);
    EXPECT_EQ(Axis(8).axis, 2);
    EXPECT_EQ(Axis(15).GetAltPositiveKey(), 330);
    EXPECT_EQ(Axis(17).GetPositiveKey(), GetKeyCodeForName("escape"));
    EXPECT_EQ(Axis(6).dead, 0.0f);
    EXPECT_EQ(Axis(5).dead, 0.001f);
    // FNV-1a of "a": the published value.
    EXPECT_EQ(HashAxisName("a", 1), 0xe40c292cu);
    EXPECT_EQ(HashAxisName("", 0), 2166136261u);
}

TEST_F(InputAxisTest, KeyAxisRisesWithSensitivityFallsWithGravityAndSnaps)
{
    const int32_t right = GetKeyCodeForName("right");
    const int32_t left = GetKeyCodeForName("left");
    InputAxis& horizontal = Axis(0);
    ExpectValues(Frames(horizontal, right, 5), {0.3f, 0.6f, 0.9f, 1.0f, 1.0f});
    ExpectValues(Frames(horizontal, 0, 4), {0.7f, 0.4f, 0.1f, 0.0f});

    // Snap: the opposite direction first jumps to 0, then moves on.
    Frames(horizontal, right, 2);
    input->SetKeyState(right, false);
    ExpectValues(Frames(horizontal, left, 2), {0.0f, -0.3f});

    // Both held: the value freezes and the raw value is 0.
    Frames(horizontal, right, 1);
    input->SetKeyState(right, true);
    input->SetKeyState(left, true);
    const float frozen = horizontal.GetValue();
    horizontal.Update(*input, 0.1f);
    EXPECT_EQ(horizontal.GetValue(), frozen);
    EXPECT_EQ(horizontal.GetValueRaw(), 0.0f);
}

TEST_F(InputAxisTest, JoystickAxisHonoursDeadZoneClampAndInversion)
{
    InputAxis& horizontal = Axis(9);
    struct Case
    {
        float joystick, value;
    } cases[] = {{0.1f, 0.0f}, {0.6f, (0.6f - 0.19f) / 0.81f}, {1.5f, 1.0f}, {-0.6f, -((0.6f - 0.19f) / 0.81f)},
                 {-2.0f, -1.0f}, {0.19f, 0.0f}};
    for (const Case& c : cases)
    {
        input->SetJoystickPosition(0, 0, c.joystick);
        horizontal.Update(*input, 0.1f);
        EXPECT_FLOAT_EQ(horizontal.GetValue(), c.value) << c.joystick;
        EXPECT_EQ(horizontal.GetValueRaw(), c.joystick);
    }

    InputAxis& vertical = Axis(10);
    input->SetJoystickPosition(0, 1, 1.0f);
    for (int frame = 0; frame < 3; ++frame)
    {
        vertical.Update(*input, 0.1f);
        EXPECT_EQ(vertical.GetValue(), -1.0f) << "inverted every frame, not every other";
        EXPECT_EQ(vertical.GetValueRaw(), -1.0f);
    }
}

TEST_F(InputAxisTest, MouseAxesScaleTheDeltasWithoutClamp)
{
    input->SetMouseDelta(Vector2f(40.0f, -30.0f));
    input->SetMouseScrollDelta(Vector2f(2.0f, 5.0f));
    Axis(6).Update(*input, 0.1f);
    Axis(7).Update(*input, 0.1f);
    Axis(8).Update(*input, 0.1f);
    EXPECT_FLOAT_EQ(Axis(6).GetValue(), 4.0f);
    EXPECT_FLOAT_EQ(Axis(7).GetValue(), -3.0f);
    EXPECT_FLOAT_EQ(Axis(8).GetValue(), 0.5f) << "axis 2 reads the vertical scroll";
    EXPECT_EQ(Axis(8).GetValueRaw(), 5.0f);
}

TEST_F(InputAxisTest, SerializedAxisKeepsKeyNamesUnderBinaryAndTypeTreeVisitors)
{
    InputAxis original = Axis(0);
    original.descriptiveName = "Right";
    original.joyNum = 3;
    original.SetKeys(GetKeyCodeForName("joystick 16 button 19"), 0, GetKeyCodeForName("d"), 9999);

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(original, bytes);
    StoredAxis stored;
    ASSERT_TRUE(ReadObjectFromVector(stored, bytes));
    EXPECT_EQ(stored.positiveButton, "joystick 16 button 19");
    EXPECT_EQ(stored.negativeButton, "");
    EXPECT_EQ(stored.altPositiveButton, "d");
    EXPECT_EQ(stored.altNegativeButton, "") << "codes past the table are written as empty names";

    InputAxis binary;
    ASSERT_TRUE(ReadObjectFromVector(binary, bytes));
    EXPECT_EQ(binary.GetName(), "Horizontal");
    EXPECT_EQ(binary.GetNameHash(), original.GetNameHash());
    EXPECT_EQ(binary.GetPositiveKey(), 669);
    EXPECT_EQ(binary.GetAltPositiveKey(), GetKeyCodeForName("d"));
    EXPECT_EQ(binary.GetAltNegativeKey(), 0);
    EXPECT_EQ(binary.descriptiveName, "Right");
    EXPECT_EQ(binary.joyNum, 3);
    EXPECT_TRUE(binary.snap);
    EXPECT_EQ(binary.gravity, 3.0f);

    TypeTree tree;
    BuildTypeTreeForValue(original, "InputAxis", tree);
    InputAxis typed;
    ASSERT_TRUE(ReadValueWithTypeTree(typed, "InputAxis", tree, bytes));
    EXPECT_EQ(typed.GetPositiveKey(), 669);
    EXPECT_EQ(typed.GetNegativeKey(), GetKeyCodeForName(""));
    EXPECT_EQ(typed.sensitivity, 3.0f);
    EXPECT_EQ(typed.GetNameHash(), original.GetNameHash());

    // A stored name that is no key reads as no key and never fires.
    stored.positiveButton = "warp drive";
    WriteObjectToVector(stored, bytes);
    InputAxis unknown;
    ASSERT_TRUE(ReadObjectFromVector(unknown, bytes));
    EXPECT_EQ(unknown.GetPositiveKey(), 0);
    input->SetKeyState(0, true);
    unknown.Update(*input, 0.1f);
    EXPECT_EQ(unknown.GetValueRaw(), 0.0f);
}
