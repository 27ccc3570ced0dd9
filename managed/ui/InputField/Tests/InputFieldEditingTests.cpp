/*
 * Checks editing inside the field itself, with keys and commands queued as events and delivered to
 * a focused field. Most tests are tables: each row gets a fresh field with a text and a selection,
 * one key or character is sent, and the text, the two selection ends, the clipboard or the number
 * of change events is compared. The remaining tests cover how a session ends, which modifier
 * drives shortcuts and what an unfocused field leaves alone.
 */
#include <gtest/gtest.h>

#include "managed/ui/InputField/Tests/InputFieldTestSupport.h"

namespace InputFieldEditingTestsFile
{
    using namespace InputFieldTest;
    using CT = Field::ContentType;
    using LT = Field::LineType;
    using V = Field::CharacterValidation;

    // The modifiers are bits and can be combined, as in the ctrl-shift-right row. Letter keys have
    // no constant: their code is the lower-case character itself.
    constexpr int32_t kShift = 1, kCtrl = 2, kCommand = 8;
    constexpr int32_t kBackspace = 8, kDelete = 127, kReturn = 13, kEscape = 27, kUp = 273, kDown = 274, kRight = 275, kLeft = 276,
                      kHome = 278, kEnd = 279;

    class InPlace : public InputFieldFixture
    {
    protected:
        // A focused in-place field holding the text with the given selection.
        mrt::Ref<Field> Editing(const char* text, int32_t anchor, int32_t focus, CT type = CT::Standard, LT line = LT::SingleLine)
        {
            const mrt::Ref<Field> field = NewField(300.0f, 30.0f, type);
            if (line != LT::SingleLine)
                field->set_lineType(line);
            field->set_text(mrt::Str(text));
            Focus(field);
            EXPECT_TRUE(field->get_isFocused());
            // The selection has to be set after focusing, because activation in place selects the
            // whole text and would overwrite it.
            Select(field, anchor, focus);
            // Setting up the text may already have raised change events; only those caused by the
            // test itself should count.
            events.changed.clear();
            return field;
        }
    };

    TEST_F(InPlace, TypedCharactersFollowTheLimitAndTheFiveRules)
    {
        struct Case
        {
            const char* name;
            V validation;
            const char* text;
            int32_t anchor, focus, limit;
            char16_t typed;
            const char* expected;
            size_t changes;
        };
        // A limit of 0 means none. The first row shows that a refused character leaves the
        // selection alone, so validation comes before the deletion. With a limit of 5, replacing
        // two of five characters leaves three and admits the 'x'. With a limit of 3, replacing one
        // of five still leaves four, so the 'x' is refused although the selected character is
        // gone.
        const Case cases[] = {
            {"refused over a selection", V::Integer, "12", 0, 2, 0, u'a', "12", 0},
            {"full, no selection", V::None, "abcde", 5, 5, 5, u'x', "abcde", 0},
            {"full, over two", V::None, "abcde", 1, 3, 5, u'x', "axde", 1},
            {"over full, over one", V::None, "abcde", 1, 2, 3, u'x', "acde", 0},
            {"minus at the start", V::Integer, "12", 0, 0, 0, u'-', "-12", 1},
            {"minus inside", V::Integer, "12", 1, 1, 0, u'-', "12", 0},
            {"digit before a minus", V::Integer, "-12", 0, 0, 0, u'5', "-12", 0},
            {"digit over all", V::Integer, "-12", 0, 3, 0, u'5', "5", 1},
            {"second point", V::Decimal, "1.5", 3, 3, 0, u'.', "1.5", 0},
            {"first point", V::Decimal, "15", 1, 1, 0, u'.', "1.5", 1},
            {"underscore", V::Alphanumeric, "ab", 2, 2, 0, u'_', "ab", 0},
            {"lower at the start", V::Name, "", 0, 0, 0, u'a', "A", 1},
            {"lower after a space", V::Name, "Jo ", 3, 3, 0, u'b', "Jo B", 1},
            {"upper after a letter", V::Name, "Jo", 2, 2, 0, u'B', "Job", 1},
            {"upper after an apostrophe", V::Name, "O'", 2, 2, 0, u'B', "O'B", 1},
            {"space after a space", V::Name, "Jo ", 3, 3, 0, u' ', "Jo ", 0},
            {"space after an apostrophe", V::Name, "O'", 2, 2, 0, u' ', "O'", 0},
            {"space before an apostrophe", V::Name, "O'B", 1, 1, 0, u' ', "O'B", 0},
            {"second apostrophe", V::Name, "O'B", 3, 3, 0, u'\'', "O'B", 0},
            {"second at", V::EmailAddress, "a@b", 3, 3, 0, u'@', "a@b", 0},
            {"point after a point", V::EmailAddress, "a.", 2, 2, 0, u'.', "a.", 0},
            {"point before a point", V::EmailAddress, "ab.c", 2, 2, 0, u'.', "ab.c", 0},
            {"point at the end", V::EmailAddress, "ab", 2, 2, 0, u'.', "ab.", 1},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            const mrt::Ref<Field> field = Editing(c.text, c.anchor, c.focus);
            // The rules are set once the text is in place, so a row can start from a text that
            // breaks them, such as five characters under a limit of 3. The events are then cleared
            // again so that only the typed character is counted.
            field->set_characterValidation(c.validation);
            field->set_characterLimit(c.limit);
            events.changed.clear();
            Type(field, std::u16string_view(&c.typed, 1));
            EXPECT_EQ(TextOf(field), c.expected);
            EXPECT_EQ(events.changed.size(), c.changes);
        }
    }

    TEST_F(InPlace, AppendedTextDropsSurrogatesAndControlCharacters)
    {
        const mrt::Ref<Field> field = Editing("", 0, 0);
        // The literal is split because a hexadecimal escape takes in every hex digit that follows:
        // unsplit, the 'b' would become part of \x01. The control character and both halves of the
        // surrogate pair must go, while the tab stays.
        field->Append(mrt::String::New(std::u16string(u"a\x01" u"b\xD800\xDC00" u"c\td")));
        EXPECT_EQ(TextOf(field), "abc\td");
    }

    TEST_F(InPlace, TypingStopsAtTheCapWithoutALimit)
    {
        const mrt::Ref<Field> field = Editing("", 0, 0);
        // One short of the cap: the 'b' fills the field to 16382 and the 'c' finds no room,
        // although no character limit was set.
        field->set_text(mrt::String::New(std::u16string(16381, u'a')));
        field->MoveTextEnd(false);
        Type(field, u"bc");
        EXPECT_EQ(field->get_text()->Length(), 16382);
        EXPECT_EQ(field->get_text()->View().back(), u'b');
    }

    TEST_F(InPlace, KeysEditTheTextAndTheClipboard)
    {
        struct Case
        {
            const char* name;
            const char* text;
            int32_t anchor, focus;
            int32_t key, modifiers;
            bool password, readOnly;
            const char* expected;
            const char* clipboard;
            size_t changes;
        };
        // At either end of the text there is nothing to delete, so no change event is expected.
        // Copying a password leaves the clipboard empty, which keeps the real text from leaving
        // the field.
        const Case cases[] = {
            {"backspace at the start", "abc", 0, 0, kBackspace, 0, false, false, "abc", "", 0},
            {"backspace", "abc", 2, 2, kBackspace, 0, false, false, "ac", "", 1},
            {"delete at the end", "abc", 3, 3, kDelete, 0, false, false, "abc", "", 0},
            {"delete", "abc", 0, 0, kDelete, 0, false, false, "bc", "", 1},
            {"copy", "hello", 0, 2, 'c', kCtrl, false, false, "hello", "he", 0},
            {"copy a password", "hello", 0, 2, 'c', kCtrl, true, false, "hello", "", 0},
            {"cut", "hello", 0, 2, 'x', kCtrl, false, false, "llo", "he", 1},
            {"cut a read-only text", "hello", 0, 2, 'x', kCtrl, false, true, "hello", "he", 1},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // Emptied for each row, so an expected "" proves that this key copied nothing.
            HostState().clipboard.clear();
            const mrt::Ref<Field> field = Editing(c.text, c.anchor, c.focus);
            if (c.password)
                field->set_inputType(Field::InputType::Password);
            field->set_readOnly(c.readOnly);
            Press(field, c.key, c.modifiers);
            EXPECT_EQ(TextOf(field), c.expected);
            EXPECT_EQ(mrt::ToUtf8(mrt::String::New(HostState().clipboard)), c.clipboard);
            EXPECT_EQ(events.changed.size(), c.changes);
        }
    }

    TEST_F(InPlace, PasteAppendsTheClipboardThroughValidation)
    {
        const mrt::Ref<Field> field = Editing("9", 1, 1, CT::IntegerNumber);
        HostState().clipboard = u"1a2";
        Press(field, 'v', kCtrl);
        // Each pasted character is validated by itself: '1' and '2' are appended after the "9",
        // while the 'a' between them is dropped without stopping the paste.
        EXPECT_EQ(TextOf(field), "912");
    }

    // Shift moves only the focus end. Without it, left and right close a selection at its lower or
    // upper end: 9 and 2 become 2 or 9. Ctrl jumps between word starts, here 0, 4 and 8. Up and
    // down have no other line to go to and run to 0 and 13. Select all leaves the anchor at the
    // end and the focus at 0.
    TEST_F(InPlace, CaretKeysMoveTheTwoEnds)
    {
        struct Case
        {
            const char* name;
            int32_t anchor, focus;
            int32_t key, modifiers;
            int32_t anchorAfter, focusAfter;
        };
        // "one two three": separators at 3 and 7.
        const Case cases[] = {
            {"shift-left", 5, 5, kLeft, kShift, 5, 4},
            {"left collapses to the start", 9, 2, kLeft, 0, 2, 2},
            {"right collapses to the end", 9, 2, kRight, 0, 9, 9},
            {"left", 5, 5, kLeft, 0, 4, 4},
            {"ctrl-left", 13, 13, kLeft, kCtrl, 8, 8},
            {"ctrl-left from a word start", 8, 8, kLeft, kCtrl, 4, 4},
            {"ctrl-right", 0, 0, kRight, kCtrl, 4, 4},
            {"ctrl-shift-right", 4, 4, kRight, kCtrl | kShift, 4, 8},
            {"home", 5, 9, kHome, 0, 0, 0},
            {"shift-home", 5, 5, kHome, kShift, 5, 0},
            {"end", 5, 2, kEnd, 0, 13, 13},
            {"shift-end", 5, 5, kEnd, kShift, 5, 13},
            {"up in a single line", 5, 5, kUp, 0, 0, 0},
            {"down in a single line", 5, 5, kDown, 0, 13, 13},
            {"ctrl-a", 5, 5, 'a', kCtrl, 13, 0},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            const mrt::Ref<Field> field = Editing("one two three", c.anchor, c.focus);
            Press(field, c.key, c.modifiers);
            EXPECT_EQ(field->get_selectionAnchorPosition(), c.anchorAfter);
            EXPECT_EQ(field->get_selectionFocusPosition(), c.focusAfter);
            // None of these keys may insert a character, not even the 'a' of the shortcut.
            EXPECT_EQ(TextOf(field), "one two three");
        }
    }

    TEST_F(InPlace, UpAndDownCrossTheLinesAlsoAfterTheWindowScrolled)
    {
        // One line high: the window holds the caret's line only.
        for (float height : {80.0f, 20.0f})
        {
            SCOPED_TRACE(height);
            const mrt::Ref<Field> field = NewField(300.0f, height);
            field->set_lineType(LT::MultiLineNewline);
            field->set_text(mrt::Str("abc\ndef\nghi"));
            Focus(field);
            Select(field, 9, 9);
            field->ForceLabelUpdate();
            // The lines start at 0, 4 and 8. In the low field only the caret's line is drawn, so
            // the window starts at 8, and moving up has to reach text that is not in it.
            EXPECT_EQ(field->get_drawStart(), height < 30.0f ? 8 : 0);
            Press(field, kUp);
            // The column is kept: 9 is one character into its line, and so are 5 and 1. Past the
            // first line the caret goes to 0, and past the last one to the text's end at 11.
            EXPECT_EQ(field->get_caretPosition(), 5);
            Press(field, kUp);
            EXPECT_EQ(field->get_caretPosition(), 1);
            Press(field, kUp);
            EXPECT_EQ(field->get_caretPosition(), 0);
            // The last step up moved the caret to column 0, so it is put back at column 1 for the
            // way down.
            Select(field, 1, 1);
            Press(field, kDown);
            EXPECT_EQ(field->get_caretPosition(), 5);
            Press(field, kDown);
            EXPECT_EQ(field->get_caretPosition(), 9);
            Press(field, kDown);
            EXPECT_EQ(field->get_caretPosition(), 11);
        }
    }

    TEST_F(InPlace, ReturnEndsOrBreaksTheLineAndEscapeCancels)
    {
        for (LT line : {LT::SingleLine, LT::MultiLineSubmit})
        {
            const mrt::Ref<Field> field = Editing("abc", 3, 3, CT::Standard, line);
            // Return comes with its line feed as the character. In these two line types it ends
            // the session, and the ended event must carry the text without the break.
            QueueKey(kReturn, u'\n');
            Deliver(field);
            EXPECT_FALSE(field->get_isFocused());
            EXPECT_EQ(events.ended, std::vector<std::string>{"abc"});
        }

        const mrt::Ref<Field> field = Editing("abc", 3, 3, CT::Standard, LT::MultiLineNewline);
        QueueKey(kReturn, u'\n');
        Deliver(field);
        EXPECT_TRUE(field->get_isFocused());
        EXPECT_EQ(TextOf(field), "abc\n");

        Type(field, u"d");
        // Escape undoes the whole session, both the line break and the 'd', and returns to the
        // text held at focus. The restored text is also what the ended event reports.
        Press(field, kEscape);
        EXPECT_FALSE(field->get_isFocused());
        EXPECT_TRUE(field->get_wasCanceled());
        EXPECT_EQ(TextOf(field), "abc");
        EXPECT_EQ(events.ended, std::vector<std::string>{"abc"});
    }

    TEST_F(InPlace, TheShortcutBitFollowsTheOperatingSystemFamily)
    {
        struct Case
        {
            int32_t family, modifiers;
            bool selectsAll;
        };
        // Family 1 takes the command bit as its shortcut modifier; 2 and 3 take control.
        const Case cases[] = {{1, kCommand, true}, {1, kCtrl, false}, {2, kCtrl, true}, {2, kCommand, false}, {3, kCtrl, true}};
        for (const Case& c : cases)
        {
            HostState().osFamily = c.family;
            const mrt::Ref<Field> field = Editing("abc", 1, 1);
            // The event carries the character 'a' as well. As a shortcut it leaves "abc"
            // unchanged; with the wrong modifier it is typed at position 1 and gives "aabc", so
            // comparing the text tells the two apart.
            QueueKey('a', u'a', c.modifiers);
            Deliver(field);
            EXPECT_EQ(TextOf(field) == "abc", c.selectsAll) << c.family << " " << c.modifiers;
        }
    }

    TEST_F(InPlace, TheSelectAllCommandSelectsAll)
    {
        const mrt::Ref<Field> field = Editing("abc", 1, 1);
        QueueCommand("SelectAll");
        Deliver(field);
        // The command arrives by name without any key, and must leave the same ends as the
        // shortcut does: anchor at the end, focus at 0.
        EXPECT_EQ(field->get_selectionAnchorPosition(), 3);
        EXPECT_EQ(field->get_selectionFocusPosition(), 0);
    }

    TEST_F(InPlace, NothingIsTakenWhileNotFocused)
    {
        const mrt::Ref<Field> field = NewField();
        QueueKey(0, u'a');
        Deliver(field);
        EXPECT_EQ(TextOf(field), "");
        // The event must stay in the queue, since an unfocused field would otherwise swallow input
        // meant for others.
        EXPECT_EQ(GetInputEventQueue().GetEventCount(), 1);
    }
}
