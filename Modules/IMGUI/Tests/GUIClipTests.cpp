/*
 * Checks the clip stack and the clip texture matrix against numbers worked out by hand. The
 * fixture holds one event and one clip state: Begin sets up the event and starts the stack, Push
 * adds a clip, and the tests then read the visible rectangle, the stored entries or the pointer
 * position rewritten in the event. The matrix tests need no stack, as the matrix follows from a
 * rectangle alone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Modules/IMGUI/GUIClip.h"
#include "Runtime/Input/InputEvent.h"
#include "Modules/IMGUI/Tests/IMGUITestSupport.h"

namespace GUIClipTestsFile
{
using IMGUITest::LogRecorder;

class GUIClip : public ::testing::Test
{
protected:
    void Begin(float mouseX, float mouseY, int64_t type = InputEvent::kMouseDown)
    {
        event = InputEvent(0);
        event.type = type;
        event.mousePosition = Vector2f(mouseX, mouseY);
        clip.Begin(event);
    }
    void Push(const Rectf& r, Vector2f scroll = Vector2f(0, 0), bool reset = false)
    {
        clip.Push(event, r, scroll, Vector2f(0, 0), reset);
    }
    InputEvent event;
    GUIClipState clip;
};

// The pointer becomes local to the clip: 15 - 10 = 5 and 20 - 10 = 10. The visible rectangle is
// local as well, so it starts at 0, 0 and not at 10, 10.
TEST_F(GUIClip, APushWithoutParentMakesThePointerLocalAndInside)
{
    Begin(15, 20);
    Push(Rectf(10, 10, 100, 50));
    EXPECT_EQ(clip.GetVisibleRect(), Rectf(0, 0, 100, 50));
    EXPECT_EQ(event.mousePosition, Vector2f(5, 10));
    EXPECT_TRUE(clip.IsMouseInside());
}

// The child's left edge lies at 10 - 5 = 5, outside the parent, which starts at 10. It is moved to
// 10 and loses 5 of its 20 units of width. The scroll of -5 keeps local x = 0 at the uncut edge:
// 10 - 5 = 5.
TEST_F(GUIClip, AChildCutAtTheParentsLeftEdgeKeepsTheCutInItsScroll)
{
    Begin(0, 0);
    Push(Rectf(10, 10, 100, 50));
    Push(Rectf(-5, 0, 20, 20));
    const GUIClipEntry& child = clip.GetEntry(1);
    EXPECT_EQ(child.rect.x, 10.0f);
    EXPECT_EQ(child.rect.width, 15.0f);
    EXPECT_EQ(child.scrollOffset.x, -5.0f);
}

TEST_F(GUIClip, AScrollOffsetMovesTheVisibleRectangle)
{
    Begin(0, 0);
    // Scrolling by -30 moves the content up, so the first visible local y is 30.
    Push(Rectf(0, 0, 100, 100), Vector2f(0, -30));
    EXPECT_EQ(clip.GetVisibleRect().x, 0.0f);
    EXPECT_EQ(clip.GetVisibleRect().y, 30.0f);
}

TEST_F(GUIClip, OnlyScrollWheelEventsKeepTheirDeltaAndEndRestoresThePointer)
{
    for (int64_t type : {(int64_t)InputEvent::kScrollWheel, (int64_t)InputEvent::kMouseDrag})
    {
        event = InputEvent(0);
        event.type = type;
        event.mousePosition = Vector2f(50, 40);
        event.delta = Vector2f(3, 4);
        clip.Begin(event);
        clip.Push(event, Rectf(10, 10, 100, 50), Vector2f(0, 0), Vector2f(0, 0), false);
        clip.Push(event, Rectf(5, 5, 20, 20), Vector2f(0, 0), Vector2f(0, 0), false);
        EXPECT_EQ(event.delta, Vector2f(3, 4)) << "type " << type;
        // Both pushes move the origin: 50 - 10 - 5 = 35 and 40 - 10 - 5 = 25. These clips only
        // translate, so the delta is expected unchanged for both event types.
        EXPECT_EQ(event.mousePosition, Vector2f(35, 25));
        clip.Pop(event);
        clip.Pop(event);
        clip.End(event);
        EXPECT_EQ(event.mousePosition, Vector2f(50, 40));
        EXPECT_EQ(event.delta, Vector2f(3, 4));
    }
}

TEST_F(GUIClip, AZeroWidthPushHasNoVisibleRectangle)
{
    Begin(0, 0);
    Push(Rectf(10, 10, 0, 50));
    // One empty side is enough to zero the whole rectangle; the height of 50 is not kept.
    EXPECT_EQ(clip.GetVisibleRect(), Rectf(0, 0, 0, 0));
}

TEST_F(GUIClip, TheResetFlagWithTheIdentityKeepsTheRectangle)
{
    Begin(0, 0);
    clip.Push(event, Rectf(10, 20, 100, 50), Vector2f(0, 0), Vector2f(3, 4), true);
    const GUIClipEntry& e = clip.GetEntry(0);
    EXPECT_NEAR(e.rect.x, 10.0f, 1e-4);
    EXPECT_NEAR(e.rect.y, 20.0f, 1e-4);
    EXPECT_NEAR(e.rect.width, 100.0f, 1e-4);
    EXPECT_NEAR(e.rect.height, 50.0f, 1e-4);
    // The render offset passed in has the clip's position added: 3 + 10 = 13 and 4 + 20 = 24.
    EXPECT_NEAR(e.renderOffset.x, 3.0f + e.rect.x, 1e-4);
    EXPECT_NEAR(e.renderOffset.y, 4.0f + e.rect.y, 1e-4);
}

TEST_F(GUIClip, UnbalancedStacksAreReportedExceptForUsedAndIgnoredEvents)
{
    LogRecorder log;
    Begin(0, 0);
    clip.Pop(event);
    EXPECT_EQ(log.Count("Invalid GUIClip stack popping"), 1);
    EXPECT_EQ(clip.GetCount(), 0u);
    const char* unbalanced = "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced.";
    struct Case
    {
        int64_t type;
        int reports;
    };
    // The type is changed after the push because End judges by the type it finds. A reported stack
    // is emptied, while a used or ignored event leaves its clip behind. The last case again
    // expects a count of 1, so Begin has to drop what the case before it left.
    for (const Case& c : {Case{InputEvent::kMouseDown, 1}, Case{InputEvent::kUsed, 0}, Case{InputEvent::kIgnore, 0}})
    {
        LogRecorder pass;
        Begin(0, 0, InputEvent::kMouseDown);
        Push(Rectf(0, 0, 10, 10));
        event.type = c.type;
        clip.End(event);
        EXPECT_EQ(pass.Count(unbalanced), c.reports) << "type " << c.type;
        EXPECT_EQ(clip.GetCount(), c.reports == 1 ? 0u : 1u);
    }
}

TEST(GUIClipTexture, TheMatrixMapsTheRectangleOntoTheOpaqueInterior)
{
    const Matrix4x4f t = CalculateGUIClipTextureMatrix(Rectf(8, 4, 16, 32));
    // 0.875 is 14/16 and 0.0625 is 1/16: a 16-texel side less a one-texel border at both ends.
    // Here x = 8 maps to 0.0625 and x = 24 to 0.0625 + 0.875 = 0.9375.
    const float t00 = 0.875f / 16.0f, t11 = 0.875f / 32.0f;
    EXPECT_FLOAT_EQ(t.Get(0, 0), t00);
    EXPECT_FLOAT_EQ(t.Get(0, 3), 0.0625f - 8.0f * t00);
    EXPECT_FLOAT_EQ(t.Get(1, 1), t11);
    EXPECT_FLOAT_EQ(t.Get(1, 3), 0.0625f - 4.0f * t11);
    EXPECT_EQ(t.Get(2, 2), 0.0f);
    EXPECT_EQ(t.Get(2, 3), 1.0f);
}

// Dividing by a side of 0 would give an infinite scale. An empty side gets scale 0 and offset 0
// instead, so every position lands on coordinate 0, in the border. The sides are judged
// separately, and a negative one counts as empty.
TEST(GUIClipTexture, AnEmptySideMapsOntoTheTransparentBorderWithFiniteEntries)
{
    for (const Rectf& r : {Rectf(0, 0, 0, 10), Rectf(5, 5, -3, 10), Rectf(5, 5, 10, 0), Rectf(0, 0, -1, -1)})
    {
        const Matrix4x4f t = CalculateGUIClipTextureMatrix(r);
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite(t[i])) << "entry " << i;
        if (r.width <= 0)
        {
            EXPECT_EQ(t.Get(0, 0), 0.0f);
            EXPECT_EQ(t.Get(0, 3), 0.0f);
        }
        if (r.height <= 0)
        {
            EXPECT_EQ(t.Get(1, 1), 0.0f);
            EXPECT_EQ(t.Get(1, 3), 0.0f);
        }
    }
}
}
