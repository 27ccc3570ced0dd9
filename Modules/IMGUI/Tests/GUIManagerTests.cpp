/*
 * Checks which behaviours a GUI event reaches and in what order. The fixture replaces the
 * manager's behaviour call with Record, which writes down each call and, as told by file-wide
 * variables, uses up a press, destroys another behaviour or dispatches a nested event. Tests add
 * behaviours, send events through the queue or directly, and compare the written calls. Each test
 * gets a new manager, and its behaviours are destroyed before that manager is.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Modules/IMGUI/GUIManager.h"
#include "Modules/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace GUIManagerTestsFile
{
// What each behaviour saw: "<name>:<layout type>:<event type>".
std::vector<std::string> s_Calls;
// These three pick behaviours by address and act on a mouse press alone; while null they change
// nothing.
MonoBehaviour* s_UsesMouseDown = nullptr;
MonoBehaviour* s_DestroysOther = nullptr;
MonoBehaviour* s_Victim = nullptr;
// The index gives the letter in the recorded calls: the first behaviour added is A, the second B.
std::vector<MonoBehaviour*> s_Named;

bool s_Nest = false;
std::vector<Vector2f> s_Positions;
// Stands in for the real call into a behaviour. The result tells the dispatcher whether the event
// is now used.
bool Record(MonoBehaviour& behaviour, int32_t layoutType, int32_t, int32_t display)
{
    s_Positions.push_back(GetGUIState(display).GetEvent().mousePosition);
    if (s_Nest)
    {
        // Cleared before dispatching, so the nesting happens once; a nested call that came back
        // here would otherwise nest again.
        s_Nest = false;
        InputEvent inner(2);
        inner.type = InputEvent::kKeyDown;
        GetGUIManagerPtr()->DispatchGUIEvent(inner, true);
        // The outer dispatch is still running, so one display must remain on the stack after the
        // inner one, which was for display 2, has returned.
        if (GetGUIDisplayStackDepth() != 1)
            s_Calls.push_back("unbalanced");
    }
    GUIState& state = GetGUIState(display);
    InputEvent& event = state.GetEvent();
    std::string name = "?";
    for (size_t i = 0; i < s_Named.size(); ++i)
        if (s_Named[i] == &behaviour)
            name = std::string(1, (char)('A' + i));
    // Written before the type can change below, so a press that gets used still shows as 0 in the
    // list.
    s_Calls.push_back(name + ":" + std::to_string(layoutType) + ":" + std::to_string((int)event.type));
    if (&behaviour == s_DestroysOther && event.type == InputEvent::kMouseDown && s_Victim != nullptr)
    {
        DestroySingleObject(s_Victim);
        // Keeps a later press from destroying the same object twice.
        s_Victim = nullptr;
    }
    if (&behaviour == s_UsesMouseDown && event.type == InputEvent::kMouseDown)
        event.type = InputEvent::kUsed;
    return event.type == InputEvent::kUsed;
}

class Dispatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGUIManager();
        GUIManager::SetBehaviourCall(&Record);
        GetInputEventQueue().Clear();
        s_Calls.clear();
        s_Named.clear();
        s_UsesMouseDown = s_DestroysOther = s_Victim = nullptr;
        s_Positions.clear();
    }
    void TearDown() override
    {
        // Behaviours go before the manager, since their nodes were added to it. Those destroyed
        // during a test must be skipped, or they would be deleted twice.
        for (MonoBehaviour* b : s_Named)
            if (b != nullptr && b != s_Victim && alive(b))
                DestroySingleObject(b);
        s_Named.clear();
        GUIManager::SetBehaviourCall(nullptr);
        GetInputEventQueue().Clear();
        CleanupGUIManager();
    }
    // Looks only at the list that a test fills by hand; it does not examine the object.
    bool alive(MonoBehaviour* b) { return std::find(destroyed.begin(), destroyed.end(), b) == destroyed.end(); }
    MonoBehaviour* Add(bool layout)
    {
        MonoBehaviour* b = CreateObjectOfType<MonoBehaviour>();
        b->SetUseGUILayout(layout);
        GetGUIManagerPtr()->AddGUIBehaviour(b->GetGUINode());
        s_Named.push_back(b);
        return b;
    }
    void Queue(int64_t type, int32_t display = 0)
    {
        InputEvent e(display);
        e.type = type;
        GetInputEventQueue().QueueEvent(e);
    }
    std::vector<MonoBehaviour*> destroyed;
};

// With nobody to receive it, the event is neither dispatched nor removed, so the count stays at 1.
TEST_F(Dispatch, WithoutBehavioursEventsStayQueuedAndTheMouseIsFree)
{
    Queue(InputEvent::kMouseDown);
    GetGUIManagerPtr()->SendQueuedEvents();
    EXPECT_EQ(GetInputEventQueue().GetEventCount(), 1);
    EXPECT_FALSE(GetGUIManagerPtr()->IsMouseUsedByGUI());
    EXPECT_EQ(GetGUIDisplayStackDepth(), 0);
}

TEST_F(Dispatch, LayoutPrecedesEveryEventAndRepaintDrawsTheFirstLast)
{
    Add(true);
    Add(true);
    s_UsesMouseDown = s_Named[0];
    Queue(InputEvent::kMouseDown);
    Queue(InputEvent::kKeyUp);
    GetGUIManagerPtr()->SendQueuedEvents();
    // Types: 8 is layout, 0 mouse down, 5 key up. The layout goes to both behaviours, then A uses
    // the press, so B never sees it. The key event starts with a layout round of its own.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"A:1:8", "B:1:8", "A:1:0", "A:1:8", "B:1:8", "A:1:5", "B:1:5"}));
    EXPECT_EQ(GetInputEventQueue().GetEventCount(), 1) << "the used event left the queue";
    EXPECT_EQ(GetInputEventQueue().GetEvent(0).type, InputEvent::kKeyUp);
    s_Calls.clear();
    GetGUIManagerPtr()->RepaintDisplay(0);
    // The repaint (7) runs in reverse, B before A, so that A is drawn on top. The layout round
    // keeps the usual order.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"A:1:8", "B:1:8", "B:1:7", "A:1:7"}));
}

TEST_F(Dispatch, BehavioursWithoutLayoutGoFirstAndMouseMovesAreSkipped)
{
    Add(true);
    Add(false);
    Queue(InputEvent::kMouseMove);
    Queue(InputEvent::kKeyDown);
    GetGUIManagerPtr()->SendQueuedEvents();
    // B was added second but goes first because it has no layout; it gets layout type 0 and no
    // layout event. The mouse move causes no call at all, not even a layout.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"B:0:4", "A:1:8", "A:1:4"}));
    EXPECT_EQ(GetInputEventQueue().GetEventCount(), 2) << "neither was used";
}

TEST_F(Dispatch, OtherDisplaysReachNobodyAndAnUnusedPressClearsFocus)
{
    Add(true);
    Queue(InputEvent::kMouseDown, 1);
    GetGUIManagerPtr()->SendQueuedEvents();
    EXPECT_TRUE(s_Calls.empty()) << "display mask 1 lacks display 1";
    GetInputEventQueue().Clear();
    // A value other than 0, so that the reset by the unused press below can be seen.
    GetGUIState(0).m_KeyboardControl = 5;
    InputEvent press(0);
    press.type = InputEvent::kMouseDown;
    GetGUIManagerPtr()->DispatchGUIEvent(press, true);
    EXPECT_EQ(GetGUIManagerPtr()->GetStoredKeyboardControl(0), 0);
}

TEST_F(Dispatch, ABehaviourDestroyedDuringTheDispatchGetsNoLayoutCall)
{
    MonoBehaviour* first = Add(false);
    MonoBehaviour* second = Add(true);
    s_DestroysOther = first;
    s_Victim = second;
    // Noted in advance: the tear-down still finds the pointer among the named behaviours and would
    // delete it again.
    destroyed.push_back(second);
    InputEvent press(0);
    press.type = InputEvent::kMouseDown;
    GetGUIManagerPtr()->DispatchGUIEvent(press, true);
    // The behaviour without layout runs first and destroys the other one before its layout round,
    // so one call is all there is.
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"A:0:0"}));
    EXPECT_EQ(GetGUIDisplayStackDepth(), 0);
}

TEST_F(Dispatch, ANestedDispatchKeepsTheDisplayStackBalanced)
{
    Add(true);
    s_Nest = true;
    InputEvent press(0);
    press.type = InputEvent::kMouseDown;
    GetGUIManagerPtr()->DispatchGUIEvent(press, true);
    EXPECT_EQ(std::count(s_Calls.begin(), s_Calls.end(), "unbalanced"), 0);
    EXPECT_EQ(GetGUIDisplayStackDepth(), 0);
}

TEST_F(Dispatch, ALockedCursorReportsThePointerFarAway)
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        GTEST_SKIP() << "no screen manager";
    Add(false);
    const int previous = screen->GetCursorLockMode();
    screen->SetCursorLockMode(1);
    InputEvent press(0);
    press.type = InputEvent::kMouseDown;
    press.mousePosition = Vector2f(5, 5);
    GetGUIManagerPtr()->DispatchGUIEvent(press, true);
    // Restored before the first assertion, so a failure does not leave the cursor locked for later
    // tests.
    screen->SetCursorLockMode(previous);
    ASSERT_EQ(s_Positions.size(), 1u);
    EXPECT_EQ(s_Positions[0], Vector2f(-10000, -10000));
}

TEST_F(Dispatch, RepaintClearsTheTextFieldFlagAndSendsTheLastEventAsRepaint)
{
    Add(false);
    InputManager* input = GetInputManagerPtr();
    if (input != nullptr)
        input->SetTextFieldInput(true);
    InputEvent key(0);
    key.type = InputEvent::kKeyDown;
    key.mousePosition = Vector2f(12, 13);
    GetInputEventQueue().QueueEvent(key);
    // This dispatch leaves the pointer at (12, 13). The repaint below is given no event, so it has
    // to take the position from here.
    GetGUIManagerPtr()->SendQueuedEvents();
    s_Calls.clear();
    s_Positions.clear();
    GetGUIManagerPtr()->RepaintDisplay(0);
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"A:0:7"}));
    ASSERT_EQ(s_Positions.size(), 1u);
    EXPECT_EQ(s_Positions[0], Vector2f(12, 13));
    if (input != nullptr)
    {
        EXPECT_FALSE(input->GetTextFieldInput());
    }
}

TEST_F(Dispatch, StoppingTheModuleUnpublishesIt)
{
    EXPECT_NE(GetIMGUIModule(), nullptr);
    CleanupGUIManager();
    EXPECT_EQ(GetIMGUIModule(), nullptr);
    EXPECT_EQ(GetGUIManagerPtr(), nullptr);
    // Started again because the tear-down expects a manager to clean up, as after an ordinary
    // test.
    InitGUIManager();
    GUIManager::SetBehaviourCall(&Record);
}

TEST(GUITargetDisplay, ANullClassDrawsOnDisplayZero)
{
    // Bit n of the mask stands for display n, so 1 means display 0 alone.
    EXPECT_EQ(GetGUITargetDisplayMask(nullptr), 1u);
}
}
