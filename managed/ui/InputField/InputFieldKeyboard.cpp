// Focus of the input field and the on-screen keyboard: activation requests
// are taken by the next late update, which opens the keyboard and from then
// on copies its text back through the field's validation every frame.

#include <cmath>

#include "managed/ui/InputField/InputField.h"

#include "managed/engine/Application/Application.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/Input/Input.h"
#include "managed/ui/EventSystems/BaseInput.h"
#include "managed/ui/EventSystems/EventSystem.h"
#include "managed/ui/Core/Graphic.h"
#include "managed/ui/Text/Text.h"
#include "managed/ui/Utility/SetPropertyUtility.h"

namespace VezozEngine::UI
{
    namespace
    {
        // The platforms whose keyboard can keep its own text line hidden.
        bool KeyboardLineCanHide(int32_t platform) { return platform == 8 || platform == 11 || platform == 31; }
    }

    bool InputField::get_shouldHideMobileInput() const
    {
        // On platforms 8, 11 and 31 the stored flag decides; elsewhere the answer is true whatever
        // was stored.
        return KeyboardLineCanHide(Application::get_platform()) ? m_HideMobileInput : true;
    }

    void InputField::set_shouldHideMobileInput(bool value) { SetPropertyUtility::SetStruct(m_HideMobileInput, value); }

    // On platform 31 selection alone does not start editing; a click or a submit still raises the
    // request.
    bool InputField::get_shouldActivateOnSelect() const { return Application::get_platform() != 31; }

    // Raises a request that LateUpdate takes up, so several calls in one frame open the field
    // once. The call is ignored without a text component that has a font, or when the field is
    // inactive or not interactable.
    void InputField::ActivateInputField()
    {
        if (!m_TextComponent || !m_TextComponent->get_font() || !IsActive() || !IsInteractable())
            return;
        // The field is still editing but its keyboard went inactive. LateUpdate opens nothing
        // while m_AllowInput is true, so the keyboard has to be revived here.
        if (m_AllowInput && m_Keyboard && !m_Keyboard->get_active())
        {
            m_Keyboard->set_active(true);
            m_Keyboard->set_text(m_Text);
        }
        m_ShouldActivateNextUpdate = true;
    }

    void InputField::ActivateInputFieldInternal()
    {
        const mrt::Ref<EventSystem> system = EventSystem::get_current();
        if (!system)
            return;
        // Selecting the field can come back through OnSelect and raise the request again; the next
        // LateUpdate discards it because m_AllowInput is true by then.
        if (system->get_currentSelectedGameObject() != get_gameObject())
            system->SetSelectedGameObject(get_gameObject());
        if (TouchScreenKeyboard::get_isSupported())
        {
            const mrt::Ref<BaseInput> source = get_input();
            if (source && source->get_touchSupported())
                TouchScreenKeyboard::set_hideInput(get_shouldHideMobileInput());
            m_Keyboard = TouchScreenKeyboard::Open(m_Text, m_KeyboardType, m_InputType == InputType::AutoCorrect, get_multiLine(),
                                                   m_InputType == InputType::Password, false, mrt::String::Empty(), m_CharacterLimit);
            MoveTextEnd(false);
        }
        else
        {
            if (const mrt::Ref<BaseInput> source = get_input())
                source->set_imeCompositionMode(IMECompositionMode::On);
            SelectAll();
        }
        m_AllowInput = true;
        // The rollback text for a cancel, taken before the first edit. Clearing m_WasCanceled
        // keeps an earlier cancel from undoing this session in DeactivateInputField.
        m_TextBeforeEditing = m_Text;
        m_WasCanceled = false;
        SetCaretVisible();
        UpdateLabel();
    }

    void InputField::LateUpdate()
    {
        if (m_ShouldActivateNextUpdate)
        {
            m_ShouldActivateNextUpdate = false;
            if (!m_AllowInput)
            {
                ActivateInputFieldInternal();
                return;
            }
        }
        if (!TouchScreenKeyboard::get_isSupported() || !m_AllowInput)
            return;
        AssignPositioningIfNeeded();

        // The session ends here. The last text is read first because OnDeselect can drop the
        // keyboard; status 2 marks a cancel, which makes DeactivateInputField put the old text
        // back.
        if (!m_Keyboard || m_Keyboard->get_status() != 0)
        {
            if (m_Keyboard)
            {
                if (!m_ReadOnly)
                    set_text(m_Keyboard->get_text());
                if (m_Keyboard->get_status() == 2)
                    m_WasCanceled = true;
            }
            OnDeselect(nullptr);
            return;
        }

        const mrt::Ref<mrt::String> typed = m_Keyboard->get_text();
        if (!mrt::String::Equals(m_Text, typed))
        {
            if (m_ReadOnly)
                m_Keyboard->set_text(m_Text);
            else
            {
                // The text is rebuilt from nothing so that each character is validated against
                // what was accepted before it. If validation refuses the 'a' of "1a2", the '2' is
                // checked at position 1 against "1", and "12" remains.
                m_Text = mrt::String::Empty();
                std::u16string kept;
                const std::u16string chars(mrt::ViewOf(typed));
                for (char16_t c : chars)
                {
                    if (c == u'\r' || c == 3)
                        c = u'\n';
                    // A custom validator replaces the built-in rules rather than adding to them. A
                    // result of 0 drops the character.
                    if (m_OnValidateInput)
                        c = m_OnValidateInput->Invoke(m_Text, m_Text->Length(), c);
                    else if (m_CharacterValidation != CharacterValidation::None)
                        c = Validate(m_Text, m_Text->Length(), c);
                    // Tested after validation, so a line break the validator drops submits
                    // nothing. "ab\ncd" ends the session with "ab". The return matters because
                    // OnDeselect can release m_Keyboard, which the code after the loop uses.
                    if (m_LineType == LineType::MultiLineSubmit && c == u'\n')
                    {
                        m_Keyboard->set_text(m_Text);
                        OnDeselect(nullptr);
                        return;
                    }
                    if (c != 0)
                    {
                        kept.push_back(c);
                        m_Text = mrt::String::New(kept);
                    }
                }
                // The limit counts kept characters, and 0 means no limit: with 3, "abcde" becomes
                // "abc".
                if (m_CharacterLimit > 0 && m_Text->Length() > m_CharacterLimit)
                    m_Text = m_Text->Substring(0, m_CharacterLimit);
                if (m_Keyboard->get_canGetSelection())
                    UpdateCaretFromKeyboard();
                else
                {
                    set_caretSelectPositionInternal(m_Text->Length());
                    set_caretPositionInternal(m_Text->Length());
                }
                // Written back only when validation or the limit changed something, so that the
                // next frame finds both texts equal.
                if (!mrt::String::Equals(m_Text, typed))
                    m_Keyboard->set_text(m_Text);
                SendOnValueChangedAndUpdateLabel();
            }
        }
        else if (m_HideMobileInput)
        {
            if (m_Keyboard->get_canSetSelection())
            {
                // A selection dragged to the left is handed over forwards, so
                // the keyboard never sees a negative length.
                const int32_t caret = get_caretPositionInternal();
                const int32_t select = get_caretSelectPositionInternal();
                // A caret at 5 with the select end at 2 becomes start 2, length 3.
                m_Keyboard->set_selection(RangeInt(std::min(caret, select), std::abs(select - caret)));
            }
        }
        else if (m_Keyboard->get_canGetSelection())
            UpdateCaretFromKeyboard();

        // Asked again because the keyboard may have closed since the check above. The null test
        // covers a value-changed listener that deactivated the field, which clears m_Keyboard.
        if (m_Keyboard && m_Keyboard->get_status() != 0)
        {
            if (m_Keyboard->get_status() == 2)
                m_WasCanceled = true;
            OnDeselect(nullptr);
        }
    }

    // Start 2 with length 3 puts the caret at 2 and the select end at 5. This can run every frame,
    // so the label and the blink are touched only when an end really moved.
    void InputField::UpdateCaretFromKeyboard()
    {
        const RangeInt selection = m_Keyboard->get_selection();
        const int32_t start = selection.start;
        const int32_t end = selection.start + selection.length;
        bool changed = false;
        if (get_caretPositionInternal() != start)
        {
            changed = true;
            set_caretPositionInternal(start);
        }
        if (get_caretSelectPositionInternal() != end)
        {
            changed = true;
            set_caretSelectPositionInternal(end);
        }
        if (changed)
        {
            m_BlinkStartTime = Time::get_unscaledTime();
            UpdateLabel();
        }
    }

    void InputField::DeactivateInputField()
    {
        // A second call ends here. As m_AllowInput is cleared before the callbacks below, a
        // listener that deactivates the field again also returns at once.
        if (!m_AllowInput)
            return;
        m_HasDoneFocusTransition = false;
        m_AllowInput = false;
        if (m_Placeholder)
            m_Placeholder->set_enabled(mrt::String::IsNullOrEmpty(m_Text));
        if (m_TextComponent && IsInteractable())
        {
            // The rollback comes before SendOnSubmit so that listeners find the restored text, not
            // the abandoned edit.
            if (m_WasCanceled)
                set_text(m_TextBeforeEditing);
            SendOnSubmit();
            if (m_Keyboard)
            {
                m_Keyboard->set_active(false);
                m_Keyboard = nullptr;
            }
            m_CaretPosition = m_CaretSelectPosition = 0;
            if (const mrt::Ref<BaseInput> source = get_input())
                source->set_imeCompositionMode(IMECompositionMode::Auto);
        }
        MarkGeometryAsDirty();
    }

    void InputField::OnSelect(const mrt::Ref<BaseEventData>& eventData)
    {
        Selectable::OnSelect(eventData);
        if (get_shouldActivateOnSelect())
            ActivateInputField();
    }

    void InputField::OnDeselect(const mrt::Ref<BaseEventData>& eventData)
    {
        // Deactivation goes first: it clears m_HasDoneFocusTransition, which would otherwise make
        // DoStateTransition turn the base class's next state into Highlighted.
        DeactivateInputField();
        Selectable::OnDeselect(eventData);
    }

    void InputField::OnPointerClick(const mrt::Ref<PointerEventData>& eventData)
    {
        if (eventData->button != PointerEventData::InputButton::Left)
            return;
        ActivateInputField();
    }

    void InputField::OnSubmit(const mrt::Ref<BaseEventData>&)
    {
        if (!IsActive() || !IsInteractable())
            return;
        if (!m_AllowInput)
            m_ShouldActivateNextUpdate = true;
    }

    void InputField::DoStateTransition(SelectionState state, bool instant)
    {
        // The first Pressed passes and sets the latch; later states become Highlighted until
        // DeactivateInputField releases it. Pressed followed by Normal is therefore shown as
        // Pressed, then Highlighted.
        if (m_HasDoneFocusTransition)
            state = SelectionState::Highlighted;
        else if (state == SelectionState::Pressed)
            m_HasDoneFocusTransition = true;
        Selectable::DoStateTransition(state, instant);
    }
}
