#include "Runtime/Export/Input/InputBindings.h"

#include <gtest/gtest.h>

#include <string>

#include "Platform/AppShell/Clock.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Export/Graphics/ScreenBindings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"

// This file's own names: its test program compiles as one unit.
namespace InputBindingsTestsFile
{

namespace
{
    template<class F>
    F Call(const char* name)
    {
        return mrt::ResolveInternalCall<F>(name);
    }

    // The managed exception a call raises, as "Class: message".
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

    class ManagedCallsTest : public ::testing::Test
    {
    protected:
        // The clock moves only when a test steps it.
        void SetUp() override
        {
            appshell::UseSteppedClock();
            time = CreateTimeManager();
            input = CreateInputManager();
        }
        void TearDown() override
        {
            DestroyInputManager();
            DestroyTimeManager();
            appshell::UseSystemClock();
        }

        TimeManager* time = nullptr;
        InputManager* input = nullptr;
    };
}

TEST_F(ManagedCallsTest, TimeCallsReadTheActiveClockNarrowedToFloat)
{
    appshell::StepClock(0.5);
    time->Update();
    appshell::StepClock(0.5);
    time->Update();
    EXPECT_EQ(Call<float (*)()>("VezozEngine.Time::get_time")(), 0.02f);
    EXPECT_EQ(Call<float (*)()>("VezozEngine.Time::get_deltaTime")(), 0.02f);
    EXPECT_FLOAT_EQ(Call<float (*)()>("VezozEngine.Time::get_unscaledTime")(), 1.0f);
    EXPECT_FLOAT_EQ(Call<float (*)()>("VezozEngine.Time::get_unscaledDeltaTime")(), 0.5f);
    EXPECT_EQ(Call<float (*)()>("VezozEngine.Time::get_maximumDeltaTime")(), 0.33333334f);
    EXPECT_FLOAT_EQ(Call<float (*)()>("VezozEngine.Time::get_realtimeSinceStartup")(), 1.0f);
    Call<void (*)(float)>("VezozEngine.Time::set_timeScale")(0.5f);
    EXPECT_EQ(Call<float (*)()>("VezozEngine.Time::get_timeScale")(), 0.5f);
    EXPECT_EQ(Call<int32_t (*)()>("VezozEngine.Time::get_frameCount")(), 2);
    time->SetFrameCount((int64_t)1 << 31);
    EXPECT_LT(Call<int32_t (*)()>("VezozEngine.Time::get_frameCount")(), 0) << "the low 32 bits, signed";
    time->SetFrameCount(((int64_t)1 << 32) + 7);
    EXPECT_EQ(Call<int32_t (*)()>("VezozEngine.Time::get_frameCount")(), 7);
}

TEST_F(ManagedCallsTest, KeyAndMouseCallsCheckTheirRangeAndRaise)
{
    auto getKey = Call<bool (*)(int32_t)>("VezozEngine.Input::GetKeyInt");
    auto getKeyDown = Call<bool (*)(int32_t)>("VezozEngine.Input::GetKeyDownInt");
    auto getKeyUp = Call<bool (*)(int32_t)>("VezozEngine.Input::GetKeyUpInt");
    auto mouse = Call<bool (*)(int32_t)>("VezozEngine.Input::GetMouseButton");
    auto mouseDown = Call<bool (*)(int32_t)>("VezozEngine.Input::GetMouseButtonDown");
    auto mouseUp = Call<bool (*)(int32_t)>("VezozEngine.Input::GetMouseButtonUp");

    input->SetKeyState(669, true);
    input->SetKeyState(kMouseButton0KeyCode + 6, true);
    input->SetKeyState(kMouseButton0KeyCode + 6, false);
    EXPECT_TRUE(getKey(669));
    EXPECT_TRUE(getKeyDown(669));
    EXPECT_FALSE(getKeyUp(669));
    EXPECT_FALSE(getKey(0));
    EXPECT_TRUE(mouse(6)) << "pressed and released within the frame";
    EXPECT_TRUE(mouseDown(6));
    EXPECT_TRUE(mouseUp(6));
    EXPECT_FALSE(mouse(0));

    for (int32_t key : {670, -1})
    {
        EXPECT_EQ(Raised([&] { getKey(key); }), "ArgumentException: Invalid KeyCode enum.") << key;
        EXPECT_EQ(Raised([&] { getKeyDown(key); }), "ArgumentException: Invalid KeyCode enum.");
        EXPECT_EQ(Raised([&] { getKeyUp(key); }), "ArgumentException: Invalid KeyCode enum.");
    }
    for (int32_t button : {7, -1})
    {
        EXPECT_EQ(Raised([&] { mouse(button); }), "ArgumentException: Invalid mouse button index.") << button;
        EXPECT_EQ(Raised([&] { mouseDown(button); }), "ArgumentException: Invalid mouse button index.");
        EXPECT_EQ(Raised([&] { mouseUp(button); }), "ArgumentException: Invalid mouse button index.");
    }
}

TEST_F(ManagedCallsTest, NameQueriesMousePositionTouchesAndTextState)
{
    input->SetKeyState(GetKeyCodeForName("space"), true);
    input->ProcessInput();
    mrt::Ref<mrt::String> jump = mrt::Str("Jump");
    EXPECT_TRUE(Call<bool (*)(mrt::String*)>("VezozEngine.Input::GetButtonDown")(jump.Get()));
    EXPECT_FALSE(Call<bool (*)(mrt::String*)>("VezozEngine.Input::GetButtonUp")(jump.Get()));
    EXPECT_EQ(Call<float (*)(mrt::String*)>("VezozEngine.Input::GetAxisRaw")(jump.Get()), 1.0f);
    EXPECT_EQ(Call<float (*)(mrt::String*)>("VezozEngine.Input::GetAxisRaw")(nullptr), 0.0f);

    input->SetMousePosition(Vector2f(12.0f, 34.0f));
    float position[3] = {-1, -1, -1};
    Call<void (*)(void*)>("VezozEngine.Input::get_mousePosition_Injected")(position);
    EXPECT_EQ(position[0], 12.0f);
    EXPECT_EQ(position[1], 34.0f);
    EXPECT_EQ(position[2], 0.0f);

    EXPECT_FALSE(Call<bool (*)()>("VezozEngine.Input::get_mousePresent")());
    EXPECT_TRUE(Call<bool (*)()>("VezozEngine.Input::get_touchSupported")());
    EXPECT_EQ(Call<int32_t (*)()>("VezozEngine.Input::get_touchCount")(), 0);
    auto getTouch = Call<void (*)(int32_t, void*)>("VezozEngine.Input::GetTouch_Injected");
    char touch[128];
    EXPECT_EQ(Raised([&] { getTouch(0, touch); }), "ArgumentException: Index out of bounds.");

    Call<void (*)(int32_t)>("VezozEngine.Input::set_imeCompositionMode")(2);
    EXPECT_EQ(Call<int32_t (*)()>("VezozEngine.Input::get_imeCompositionMode")(), 2);
    float cursor[2] = {5, 6};
    Call<void (*)(void*)>("VezozEngine.Input::set_compositionCursorPos_Injected")(cursor);
    EXPECT_EQ(input->GetCompositionCursorPos().y, 6.0f);
    input->SetCompositionString("ka");
    EXPECT_EQ(ScriptingStringToUTF8(Call<ScriptingStringPtr (*)()>("VezozEngine.Input::get_compositionString")()), "ka");

    Call<void (*)(bool)>("VezozEngine.GUIUtility::set_textFieldInput")(true);
    EXPECT_TRUE(input->GetTextFieldInput());
    Call<void (*)(int32_t)>("VezozEngine.Application::Quit")(4);
    EXPECT_TRUE(input->ShouldQuit());
    EXPECT_EQ(input->GetExitCode(), 4);
    const int32_t reach = Call<int32_t (*)()>("VezozEngine.Application::get_internetReachability")();
    EXPECT_TRUE(reach == 0 || reach == 2);
}

TEST_F(ManagedCallsTest, ScreenAndCursorCallsForwardToTheScreenManager)
{
    ReleaseScreenManager();
    EXPECT_EQ(Call<int32_t (*)()>("VezozEngine.Screen::get_width")(), 0) << "no screen manager";
    EXPECT_EQ(Call<int32_t (*)()>("VezozEngine.Cursor::get_lockState")(), 0);
    CreateScreenManager();
    GetScreenManager().SetCursorLockMode(2);
    EXPECT_EQ(Call<int32_t (*)()>("VezozEngine.Cursor::get_lockState")(), 2);
    Call<void (*)(int32_t)>("VezozEngine.Cursor::set_lockState")(0);
    EXPECT_EQ(GetScreenManager().GetCursorLockMode(), 0);
    Call<void (*)(bool)>("VezozEngine.Cursor::set_visible")(false);
    EXPECT_EQ(Call<float (*)()>("VezozEngine.Screen::get_dpi")(), GetScreenManager().GetDPI());
    EXPECT_EQ(Call<int32_t (*)()>("VezozEngine.Screen::GetScreenOrientation")(), GetScreenManager().GetScreenOrientation());
    EXPECT_EQ(Call<int32_t (*)()>("VezozEngine.Screen::get_height")(), GetScreenManager().GetHeight());
}

}  // namespace InputBindingsTestsFile
