// The input field's editing: carets (shifted by an input method's
// composition), the five character rules, the edit operations, the caret
// moves, and its answers to the key table the two input fields share
// (TextEditCore).

#include "managed/ui/InputField/InputField.h"

#include <algorithm>

#include "managed/engine/Device/SystemInfo.h"
#include "managed/engine/Input/Input.h"
#include "managed/ui/EventSystems/BaseInput.h"
#include "managed/ui/EventSystems/BaseInputModule.h"
#include "managed/ui/EventSystems/EventSystem.h"
#include "managed/ui/InputField/TextEditCore.h"
#include "managed/ui/Text/Text.h"
#include "managed/ui/Utility/UnicodeChars.h"

namespace VezozEngine::UI
{
    using namespace UnicodeChars;

    namespace
    {
        constexpr std::u16string_view kDecimalPoint = u".";
        constexpr std::u16string_view kApostrophe = u"'";
        constexpr std::u16string_view kEmailSpecialCharacters = u"!#$%&'*+/=?^_`{|}~-";
        constexpr const char16_t kValueChangedMarker[] = u"InputField.onValueChanged";
        constexpr const char16_t kEndEditMarker[] = u"InputField.onSubmit";
        // Typing stops here whatever the limit.
        constexpr int32_t kTypingCap = 16382;

        bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

        void AddMarker(const mrt::Ref<InputField>& field, const char16_t* name)
        {
            UISystemProfilerApi::AddMarker(mrt::Str(std::u16string_view(name)), field);
        }
    }

    mrt::Ref<BaseInput> InputField::get_input()
    {
        const mrt::Ref<EventSystem> system = EventSystem::get_current();
        if (!system)
            return nullptr;
        const mrt::Ref<BaseInputModule> module = system->get_currentInputModule();
        return module ? module->get_input() : nullptr;
    }

    mrt::Ref<mrt::String> InputField::get_compositionString()
    {
        const mrt::Ref<BaseInput> source = get_input();
        mrt::Ref<mrt::String> text = source ? source->get_compositionString() : Input::get_compositionString();
        return text ? text : mrt::String::Empty();
    }

    int32_t InputField::get_caretPositionInternal() { return m_CaretPosition + get_compositionString()->Length(); }
    void InputField::set_caretPositionInternal(int32_t value)
    {
        m_CaretPosition = value;
        ClampPos(m_CaretPosition);
    }
    int32_t InputField::get_caretSelectPositionInternal() { return m_CaretSelectPosition + get_compositionString()->Length(); }
    void InputField::set_caretSelectPositionInternal(int32_t value)
    {
        m_CaretSelectPosition = value;
        ClampPos(m_CaretSelectPosition);
    }

    void InputField::ClampPos(int32_t& pos) const
    {
        if (pos < 0)
            pos = 0;
        else if (pos > m_Text->Length())
            pos = m_Text->Length();
    }

    int32_t InputField::get_caretPosition() { return m_CaretSelectPosition + get_compositionString()->Length(); }
    void InputField::set_caretPosition(int32_t value)
    {
        set_selectionAnchorPosition(value);
        set_selectionFocusPosition(value);
    }
    int32_t InputField::get_selectionAnchorPosition() { return m_CaretPosition + get_compositionString()->Length(); }
    void InputField::set_selectionAnchorPosition(int32_t value)
    {
        if (get_compositionString()->Length() != 0)
            return;
        m_CaretPosition = value;
        ClampPos(m_CaretPosition);
    }
    int32_t InputField::get_selectionFocusPosition() { return m_CaretSelectPosition + get_compositionString()->Length(); }
    void InputField::set_selectionFocusPosition(int32_t value)
    {
        if (get_compositionString()->Length() != 0)
            return;
        m_CaretSelectPosition = value;
        ClampPos(m_CaretSelectPosition);
    }

    char16_t InputField::Validate(const mrt::Ref<mrt::String>& text, int32_t pos, char16_t ch)
    {
        if (m_CharacterValidation == CharacterValidation::None || !get_enabled())
            return ch;
        const std::u16string_view t = mrt::ViewOf(text);
        const int32_t length = static_cast<int32_t>(t.size());
        switch (m_CharacterValidation)
        {
        case CharacterValidation::Integer:
        case CharacterValidation::Decimal: {
            const int32_t caret = get_caretPositionInternal();
            const int32_t select = get_caretSelectPositionInternal();
            const bool leadingDash = length > 0 && t[0] == u'-';
            const bool beforeDash = pos == 0 && leadingDash;
            const bool dashInSelection = leadingDash && ((caret == 0 && select > 0) || (select == 0 && caret > 0));
            const bool selectionAtStart = caret == 0 || select == 0;
            if (beforeDash && !dashInSelection)
                return 0;
            if (ch >= u'0' && ch <= u'9')
                return ch;
            if (ch == u'-')
                return pos == 0 || selectionAtStart ? ch : 0;
            if (ch == u'.' && m_CharacterValidation == CharacterValidation::Decimal && t.find(kDecimalPoint) == std::u16string_view::npos)
                return ch;
            return 0;
        }
        case CharacterValidation::Alphanumeric:
            return IsAsciiLetterOrDigit(ch) ? ch : 0;
        case CharacterValidation::Name: {
            const bool hasBefore = pos > 0 && pos <= length;
            const char16_t before = hasBefore ? t[static_cast<size_t>(pos - 1)] : 0;
            if (IsLetter(ch))
            {
                if (IsLower(ch) && (pos == 0 || (hasBefore && before == u' ')))
                    return ToUpper(ch);
                if (IsUpper(ch) && pos > 0 && hasBefore && before != u' ' && before != u'\'')
                    return ToLower(ch);
                return ch;
            }
            if (ch == u'\'' && t.find(kApostrophe) != std::u16string_view::npos)
                return 0;
            if (ch == u' ' || ch == u'\'')
            {
                if (hasBefore && (before == u' ' || before == u'\''))
                    return 0;
                if (pos >= length)
                    return ch;
                if (pos >= 0 && (t[static_cast<size_t>(pos)] == u' ' || t[static_cast<size_t>(pos)] == u'\''))
                    return 0;
                return ch;
            }
            return 0;
        }
        case CharacterValidation::EmailAddress: {
            if (IsAsciiLetterOrDigit(ch))
                return ch;
            if (ch == u'@' && t.find(u'@') == std::u16string_view::npos)
                return ch;
            if (kEmailSpecialCharacters.find(ch) != std::u16string_view::npos)
                return ch;
            if (ch == u'.')
            {
                if (length == 0)
                    return ch;
                const auto at = [&](int32_t i) { return t[static_cast<size_t>(std::min(std::max(i, 0), length - 1))]; };
                return at(pos) != u'.' && at(pos + 1) != u'.' ? ch : 0;
            }
            return 0;
        }
        default:
            return 0;
        }
    }

    bool InputField::IsValidChar(char16_t c)
    {
        if (c == 127)
            return false;
        if (c == u'\t' || c == u'\n')
            return true;
        if (!m_TextComponent)
            mrt::ThrowNullReference();
        const mrt::Ref<Font> font = m_TextComponent->get_font();
        if (!font)
            mrt::ThrowNullReference();
        return font->HasCharacter(c);
    }

    void InputField::Append(const mrt::Ref<mrt::String>& input)
    {
        if (m_ReadOnly || !InPlaceEditing())
            return;
        const std::u16string chars(mrt::ViewOf(input));
        for (char16_t c : chars)
            if (TextEditCore::IsPastedCharacter(c))
                Append(c);
    }

    void InputField::Append(char16_t input)
    {
        if (IsSurrogate(input) || m_ReadOnly)
            return;
        if (m_Text->Length() >= kTypingCap || !InPlaceEditing())
            return;
        const int32_t insertionPoint = std::min(get_selectionFocusPosition(), get_selectionAnchorPosition());
        if (m_OnValidateInput)
            input = m_OnValidateInput->Invoke(m_Text, insertionPoint, input);
        else if (m_CharacterValidation != CharacterValidation::None)
            input = Validate(m_Text, insertionPoint, input);
        if (input == 0)
            return;
        Insert(input);
    }

    void InputField::Insert(char16_t c)
    {
        if (m_ReadOnly)
            return;
        Delete();
        if (!TextEditCore::InsertCharacter(m_Text, m_CaretPosition, c, m_CharacterLimit))
            return;
        const int32_t next = get_caretPositionInternal() + 1;
        set_caretPositionInternal(next);
        set_caretSelectPositionInternal(next);
        SendOnValueChanged();
    }

    void InputField::Delete()
    {
        if (m_ReadOnly)
            return;
        const int32_t caret = get_caretPositionInternal();
        const int32_t select = get_caretSelectPositionInternal();
        if (caret == select)
            return;
        m_Text = TextEditCore::RemoveRange(m_Text, caret, select);
        if (caret < select)
            set_caretSelectPositionInternal(caret);
        else
            set_caretPositionInternal(select);
    }

    void InputField::Backspace()
    {
        if (m_ReadOnly)
            return;
        if (get_hasSelection())
            Delete();
        else
        {
            const int32_t caret = get_caretPositionInternal();
            if (caret <= 0 || caret > m_Text->Length())
                return;
            m_Text = m_Text->Remove(caret - 1, 1);
            set_caretSelectPositionInternal(caret - 1);
            set_caretPositionInternal(caret - 1);
        }
        SendOnValueChanged();
        UpdateLabel();
    }

    void InputField::ForwardSpace()
    {
        if (m_ReadOnly)
            return;
        if (get_hasSelection())
            Delete();
        else
        {
            const int32_t caret = get_caretPositionInternal();
            if (caret < 0 || caret >= m_Text->Length())
                return;
            m_Text = m_Text->Remove(caret, 1);
        }
        SendOnValueChanged();
        UpdateLabel();
    }

    mrt::Ref<mrt::String> InputField::GetSelectedString()
    {
        if (!get_hasSelection())
            return mrt::String::Empty();
        return TextEditCore::RangeText(m_Text, get_caretPositionInternal(), get_caretSelectPositionInternal());
    }

    void InputField::SendOnValueChanged()
    {
        AddMarker(mrt::RefTo(this), kValueChangedMarker);
        if (m_OnValueChanged)
            m_OnValueChanged->Invoke(m_Text);
    }

    void InputField::SendOnSubmit()
    {
        AddMarker(mrt::RefTo(this), kEndEditMarker);
        if (m_OnEndEdit)
            m_OnEndEdit->Invoke(m_Text);
    }

    void InputField::SendOnValueChangedAndUpdateLabel()
    {
        SendOnValueChanged();
        UpdateLabel();
    }

    void InputField::SelectAll()
    {
        set_caretPositionInternal(m_Text->Length());
        set_caretSelectPositionInternal(0);
    }

    void InputField::MoveTextEnd(bool shift)
    {
        const int32_t position = m_Text->Length();
        if (shift)
            set_caretSelectPositionInternal(position);
        else
        {
            set_caretPositionInternal(position);
            set_caretSelectPositionInternal(get_caretPositionInternal());
        }
        UpdateLabel();
    }

    void InputField::MoveTextStart(bool shift)
    {
        if (shift)
            set_caretSelectPositionInternal(0);
        else
        {
            set_caretPositionInternal(0);
            set_caretSelectPositionInternal(get_caretPositionInternal());
        }
        UpdateLabel();
    }

    mrt::Ref<mrt::String> InputField::get_clipboard() { return TextEditCore::Clipboard(); }
    void InputField::set_clipboard(const mrt::Ref<mrt::String>& value) { TextEditCore::SetClipboard(value); }

    bool InputField::InPlaceEditing() { return TextEditCore::EditsInPlace(); }

    InputField::EditState InputField::KeyPressed(const mrt::Ref<Event>& e)
    {
        static constexpr TextEditCore::KeyOperations<InputField> kOperations{
            .deleteBackward = &InputField::Backspace, .deleteForward = &InputField::ForwardSpace, .selectAll = &InputField::SelectAll,
            .selected = &InputField::GetSelectedString, .paste = &InputField::Append, .removeSelection = &InputField::Delete,
            .valueChanged = &InputField::SendOnValueChanged, .refresh = &InputField::UpdateLabel, .up = &InputField::MoveUp,
            .down = &InputField::MoveDown, .right = &InputField::MoveRight, .left = &InputField::MoveLeft,
            .textStart = &InputField::MoveTextStart, .textEnd = &InputField::MoveTextEnd, .type = &InputField::TypeKeyCharacter,
            .cancelled = &InputField::m_WasCanceled};
        const int32_t shortcut = SystemInfo::get_operatingSystemFamily() == 1 ? EventModifiers::Command : EventModifiers::Control;
        const TextEditCore::KeyRules rules{.commandModifier = shortcut, .multiLine = get_multiLine(),
                                           .enterEnds = m_LineType != LineType::MultiLineNewline,
                                           .masked = m_InputType == InputType::Password, .oneLineTypesEndOfText = true};
        return TextEditCore::HandleKey(*this, kOperations, rules, e) ? EditState::Finish : EditState::Continue;
    }

    void InputField::TypeKeyCharacter(char16_t c)
    {
        if (IsValidChar(c))
            Append(c);
        if (c == 0 && get_compositionString()->Length() > 0)
            UpdateLabel();
    }

    void InputField::OnUpdateSelected(const mrt::Ref<BaseEventData>& eventData)
    {
        if (!m_AllowInput)
            return;
        bool consumed = false;
        while (Event::PopEvent(m_ProcessingEvent))
        {
            if (m_ProcessingEvent->get_rawType() == EventType::KeyDown)
            {
                consumed = true;
                if (KeyPressed(m_ProcessingEvent) == EditState::Finish)
                {
                    DeactivateInputField();
                    break;
                }
            }
            if (TextEditCore::IsSelectAllCommand(m_ProcessingEvent))
            {
                SelectAll();
                consumed = true;
            }
        }
        if (consumed)
            UpdateLabel();
        eventData->Use();
    }

    int32_t InputField::FindNextWordBegin()
    {
        return TextEditCore::NextWordStart(m_Text->View(), get_caretSelectPositionInternal(), std::u16string_view(kWordSeparators, 6));
    }

    int32_t InputField::FindPrevWordBegin()
    {
        return TextEditCore::PreviousWordStart(m_Text->View(), get_caretSelectPositionInternal(), std::u16string_view(kWordSeparators, 6));
    }

    // A selection collapses to one of its ends first when shift is not
    // held; then the moving end goes to the target, and without shift the
    // anchor with it.
    void InputField::MoveCaret(bool shift, bool towardsEnd, bool collapseOnly, int32_t (InputField::*target)(bool), bool argument)
    {
        if (get_hasSelection() && !shift)
        {
            const int32_t caret = get_caretPositionInternal();
            const int32_t select = get_caretSelectPositionInternal();
            const int32_t to = towardsEnd ? std::max(caret, select) : std::min(caret, select);
            set_caretSelectPositionInternal(to);
            set_caretPositionInternal(to);
            if (collapseOnly)
                return;
        }
        const int32_t position = (this->*target)(argument);
        if (!shift)
            set_caretPositionInternal(position);
        set_caretSelectPositionInternal(position);
    }

    int32_t InputField::CharacterTarget(bool forwards, bool ctrl)
    {
        if (forwards)
            return ctrl ? FindNextWordBegin() : get_caretSelectPositionInternal() + 1;
        return ctrl ? FindPrevWordBegin() : get_caretSelectPositionInternal() - 1;
    }
    int32_t InputField::LeftTarget(bool ctrl) { return CharacterTarget(false, ctrl); }
    int32_t InputField::RightTarget(bool ctrl) { return CharacterTarget(true, ctrl); }
    int32_t InputField::UpTarget(bool goToFirstChar)
    {
        return get_multiLine() ? LineUpCharacterPosition(get_caretSelectPositionInternal(), goToFirstChar) : 0;
    }
    int32_t InputField::DownTarget(bool goToLastChar)
    {
        return get_multiLine() ? LineDownCharacterPosition(get_caretSelectPositionInternal(), goToLastChar) : m_Text->Length();
    }

    void InputField::MoveLeft(bool shift, bool ctrl) { MoveCaret(shift, false, true, &InputField::LeftTarget, ctrl); }
    void InputField::MoveRight(bool shift, bool ctrl) { MoveCaret(shift, true, true, &InputField::RightTarget, ctrl); }
    void InputField::MoveUp(bool shift, bool goToFirstChar) { MoveCaret(shift, false, false, &InputField::UpTarget, goToFirstChar); }
    void InputField::MoveDown(bool shift, bool goToLastChar) { MoveCaret(shift, true, false, &InputField::DownTarget, goToLastChar); }

    mrt::Ref<TextGenerator> InputField::get_cachedInputTextGenerator()
    {
        if (!m_InputTextCache)
            m_InputTextCache = mrt::New<TextGenerator>();
        return m_InputTextCache;
    }

    int32_t InputField::DetermineCharacterLine(int32_t charPos, const mrt::Ref<TextGenerator>& generator)
    {
        const mrt::Ref<mrt::List<UILineInfo>> lines = generator->get_lines();
        const int32_t count = lines->Count();
        for (int32_t i = 0; i < count - 1; ++i)
            if ((*lines)[i + 1].startCharIdx > charPos)
                return i;
        return count - 1;
    }

    int32_t InputField::GetLineStartPosition(const mrt::Ref<TextGenerator>& gen, int32_t line)
    {
        const mrt::Ref<mrt::List<UILineInfo>> lines = gen->get_lines();
        line = std::clamp(line, 0, lines->Count() - 1);
        return (*lines)[line].startCharIdx;
    }

    int32_t InputField::GetLineEndPosition(const mrt::Ref<TextGenerator>& gen, int32_t line)
    {
        line = std::max(line, 0);
        const mrt::Ref<mrt::List<UILineInfo>> lines = gen->get_lines();
        if (line + 1 < lines->Count())
            return (*lines)[line + 1].startCharIdx - 1;
        return gen->get_characterCount() - 1;
    }

    // The label generator lays out the whole label (the window only cuts
    // what the text shows), so text positions index it directly and the
    // line moves stay right after the window scrolled.
    int32_t InputField::LineUpCharacterPosition(int32_t originalPos, bool goToFirstChar)
    {
        const mrt::Ref<TextGenerator> g = get_cachedInputTextGenerator();
        const mrt::Ref<mrt::List<UICharInfo>> chars = g->get_characters();
        if (originalPos < 0 || originalPos >= chars->Count() || g->get_lineCount() == 0)
            return 0;
        const float originX = (*chars)[originalPos].cursorPos.x;
        const int32_t line = DetermineCharacterLine(originalPos, g);
        if (line <= 0)
            return goToFirstChar ? 0 : originalPos;
        const mrt::Ref<mrt::List<UILineInfo>> lines = g->get_lines();
        const int32_t end = (*lines)[line].startCharIdx - 1;
        for (int32_t i = (*lines)[line - 1].startCharIdx; i < end; ++i)
            if ((*chars)[i].cursorPos.x >= originX)
                return i;
        return end;
    }

    int32_t InputField::LineDownCharacterPosition(int32_t originalPos, bool goToLastChar)
    {
        const mrt::Ref<TextGenerator> g = get_cachedInputTextGenerator();
        const mrt::Ref<mrt::List<UICharInfo>> chars = g->get_characters();
        if (originalPos < 0 || originalPos >= g->get_characterCount() - 1 || originalPos >= chars->Count() || g->get_lineCount() == 0)
            return m_Text->Length();
        const float originX = (*chars)[originalPos].cursorPos.x;
        const int32_t line = DetermineCharacterLine(originalPos, g);
        const mrt::Ref<mrt::List<UILineInfo>> lines = g->get_lines();
        if (line + 1 >= lines->Count())
            return goToLastChar ? m_Text->Length() : originalPos;
        const int32_t end = std::min(GetLineEndPosition(g, line + 1), chars->Count());
        for (int32_t i = (*lines)[line + 1].startCharIdx; i < end; ++i)
            if ((*chars)[i].cursorPos.x >= originX)
                return i;
        return end;
    }
}
