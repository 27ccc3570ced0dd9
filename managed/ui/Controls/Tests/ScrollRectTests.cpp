/*
 * Drives a scroll rect through drags, wheel input, velocity and scrollbars, and checks where its
 * content ends up. The fixture builds the canvas, the scroll object and the viewport; each test
 * then calls MakeScroll to add the content and the component, and Tick to run frames. Direct
 * writes, drags and wheel events move the content at once, while inertia, spring back, bar
 * visibility and change reports need a frame. Positions are the content's anchored position, where
 * y = 0 means the top edges meet and a larger y shows what lies further down.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/InternalCall.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/ui/Controls/ScrollRect.h"
#include "managed/ui/Controls/Tests/ControlsTestSupport.h"
#include "managed/ui/EventSystems/EventData.h"
#include "managed/ui/EventSystems/EventSystem.h"
#include "managed/ui/Layout/LayoutRebuilder.h"
#include "managed/ui/Tests/UiTestWorld.h"

namespace ScrollRectTestsFile
{
    namespace VE = VezozEngine;
    namespace VUI = VezozEngine::UI;
    using VE::Vector2;
    using Movement = VUI::ScrollRect::MovementType;
    using Visibility = VUI::ScrollRect::ScrollbarVisibility;

    // Sixty of these make one second, which the inertia test relies on to compare with a rate per
    // second.
    constexpr float kFrame = 1.0f / 60.0f;

    // A 400 x 400 scroll rect on an overlay canvas with a viewport of the
    // same size; the content hangs from the viewport's top left corner.
    class ScrollRects : public UiTest::UiTestWorld
    {
    protected:
        void SetUp() override
        {
            UiTestWorld::SetUp();
            // Makes the unscaled delta come from the value that Tick writes, so velocity and
            // spring results do not depend on the real clock.
            ControlsTest::UseTestUnscaledDelta();
            canvas = NewCanvas("Canvas", VE::RenderMode::ScreenSpaceOverlay, 400.0f, 400.0f);
            scrollRect = NewRect("Scroll", canvas->get_transform(), 400.0f, 400.0f);
            viewport = NewRect("Viewport", scrollRect, 400.0f, 400.0f);
        }
        // One frame whose scaled and unscaled deltas are dt, then the canvases.
        void Tick(float dt = kFrame)
        {
            // Written before the frame is pumped, because the scroll rect reads it while that
            // frame runs.
            ControlsTest::UnscaledDelta() = dt;
            PumpFrame(dt);
        }
        // Adds the component to the existing scroll object, so a test that wants a second scroll
        // rect must first build a new scroll object and viewport, as the spring back test does.
        mrt::Ref<VUI::ScrollRect> MakeScroll(Vector2 contentSize, Vector2 pivot = Vector2(0.0f, 1.0f))
        {
            content = NewRect("Content", viewport, contentSize.x, contentSize.y);
            content->set_anchorMin(Vector2(0.0f, 1.0f));
            content->set_anchorMax(Vector2(0.0f, 1.0f));
            content->set_pivot(pivot);
            // Offsets the pivot so that the content's top left corner meets the viewport's for any
            // pivot. The default (0, 1) gives (0, 0); a pivot of (0.5, 0.5) on a 200 x 100 content
            // gives (100, -50).
            content->set_anchoredPosition(Vector2(pivot.x * contentSize.x, (pivot.y - 1.0f) * contentSize.y));
            scroll = scrollRect->get_gameObject()->AddComponent<VUI::ScrollRect>();
            scroll->set_content(content);
            scroll->set_viewport(viewport);
            return scroll;
        }
        mrt::Ref<VUI::PointerEventData> Pointer(Vector2 position, VUI::PointerEventData::InputButton button = VUI::PointerEventData::InputButton::Left)
        {
            // Made without an event system, since the scroll rect's handlers are called directly
            // here.
            mrt::Ref<VUI::PointerEventData> data = mrt::New<VUI::PointerEventData>(nullptr);
            data->position = position;
            data->button = button;
            return data;
        }
        mrt::Ref<VUI::PointerEventData> Wheel(Vector2 delta)
        {
            mrt::Ref<VUI::PointerEventData> data = Pointer(Vector2(0.0f, 0.0f));
            data->scrollDelta = delta;
            return data;
        }
        mrt::Ref<VE::Canvas> canvas;
        mrt::Ref<VE::RectTransform> scrollRect, viewport, content;
        mrt::Ref<VUI::ScrollRect> scroll;
    };

    TEST_F(ScrollRects, ContentAsLargeAsTheViewReadsZeroAndEveryWriteAlignsTheMinEdges)
    {
        MakeScroll(Vector2(400.0f, 400.0f));
        Tick();
        EXPECT_EQ(scroll->get_horizontalNormalizedPosition(), 0.0f);
        EXPECT_EQ(scroll->get_verticalNormalizedPosition(), 0.0f);
        for (float value : {0.7f, 1.0f, -3.0f})
        {
            // Moves the content off its place before each write, so the zeros below come from the
            // write and not from the starting position.
            content->set_anchoredPosition(Vector2(30.0f, -20.0f));
            // The hidden length is 400 - 400 = 0, so the value is multiplied by zero and even -3
            // lands on the aligned edges.
            scroll->set_normalizedPosition(Vector2(value, value));
            EXPECT_NEAR(content->get_anchoredPosition().x, 0.0f, 1e-3f) << value;
            EXPECT_NEAR(content->get_anchoredPosition().y, 0.0f, 1e-3f) << value;
        }
    }

    TEST_F(ScrollRects, AHalfwayVerticalPositionHidesHalfOfTheOverflowBelow)
    {
        MakeScroll(Vector2(400.0f, 1000.0f));
        Tick();
        // The overflow is 1000 - 400 = 600 and half of it is 300, so the content moves up to y =
        // 300. Its bottom edge is then at 300 - 1000 = -700, while the view's bottom edge is at
        // -400 on the same scale.
        scroll->set_verticalNormalizedPosition(0.5f);
        // The content's bottom edge 300 below the view's bottom edge (0).
        EXPECT_NEAR(content->get_anchoredPosition().y - 1000.0f, -700.0f, 1e-3f);
        EXPECT_NEAR(scroll->get_verticalNormalizedPosition(), 0.5f, 1e-5f);
        // Writing a position is a jump and must not leave speed behind for inertia to carry on.
        EXPECT_EQ(scroll->get_velocity().y, 0.0f);
    }

    TEST_F(ScrollRects, ContentSmallerThanTheViewOnlyStretchesByTheRubberBand)
    {
        MakeScroll(Vector2(200.0f, 200.0f));
        Tick();
        // Cannot be scrolled: it counts as filling the view from its top left.
        EXPECT_EQ(scroll->get_verticalNormalizedPosition(), 0.0f);
        scroll->OnBeginDrag(Pointer(Vector2(100.0f, 100.0f)));
        scroll->OnDrag(Pointer(Vector2(100.0f, 0.0f)));
        // Pulled 100 down past the top edge of a 400 high view.
        const float expected = 400.0f * (1.0f - 1.0f / (100.0f * 0.55f / 400.0f + 1.0f));
        EXPECT_NEAR(content->get_anchoredPosition().y, -expected, 1e-3f);
        EXPECT_NEAR(expected, 48.35f, 0.01f);
        // The result keeps the sign of the overshoot, so both edges can share the function.
        EXPECT_FLOAT_EQ(VUI::ScrollRect::RubberDelta(-100.0f, 400.0f), -expected);
    }

    TEST_F(ScrollRects, InertiaDeceleratesByTheRateEachSecondAndStopsBelowOne)
    {
        // Tall enough that the content cannot meet an edge: 1000 units per second at this decay
        // covers only about 500 units in total, and an edge would change the speed.
        MakeScroll(Vector2(400.0f, 100000.0f));
        Tick();
        scroll->set_velocity(Vector2(0.0f, 1000.0f));
        for (int i = 0; i < 60; ++i)
            Tick();
        // The speed is multiplied by 0.135 for each second, spread over the frames, so 60 frames
        // turn 1000 into 135.
        EXPECT_NEAR(scroll->get_velocity().y, 135.0f, 0.5f);
        float previous = scroll->get_velocity().y;
        // From 135 the speed needs roughly 150 frames to fall below 1; the limit of 600 only keeps
        // a failing run from looping forever.
        for (int i = 0; i < 600 && scroll->get_velocity().y != 0.0f; ++i)
        {
            previous = scroll->get_velocity().y;
            Tick();
        }
        EXPECT_EQ(scroll->get_velocity().y, 0.0f);
        // One more frame of decay takes the last speed that was not zero below 1, which shows that
        // the stop came from the threshold and not earlier.
        EXPECT_LT(previous * std::pow(0.135f, kFrame), 1.0f);
        const float resting = content->get_anchoredPosition().y;
        Tick();
        EXPECT_EQ(content->get_anchoredPosition().y, resting);
    }

    TEST_F(ScrollRects, SpringBackInAFrameWithScrollInputIsThreeTimesSlower)
    {
        for (bool scrolled : {false, true})
        {
            MakeScroll(Vector2(400.0f, 1000.0f));
            // With no sensitivity the wheel event moves nothing but still marks the frame as
            // scrolled, so the two runs differ only in the smoothing time.
            scroll->set_scrollSensitivity(0.0f);
            Tick();
            // Places the top edge 100 below the view's top edge, out of bounds, so the next frame
            // has to pull it back.
            content->set_anchoredPosition(Vector2(0.0f, -100.0f));
            if (scrolled)
                scroll->OnScroll(Wheel(Vector2(0.0f, 1.0f)));
            Tick();
            float speed = 0.0f;
            // The same damping step worked out by hand, with a smoothing time of 0.1, or 0.3 when
            // scrolled. It starts at rest and writes the new speed into speed, which is compared
            // as well.
            const float expected = VE::Mathf::SmoothDamp(-100.0f, 0.0f, speed, scrolled ? 0.3f : 0.1f, VE::Mathf::Infinity, kFrame);
            EXPECT_NEAR(content->get_anchoredPosition().y, expected, 1e-3f) << scrolled;
            EXPECT_NEAR(scroll->get_velocity().y, speed, 1e-2f) << scrolled;
            scrollRect->get_gameObject()->SetActive(false);
            // The component lives on the scroll object, so the object is replaced as a whole and
            // the next run starts with no speed and no scroll mark.
            DestroyNow(scrollRect->get_gameObject());
            scrollRect = NewRect("Scroll", canvas->get_transform(), 400.0f, 400.0f);
            viewport = NewRect("Viewport", scrollRect, 400.0f, 400.0f);
        }
    }

    TEST_F(ScrollRects, ASingleAxisViewTakesTheOtherAxisWheel)
    {
        struct Case
        {
            bool horizontal;
            Vector2 wheel;
            // Wheel y counts downwards, so its sign flips: a wheel of (0, 1) at sensitivity 7
            // moves a horizontal view by -7 in x. In (2, 1) the x part is larger and is used as it
            // is, giving 14.
            Vector2 moved;
        } cases[] = {
            {true, Vector2(0.0f, 1.0f), Vector2(-7.0f, 0.0f)},
            {true, Vector2(2.0f, 1.0f), Vector2(14.0f, 0.0f)},
            {false, Vector2(1.0f, 0.0f), Vector2(0.0f, 7.0f)},
            {false, Vector2(0.0f, 1.0f), Vector2(0.0f, -7.0f)},
        };
        MakeScroll(Vector2(1000.0f, 1000.0f));
        // Without limits at the edges each wheel step shows its full length, whatever the cases
        // before it have added up to.
        scroll->set_movementType(Movement::Unrestricted);
        scroll->set_scrollSensitivity(7.0f);
        Tick();
        for (const Case& c : cases)
        {
            scroll->set_horizontal(c.horizontal);
            scroll->set_vertical(!c.horizontal);
            const Vector2 before = content->get_anchoredPosition();
            scroll->OnScroll(Wheel(c.wheel));
            EXPECT_NEAR(content->get_anchoredPosition().x - before.x, c.moved.x, 1e-4f) << c.wheel.x << "," << c.wheel.y;
            EXPECT_NEAR(content->get_anchoredPosition().y - before.y, c.moved.y, 1e-4f) << c.wheel.x << "," << c.wheel.y;
        }
    }

    TEST_F(ScrollRects, ClampedMovementNeverLeavesTheEdges)
    {
        MakeScroll(Vector2(400.0f, 1000.0f));
        scroll->set_movementType(Movement::Clamped);
        Tick();
        // Pulls the content down from its top position, where there is no room left, so it has to
        // stay at 0.
        scroll->OnScroll(Wheel(Vector2(0.0f, 50.0f)));
        EXPECT_NEAR(content->get_anchoredPosition().y, 0.0f, 1e-3f);
        scroll->set_velocity(Vector2(0.0f, -5000.0f));
        for (int i = 0; i < 5; ++i)
        {
            Tick();
            EXPECT_NEAR(content->get_anchoredPosition().y, 0.0f, 1e-3f) << i;
        }
        // Towards the other edge the content moves until it meets it.
        scroll->set_velocity(Vector2(0.0f, 50000.0f));
        for (int i = 0; i < 30; ++i)
            Tick();
        EXPECT_NEAR(content->get_anchoredPosition().y, 600.0f, 1e-3f);
    }

    TEST_F(ScrollRects, AScrollbarDestroyedBeforeItsScrollRectIsFreedWithIt)
    {
        MakeScroll(Vector2(400.0f, 300.0f));
        mrt::Ref<VUI::Scrollbar> bar = NewRect("Bar", nullptr, 20.0f, 400.0f)->get_gameObject()->AddComponent<VUI::Scrollbar>();
        scroll->set_verticalScrollbar(bar);
        // The bar comes first and the scroll rect second, following the order of destruction in
        // the test's name.
        ExpectFreedOnceDestroyed(bar, scroll);
    }

    TEST_F(ScrollRects, AutoHiddenScrollbarsGiveTheirPlaceToTheViewport)
    {
        // 300 high content fits in the 400 high view, so the bar has nothing to scroll and starts
        // out hidden.
        MakeScroll(Vector2(400.0f, 300.0f));
        mrt::Ref<VE::RectTransform> barRect = NewRect("VerticalBar", scrollRect, 20.0f, 400.0f);
        mrt::Ref<VUI::Scrollbar> bar = barRect->get_gameObject()->AddComponent<VUI::Scrollbar>();
        scroll->set_verticalScrollbar(bar);
        scroll->set_verticalScrollbarVisibility(Visibility::AutoHideAndExpandViewport);
        scroll->set_verticalScrollbarSpacing(5.0f);
        Tick();
        Tick();
        EXPECT_FALSE(bar->get_gameObject()->get_activeSelf());
        EXPECT_FLOAT_EQ(viewport->get_rect().get_width(), 400.0f);
        EXPECT_FLOAT_EQ(viewport->get_rect().get_height(), 400.0f);

        content->set_sizeDelta(Vector2(400.0f, 1000.0f));
        Tick();
        EXPECT_TRUE(bar->get_gameObject()->get_activeSelf());
        // The scroll rect's own layout pass.
        VUI::LayoutRebuilder::MarkLayoutForRebuild(scrollRect);
        Tick();
        // The bar takes its width of 20 plus the spacing of 5. The height stays at 400 because
        // there is no horizontal bar.
        EXPECT_FLOAT_EQ(viewport->get_rect().get_width(), 400.0f - 25.0f);
        EXPECT_FLOAT_EQ(viewport->get_rect().get_height(), 400.0f);
        // The bar follows the position.
        scroll->set_verticalNormalizedPosition(0.25f);
        Tick();
        EXPECT_NEAR(bar->get_value(), 0.25f, 1e-4f);
        // The handle covers the visible share of the content, 400 / 1000.
        EXPECT_NEAR(bar->get_size(), 0.4f, 1e-4f);
        // The link also runs the other way: writing the bar moves the content at once, with no
        // frame in between.
        bar->set_value(1.0f);
        EXPECT_NEAR(scroll->get_verticalNormalizedPosition(), 1.0f, 1e-4f);
    }

    TEST_F(ScrollRects, TheValueChangedEventFiresOncePerFrameOfChange)
    {
        MakeScroll(Vector2(400.0f, 1000.0f));
        int32_t reports = 0;
        scroll->get_onValueChanged()->AddListener(mrt::Action<Vector2>::FromCallable([&reports](Vector2) { ++reports; }));
        Tick();
        Tick();
        // The first frames may report the initial placement, so counting starts after them.
        reports = 0;
        Tick();
        EXPECT_EQ(reports, 0);
        content->set_anchoredPosition(Vector2(0.0f, 50.0f));
        // Two moves in one frame give a single report, because the position is compared once per
        // frame and not on each write.
        content->set_anchoredPosition(Vector2(0.0f, 60.0f));
        Tick();
        EXPECT_EQ(reports, 1);
        Tick();
        EXPECT_EQ(reports, 1);
        // A new content counts as a change on the next frame only.
        const int32_t queued = VUI::CanvasUpdateRegistry::get_instance()->LayoutQueueCount();
        mrt::Ref<VE::RectTransform> other = NewRect("Other", viewport, 400.0f, 2000.0f);
        scroll->set_content(other);
        // Assigning the content queues no layout work of its own; the frame that follows picks up
        // the change.
        EXPECT_EQ(VUI::CanvasUpdateRegistry::get_instance()->LayoutQueueCount(), queued);
        EXPECT_EQ(reports, 1);
        Tick();
        EXPECT_EQ(reports, 2);
    }

    TEST_F(ScrollRects, OnlyTheLeftButtonDragsAndNothingMovesWithoutContent)
    {
        MakeScroll(Vector2(400.0f, 1000.0f));
        // Free movement makes the drag one to one, so a drag of 80 must read as exactly 80 and no
        // edge pulls on the result.
        scroll->set_movementType(Movement::Unrestricted);
        Tick();
        for (auto button : {VUI::PointerEventData::InputButton::Right, VUI::PointerEventData::InputButton::Middle})
        {
            // Set again for each button, because only a left press may stop a running scroll; the
            // left button check after the loop expects zero.
            scroll->set_velocity(Vector2(0.0f, 3.0f));
            scroll->OnInitializePotentialDrag(Pointer(Vector2(0.0f, 0.0f), button));
            EXPECT_EQ(scroll->get_velocity().y, 3.0f);
            scroll->OnBeginDrag(Pointer(Vector2(0.0f, 0.0f), button));
            scroll->OnDrag(Pointer(Vector2(0.0f, 80.0f), button));
            EXPECT_EQ(content->get_anchoredPosition().y, 0.0f);
        }
        scroll->OnInitializePotentialDrag(Pointer(Vector2(0.0f, 0.0f)));
        EXPECT_EQ(scroll->get_velocity().y, 0.0f);
        scroll->OnBeginDrag(Pointer(Vector2(0.0f, 0.0f)));
        scroll->OnDrag(Pointer(Vector2(0.0f, 80.0f)));
        EXPECT_NEAR(content->get_anchoredPosition().y, 80.0f, 1e-3f);

        scroll->set_content(nullptr);
        EXPECT_FALSE(scroll->IsActive());
        scroll->OnBeginDrag(Pointer(Vector2(0.0f, 0.0f)));
        scroll->OnDrag(Pointer(Vector2(0.0f, 50.0f)));
        scroll->OnScroll(Wheel(Vector2(0.0f, 5.0f)));
        scroll->set_velocity(Vector2(0.0f, 500.0f));
        Tick();
        // The fixture still holds the old content, so this shows that neither the drag, the wheel
        // nor the velocity moved it after it was taken out.
        EXPECT_NEAR(content->get_anchoredPosition().y, 80.0f, 1e-3f);
    }

    // A frame that takes no time (the first, a paused clock) measures no
    // speed: the content never becomes NaN.
    TEST_F(ScrollRects, AFrameOfNoTimeDuringADragKeepsTheVelocityFinite)
    {
        MakeScroll(Vector2(400.0f, 1000.0f));
        Tick();
        scroll->OnBeginDrag(Pointer(Vector2(0.0f, 0.0f)));
        scroll->OnDrag(Pointer(Vector2(0.0f, 40.0f)));
        // Dividing the 40 units of movement by a delta of zero would give infinity, which would
        // then spread into the content's position through inertia.
        Tick(0.0f);
        EXPECT_TRUE(std::isfinite(scroll->get_velocity().y));
        scroll->OnDrag(Pointer(Vector2(0.0f, 60.0f)));
        Tick();
        // The skipped frame must not switch off measuring: the next one with a real delta picks up
        // the upward drag again.
        EXPECT_GT(scroll->get_velocity().y, 0.0f);
        scroll->OnEndDrag(Pointer(Vector2(0.0f, 40.0f)));
        // Repeats the empty frame after release, where inertia and spring back run instead of the
        // drag measurement.
        Tick(0.0f);
        Tick();
        EXPECT_TRUE(std::isfinite(content->get_anchoredPosition().y));
        EXPECT_TRUE(std::isfinite(scroll->get_velocity().y));
    }
}
