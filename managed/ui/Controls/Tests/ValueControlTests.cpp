/*
 * Tests the controls that map a number to a position, the slider and the scrollbar, together with
 * the pointer helper they depend on and the storage of their settings. NewSlider and NewScrollbar
 * build a 200 x 20 control at the world origin, so a pointer x divided by 200 is a share of the
 * track, and they log value changes in s_Values. The display query is replaced by a fake for the
 * whole program, and a flag chooses which display it reports. SetUp resets both the fake and the
 * log, since these live outside the fixture. RoundTrip writes one object's fields and reads them
 * into another along two reader paths.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Platform/ManagedRuntime/InternalCall.h"
#include "Runtime/Mono/Serialization/ManagedFieldTransfer.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "managed/ui/Layout/CanvasScaler.h"
#include "managed/engine/Events/VezozEvent.h"
#include "managed/ui/Controls/Scrollbar.h"
#include "managed/ui/Controls/Slider.h"
#include "managed/ui/Controls/Tests/ControlsTestSupport.h"
#include "managed/ui/Core/Image.h"
#include "managed/ui/Utility/MultipleDisplayUtilities.h"
#include "testing/EngineTestEnvironment.h"

namespace ValueControlTestsFile
{
using namespace ControlsTest;
using VUI::Scrollbar;
using VUI::Slider;

// The display under a pointer: display 0 at the position itself unless a
// test moves the pointer onto display 1, whose origin is at x 1000.
struct DisplayFake
{
    // While this is set, the fake subtracts 1000 from x and reports display 1, so x 1030 becomes
    // 30.
    bool onSecond = false;
};
// A function-local static is built on first use, so the fake is ready no matter how early the
// display is queried.
DisplayFake& Displays()
{
    static DisplayFake s_Fake;
    return s_Fake;
}
int32_t RelativeMouseAtFake(int32_t x, int32_t y, int32_t* rx, int32_t* ry)
{
    *rx = Displays().onSecond ? x - 1000 : x;
    *ry = y;
    // The return value is the display index; the position goes out through the two pointers.
    return Displays().onSecond ? 1 : 0;
}

// A managed wrapper keeps the function it finds first, so the stand-in is in
// place before any test of the program reaches the display.
void UseDisplayFake()
{
    // The text is the full managed signature. Its two by-reference integers correspond to the two
    // pointer parameters of the fake, so the text and the function have to change together.
    mrt::RegisterInternalCall("VezozEngine.Display::RelativeMouseAtImpl(System.Int32,System.Int32,System.Int32&,System.Int32&)",
                              &RelativeMouseAtFake);
}
// Constructing this namespace-scope object is what hands UseDisplayFake to the test environment,
// so it must stay even though nothing in this namespace reads it.
const EngineTestSetup s_DisplayFakeSetup(nullptr, &UseDisplayFake);

// Kept outside the fixture so that the listeners need no captures. Every control a test makes
// through the two builders logs here, so tests with more than one control see the events mixed.
std::vector<float> s_Values;
void RecordValue(float value) { s_Values.push_back(value); }

class ValueControls : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // The fake is a static that outlives a test, so a test that moved the pointer to the
        // second display would otherwise affect the next one.
        Displays() = DisplayFake();
        s_Values.clear();
        NewEventSystem();
    }

    // A rect whose local rectangle is (0, 0, w, h), at the parent's lower
    // left corner.
    mrt::Ref<VE::RectTransform> Area(const char* name, const mrt::Ref<VE::Transform>& parent, float w, float h)
    {
        return NewRect(name, parent, w, h);
    }

    // A 200 x 20 slider at the world origin with a fill area and a handle
    // area covering it; the handle is 10 wide.
    mrt::Ref<Slider> NewSlider()
    {
        const mrt::Ref<VE::RectTransform> rect = Area("Slider", nullptr, 200.0f, 20.0f);
        const mrt::Ref<Slider> slider = rect->get_gameObject()->AddComponent<Slider>();
        fill = Area("Fill", Area("Fill Area", rect, 200.0f, 20.0f), 0.0f, 0.0f);
        handle = Area("Handle", Area("Handle Area", rect, 200.0f, 20.0f), 10.0f, 0.0f);
        // The fill and handle are already inside their area objects when the slider receives them.
        // The listener is added after both, so set-up leaves no values in the log.
        slider->set_fillRect(fill);
        slider->set_handleRect(handle);
        slider->get_onValueChanged()->AddListener(VE::Events::EventCallback<float>::FromCallable([](float v) { RecordValue(v); }));
        return slider;
    }

    // A 200 x 20 scrollbar whose handle area covers it.
    mrt::Ref<Scrollbar> NewScrollbar()
    {
        const mrt::Ref<VE::RectTransform> rect = Area("Scrollbar", nullptr, 200.0f, 20.0f);
        const mrt::Ref<Scrollbar> scrollbar = rect->get_gameObject()->AddComponent<Scrollbar>();
        handle = Area("Handle", Area("Sliding Area", rect, 200.0f, 20.0f), 0.0f, 0.0f);
        // The handle's size comes from its anchors alone.
        handle->set_sizeDelta(VE::Vector2(0.0f, 0.0f));
        scrollbar->set_handleRect(handle);
        scrollbar->get_onValueChanged()->AddListener(VE::Events::EventCallback<float>::FromCallable([](float v) { RecordValue(v); }));
        return scrollbar;
    }

    // A pointer pressed at (x, 10) and now at (nowX, 10).
    mrt::Ref<VUI::PointerEventData> PressAt(float x, float nowX)
    {
        const mrt::Ref<VUI::PointerEventData> pointer = NewPointer();
        // The press point and the current point are separate fields: the first stays where the
        // press happened, while tests move the second to simulate a drag. The y of 10 is the
        // middle of the 20-unit height.
        pointer->pointerPressRaycast.screenPosition = VE::Vector2(x, 10.0f);
        pointer->position = VE::Vector2(nowX, 10.0f);
        return pointer;
    }

    // These refer to the parts of the control built last. NewScrollbar replaces handle but leaves
    // fill alone, so fill still belongs to an earlier slider.
    mrt::Ref<VE::RectTransform> fill;
    mrt::Ref<VE::RectTransform> handle;
};

TEST_F(ValueControls, SliderValuesAreClampedRoundedAndReportedOnChange)
{
    const mrt::Ref<Slider> slider = NewSlider();
    slider->set_value(0.0f);
    EXPECT_TRUE(s_Values.empty()) << "the current value raises nothing";
    slider->set_value(7.0f);
    EXPECT_EQ(s_Values, std::vector<float>{1.0f}) << "above the maximum: the maximum, once";
    EXPECT_FLOAT_EQ(slider->get_stepSize(), 0.1f);

    slider->set_maxValue(10.0f);
    slider->set_wholeNumbers(true);
    EXPECT_FLOAT_EQ(slider->get_stepSize(), 1.0f);
    s_Values.clear();
    // The range is now 0 to 10 in whole numbers. Rounding halves upwards would give 3 for 2.5, so
    // the pair 2.5 and 3.5 tells the two rules apart.
    slider->set_value(2.5f);
    slider->set_value(3.5f);
    EXPECT_EQ(s_Values, (std::vector<float>{2.0f, 4.0f})) << "halves round to even";

    // The value was 4 after the last rounding, so raising the minimum to 6 has to move it and
    // raise an event.
    slider->set_minValue(6.0f);
    EXPECT_FLOAT_EQ(slider->get_value(), 6.0f) << "a higher minimum clamps the value";
    EXPECT_EQ(s_Values.back(), 6.0f);

    // A minimum above the maximum: below the minimum gives the minimum,
    // anything else the maximum.
    slider->set_maxValue(4.0f);
    // The stored 6 is not below the minimum of 6, so the second rule applies and the maximum of 4
    // is used. Setting 1 is below the minimum and gives 6.
    EXPECT_FLOAT_EQ(slider->get_value(), 4.0f);
    slider->set_value(1.0f);
    EXPECT_FLOAT_EQ(slider->get_value(), 6.0f);

    slider->set_wholeNumbers(false);
    slider->set_minValue(3.0f);
    slider->set_maxValue(3.0f);
    // The range is 3 - 3 = 0, so the share of the range cannot be found by division; the result is
    // defined as 0.
    EXPECT_FLOAT_EQ(slider->get_normalizedValue(), 0.0f);
    EXPECT_FLOAT_EQ(fill->get_anchorMax().x, 0.0f) << "min equal to max: no fill on the axis";

    s_Values.clear();
    // Switching off and on makes the slider apply its value again, and listeners must not take
    // that for a change.
    slider->set_enabled(false);
    slider->set_enabled(true);
    EXPECT_TRUE(s_Values.empty()) << "enabling re-applies the value without an event";
}

TEST_F(ValueControls, TheFillAndHandleFollowTheValueAlongTheDirection)
{
    // In these rows the value is 0.25. The fill stretches from the starting side to the value, and
    // the handle has both anchors at the value, so its length along the axis comes from its own
    // size. Reversed directions measure from the far side: 1 - 0.25 = 0.75. Across the axis the
    // anchors run from 0 to 1.
    struct Case
    {
        Slider::Direction direction;
        VE::Vector2 fillMin, fillMax, handleMin, handleMax;
    } cases[] = {
        {Slider::Direction::LeftToRight, {0, 0}, {0.25f, 1}, {0.25f, 0}, {0.25f, 1}},
        {Slider::Direction::RightToLeft, {0.75f, 0}, {1, 1}, {0.75f, 0}, {0.75f, 1}},
        {Slider::Direction::BottomToTop, {0, 0}, {1, 0.25f}, {0, 0.25f}, {1, 0.25f}},
        {Slider::Direction::TopToBottom, {0, 0.75f}, {1, 1}, {0, 0.75f}, {1, 0.75f}},
    };
    const mrt::Ref<Slider> slider = NewSlider();
    slider->set_value(0.25f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.direction));
        // The value is not set again inside the loop, so the direction change alone has to move
        // the anchors.
        slider->set_direction(c.direction);
        EXPECT_EQ(fill->get_anchorMin(), c.fillMin);
        EXPECT_EQ(fill->get_anchorMax(), c.fillMax);
        EXPECT_EQ(handle->get_anchorMin(), c.handleMin);
        EXPECT_EQ(handle->get_anchorMax(), c.handleMax);
    }

    // A filled image shows the value by its fill amount; its rectangle
    // covers the whole area.
    slider->set_direction(Slider::Direction::LeftToRight);
    fill->get_gameObject()->AddComponent<VE::CanvasRenderer>();
    const mrt::Ref<VUI::Image> image = fill->get_gameObject()->AddComponent<VUI::Image>();
    image->set_type(VUI::Image::Type::Filled);
    // The image was added after the slider had received this rect. Taking the rect away and giving
    // it back lets the slider find the image.
    slider->set_fillRect(nullptr);
    slider->set_fillRect(fill);
    slider->set_value(0.6f);
    EXPECT_FLOAT_EQ(image->get_fillAmount(), 0.6f);
    // With a filled image the anchors stay at 0 and 1; shrinking them to 0.6 as well would apply
    // the value twice.
    EXPECT_EQ(fill->get_anchorMin(), VE::Vector2(0, 0));
    EXPECT_EQ(fill->get_anchorMax(), VE::Vector2(1, 1));
}

TEST_F(ValueControls, PressingTheTrackJumpsAndDraggingTheHandleKeepsItsOffset)
{
    const mrt::Ref<Slider> slider = NewSlider();
    // The handle is at the left end, so x 150 hits the bare track, and 150 / 200 = 0.75.
    slider->OnPointerDown(PressAt(150.0f, 150.0f));
    EXPECT_FLOAT_EQ(slider->get_value(), 0.75f) << "a press on the track jumps there";

    slider->set_value(0.25f);  // the handle spans x 50 to 60
    const mrt::Ref<VUI::PointerEventData> pointer = PressAt(55.0f, 55.0f);
    slider->OnPointerDown(pointer);
    EXPECT_FLOAT_EQ(slider->get_value(), 0.25f) << "grabbing the handle keeps the value";
    pointer->position = VE::Vector2(105.0f, 10.0f);
    // The grab point was 5 units past the handle's left edge at 50. With the pointer at 105 the
    // edge belongs at 100, and 100 / 200 = 0.5.
    slider->OnDrag(pointer);
    EXPECT_FLOAT_EQ(slider->get_value(), 0.5f) << "the handle stays 5 units right of the finger";

    pointer->button = VUI::PointerEventData::InputButton::Right;
    // If the right button could drag, this position would give (190 - 5) / 200 = 0.925, so an
    // unchanged 0.5 shows the event was dropped.
    pointer->position = VE::Vector2(190.0f, 10.0f);
    slider->OnDrag(pointer);
    EXPECT_FLOAT_EQ(slider->get_value(), 0.5f) << "only the left button drags";

    // The left button is back and the position is still 190, so the display is now the one thing
    // that can stop the drag.
    pointer->button = VUI::PointerEventData::InputButton::Left;
    Displays().onSecond = true;
    slider->OnDrag(pointer);
    EXPECT_FLOAT_EQ(slider->get_value(), 0.5f) << "a pointer on another display than the press is ignored";

    const mrt::Ref<VUI::PointerEventData> potential = NewPointer();
    // The slider clears the drag threshold, so a small movement already counts as a drag.
    slider->OnInitializePotentialDrag(potential);
    EXPECT_FALSE(potential->useDragThreshold);
}

TEST_F(ValueControls, MovesAlongTheAxisStepTheValueAndMovesAcrossNavigate)
{
    const mrt::Ref<Slider> slider = NewSlider();
    VUI::Navigation navigation = slider->get_navigation();
    navigation.set_mode(VUI::Navigation::Mode::Automatic);
    slider->set_navigation(navigation);
    slider->set_value(0.5f);
    // One event object is reused for all the moves, and a move direction stays in force until it
    // is set again.
    const mrt::Ref<VUI::AxisEventData> move = mrt::New<VUI::AxisEventData>(system);
    move->set_moveDir(VUI::MoveDirection::Right);
    slider->OnMove(move);
    EXPECT_FLOAT_EQ(slider->get_value(), 0.6f);
    move->set_moveDir(VUI::MoveDirection::Left);
    slider->OnMove(move);
    slider->OnMove(move);
    EXPECT_FLOAT_EQ(slider->get_value(), 0.4f);
    // The move direction is still Left and the value 0.4. Reversing the direction must not change
    // the value by itself; the next move adds 0.1 and gives 0.5.
    slider->set_direction(Slider::Direction::RightToLeft);
    slider->OnMove(move);
    EXPECT_FLOAT_EQ(slider->get_value(), 0.5f) << "reversed: left raises";
    move->set_moveDir(VUI::MoveDirection::Up);
    slider->OnMove(move);
    EXPECT_FLOAT_EQ(slider->get_value(), 0.5f) << "across the axis the value stays";
}

TEST_F(ValueControls, AnExplicitNeighbourTakesTheMoveAndDirectionsFlipTheLayout)
{
    const mrt::Ref<Slider> slider = NewSlider();
    slider->set_value(0.5f);
    const mrt::Ref<VUI::Selectable> neighbour = AddSelectable(NewUiObject("Neighbour"));
    VUI::Navigation navigation = slider->get_navigation();
    navigation.set_mode(VUI::Navigation::Mode::Explicit);
    // Right lies along this slider's axis, so without the neighbour the move would step the value
    // to 0.6.
    navigation.set_selectOnRight(neighbour);
    slider->set_navigation(navigation);
    const mrt::Ref<VUI::AxisEventData> move = mrt::New<VUI::AxisEventData>(system);
    move->set_moveDir(VUI::MoveDirection::Right);
    slider->OnMove(move);
    EXPECT_FLOAT_EQ(slider->get_value(), 0.5f);
    EXPECT_EQ(move->get_selectedObject(), neighbour->get_gameObject()) << "the move navigates to the neighbour";

    const mrt::Ref<VE::RectTransform> rect = mrt::As<VE::RectTransform>(slider->Slider::get_transform());
    // The slider turns from horizontal to vertical with the layout flag set, so its 200 x 20
    // rectangle becomes 20 x 200.
    slider->SetDirection(Slider::Direction::BottomToTop, true);
    EXPECT_EQ(slider->get_direction(), Slider::Direction::BottomToTop);
    EXPECT_EQ(rect->get_sizeDelta(), VE::Vector2(20.0f, 200.0f)) << "the axes of the rectangle are swapped";
    // This also changes the axis, but with the flag off the rectangle keeps the size from the
    // previous call.
    slider->SetDirection(Slider::Direction::LeftToRight, false);
    EXPECT_EQ(rect->get_sizeDelta(), VE::Vector2(20.0f, 200.0f)) << "without layouts only the direction changes";
}

TEST_F(ValueControls, DragPositionsAreRelativeToTheDisplayOfThePress)
{
    const mrt::Ref<VUI::PointerEventData> pointer = NewPointer();
    pointer->position = VE::Vector2(30.0f, 40.0f);
    // Both coordinates start at -1, which no expected result uses, so a call that writes the
    // output can be told from one that leaves it alone.
    VE::Vector2 position(-1.0f, -1.0f);
    ASSERT_TRUE(VUI::MultipleDisplayUtilities::GetRelativeMousePositionForDrag(pointer, position));
    EXPECT_EQ(position, VE::Vector2(30.0f, 40.0f)) << "a press on display 0: the event's own position";

    // The press is recorded on display 1 while the fake still reports display 0. The mismatch must
    // return false and leave the output untouched.
    pointer->pointerPressRaycast.displayIndex = 1;
    pointer->position = VE::Vector2(1030.0f, 40.0f);
    position = VE::Vector2(-1.0f, -1.0f);
    EXPECT_FALSE(VUI::MultipleDisplayUtilities::GetRelativeMousePositionForDrag(pointer, position)) << "the pointer is on display 0";
    EXPECT_EQ(position, VE::Vector2(-1.0f, -1.0f));
    // Press and pointer now agree on display 1, and the fake turns x 1030 into 30.
    Displays().onSecond = true;
    ASSERT_TRUE(VUI::MultipleDisplayUtilities::GetRelativeMousePositionForDrag(pointer, position));
    EXPECT_EQ(position, VE::Vector2(30.0f, 40.0f)) << "a press on display 1: the display-relative position";
}

TEST_F(ValueControls, ScrollbarStepsCompareTheStoredValueWithTheSteppedOne)
{
    const mrt::Ref<Scrollbar> scrollbar = NewScrollbar();
    scrollbar->set_value(0.0f);
    EXPECT_TRUE(s_Values.empty());
    // Eleven steps leave ten gaps of 0.1. A value of 0.26 is 2.6 gaps, rounds to 3 and reads as
    // 0.3.
    scrollbar->set_numberOfSteps(11);
    scrollbar->set_value(0.26f);
    EXPECT_FLOAT_EQ(scrollbar->get_value(), 0.3f);
    EXPECT_EQ(s_Values, std::vector<float>{0.3f});
    // Setting the same number again still raises an event, because the stored value stays 0.26
    // while reading it gives 0.3. Callers that set a stepped scrollbar repeatedly should expect
    // this.
    scrollbar->set_value(0.26f);
    EXPECT_EQ(s_Values.size(), 2u) << "the stored 0.26 differs from the stepped 0.3";
    EXPECT_FLOAT_EQ(scrollbar->get_stepSize(), 0.1f);

    s_Values.clear();
    // Three steps leave gaps of 0.5, and the stored 0.26 is 0.52 gaps, which rounds to 1 and reads
    // as 0.5. Had the stepped 0.3 been stored instead, the unrounded setting would have been lost.
    scrollbar->set_numberOfSteps(3);
    EXPECT_EQ(s_Values, std::vector<float>{0.5f}) << "new steps re-apply the stored value";
    scrollbar->set_numberOfSteps(0);
    scrollbar->set_value(0.7f);
    // Cleared here because the two calls above may log values of their own; the check concerns the
    // repeated 0.7 alone.
    s_Values.clear();
    scrollbar->set_value(0.7f);
    EXPECT_TRUE(s_Values.empty()) << "without steps the current value raises nothing";

    scrollbar->set_size(1.5f);
    EXPECT_FLOAT_EQ(scrollbar->get_size(), 1.0f);
}

TEST_F(ValueControls, TheHandleIsPlacedAndDraggedAlongTheTrack)
{
    const mrt::Ref<Scrollbar> scrollbar = NewScrollbar();
    scrollbar->set_size(0.2f);
    scrollbar->set_value(0.5f);
    // A handle of size 0.2 leaves 0.8 of the track free. At value 0.5 it starts at 0.5 * 0.8 = 0.4
    // and ends at 0.6.
    EXPECT_FLOAT_EQ(handle->get_anchorMin().x, 0.4f);
    EXPECT_FLOAT_EQ(handle->get_anchorMax().x, 0.6f);
    scrollbar->set_direction(Scrollbar::Direction::RightToLeft);
    scrollbar->set_value(0.25f);
    // Reversed, the offset is taken from the right: 0.25 * 0.8 = 0.2, so the handle ends at 0.8
    // and starts at 0.6.
    EXPECT_FLOAT_EQ(handle->get_anchorMin().x, 0.6f);
    EXPECT_FLOAT_EQ(handle->get_anchorMax().x, 0.8f);

    // Left to right, handle 80 to 120: grabbed at its centre and moved 40
    // units right, over 200 × (1 − 0.2) = 160 units of travel.
    scrollbar->set_direction(Scrollbar::Direction::LeftToRight);
    scrollbar->set_value(0.5f);
    const mrt::Ref<VUI::PointerEventData> pointer = PressAt(100.0f, 100.0f);
    // OnBeginDrag comes before the pointer moves, because the later drag is measured from where
    // the handle was grabbed.
    scrollbar->OnBeginDrag(pointer);
    pointer->position = VE::Vector2(140.0f, 10.0f);
    scrollbar->OnDrag(pointer);
    EXPECT_FLOAT_EQ(scrollbar->get_value(), 0.75f);

    // At full size the travel is 200 * (1 - 1) = 0, so there is no distance to turn a movement
    // into a value.
    scrollbar->set_size(1.0f);
    pointer->position = VE::Vector2(20.0f, 10.0f);
    scrollbar->OnDrag(pointer);
    EXPECT_FLOAT_EQ(scrollbar->get_value(), 0.75f) << "a handle filling the track cannot be dragged";
}

TEST_F(ValueControls, AHeldPressPagesTowardThePressPointEachFrame)
{
    for (Scrollbar::Direction direction : {Scrollbar::Direction::LeftToRight, Scrollbar::Direction::RightToLeft})
    {
        SCOPED_TRACE(static_cast<int>(direction));
        const mrt::Ref<Scrollbar> scrollbar = NewScrollbar();
        scrollbar->set_direction(direction);
        // The handle size is also the page step here: from 1 the first page gives 0.9, and
        // reversed from 0 it gives 0.1.
        scrollbar->set_size(0.1f);
        const bool reversed = direction == Scrollbar::Direction::RightToLeft;
        // The handle at the far end from the press at x 10.
        scrollbar->set_value(reversed ? 0.0f : 1.0f);
        s_Values.clear();
        const mrt::Ref<VUI::PointerEventData> pointer = PressAt(10.0f, 10.0f);
        scrollbar->OnPointerDown(pointer);
        ASSERT_EQ(s_Values.size(), 1u) << "the first page is at once";
        EXPECT_NEAR(s_Values[0], reversed ? 0.1f : 0.9f, 1e-5f);
        Tick(0.1f);
        Tick(0.1f);
        EXPECT_EQ(s_Values.size(), 3u) << "then once per frame";
        // Three pages are done, so seven more reach the end, and 20 frames leave a margin. At the
        // end the handle covers x 0 to 20 and so the press at 10; one page earlier it starts at 18
        // and does not.
        for (int i = 0; i < 20; ++i)
            Tick(0.1f);
        EXPECT_NEAR(scrollbar->get_value(), reversed ? 1.0f : 0.0f, 1e-5f) << "until the handle covers the press point";
        // One further frame must log nothing, so paging has really stopped and is not just
        // repeating the end value.
        const size_t pages = s_Values.size();
        Tick(0.1f);
        EXPECT_EQ(s_Values.size(), pages);

        scrollbar->set_value(reversed ? 0.0f : 1.0f);
        s_Values.clear();
        scrollbar->OnPointerDown(pointer);
        // The press logs its first page at once; beginning a drag before the next frame has to end
        // the repetition while the pointer is still down.
        scrollbar->OnBeginDrag(pointer);
        Tick(0.1f);
        Tick(0.1f);
        EXPECT_EQ(s_Values.size(), 1u) << "a drag stops the paging";
        // Releases the press before the loop goes on, since this scrollbar still exists while the
        // next one is tested.
        scrollbar->OnPointerUp(pointer);
    }
    // The repeat object is stepped forwards and cannot be rewound, so Reset reports that it is not
    // supported.
    mrt::Ref<VUI::ScrollbarClickRepeat> repeat = mrt::New<VUI::ScrollbarClickRepeat>();
    EXPECT_THROW(repeat->Reset(), mrt::NotSupportedException::Throwable);
}
// Writes an object's fields and reads them into another one, through the
// binary reader or under the written object's own type tree.
void RoundTrip(mrt::Object* source, mrt::Object* target, bool withTree)
{
    dynamic_array<uint8_t> data(kMemTempAlloc);
    {
        // The block ends the lifetime of the writer and sink before the bytes are read.
        MemoryCacheWriter sink(data);
        BinaryWriteVisitor writer(0);
        writer.GetCachedWriter().Begin(&sink);
        TransferManagedFields(writer, source, source->GetClass(), nullptr);
        writer.GetCachedWriter().End();
    }
    MemoryCacheReader bytes(data);
    if (!withTree)
    {
        // The plain binary reader is given no layout, so it relies on source and target having the
        // same fields in the same order.
        BinaryReadVisitor reader(0);
        reader.Begin(&bytes, 0, data.size());
        TransferManagedFields(reader, target, target->GetClass(), nullptr);
        // The reader must end exactly at the size of the data; a field written but not read, or
        // read with another width, would show up here.
        EXPECT_EQ(reader.End(), data.size());
        return;
    }
    // As the tree describes the bytes, it is built from the source, and the reader then opens the
    // same "Base" root for the target.
    TypeTree tree;
    TypeTreeBuildVisitor builder(tree);
    builder.BeginTransfer("Base", source->GetClass()->Name().c_str(), nullptr, 0);
    TransferManagedFields(builder, source, source->GetClass(), nullptr);
    builder.EndTransfer();
    TypeTreeReadVisitor reader;
    reader.Begin(&bytes, tree.Root(), 0, data.size(), 0);
    reader.BeginTransfer("Base", target->GetClass()->Name().c_str(), nullptr, kAcceptAnyType);
    TransferManagedFields(reader, target, target->GetClass(), nullptr);
    reader.EndTransfer();
    reader.End();
    EXPECT_FALSE(reader.HasError());
}

TEST_F(ValueControls, SlidersScrollbarsAndScalersRoundTripWithAllTheirSettings)
{
    const mrt::Ref<Slider> slider = NewSlider();
    slider->set_direction(Slider::Direction::TopToBottom);
    slider->set_minValue(-2.0f);
    slider->set_maxValue(8.0f);
    slider->set_wholeNumbers(true);
    slider->set_value(5.0f);
    const mrt::Ref<Scrollbar> scrollbar = NewScrollbar();
    scrollbar->set_direction(Scrollbar::Direction::BottomToTop);
    scrollbar->set_size(0.4f);
    // Five steps leave gaps of 0.25, so 0.75 falls on a step and reads back unrounded.
    scrollbar->set_numberOfSteps(5);
    scrollbar->set_value(0.75f);
    const mrt::Ref<VE::GameObject> scaled = NewUiObject("Scaled");
    scaled->AddComponent<VE::Canvas>();
    const mrt::Ref<VUI::CanvasScaler> scaler = scaled->AddComponent<VUI::CanvasScaler>();
    scaler->set_uiScaleMode(VUI::CanvasScaler::ScaleMode::ConstantPhysicalSize);
    scaler->set_referenceResolution(VE::Vector2(1024.0f, 768.0f));
    scaler->set_screenMatchMode(VUI::CanvasScaler::ScreenMatchMode::Shrink);
    scaler->set_matchWidthOrHeight(0.3f);
    scaler->set_physicalUnit(VUI::CanvasScaler::Unit::Millimeters);
    scaler->set_defaultSpriteDPI(120.0f);

    for (bool withTree : {false, true})
    {
        SCOPED_TRACE(withTree ? "type tree" : "binary");
        // The new slider has no fill or handle of its own, so the fill rect checked below can come
        // from the stored data alone.
        const mrt::Ref<Slider> slider2 = NewUiObject("Slider2")->AddComponent<Slider>();
        RoundTrip(slider.Get(), slider2.Get(), withTree);
        EXPECT_EQ(slider2->get_direction(), Slider::Direction::TopToBottom);
        EXPECT_EQ(slider2->get_minValue(), -2.0f);
        EXPECT_EQ(slider2->get_maxValue(), 8.0f);
        EXPECT_TRUE(slider2->get_wholeNumbers());
        EXPECT_EQ(slider2->get_value(), 5.0f);
        // Compares the object pointers, so an equal but separate rect would not pass.
        EXPECT_EQ(slider2->get_fillRect().Get(), fill.Get()) << "references keep their object";

        const mrt::Ref<Scrollbar> scrollbar2 = NewUiObject("Scrollbar2")->AddComponent<Scrollbar>();
        RoundTrip(scrollbar.Get(), scrollbar2.Get(), withTree);
        EXPECT_EQ(scrollbar2->get_direction(), Scrollbar::Direction::BottomToTop);
        EXPECT_FLOAT_EQ(scrollbar2->get_size(), 0.4f);
        EXPECT_EQ(scrollbar2->get_numberOfSteps(), 5);
        EXPECT_FLOAT_EQ(scrollbar2->get_value(), 0.75f);

        const mrt::Ref<VE::GameObject> other = NewUiObject("Scaled2");
        // The canvas is added before the scaler, in the same order as on the source object.
        other->AddComponent<VE::Canvas>();
        const mrt::Ref<VUI::CanvasScaler> scaler2 = other->AddComponent<VUI::CanvasScaler>();
        RoundTrip(scaler.Get(), scaler2.Get(), withTree);
        EXPECT_EQ(scaler2->get_uiScaleMode(), VUI::CanvasScaler::ScaleMode::ConstantPhysicalSize);
        EXPECT_EQ(scaler2->get_referenceResolution(), VE::Vector2(1024.0f, 768.0f));
        EXPECT_EQ(scaler2->get_screenMatchMode(), VUI::CanvasScaler::ScreenMatchMode::Shrink);
        EXPECT_FLOAT_EQ(scaler2->get_matchWidthOrHeight(), 0.3f);
        EXPECT_EQ(scaler2->get_physicalUnit(), VUI::CanvasScaler::Unit::Millimeters);
        EXPECT_FLOAT_EQ(scaler2->get_defaultSpriteDPI(), 120.0f);
    }
}
TEST_F(ValueControls, TheComponentsCarryTheirMenuEntries)
{
    struct Case
    {
        const mrt::ClassInfo* type;
        const char* path;
        int32_t order;
    } cases[] = {
        {mrt::TypeOf<Slider>::Get(), "UI/Slider", 33},
        {mrt::TypeOf<Scrollbar>::Get(), "UI/Scrollbar", 34},
        {mrt::TypeOf<VUI::CanvasScaler>::Get(), "Layout/Canvas Scaler", 101},
    };
    // The menu data is read from the class information, so no component has to be created. The
    // assertion on menu stops the test before a missing attribute is dereferenced.
    for (const Case& c : cases)
    {
        const mrt::Ref<VE::AddComponentMenu> menu = c.type->GetAttribute<VE::AddComponentMenu>();
        ASSERT_TRUE(menu) << c.path;
        EXPECT_EQ(mrt::ToUtf8(menu->get_componentMenu()), c.path);
        EXPECT_EQ(menu->get_componentOrder(), c.order) << c.path;
    }
}
}  // namespace ValueControlTestsFile
