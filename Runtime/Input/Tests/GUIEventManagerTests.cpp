#include "Runtime/Input/GUIEventManager.h"

#include <gtest/gtest.h>

#include <cstring>

// This file's own names: its test program compiles as one unit.
namespace GUIEventManagerTestsFile
{

namespace
{
    InputEvent Event(int64_t type, int32_t display = 0, uint16_t keycode = 0)
    {
        InputEvent e(display);
        e.type = type;
        e.keycode = keycode;
        return e;
    }
}

TEST(GUIEventManager, QueueDropsTheTypesThatAreNeverQueued)
{
    GUIEventManager queue;
    for (int64_t type : {9, 10, 11, 15, 16, 20, 21})
    {
        queue.QueueEvent(Event(type));
        EXPECT_EQ(queue.GetEventCount(), 0) << type;
    }
    for (int64_t type : {0, 1, 2, 3, 4, 5, 12, 13, 14, 17, 22, 100})
        queue.QueueEvent(Event(type));
    EXPECT_EQ(queue.GetEventCount(), 12);
    EXPECT_EQ(queue.GetEvent(11).type, 100);
    queue.Clear();
    EXPECT_EQ(queue.GetEventCount(), 0);
    InputEvent out;
    EXPECT_FALSE(queue.PopEvent(out));
}

TEST(GUIEventManager, PopsInOrderAcrossBlocksAndEraseKeepsTheOthersOrder)
{
    GUIEventManager queue;
    EXPECT_EQ(queue.FindLastEventForDisplay(0), nullptr);
    // Past the point where the first blocks are freed, with names that must
    // survive every copy.
    for (uint16_t i = 0; i < 300; ++i)
    {
        InputEvent e = Event(4, i % 3, i);
        if (i % 7 == 0)
            e.SetCommandName("Copy");
        queue.QueueEvent(e);
    }
    InputEvent out;
    for (uint16_t i = 0; i < 200; ++i)
    {
        ASSERT_TRUE(queue.PopEvent(out));
        ASSERT_EQ(out.keycode, i);
        EXPECT_EQ(out.GetCommandName() != nullptr, i % 7 == 0);
    }
    ASSERT_EQ(queue.GetEventCount(), 100);
    EXPECT_EQ(queue.GetEvent(0).keycode, 200);
    ASSERT_NE(queue.FindLastEventForDisplay(2), nullptr);
    EXPECT_EQ(queue.FindLastEventForDisplay(2)->keycode, 299);
    EXPECT_EQ(queue.FindLastEventForDisplay(7), nullptr);

    queue.EraseEvent(1);
    queue.EraseEvent(0);
    EXPECT_EQ(queue.GetEventCount(), 98);
    EXPECT_EQ(queue.GetEvent(0).keycode, 202);
    EXPECT_EQ(queue.GetEvent(1).keycode, 203);
    EXPECT_STREQ(queue.GetEvent(1).GetCommandName(), "Copy");
    EXPECT_EQ(queue.GetEvent(97).keycode, 299);
}

TEST(InputEvent, FreshRecordsIgnoreAndAssignmentCopiesTheName)
{
    InputEvent fresh(3);
    EXPECT_EQ(fresh.type, 11);
    EXPECT_EQ(fresh.displayIndex, 3);
    EXPECT_EQ(fresh.pressure, 0.0f);
    EXPECT_EQ(fresh.GetCommandName(), nullptr);

    InputEvent named(0);
    named.SetCommandName("Paste");
    InputEvent copy(named);
    named.SetCommandName("Cut");
    EXPECT_STREQ(copy.GetCommandName(), "Paste");
    copy = fresh;
    EXPECT_EQ(copy.GetCommandName(), nullptr);
    EXPECT_EQ(copy.displayIndex, 3);
    copy = named;
    InputEvent& same = copy;
    copy = same;
    EXPECT_STREQ(copy.GetCommandName(), "Cut");
}

}  // namespace GUIEventManagerTestsFile
