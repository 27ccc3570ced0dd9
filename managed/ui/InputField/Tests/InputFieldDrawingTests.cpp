/*
 * Checks what the input field draws: the visible part of the label, the caret and selection mesh,
 * the blink, the preferred sizes and the caret's own object. Tests that read the mesh first put a
 * field into editing, set a selection or composition, force a label update and pump a frame.
 * Expected positions come from the text generator's own lines and characters, divided by the
 * pixels per unit, so that they can be compared with mesh corners directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "managed/ui/InputField/Tests/InputFieldTestSupport.h"
#include "managed/ui/Layout/LayoutElement.h"

namespace InputFieldDrawingTestsFile
{
    using namespace InputFieldTest;
    using LT = Field::LineType;
    using VE::Vector3;

    class Drawing : public InputFieldFixture
    {
    protected:
        mrt::Ref<Field> Editing(const char* text, float width = 300.0f, float height = 30.0f, LT line = LT::SingleLine)
        {
            const mrt::Ref<Field> field = NewField(width, height);
            field->set_lineType(line);
            field->set_text(mrt::Str(text));
            Focus(field);
            // A failed focus is reported here, where its cause is plain, rather than as odd
            // geometry later. The check is not fatal, so the test still runs on.
            EXPECT_TRUE(field->get_isFocused());
            return field;
        }
        // The caret mesh's corners as drawn.
        static std::vector<Vector3> Corners(const mrt::Ref<Field>& field)
        {
            const mrt::Ref<mrt::Array<Vector3>> vertices = field->get_mesh()->get_vertices();
            std::vector<Vector3> out;
            // A mesh without a vertex array gives an empty list, so the callers' size assertions
            // fail instead of a null being read.
            for (int32_t i = 0; vertices && i < vertices->Length(); ++i)
                out.push_back((*vertices)[i]);
            return out;
        }
        // Where character i of the shown window starts, in the text's units.
        static float CharX(const mrt::Ref<Field>& field, int32_t i)
        {
            // The index counts from the first drawn character, not from the start of the stored
            // text; the two differ once the window has scrolled.
            const mrt::Ref<VUI::Text> text = field->get_textComponent();
            return (*text->get_cachedTextGenerator()->get_characters())[i].cursorPos.x / text->get_pixelsPerUnit();
        }
        static float Advance(const mrt::Ref<Field>& field)
        {
            const mrt::Ref<VUI::Text> text = field->get_textComponent();
            // The width of the first character stands for all of them. Tests multiply it by a
            // count, so they rely on a font with equal widths and on a text that is not empty.
            return (*field->get_cachedInputTextGenerator()->get_characters())[0].charWidth / text->get_pixelsPerUnit();
        }
    };

    TEST_F(Drawing, APasswordShowsAsterisksAndMeasuresTheRealText)
    {
        const mrt::Ref<Field> field = NewField();
        field->set_inputType(Field::InputType::Password);
        field->set_text(mrt::Str("hello"));
        EXPECT_EQ(LabelOf(field), "*****");
        EXPECT_EQ(TextOf(field), "hello");

        // Two lines of two: the label would measure five characters.
        field->set_lineType(LT::MultiLineNewline);
        field->set_text(mrt::Str("ab\ncd"));
        // The line break is masked as well, which turns two lines of two characters into one line
        // of five asterisks.
        EXPECT_EQ(LabelOf(field), "*****");
        const float advance = Advance(field);
        EXPECT_NEAR(field->get_preferredWidth(), 2.0f * advance, 0.5f);
        EXPECT_NEAR(field->get_textComponent()->get_preferredWidth(), 5.0f * advance, 0.5f);
        EXPECT_EQ(field->get_layoutPriority(), 1);
    }

    TEST_F(Drawing, PreferredSizesAreTheTextsOnTheStoredText)
    {
        const mrt::Ref<Field> field = NewField(300.0f, 30.0f);
        field->set_text(mrt::Str("some text"));
        const mrt::Ref<VUI::Text> text = field->get_textComponent();
        // Label and stored text are the same here, so the field must agree exactly with its text
        // component, unlike in the password case.
        EXPECT_FLOAT_EQ(field->get_preferredWidth(), text->get_preferredWidth());
        EXPECT_FLOAT_EQ(field->get_preferredHeight(), text->get_preferredHeight());
        EXPECT_EQ(field->get_minWidth(), 0.0f);
        EXPECT_EQ(field->get_flexibleWidth(), -1.0f);
        EXPECT_EQ(field->get_flexibleHeight(), -1.0f);
        // A field with no text component attached must answer 0 rather than fail.
        const mrt::Ref<Field> bare = NewGameObject("Bare")->AddComponent<Field>();
        EXPECT_EQ(bare->get_preferredWidth(), 0.0f);
        EXPECT_EQ(bare->get_preferredHeight(), 0.0f);
    }

    TEST_F(Drawing, ACompositionShowsAtTheStoredCaretAndTheCaretFollowsIt)
    {
        const mrt::Ref<Field> field = Editing("abc");
        Select(field, 1, 1);
        HostState().composition = u"xy";
        field->ForceLabelUpdate();
        PumpFrame();
        EXPECT_EQ(LabelOf(field), "axybc");
        EXPECT_EQ(TextOf(field), "abc");
        const std::vector<Vector3> corners = Corners(field);
        ASSERT_EQ(corners.size(), 4u);
        // Four corners mean that a single quad, the caret, is drawn. The stored caret is 1 and the
        // composition adds two characters in front of it, so it is drawn where window character 3
        // starts.
        EXPECT_NEAR(corners[0].x, CharX(field, 3), 0.01f);
    }

    TEST_F(Drawing, TheCaretIsItsWidthWideAndOneLineHighAtTheCaret)
    {
        const mrt::Ref<Field> field = Editing("abcdef");
        field->set_caretWidth(3);
        // Rate 0 keeps the caret lit, so the mesh does not depend on where in a blink the frame
        // falls.
        field->set_caretBlinkRate(0.0f);
        Select(field, 2, 2);
        field->ForceLabelUpdate();
        PumpFrame();
        const std::vector<Vector3> c = Corners(field);
        ASSERT_EQ(c.size(), 4u);
        const mrt::Ref<VUI::Text> text = field->get_textComponent();
        const VE::UILineInfo line = (*text->get_cachedTextGenerator()->get_lines())[0];
        const float u = text->get_pixelsPerUnit();
        EXPECT_NEAR(c[0].x, CharX(field, 2), 0.01f);
        // Corners 0 and 1 are the bottom left and right, and corner 3 is the top left. Their
        // differences give the width, which must be 3, and the height of the line.
        EXPECT_NEAR(c[1].x - c[0].x, 3.0f, 0.01f);
        EXPECT_NEAR(c[3].y - c[0].y, line.height / u, 0.01f);
        EXPECT_NEAR(c[3].y, line.topY / u, 0.01f);
    }

    TEST_F(Drawing, ASingleLineWindowEndsAtTheCaretOrStartsAtIt)
    {
        std::string numbered;
        for (int i = 0; i < 60; ++i)
            numbered.push_back(static_cast<char>('0' + i % 10));
        const mrt::Ref<Field> field = Editing(numbered.c_str());
        const int32_t fit = static_cast<int32_t>(std::floor(300.0f / Advance(field)));
        // If all 60 digits fitted, the window would never scroll and the test would prove nothing.
        // With an advance of 8, for example, 37 fit: the window is 23 to 60 at the end and 0 to 37
        // at the start.
        ASSERT_LT(fit, 60);
        field->MoveTextEnd(false);
        EXPECT_EQ(field->get_drawEnd(), 60);
        EXPECT_EQ(field->get_drawStart(), 60 - fit);
        EXPECT_EQ(LabelOf(field), numbered.substr(static_cast<size_t>(60 - fit)));
        field->MoveTextStart(false);
        EXPECT_EQ(field->get_drawStart(), 0);
        EXPECT_EQ(LabelOf(field), numbered.substr(0, static_cast<size_t>(fit)));
    }

    TEST_F(Drawing, AMultiLineWindowScrollsByWholeLines)
    {
        // Room for two lines.
        const mrt::Ref<Field> field = Editing("l0\nl1\nl2\nl3\nl4", 300.0f, 40.0f, LT::MultiLineNewline);
        field->MoveTextEnd(false);
        EXPECT_EQ(LabelOf(field), "l3\nl4");
        // Each line takes three characters with its break, so position 7 lies in "l2", one line
        // above the window. The window moves up by just that line and does not start at the caret.
        field->set_caretPosition(7);
        field->ForceLabelUpdate();
        EXPECT_EQ(LabelOf(field), "l2\nl3");
        field->MoveTextStart(false);
        EXPECT_EQ(LabelOf(field), "l0\nl1");
    }

    TEST_F(Drawing, ASelectionOverTwoLinesIsTwoQuads)
    {
        const mrt::Ref<Field> field = Editing("abc\ndef", 300.0f, 80.0f, LT::MultiLineNewline);
        Select(field, 1, 6);
        field->ForceLabelUpdate();
        PumpFrame();
        const std::vector<Vector3> c = Corners(field);
        // Four corners per line. Characters 1 to 6 cover "bc" and the break on the first line and
        // "de" on the second, so the first quad ends three advances in and the second runs from
        // character 4 to the end of character 5.
        ASSERT_EQ(c.size(), 8u);
        const float advance = Advance(field);
        EXPECT_NEAR(c[0].x, CharX(field, 1), 0.01f);
        EXPECT_NEAR(c[1].x, CharX(field, 0) + 3.0f * advance, 0.5f);
        EXPECT_NEAR(c[4].x, CharX(field, 4), 0.01f);
        EXPECT_NEAR(c[5].x, CharX(field, 5) + advance, 0.5f);
        EXPECT_GT(c[0].y, c[4].y);
        // Two quads of two triangles with three indices each.
        EXPECT_EQ(field->get_mesh()->get_triangles()->Length(), 12);
    }

    TEST_F(Drawing, TheBlinkTogglesOnUnscaledTime)
    {
        const mrt::Ref<Field> steady = Editing("abc");
        steady->set_caretBlinkRate(0.0f);
        for (int frame = 0; frame < 12; ++frame)
        {
            PumpFrame(0.05f);
            EXPECT_TRUE(steady->get_caretVisible());
        }
        const mrt::Ref<Field> field = Editing("abc");
        field->set_caretBlinkRate(2.0f);
        Select(field, 3, 3);
        field->ForceLabelUpdate();
        std::vector<bool> seen;
        for (int frame = 0; frame < 12; ++frame)
        {
            PumpFrame(0.05f);
            seen.push_back(field->get_caretVisible());
        }
        // Visible for 0.25 s, then hidden for 0.25 s (a frame either side of each edge).
        int toggles = 0;
        for (size_t i = 1; i < seen.size(); ++i)
            toggles += seen[i] != seen[i - 1] ? 1 : 0;
        // Twelve frames of 0.05 s cover about 0.6 s. With a period of 0.5 s the caret goes out
        // near 0.25 s and returns near 0.5 s; the next change, at 0.75 s, is not reached.
        EXPECT_EQ(toggles, 2);
        EXPECT_TRUE(seen.front());
        // The seventh frame is at about 0.35 s, well inside the hidden half and clear of both
        // edges.
        EXPECT_FALSE(seen[6]);
    }

    TEST_F(Drawing, TheCaretObjectIsTheTextsFirstSiblingAndSkipsLayout)
    {
        const mrt::Ref<Field> field = Editing("abc");
        field->get_gameObject()->set_layer(5);
        PumpFrame();
        const mrt::Ref<VE::RectTransform> caret = field->get_caretRectTransform();
        ASSERT_TRUE(caret);
        // Siblings are drawn in order, so index 0 puts the caret and the selection behind the
        // text.
        EXPECT_EQ(caret->GetSiblingIndex(), 0);
        EXPECT_EQ(caret->get_parent().Get(), field->get_textComponent()->get_transform()->get_parent().Get());
        EXPECT_EQ(mrt::ToUtf8(caret->get_gameObject()->get_name()), "Field Input Caret");
        EXPECT_EQ(static_cast<int32_t>(caret->get_gameObject()->get_hideFlags()), 52);
        const mrt::Ref<VUI::LayoutElement> layout = caret->get_gameObject()->GetComponent<VUI::LayoutElement>();
        ASSERT_TRUE(layout);
        // Without this a layout group on the shared parent would place the caret as an element of
        // its own.
        EXPECT_TRUE(layout->get_ignoreLayout());
        const mrt::Ref<VE::RectTransform> text = field->get_textComponent()->get_rectTransform();
        // The mesh is built in the text's local units, so it only lines up if both rectangles
        // match.
        EXPECT_EQ(caret->get_sizeDelta(), text->get_sizeDelta());
        EXPECT_EQ(caret->get_anchoredPosition(), text->get_anchoredPosition());
        EXPECT_EQ(caret->get_pivot(), text->get_pivot());
    }

    TEST_F(Drawing, AShownKeyboardLineGetsNoCaretObject)
    {
        HostState().platform = kPhone;
        const mrt::Ref<Field> field = Editing("abc");
        PumpFrame();
        // While the keyboard shows its own text line, the field makes no caret. Once that line is
        // hidden, the field itself has to show where editing happens, and the next label update
        // creates the renderer.
        EXPECT_FALSE(field->get_caretRenderer());
        field->set_shouldHideMobileInput(true);
        field->ForceLabelUpdate();
        PumpFrame();
        EXPECT_TRUE(field->get_caretRenderer());
    }
}
