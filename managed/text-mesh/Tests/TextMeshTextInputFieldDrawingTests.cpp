#include <gtest/gtest.h>

#include "managed/text-mesh/Tests/TextInputFieldTestSupport.h"
#include "managed/ui/Core/VertexHelper.h"

namespace TextInputFieldDrawingTestsFile
{
    using namespace TextInputFieldTest;
    using CK = Field::ContentKind;
    using LM = Field::LineMode;

    // Stands behind the text even when the field is empty. It has a character record of its own,
    // which gives a caret at the end of the text something to take its position from.
    const std::string kSuffix = "\xE2\x80\x8B";

    class TextInputFieldDrawing : public TextInputFieldFixture
    {
    protected:
        // The vertices a build wrote: "x,y" each, and the colour of the first.
        static std::vector<std::string> Corners(VUI::VertexHelper& h, std::string* colour = nullptr)
        {
            std::vector<std::string> out;
            for (int32_t i = 0; i < h.get_currentVertCount(); ++i)
            {
                VE::UIVertex v;
                h.PopulateUIVertex(v, i);
                // The cast drops any fraction, so these strings suit layouts whose corners lie on
                // whole numbers.
                out.push_back(std::to_string(static_cast<int>(v.position.x)) + "," + std::to_string(static_cast<int>(v.position.y)));
                if (colour && i == 0)
                    *colour = Bytes(v.color);
            }
            return out;
        }
        // Runs a single builder on a fresh helper, outside any frame, so the result holds only
        // that builder's vertices. They are copied to strings before the helper is disposed.
        static std::vector<std::string> Built(const mrt::Ref<Field>& field, bool selection)
        {
            const mrt::Ref<VUI::VertexHelper> h = mrt::New<VUI::VertexHelper>();
            if (selection)
                field->BuildSelectionQuads(*h);
            else
                field->BuildCaretQuad(*h);
            std::vector<std::string> out = Corners(*h);
            h->Dispose();
            return out;
        }
    };

    TEST_F(TextInputFieldDrawing, TheLabelShowsTheTextWithTheSuffix)
    {
        const mrt::Ref<Field> field = BuildField();
        EXPECT_EQ(LabelOf(field), kSuffix);
        EXPECT_TRUE(field->get_Placeholder()->get_enabled());
        // The blink runs only while the field is being edited, and this one has not been focused.
        EXPECT_FALSE(field->blinkRoutine);

        field->set_Text(mrt::Str("abc"));
        EXPECT_EQ(LabelOf(field), "abc" + kSuffix);
        EXPECT_FALSE(field->get_Placeholder()->get_enabled());
        EXPECT_EQ(shown->get_TextInfo()->numChars, 4) << "the suffix lays out as one record";

        field->set_ContentKind(CK::Secret);
        field->set_Text(mrt::Str("abcde"));
        // Five characters give five asterisks; the suffix is added after masking and is not masked
        // itself.
        EXPECT_EQ(LabelOf(field), "*****" + kSuffix);

        field->set_ContentKind(CK::FreeText);
        HostState().composition = u"xy";
        field->set_Text(mrt::Str("abcd"));
        // Writing the member directly triggers no refresh, hence the forced one. The text is split
        // at 2, so "ab", the composition "xy" and "cd" are joined in that order.
        field->anchorTextIndex = 2;
        field->ForceRefreshLabel();
        EXPECT_EQ(LabelOf(field), "abxycd" + kSuffix) << "the composition sits at the stored anchor";
        // The reported caret lies behind the composition, two characters long here, while the
        // stored index does not include it.
        EXPECT_EQ(field->get_CaretTextIndex(), field->focusTextIndex + 2);
        // The composition belongs to the host and not to this field, so it is cleared once the
        // checks are done.
        HostState().composition.clear();
    }

    TEST_F(TextInputFieldDrawing, TheCaretQuadIsBuiltInOrderInTheCaretColour)
    {
        const mrt::Ref<Field> field = Editing("ab", CK::FreeText, LM::OneLine, 300.0f, 32.0f);
        field->set_CaretThickness(2);
        field->set_UseCaretTint(true);
        field->set_CaretTint(VE::Color(1.0f, 0.0f, 0.0f, 1.0f));
        PlaceCaret(field, 1);
        const mrt::Ref<VUI::VertexHelper> h = mrt::New<VUI::VertexHelper>();
        field->BuildCaretQuad(*h);
        std::string colour;
        // Position 1 is the right edge of the first letter, x = 16, and the thickness of 2 takes
        // the quad to 18. The corners run bottom left, top left, top right, bottom right.
        EXPECT_EQ(Corners(*h, &colour), (std::vector<std::string>{"16,0", "16,32", "18,32", "18,0"}));
        EXPECT_EQ(colour, "255 0 0 255");
        // Two triangles of three indices make up the quad.
        EXPECT_EQ(h->get_currentIndexCount(), 6);
        h->Dispose();

        PlaceCaret(field, 2);
        EXPECT_EQ(Built(field, false).front(), "32,0") << "the end of the text is the suffix record";
        field->set_UseCaretTint(false);
        shown->set_Color(VE::Color(0.0f, 0.0f, 1.0f, 1.0f));
        EXPECT_EQ(Bytes(field->get_CaretTint()), "0 0 255 255") << "without the tint the label's colour";
    }

    TEST_F(TextInputFieldDrawing, SelectionQuadsFollowTheLines)
    {
        const mrt::Ref<Field> field = Editing("abc\ndef\ngh", CK::FreeText, LM::MultiLineNewline, 300.0f, 96.0f);
        Select(field, 1, 9);
        // Index 1 is the b and index 9 the h, which is not included. That gives b and c on the top
        // line, all of the middle line, and only the g, 0 to 16, on the last. Here the corners
        // start bottom left and go to the bottom right, unlike the caret's.
        EXPECT_EQ(Built(field, true), (std::vector<std::string>{"16,64", "48,64", "48,96", "16,96",   //
                                                               "0,32", "48,32", "48,64", "0,64",      //
                                                               "0,0", "16,0", "16,32", "0,32"}));
        Select(field, 0, 2);
        EXPECT_EQ(Built(field, true), (std::vector<std::string>{"0,64", "32,64", "32,96", "0,96"})) << "ends inside the line";
        // Covers e, f and the line feed, as index 8 is the g that starts the next line. No quad
        // may appear for that line, because nothing on it is selected.
        Select(field, 5, 8);
        EXPECT_EQ(Built(field, true), (std::vector<std::string>{"16,32", "48,32", "48,64", "16,64"}))
            << "ending at the line's last character ends the quad there";

        const mrt::Ref<Field> crlf = Editing("ab\r\ncd", CK::FreeText, LM::MultiLineNewline, 300.0f, 64.0f);
        // A line feed that advances, so the two right edges differ.
        shown->get_TextInfo()->characters[3].nextPenX = 48.0f;
        Select(crlf, 0, 5);
        // Entry 1 is the first quad's bottom right corner. Record 3 is the line feed, now ending
        // at 48, so an x of 32 shows that the edge came from record 2.
        EXPECT_EQ(Built(crlf, true)[1], "32,32") << "the carriage return's right edge";
    }

    TEST_F(TextInputFieldDrawing, TheDefaultBlinkShowsAndHidesForHalfAPeriod)
    {
        const mrt::Ref<Field> field = Editing("abc");
        // Sets the start of the period, so the frames below fall at 0.1 s, 0.2 s and so on after
        // it.
        field->RestartCaretBlink();
        std::string phases;
        for (int i = 0; i < 13; ++i)
        {
            PumpFrame(0.1f);
            phases += field->caretShown ? 'S' : '-';
        }
        // Period 1/0.85 s: shown below 0.588 s after the restart, then hidden.
        EXPECT_EQ(phases, "SSSSS------SS");
    }

    TEST_F(TextInputFieldDrawing, ABlinkRateOfZeroShowsTheCaretAndEndsTheRoutine)
    {
        const mrt::Ref<Field> field = Editing("abc");
        PumpFrame(0.1f);
        ASSERT_TRUE(field->blinkRoutine);
        field->set_BlinkRate(0.0f);
        EXPECT_TRUE(field->caretShown);
        // Longer than the visible half of the default period, 0.588 s, so a blink still running at
        // the old rate would have hidden the caret.
        PumpFrame(0.7f);
        EXPECT_FALSE(field->blinkRoutine);
        EXPECT_TRUE(field->caretShown);
    }

    TEST_F(TextInputFieldDrawing, RangeEventsAlternateOneForOne)
    {
        const mrt::Ref<Field> field = Editing("abcd");
        Select(field, 1, 3);
        field->MarkCaretDirty();
        Draw();
        PlaceCaret(field, 2);
        Draw();
        PlaceCaret(field, 1);
        Draw();
        Select(field, 0, 4);
        field->MarkCaretDirty();
        Draw();
        field->MarkCaretDirty();
        Draw();
        // Losing focus releases the selection without another draw, and the event already carries
        // the range reset to 0 0.
        system->SetSelectedGameObject(nullptr);
        std::vector<std::string> ranges;
        // A match at position 0 is a prefix test; it leaves out the other kinds of event that the
        // field raised.
        for (const std::string& e : raised.all)
            if (e.rfind("selected", 0) == 0 || e.rfind("released", 0) == 0)
                ranges.push_back(e);
        // Redrawing an unchanged selection reports it again, hence the repeated 0 4. Moving the
        // bare caret from 2 to 1 reports nothing, since a release follows only a reported
        // selection.
        EXPECT_EQ(ranges, (std::vector<std::string>{"selected abcd 1 3", "released abcd 2 2", "selected abcd 0 4", "selected abcd 0 4",
                                                    "released abcd 0 0"}));
    }

    TEST_F(TextInputFieldDrawing, AKeyboardWithItsOwnTextBoxGetsNoCaretMesh)
    {
        HostState().platform = kPhone;
        const mrt::Ref<Field> field = BuildField();
        field->set_Text(mrt::Str("abc"));
        FocusField(field);
        Draw();
        EXPECT_FALSE(VE::Object::op_Implicit(field->caretMesh));
        // With the native box hidden the field has to draw the caret itself, so the next draw
        // creates the mesh that was absent before.
        field->set_HideNativeInput(true);
        field->MarkCaretDirty();
        Draw();
        EXPECT_TRUE(VE::Object::op_Implicit(field->caretMesh));
    }

    TEST_F(TextInputFieldDrawing, TheCaretRectCopiesAllEightValuesWhenOneDiffers)
    {
        const mrt::Ref<Field> field = BuildField();
        const mrt::Ref<VE::RectTransform> label = shown->get_RectTransform();
        // The label gets values unlike each other and unlike common defaults, so a property that
        // is not copied, or is copied from the wrong one, shows up below.
        label->set_pivot(VE::Vector2(0.25f, 0.75f));
        label->set_anchorMin(VE::Vector2(0.1f, 0.2f));
        label->set_anchorMax(VE::Vector2(0.9f, 0.8f));
        label->set_sizeDelta(VE::Vector2(-4.0f, -6.0f));
        label->set_anchoredPosition(VE::Vector2(3.0f, 5.0f));
        label->set_localScale(VE::Vector3(2.0f, 2.0f, 1.0f));
        field->AlignCaretRect();
        const mrt::Ref<VE::RectTransform> caret = field->caretRect;
        EXPECT_EQ(caret->get_pivot(), label->get_pivot());
        EXPECT_EQ(caret->get_anchorMin(), label->get_anchorMin());
        EXPECT_EQ(caret->get_anchorMax(), label->get_anchorMax());
        EXPECT_EQ(caret->get_sizeDelta(), label->get_sizeDelta());
        EXPECT_EQ(caret->get_anchoredPosition(), label->get_anchoredPosition());
        EXPECT_EQ(caret->get_localScale(), label->get_localScale());
        EXPECT_EQ(caret->get_localPosition(), label->get_localPosition());
    }

    TEST_F(TextInputFieldDrawing, DeactivationStopsTheBlinkAndHidesTheCaret)
    {
        const mrt::Ref<Field> field = Editing("abc");
        PumpFrame(0.1f);
        ASSERT_TRUE(field->blinkRoutine);
        system->SetSelectedGameObject(nullptr);
        EXPECT_FALSE(field->blinkRoutine);
        EXPECT_FALSE(field->caretShown);
        // 1.5 s is more than one full blink period, so a routine that had survived would have
        // shown the caret again.
        for (int i = 0; i < 15; ++i)
        {
            PumpFrame(0.1f);
            ASSERT_FALSE(field->caretShown) << "nothing toggles it after focus ended, frame " << i;
        }
        Draw();
        EXPECT_EQ(RendererVertexCount(field->caretRenderer), 0);

        // Kept view: the selection is still drawn, the caret is not.
        const mrt::Ref<Field> kept = Editing("abcd");
        kept->set_ResetViewOnDeactivate(false);
        Select(kept, 0, 2);
        system->SetSelectedGameObject(nullptr);
        Draw();
        // Four vertices are the one quad of the selection, still drawn without focus. Once the
        // selection shrinks to a bare caret, the next draw leaves nothing.
        EXPECT_EQ(RendererVertexCount(kept->caretRenderer), 4);
        PlaceCaret(kept, 1);
        Draw();
        EXPECT_EQ(RendererVertexCount(kept->caretRenderer), 0);

        const mrt::Ref<Field> disabled = Editing("abc");
        PumpFrame(0.1f);
        // Disabling the component is another way to end editing, without touching the selected
        // object, and must stop the blink just the same.
        disabled->set_enabled(false);
        EXPECT_FALSE(disabled->blinkRoutine);
        EXPECT_FALSE(disabled->caretShown);
    }
}
