#pragma once

// VezozEngine.TextEditor: the editing model of one text field: the content,
// a cursor and a selection index moved by characters, words, lines and
// paragraphs, edits, the clipboard, focus and the scroll offset that keeps
// the cursor in view. Every index is a UTF-16 index that never rests
// between the halves of a surrogate pair.

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/IMGUI/Event.h"
#include "managed/engine/IMGUI/GUIContent.h"
#include "managed/engine/IMGUI/GUIStyle.h"
#include "managed/engine/Math/Rect.h"
#include "managed/engine/Math/Vector.h"

namespace VezozEngine
{
    // The operations by code, as the key bindings and the text field run them.
    enum class TextEditOp : int32_t
    {
        MoveLeft = 0, MoveRight, MoveUp, MoveDown, MoveLineStart, MoveLineEnd, MoveTextStart, MoveTextEnd,
        MovePageUp, MovePageDown, MoveGraphicalLineStart, MoveGraphicalLineEnd, MoveWordLeft, MoveWordRight,
        MoveParagraphForward, MoveParagraphBackward, MoveToStartOfNextWord, MoveToEndOfPreviousWord,
        SelectLeft, SelectRight, SelectUp, SelectDown, SelectTextStart, SelectTextEnd, SelectPageUp, SelectPageDown,
        ExpandSelectGraphicalLineStart, ExpandSelectGraphicalLineEnd, SelectGraphicalLineStart, SelectGraphicalLineEnd,
        SelectWordLeft, SelectWordRight, SelectToEndOfPreviousWord, SelectToStartOfNextWord, SelectParagraphBackward,
        SelectParagraphForward, Delete, Backspace, DeleteWordBack, DeleteWordForward, DeleteLineBack, Cut, Copy, Paste,
        SelectAll, SelectNone,
    };

    class TextEditor : public mrt::Object
    {
        MRT_CLASS(TextEditor, mrt::Object)
    public:
        enum DblClickSnapping : int32_t
        {
            WORDS = 0,
            PARAGRAPHS = 1,
        };

        TextEditor();

        mrt::Ref<mrt::Object> keyboardOnScreen;
        int32_t controlID = 0;
        mrt::Ref<GUIStyle> style;
        bool multiline = false;
        bool hasHorizontalCursorPos = false;
        bool isPasswordField = false;
        bool m_HasFocus = false;
        Vector2 scrollOffset = Vector2(0.0f, 0.0f);
        mrt::Ref<GUIContent> m_Content;
        Rect m_Position = Rect::get_zero();
        int32_t m_CursorIndex = 0;
        int32_t m_SelectIndex = 0;
        bool m_RevealCursor = false;
        Vector2 graphicalCursorPos = Vector2(0.0f, 0.0f);
        Vector2 graphicalSelectCursorPos = Vector2(0.0f, 0.0f);
        bool m_MouseDragSelectsWholeWords = false;
        int32_t m_DblClickInitPos = 0;
        DblClickSnapping m_DblClickSnapping = WORDS;
        bool m_bJustSelected = false;
        int32_t m_iAltCursorPos = -1;
        mrt::Ref<mrt::String> oldText;
        int32_t oldPos = 0;
        int32_t oldSelectPos = 0;

        mrt::Ref<mrt::String> get_text() const;
        void set_text(mrt::Ref<mrt::String> value);
        Rect get_position() const { return m_Position; }
        void set_position(Rect value);
        virtual Rect get_localPosition() { return m_Position; }
        int32_t get_cursorIndex() const { return m_CursorIndex; }
        void set_cursorIndex(int32_t value);
        int32_t get_selectIndex() const { return m_SelectIndex; }
        void set_selectIndex(int32_t value);
        bool get_hasSelection() const { return m_CursorIndex != m_SelectIndex; }
        mrt::Ref<mrt::String> get_SelectedText() const;
        void set_isMultiline(bool value) { multiline = value; }
        void set_doubleClickSnapping(DblClickSnapping value) { m_DblClickSnapping = value; }
        void set_MouseDragSelectsWholeWords(bool value)
        {
            m_MouseDragSelectsWholeWords = value;
            m_DblClickInitPos = m_CursorIndex;
        }
        bool get_hasFocus() const { return m_HasFocus; }

        // Runs the operation bound to the key event; false when none is.
        bool HandleEditKey(const mrt::Ref<Event>& e);
        // The bindings for an operating-system family, keyed by key code and
        // modifiers; a later binding of a key replaces an earlier one.
        using KeyBindings = std::map<std::pair<int32_t, int32_t>, TextEditOp>;
        static KeyBindings MakeKeyBindings(int32_t operatingSystemFamily);

        // Runs one operation; answers whether the text changed.
        bool PerformOperation(TextEditOp operation);
        bool DeleteSelection();
        void ReplaceSelection(const mrt::Ref<mrt::String>& replace);
        void InsertCharacter(char16_t c);
        bool Cut();
        void Copy();
        bool Paste();
        void SelectAll();
        void SelectNone();
        void SaveUndoState();
        virtual void CheckFocusChange();
        void OnFocus();
        void OnLostFocus();

        void MoveCursorToPoint(Vector2 cursorPosition);
        void ExtendSelectionToPoint(Vector2 point);
        void SelectWordAtCursor();
        void SelectParagraphAtCursor();
        void UpdateScrollOffset();
        void UpdateScrollForEvent();
        // Draws the text with the cursor, the selection and the input
        // method's composition string.
        void DrawWithCursor(const mrt::Ref<mrt::String>& newText);

        // The index rules and searches, public for the field and the tests.
        int32_t NextCodePointIndex(int32_t index) const;
        int32_t PreviousCodePointIndex(int32_t index) const;
        bool IsValidCodePointIndex(int32_t index) const;
        int32_t EnsureValidCodePointIndex(int32_t index) const;
        int32_t ClassifyChar(int32_t index) const;
        int32_t FindStartOfNextWord(int32_t p) const;
        int32_t FindEndOfPreviousWord(int32_t p) const;
        int32_t FindNextSeperator(int32_t startPos) const;
        int32_t FindPrevSeperator(int32_t startPos) const;
        int32_t FindEndOfClassification(int32_t p, int32_t direction) const;
        int32_t IndexOfEndOfLine(int32_t startIndex) const;

        // Notifications after the indices changed; nothing here.
        virtual void OnCursorIndexChange() {}
        virtual void OnSelectIndexChange() {}

        static void Bind(mrt::ClassBuilder<TextEditor>& c);

    private:
        std::u16string_view Text() const;
        void SetTextUnchecked(std::u16string text);
        void ClearCursorPos()
        {
            hasHorizontalCursorPos = false;
            m_iAltCursorPos = -1;
        }
        void Collapse(int32_t index)
        {
            set_cursorIndex(index);
            set_selectIndex(index);
        }
        int32_t GetGraphicalLineStart(int32_t p);
        int32_t GetGraphicalLineEnd(int32_t p);
        int32_t IndexAbove(int32_t index);
        int32_t IndexBelow(int32_t index);
        Vector2 PixelPosition(int32_t index);
        int32_t IndexAtPixel(Vector2 point);
        int32_t LineStartBefore(int32_t index) const;
        bool RemoveRange(int32_t from, int32_t to);
    };
}
