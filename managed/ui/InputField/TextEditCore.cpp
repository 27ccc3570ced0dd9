/*
 * Implements the stateless helpers that the key handling and the fields share: clipboard access,
 * line rules for typed characters, word moves and range edits. Everything works on the text and
 * indices passed in, and indices outside the text are clamped. The range edits read the string's
 * length at once, so they need a text that is not null.
 */
#include "managed/ui/InputField/TextEditCore.h"

#include <algorithm>

#include "managed/engine/IMGUI/GUIUtility.h"
#include "managed/engine/Input/TouchScreenKeyboard.h"

namespace VezozEngine::UI::TextEditCore
{
    mrt::Ref<mrt::String> Clipboard() { return GUIUtility::get_systemCopyBuffer(); }
    void SetClipboard(const mrt::Ref<mrt::String>& value) { GUIUtility::set_systemCopyBuffer(value); }
    bool EditsInPlace() { return !TouchScreenKeyboard::get_isSupported(); }

    bool IsSelectAllCommand(const mrt::Ref<Event>& e)
    {
        const EventType type = e->get_type();
        return (type == EventType::ValidateCommand || type == EventType::ExecuteCommand) &&
               mrt::ViewOf(e->get_commandName()) == u"SelectAll";
    }

    bool MapTypedLineCharacter(char16_t& c, const KeyRules& rules)
    {
        if (rules.multiLine)
        {
            if (c == u'\r' || c == 3)
                c = u'\n';
            return true;
        }
        // Tested before end-of-text, so a real line feed is dropped in a one-line field even when
        // end-of-text may become one.
        if (c == u'\t' || c == u'\r' || c == u'\n')
            return false;
        if (c == 3)
        {
            if (!rules.oneLineTypesEndOfText)
                return false;
            c = u'\n';
        }
        // Character 0 gets here too, so HandleKey still calls the field's type operation for a key
        // without a character.
        return true;
    }

    int32_t NextWordStart(std::u16string_view text, int32_t focus, std::u16string_view separators)
    {
        const int32_t length = static_cast<int32_t>(text.size());
        const int32_t from = focus + 1;
        if (from >= length)
            return length;
        // A negative start would turn into a huge unsigned position and find nothing, hence the
        // floor at 0.
        const size_t at = text.find_first_of(separators, static_cast<size_t>(std::max(from, 0)));
        return at == std::u16string_view::npos ? length : static_cast<int32_t>(at) + 1;
    }

    int32_t PreviousWordStart(std::u16string_view text, int32_t focus, std::u16string_view separators)
    {
        // The character at focus - 1 may be the separator before the current word; starting there
        // would return focus itself and the move would stick. In "one two" from 4, the search
        // starts at 2 and gives 0.
        const int32_t from = focus - 2;
        if (from < 0 || text.empty())
            return 0;
        // A focus beyond the text searches from the last character, which exists because empty
        // text has already returned.
        const size_t at = text.find_last_of(separators, static_cast<size_t>(std::min(from, static_cast<int32_t>(text.size()) - 1)));
        return at == std::u16string_view::npos ? 0 : static_cast<int32_t>(at) + 1;
    }

    mrt::Ref<mrt::String> RangeText(const mrt::Ref<mrt::String>& text, int32_t a, int32_t b)
    {
        const int32_t length = text->Length();
        // Ordering and clamping both ends keeps the count from going negative: 4 and 1 give from
        // 1, count 3, and equal ends give an empty string.
        const int32_t from = std::clamp(std::min(a, b), 0, length);
        const int32_t to = std::clamp(std::max(a, b), 0, length);
        return text->Substring(from, to - from);
    }

    mrt::Ref<mrt::String> RemoveRange(const mrt::Ref<mrt::String>& text, int32_t a, int32_t b)
    {
        const int32_t length = text->Length();
        const int32_t from = std::clamp(std::min(a, b), 0, length);
        const int32_t to = std::clamp(std::max(a, b), 0, length);
        return text->Remove(from, to - from);
    }

    bool InsertCharacter(mrt::Ref<mrt::String>& text, int32_t index, char16_t c, int32_t limit)
    {
        // A limit of 0 or less means no limit.
        if (limit > 0 && text->Length() >= limit)
            return false;
        // The caller's reference is replaced by the longer string; an index past the end appends.
        text = text->Insert(std::clamp(index, 0, text->Length()), std::u16string_view(&c, 1));
        return true;
    }
}
