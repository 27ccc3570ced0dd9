/*
 * Tests the scroll helpers against a laid-out canvas, where positions follow from anchors and
 * sizes. SetUp builds view, content and scroll rect and pumps a frame so that layout is done
 * before a test reads it. The tests then scroll or snap and check the content's anchored position.
 */
#include <gtest/gtest.h>

#include "managed/common-framework/Core/VezozExtensions.h"
#include "managed/ui/Controls/ScrollRect.h"
#include "managed/ui/Tests/UiTestWorld.h"

namespace ScrollViewExtensionsTestsFile
{
    namespace VE = VezozEngine;
    namespace VUI = VezozEngine::UI;
    using TallowinCommonCore::VezozExtensions;
    using VE::Vector2;

    // A 400 x 400 scroll view whose 1000 x 1000 content hangs from the
    // viewport's top left corner.
    class ScrollViewExtensions : public UiTest::UiTestWorld
    {
    protected:
        void SetUp() override
        {
            UiTestWorld::SetUp();
            mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas", VE::RenderMode::ScreenSpaceOverlay, 400.0f, 400.0f);
            view = NewRect("Scroll", canvas->get_transform(), 400.0f, 400.0f);
            content = NewRect("Content", view, 1000.0f, 1000.0f);
            // Anchors and pivot all sit at the top left corner, so the anchored position is the
            // content's offset from that corner: negative x scrolls right and positive y scrolls
            // down.
            content->set_anchorMin(Vector2(0.0f, 1.0f));
            content->set_anchorMax(Vector2(0.0f, 1.0f));
            content->set_pivot(Vector2(0.0f, 1.0f));
            content->set_anchoredPosition(Vector2(0.0f, 0.0f));
            scroll = view->get_gameObject()->AddComponent<VUI::ScrollRect>();
            scroll->set_content(content);
            PumpFrame();
        }
        mrt::Ref<VE::RectTransform> view, content;
        mrt::Ref<VUI::ScrollRect> scroll;
    };

    TEST_F(ScrollViewExtensions, ScrollingToAnEndSetsTheHorizontalPosition)
    {
        VezozExtensions::ScrollToRight(scroll);
        EXPECT_NEAR(scroll->get_horizontalNormalizedPosition(), 1.0f, 1e-5f);
        // Content of 1000 in a view of 400 leaves 600 to travel, so the right end is at x = -600.
        EXPECT_NEAR(content->get_anchoredPosition().x, -600.0f, 1e-3f);
        VezozExtensions::ScrollToLeft(scroll);
        EXPECT_NEAR(scroll->get_horizontalNormalizedPosition(), 0.0f, 1e-5f);
        EXPECT_NEAR(content->get_anchoredPosition().x, 0.0f, 1e-3f);
    }

    TEST_F(ScrollViewExtensions, SnappingBringsTheTargetToTheViewsOrigin)
    {
        mrt::Ref<VE::RectTransform> target = NewRect("Target", content, 10.0f, 10.0f);
        target->set_anchorMin(Vector2(0.0f, 1.0f));
        target->set_anchorMax(Vector2(0.0f, 1.0f));
        // The target lies 120 below the content's top, so the content has to move up by 120 to
        // bring it level.
        target->set_anchoredPosition(Vector2(0.0f, -120.0f));
        const Vector2 offset = VezozExtensions::GetSnapOffset(scroll, content, target);
        EXPECT_NEAR(offset.x, 0.0f, 1e-3f);
        EXPECT_NEAR(offset.y, 120.0f, 1e-3f);
        VezozExtensions::SnapTo(scroll, content, target);
        EXPECT_NEAR(content->get_anchoredPosition().y, 120.0f, 1e-3f);
        // Content and target have moved together, so their difference, and with it the offset, is
        // still 120. Snapping twice therefore does not move the content further.
        const Vector2 again = VezozExtensions::GetSnapOffset(scroll, content, target);
        EXPECT_NEAR(again.y, 120.0f, 1e-3f);
    }
}
