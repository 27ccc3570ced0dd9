#pragma once

// The editing core of both input fields (this package's and the rich-text
// package's): the key table of in-place editing, the characters typing and
// pasting pass on, the word moves, and the reads and removals of a selected
// range. Each field keeps its own indices and answers the key table with its
// own operations, named once in a table of member pointers; the table is
// walked per key press, not per character of a layout.

#include <cstdint>
#include <string_view>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/IMGUI/Event.h"

namespace VezozEngine::UI::TextEditCore
{
    // The key codes the table reads.
    enum EditKeyCode : int32_t
    {
        kKeyBackspace = 8,
        kKeyReturn = 13,
        kKeyEscape = 27,
        kKeyA = 97,
        kKeyC = 99,
        kKeyV = 118,
        kKeyX = 120,
        kKeyDelete = 127,
        kKeyKeypadEnter = 271,
        kKeyUpArrow = 273,
        kKeyDownArrow = 274,
        kKeyRightArrow = 275,
        kKeyLeftArrow = 276,
        kKeyHome = 278,
        kKeyEnd = 279,
        kKeyPageUp = 280,
        kKeyPageDown = 281,
    };

    // What the key table reads of the field besides its operations.
    struct KeyRules
    {
        // The modifier of the shortcuts: Command or Control.
        int32_t commandModifier = 0;
        bool multiLine = false;
        // Return and keypad Enter end the editing (else they type).
        bool enterEnds = true;
        // A masked text copies as empty.
        bool masked = false;
        // A one-line field types end-of-text as a line feed (else drops it).
        bool oneLineTypesEndOfText = false;
    };

    // A field's answers to the key table. Home and End go to the line's ends
    // when those are given, else to the text's; without page moves the page
    // keys type like any other key.
    template <class Field>
    struct KeyOperations
    {
        void (Field::*deleteBackward)() = nullptr;
        void (Field::*deleteForward)() = nullptr;
        void (Field::*selectAll)() = nullptr;
        mrt::Ref<mrt::String> (Field::*selected)() = nullptr;
        void (Field::*paste)(const mrt::Ref<mrt::String>&) = nullptr;
        void (Field::*removeSelection)() = nullptr;
        void (Field::*valueChanged)() = nullptr;
        void (Field::*refresh)() = nullptr;
        void (Field::*up)(bool shift, bool toFirst) = nullptr;
        void (Field::*down)(bool shift, bool toLast) = nullptr;
        void (Field::*right)(bool shift, bool ctrl) = nullptr;
        void (Field::*left)(bool shift, bool ctrl) = nullptr;
        void (Field::*textStart)(bool shift) = nullptr;
        void (Field::*textEnd)(bool shift) = nullptr;
        void (Field::*lineStart)(bool shift, bool ctrl) = nullptr;
        void (Field::*lineEnd)(bool shift, bool ctrl) = nullptr;
        void (Field::*pageUp)(bool shift, bool toFirst) = nullptr;
        void (Field::*pageDown)(bool shift, bool toLast) = nullptr;
        // The typed character after the line rules (0 when the event has none).
        void (Field::*type)(char16_t c) = nullptr;
        bool Field::*cancelled = nullptr;
    };

    mrt::Ref<mrt::String> Clipboard();
    void SetClipboard(const mrt::Ref<mrt::String>& value);
    // Key events edit the text where no on-screen keyboard owns it.
    bool EditsInPlace();
    // The command that selects the whole text, validated or executed.
    bool IsSelectAllCommand(const mrt::Ref<Event>& e);
    // A pasted character that the field is offered (the rest are dropped).
    inline bool IsPastedCharacter(char16_t c) { return c >= u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
    // The line rules of a typed character: false when it is dropped, else
    // the character to type (carriage return and end-of-text become a line feed).
    bool MapTypedLineCharacter(char16_t& c, const KeyRules& rules);

    // Where the word moves from a focus index stop.
    int32_t NextWordStart(std::u16string_view text, int32_t focus, std::u16string_view separators);
    int32_t PreviousWordStart(std::u16string_view text, int32_t focus, std::u16string_view separators);
    // The text between two indices (either order), clamped to the text.
    mrt::Ref<mrt::String> RangeText(const mrt::Ref<mrt::String>& text, int32_t a, int32_t b);
    mrt::Ref<mrt::String> RemoveRange(const mrt::Ref<mrt::String>& text, int32_t a, int32_t b);
    // The character typed at an index (clamped to the text); false, and the
    // text unchanged, when the text already holds the limit (0: none).
    bool InsertCharacter(mrt::Ref<mrt::String>& text, int32_t index, char16_t c, int32_t limit);

    // One key-down event of in-place editing; true when it ends the editing.
    template <class Field>
    bool HandleKey(Field& f, const KeyOperations<Field>& op, const KeyRules& rules, const mrt::Ref<Event>& e)
    {
        const int32_t modifiers = e->get_modifiers();
        const bool shift = (modifiers & EventModifiers::Shift) != 0;
        const bool ctrl = (modifiers & rules.commandModifier) != 0;
        const bool ctrlOnly = ctrl && !shift && (modifiers & EventModifiers::Alt) == 0;
        const auto copied = [&] { return rules.masked ? mrt::String::Empty() : (f.*op.selected)(); };

        const int32_t key = e->get_keyCode();
        switch (key)
        {
        case kKeyBackspace:
            (f.*op.deleteBackward)();
            return false;
        case kKeyDelete:
            (f.*op.deleteForward)();
            return false;
        case kKeyReturn:
        case kKeyKeypadEnter:
            if (rules.enterEnds)
                return true;
            break;
        case kKeyEscape:
            f.*op.cancelled = true;
            return true;
        case kKeyA:
            if (!ctrlOnly)
                break;
            (f.*op.selectAll)();
            return false;
        case kKeyC:
            if (!ctrlOnly)
                break;
            SetClipboard(copied());
            return false;
        case kKeyV:
            if (!ctrlOnly)
                break;
            (f.*op.paste)(Clipboard());
            return false;
        case kKeyX:
            if (!ctrlOnly)
                break;
            SetClipboard(copied());
            (f.*op.removeSelection)();
            (f.*op.valueChanged)();
            (f.*op.refresh)();
            return false;
        case kKeyUpArrow:
        case kKeyDownArrow:
            (f.*(key == kKeyUpArrow ? op.up : op.down))(shift, true);
            return false;
        case kKeyRightArrow:
        case kKeyLeftArrow:
            (f.*(key == kKeyRightArrow ? op.right : op.left))(shift, ctrl);
            return false;
        case kKeyHome:
            op.lineStart ? (f.*op.lineStart)(shift, ctrl) : (f.*op.textStart)(shift);
            return false;
        case kKeyEnd:
            op.lineEnd ? (f.*op.lineEnd)(shift, ctrl) : (f.*op.textEnd)(shift);
            return false;
        case kKeyPageUp:
        case kKeyPageDown: {
            const auto page = key == kKeyPageUp ? op.pageUp : op.pageDown;
            if (!page)
                break;
            (f.*page)(shift, true);
            return false;
        }
        default:
            break;
        }

        char16_t c = e->get_character();
        if (MapTypedLineCharacter(c, rules))
            (f.*op.type)(c);
        return false;
    }
}
