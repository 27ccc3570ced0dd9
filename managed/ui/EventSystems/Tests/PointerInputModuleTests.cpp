/*
 * Plays touches and mouse movements through a standalone module and compares the handler calls, in
 * order, with what a real press, drag or click should send. Touches and Mouse are two fixtures
 * over the same probe: the first feeds lists of fingers, the second sets position and buttons
 * through MouseFrame. Both build controls with zones, and the parents of those controls get events
 * only by climbing from the hit. Finger records disappear when the finger lifts, while mouse
 * records stay, and several expectations on click counts and record counts rest on that
 * difference.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "managed/ui/EventSystems/Tests/InputModuleTestSupport.h"

namespace PointerInputModuleTestsFile
{
    using namespace InputModuleTest;

    // Zones on the screen: the button at the origin, another control to
    // its right, empty space further on.
    const VE::Rect kButtonZone(0.0f, 0.0f, 100.0f, 100.0f);
    // Spans x from 200 to 300, so a test reaches it with 210 or 250. The gap from 100 to 200
    // belongs to no control.
    const VE::Rect kOtherZone(200.0f, 0.0f, 100.0f, 100.0f);
    const VE::Rect kLabelZone(400.0f, 0.0f, 50.0f, 50.0f);

    class Touches : public ModuleFixture<StandaloneProbe>
    {
    protected:
        void SetUp() override
        {
            ModuleFixture::SetUp();
            // This step only makes the module current. Without it the first Feed of a test would
            // be spent on activation.
            Step();
            ASSERT_EQ(system->get_currentInputModule(), module);
        }
        // Root (hover) > List (drag container) > Button, and Other beside.
        void BuildList()
        {
            // Root and List get no zones, so a hit lands on Button and the other two are reached
            // through it. Hovering climbs to both, while a drag goes to List, the nearest parent
            // that handles one.
            root = Plain<Hover>("Root");
            list = Plain<Container>("List", root->get_gameObject());
            button = Control<ButtonLike>("Button", kButtonZone, list->get_gameObject());
            other = Control<ButtonLike>("Other", kOtherZone);
        }

        mrt::Ref<Hover> root;
        mrt::Ref<Container> list;
        mrt::Ref<ButtonLike> button;
        mrt::Ref<ButtonLike> other;
    };

    TEST_F(Touches, ATapInOneFrameSendsTheWholeRoadInOrderAndDropsTheRecord)
    {
        BuildList();
        // Something is selected beforehand so that the press has a selection to clear, which shows
        // as the first call of the frame.
        system->SetSelectedGameObject(other->get_gameObject());
        EngineTest::TakeCalls();

        // A touch first seen as Ended stands for a press and a release in one frame, so both
        // halves have to be sent. Drag initialisation is part of the press and comes before the
        // pointer-up, though no drag follows.
        EXPECT_EQ(Feed({MakeTouch(0, 50.0f, 50.0f, Ended)}),
                  (Calls{"Other.OnDeselect", "Button.OnPointerEnter", "List.OnPointerEnter", "Root.OnPointerEnter", "Button.OnPointerDown",
                         "List.OnInitializePotentialDrag", "Button.OnPointerUp", "Button.OnPointerClick", "Button.OnPointerExit"}));
        EXPECT_EQ(module->RecordCount(), 0);
        EXPECT_EQ(system->get_currentSelectedGameObject(), nullptr);
        EXPECT_EQ(button->lastClickCount, 1);
    }

    // Press over the button, move by dx in a moved frame, lift where the
    // finger is: below the threshold the button clicks, at it the list drags.
    TEST_F(Touches, TheDragThresholdDecidesBetweenClickAndDrag)
    {
        BuildList();
        EXPECT_EQ(Feed({MakeTouch(0, 10.0f, 10.0f, Began)}),
                  (Calls{"Button.OnPointerEnter", "List.OnPointerEnter", "Root.OnPointerEnter", "Button.OnPointerDown",
                         "List.OnInitializePotentialDrag"}));
        struct Case
        {
            float dx, dy;
            Calls moved, lifted;
        };
        // The threshold compares the length of the move: 9 stays below it, while (6, 8) has 36 +
        // 64 = 100 and so a length of exactly 10, which already drags. When List starts to drag,
        // Button loses its press at once, so the lift sends a drop and an end of drag but no
        // click.
        const Case cases[] = {
            {9.0f, 0.0f, {}, {"Button.OnPointerUp", "Button.OnPointerClick", "Button.OnPointerExit"}},
            {6.0f, 8.0f, {"List.OnBeginDrag", "Button.OnPointerUp", "List.OnDrag"}, {"List.OnDrop", "List.OnEndDrag", "Button.OnPointerExit"}},
            {10.0f, 0.0f, {"List.OnBeginDrag", "Button.OnPointerUp", "List.OnDrag"}, {"List.OnDrop", "List.OnEndDrag", "Button.OnPointerExit"}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.dx);
            // The first case uses the press made above the loop. The others need a new one,
            // because the lift of the case before removed the finger's record.
            if (&c != &cases[0])
                Feed({MakeTouch(0, 10.0f, 10.0f, Began)});
            EXPECT_EQ(Feed({MakeTouch(0, 10.0f + c.dx, 10.0f + c.dy, Moved)}), c.moved);
            EXPECT_EQ(Feed({MakeTouch(0, 10.0f + c.dx, 10.0f + c.dy, Ended)}), c.lifted);
        }
    }

    TEST_F(Touches, DraggingGoesOnOnlyWhileTheFingerMovesAndNeverInTheReleaseFrame)
    {
        BuildList();
        Feed({MakeTouch(0, 10.0f, 10.0f, Began)});
        EXPECT_EQ(Feed({MakeTouch(0, 30.0f, 10.0f, Moved)}), (Calls{"List.OnBeginDrag", "Button.OnPointerUp", "List.OnDrag"}));
        EXPECT_EQ(Feed({MakeTouch(0, 30.0f, 10.0f, Stationary)}), Calls{}) << "a finger that stops sends nothing";
        // The step from 30 to 35 is shorter than the threshold, yet it drags: the threshold
        // matters only for starting.
        EXPECT_EQ(Feed({MakeTouch(0, 35.0f, 10.0f, Moved)}), Calls{"List.OnDrag"});
        // The release frame moves onto Other: no drag, no exit or enter from
        // the move; the drop bubbles from Other and reaches nobody.
        EXPECT_EQ(Feed({MakeTouch(0, 250.0f, 10.0f, Ended)}), (Calls{"List.OnEndDrag", "Button.OnPointerExit"}));
    }

    TEST_F(Touches, ADragOfThePressedObjectKeepsTheClick)
    {
        // Press and drag belong to the same object here, so starting the drag does not take the
        // press away.
        const mrt::Ref<DragButton> slider = Control<DragButton>("Slider", kButtonZone);
        EXPECT_EQ(Feed({MakeTouch(0, 10.0f, 10.0f, Began)}),
                  (Calls{"Slider.OnPointerEnter", "Slider.OnPointerDown", "Slider.OnInitializePotentialDrag"}));
        EXPECT_EQ(Feed({MakeTouch(0, 30.0f, 10.0f, Moved)}), (Calls{"Slider.OnBeginDrag", "Slider.OnDrag"}));
        // The lift sends a click and no drop, although the slider handles drops too: the two
        // exclude each other in a release.
        EXPECT_EQ(Feed({MakeTouch(0, 30.0f, 10.0f, Ended)}),
                  (Calls{"Slider.OnPointerUp", "Slider.OnPointerClick", "Slider.OnEndDrag", "Slider.OnPointerExit"}));
        (void)slider;
    }

    TEST_F(Touches, ClearingTheThresholdAtInitializeMakesTheFirstMovementDrag)
    {
        BuildList();
        list->hook = [](const std::string& operation, const mrt::Ref<UI::BaseEventData>& record) {
            // The hook runs for each call List receives, enter included, so it has to pick out
            // this one operation.
            if (operation == "OnInitializePotentialDrag")
                mrt::Cast<UI::PointerEventData>(record)->useDragThreshold = false;
        };
        Feed({MakeTouch(0, 10.0f, 10.0f, Began)});
        // A move of 1 is far below the threshold, so the drag can only come from the flag the hook
        // cleared.
        EXPECT_EQ(Feed({MakeTouch(0, 11.0f, 10.0f, Moved)}), (Calls{"List.OnBeginDrag", "Button.OnPointerUp", "List.OnDrag"}));
    }

    // The finger jumps in the release frame, so no drag begins.
    TEST_F(Touches, WhereTheFingerLiftsDecidesTheClick)
    {
        BuildList();
        // The label has no handler. A lift over it counts for Button, because the click handler is
        // looked up by climbing from the object that was hit.
        const mrt::Ref<VE::GameObject> label = Child("Label", button->get_gameObject());
        raycaster->zones.emplace_back(kLabelZone, label);
        struct Case
        {
            const char* where;
            float x;
            Calls lifted;
        };
        // Only the lift position differs between the cases. Other never gets an enter at 250,
        // since the release frame does not move the hover.
        const Case cases[] = {
            {"another control", 250.0f, {"Button.OnPointerUp", "Button.OnPointerExit"}},
            {"the button's child", 420.0f, {"Button.OnPointerUp", "Button.OnPointerClick", "Button.OnPointerExit"}},
            {"empty space", 900.0f, {"Button.OnPointerUp", "Button.OnPointerExit"}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.where);
            Feed({MakeTouch(0, 10.0f, 10.0f, Began)});
            EXPECT_EQ(Feed({MakeTouch(0, c.x, 10.0f, Ended)}), c.lifted);
            EXPECT_EQ(module->RecordCount(), 0);
        }
    }

    TEST_F(Touches, ACancelledTouchEndsTheDragWithoutClickOrDrop)
    {
        BuildList();
        // Spans 600 to 700, clear of the other zones, so the second half of the test cannot touch
        // the list.
        const mrt::Ref<DragButton> slider = Control<DragButton>("Slider", VE::Rect(600.0f, 0.0f, 100.0f, 100.0f));
        Feed({MakeTouch(0, 10.0f, 10.0f, Began)});
        Feed({MakeTouch(0, 30.0f, 10.0f, Moved)});
        EXPECT_EQ(Feed({MakeTouch(0, 30.0f, 10.0f, Canceled)}), (Calls{"List.OnEndDrag", "Button.OnPointerExit"}))
            << "the drag took the press away: no pointer-up";

        Feed({MakeTouch(1, 610.0f, 10.0f, Began)});
        Feed({MakeTouch(1, 630.0f, 10.0f, Moved)});
        // The slider still holds its press, so the cancel sends it a pointer-up, but no click.
        EXPECT_EQ(Feed({MakeTouch(1, 630.0f, 10.0f, Canceled)}), (Calls{"Slider.OnPointerUp", "Slider.OnEndDrag", "Slider.OnPointerExit"}));
        EXPECT_EQ(module->RecordCount(), 0);
        (void)slider;
    }

    TEST_F(Touches, ATapOnEmptySpaceClearsTheSelection)
    {
        BuildList();
        system->SetSelectedGameObject(other->get_gameObject());
        EngineTest::TakeCalls();
        // The press finds no object, so the only effect left is the deselect. Other is not hit at
        // all: it hears of this only as the selected object.
        EXPECT_EQ(Feed({MakeTouch(0, 900.0f, 10.0f, Ended)}), Calls{"Other.OnDeselect"});
        EXPECT_EQ(system->get_currentSelectedGameObject(), nullptr);
    }

    TEST_F(Touches, EachFingerKeepsItsOwnRecord)
    {
        BuildList();
        // Both fingers go down in the same frame, each over its own button, so a shared record
        // would mix up the two presses.
        Feed({MakeTouch(0, 10.0f, 10.0f, Began), MakeTouch(1, 210.0f, 10.0f, Began)});
        ASSERT_EQ(module->RecordCount(), 2);
        EXPECT_EQ(module->Record(0)->get_pointerPress(), button->get_gameObject());
        EXPECT_EQ(module->Record(1)->get_pointerPress(), other->get_gameObject());
        EXPECT_TRUE(module->IsPointerOverGameObject(0));
        EXPECT_FALSE(system->IsPointerOverGameObject()) << "without an id only the left mouse record counts";
        const std::string text = mrt::ToUtf8(module->ToString());
        EXPECT_NE(text.find("StandaloneProbe"), std::string::npos) << text;
        EXPECT_NE(text.find("Pointer:</b> 1"), std::string::npos) << text;

        // Finger 1 is passed again as Stationary, since Feed forgets the touches after each frame.
        // It sends nothing, and its record outlives that of finger 0.
        EXPECT_EQ(Feed({MakeTouch(0, 10.0f, 10.0f, Ended), MakeTouch(1, 210.0f, 10.0f, Stationary)}),
                  (Calls{"Button.OnPointerUp", "Button.OnPointerClick", "Button.OnPointerExit"}));
        EXPECT_EQ(module->RecordCount(), 1);
        EXPECT_EQ(module->Record(0), nullptr);
        EXPECT_NE(module->Record(1), nullptr);
        EXPECT_FALSE(system->IsPointerOverGameObject(0)) << "a lifted finger is over nothing";
        EXPECT_TRUE(system->IsPointerOverGameObject(1));
    }

    TEST_F(Touches, IndirectTouchesAreIgnoredAndEveryTapCountsOnce)
    {
        BuildList();
        // The type argument of 1 marks the touch as indirect, and it leaves neither calls nor a
        // record.
        EXPECT_EQ(Feed({MakeTouch(0, 10.0f, 10.0f, Ended, 1)}), Calls{});
        EXPECT_EQ(module->RecordCount(), 0);
        for (int tap = 0; tap < 2; ++tap)
        {
            // The taps are 0.05 apart, which would count as a double click for the mouse. The
            // count stays 1 because the record holding it goes away with the lift.
            Feed({MakeTouch(0, 10.0f, 10.0f, Ended)}, 0.05f);
            EXPECT_EQ(button->lastClickCount, 1) << "a new record per tap";
        }
    }

    class Mouse : public ModuleFixture<StandaloneProbe>
    {
    protected:
        void SetUp() override
        {
            ModuleFixture::SetUp();
            input->mousePresent = true;
            // Parked over empty space, so that the first move onto a control is a real change.
            input->mouse = VE::Vector2(900.0f, 10.0f);
            // The first step makes the module current. The second gives it a frame with the mouse
            // at rest before the controls exist, so set-up leaves no calls from them.
            Step();
            Step();
            ASSERT_EQ(system->get_currentInputModule(), module);
            scroller = Plain<Scroller>("Scroller");
            button = Control<ButtonLike>("Button", kButtonZone, scroller->get_gameObject());
            other = Control<ButtonLike>("Other", kOtherZone);
        }
        // Moves the mouse and steps a frame with the left button going down
        // and/or up; returns the calls.
        Calls MouseFrame(float x, float y, bool down, bool up, float dt = 0.1f)
        {
            EngineTest::TakeCalls();
            input->mouse = VE::Vector2(x, y);
            input->down[0] = down;
            input->up[0] = up;
            // With both flags set, held becomes true and then false again, so a click within one
            // frame ends with the button up. Held must be kept in step here, because EndFrame
            // clears only down and up.
            if (down)
                input->held[0] = true;
            if (up)
                input->held[0] = false;
            Step(dt);
            return EngineTest::TakeCalls();
        }

        mrt::Ref<Scroller> scroller;
        mrt::Ref<ButtonLike> button;
        mrt::Ref<ButtonLike> other;
    };

    TEST_F(Mouse, ClicksCountWithinTheDoubleClickTimeOnOneObject)
    {
        struct Case
        {
            float x, gap;
            int32_t count;
        };
        // The gap is the time since the previous click. Gaps of 0.25 raise the count to 2 and then
        // 3, while 0.35 is too long and starts again at 1. The last click comes after only 0.1 but
        // hits the other button, so it counts as 1 too.
        const Case cases[] = {{10.0f, 0.0f, 1}, {10.0f, 0.25f, 2}, {10.0f, 0.25f, 3}, {10.0f, 0.35f, 1}, {210.0f, 0.1f, 1}};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.gap);
            // Step adds the gap to the clock before the frame runs, so it falls between the
            // previous click and this one.
            MouseFrame(c.x, 10.0f, true, true, c.gap);
            const mrt::Ref<ButtonLike> hit = c.x < 100.0f ? button : other;
            EXPECT_EQ(hit->lastClickCount, c.count);
        }
    }

    TEST_F(Mouse, TheRightAndMiddleRecordsShareTheLeftRecordsView)
    {
        input->scroll = VE::Vector2(0.0f, 2.0f);
        EXPECT_EQ(MouseFrame(20.0f, 30.0f, false, false), (Calls{"Button.OnPointerEnter", "Scroller.OnScroll"}))
            << "scrolling bubbles from the scroll handler above the hit";
        // The tests address the mouse records by negative ids: -1 for left, -2 for right and -3
        // for middle.
        EXPECT_EQ(module->Record(-2)->pointerEnter, nullptr) << "copied before the move entered the button";
        // Has to be set again, because the step inside MouseFrame cleared the scroll.
        input->scroll = VE::Vector2(0.0f, 2.0f);
        EXPECT_EQ(MouseFrame(20.0f, 31.0f, false, false), Calls{"Scroller.OnScroll"});
        const mrt::Ref<UI::PointerEventData> left = module->Record(-1);
        ASSERT_NE(left, nullptr);
        // By this second frame the left record already holds Button as entered, so the copies made
        // from it carry that as well.
        for (int32_t id : {-2, -3})
        {
            SCOPED_TRACE(id);
            const mrt::Ref<UI::PointerEventData> shared = module->Record(id);
            ASSERT_NE(shared, nullptr);
            EXPECT_EQ(shared->position, left->position);
            EXPECT_EQ(shared->delta, left->delta);
            EXPECT_EQ(shared->scrollDelta, VE::Vector2(0.0f, 2.0f));
            EXPECT_EQ(shared->pointerCurrentRaycast.get_gameObject(), button->get_gameObject());
            EXPECT_EQ(shared->pointerEnter, button->get_gameObject());
            EXPECT_EQ(shared->button, id == -2 ? UI::PointerEventData::InputButton::Right : UI::PointerEventData::InputButton::Middle);
        }
        // The mouse went from y 30 to 31 with x unchanged, which leaves a delta of (0, 1).
        EXPECT_EQ(left->delta, VE::Vector2(0.0f, 1.0f));
        EXPECT_TRUE(system->IsPointerOverGameObject());
        EXPECT_EQ(module->GetCurrentFocusedGameObject(), button->get_gameObject());
    }

    TEST_F(Mouse, ALockedCursorSitsAtMinusOneAndHoversNothing)
    {
        TheFakes().cursorLockState = 1;
        // The position given lies inside the button's zone, so the empty list shows that the lock
        // overrides it.
        EXPECT_EQ(MouseFrame(20.0f, 30.0f, false, false), Calls{});
        const mrt::Ref<UI::PointerEventData> left = module->Record(-1);
        EXPECT_EQ(left->position, VE::Vector2(-1.0f, -1.0f));
        // Zero although the position jumped from the parked one, so locking the cursor does not
        // look like a movement.
        EXPECT_EQ(left->delta, VE::Vector2(0.0f, 0.0f));
        EXPECT_EQ(left->pointerEnter, nullptr);
        EXPECT_FALSE(system->IsPointerOverGameObject());
    }

    TEST_F(Mouse, TheObjectUnderThePointerIsEnteredWhenAPressElsewhereEnds)
    {
        EXPECT_EQ(MouseFrame(10.0f, 10.0f, true, false), (Calls{"Button.OnPointerDown", "Button.OnPointerEnter"}))
            << "the mouse enters through the move, after the press";
        // The move of 200 starts no drag, as nothing above Button handles one. Button therefore
        // keeps its press until the release, gets no click because the lift is over Other, and
        // only then does the hover change.
        EXPECT_EQ(MouseFrame(210.0f, 10.0f, false, true), (Calls{"Button.OnPointerUp", "Button.OnPointerExit", "Other.OnPointerEnter"}));
        EXPECT_EQ(MouseFrame(210.0f, 10.0f, false, false), Calls{});
        // One record for each of the three buttons. Unlike those of fingers, they are not removed
        // on release.
        EXPECT_EQ(module->RecordCount(), 3) << "mouse records stay";
    }
}
