/*
 * Holds the editing state of a text field: the text, a cursor index and a select index whose span
 * is the selection, and a scroll offset. A key event is looked up in a table of bindings, and the
 * operation found there moves the indices or rewrites the text. Indices count UTF-16 units and are
 * kept off the second half of a surrogate pair, so new positions go through
 * EnsureValidCodePointIndex or the code point steppers. Edits build a new string and then put the
 * indices right. Scrolling follows the cursor when a flag asks for it, and drawing swaps text and
 * style offsets in for one call and puts them back.
 */
#include "managed/engine/IMGUI/TextEditor.h"

#include <algorithm>

#include "managed/engine/Debug.h"
#include "managed/engine/Device/SystemInfo.h"
#include "managed/engine/Input/Input.h"
#include "managed/engine/IMGUI/Event.h"
#include "managed/engine/IMGUI/GUIUtility.h"

namespace VezozEngine
{
    namespace
    {
        // A low surrogate is the second half of a UTF-16 pair, so an index pointing at one lies
        // inside a character.
        bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
        bool IsWhiteSpace(char16_t c)
        {
            // The range 0x09 to 0x0D takes in tab, line feed and carriage return, so line breaks
            // class as white space in the word searches.
            return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
                   c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
        }
        // Letters and digits; outside ASCII every character that is neither
        // white space, a general punctuation mark nor a surrogate counts.
        bool IsLetterOrDigit(char16_t c)
        {
            // An underscore is not a letter here, so "foo_bar" is three runs to the word searches.
            if (c < 0x80)
                return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
            // Surrogates are refused, so a character stored as a pair classes with punctuation and
            // not with words.
            if (c < 0xC0 || (c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xD800 && c <= 0xDFFF))
                return false;
            return !IsWhiteSpace(c);
        }
        // The last line feed at or before the index, -1 when none.
        int32_t LastLineFeedAtOrBefore(std::u16string_view text, int32_t index)
        {
            // Without this guard a negative index would turn into a huge size_t and the search
            // would start at the end of the text.
            if (index < 0)
                return -1;
            const size_t found = text.rfind(u'\n', (size_t)index);
            return found == std::u16string_view::npos ? -1 : (int32_t)found;
        }
    }

    TextEditor::TextEditor() : style(GUIStyle::get_none()), m_Content(mrt::New<GUIContent>()) {}

    // The view borrows from the string that m_Content holds, so take a new one after each change
    // of text. A null text gives an empty view.
    std::u16string_view TextEditor::Text() const
    {
        mrt::Ref<mrt::String> text = m_Content->get_text();
        return text ? text->View() : std::u16string_view();
    }

    // A null text comes back as the empty string, so callers need no null check.
    mrt::Ref<mrt::String> TextEditor::get_text() const
    {
        mrt::Ref<mrt::String> text = m_Content->get_text();
        return text ? text : mrt::String::Empty();
    }

    void TextEditor::set_text(mrt::Ref<mrt::String> value)
    {
        m_Content->set_text(value ? value : mrt::String::Empty());
        // A shorter text can leave the old indices past its end, or inside a pair. They are
        // written directly, so the change handlers and the reveal flag in the setters are not
        // touched.
        m_CursorIndex = EnsureValidCodePointIndex(m_CursorIndex);
        m_SelectIndex = EnsureValidCodePointIndex(m_SelectIndex);
    }

    // Leaves both indices as they are, so whoever calls this must bring them back into range.
    void TextEditor::SetTextUnchecked(std::u16string text) { m_Content->set_text(mrt::Str(std::u16string_view(text))); }

    void TextEditor::set_position(Rect value)
    {
        // An unchanged rectangle skips the measuring that UpdateScrollOffset does.
        if (m_Position == value)
            return;
        m_Position = value;
        UpdateScrollOffset();
    }

    void TextEditor::set_cursorIndex(int32_t value)
    {
        const int32_t old = m_CursorIndex;
        m_CursorIndex = EnsureValidCodePointIndex(value);
        // The comparison uses the corrected value. With three characters and the cursor at 3,
        // setting 10 gives 3 again, so nothing is revealed or reported.
        if (m_CursorIndex != old)
        {
            m_RevealCursor = true;
            OnCursorIndexChange();
        }
    }

    // Unlike the cursor setter this does not ask for a reveal, because scrolling follows the
    // cursor and not the other end of the selection.
    void TextEditor::set_selectIndex(int32_t value)
    {
        const int32_t old = m_SelectIndex;
        m_SelectIndex = EnsureValidCodePointIndex(value);
        if (m_SelectIndex != old)
            OnSelectIndexChange();
    }

    mrt::Ref<mrt::String> TextEditor::get_SelectedText() const
    {
        // Either index may be the lower one. Both must lie within the text, since substr throws
        // when its start is past the end.
        const int32_t from = std::min(m_CursorIndex, m_SelectIndex);
        const int32_t to = std::max(m_CursorIndex, m_SelectIndex);
        return mrt::Str(Text().substr((size_t)from, (size_t)(to - from)));
    }

    // Indices ------------------------------------------------------------------

    int32_t TextEditor::NextCodePointIndex(int32_t index) const
    {
        std::u16string_view text = Text();
        const int32_t len = (int32_t)text.size();
        if (index < len)
            ++index;
        // Skips the second half of a pair. With a letter at 0 and a pair at 1 and 2, index 1 steps
        // to 2 and then on to 3.
        while (index < len && IsLowSurrogate(text[(size_t)index]))
            ++index;
        return index;
    }

    int32_t TextEditor::PreviousCodePointIndex(int32_t index) const
    {
        std::u16string_view text = Text();
        if (index > 0)
            --index;
        // The mirror of the forward step: from 3, with a pair at 1 and 2, it lands on 2 and goes
        // on to 1. The start of the text stops it even if a lone low surrogate is there.
        while (index > 0 && IsLowSurrogate(text[(size_t)index]))
            --index;
        return index;
    }

    bool TextEditor::IsValidCodePointIndex(int32_t index) const
    {
        std::u16string_view text = Text();
        const int32_t len = (int32_t)text.size();
        if (index < 0 || index > len)
            return false;
        // Both ends are valid whatever the text holds, and returning here keeps the read below
        // from going one past the last character.
        if (index == 0 || index == len)
            return true;
        return !IsLowSurrogate(text[(size_t)index]);
    }

    int32_t TextEditor::EnsureValidCodePointIndex(int32_t index) const
    {
        index = std::clamp(index, 0, (int32_t)Text().size());
        // A position inside a pair moves forward, not back: for a text that is one pair, index 1
        // becomes 2.
        return IsValidCodePointIndex(index) ? index : NextCodePointIndex(index);
    }

    // Gives 0 for word characters, 3 for white space and 1 for the rest, including positions
    // outside the text. The word searches compare these codes to find where a run ends.
    int32_t TextEditor::ClassifyChar(int32_t index) const
    {
        std::u16string_view text = Text();
        if (index < 0 || index >= (int32_t)text.size())
            return 1;
        const char16_t c = text[(size_t)index];
        if (IsWhiteSpace(c))
            return 3;
        // The apostrophe counts as a word character, which keeps "don't" in one piece.
        return IsLetterOrDigit(c) || c == u'\'' ? 0 : 1;
    }

    // Skips the run at p and then the blanks behind it. In "foo  bar" index 0 goes to 3 at the end
    // of the run and then to 5.
    int32_t TextEditor::FindStartOfNextWord(int32_t p) const
    {
        std::u16string_view text = Text();
        const int32_t len = (int32_t)text.size();
        if (p >= len)
            return len;
        const int32_t c = ClassifyChar(p);
        if (c == 3)
        {
            // A tab or line feed is a stop of its own, so one step crosses just that character.
            if (text[(size_t)p] == u'\t' || text[(size_t)p] == u'\n')
                return NextCodePointIndex(p);
        }
        else
        {
            do
                p = NextCodePointIndex(p);
            while (p < len && ClassifyChar(p) == c);
        }
        // Must come before the read of text[p] below, which would be past the end.
        if (p == len)
            return len;
        // A space has to start the skip, but any white space continues it. From 0, "a \nb" gives
        // 3, while "a\nb" stops at the line feed at 1.
        if (text[(size_t)p] == u' ')
            while (p < len && ClassifyChar(p) == 3)
                p = NextCodePointIndex(p);
        return p;
    }

    // Returns the start of the run before p, passing over spaces first. In "foo bar  " index 9
    // goes back over the spaces to 6 and then to 4.
    int32_t TextEditor::FindEndOfPreviousWord(int32_t p) const
    {
        std::u16string_view text = Text();
        if (p <= 0)
            return 0;
        p = PreviousCodePointIndex(p);
        while (p > 0 && text[(size_t)p] == u' ')
            p = PreviousCodePointIndex(p);
        const int32_t c = ClassifyChar(p);
        // White space left after the space skip is a tab, a line break or the like, or the start
        // of the text. It is returned as a stop of its own, so deleting a word back from a line
        // start removes just the line feed.
        if (c == 3)
            return p;
        while (p > 0 && ClassifyChar(PreviousCodePointIndex(p)) == c)
            p = PreviousCodePointIndex(p);
        return p;
    }

    // Stops at the end of the next word, where FindStartOfNextWord stops at a start. Punctuation
    // and blanks are passed over together: in "foo  bar" index 3 gives 8.
    int32_t TextEditor::FindNextSeperator(int32_t startPos) const
    {
        const int32_t len = (int32_t)Text().size();
        while (startPos < len && ClassifyChar(startPos) != 0)
            startPos = NextCodePointIndex(startPos);
        while (startPos < len && ClassifyChar(startPos) == 0)
            startPos = NextCodePointIndex(startPos);
        return std::min(startPos, len);
    }

    // Finds the start of the word before startPos, passing over blanks and punctuation on the way.
    // In "foo bar" index 7 walks back to the space at 3 and returns 4.
    int32_t TextEditor::FindPrevSeperator(int32_t startPos) const
    {
        if (startPos <= 0)
            return 0;
        int32_t p = PreviousCodePointIndex(startPos);
        while (ClassifyChar(p) != 0)
        {
            if (p == 0)
                return 0;
            p = PreviousCodePointIndex(p);
        }
        while (p > 0 && ClassifyChar(p) == 0)
            p = PreviousCodePointIndex(p);
        // The loop ends either on the separator before the word, where the word starts one step
        // later, or at index 0 inside the word, which is then the start itself.
        return ClassifyChar(p) != 0 ? NextCodePointIndex(p) : p;
    }

    // Finds one edge of the run that contains p: its end for a positive direction, otherwise its
    // start. In "foo bar" index 5 gives 7 or 4.
    int32_t TextEditor::FindEndOfClassification(int32_t p, int32_t direction) const
    {
        const int32_t len = (int32_t)Text().size();
        if (len == 0)
            return 0;
        // There is no character at the end of the text, so the last one stands in and a double
        // click behind the final word still selects it.
        if (p >= len)
            p = PreviousCodePointIndex(len);
        const int32_t c = ClassifyChar(p);
        if (direction > 0)
        {
            do
            {
                p = NextCodePointIndex(p);
                if (p >= len)
                    return len;
            } while (ClassifyChar(p) == c);
            return p;
        }
        do
        {
            p = PreviousCodePointIndex(p);
            // Index 0 needs its own answer, as stepping back from it stays at 0 and would never
            // leave the loop. The run either reaches the start or begins one character later.
            if (p == 0)
                return ClassifyChar(0) == c ? 0 : NextCodePointIndex(0);
        } while (ClassifyChar(p) == c);
        return NextCodePointIndex(p);
    }

    // Returns the index of the line feed itself, or the text length on the last line. In "ab\ncd"
    // index 0 and index 2 both give 2, and index 3 gives 5.
    int32_t TextEditor::IndexOfEndOfLine(int32_t startIndex) const
    {
        std::u16string_view text = Text();
        if (startIndex >= (int32_t)text.size())
            return (int32_t)text.size();
        const size_t found = text.find(u'\n', (size_t)std::max(startIndex, 0));
        return found == std::u16string_view::npos ? (int32_t)text.size() : (int32_t)found;
    }

    // Searching from index - 1 leaves out a line feed at the index, since that one ends the
    // current line. In "ab\ncd" index 2 gives 0 and index 3 gives 3.
    int32_t TextEditor::LineStartBefore(int32_t index) const { return LastLineFeedAtOrBefore(Text(), index - 1) + 1; }

    // Graphical positions ------------------------------------------------------

    Vector2 TextEditor::PixelPosition(int32_t index) { return style->GetCursorPixelPosition(get_localPosition(), m_Content, index); }
    // The reverse of PixelPosition, using the same rectangle, so a point from one can be fed to
    // the other. Points are in unscrolled content space, so callers with a pointer position add
    // scrollOffset first.
    int32_t TextEditor::IndexAtPixel(Vector2 point) { return style->GetCursorStringIndex(get_localPosition(), m_Content, point); }

    // Works on rows as drawn, by asking which character lies at the left edge at the same height.
    // LineStartBefore goes by line feeds instead.
    int32_t TextEditor::GetGraphicalLineStart(int32_t p)
    {
        const Vector2 point = PixelPosition(p);
        return IndexAtPixel(Vector2(0.0f, point.y));
    }

    int32_t TextEditor::GetGraphicalLineEnd(int32_t p)
    {
        const Vector2 point = PixelPosition(p);
        // The large step to the right puts the point beyond the row's text, so the style answers
        // with the last position of that row.
        return IndexAtPixel(Vector2(point.x + 5000.0f, point.y));
    }

    int32_t TextEditor::IndexAbove(int32_t index)
    {
        graphicalCursorPos = PixelPosition(index);
        // One pixel above the top of the cursor's row falls in the row before it, at the same x.
        return IndexAtPixel(Vector2(graphicalCursorPos.x, graphicalCursorPos.y - 1.0f));
    }

    int32_t TextEditor::IndexBelow(int32_t index)
    {
        graphicalCursorPos = PixelPosition(index);
        // With a line height of 15 and the cursor at y 30, the point is at 50, five pixels into
        // the next row.
        return IndexAtPixel(Vector2(graphicalCursorPos.x, graphicalCursorPos.y + style->get_lineHeight() + 5.0f));
    }

    // Edits --------------------------------------------------------------------

    bool TextEditor::RemoveRange(int32_t from, int32_t to)
    {
        // An empty or reversed range is reported as no change. The indices are not adjusted here,
        // so a caller that removes text before the cursor has to collapse it afterwards.
        if (to <= from)
            return false;
        std::u16string text(Text());
        text.erase((size_t)from, (size_t)(to - from));
        SetTextUnchecked(std::move(text));
        return true;
    }

    // Both indices end on the lower one, as the higher one pointed behind the removed text. With
    // the cursor at 2 and select at 5, units 2 to 4 go and both become 2.
    bool TextEditor::DeleteSelection()
    {
        if (m_CursorIndex == m_SelectIndex)
            return false;
        if (m_CursorIndex < m_SelectIndex)
        {
            RemoveRange(m_CursorIndex, m_SelectIndex);
            m_SelectIndex = m_CursorIndex;
        }
        else
        {
            RemoveRange(m_SelectIndex, m_CursorIndex);
            m_CursorIndex = m_SelectIndex;
        }
        ClearCursorPos();
        return true;
    }

    void TextEditor::ReplaceSelection(const mrt::Ref<mrt::String>& replace)
    {
        // With no selection this does nothing and the call is a plain insert. It must run before
        // the text is copied below, and it leaves the cursor at the lower end, where the insert
        // goes.
        DeleteSelection();
        // A null replacement inserts nothing, but the selection is still removed.
        std::u16string_view inserted = replace ? replace->View() : std::u16string_view();
        std::u16string text(Text());
        text.insert((size_t)m_CursorIndex, inserted);
        SetTextUnchecked(std::move(text));
        // Collapsing goes through the index rule: the inserted text can end
        // where a low surrogate follows (a lone one, or one the insert pairs).
        m_CursorIndex = EnsureValidCodePointIndex(m_CursorIndex + (int32_t)inserted.size());
        m_SelectIndex = m_CursorIndex;
        ClearCursorPos();
    }

    // Takes a single UTF-16 unit, so a character made of a pair needs two calls, first half first.
    void TextEditor::InsertCharacter(char16_t c) { ReplaceSelection(mrt::Str(std::u16string_view(&c, 1))); }

    bool TextEditor::Cut()
    {
        // A password field refuses outright. Copy alone would refuse too, but the selection would
        // then be deleted without reaching the clipboard.
        if (isPasswordField)
            return false;
        Copy();
        return DeleteSelection();
    }

    void TextEditor::Copy()
    {
        // An empty selection leaves the clipboard as it was instead of clearing it.
        if (m_SelectIndex == m_CursorIndex || isPasswordField)
            return;
        GUIUtility::set_systemCopyBuffer(get_SelectedText());
    }

    bool TextEditor::Paste()
    {
        mrt::Ref<mrt::String> pasted = GUIUtility::get_systemCopyBuffer();
        // An empty clipboard returns before ReplaceSelection, so the current selection survives.
        if (!pasted || pasted->Length() == 0)
            return false;
        if (!multiline)
        {
            // A Windows line break gives one space, not two.
            std::u16string text(pasted->Replace(u"\r\n", u"\n")->View());
            // Runs after the pairs were folded, so what is left is single breaks: "a\r\nb\rc"
            // becomes "a b c".
            std::replace(text.begin(), text.end(), u'\n', u' ');
            std::replace(text.begin(), text.end(), u'\r', u' ');
            pasted = mrt::Str(std::u16string_view(text));
        }
        ReplaceSelection(pasted);
        return true;
    }

    void TextEditor::SelectAll()
    {
        // The cursor goes to the front and the select index to the end, so a reveal shows the
        // start of the text.
        set_cursorIndex(0);
        set_selectIndex((int32_t)Text().size());
        ClearCursorPos();
    }

    void TextEditor::SelectNone()
    {
        set_selectIndex(m_CursorIndex);
        ClearCursorPos();
    }

    // Call this before an edit, since it records the text and both indices as they are now. Edits
    // here set a new string instead of changing the old one, so the saved text stays as it was.
    void TextEditor::SaveUndoState()
    {
        oldText = get_text();
        oldPos = m_CursorIndex;
        oldSelectPos = m_SelectIndex;
    }

    // Focus and pointer --------------------------------------------------------

    void TextEditor::CheckFocusChange()
    {
        // Keyboard control is compared with the remembered flag, so the handlers run on a change
        // of focus and not on each call.
        const int32_t keyboard = GUIUtility::get_keyboardControl();
        if (m_HasFocus && controlID != keyboard)
            OnLostFocus();
        else if (!m_HasFocus && controlID == keyboard)
            OnFocus();
    }

    void TextEditor::OnFocus()
    {
        // A multiline field starts at the top with nothing selected, while a single line field
        // selects everything so that typing replaces it.
        if (multiline)
            Collapse(0);
        else
            SelectAll();
        m_HasFocus = true;
    }

    void TextEditor::OnLostFocus()
    {
        m_HasFocus = false;
        // The field shows its beginning again once it is left. The indices are kept.
        scrollOffset = Vector2(0.0f, 0.0f);
    }

    void TextEditor::MoveCursorToPoint(Vector2 cursorPosition)
    {
        // Adding the scroll offset turns a point in the visible field into one in the whole
        // content.
        set_selectIndex(IndexAtPixel(Vector2(cursorPosition.x + scrollOffset.x, cursorPosition.y + scrollOffset.y)));
        mrt::Ref<Event> current = Event::get_current();
        // With shift held the cursor stays and the select index alone goes to the point, which
        // makes a selection between them. No current event counts as shift not held.
        if (!current || !current->get_shift())
            set_cursorIndex(m_SelectIndex);
        // Comes last on purpose or not, the order matters: when this click brings the focus,
        // OnFocus replaces the position just set, so a single line field ends up fully selected.
        CheckFocusChange();
    }

    void TextEditor::ExtendSelectionToPoint(Vector2 point)
    {
        int32_t p = IndexAtPixel(Vector2(point.x + scrollOffset.x, point.y + scrollOffset.y));
        if (!m_MouseDragSelectsWholeWords)
        {
            set_cursorIndex(p);
            return;
        }
        p = EnsureValidCodePointIndex(p);
        // The position kept from the double click may no longer fit the text, so it is corrected
        // before the searches use it.
        const int32_t start = EnsureValidCodePointIndex(m_DblClickInitPos);
        const int32_t len = (int32_t)Text().size();
        if (m_DblClickSnapping == WORDS)
        {
            // Both ends snap outward to whole runs. In "foo bar baz" with the start at 5, dragging
            // to 9 selects 4 to 11, and dragging to 1 puts the cursor at 0 and select at 7.
            set_cursorIndex(FindEndOfClassification(p, p >= start ? 1 : -1));
            set_selectIndex(FindEndOfClassification(start, p >= start ? -1 : 1));
        }
        else if (p >= start)
        {
            // Dragging forward by lines takes whole lines: in "ab\ncd\nef" a start at 4 and a drag
            // to 7 select 3 to 8.
            set_cursorIndex(p < len ? IndexOfEndOfLine(p) : len);
            set_selectIndex(LastLineFeedAtOrBefore(Text(), start) + 1);
        }
        else
        {
            set_cursorIndex(p < 1 ? 0 : LastLineFeedAtOrBefore(Text(), p) + 1);
            set_selectIndex(LastLineFeedAtOrBefore(Text(), start));
        }
    }

    void TextEditor::SelectWordAtCursor()
    {
        // The first setter moves the cursor, so the old position is kept for the second search. In
        // "foo bar" with both indices at 5 the cursor goes to 7 and select to 4.
        const int32_t old = m_CursorIndex;
        const bool backward = m_CursorIndex < m_SelectIndex;
        set_cursorIndex(FindEndOfClassification(m_CursorIndex, backward ? -1 : 1));
        set_selectIndex(FindEndOfClassification(old, backward ? 1 : -1));
        ClearCursorPos();
        // Lets the next SelectLeft or SelectRight choose which end of the word it moves.
        m_bJustSelected = true;
    }

    void TextEditor::SelectParagraphAtCursor()
    {
        ClearCursorPos();
        // One past the line feed, so the selection includes it. On the last line this is one past
        // the text and the setter clamps it.
        if (m_CursorIndex < (int32_t)Text().size())
            set_cursorIndex(IndexOfEndOfLine(m_CursorIndex) + 1);
        // Looks from one before the index, so a line feed right at it is not taken for the start
        // of the line.
        if (m_SelectIndex != 0)
            set_selectIndex(LastLineFeedAtOrBefore(Text(), m_SelectIndex - 1) + 1);
    }

    // Scrolling ----------------------------------------------------------------

    void TextEditor::UpdateScrollOffset()
    {
        mrt::Ref<RectOffset> padding = style->get_padding();
        const float lineHeight = style->get_lineHeight();
        const float innerWidth = m_Position.get_width() - (float)padding->get_horizontal();
        const float innerHeight = m_Position.get_height() - (float)padding->get_vertical();
        const float contentWidth = style->CalcSize(m_Content).x;
        const float contentHeight = style->CalcHeight(m_Content, m_Position.get_width());
        // The rectangle starts at the origin, so the cursor position is relative to the field's
        // corner and compares directly with the offsets and paddings below.
        const Vector2 g =
            style->GetCursorPixelPosition(Rect(0.0f, 0.0f, m_Position.get_width(), m_Position.get_height()), m_Content, m_CursorIndex);
        graphicalCursorPos = g;
        const float left = (float)padding->get_left();
        const float top = (float)padding->get_top();
        const float bottom = (float)padding->get_bottom();
        if (contentWidth < m_Position.get_width())
            scrollOffset.x = 0.0f;
        else if (m_RevealCursor)
        {
            // Scrolls just far enough: with an inner width of 100, offset 0 and the cursor at 150,
            // the offset becomes 50. Without a reveal request the offset is left alone, so a view
            // scrolled elsewhere does not jump back to the cursor.
            if (g.x + 1.0f > scrollOffset.x + innerWidth)
                scrollOffset.x = g.x - innerWidth;
            if (g.x < scrollOffset.x + left)
                scrollOffset.x = g.x - left;
        }
        if (contentHeight < innerHeight)
            scrollOffset.y = 0.0f;
        else if (m_RevealCursor)
        {
            // The whole row must fit, hence the line height. With inner height 100, top 2, line
            // height 15 and the cursor at 120, the offset becomes 33.
            if (g.y + lineHeight > scrollOffset.y + innerHeight + top)
                scrollOffset.y = g.y - innerHeight - top + lineHeight;
            if (g.y < scrollOffset.y + top)
                scrollOffset.y = g.y - top;
        }
        // Pulls the view back when the text got shorter, so no empty space is left under the last
        // row. With content 150, inner height 100 and padding 2 and 2, the offset is at most 46.
        if (scrollOffset.y > 0.0f && contentHeight - scrollOffset.y < innerHeight + top + bottom)
            scrollOffset.y = contentHeight - innerHeight - top - bottom;
        // Content taller than the inner height but not than inner height plus padding makes the
        // step above go below zero: 102 with the same numbers gives -2.
        scrollOffset.y = std::max(scrollOffset.y, 0.0f);
        // One request covers one update; the next cursor change or operation sets it again.
        m_RevealCursor = false;
    }

    void TextEditor::UpdateScrollForEvent()
    {
        mrt::Ref<Event> current = Event::get_current();
        const EventType type = current ? current->get_type() : EventType::Repaint;
        // The offset stays put during layout and repaint. A missing event is treated as a repaint,
        // so it changes nothing either.
        if (type != EventType::Repaint && type != EventType::Layout)
            UpdateScrollOffset();
    }

    void TextEditor::DrawWithCursor(const mrt::Ref<mrt::String>& newText)
    {
        // Kept so that the real text can be put back at the end. Everything between works on a
        // temporary text, and an early return added there would leave it in place.
        mrt::Ref<mrt::String> kept = m_Content->get_text();
        std::u16string_view text = newText ? newText->View() : std::u16string_view();
        // The text to draw may be shorter than the edited one, so the index is limited to its
        // length.
        int32_t cursor = std::min(m_CursorIndex, (int32_t)text.size());
        mrt::Ref<mrt::String> composition = Input::get_compositionString();
        const int32_t compositionLength = composition ? composition->Length() : 0;
        if (compositionLength > 0)
        {
            // Shows the unfinished input as if it were typed. With nothing selected and the cursor
            // at 2, "abcd" and a composition "xy" show "abxycd" with the cursor at 4.
            std::u16string shown(text.substr(0, (size_t)cursor));
            shown += composition->View();
            shown += text.substr((size_t)std::min(m_SelectIndex, (int32_t)text.size()));
            m_Content->set_text(mrt::Str(std::u16string_view(shown)));
            cursor += compositionLength;
        }
        else
            m_Content->set_text(newText ? newText : mrt::String::Empty());
        // Measured after the swap, so the position matches the text that is about to be drawn.
        const Vector2 g = style->GetCursorPixelPosition(Rect(0.0f, 0.0f, m_Position.get_width(), m_Position.get_height()), m_Content, cursor);
        const Vector2 contentOffset = style->get_contentOffset();
        // The scroll is applied by shifting the style's content offset, which is why the old value
        // is saved first.
        style->set_contentOffset(Vector2(contentOffset.x - scrollOffset.x, contentOffset.y - scrollOffset.y));
        style->set_Internal_clipOffset(scrollOffset);
        // Places the composition position one line below the cursor, moved by the field's corner
        // and less the scroll.
        Input::set_compositionCursorPos(Vector2(g.x + m_Position.get_x() - scrollOffset.x,
                                                g.y + m_Position.get_y() + style->get_lineHeight() - scrollOffset.y));
        if (compositionLength > 0)
            style->DrawWithTextSelection(m_Position, m_Content, controlID, cursor, cursor + compositionLength, true);
        else
            style->DrawWithTextSelection(m_Position, m_Content, controlID, cursor, m_SelectIndex);
        // Without this reset the next use of the style would be drawn shifted by this field's
        // scroll.
        style->set_contentOffset(contentOffset);
        style->set_Internal_clipOffset(Vector2(0.0f, 0.0f));
        m_Content->set_text(kept);
    }

    // Key bindings -------------------------------------------------------------

    namespace
    {
        // The key is in the notation that Event::ParseKeyboardEvent reads, modifiers included, and
        // is turned into a code and modifier pair when the map is built.
        struct Binding
        {
            const char16_t* key;
            TextEditOp op;
        };
        using Op = TextEditOp;
        // Goes into every map first, whichever family table follows. Backspace is listed with and
        // without its mark because modifiers are part of the lookup key.
        constexpr Binding kCommon[] = {
            {u"left", Op::MoveLeft}, {u"right", Op::MoveRight}, {u"up", Op::MoveUp}, {u"down", Op::MoveDown},
            {u"#left", Op::SelectLeft}, {u"#right", Op::SelectRight}, {u"#up", Op::SelectUp}, {u"#down", Op::SelectDown},
            {u"delete", Op::Delete}, {u"backspace", Op::Backspace}, {u"#backspace", Op::Backspace},
        };
        // Family 1 edits with Command and Option.
        constexpr Binding kFamily1[] = {
            {u"home", Op::MoveGraphicalLineStart}, {u"end", Op::MoveGraphicalLineEnd}, {u"&left", Op::MoveWordLeft},
            {u"&right", Op::MoveWordRight}, {u"&up", Op::MoveParagraphBackward}, {u"&down", Op::MoveParagraphForward},
            {u"%left", Op::MoveGraphicalLineStart}, {u"%right", Op::MoveGraphicalLineEnd}, {u"%up", Op::MoveTextStart},
            {u"%down", Op::MoveTextEnd}, {u"#home", Op::SelectTextStart}, {u"#end", Op::SelectTextEnd},
            {u"#%left", Op::ExpandSelectGraphicalLineStart}, {u"#%right", Op::ExpandSelectGraphicalLineEnd},
            {u"#&up", Op::SelectParagraphBackward}, {u"#&down", Op::SelectParagraphForward}, {u"#&left", Op::SelectWordLeft},
            {u"#&right", Op::SelectWordRight}, {u"#^up", Op::SelectParagraphBackward}, {u"#^down", Op::SelectParagraphForward},
            {u"#^left", Op::ExpandSelectGraphicalLineStart}, {u"#^right", Op::ExpandSelectGraphicalLineEnd},
            {u"#%up", Op::SelectTextStart}, {u"#%down", Op::SelectTextEnd}, {u"%a", Op::SelectAll}, {u"%x", Op::Cut},
            {u"%c", Op::Copy}, {u"%v", Op::Paste}, {u"^d", Op::Delete}, {u"^h", Op::Backspace}, {u"^b", Op::MoveLeft},
            {u"^f", Op::MoveRight}, {u"^a", Op::MoveLineStart}, {u"^e", Op::MoveLineEnd}, {u"&delete", Op::DeleteWordForward},
            {u"&backspace", Op::DeleteWordBack}, {u"%backspace", Op::DeleteLineBack},
        };
        // Every other family edits with Control.
        constexpr Binding kFamilyOther[] = {
            {u"home", Op::MoveGraphicalLineStart}, {u"end", Op::MoveGraphicalLineEnd}, {u"^left", Op::MoveWordLeft},
            {u"^right", Op::MoveWordRight}, {u"^up", Op::MoveParagraphBackward}, {u"^down", Op::MoveParagraphForward},
            {u"%left", Op::MoveToEndOfPreviousWord}, {u"%right", Op::MoveToStartOfNextWord}, {u"%up", Op::MoveParagraphBackward},
            {u"%down", Op::MoveParagraphForward}, {u"#^left", Op::SelectToEndOfPreviousWord},
            {u"#^right", Op::SelectToStartOfNextWord}, {u"#^up", Op::SelectParagraphBackward},
            {u"#^down", Op::SelectParagraphForward}, {u"#home", Op::SelectGraphicalLineStart}, {u"#end", Op::SelectGraphicalLineEnd},
            {u"^delete", Op::DeleteWordForward}, {u"^backspace", Op::DeleteWordBack}, {u"#^backspace", Op::DeleteLineBack},
            {u"^a", Op::SelectAll}, {u"^x", Op::Cut}, {u"^c", Op::Copy}, {u"^v", Op::Paste}, {u"#delete", Op::Cut},
            {u"^insert", Op::Copy}, {u"#insert", Op::Paste},
        };

        std::pair<int32_t, int32_t> KeyOf(const mrt::Ref<Event>& e)
        {
            // Caps Lock is masked out so that bindings still match while it is on. Building the
            // map and looking up a key both go through here, which keeps the two sides alike.
            return {e->get_keyCode(), e->get_modifiers() & ~EventModifiers::CapsLock};
        }
    }

    TextEditor::KeyBindings TextEditor::MakeKeyBindings(int32_t operatingSystemFamily)
    {
        KeyBindings map;
        // Assigns by key, so a later entry for the same key and modifiers replaces an earlier one.
        // A family table can therefore override the common one.
        auto add = [&](const Binding& b) { map[KeyOf(Event::ParseKeyboardEvent(mrt::Str(b.key)))] = b.op; };
        for (const Binding& b : kCommon)
            add(b);
        if (operatingSystemFamily == 1)
            for (const Binding& b : kFamily1)
                add(b);
        else
            for (const Binding& b : kFamilyOther)
                add(b);
        return map;
    }

    bool TextEditor::HandleEditKey(const mrt::Ref<Event>& e)
    {
        // Built on the first call and kept for the life of the process, so the system family is
        // read once.
        static const KeyBindings* s_Bindings = new KeyBindings(MakeKeyBindings(SystemInfo::get_operatingSystemFamily()));
        const int32_t modifiers = e->get_modifiers();
        e->set_modifiers(modifiers & ~EventModifiers::CapsLock);
        const auto found = s_Bindings->find(KeyOf(e));
        // Puts Caps Lock back, so the event leaves here as it came in, whether or not a binding
        // was found.
        e->set_modifiers(modifiers);
        if (found == s_Bindings->end())
            return false;
        // The result is dropped: true from this method means the key was bound, even if the text
        // did not change.
        PerformOperation(found->second);
        return true;
    }

    // Operations ---------------------------------------------------------------

    bool TextEditor::PerformOperation(TextEditOp operation)
    {
        // Set before the operation, so the next scroll update shows the cursor even when it did
        // not move. The return value says whether an edit was made; moves, selections and copying
        // give false.
        m_RevealCursor = true;
        const int32_t len = (int32_t)Text().size();
        const int32_t lo = std::min(m_CursorIndex, m_SelectIndex);
        const int32_t hi = std::max(m_CursorIndex, m_SelectIndex);
        switch (operation)
        {
            // With a selection the arrow drops it and goes to the near end without a further step:
            // for 2 to 5, left gives 2 and right gives 5.
            case TextEditOp::MoveLeft: Collapse(get_hasSelection() ? lo : PreviousCodePointIndex(m_CursorIndex)); break;
            case TextEditOp::MoveRight: Collapse(get_hasSelection() ? hi : NextCodePointIndex(m_CursorIndex)); break;
            case TextEditOp::MoveUp:
                // The selection has to collapse first, since the row above is measured from the
                // cursor.
                Collapse(hi);
                Collapse(IndexAbove(m_CursorIndex));
                if (m_CursorIndex == 0)
                    ClearCursorPos();
                break;
            case TextEditOp::MoveDown:
                Collapse(lo);
                Collapse(IndexBelow(m_CursorIndex));
                if (m_CursorIndex == (int32_t)Text().size())
                    ClearCursorPos();
                break;
            case TextEditOp::MoveLineStart: Collapse(LineStartBefore(lo)); break;
            case TextEditOp::MoveLineEnd: Collapse(IndexOfEndOfLine(hi)); break;
            case TextEditOp::MoveTextStart: Collapse(0); break;
            case TextEditOp::MoveTextEnd: Collapse(len); break;
            case TextEditOp::MoveGraphicalLineStart: Collapse(GetGraphicalLineStart(lo)); break;
            case TextEditOp::MoveGraphicalLineEnd: Collapse(GetGraphicalLineEnd(hi)); break;
            case TextEditOp::MoveWordLeft: Collapse(FindPrevSeperator(lo)); break;
            case TextEditOp::MoveWordRight:
                Collapse(FindNextSeperator(hi));
                ClearCursorPos();
                break;
            case TextEditOp::MoveParagraphForward:
                // The extra one gets past a line feed at the cursor. In "ab\ncd\nef" index 2 goes
                // to 5; a search from 2 would find the same line feed and stay.
                if (hi < len)
                    Collapse(IndexOfEndOfLine(hi + 1));
                break;
            // Going back two skips the line feed just before a line start, so the move reaches the
            // line above. In "ab\ncd\nef" index 6 gives 3, and index 4 also gives 3.
            case TextEditOp::MoveParagraphBackward: Collapse(lo > 1 ? LastLineFeedAtOrBefore(Text(), lo - 2) + 1 : 0); break;
            case TextEditOp::MoveToStartOfNextWord:
                // With a selection this acts as a plain move to its end. Otherwise the comma
                // expression moves the cursor and returns false, as no text changed.
                return get_hasSelection() ? PerformOperation(TextEditOp::MoveRight) : (Collapse(FindStartOfNextWord(m_CursorIndex)), false);
            case TextEditOp::MoveToEndOfPreviousWord:
                return get_hasSelection() ? PerformOperation(TextEditOp::MoveLeft) : (Collapse(FindEndOfPreviousWord(m_CursorIndex)), false);
            case TextEditOp::SelectLeft:
                // Just after a word was selected the cursor is swapped to the left end, so the
                // selection grows. For a word from 4 to 7 it becomes 3 to 7 instead of 4 to 6. The
                // flag is cleared, so later steps move the cursor as usual.
                if (m_bJustSelected && m_SelectIndex < m_CursorIndex)
                    std::swap(m_CursorIndex, m_SelectIndex);
                m_bJustSelected = false;
                set_cursorIndex(PreviousCodePointIndex(m_CursorIndex));
                break;
            case TextEditOp::SelectRight:
                if (m_bJustSelected && m_CursorIndex < m_SelectIndex)
                    std::swap(m_CursorIndex, m_SelectIndex);
                m_bJustSelected = false;
                set_cursorIndex(NextCodePointIndex(m_CursorIndex));
                break;
            case TextEditOp::SelectUp: set_cursorIndex(IndexAbove(m_CursorIndex)); break;
            case TextEditOp::SelectDown: set_cursorIndex(IndexBelow(m_CursorIndex)); break;
            case TextEditOp::SelectTextStart: set_cursorIndex(0); break;
            case TextEditOp::SelectTextEnd: set_cursorIndex(len); break;
            case TextEditOp::ExpandSelectGraphicalLineStart:
                // The selection may only grow. If the cursor is the right end, the left end is
                // extended and the two change roles: cursor 7 and select 4 on a row starting at 0
                // become cursor 0 and select 7.
                if (m_CursorIndex < m_SelectIndex)
                    set_cursorIndex(GetGraphicalLineStart(m_CursorIndex));
                else
                {
                    const int32_t old = m_CursorIndex;
                    set_cursorIndex(GetGraphicalLineStart(m_SelectIndex));
                    set_selectIndex(old);
                }
                break;
            case TextEditOp::ExpandSelectGraphicalLineEnd:
                // The same towards the right: cursor 4 and select 7 on a row ending at 11 become
                // cursor 11 and select 4.
                if (m_CursorIndex > m_SelectIndex)
                    set_cursorIndex(GetGraphicalLineEnd(m_CursorIndex));
                else
                {
                    const int32_t old = m_CursorIndex;
                    set_cursorIndex(GetGraphicalLineEnd(m_SelectIndex));
                    set_selectIndex(old);
                }
                break;
            case TextEditOp::SelectGraphicalLineStart:
                ClearCursorPos();
                // The select index stays, unlike in the expanding form, so cursor 7 and select 4
                // become 0 to 4 on a row starting at 0.
                set_cursorIndex(GetGraphicalLineStart(m_CursorIndex));
                break;
            case TextEditOp::SelectGraphicalLineEnd:
                ClearCursorPos();
                set_cursorIndex(GetGraphicalLineEnd(m_CursorIndex));
                break;
            case TextEditOp::SelectWordLeft:
            {
                const int32_t select = m_SelectIndex;
                const int32_t old = m_CursorIndex;
                set_cursorIndex(FindPrevSeperator(m_CursorIndex));
                set_selectIndex(select);
                // A word step does not cross the other end of the selection. In "foo bar" with
                // select 5 and cursor 7 the search gives 4, but the cursor stops at 5.
                if (select < old)
                    set_cursorIndex(std::max(m_CursorIndex, select));
                break;
            }
            case TextEditOp::SelectWordRight:
            {
                const int32_t select = m_SelectIndex;
                const int32_t old = m_CursorIndex;
                set_cursorIndex(FindNextSeperator(m_CursorIndex));
                ClearCursorPos();
                set_selectIndex(select);
                // The mirror case: in "foo bar" with cursor 0 and select 2 the search gives 3 and
                // the cursor stops at 2.
                if (old < select)
                    set_cursorIndex(std::min(m_CursorIndex, select));
                break;
            }
            case TextEditOp::SelectToEndOfPreviousWord:
                ClearCursorPos();
                set_cursorIndex(FindEndOfPreviousWord(m_CursorIndex));
                break;
            case TextEditOp::SelectToStartOfNextWord:
                ClearCursorPos();
                set_cursorIndex(FindStartOfNextWord(m_CursorIndex));
                break;
            case TextEditOp::SelectParagraphBackward:
                if (m_CursorIndex > 1)
                {
                    int32_t target = LastLineFeedAtOrBefore(Text(), m_CursorIndex - 2) + 1;
                    // Stops at the select index when coming from its right. In "ab\ncd\nef" with
                    // cursor 6 and select 4 the line start is 3, but the cursor goes to 4.
                    if (m_CursorIndex > m_SelectIndex)
                        target = std::max(target, m_SelectIndex);
                    set_cursorIndex(target);
                }
                else
                    Collapse(0);
                break;
            case TextEditOp::SelectParagraphForward:
                if (m_CursorIndex < len)
                {
                    int32_t target = IndexOfEndOfLine(m_CursorIndex + 1);
                    // The same limit going forward: with cursor 0 and select 1 in that text, the
                    // line end at 2 is cut to 1.
                    if (m_CursorIndex < m_SelectIndex)
                        target = std::min(target, m_SelectIndex);
                    set_cursorIndex(target);
                }
                break;
            case TextEditOp::Delete:
                if (get_hasSelection())
                    return DeleteSelection();
                // The removed text lies behind the cursor, so no index has to move. At the end of
                // the text the result is false.
                return m_CursorIndex < len && RemoveRange(m_CursorIndex, NextCodePointIndex(m_CursorIndex));
            case TextEditOp::Backspace:
            {
                if (get_hasSelection())
                    return DeleteSelection();
                if (m_CursorIndex == 0)
                    return false;
                // Found before the removal, as the old cursor no longer fits the text afterwards.
                // Stepping by code point removes a surrogate pair as a whole.
                const int32_t p = PreviousCodePointIndex(m_CursorIndex);
                RemoveRange(p, m_CursorIndex);
                Collapse(p);
                return true;
            }
            case TextEditOp::DeleteWordBack:
            {
                if (get_hasSelection())
                    return DeleteSelection();
                const int32_t p = FindEndOfPreviousWord(m_CursorIndex);
                // At the start of the text the range is empty, and false reports that nothing
                // changed.
                if (!RemoveRange(p, m_CursorIndex))
                    return false;
                Collapse(p);
                return true;
            }
            case TextEditOp::DeleteWordForward:
                if (get_hasSelection())
                    return DeleteSelection();
                // Blanks after the word go with it: "foo  bar" with the cursor at 0 leaves "bar".
                return m_CursorIndex < len && RemoveRange(m_CursorIndex, FindStartOfNextWord(m_CursorIndex));
            case TextEditOp::DeleteLineBack:
            {
                if (get_hasSelection())
                    return DeleteSelection();
                // At the start of a line the range is empty, so the line feed before it is kept
                // and the result is false.
                const int32_t p = LineStartBefore(m_CursorIndex);
                if (!RemoveRange(p, m_CursorIndex))
                    return false;
                Collapse(p);
                return true;
            }
            case TextEditOp::Cut: return Cut();
            case TextEditOp::Copy: Copy(); break;
            case TextEditOp::Paste: return Paste();
            case TextEditOp::SelectAll: SelectAll(); break;
            case TextEditOp::SelectNone: SelectNone(); break;
            default:
                // An operation without a case is logged with its number and otherwise ignored, and
                // the result is false.
                Debug::Log(mrt::Str("Unimplemented text editor operation: " + std::to_string((int32_t)operation)));
                break;
        }
        return false;
    }

    void TextEditor::Bind(mrt::ClassBuilder<TextEditor>& c)
    {
        // Registers the text accessors by name on the class builder; the other members are not
        // registered here.
        c.Method("set_text", &TextEditor::set_text);
        c.Method("get_text", &TextEditor::get_text);
    }
}
