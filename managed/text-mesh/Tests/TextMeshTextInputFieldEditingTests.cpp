/*
 * Sends keys, typed characters, clipboard shortcuts and pointer events to a text field and checks
 * its text, its selection and the events it raises. A typical test builds a focused field with
 * Editing, drives it through Press, Type or Deliver, and compares the outcome with plain text
 * indices. Pointer positions and caret columns count on a test face of 16 units per character.
 * Platform and clipboard live in HostState and are written before the key that depends on them.
 * Raised events pile up over the steps, so the list is cleared where only later ones count.
 */
#include <gtest/gtest.h>

#include "managed/engine/IMGUI/Event.h"
#include "managed/text-mesh/Tests/TextInputFieldTestSupport.h"

namespace TextInputFieldEditingTestsFile
{
    using namespace TextInputFieldTest;
    using CK = Field::ContentKind;
    using LM = Field::LineMode;
    using EM = Field::EntryMode;
    constexpr int32_t kShift = VE::EventModifiers::Shift;
    constexpr int32_t kControl = VE::EventModifiers::Control;
    constexpr int32_t kCommand = VE::EventModifiers::Command;

    class TextInputFieldEditing : public TextInputFieldFixture
    {
    protected:
        // Anchor first, focus second, never sorted: equal values are a bare caret, while (3, 0) is
        // a selection running backwards from the end of "abc".
        static std::pair<int32_t, int32_t> Ends(const mrt::Ref<Field>& f)
        {
            return {f->get_SelectionAnchorTextIndex(), f->get_SelectionFocusTextIndex()};
        }
    };

    TEST_F(TextInputFieldEditing, BackspaceRemovesOneCharacterOrNothingAtTheStart)
    {
        const mrt::Ref<Field> field = Editing("ab");
        Press(field, 8);
        EXPECT_EQ(TextOf(field), "a");
        EXPECT_EQ(field->get_CaretTextIndex(), 1);
        EXPECT_EQ(raised.Of("changed"), std::vector<std::string>{"a"});

        // Nothing stands before index 0, and a delete that removes nothing must not raise
        // "changed" either.
        PlaceCaret(field, 0);
        raised.all.clear();
        field->DeleteBackward();
        EXPECT_EQ(TextOf(field), "a");
        EXPECT_TRUE(raised.all.empty());
    }

    TEST_F(TextInputFieldEditing, LeftStepsOverAWholeTagByLaidOutCharacters)
    {
        const mrt::Ref<Field> field = Editing("x<b>y");
        // With raw editing off the tag fills text indices 1 to 3 but is no step of its own: 'y' at
        // 4 directly follows 'x' at 0. The refresh comes before the key so that the step works on
        // this mode's layout.
        field->set_EditRawText(false);
        PlaceCaret(field, 4);
        field->ForceRefreshLabel();
        Press(field, 276);
        EXPECT_EQ(Ends(field), std::make_pair(0, 0)) << "from before 'y' over the tag to before 'x'";
        field->set_EditRawText(true);
        PlaceCaret(field, 4);
        Press(field, 276);
        EXPECT_EQ(Ends(field), std::make_pair(3, 3)) << "raw editing steps into the tag";
    }

    TEST_F(TextInputFieldEditing, ShiftRightExtendsAndRightCollapsesToTheHigherEnd)
    {
        const mrt::Ref<Field> field = Editing("abcdef");
        PlaceCaret(field, 1);
        // Shift moves only the focus, from 1 to 3. The plain key after it just drops the selection
        // at its higher end; a further step would give 4.
        Press(field, 275, kShift);
        Press(field, 275, kShift);
        EXPECT_EQ(Ends(field), std::make_pair(1, 3));
        Press(field, 275);
        EXPECT_EQ(Ends(field), std::make_pair(3, 3));
        Press(field, 276, kShift);
        Press(field, 276);
        EXPECT_EQ(Ends(field), std::make_pair(2, 2)) << "left collapses to the lower end";
    }

    TEST_F(TextInputFieldEditing, TheLimitDropsTheCharacterAfterTheSelectionGoes)
    {
        const mrt::Ref<Field> field = Editing("abc");
        field->set_MaxLength(3);
        Type(field, u"d");
        EXPECT_EQ(TextOf(field), "abc");
        // Removing "ab" first leaves one character, so 'z' fits under the limit of 3. Counted
        // against the old length it would be refused as 'd' was.
        Select(field, 0, 2);
        Type(field, u"z");
        EXPECT_EQ(TextOf(field), "zc");
    }

    TEST_F(TextInputFieldEditing, ClipboardKeysFollowThePlatformsCommandKey)
    {
        struct Case
        {
            int32_t platform;
            int32_t modifier;
            bool acts;
        };
        const Case cases[] = {{0, kCommand, true}, {1, kCommand, true}, {1, kControl, false}, {kDesktop, kControl, true}, {kDesktop, kCommand, false}};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.platform) + " " + std::to_string(c.modifier));
            HostState().platform = c.platform;
            // Reset for each case, so that a shortcut that does nothing shows as "before" and not
            // as the text an earlier case copied.
            HostState().clipboard = u"before";
            const mrt::Ref<Field> field = Editing("hello");
            Select(field, 1, 3);
            Press(field, 99, c.modifier);
            EXPECT_EQ(mrt::ToUtf8(mrt::String::New(HostState().clipboard)), c.acts ? "el" : "before");
            Press(field, 120, c.modifier);
            EXPECT_EQ(TextOf(field), c.acts ? "hlo" : "hello");
        }
    }

    TEST_F(TextInputFieldEditing, MaskedCopyAndCutPutNothingOnTheClipboard)
    {
        const mrt::Ref<Field> field = Editing("secret", CK::Secret);
        // Starts non-empty because a masked copy is expected to empty the clipboard, not to leave
        // it alone; from an empty start the two would look the same.
        HostState().clipboard = u"x";
        Select(field, 0, 3);
        Press(field, 99, kControl);
        EXPECT_TRUE(HostState().clipboard.empty());
        HostState().clipboard = u"x";
        Press(field, 120, kControl);
        EXPECT_TRUE(HostState().clipboard.empty());
        EXPECT_EQ(TextOf(field), "ret");
        EXPECT_EQ(raised.Of("changed"), std::vector<std::string>{"ret"});

        // The literal is split because a hex escape takes in all hex digits that follow: unsplit,
        // the end would read as the single character 0x1C. The cut left the caret at 0, so the
        // paste lands before "ret".
        HostState().clipboard = u"ab\x01" u"c";
        Press(field, 118, kControl);
        EXPECT_EQ(TextOf(field), "abcret") << "paste skips control characters";
    }

    TEST_F(TextInputFieldEditing, SelectAllNeedsControlAlone)
    {
        const mrt::Ref<Field> field = Editing("abc");
        Press(field, 97, kControl | kShift);
        EXPECT_EQ(Ends(field), std::make_pair(3, 3));
        Press(field, 97, kControl);
        EXPECT_EQ(Ends(field), std::make_pair(3, 0));
        PlaceCaret(field, 1);
        InputFieldTest::InputFieldFixture::QueueCommand("SelectAll");
        Deliver(field);
        EXPECT_EQ(Ends(field), std::make_pair(3, 0));
    }

    TEST_F(TextInputFieldEditing, OneLineFieldsDropLineCharacters)
    {
        const mrt::Ref<Field> field = Editing("ab");
        Type(field, u"\t\n\r\x03" u"c");
        EXPECT_EQ(TextOf(field), "abc") << "tab, line feed, return and end-of-text are all dropped";

        const mrt::Ref<Field> multi = Editing("ab", CK::FreeText, LM::MultiLineNewline, 300.0f, 96.0f);
        // In this line mode the end-of-text character and the return character each become a line
        // feed, hence two behind "ab".
        Type(multi, u"\x03");
        QueueKey(13, u'\r');
        Deliver(multi);
        EXPECT_EQ(TextOf(multi), "ab\n\n");
    }

    TEST_F(TextInputFieldEditing, WordMovesStopAfterEachSeparator)
    {
        const mrt::Ref<Field> field = Editing("a b.c,d\te\rf\ng", CK::FreeText, LM::MultiLineNewline, 300.0f, 96.0f);
        // The 13 characters have separators at 1, 3, 5, 7, 9 and 11. Each stop is one past a
        // separator; the seventh press finds none left and ends at 13.
        PlaceCaret(field, 0);
        std::vector<int32_t> stops;
        for (int i = 0; i < 7; ++i)
        {
            Press(field, 275, kControl);
            stops.push_back(field->get_CaretTextIndex());
        }
        EXPECT_EQ(stops, (std::vector<int32_t>{2, 4, 6, 8, 10, 12, 13}));
        Press(field, 276, kControl);
        EXPECT_EQ(field->get_CaretTextIndex(), 12);
        Press(field, 276, kControl);
        EXPECT_EQ(field->get_CaretTextIndex(), 10);
    }

    TEST_F(TextInputFieldEditing, HomeAndEndReachTheLineOrWithControlTheText)
    {
        const mrt::Ref<Field> field = Editing("ab\ncd\nef", CK::FreeText, LM::MultiLineNewline, 300.0f, 96.0f);
        PlaceCaret(field, 4);
        Press(field, 278);
        EXPECT_EQ(Ends(field), std::make_pair(3, 3));
        Press(field, 279);
        EXPECT_EQ(Ends(field), std::make_pair(5, 5)) << "before the line feed";
        Press(field, 278, kControl);
        EXPECT_EQ(Ends(field), std::make_pair(0, 0));
        Press(field, 279, kControl);
        EXPECT_EQ(Ends(field), std::make_pair(8, 8));
    }

    TEST_F(TextInputFieldEditing, UpAndDownMoveByLineAndStopAtTheEnds)
    {
        const mrt::Ref<Field> field = Editing("abc\nde\nfghi", CK::FreeText, LM::MultiLineNewline, 300.0f, 96.0f);
        // Two characters of 16 put the caret at x 32. The lines start at indices 0, 4 and 7, so
        // that x is index 6 behind "de" and index 9 behind "fg".
        PlaceCaret(field, 2);
        Press(field, 274);
        EXPECT_EQ(field->get_CaretTextIndex(), 6) << "x 32 is past 'e': the line's end";
        Press(field, 274);
        EXPECT_EQ(field->get_CaretTextIndex(), 9) << "x 32 on the last line is before 'h'";
        Press(field, 274);
        EXPECT_EQ(field->get_CaretTextIndex(), 11) << "down on the last line goes to the end";
        PlaceCaret(field, 1);
        Press(field, 273);
        EXPECT_EQ(field->get_CaretTextIndex(), 0) << "up on the first line goes to the start";

        const mrt::Ref<Field> one = Editing("abc");
        PlaceCaret(one, 1);
        Press(one, 273);
        EXPECT_EQ(one->get_CaretTextIndex(), 0);
        Press(one, 274);
        EXPECT_EQ(one->get_CaretTextIndex(), 3);
    }

    TEST_F(TextInputFieldEditing, EscapeSubmitsThenRestoresThenEnds)
    {
        const mrt::Ref<Field> field = Editing("start");
        Type(field, u"ed");
        raised.all.clear();
        // Listeners see the typed text submitted first; then the text from before the edit comes
        // back, and "ended" already carries the restored value.
        Press(field, 27);
        EXPECT_FALSE(field->get_HasFocus());
        EXPECT_EQ(raised.all, (std::vector<std::string>{"submitted started", "changed start", "ended start"}));
        EXPECT_TRUE(field->get_Cancelled());

        const mrt::Ref<Field> enter = Editing("keep");
        Type(enter, u"s");
        raised.all.clear();
        Press(enter, 13);
        EXPECT_EQ(raised.all, (std::vector<std::string>{"submitted keeps", "ended keeps"}));
    }

    TEST_F(TextInputFieldEditing, TheFirstPressHoldsTheHighlightUntilDeactivation)
    {
        const mrt::Ref<Field> field = BuildField();
        field->set_Text(mrt::Str("abc"));
        const mrt::Ref<VUI::Graphic> target = field->get_gameObject()->AddComponent<UiTest::TestGraphic>();
        field->set_targetGraphic(target);
        VUI::ColorBlock colours = field->get_colors();
        colours.set_normalColor(VE::Color(1.0f, 0.0f, 0.0f, 1.0f));
        colours.set_highlightedColor(VE::Color(0.0f, 1.0f, 0.0f, 1.0f));
        colours.set_pressedColor(VE::Color(0.0f, 0.0f, 1.0f, 1.0f));
        // Without a fade the renderer has the new colour at once, so shown() can be read straight
        // after each pointer event.
        colours.set_fadeDuration(0.0f);
        field->set_colors(colours);
        const auto shown = [&] { return Bytes(target->get_canvasRenderer()->GetColor()); };
        const std::string pressed = Bytes(colours.get_pressedColor()), highlighted = Bytes(colours.get_highlightedColor());

        const mrt::Ref<VUI::PointerEventData> tap = Pointer(VE::Vector2(10.0f, 10.0f));
        field->OnPointerEnter(tap);
        field->OnPointerDown(tap);
        field->LateUpdate();
        ASSERT_TRUE(field->get_HasFocus());
        EXPECT_EQ(shown(), pressed);
        field->OnPointerUp(tap);
        // The pointer has left, yet the focused field stays highlighted instead of turning to the
        // normal colour, and a further press does not show the pressed colour.
        field->OnPointerExit(tap);
        EXPECT_EQ(shown(), highlighted);
        field->OnPointerDown(tap);
        EXPECT_EQ(shown(), highlighted);
        field->OnPointerUp(tap);

        field->Deactivate();
        field->OnPointerEnter(tap);
        field->OnPointerDown(tap);
        EXPECT_EQ(shown(), pressed);
    }

    TEST_F(TextInputFieldEditing, PressesPlaceTheCaretAndADoubleClickOnASpaceGrowsByOne)
    {
        const mrt::Ref<Field> field = Editing("ab cd");
        field->OnPointerDown(Pointer(VE::Vector2(20.0f, 16.0f)));
        EXPECT_EQ(Ends(field), std::make_pair(1, 1)) << "the left half of 'b'";
        // A second passes so that the next press counts as a single click. The press at 74 follows
        // it with no frame between, which makes a double click although the position differs.
        PumpFrame(1.0f);
        field->OnPointerDown(Pointer(VE::Vector2(70.0f, 16.0f)));
        EXPECT_EQ(Ends(field), std::make_pair(4, 4)) << "the left half of 'd'";
        field->OnPointerDown(Pointer(VE::Vector2(74.0f, 16.0f)));
        EXPECT_EQ(Ends(field), std::make_pair(3, 5)) << "a double click selects the word 'cd'";
        PumpFrame(1.0f);
        // The space covers x 32 to 48. The first press puts the caret at 2, the second moves only
        // the focus, to 3.
        field->OnPointerDown(Pointer(VE::Vector2(36.0f, 16.0f)));
        field->OnPointerDown(Pointer(VE::Vector2(36.0f, 16.0f)));
        EXPECT_EQ(Ends(field), std::make_pair(2, 3)) << "no word under the space: the focus grows by one";
    }

    TEST_F(TextInputFieldEditing, ADragOutsideExtendsTheSelectionOnGameTime)
    {
        const mrt::Ref<Field> field = Editing("abcdefghij");
        PlaceCaret(field, 8);
        const mrt::Ref<VUI::PointerEventData> drag = Pointer(VE::Vector2(-20.0f, 16.0f));
        field->OnBeginDrag(drag);
        field->OnDrag(drag);
        EXPECT_EQ(field->get_SelectionFocusTextIndex(), 0) << "the point left of the text is character 0";
        // OnDrag already sent the focus to 0. Both ends go back to 8 so that the movement measured
        // next comes from the passing frames alone.
        field->set_SelectionFocusTextIndex(8);
        field->set_SelectionAnchorTextIndex(8);
        ASSERT_TRUE(field->dragOutside);
        // Four frames of 0.05 s are expected to move the focus by about one character each; the
        // bounds allow one more or less.
        for (int i = 0; i < 4; ++i)
            PumpFrame(0.05f);
        const int32_t moved = 8 - field->get_SelectionFocusTextIndex();
        EXPECT_GE(moved, 3);
        EXPECT_LE(moved, 5);
        EXPECT_EQ(field->get_SelectionAnchorTextIndex(), 8);
        field->OnEndDrag(drag);
        const int32_t stopped = field->get_SelectionFocusTextIndex();
        PumpFrame(0.05f);
        PumpFrame(0.05f);
        EXPECT_EQ(field->get_SelectionFocusTextIndex(), stopped);

        const mrt::Ref<Field> multi = Editing("1\n2\n3\n4\n5", CK::FreeText, LM::MultiLineNewline, 300.0f, 64.0f);
        const mrt::Ref<VUI::PointerEventData> above = Pointer(VE::Vector2(5.0f, 100.0f));
        multi->OnBeginDrag(above);
        multi->OnDrag(above);
        PlaceCaret(multi, 8);
        for (int i = 0; i < 2; ++i)
            PumpFrame(0.1f);
        const int32_t line = shown->get_TextInfo()->characters[static_cast<size_t>(multi->focusCharIndex)].lineIndex;
        EXPECT_GE(line, 1);
        EXPECT_LE(line, 3) << "one line up per 0.1 s from line 4";
        multi->OnEndDrag(above);
    }
}
