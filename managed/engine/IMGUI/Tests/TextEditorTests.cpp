/*
 * Drives a TextEditor directly, mostly without a field around it, and checks its text, its two
 * indices and its scroll offset. Each test builds its editor through one helper, calls an
 * operation and then reads the state back, so the call has to come before the checks. Indices
 * count UTF-16 code units, yet the editor keeps them out of the middle of surrogate pairs. The
 * clipboard, the keyboard control and the log are shared state outside the editor, so the tests
 * set or clear them before relying on them.
 */
#include <gtest/gtest.h>

#include <string>

#include "managed/engine/IMGUI/TextEditor.h"
#include "managed/engine/IMGUI/Tests/IMGUITestSupport.h"

namespace TextEditorTestsFile
{
using namespace VezozEngine;
using IMGUITest::GUIFixture;

class Editor : public GUIFixture
{
protected:
    // The text goes in before the indices: set_text brings existing indices within the new length,
    // and whether an index falls inside a surrogate pair depends on the text it is set against.
    mrt::Ref<TextEditor> Make(std::u16string_view text, int32_t cursor, int32_t select)
    {
        mrt::Ref<TextEditor> editor = mrt::New<TextEditor>();
        editor->set_text(mrt::Str(text));
        editor->set_cursorIndex(cursor);
        editor->set_selectIndex(select);
        return editor;
    }
    // Copies the code units out, so comparisons go by content and not by string reference.
    static std::u16string Text(const mrt::Ref<TextEditor>& editor) { return std::u16string(editor->get_text()->View()); }
};

TEST_F(Editor, OperationsMoveAndEditByCodePointsAndWords)
{
    // Four code units: 'a' at 0, the high surrogate at 1, the low one at 2 and 'b' at 3. Stepping
    // over the pair therefore goes from 1 to 3 and never stops at 2.
    const std::u16string pair = u"a\U0001F600b";
    struct Case
    {
        const char* name;
        std::u16string text;
        int32_t cursor, select;
        TextEditOp op;
        std::u16string after;
        int32_t cursorAfter, selectAfter;
        bool changed;
    };
    // The last column is the expected return value, true only where the text differs afterwards:
    // moves, selections and a backspace at index 0 answer false. Paragraph moves go on from a
    // boundary they already stand on: in "ab\ncd\nef" forward goes from 1 to the line feed at 2,
    // but from 2 to the next one at 5.
    const Case cases[] = {
        {"backspace after a pair", pair, 3, 3, TextEditOp::Backspace, u"ab", 1, 1, true},
        {"delete before a pair", pair, 1, 1, TextEditOp::Delete, u"ab", 1, 1, true},
        {"move right over a pair", pair, 1, 1, TextEditOp::MoveRight, pair, 3, 3, false},
        {"move right collapses a selection", u"abcdef", 1, 4, TextEditOp::MoveRight, u"abcdef", 4, 4, false},
        {"move left collapses a selection", u"abcdef", 4, 1, TextEditOp::MoveLeft, u"abcdef", 1, 1, false},
        {"delete word back at a word start", u"one  two three", 5, 5, TextEditOp::DeleteWordBack, u"two three", 0, 0, true},
        {"delete word back mid-text", u"one two three", 8, 8, TextEditOp::DeleteWordBack, u"one three", 4, 4, true},
        {"delete word forward", u"one two three", 4, 4, TextEditOp::DeleteWordForward, u"one three", 4, 4, true},
        {"delete line back", u"ab\ncd", 5, 5, TextEditOp::DeleteLineBack, u"ab\n", 3, 3, true},
        {"backspace at the start", u"ab", 0, 0, TextEditOp::Backspace, u"ab", 0, 0, false},
        {"word right", u"one two", 0, 0, TextEditOp::MoveWordRight, u"one two", 3, 3, false},
        {"word left", u"one two", 7, 7, TextEditOp::MoveWordLeft, u"one two", 4, 4, false},
        {"start of next word", u"one  two", 0, 0, TextEditOp::MoveToStartOfNextWord, u"one  two", 5, 5, false},
        {"end of previous word", u"one  two", 5, 5, TextEditOp::MoveToEndOfPreviousWord, u"one  two", 0, 0, false},
        {"line start and end", u"ab\ncd\nef", 4, 4, TextEditOp::MoveLineStart, u"ab\ncd\nef", 3, 3, false},
        {"line end", u"ab\ncd\nef", 4, 4, TextEditOp::MoveLineEnd, u"ab\ncd\nef", 5, 5, false},
        {"paragraph forward", u"ab\ncd\nef", 1, 1, TextEditOp::MoveParagraphForward, u"ab\ncd\nef", 2, 2, false},
        {"paragraph forward from a line end", u"ab\ncd\nef", 2, 2, TextEditOp::MoveParagraphForward, u"ab\ncd\nef", 5, 5, false},
        {"paragraph backward", u"ab\ncd\nef", 7, 7, TextEditOp::MoveParagraphBackward, u"ab\ncd\nef", 6, 6, false},
        {"paragraph backward from a line start", u"ab\ncd\nef", 6, 6, TextEditOp::MoveParagraphBackward, u"ab\ncd\nef", 3, 3, false},
        {"select all", u"abc", 1, 1, TextEditOp::SelectAll, u"abc", 0, 3, false},
        {"select none", u"abc", 1, 3, TextEditOp::SelectNone, u"abc", 1, 1, false},
        {"delete a selection", u"abcdef", 4, 1, TextEditOp::Delete, u"aef", 1, 1, true},
    };
    for (const Case& c : cases)
    {
        mrt::Ref<TextEditor> editor = Make(c.text, c.cursor, c.select);
        // The operation runs inside this check, so the three checks below see its result.
        EXPECT_EQ(editor->PerformOperation(c.op), c.changed) << c.name;
        EXPECT_TRUE(Text(editor) == c.after) << c.name;
        EXPECT_EQ(editor->get_cursorIndex(), c.cursorAfter) << c.name;
        EXPECT_EQ(editor->get_selectIndex(), c.selectAfter) << c.name;
    }
    // Checked once after the loop, so a message logged by any of the cases fails it.
    EXPECT_TRUE(log.empty());
}

TEST_F(Editor, AnIndexInsideASurrogatePairMovesAfterIt)
{
    // Index 2 is the low surrogate, so both setters round up to 3, just after the pair.
    mrt::Ref<TextEditor> editor = Make(u"a\U0001F600b", 2, 2);
    EXPECT_EQ(editor->get_cursorIndex(), 3);
    EXPECT_EQ(editor->get_selectIndex(), 3);
    // The new text is two units long, so the index 3 comes down to 2, which is also past the whole
    // pair.
    editor->set_text(mrt::Str(u"\U0001F600"));
    EXPECT_EQ(editor->get_cursorIndex(), 2) << "clamped to the new length";
    editor->set_text(nullptr);
    EXPECT_EQ(editor->get_text()->Length(), 0);
}

TEST_F(Editor, AnInsertBeforeALowSurrogateLeavesTheCursorAfterIt)
{
    // The text starts with a lone low surrogate, at which no index may stand.
    mrt::Ref<TextEditor> editor = Make(u"\xDD61=", 0, 0);
    // The letter lands at index 0 and would leave the cursor at 1, where the lone low surrogate
    // now stands, so the cursor steps on to 2.
    editor->InsertCharacter(u'a');
    EXPECT_EQ(editor->get_cursorIndex(), 2) << "not on the lone low surrogate";
    EXPECT_EQ(editor->get_selectIndex(), 2);

    editor = Make(u"\xDD61=", 0, 0);
    // This high surrogate joins the low one behind it into a valid pair. The cursor must not split
    // it and again ends at 2.
    editor->InsertCharacter(u'\xD83D');
    EXPECT_TRUE(Text(editor) == u"\xD83D\xDD61=");
    EXPECT_EQ(editor->get_cursorIndex(), 2);
    EXPECT_EQ(editor->get_selectIndex(), 2);

    editor = Make(u"\xDD61=", 0, 0);
    // Three units go in, which puts the cursor at 3 between the two halves of a new pair, so it
    // moves to 4.
    editor->ReplaceSelection(mrt::Str(u"ab\xD83D"));
    EXPECT_EQ(editor->get_cursorIndex(), 4);
    EXPECT_EQ(editor->get_selectIndex(), 4);
}

TEST_F(Editor, TheClipboardPastesOnOneLineAndPasswordsStayOffIt)
{
    mrt::Ref<TextEditor> editor = Make(u"[]", 1, 1);
    // A carriage return with its line feed becomes one space, not two, so seven units are inserted
    // at index 1 and the cursor ends at 8.
    GUIUtility::set_systemCopyBuffer(mrt::Str("a\r\nb\nc\rd"));
    EXPECT_TRUE(editor->PerformOperation(TextEditOp::Paste));
    EXPECT_TRUE(Text(editor) == u"[a b c d]");
    EXPECT_EQ(editor->get_cursorIndex(), 8);

    GUIUtility::set_systemCopyBuffer(mrt::String::Empty());
    EXPECT_FALSE(editor->PerformOperation(TextEditOp::Paste));
    EXPECT_TRUE(Text(editor) == u"[a b c d]");

    // A known value in the buffer shows that neither Copy nor Cut writes to it while the password
    // flag is set.
    GUIUtility::set_systemCopyBuffer(mrt::Str("kept"));
    editor->isPasswordField = true;
    // With the cursor still at 8 this selects the first eight units. The refused Cut leaves that
    // selection in place for the successful one below.
    editor->set_selectIndex(0);
    editor->PerformOperation(TextEditOp::Copy);
    EXPECT_FALSE(editor->PerformOperation(TextEditOp::Cut));
    EXPECT_EQ(GUIUtility::get_systemCopyBuffer()->ToUtf8(), "kept");
    EXPECT_TRUE(Text(editor) == u"[a b c d]");

    editor->isPasswordField = false;
    EXPECT_TRUE(editor->PerformOperation(TextEditOp::Cut));
    EXPECT_EQ(GUIUtility::get_systemCopyBuffer()->ToUtf8(), "[a b c d");
    EXPECT_TRUE(Text(editor) == u"]");
}

TEST_F(Editor, UnimplementedCodesLogOnceAndChangeNothing)
{
    for (int32_t code : {8, 9, 24, 25})
    {
        mrt::Ref<TextEditor> editor = Make(u"abc", 1, 2);
        // The log gathers over the whole test, so it is emptied for each code to make the count of
        // one hold per call.
        log.clear();
        EXPECT_FALSE(editor->PerformOperation((TextEditOp)code));
        EXPECT_EQ(log.size(), 1u) << code;
        EXPECT_TRUE(Text(editor) == u"abc");
        EXPECT_EQ(editor->get_cursorIndex(), 1);
        EXPECT_EQ(editor->get_selectIndex(), 2);
    }
}

TEST_F(Editor, FocusFollowsTheKeyboardControl)
{
    for (bool multiline : {false, true})
    {
        mrt::Ref<TextEditor> editor = Make(u"hello", 2, 2);
        // Focus is decided by comparing this id with the keyboard control, so the two must match
        // before CheckFocusChange is called.
        editor->controlID = 515;
        editor->multiline = multiline;
        GUIUtility::set_keyboardControl(515);
        editor->CheckFocusChange();
        EXPECT_TRUE(editor->get_hasFocus());
        EXPECT_EQ(editor->get_cursorIndex(), 0);
        EXPECT_EQ(editor->get_selectIndex(), multiline ? 0 : 5) << "a single line selects all";
        // A nonzero offset is set first, otherwise the zeros checked after losing focus would
        // prove nothing.
        editor->scrollOffset = Vector2(4.0f, 4.0f);
        GUIUtility::set_keyboardControl(0);
        editor->CheckFocusChange();
        EXPECT_FALSE(editor->get_hasFocus());
        EXPECT_EQ(editor->scrollOffset.x, 0.0f);
        EXPECT_EQ(editor->scrollOffset.y, 0.0f);
    }
}

TEST_F(Editor, TheScrollOffsetStaysAtZeroWhileTheContentFits)
{
    mrt::Ref<TextEditor> editor = Make(u"", 0, 0);
    editor->style = Style(0);
    editor->set_position(Rect(0.0f, 0.0f, 200.0f, 40.0f));
    editor->PerformOperation(TextEditOp::MoveTextEnd);
    editor->UpdateScrollOffset();
    EXPECT_EQ(editor->scrollOffset.x, 0.0f);
    EXPECT_EQ(editor->scrollOffset.y, 0.0f);
}

// With a fixed-advance font (10 pixels a code unit, 20 a line) in a field of
// 50 x 20 without padding.
TEST_F(Editor, TheScrollOffsetFollowsTheCursorOnceTheContentOverflows)
{
    IMGUITest::FixedAdvanceFont font;
    struct Case
    {
        const char* name;
        std::u16string text;
        bool multiline;
        TextEditOp op;
        float x, y;
    };
    // The offset is the least that shows the cursor: ten units end at x 100, and 100 - 50 gives
    // 50. The third line ends at y 60, and 60 - 20 gives 40.
    const Case cases[] = {
        {"fits", u"abc", false, TextEditOp::MoveTextEnd, 0.0f, 0.0f},
        {"cursor past the right edge", u"abcdefghij", false, TextEditOp::MoveTextEnd, 50.0f, 0.0f},
        {"cursor back at the start", u"abcdefghij", false, TextEditOp::MoveTextStart, 0.0f, 0.0f},
        {"cursor on the third line", u"ab\ncd\nef", true, TextEditOp::MoveTextEnd, 0.0f, 40.0f},
    };
    for (const Case& c : cases)
    {
        mrt::Ref<TextEditor> editor = Make(c.text, 0, 0);
        editor->multiline = c.multiline;
        editor->style = Style(0);
        editor->set_position(Rect(0.0f, 0.0f, 50.0f, 20.0f));
        // Each case first scrolls to the end of the text. The move to the start thus has to bring
        // the offset back from 50 to 0, instead of finding it at 0 already.
        editor->PerformOperation(TextEditOp::MoveTextEnd);
        editor->UpdateScrollOffset();
        editor->PerformOperation(c.op);
        editor->UpdateScrollOffset();
        EXPECT_EQ(editor->scrollOffset.x, c.x) << c.name;
        EXPECT_EQ(editor->scrollOffset.y, c.y) << c.name;
    }
}

TEST_F(Editor, KeyBindingsByFamilyAndCapsLockLeavesTheLookUpAlone)
{
    // These are exact totals, 37 and 48, so adding or removing a binding in either family means
    // changing the count here.
    EXPECT_EQ(TextEditor::MakeKeyBindings(0).size(), 11u + 26u);
    EXPECT_EQ(TextEditor::MakeKeyBindings(1).size(), 11u + 37u);

    mrt::Ref<TextEditor> editor = Make(u"abc", 3, 3);
    mrt::Ref<Event> key = Event::ParseKeyboardEvent(mrt::Str("backspace"));
    // The binding for backspace has to be found although the event carries an extra modifier, and
    // the event must come back with that modifier still set.
    key->set_modifiers(key->get_modifiers() | EventModifiers::CapsLock);
    const int32_t modifiers = key->get_modifiers();
    EXPECT_TRUE(editor->HandleEditKey(key));
    EXPECT_TRUE(Text(editor) == u"ab");
    EXPECT_EQ(key->get_modifiers(), modifiers) << "restored";
    // Tab has no edit binding, so the key is reported as not handled.
    EXPECT_FALSE(editor->HandleEditKey(Event::ParseKeyboardEvent(mrt::Str("tab"))));
}
}
