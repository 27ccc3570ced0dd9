/*
 * Tests the on-screen debug console and the drag-scroll helper by running GUI passes and looking
 * at what was recorded as drawn. Each test makes its own console rather than using the shared
 * instance, so lines and visibility do not carry over. The tint and drag tests depend on the order
 * of passes, because a colour or a held button from one pass affects the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "Modules/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "Platform/ManagedRuntime/InternalCall.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Mono/MonoManager.h"
#include "managed/common-framework/Core/DebugConsole.h"
#include "managed/common-framework/Core/GUIHelper.h"
#include "managed/common-framework/Core/Tests/GUIPassSupport.h"
#include "managed/engine/Application/Screen.h"
#include "managed/engine/IMGUI/GUI.h"
#include "managed/engine/IMGUI/GUISkin.h"
#include "managed/engine/IMGUI/GUIUtility.h"
#include "managed/engine/IMGUI/IMGUIModule.h"

namespace DebugConsoleTestsFile
{
namespace VE = VezozEngine;
using FrameworkGUITest::Drawn;
using FrameworkGUITest::OverlayPass;
using FrameworkGUITest::s_Drawn;
using TallowinCommonCore::DebugConsole;
using TallowinCommonCore::GUIHelper;

TEST_F(OverlayPass, ANewConsoleHoldsOneLineAndToggling)
{
    mrt::Ref<DebugConsole> console = mrt::New<DebugConsole>();
    ASSERT_EQ(console->lines.size(), 1u);
    EXPECT_EQ(console->lines[0].second, 0);
    EXPECT_EQ(DebugConsole::get_Instance().Get(), DebugConsole::get_Instance().Get());
    // An even number of toggles ends hidden. The vertical scroll position is then the largest
    // float, further down than any content reaches.
    console->ToggleVisible();
    console->ToggleVisible();
    EXPECT_FALSE(console->visible);
    EXPECT_EQ(console->scrollPosition.x, 0.0f);
    EXPECT_EQ(console->scrollPosition.y, std::numeric_limits<float>::max());
}

TEST_F(OverlayPass, LinesAreTintedByTypeAndAnUnknownTypeKeepsTheColourBefore)
{
    mrt::Ref<DebugConsole> console = mrt::New<DebugConsole>();
    // A new console already holds one line, which would otherwise be drawn ahead of the three
    // under test.
    console->lines.clear();
    console->AddLine(mrt::Str("warn"), 1);
    console->AddLine(mrt::Str("error"), 2);
    // Type 4 has no tint, so drawing it sets no colour and it appears in the red of the error line
    // before it.
    console->AddLine(mrt::Str("other"), 4);
    console->SetVisible(true);
    Pass(VE::EventType::Layout, [&] { console->Draw(); });
    const std::vector<VE::Color> colors = LineColors({"warn", "error", "other"});
    ASSERT_EQ(colors.size(), 3u);
    EXPECT_EQ(colors[0], VE::Color(0.65f, 0.65f, -0.05f, 1.0f));
    EXPECT_EQ(colors[1], VE::Color(1.0f, 0.3f, 0.3f, 1.0f));
    EXPECT_EQ(colors[2], colors[1]);

    // A first line of unknown type keeps what the last frame's last line set.
    console->lines.clear();
    console->AddLine(mrt::Str("first"), 4);
    // The record of the first pass is dropped, so the check that no colour was set concerns only
    // the second.
    s_Drawn.clear();
    Pass(VE::EventType::Layout, [&] { console->Draw(); });
    EXPECT_EQ(LineColors({"first"}).size(), 1u);
    EXPECT_TRUE(std::none_of(s_Drawn.begin(), s_Drawn.end(), [](const Drawn& d) { return d.kind == "color"; }));
    // This engine has no screen, so the area has a negative height: still no error.
    EXPECT_LE(VE::Screen::get_height(), 30);
    EXPECT_FALSE(Logged("Exception"));
}

TEST_F(OverlayPass, AHiddenConsoleDrawsNothing)
{
    mrt::Ref<DebugConsole> console = mrt::New<DebugConsole>();
    Pass(VE::EventType::Layout, [&] { console->Draw(); });
    EXPECT_TRUE(s_Drawn.empty());
}

TEST_F(OverlayPass, APressInsideTheAreaDragsTheViewWhileTheButtonIsHeld)
{
    // An input manager that already exists is used again; one is created only if there is none.
    InputManager* input = GetInputManagerPtr() != nullptr ? GetInputManagerPtr() : CreateInputManager();
    const float height = (float)VE::Screen::get_height();
    // The area in GUI pixels (y down); the pointer in screen pixels (y up).
    const VE::Rect area(0.0f, height - 100.0f, 200.0f, 100.0f);
    // Runs one pass with the begin and end calls paired and returns the scroll position that the
    // helper answers. The id tells the views apart from pass to pass.
    auto view = [&](int32_t id, VE::Vector2 scroll) {
        VE::Vector2 result(0.0f, 0.0f);
        Pass(VE::EventType::Layout, [&] {
            result = GUIHelper::BeginDragScrollView(nullptr, id, nullptr, scroll, area);
            GUIHelper::EndDragScrollView();
        });
        return result;
    };
    // The area covers the lowest 100 pixels of the screen. A pointer 50 pixels above the bottom is
    // at height - 50 in GUI terms, which is inside whatever the height is.
    input->SetMousePosition(Vector2f(50.0f, 50.0f));
    input->SetKeyState(kMouseButton0KeyCode, true);
    EXPECT_EQ(view(1, VE::Vector2(0.0f, 10.0f)).y, 10.0f);
    // Ends the frame of the press, so that the move below belongs to a later one.
    input->InputEndFrame();
    input->SetMousePosition(Vector2f(50.0f, 80.0f));
    // The pointer went from 50 to 80, so the position passed in, 10, comes back as 10 + 30 = 40.
    EXPECT_EQ(view(1, VE::Vector2(0.0f, 10.0f)).y, 40.0f) << "30 pixels up";
    input->SetKeyState(kMouseButton0KeyCode, false);
    // The pointer is still at 80, but without the button the position comes back as it was passed
    // in.
    EXPECT_EQ(view(1, VE::Vector2(0.0f, 10.0f)).y, 10.0f) << "released";

    // A press outside leaves that view's flag false.
    input->InputEndFrame();
    // At x = 500 the pointer is to the right of the area, which is 200 wide. A new id keeps the
    // first view's drag out of the result.
    input->SetMousePosition(Vector2f(500.0f, 50.0f));
    input->SetKeyState(kMouseButton0KeyCode, true);
    view(2, VE::Vector2(0.0f, 0.0f));
    EXPECT_FALSE(GUIHelper::DragActive().at(2));
    // The button is let go and the frame ended, so no later test starts with a held button.
    input->SetKeyState(kMouseButton0KeyCode, false);
    input->InputEndFrame();
}
}
