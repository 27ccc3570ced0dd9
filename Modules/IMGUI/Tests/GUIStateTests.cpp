/*
 * Checks how control ids are handed out across passes, how keyboard focus moves between id lists,
 * how event types are filtered for a control, and how the display stack selects a state. The
 * fixture rebuilds the GUI states around each test, and its helpers work on display 0. BeginPass
 * opens a pass on a block's list and EndPass closes it; requests in between are answered from that
 * list. A block outlives its passes, so a later pass on the same block can meet the ids of an
 * earlier one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Modules/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"

namespace GUIStateTestsFile
{
// One behaviour's zero-filled block, as the behaviour hands it over.
struct Block
{
    // The bytes are viewed as an IDList without a constructor call, so all zeros has to be a valid
    // empty list.
    alignas(16) unsigned char bytes[64] = {};
    // No IDList destructor runs for a plain byte array, so whatever the list allocated is released
    // by hand.
    ~Block() { IDList::ReleaseStorage(bytes); }
    IDList* List() { return reinterpret_cast<IDList*>(bytes); }
};

class ControlIDs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // States left by an earlier test are dropped first; the expected ids starting at 1 depend
        // on that.
        DestroyGUIStates();
        CreateGUIStates();
    }
    void TearDown() override { DestroyGUIStates(); }
    GUIState& State() { return GetGUIState(0); }
    void BeginPass(Block& block, int64_t type)
    {
        // The type is set before BeginOnGUI so that the pass opens with the right event.
        State().GetEvent().type = type;
        State().BeginOnGUI(block.List());
    }
    void EndPass() { State().EndOnGUI(); }
    // Each request passes the same rectangle, so tests tell requests apart by hint, focus type and
    // order alone. The default focus type 2 is not focusable.
    int32_t Ask(int32_t hint, int32_t focus = 2) { return GetControlID(State(), hint, focus, Rectf(1, 2, 3, 4)); }
};

TEST_F(ControlIDs, TheSameRequestsGetTheSameIdsInEveryPass)
{
    Block block;
    for (int pass = 0; pass < 2; ++pass)
    {
        BeginPass(block, pass == 0 ? InputEvent::kLayout : InputEvent::kRepaint);
        EXPECT_EQ(Ask(5), 1);
        // An equal hint does not give the same id twice within a pass: the search continues behind
        // the previous match. The second pass meets the stored entries in the same order and
        // answers 1, 2, 3 again.
        EXPECT_EQ(Ask(5), 2);
        EXPECT_EQ(Ask(7), 3);
        EndPass();
    }
}

TEST_F(ControlIDs, AUsedEventAnswersMinusOneWithoutMovingTheCursor)
{
    Block block;
    BeginPass(block, InputEvent::kLayout);
    Ask(5);
    Ask(7);
    EndPass();
    BeginPass(block, InputEvent::kUsed);
    EXPECT_EQ(Ask(5), -1);
    // The type changes inside the open pass, so the next request shows where the refused one left
    // the cursor.
    State().GetEvent().type = InputEvent::kMouseDown;
    EXPECT_EQ(Ask(5), 1) << "the cursor did not move";
    EndPass();
}

TEST_F(ControlIDs, OutsideOnGUIEveryRequestIsFresh)
{
    // No list is open here, so there is nothing to match against and equal hints yield consecutive
    // ids.
    const int32_t first = Ask(5);
    EXPECT_EQ(Ask(5), first + 1);
}

TEST_F(ControlIDs, TabWrapsAndShiftTabWithoutFocusPicksTheLastFocusable)
{
    Block a, b;
    BeginPass(a, InputEvent::kLayout);
    const int32_t a1 = Ask(1, 1), a2 = Ask(1, 1);
    Ask(2, 2);
    EndPass();
    BeginPass(b, InputEvent::kLayout);
    Ask(1, 1);
    const int32_t b2 = Ask(1, 3);
    EndPass();

    // a2 is the last focusable entry of the list, as the third request has focus type 2. Moving
    // forward from it therefore has to wrap to a1.
    State().m_KeyboardControl = a2;
    BeginPass(a, InputEvent::kKeyDown);
    Ask(1, 1), Ask(1, 1), Ask(2, 2);
    EndPass();
    IDList* only[] = {a.List()};
    EXPECT_EQ(GetNextKeyboardControl(only, 1, true), a1) << "wraps to the first focusable";

    State().m_KeyboardControl = 0;
    for (Block* block : {&a, &b})
    {
        BeginPass(*block, InputEvent::kKeyDown);
        Ask(1, 1), Ask(1, block == &a ? 1 : 3), Ask(2, 2);
        EndPass();
    }
    // With no focused control, going backwards starts at the end of the last list. The final entry
    // there has focus type 2 and is skipped, which leaves b2.
    IDList* both[] = {a.List(), b.List()};
    EXPECT_EQ(GetNextKeyboardControl(both, 2, false), b2) << "focus type 3 is focusable";
}

TEST_F(ControlIDs, FocusTypes)
{
    EXPECT_FALSE(IsFocusTypeFocusable(0));
    EXPECT_TRUE(IsFocusTypeFocusable(1));
    EXPECT_FALSE(IsFocusTypeFocusable(2));
    EXPECT_TRUE(IsFocusTypeFocusable(3));
}

TEST_F(ControlIDs, ControlsSeeFilteredTypes)
{
    GUIState& state = State();
    InputEvent& event = state.GetEvent();
    // The pointer outside the innermost clip.
    event.mousePosition = Vector2f(500, 500);
    event.type = InputEvent::kMouseDown;
    state.m_CanvasGUIState.m_GUIClipState.Begin(event);
    state.m_CanvasGUIState.m_GUIClipState.Push(event, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    ASSERT_FALSE(state.m_CanvasGUIState.m_GUIClipState.IsMouseInside());
    event.type = InputEvent::kMouseDrag;
    // Control 9 holds the mouse, so it still sees the drag although the pointer is outside the
    // clip, while control 4 gets ignore.
    state.m_ControlState->hotControl = 9;
    EXPECT_EQ(GetEventTypeForControl(event, 4), InputEvent::kIgnore);
    EXPECT_EQ(GetEventTypeForControl(event, 9), InputEvent::kMouseDrag);

    // While the GUI is disabled, mouse, key and scroll events read as 11, the ignore type;
    // repaint, layout and used pass through unchanged.
    state.m_Enabled = 0;
    struct Case
    {
        int64_t type;
        int32_t seen;
    };
    for (const Case& c : {Case{InputEvent::kMouseDown, 11}, Case{InputEvent::kKeyDown, 11}, Case{InputEvent::kScrollWheel, 11},
                          Case{InputEvent::kRepaint, 7}, Case{InputEvent::kLayout, 8}, Case{InputEvent::kUsed, 12}})
    {
        event.type = c.type;
        EXPECT_EQ(GetEventType(event), c.seen) << "type " << c.type;
    }
    state.m_Enabled = 1;
    state.m_ControlState->hotControl = 0;
    state.m_CanvasGUIState.m_GUIClipState.Clear();
}

TEST_F(ControlIDs, TheDisplayStackAnswersDisplayZeroWhenEmpty)
{
    EXPECT_EQ(GetCurrentGUIDisplay(), 0);
    PushGUIDisplay(3);
    EXPECT_EQ(&GetGUIState(), &GetGUIState(3));
    PopGUIDisplay();
    EXPECT_EQ(GetGUIDisplayStackDepth(), 0);
}
}
