/*
 * Watches two kinds of input field for the moment they gain focus and for the end of an edit. In
 * both widgets Awake finds the field, Start replaces its end-of-edit event with one that calls
 * back weakly, and Update compares focus with the previous frame. The text saved on gaining focus
 * is what OnEditEnded restores. TextInputWidget also remembers whether the player has changed the
 * text, and stops clearing it from then on.
 */
#include "game/foundation/ui/TextInputWidgets.h"

#include <algorithm>

#include "game/foundation/ui/ButtonWidget.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    namespace
    {
        // Turns a missing field into a null reference exception at the point of use.
        template<class F>
        void Require(const mrt::Ref<F>& field)
        {
            if (!field)
                mrt::ThrowNullReference();
        }
    }

    // InputFieldRestorer

    InputFieldRestorer::InputFieldRestorer() : previousText(mrt::String::Empty()) {}

    void InputFieldRestorer::Awake() { field = get_gameObject()->GetComponent<VezozEngine::UI::InputField>(); }

    void InputFieldRestorer::Start()
    {
        Require(field);
        // Listeners set on the prefab are dropped.
        field->set_onEndEdit(mrt::New<VezozEngine::UI::InputField::SubmitEvent>());
        // Held weakly by the field's event, as the button's handler is.
        mrt::WeakRef<InputFieldRestorer> weak{mrt::Ref<InputFieldRestorer>(this)};
        field->get_onEndEdit()->AddListener(VezozEngine::UI::InputField::SubmitEvent::Callback::FromCallable([weak](mrt::Ref<mrt::String> text) {
            // Once the widget is gone the lock gives null and the event does nothing.
            if (const mrt::Ref<InputFieldRestorer> self = weak.Lock())
                self->OnEditEnded(text);
        }));
    }

    void InputFieldRestorer::Update()
    {
        Require(field);
        const bool focused = field->get_isFocused();
        // True just on the first frame seen with focus; otherwise the text would be wiped while
        // the player types.
        if (focused && !wasFocused)
        {
            // Saved before the field is emptied, or there would be nothing to restore.
            previousText = field->get_text();
            field->set_text(mrt::String::Empty());
        }
        wasFocused = focused;
    }

    void InputFieldRestorer::OnEditEnded(const mrt::Ref<mrt::String>& text)
    {
        // Spaces count as text here, unlike in TextInputWidget, where a blank text is also
        // replaced.
        if (!text || text->Length() == 0)
            field->set_text(previousText);
    }

    void InputFieldRestorer::Bind(mrt::ClassBuilder<InputFieldRestorer>& c)
    {
        c.Field("extra", &InputFieldRestorer::extra);
        c.Method("Awake", &InputFieldRestorer::Awake);
        c.Method("Start", &InputFieldRestorer::Start);
        c.Method("Update", &InputFieldRestorer::Update);
    }

    // TextInputWidget

    TextInputWidget::TextInputWidget() : previousText(mrt::String::Empty()) { logger = TallowinCommonCore::Logger::For<TextInputWidget>(); }

    void TextInputWidget::Awake() { field = get_gameObject()->GetComponent<Field>(); }

    void TextInputWidget::Start()
    {
        Require(field);
        // A new event drops the listeners the field had before.
        field->set_EditEnded(mrt::New<Field::EditEvent>());
        // The field's event holds the widget weakly: the widget holds the field.
        mrt::WeakRef<TextInputWidget> weak{mrt::Ref<TextInputWidget>(this)};
        field->get_EditEnded()->AddListener(Field::EditEvent::Callback::FromCallable([weak](mrt::Ref<mrt::String> text) {
            if (const mrt::Ref<TextInputWidget> self = weak.Lock())
                self->OnEditEnded(text);
        }));
        // Without settings every kind is unlimited, as the settings' own
        // answer for a kind without a limit.
        mrt::Ref<GameConfig> settings = config ? config : ButtonWidget::CurrentSettings();
        // A config set on the widget wins over the current settings.
        const int32_t limit = settings ? settings->GetTextInputLimit(kind) : INT32_MAX;
        // A negative limit is raised to 0: -1 becomes 0, while 20 stays 20.
        field->set_MaxLength(std::max(0, limit));
    }

    void TextInputWidget::Update()
    {
        Require(field);
        const bool focused = field->get_HasFocus();
        if (focused && !wasFocused)
        {
            previousText = field->get_Text();
            // Text the player has already changed is kept for further editing; a proposal is
            // cleared.
            if (!edited)
                field->set_Text(mrt::String::Empty());
            // Raised after the clearing, so a handler that reads the text sees what the player
            // sees.
            if (Focused)
                Focused->Invoke();
        }
        wasFocused = focused;
    }

    void TextInputWidget::OnEditEnded(const mrt::Ref<mrt::String>& text)
    {
        // Restored before the comparison below, so leaving the field blank does not count as a
        // change. With \"Guest\" proposed, two spaces bring back \"Guest\" and edited stays false;
        // \"Ann\" sets it to true.
        if (mrt::String::IsNullOrWhiteSpace(text))
            field->set_Text(previousText);
        if (!edited && !mrt::String::Equals(field->get_Text(), previousText))
            edited = true;
        // Raised last and for every ended edit, changed or not, so handlers read the final text.
        if (EditEnded)
            EditEnded->Invoke();
    }

    mrt::Ref<mrt::String> TextInputWidget::GetText()
    {
        Require(field);
        return field->get_Text();
    }

    void TextInputWidget::SetText(const mrt::Ref<mrt::String>& text)
    {
        Require(field);
        if (!text)
        {
            // A null text is logged and treated as an empty one instead of throwing.
            logger->Error(kNullTextError);
            field->set_Text(mrt::String::Empty());
            return;
        }
        field->set_Text(text);
        edited = false;
    }

    void TextInputWidget::SetValueChangedListener(const mrt::Ref<TextListener>& listener)
    {
        Require(field);
        if (!field->get_ValueChanged())
            field->set_ValueChanged(mrt::New<Field::ChangeEvent>());
        // The field has one listener at a time through this method: a new one replaces all that
        // were on the event, including those added elsewhere.
        field->get_ValueChanged()->RemoveAllListeners();
        field->get_ValueChanged()->AddListener(listener);
    }

    void TextInputWidget::Bind(mrt::ClassBuilder<TextInputWidget>& c)
    {
        c.Field("config", &TextInputWidget::config);
        c.Field("kind", &TextInputWidget::kind);
        c.Method("Awake", &TextInputWidget::Awake);
        c.Method("Start", &TextInputWidget::Start);
        c.Method("Update", &TextInputWidget::Update);
        c.Method("GetText", &TextInputWidget::GetText);
        c.Method("SetText", &TextInputWidget::SetText, {"text"});
    }

    void RegisterTextInputWidgetClasses(mrt::Assembly& a)
    {
        a.Register<InputFieldRestorer>("Game", "InputFieldRestorer");
        a.Register<TextInputWidget>("Game", "TextInputWidget");
    }
}
