/*
 * Checks how presses and drags move the caret and selection of an input field. Screen points are
 * not hard-coded for characters: they are computed from the text generator's layout, which needs a
 * frame to have run after the text was set, and then sent through the transform of the text
 * component. Presses act at once on a focused field. A drag held outside the field goes on
 * scrolling from frame to frame until OnEndDrag, so those tests run simulated time between the
 * calls.
 */
#include <gtest/gtest.h>

#include "managed/ui/InputField/Tests/InputFieldTestSupport.h"

namespace InputFieldPointerTestsFile
{
    using namespace InputFieldTest;
    using LT = Field::LineType;
    using VE::Vector2;
    using VE::Vector3;

    class Pointer : public InputFieldFixture
    {
    protected:
        mrt::Ref<Field> Shown(const char* text, float width = 300.0f, float height = 30.0f, LT line = LT::SingleLine)
        {
            const mrt::Ref<Field> field = NewField(width, height);
            // The line type comes before the text because a single-line field would strip the line
            // breaks. The frame at the end produces the layout that Char, Line and Into read.
            field->set_lineType(line);
            field->set_text(mrt::Str(text));
            PumpFrame();
            return field;
        }
        // A press or drag at a local point of the field's text (the overlay
        // canvas maps world to screen one to one).
        mrt::Ref<VUI::PointerEventData> At(const mrt::Ref<Field>& field, Vector2 local)
        {
            const Vector3 world = field->get_textComponent()->get_transform()->TransformPoint(Vector3(local.x, local.y, 0.0f));
            const mrt::Ref<VUI::PointerEventData> p = mrt::New<VUI::PointerEventData>(system);
            p->button = VUI::PointerEventData::InputButton::Left;
            p->position = Vector2(world.x, world.y);
            // The press position equals the current position, so the event describes a pointer
            // that has not moved since it went down.
            p->pointerPressRaycast.screenPosition = p->position;
            return p;
        }
        // Frames of a hundredth of a second.
        void RunFor(float seconds)
        {
            // Adding a half rounds to the nearest frame count. Without it a product such as 0.3
            // times 100 that came out slightly below 30 would lose a frame.
            for (int frame = 0; frame < static_cast<int>(seconds * 100.0f + 0.5f); ++frame)
                PumpFrame(0.01f);
        }
        static VE::UICharInfo Char(const mrt::Ref<Field>& field, int32_t i)
        {
            // The entry is returned by value, so a test can keep it while later calls lay the text
            // out again. The index must exist in the current layout.
            return (*field->get_textComponent()->get_cachedTextGenerator()->get_characters())[i];
        }
        static VE::UILineInfo Line(const mrt::Ref<Field>& field, int32_t i)
        {
            return (*field->get_textComponent()->get_cachedTextGenerator()->get_lines())[i];
        }
        // A point in the middle of the first line, a fraction into character i.
        Vector2 Into(const mrt::Ref<Field>& field, int32_t i, float fraction)
        {
            const VE::UICharInfo c = Char(field, i);
            const VE::UILineInfo l = Line(field, 0);
            return Vector2(c.cursorPos.x + fraction * c.charWidth, l.topY - 0.5f * static_cast<float>(l.height));
        }
    };

    TEST_F(Pointer, TheFocusingTapKeepsTheSelectionAndLaterTapsPlaceTheCaret)
    {
        const mrt::Ref<Field> field = Shown("hello world");
        field->OnPointerDown(At(field, Into(field, 3, 0.25f)));
        field->LateUpdate();
        ASSERT_TRUE(field->get_isFocused());
        // Focusing selects the whole text, from 11 down to 0. The place of this first tap, at
        // character 3, has no influence.
        EXPECT_EQ(field->get_selectionAnchorPosition(), 11);
        EXPECT_EQ(field->get_selectionFocusPosition(), 0);

        PumpFrame();
        struct Case
        {
            int32_t character;
            float fraction;
            int32_t caret;
        };
        // The nearer edge of the character wins: a quarter into character 3 puts the caret before
        // it, at 3, and three quarters puts it behind, at 4. The last row reaches 11, the end of
        // the text.
        const Case cases[] = {{3, 0.25f, 3}, {3, 0.75f, 4}, {0, 0.1f, 0}, {10, 0.9f, 11}};
        for (const Case& c : cases)
        {
            const mrt::Ref<VUI::PointerEventData> tap = At(field, Into(field, c.character, c.fraction));
            field->OnPointerDown(tap);
            EXPECT_EQ(field->get_selectionAnchorPosition(), c.caret) << c.character << " " << c.fraction;
            EXPECT_EQ(field->get_selectionFocusPosition(), c.caret);
            EXPECT_TRUE(tap->get_used());
        }
    }

    TEST_F(Pointer, BelowTheLastLineIsTheEndOfTheVisibleText)
    {
        const mrt::Ref<Field> field = Shown("ab\ncd", 300.0f, 80.0f, LT::MultiLineNewline);
        Focus(field);
        PumpFrame();
        const VE::UILineInfo last = Line(field, 1);
        // The point lies five units under the lower edge of the last line. The line break counts
        // as a character, so the end of "ab\ncd" is 5.
        field->OnPointerDown(At(field, Vector2(1.0f, last.topY - static_cast<float>(last.height) - 5.0f)));
        EXPECT_EQ(field->get_caretPosition(), 5);
    }

    TEST_F(Pointer, WithTheKeyboardsLineShownTapsDoNothing)
    {
        HostState().platform = kPhone;
        const mrt::Ref<Field> field = Shown("hello");
        Focus(field);
        ASSERT_TRUE(field->get_touchScreenKeyboard());
        // Handled normally, this tap would put the caret at 1. It stays at 5, where focusing left
        // it, and the event stays unused because the keyboard's own line is in charge of the
        // caret.
        const mrt::Ref<VUI::PointerEventData> tap = At(field, Into(field, 1, 0.25f));
        field->OnPointerDown(tap);
        EXPECT_EQ(field->get_caretPosition(), 5);
        EXPECT_FALSE(tap->get_used());
        field->OnBeginDrag(tap);
        field->OnDrag(tap);
        EXPECT_EQ(field->get_caretPosition(), 5);
    }

    TEST_F(Pointer, PointsAboveAndBetweenLinesGoToTheNearerLine)
    {
        // Lines centred below the rectangle's top, with gaps between them.
        const mrt::Ref<Field> field = NewField(300.0f, 120.0f);
        // Pivot, alignment and spacing together create the geometry the cases need: y is 0 at the
        // top edge, the text block starts below it, and the lines don't touch.
        field->set_lineType(LT::MultiLineNewline);
        const mrt::Ref<VUI::Text> text = field->get_textComponent();
        text->get_rectTransform()->set_pivot(Vector2(0.0f, 1.0f));
        text->set_alignment(VE::TextAnchor::MiddleLeft);
        text->set_lineSpacing(2.0f);
        field->set_text(mrt::Str("ab\ncd"));
        PumpFrame();
        const mrt::Ref<VE::TextGenerator> g = text->get_cachedTextGenerator();
        const VE::UILineInfo first = Line(field, 0), second = Line(field, 1);
        // This and the check on the gap guard the cases below: without space above the first line
        // and between the two lines, their points would not lie where the expected numbers assume.
        ASSERT_LT(first.topY, 0.0f);
        const float firstBottom = first.topY - static_cast<float>(first.height);
        ASSERT_GT(firstBottom, second.topY);
        struct Case
        {
            float y;
            int32_t line;
        };
        // The middle of each gap divides the lines. With a first line from -20 to -40 and a second
        // starting at -60, the points -5 and -15 give -1 and 0, and -45 and -55 give 0 and 1.
        // Results of -1 and 2 lie outside the two lines, so a caller must clamp them before using
        // them as an index.
        const Case cases[] = {
            {0.25f * first.topY, -1},
            {0.75f * first.topY, 0},
            {firstBottom - 0.25f * (firstBottom - second.topY), 0},
            {firstBottom - 0.75f * (firstBottom - second.topY), 1},
            {second.topY - static_cast<float>(second.height) - 1.0f, 2},
        };
        for (const Case& c : cases)
            EXPECT_EQ(field->GetUnclampedCharacterLineFromPosition(Vector2(1.0f, c.y), g), c.line) << c.y;
        // A single-line field has one line whatever the point.
        field->set_lineType(LT::SingleLine);
        // The same point gave -1 while the field was multi-line.
        EXPECT_EQ(field->GetUnclampedCharacterLineFromPosition(Vector2(1.0f, 0.25f * first.topY), g), 0);
    }

    TEST_F(Pointer, ADragHeldLeftOfASingleLineFieldExtendsTheSelectionOnATimer)
    {
        std::string digits;
        for (int i = 0; i < 60; ++i)
            digits.push_back(static_cast<char>('0' + i % 10));
        const mrt::Ref<Field> field = Shown(digits.c_str());
        Focus(field);
        // Puts the caret at the end without a selection. The frame after it scrolls the visible
        // window, so that drawStart is well above 0.
        field->MoveTextEnd(false);
        PumpFrame();
        const int32_t start = field->get_drawStart();
        // The drag takes about six characters to the left, so the window needs more than that in
        // front of it.
        ASSERT_GT(start, 10);

        const mrt::Ref<VUI::PointerEventData> drag = At(field, Vector2(-20.0f, 10.0f));
        field->OnBeginDrag(drag);
        field->OnDrag(drag);
        EXPECT_EQ(field->get_selectionAnchorPosition(), 60);
        // The drag itself reaches the window's start, the first scroll step one more.
        EXPECT_EQ(field->get_selectionFocusPosition(), start - 1);
        EXPECT_EQ(field->get_drawStart(), start - 1);
        // A fifth of a second: four more steps (one either way for the frame edges).
        RunFor(0.2f);
        const int32_t focus = field->get_selectionFocusPosition();
        // One step came with the drag and four follow in 0.2 seconds, which makes start - 5. The
        // window moves along, so its first character is the focus.
        EXPECT_NEAR(focus, start - 5, 1);
        EXPECT_EQ(field->get_drawStart(), focus);

        // The same span of time passes again, now without movement, which shows that ending the
        // drag stops the timer.
        field->OnEndDrag(drag);
        RunFor(0.2f);
        EXPECT_EQ(field->get_selectionFocusPosition(), focus);
    }

    TEST_F(Pointer, ADragHeldAboveAMultiLineFieldMovesALineEveryTenthOfASecond)
    {
        const mrt::Ref<Field> field = Shown("a0\na1\na2\na3\na4\na5\na6\na7", 300.0f, 200.0f, LT::MultiLineNewline);
        Focus(field);
        field->MoveTextEnd(false);
        PumpFrame();
        const mrt::Ref<VUI::PointerEventData> drag = At(field, Vector2(1.0f, 250.0f));
        field->OnBeginDrag(drag);
        field->OnDrag(drag);
        // Above the first line the point maps to it, then one line up: the start.
        EXPECT_EQ(field->get_selectionFocusPosition(), 0);
        // From the last line's second character: each step is one line (three characters) up.
        field->set_selectionFocusPosition(22);
        RunFor(0.3f);
        // Each line holds a letter, a digit and a break, so the focus goes from 22 to 19, 16 and
        // 13. A remainder of 0 proves whole-line steps; 9 / 3 gives the expected three, with one
        // step of tolerance for the frame edges.
        const int32_t moved = 22 - field->get_selectionFocusPosition();
        EXPECT_EQ(moved % 3, 0);
        EXPECT_NEAR(moved / 3, 3, 1);
        field->OnEndDrag(drag);
    }

    TEST_F(Pointer, ADragOnAnotherDisplayIsIgnored)
    {
        const mrt::Ref<Field> field = Shown("hello");
        Focus(field);
        const mrt::Ref<VUI::PointerEventData> drag = At(field, Into(field, 2, 0.25f));
        drag->pointerPressRaycast.displayIndex = 1;
        field->OnBeginDrag(drag);
        field->OnDrag(drag);
        // The 0 is left over from focusing, which selects the whole text. A drag that was handled
        // would have moved the focus to 2 and marked the event as used.
        EXPECT_EQ(field->get_selectionFocusPosition(), 0);
        EXPECT_FALSE(drag->get_used());
    }
}
