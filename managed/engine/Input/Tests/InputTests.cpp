/*
 * Calls the managed Input and Cursor classes and compares their values, and the class and text of
 * the exceptions they raise, with what the engine should answer. The fixture makes a native input
 * manager before a test and destroys it afterwards, so state set on the native side can be read
 * back through the managed side. The cursor test works without the fixture, because its state is
 * kept by the screen manager.
 */
#include "managed/engine/Input/Input.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"

// This file's own names: its test program compiles as one unit.
namespace InputTestsFile
{

using VezozEngine::Cursor;
using VezozEngine::CursorLockMode;
using VezozEngine::Input;
using VezozEngine::KeyCode;

namespace
{
    template<class Function>
    std::string Raised(Function function)
    {
        try
        {
            function();
        }
        catch (const mrt::Exception::Throwable& e)
        {
            mrt::Ref<mrt::String> message = e.Get()->GetMessage();
            return e.Get()->GetClass()->Name() + ": " + (message ? message->ToUtf8() : "");
        }
        return "<none>";
    }

    class ManagedInput : public ::testing::Test
    {
    protected:
        void SetUp() override { input = CreateInputManager(); }
        void TearDown() override { DestroyInputManager(); }
        InputManager* input = nullptr;
    };
}

TEST_F(ManagedInput, TheTouchAtTouchCountRaisesTheEnginesIndexError)
{
    // The count is one past the last valid index, so it tests the upper bound while -1 tests the
    // lower one.
    const int32_t count = Input::get_touchCount();
    EXPECT_EQ(Raised([&] { Input::GetTouch(count); }), "ArgumentException: Index out of bounds.");
    EXPECT_EQ(Raised([] { Input::GetTouch(-1); }), "ArgumentException: Index out of bounds.");
    EXPECT_TRUE(Input::get_touchSupported());
    EXPECT_FALSE(Input::get_mousePresent());
}

TEST_F(ManagedInput, MousePositionCarriesZeroDepth)
{
    // The native position has two components; the managed z must be filled in as zero.
    input->SetMousePosition(Vector2f(12.5f, 40.0f));
    const VezozEngine::Vector3 position = Input::get_mousePosition();
    EXPECT_EQ(position.x, 12.5f);
    EXPECT_EQ(position.y, 40.0f);
    EXPECT_EQ(position.z, 0.0f);
}

TEST_F(ManagedInput, KeyAndButtonChecksAreTheEnginesOwn)
{
    EXPECT_FALSE(Input::GetKey(KeyCode::None));
    EXPECT_EQ(Raised([] { Input::GetKeyDown((KeyCode)670); }), "ArgumentException: Invalid KeyCode enum.");
    EXPECT_EQ(Raised([] { Input::GetMouseButton(7); }), "ArgumentException: Invalid mouse button index.");
    EXPECT_EQ(Raised([] { Input::GetMouseButtonUp(-1); }), "ArgumentException: Invalid mouse button index.");
    // An unknown axis reads as zero and raises nothing.
    EXPECT_EQ(Input::GetAxisRaw(mrt::String::FromUtf8("No Such Axis")), 0.0f);
}

TEST_F(ManagedInput, CompositionValuesGoThereAndBack)
{
    Input::set_compositionCursorPos(VezozEngine::Vector2(3.0f, 4.0f));
    EXPECT_EQ(Input::get_compositionCursorPos().x, 3.0f);
    EXPECT_EQ(Input::get_compositionCursorPos().y, 4.0f);
    Input::set_imeCompositionMode(VezozEngine::IMECompositionMode::On);
    EXPECT_EQ(Input::get_imeCompositionMode(), VezozEngine::IMECompositionMode::On);
    // A null string must stop the test here, before the next line dereferences it.
    ASSERT_TRUE(Input::get_compositionString());
    EXPECT_EQ(Input::get_compositionString()->ToUtf8(), "");
}

TEST(ManagedCursor, LockStateIsTheScreenManagersRequest)
{
    Cursor::set_lockState(CursorLockMode::Confined);
    EXPECT_EQ(Cursor::get_lockState(), CursorLockMode::Confined);
    // Confined arrives in the screen manager as the number 2.
    EXPECT_EQ(GetScreenManager().GetCursorLockMode(), 2);
    // No fixture resets the screen manager, so the test itself leaves the cursor unlocked and
    // visible.
    Cursor::set_lockState(CursorLockMode::None);
    Cursor::set_visible(true);
}

}  // namespace InputTestsFile
