// Editing in place: the two kinds of index and their conversions, the event
// drain and the answers to the key table both input fields share
// (TextEditCore), insertion through the filter and the limit, the
// deletions, the clipboard, caret moves by character, word, line, page and
// text end, and selection by pointer presses and drags.

#include "managed/text-mesh/controls/TextInputField.h"

#include <algorithm>
#include <cmath>

#include "managed/engine/Application/Application.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/Input/Input.h"
#include "managed/text-mesh/components/TextGeometry.h"
#include "managed/ui/EventSystems/EventSystem.h"
#include "managed/ui/InputField/TextEditCore.h"

namespace VezozEngine::TextMesh
{
    // ---- layout access

    const TextLayoutInfo* MTX_TextInputField::Layout() const { return Alive(label) ? label->get_TextInfo().Get() : nullptr; }

    int32_t MTX_TextInputField::NumChars() const
    {
        const TextLayoutInfo* layout = Layout();
        return layout ? std::min(layout->numChars, static_cast<int32_t>(layout->characters.size())) : 0;
    }

    // ---- indices

    mrt::Ref<mrt::String> MTX_TextInputField::CompositionString()
    {
        const mrt::Ref<mrt::String> s = Input::get_compositionString();
        return s ? s : mrt::String::Empty();
    }

    int32_t MTX_TextInputField::AnchorTextIndex() { return anchorTextIndex + CompositionString()->Length(); }
    void MTX_TextInputField::AnchorTextIndex(int32_t value) { anchorTextIndex = ClampTextIndex(value); }
    int32_t MTX_TextInputField::FocusTextIndex() { return focusTextIndex + CompositionString()->Length(); }
    void MTX_TextInputField::FocusTextIndex(int32_t value) { focusTextIndex = ClampTextIndex(value); }
    int32_t MTX_TextInputField::AnchorCharIndex() { return anchorCharIndex + CompositionString()->Length(); }
    void MTX_TextInputField::AnchorCharIndex(int32_t value) { anchorCharIndex = ClampCharIndex(value); }
    int32_t MTX_TextInputField::FocusCharIndex() { return focusCharIndex + CompositionString()->Length(); }
    void MTX_TextInputField::FocusCharIndex(int32_t value) { focusCharIndex = ClampCharIndex(value); }

    int32_t MTX_TextInputField::ClampTextIndex(int32_t index) const { return std::clamp(index, 0, text ? text->Length() : 0); }
    int32_t MTX_TextInputField::ClampCharIndex(int32_t index) const { return std::clamp(index, 0, std::max(NumChars() - 1, 0)); }

    int32_t MTX_TextInputField::CharIndexFromTextIndex(int32_t textIndex) const
    {
        const TextLayoutInfo* layout = Layout();
        const int32_t count = NumChars();
        for (int32_t i = 0; i < count; ++i)
            if (layout->characters[static_cast<size_t>(i)].sourceIndex >= textIndex)
                return i;
        return count;
    }

    int32_t MTX_TextInputField::TextIndexFromCharIndex(int32_t charIndex) const
    {
        const int32_t count = NumChars();
        if (count == 0)
            return 0;
        return Layout()->characters[static_cast<size_t>(std::clamp(charIndex, 0, count - 1))].sourceIndex;
    }

    int32_t MTX_TextInputField::get_CaretCharIndex() { return FocusCharIndex(); }
    void MTX_TextInputField::set_CaretCharIndex(int32_t value)
    {
        if (CompositionString()->Length() == 0)
        {
            AnchorCharIndex(value);
            FocusCharIndex(value);
        }
        textIndicesStale = true;
    }
    int32_t MTX_TextInputField::get_SelectionAnchorCharIndex() { return AnchorCharIndex(); }
    void MTX_TextInputField::set_SelectionAnchorCharIndex(int32_t value)
    {
        if (CompositionString()->Length() != 0)
            return;
        AnchorCharIndex(value);
        textIndicesStale = true;
    }
    int32_t MTX_TextInputField::get_SelectionFocusCharIndex() { return FocusCharIndex(); }
    void MTX_TextInputField::set_SelectionFocusCharIndex(int32_t value)
    {
        if (CompositionString()->Length() != 0)
            return;
        FocusCharIndex(value);
        textIndicesStale = true;
    }
    int32_t MTX_TextInputField::get_CaretTextIndex() { return FocusTextIndex(); }
    void MTX_TextInputField::set_CaretTextIndex(int32_t value)
    {
        if (CompositionString()->Length() != 0)
            return;
        AnchorTextIndex(value);
        FocusTextIndex(value);
    }
    int32_t MTX_TextInputField::get_SelectionAnchorTextIndex() { return AnchorTextIndex(); }
    void MTX_TextInputField::set_SelectionAnchorTextIndex(int32_t value)
    {
        if (CompositionString()->Length() == 0)
            AnchorTextIndex(value);
    }
    int32_t MTX_TextInputField::get_SelectionFocusTextIndex() { return FocusTextIndex(); }
    void MTX_TextInputField::set_SelectionFocusTextIndex(int32_t value)
    {
        if (CompositionString()->Length() == 0)
            FocusTextIndex(value);
    }

    mrt::Ref<mrt::String> MTX_TextInputField::get_SelectedText()
    {
        if (!HasSelection())
            return mrt::String::Empty();
        return UI::TextEditCore::RangeText(text, AnchorTextIndex(), FocusTextIndex());
    }

    mrt::Ref<mrt::String> MTX_TextInputField::get_CopyBuffer() { return UI::TextEditCore::Clipboard(); }
    void MTX_TextInputField::set_CopyBuffer(const mrt::Ref<mrt::String>& value) { UI::TextEditCore::SetClipboard(value); }
    bool MTX_TextInputField::get_EditsInPlace() { return UI::TextEditCore::EditsInPlace(); }

    // ---- the event drain and the key table

    void MTX_TextInputField::OnUpdateSelected(const mrt::Ref<UI::BaseEventData>& eventData)
    {
        if (!focused)
            return;
        bool consumed = false;
        while (Event::PopEvent(pendingEvent))
        {
            if (pendingEvent->get_rawType() == EventType::KeyDown)
            {
                if (HandleKey(pendingEvent) == EditResult::EndEditing)
                {
                    if (submitted)
                        submitted->Invoke(text);
                    Deactivate();
                    RefreshLabel();
                    consumed = false;
                    break;
                }
                consumed = true;
                continue;
            }
            if (UI::TextEditCore::IsSelectAllCommand(pendingEvent))
            {
                SelectWholeText();
                consumed = true;
            }
        }
        if (consumed)
            RefreshLabel();
        if (eventData)
            eventData->Use();
    }

    MTX_TextInputField::EditResult MTX_TextInputField::HandleKey(const mrt::Ref<Event>& e)
    {
        using Field = MTX_TextInputField;
        static constexpr UI::TextEditCore::KeyOperations<Field> kOperations{
            .deleteBackward = &Field::DeleteBackward, .deleteForward = &Field::DeleteForward, .selectAll = &Field::SelectWholeText,
            .selected = &Field::get_SelectedText, .paste = &Field::AppendText, .removeSelection = &Field::RemoveSelection,
            .valueChanged = &Field::RaiseValueChanged, .refresh = &Field::RefreshLabel, .up = &Field::CaretUp, .down = &Field::CaretDown,
            .right = &Field::CaretRight, .left = &Field::CaretLeft, .lineStart = &Field::MoveToLineStart, .lineEnd = &Field::MoveToLineEnd,
            .pageUp = &Field::PageUp, .pageDown = &Field::PageDown, .type = &Field::TypeKeyCharacter, .cancelled = &Field::cancelled};
        const int32_t platform = Application::get_platform();
        // End-of-text would turn into a line feed that a one-line field must
        // never hold: it is dropped with the other line characters.
        const UI::TextEditCore::KeyRules rules{
            .commandModifier = platform == 0 || platform == 1 ? EventModifiers::Command : EventModifiers::Control,
            .multiLine = get_IsMultiLine(), .enterEnds = lineMode != LineMode::MultiLineNewline,
            .masked = entryMode == EntryMode::Masked, .oneLineTypesEndOfText = false};
        return UI::TextEditCore::HandleKey(*this, kOperations, rules, e) ? EditResult::EndEditing : EditResult::KeepEditing;
    }

    void MTX_TextInputField::TypeKeyCharacter(char16_t c)
    {
        if (c != 0 && IsAcceptedChar(c))
            AppendChar(c);
        if (c == 0 && CompositionString()->Length() > 0)
            RefreshLabel();
    }

    bool MTX_TextInputField::IsAcceptedChar(char16_t c)
    {
        if (c == 127)
            return false;
        if (c == u'\t' || c == u'\n')
            return true;
        return Alive(label) && Alive(label->get_FontAsset()) && label->get_FontAsset()->ContainsCharacter(c, true);
    }

    // ---- insertion

    void MTX_TextInputField::AppendText(const mrt::Ref<mrt::String>& input)
    {
        if (locked || !get_EditsInPlace() || !input)
            return;
        const std::u16string chars(input->View());
        for (char16_t c : chars)
            if (UI::TextEditCore::IsPastedCharacter(c))
                AppendChar(c);
    }

    void MTX_TextInputField::AppendChar(char16_t input)
    {
        if (locked || !get_EditsInPlace())
            return;
        if (charFilterCallback)
            input = charFilterCallback->Invoke(text, AnchorTextIndex(), input);
        else if (charFilter == CharFilterMode::ExternalValidator)
        {
            // The validator edits the text itself.
            if (FilterChar(text, AnchorTextIndex(), input) != 0)
                NotifyChangeAndRefresh();
            return;
        }
        else if (charFilter != CharFilterMode::NoFilter)
            input = FilterChar(text, AnchorTextIndex(), input);
        if (input != 0)
            InsertChar(input);
    }

    void MTX_TextInputField::InsertChar(char16_t c)
    {
        if (locked)
            return;
        RemoveSelection();
        if (!UI::TextEditCore::InsertCharacter(text, anchorTextIndex, c, maxLength))
            return;
        const int32_t next = AnchorTextIndex() + 1;
        AnchorTextIndex(next);
        FocusTextIndex(next);
        RaiseValueChanged();
    }

    // ---- deletion

    void MTX_TextInputField::RemoveSelection()
    {
        if (locked || !HasSelection())
            return;
        const bool raw = editRawText || allSelected;
        if (!raw)
        {
            AnchorTextIndex(TextIndexFromCharIndex(anchorCharIndex));
            FocusTextIndex(TextIndexFromCharIndex(focusCharIndex));
        }
        const int32_t anchor = AnchorTextIndex();
        const int32_t focus = FocusTextIndex();
        text = UI::TextEditCore::RemoveRange(text, anchor, focus);
        if (anchor > focus)
            AnchorTextIndex(focus);
        else
            FocusTextIndex(anchor);
        if (raw)
            allSelected = false;
        else if (anchor > focus)
            anchorCharIndex = focusCharIndex;
        else
            focusCharIndex = anchorCharIndex;
    }

    void MTX_TextInputField::DeleteBackward()
    {
        if (locked)
            return;
        if (HasSelection())
            RemoveSelection();
        else if (editRawText)
        {
            const int32_t anchor = ClampTextIndex(AnchorTextIndex());
            if (anchor == 0)
                return;
            text = text->Remove(anchor - 1, 1);
            AnchorTextIndex(anchor - 1);
            FocusTextIndex(anchor - 1);
        }
        else if (anchorCharIndex > 0)
        {
            text = text->Remove(ClampTextIndex(TextIndexFromCharIndex(anchorCharIndex - 1)), std::min(1, text->Length()));
            AnchorCharIndex(anchorCharIndex - 1);
            FocusCharIndex(anchorCharIndex);
            AnchorTextIndex(TextIndexFromCharIndex(anchorCharIndex));
            FocusTextIndex(TextIndexFromCharIndex(anchorCharIndex));
        }
        afterBackspace = true;
        NotifyChangeAndRefresh();
    }

    void MTX_TextInputField::DeleteForward()
    {
        if (locked)
            return;
        if (HasSelection())
            RemoveSelection();
        else
        {
            if (editRawText)
            {
                if (AnchorTextIndex() >= text->Length())
                    return;
            }
            else
            {
                if (anchorCharIndex >= NumChars() - 1)
                    return;
                AnchorTextIndex(TextIndexFromCharIndex(anchorCharIndex));
                FocusTextIndex(TextIndexFromCharIndex(anchorCharIndex));
            }
            const int32_t at = ClampTextIndex(AnchorTextIndex());
            if (at < text->Length())
                text = text->Remove(at, 1);
        }
        NotifyChangeAndRefresh();
    }

    void MTX_TextInputField::SelectWholeText()
    {
        allSelected = true;
        AnchorTextIndex(text->Length());
        FocusTextIndex(0);
    }

    void MTX_TextInputField::ApplyFocusSelection()
    {
        if (selectOnActivate)
            SelectWholeText();
    }

    // ---- caret moves

    // With shift only the moving end takes the target, else both ends.
    void MTX_TextInputField::SetCaretFromTarget(bool shift, int32_t target)
    {
        FocusTextIndex(target);
        FocusCharIndex(CharIndexFromTextIndex(FocusTextIndex()));
        if (!shift)
        {
            AnchorTextIndex(target);
            AnchorCharIndex(CharIndexFromTextIndex(AnchorTextIndex()));
        }
    }

    void MTX_TextInputField::CaretLeft(bool shift, bool ctrl)
    {
        if (HasSelection() && !shift)
        {
            const int32_t lower = std::min(AnchorTextIndex(), FocusTextIndex());
            SetCaretFromTarget(false, lower);
            return;
        }
        int32_t target;
        if (ctrl)
            target = PreviousWordStart();
        else if (editRawText)
            target = FocusTextIndex() - 1;
        else
            target = TextIndexFromCharIndex(FocusCharIndex() - 1);
        SetCaretFromTarget(shift, target);
    }

    void MTX_TextInputField::CaretRight(bool shift, bool ctrl)
    {
        if (HasSelection() && !shift)
        {
            const int32_t higher = std::max(AnchorTextIndex(), FocusTextIndex());
            SetCaretFromTarget(false, higher);
            return;
        }
        int32_t target;
        if (ctrl)
            target = NextWordStart();
        else if (editRawText)
            target = FocusTextIndex() + 1;
        else
            target = TextIndexFromCharIndex(FocusCharIndex() + 1);
        SetCaretFromTarget(shift, target);
    }

    int32_t MTX_TextInputField::NextWordStart()
    {
        return UI::TextEditCore::NextWordStart(text->View(), FocusTextIndex(), std::u16string_view(wordSeparators, 6));
    }

    int32_t MTX_TextInputField::PreviousWordStart()
    {
        return UI::TextEditCore::PreviousWordStart(text->View(), FocusTextIndex(), std::u16string_view(wordSeparators, 6));
    }

    void MTX_TextInputField::MoveToTextStart(bool shift)
    {
        if (editRawText)
        {
            if (!shift)
                AnchorTextIndex(0);
            FocusTextIndex(0);
        }
        else
            SetTextIndicesFromTarget(shift, 0);
        RefreshLabel();
    }

    void MTX_TextInputField::MoveToTextEnd(bool shift)
    {
        if (editRawText)
        {
            if (!shift)
                AnchorTextIndex(text->Length());
            FocusTextIndex(text->Length());
        }
        else
            SetTextIndicesFromTarget(shift, NumChars() - 1);
        RefreshLabel();
    }

    // The laid-out character target of the text-end moves without raw editing.
    void MTX_TextInputField::SetTextIndicesFromTarget(bool shift, int32_t charTarget)
    {
        FocusCharIndex(charTarget);
        if (!shift)
        {
            AnchorCharIndex(charTarget);
            AnchorTextIndex(TextIndexFromCharIndex(charTarget));
        }
        FocusTextIndex(TextIndexFromCharIndex(charTarget));
    }

    void MTX_TextInputField::MoveToLineStart(bool shift, bool ctrl)
    {
        const TextLayoutInfo* layout = Layout();
        int32_t target = 0;
        if (!ctrl && NumChars() > 0 && layout->numLines > 0)
        {
            const int32_t line = layout->characters[static_cast<size_t>(ClampCharIndex(AnchorCharIndex()))].lineIndex;
            target = layout->lines[static_cast<size_t>(std::clamp(line, 0, layout->numLines - 1))].firstCharIndex;
        }
        FocusTextIndex(TextIndexFromCharIndex(target));
        if (!shift)
            AnchorTextIndex(TextIndexFromCharIndex(target));
        RefreshLabel();
    }

    void MTX_TextInputField::MoveToLineEnd(bool shift, bool ctrl)
    {
        const TextLayoutInfo* layout = Layout();
        int32_t target = NumChars() - 1;
        if (!ctrl && NumChars() > 0 && layout->numLines > 0)
        {
            const int32_t line = layout->characters[static_cast<size_t>(ClampCharIndex(AnchorCharIndex()))].lineIndex;
            target = layout->lines[static_cast<size_t>(std::clamp(line, 0, layout->numLines - 1))].lastCharIndex;
        }
        FocusTextIndex(TextIndexFromCharIndex(target));
        if (!shift)
            AnchorTextIndex(TextIndexFromCharIndex(target));
        RefreshLabel();
    }

    // A selection without shift first collapses its character indices to
    // the end the move goes towards; then the moving end (and without
    // shift the anchor too) takes the target, in one-line mode the first
    // or last character.
    void MTX_TextInputField::MoveVertically(bool shift, bool up, bool toEnd, int32_t (MTX_TextInputField::*search)(int32_t, bool) const)
    {
        if (HasSelection() && !shift)
            AnchorCharIndex(focusCharIndex = up ? std::min(anchorCharIndex, focusCharIndex) : std::max(anchorCharIndex, focusCharIndex));
        const int32_t target = get_IsMultiLine() ? (this->*search)(FocusCharIndex(), toEnd) : (up ? 0 : NumChars() - 1);
        FocusCharIndex(target);
        FocusTextIndex(TextIndexFromCharIndex(target));
        if (!shift)
        {
            AnchorCharIndex(target);
            AnchorTextIndex(TextIndexFromCharIndex(target));
        }
    }

    void MTX_TextInputField::CaretUp(bool shift, bool toFirst) { MoveVertically(shift, true, toFirst, &MTX_TextInputField::CharIndexOneLineUp); }
    void MTX_TextInputField::CaretDown(bool shift, bool toLast) { MoveVertically(shift, false, toLast, &MTX_TextInputField::CharIndexOneLineDown); }

    void MTX_TextInputField::PageUp(bool shift, bool toFirst)
    {
        MoveVertically(shift, true, toFirst, &MTX_TextInputField::CharIndexOnePageUp);
        if (get_IsMultiLine())
            ScrollPage(true);
    }

    void MTX_TextInputField::PageDown(bool shift, bool toLast)
    {
        MoveVertically(shift, false, toLast, &MTX_TextInputField::CharIndexOnePageDown);
        if (get_IsMultiLine())
            ScrollPage(false);
    }

    // ---- finding the character on another line

    // j runs from first up to last, exclusive; last is also the answer when
    // nothing is found.
    int32_t MTX_TextInputField::ScanLine(int32_t first, float x, int32_t last) const
    {
        const std::vector<MTX_CharacterInfo>& chars = Layout()->characters;
        const int32_t end = std::min(last, NumChars());
        const auto pick = [&](int32_t j) {
            const MTX_CharacterInfo& c = chars[static_cast<size_t>(j)];
            const float t = (x - c.penX) / (c.nextPenX - c.penX);
            return t >= 0.5f ? j + 1 : j;
        };
        float best = 32767.0f;
        int32_t bestIndex = -1;
        for (int32_t j = std::max(first, 0); j < end; ++j)
        {
            const MTX_CharacterInfo& c = chars[static_cast<size_t>(j)];
            const float t = (x - c.penX) / (c.nextPenX - c.penX);
            if (t >= 0.0f && t <= 1.0f)
                return pick(j);
            const float distance = std::fabs(x - c.penX);
            if (distance < best)
            {
                best = distance;
                bestIndex = j;
            }
        }
        return bestIndex >= 0 ? pick(bestIndex) : last;
    }

    int32_t MTX_TextInputField::CharIndexOneLineUp(int32_t p, bool toFirst) const
    {
        const TextLayoutInfo* layout = Layout();
        const int32_t count = NumChars();
        if (count == 0 || layout->numLines <= 0)
            return 0;
        if (p >= count)
            p = count - 1;
        p = std::max(p, 0);
        const int32_t l = layout->characters[static_cast<size_t>(p)].lineIndex;
        if (l - 1 < 0 || l >= layout->numLines)
            return toFirst ? 0 : p;
        const int32_t last = layout->lines[static_cast<size_t>(l)].firstCharIndex - 1;
        return ScanLine(layout->lines[static_cast<size_t>(l - 1)].firstCharIndex, layout->characters[static_cast<size_t>(p)].penX, last);
    }

    int32_t MTX_TextInputField::CharIndexOneLineDown(int32_t p, bool toLast) const
    {
        const TextLayoutInfo* layout = Layout();
        const int32_t count = NumChars();
        if (p >= count || p < 0 || layout->numLines <= 0)
            return count - 1;
        const int32_t l = layout->characters[static_cast<size_t>(p)].lineIndex;
        if (l + 1 >= layout->numLines)
            return toLast ? count - 1 : p;
        const MTX_LineRecord& line = layout->lines[static_cast<size_t>(l + 1)];
        return ScanLine(line.firstCharIndex, layout->characters[static_cast<size_t>(p)].penX, line.lastCharIndex);
    }

    int32_t MTX_TextInputField::CharIndexOnePageUp(int32_t p, bool toFirst) const
    {
        const TextLayoutInfo* layout = Layout();
        const int32_t count = NumChars();
        if (count == 0 || layout->numLines <= 0)
            return 0;
        if (p >= count)
            p = count - 1;
        p = std::max(p, 0);
        const int32_t l = layout->characters[static_cast<size_t>(p)].lineIndex;
        if (l - 1 < 0 || l >= layout->numLines)
            return toFirst ? 0 : p;
        const float h = Alive(viewport) ? viewport->get_rect().get_height() : 0.0f;
        const float from = layout->lines[static_cast<size_t>(l)].baselineY;
        int32_t target = 0;
        for (int32_t k = l - 1; k >= 1; --k)
            if (layout->lines[static_cast<size_t>(k)].baselineY > from + h)
            {
                target = k;
                break;
            }
        const MTX_LineRecord& line = layout->lines[static_cast<size_t>(target)];
        return ScanLine(line.firstCharIndex, layout->characters[static_cast<size_t>(p)].penX, line.lastCharIndex);
    }

    int32_t MTX_TextInputField::CharIndexOnePageDown(int32_t p, bool toLast) const
    {
        const TextLayoutInfo* layout = Layout();
        const int32_t count = NumChars();
        if (p >= count || p < 0 || layout->numLines <= 0)
            return count - 1;
        const int32_t l = layout->characters[static_cast<size_t>(p)].lineIndex;
        if (l + 1 >= layout->numLines)
            return toLast ? count - 1 : p;
        const float h = Alive(viewport) ? viewport->get_rect().get_height() : 0.0f;
        const float from = layout->lines[static_cast<size_t>(l)].baselineY;
        int32_t target = l + 1;
        while (target < layout->numLines - 1 && !(layout->lines[static_cast<size_t>(target)].baselineY < from - h))
            ++target;
        const MTX_LineRecord& line = layout->lines[static_cast<size_t>(target)];
        return ScanLine(line.firstCharIndex, layout->characters[static_cast<size_t>(p)].penX, line.lastCharIndex);
    }

    // ---- the point under the pointer

    int32_t MTX_TextInputField::CharIndexAndSideAt(Vector2 screen, const mrt::Ref<Camera>& camera, int32_t& side) const
    {
        side = 0;
        if (NumChars() == 0)
            return -1;
        CaretSide found = CaretSide::Left;
        const int32_t index = MTX_TextGeometry::CaretIndexAndSideAt(label, Vector3(screen.x, screen.y, 0.0f), camera, found);
        side = static_cast<int32_t>(found);
        return index;
    }

    int32_t MTX_TextInputField::WordAt(Vector2 screen, const mrt::Ref<Camera>& camera) const
    {
        if (NumChars() == 0)
            return -1;
        return MTX_TextGeometry::WordAt(label, Vector3(screen.x, screen.y, 0.0f), camera);
    }

    // ---- pointer presses and drags

    bool MTX_TextInputField::CanDrag(const mrt::Ref<UI::PointerEventData>& eventData)
    {
        return IsActive() && IsInteractable() && eventData->button == UI::PointerEventData::InputButton::Left && Alive(label) && !keyboard;
    }

    void MTX_TextInputField::OnPointerDown(const mrt::Ref<UI::PointerEventData>& eventData)
    {
        if (!CanDrag(eventData))
            return;
        if (const mrt::Ref<UI::EventSystem> system = UI::EventSystem::get_current())
            system->SetSelectedGameObject(get_gameObject(), eventData);
        const bool wasFocused = focused;
        Selectable::OnPointerDown(eventData);
        if (TouchScreenKeyboard::get_isSupported() && (!keyboard || !keyboard->get_active()))
        {
            OnSelect(eventData);
            return;
        }
        const bool shift = Input::GetKey(static_cast<KeyCode>(304)) || Input::GetKey(static_cast<KeyCode>(303));
        const float now = Time::get_unscaledTime();
        const bool doubleClick = now < lastClickTime + doubleClickInterval;
        lastClickTime = now;
        if (wasFocused || !selectOnActivate)
        {
            const Vector2 point = eventData->pointerPressRaycast.screenPosition;
            const mrt::Ref<Camera> camera = eventData->get_pressEventCamera();
            int32_t side = 0;
            const int32_t index = CharIndexAndSideAt(point, camera, side);
            if (index >= 0)
            {
                const int32_t at = TextIndexFromCharIndex(index) + (side == 2 ? 1 : 0);
                FocusTextIndex(at);
                if (!shift)
                    AnchorTextIndex(at);
            }
            const int32_t word = doubleClick ? WordAt(point, camera) : -1;
            if (doubleClick && word < 0)
            {
                AnchorCharIndex(CharIndexFromTextIndex(AnchorTextIndex()));
                FocusTextIndex(FocusTextIndex() + 1);
                FocusCharIndex(CharIndexFromTextIndex(FocusTextIndex()));
            }
            else if (doubleClick)
            {
                const MTX_WordInfo& found = Layout()->words[static_cast<size_t>(word)];
                AnchorCharIndex(found.firstCharIndex);
                FocusCharIndex(found.lastCharIndex + 1);
                AnchorTextIndex(TextIndexFromCharIndex(anchorCharIndex));
                FocusTextIndex(TextIndexFromCharIndex(found.lastCharIndex + 1));
            }
            else
            {
                AnchorCharIndex(CharIndexFromTextIndex(AnchorTextIndex()));
                FocusCharIndex(CharIndexFromTextIndex(AnchorTextIndex()));
            }
        }
        RefreshLabel();
        eventData->Use();
    }

    void MTX_TextInputField::OnBeginDrag(const mrt::Ref<UI::PointerEventData>& eventData)
    {
        if (CanDrag(eventData))
            dragging = true;
    }

    void MTX_TextInputField::OnEndDrag(const mrt::Ref<UI::PointerEventData>& eventData)
    {
        if (CanDrag(eventData))
            dragging = false;
    }

    void MTX_TextInputField::OnDrag(const mrt::Ref<UI::PointerEventData>& eventData)
    {
        if (!CanDrag(eventData))
            return;
        const mrt::Ref<Camera> camera = eventData->get_pressEventCamera();
        int32_t side = 0;
        const int32_t index = CharIndexAndSideAt(eventData->position, camera, side);
        if (side == 2)
            FocusTextIndex(TextIndexFromCharIndex(index) + 1);
        else if (side == 1)
            FocusTextIndex(TextIndexFromCharIndex(index));
        FocusCharIndex(CharIndexFromTextIndex(FocusTextIndex()));
        MarkCaretDirty();
        dragOutside = Alive(viewport) && !RectTransformUtility::RectangleContainsScreenPoint(viewport, eventData->position, camera);
        if (dragOutside && !dragRoutine)
            dragRoutine = StartCoroutine(mrt::Ref<mrt::IEnumerator>(mrt::New<MTX_DragScrollRoutine>(mrt::RefTo(this), eventData)));
        eventData->Use();
    }

    mrt::Ref<RectTransform> MTX_TextInputFieldRoutineAccess::ScrollRect(Field& f)
    {
        if (!f.dragging || !f.dragOutside || !Alive(f.viewport))
            return nullptr;
        return f.viewport;
    }

    bool MTX_TextInputFieldRoutineAccess::PointerPosition(const mrt::Ref<UI::PointerEventData>& eventData, Vector2& position)
    {
        position = eventData->position;
        return true;
    }

    mrt::Ref<mrt::Object> MTX_TextInputFieldRoutineAccess::StepWait(Field&, float seconds) { return mrt::New<WaitForSeconds>(seconds); }
}
