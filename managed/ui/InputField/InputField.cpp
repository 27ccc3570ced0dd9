/*
 * Holds the settings, text assignment, enabling and type registration of the text input field.
 * Most setters compare first and do follow-up work, such as redrawing or switching the content
 * type, only on a real change. The content type is a preset for input type, keyboard and
 * validation, so setting one of those by hand turns it into Custom. Assigned text is filtered,
 * validated, cut to the limit and passed to the keyboard before listeners hear of it. Callbacks on
 * the text component keep label and caret in step with it, and are added on enabling and removed
 * on disabling.
 */
#include "managed/ui/InputField/InputField.h"

#include "managed/engine/Graphics/Mesh.h"
#include "managed/engine/IMGUI/Event.h"
#include "managed/engine/Scripting/AttributeHelperEngine.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Core/Graphic.h"
#include "managed/ui/Text/Text.h"
#include "managed/ui/Utility/SetPropertyUtility.h"

namespace VezozEngine::UI
{
    const char16_t InputField::kWordSeparators[6] = {u' ', u'.', u',', u'\t', u'\r', u'\n'};

    namespace
    {
        // Removed from every assigned text; the other two only in a single-line field.
        constexpr std::u16string_view kRemovedAlways(u"\0", 1);
        constexpr std::u16string_view kRemovedSingleLine[2] = {u"\n", u"\r"};

        // Each search resumes where the last match was cut out, so neighbours are caught too:
        // "a\n\nb" matches at 1, then at 1 again, and ends as "ab". The removed view must not be
        // empty, since an empty one matches everywhere and the loop would not end; that is why the
        // null character above is given with an explicit length of 1.
        std::u16string Without(std::u16string text, std::u16string_view removed)
        {
            for (size_t at = text.find(removed); at != std::u16string::npos; at = text.find(removed, at))
                text.erase(at, removed.size());
            return text;
        }
    }

    // Events and texts start as real objects, so code that runs before any fields are loaded does
    // not meet null in them.
    InputField::InputField()
        : m_OnEndEdit(mrt::New<SubmitEvent>()),
          m_OnValueChanged(mrt::New<OnChangeEvent>()),
          m_Text(mrt::String::Empty()),
          m_TextBeforeEditing(mrt::String::Empty()),
          m_ProcessingEvent(mrt::New<Event>())
    {
        EnforceTextHOverflow();
    }

    void InputField::set_placeholder(const mrt::Ref<Graphic>& value) { SetPropertyUtility::SetClass(m_Placeholder, value); }

    void InputField::set_contentType(ContentType value)
    {
        // Setting the type it already has does not apply the preset again.
        if (SetPropertyUtility::SetStruct(m_ContentType, value))
            EnforceContentType();
    }

    void InputField::set_lineType(LineType value)
    {
        if (SetPropertyUtility::SetStruct(m_LineType, value))
        {
            // Standard and Autocorrected leave the line type open, so they may stay. Other presets
            // force a single line, so a Pin field made multi-line, for example, becomes Custom.
            SetToCustomIfContentTypeIsNot({ContentType::Standard, ContentType::Autocorrected});
            EnforceTextHOverflow();
        }
    }

    // Every preset fixes the input type, so none of them still describes the field once it is set
    // by hand. The same holds for the keyboard type and the character validation below.
    void InputField::set_inputType(InputType value)
    {
        if (SetPropertyUtility::SetStruct(m_InputType, value))
            SetToCustom();
    }

    void InputField::set_keyboardType(TouchScreenKeyboardType value)
    {
        if (SetPropertyUtility::SetStruct(m_KeyboardType, value))
            SetToCustom();
    }

    void InputField::set_characterValidation(CharacterValidation value)
    {
        if (SetPropertyUtility::SetStruct(m_CharacterValidation, value))
            SetToCustom();
    }

    // Zero means no limit, and negative values are stored as zero, so passing -5 when the limit is
    // already 0 is no change and ends here. This setter does not shorten the current text itself;
    // set_text applies the limit to what is assigned later.
    void InputField::set_characterLimit(int32_t value)
    {
        if (SetPropertyUtility::SetStruct(m_CharacterLimit, value < 0 ? 0 : value))
        {
            UpdateLabel();
            // The keyboard is handed the value as given.
            if (m_Keyboard)
                m_Keyboard->set_characterLimit(value);
        }
    }

    void InputField::set_asteriskChar(char16_t value)
    {
        if (SetPropertyUtility::SetStruct(m_AsteriskChar, value))
            UpdateLabel();
    }

    void InputField::set_caretBlinkRate(float value)
    {
        // The comparison stands first so that the rate is stored in any case; the caret is
        // restarted only while the field accepts input.
        if (SetPropertyUtility::SetStruct(m_CaretBlinkRate, value) && m_AllowInput)
            SetCaretActive();
    }

    void InputField::set_caretWidth(int32_t value)
    {
        if (SetPropertyUtility::SetStruct(m_CaretWidth, value))
            MarkGeometryAsDirty();
    }

    Color InputField::get_caretColor() const
    {
        if (m_CustomCaretColor)
            return m_CaretColor;
        // Without a custom color the caret takes the color of the text, so a missing text
        // component raises the managed null reference error.
        if (!m_TextComponent)
            mrt::ThrowNullReference();
        return m_TextComponent->get_color();
    }

    // The color is stored even while the custom color is switched off; get_caretColor returns it
    // only once that switch is on.
    void InputField::set_caretColor(Color value)
    {
        if (SetPropertyUtility::SetColor(m_CaretColor, value))
            MarkGeometryAsDirty();
    }

    void InputField::set_customCaretColor(bool value)
    {
        if (m_CustomCaretColor != value)
        {
            m_CustomCaretColor = value;
            MarkGeometryAsDirty();
        }
    }

    void InputField::set_selectionColor(Color value)
    {
        if (SetPropertyUtility::SetColor(m_SelectionColor, value))
            MarkGeometryAsDirty();
    }

    void InputField::set_onEndEdit(const mrt::Ref<SubmitEvent>& value) { SetPropertyUtility::SetClass(m_OnEndEdit, value); }
    void InputField::set_onValueChanged(const mrt::Ref<OnChangeEvent>& value) { SetPropertyUtility::SetClass(m_OnValueChanged, value); }
    // The current text is not checked again; a new validator first takes part when text is next
    // assigned.
    void InputField::set_onValidateInput(const mrt::Ref<OnValidateInput>& value) { SetPropertyUtility::SetClass(m_OnValidateInput, value); }

    // Applies the row of the current content type to the dependent settings. A type outside the
    // nine rows, as Custom is meant to be, leaves them as they are.
    void InputField::EnforceContentType()
    {
        struct Preset
        {
            // False where the preset leaves the choice between single and multi-line to the user.
            bool setsLine;
            InputType input;
            TouchScreenKeyboardType keyboard;
            CharacterValidation validation;
        };
        using K = TouchScreenKeyboardType;
        using V = CharacterValidation;
        // The rows are found by the number of the content type, so their order must match the
        // enum. A new preset needs its row at the same place, and the bound of 9 below has to grow
        // with the table.
        static constexpr Preset kPresets[9] = {
            {false, InputType::Standard, K::Default, V::None},
            {false, InputType::AutoCorrect, K::Default, V::None},
            {true, InputType::Standard, K::NumberPad, V::Integer},
            {true, InputType::Standard, K::NumbersAndPunctuation, V::Decimal},
            {true, InputType::Standard, K::ASCIICapable, V::Alphanumeric},
            {true, InputType::Standard, K::NamePhonePad, V::Name},
            {true, InputType::Standard, K::EmailAddress, V::EmailAddress},
            {true, InputType::Password, K::Default, V::None},
            {true, InputType::Password, K::NumberPad, V::Integer},
        };
        const int32_t type = static_cast<int32_t>(m_ContentType);
        if (type >= 0 && type < 9)
        {
            const Preset& preset = kPresets[type];
            if (preset.setsLine)
                m_LineType = LineType::SingleLine;
            // The fields are written directly because the setters would call SetToCustom and undo
            // the content type being applied.
            m_InputType = preset.input;
            m_KeyboardType = preset.keyboard;
            m_CharacterValidation = preset.validation;
        }
        // The preset may have changed the line type, on which the overflow mode depends.
        EnforceTextHOverflow();
    }

    // The mode follows from the line type and lives on the text component, so this has to run
    // again whenever either of them changes. With no component there is nothing to set.
    void InputField::EnforceTextHOverflow()
    {
        if (!m_TextComponent)
            return;
        m_TextComponent->set_horizontalOverflow(get_multiLine() ? 0 : 1);
    }

    // Callers store their own setting first. Switching to Custom then runs EnforceContentType,
    // which has no row for Custom and so does not overwrite what was just stored.
    void InputField::SetToCustomIfContentTypeIsNot(std::initializer_list<ContentType> allowed)
    {
        if (m_ContentType == ContentType::Custom)
            return;
        for (ContentType type : allowed)
            if (m_ContentType == type)
                return;
        set_contentType(ContentType::Custom);
    }

    void InputField::SetToCustom()
    {
        if (m_ContentType != ContentType::Custom)
            set_contentType(ContentType::Custom);
    }

    void InputField::set_text(const mrt::Ref<mrt::String>& value)
    {
        // Equal text ends here, so listeners are not told and neither caret nor keyboard is
        // touched.
        if (mrt::String::Equals(value, m_Text))
            return;
        std::u16string text(mrt::ViewOf(value));
        text = Without(std::move(text), kRemovedAlways);
        // Only SingleLine loses its line breaks: "a\r\nb" becomes "ab". MultiLineSubmit keeps
        // them, although its name also speaks of submitting.
        if (m_LineType == LineType::SingleLine)
            for (std::u16string_view removed : kRemovedSingleLine)
                text = Without(std::move(text), removed);

        if (m_OnValidateInput || m_CharacterValidation != CharacterValidation::None)
        {
            // The text is rebuilt from empty, so each character is judged against those accepted
            // before it, not against the old text.
            m_Text = mrt::String::Empty();
            const int32_t length = static_cast<int32_t>(text.size());
            // Set unclamped: the checks below read them.
            m_CaretPosition = m_CaretSelectPosition = length;
            // The limit counts characters examined, not characters kept. With a limit of 3 and a
            // validator that drops letters, "a1b2" is read as far as "a1b" and gives "1".
            const int32_t count = m_CharacterLimit > 0 ? std::min(m_CharacterLimit, length) : length;
            std::u16string kept;
            for (int32_t i = 0; i < count; ++i)
            {
                // A validator supplied by the user replaces the built-in check entirely. Either
                // may return a different character to store, or 0 to drop this one.
                const char16_t c = m_OnValidateInput ? m_OnValidateInput->Invoke(m_Text, m_Text->Length(), text[i])
                                                     : Validate(m_Text, m_Text->Length(), text[i]);
                if (c != 0)
                {
                    kept.push_back(c);
                    // m_Text must be renewed after every accepted character because the next check
                    // reads it and its length.
                    m_Text = mrt::String::New(kept);
                }
            }
        }
        else
        {
            // Without validation the text is simply cut: "abcdef" with a limit of 4 becomes
            // "abcd".
            if (m_CharacterLimit > 0 && static_cast<int32_t>(text.size()) > m_CharacterLimit)
                text.resize(static_cast<size_t>(m_CharacterLimit));
            m_Text = mrt::String::New(text);
        }
        // The keyboard receives the filtered text rather than the raw value, so that both hold the
        // same.
        if (m_Keyboard)
            m_Keyboard->set_text(m_Text);
        const int32_t length = m_Text->Length();
        // A caret past the end pulls the selection end along, while a selection end past it moves
        // alone. For length 4, caret 6 and selection 2 both become 4, but caret 2 and selection 6
        // become 2 and 4. After validation both stood at the unfiltered length, so if characters
        // were dropped they land at the end of what is left.
        if (m_CaretPosition > length)
            m_CaretPosition = m_CaretSelectPosition = length;
        else if (m_CaretSelectPosition > length)
            m_CaretSelectPosition = length;
        // Comes last, so that listeners see the final text with a caret inside it.
        SendOnValueChangedAndUpdateLabel();
    }

    // Requires a text component; the callers check for one. Changed vertices refresh both the
    // caret geometry and the label, a changed material only the caret's material.
    void InputField::RegisterTextCallbacks()
    {
        const mrt::Ref<InputField> self = mrt::RefTo(this);
        m_TextComponent->RegisterDirtyVerticesCallback(Graphic::DirtyCallback::Create(self, &InputField::MarkGeometryAsDirty));
        m_TextComponent->RegisterDirtyVerticesCallback(Graphic::DirtyCallback::Create(self, &InputField::UpdateLabel));
        m_TextComponent->RegisterDirtyMaterialCallback(Graphic::DirtyCallback::Create(self, &InputField::UpdateCaretMaterial));
    }

    // Must mirror RegisterTextCallbacks entry by entry. The delegates are created anew, so removal
    // relies on two delegates being equal when target and method are the same, as is usual for
    // managed delegates.
    void InputField::UnregisterTextCallbacks()
    {
        const mrt::Ref<InputField> self = mrt::RefTo(this);
        m_TextComponent->UnregisterDirtyVerticesCallback(Graphic::DirtyCallback::Create(self, &InputField::MarkGeometryAsDirty));
        m_TextComponent->UnregisterDirtyVerticesCallback(Graphic::DirtyCallback::Create(self, &InputField::UpdateLabel));
        m_TextComponent->UnregisterDirtyMaterialCallback(Graphic::DirtyCallback::Create(self, &InputField::UpdateCaretMaterial));
    }

    void InputField::set_textComponent(const mrt::Ref<Text>& value)
    {
        // The callbacks have to come off while m_TextComponent still names the old component.
        if (m_TextComponent)
            UnregisterTextCallbacks();
        if (!SetPropertyUtility::SetClass(m_TextComponent, value))
            return;
        // A newly assigned component does not know this field's line type yet.
        EnforceTextHOverflow();
        if (m_TextComponent)
            RegisterTextCallbacks();
    }

    void InputField::OnEnable()
    {
        Selectable::OnEnable();
        // Must precede the use of the length below, since the text may be null at this point.
        if (!m_Text)
            m_Text = mrt::String::Empty();
        // The visible range starts out as the whole text, 0 to 5 for "hello", before UpdateLabel
        // runs.
        m_DrawStart = 0;
        m_DrawEnd = m_Text->Length();
        UpdateCaretMaterial();
        if (m_TextComponent)
        {
            // Paired with the removal in OnDisable, so a disabled field no longer reacts to its
            // text component.
            RegisterTextCallbacks();
            UpdateLabel();
        }
    }

    void InputField::OnDisable()
    {
        m_BlinkCoroutine = nullptr;
        // Editing is ended while the text component's callbacks, the caret renderer and the mesh
        // are still in place.
        DeactivateInputField();
        if (m_TextComponent)
            UnregisterTextCallbacks();
        // Takes the field out of the rebuild registry so that a queued rebuild does not reach it
        // once disabled.
        CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(mrt::Ref<ICanvasElement>(this));
        if (m_CachedInputRenderer)
            m_CachedInputRenderer->Clear();
        // The field destroys its mesh itself, and the pointer is cleared below so that nothing
        // goes on using the destroyed object.
        if (m_Mesh)
            Object::DestroyImmediate(m_Mesh);
        m_Mesh = nullptr;
        // The base class goes last here and first in OnEnable, so the field's own cleanup runs
        // before the base is disabled.
        Selectable::OnDisable();
    }

    // The field names given here are the keys of stored data. Renaming one needs its old name
    // added as a former name, or values saved earlier no longer find their field.
    void InputField::Bind(mrt::ClassBuilder<InputField>& c)
    {
        using Former = Serialization::FormerlySerializedAsAttribute;
        c.Attr<AddComponentMenu>("UI/Input Field", 31);
        c.Field("m_TextComponent", &InputField::m_TextComponent).Protected().Attr<SerializeField>().Attr<Former>(mrt::Str("text"));
        c.Field("m_Placeholder", &InputField::m_Placeholder).Protected().Attr<SerializeField>();
        c.Field("m_ContentType", &InputField::m_ContentType).Private().Attr<SerializeField>();
        c.Field("m_InputType", &InputField::m_InputType).Private().Attr<SerializeField>().Attr<Former>(mrt::Str("inputType"));
        c.Field("m_AsteriskChar", &InputField::m_AsteriskChar).Private().Attr<SerializeField>().Attr<Former>(mrt::Str("asteriskChar"));
        c.Field("m_KeyboardType", &InputField::m_KeyboardType).Private().Attr<SerializeField>().Attr<Former>(mrt::Str("keyboardType"));
        c.Field("m_LineType", &InputField::m_LineType).Private().Attr<SerializeField>();
        c.Field("m_HideMobileInput", &InputField::m_HideMobileInput)
            .Private()
            .Attr<SerializeField>()
            .Attr<Former>(mrt::Str("hideMobileInput"));
        c.Field("m_CharacterValidation", &InputField::m_CharacterValidation)
            .Private()
            .Attr<SerializeField>()
            .Attr<Former>(mrt::Str("validation"));
        c.Field("m_CharacterLimit", &InputField::m_CharacterLimit)
            .Private()
            .Attr<SerializeField>()
            .Attr<Former>(mrt::Str("characterLimit"));
        // Several former names can stand side by side, so data from any of these stages still
        // loads into the one field.
        c.Field("m_OnEndEdit", &InputField::m_OnEndEdit)
            .Private()
            .Attr<SerializeField>()
            .Attr<Former>(mrt::Str("onSubmit"))
            .Attr<Former>(mrt::Str("m_OnSubmit"))
            .Attr<Former>(mrt::Str("m_EndEdit"));
        c.Field("m_OnValueChanged", &InputField::m_OnValueChanged)
            .Private()
            .Attr<SerializeField>()
            .Attr<Former>(mrt::Str("onValueChange"))
            .Attr<Former>(mrt::Str("m_OnValueChange"));
        c.Field("m_CaretColor", &InputField::m_CaretColor).Private().Attr<SerializeField>();
        c.Field("m_CustomCaretColor", &InputField::m_CustomCaretColor).Private().Attr<SerializeField>();
        c.Field("m_SelectionColor", &InputField::m_SelectionColor)
            .Private()
            .Attr<SerializeField>()
            .Attr<Former>(mrt::Str("selectionColor"));
        c.Field("m_Text", &InputField::m_Text).Private().Attr<SerializeField>().Attr<Former>(mrt::Str("mValue"));
        // The range is only an attribute on the field; set_caretBlinkRate and set_caretWidth do
        // not clamp to it.
        c.Field("m_CaretBlinkRate", &InputField::m_CaretBlinkRate).Private().Attr<SerializeField>().Attr<RangeAttribute>(0.0f, 4.0f);
        c.Field("m_CaretWidth", &InputField::m_CaretWidth).Private().Attr<SerializeField>().Attr<RangeAttribute>(1.0f, 5.0f);
        c.Field("m_ReadOnly", &InputField::m_ReadOnly).Private().Attr<SerializeField>();
        // Bound by name so that the engine can find and call it each frame.
        c.Method("LateUpdate", &InputField::LateUpdate);
    }

    // Makes the field and its nested types known to the managed runtime. The interfaces are listed
    // by hand, so one added to the class must be added here too before managed lookups can see it.
    void RegisterInputFieldClasses(mrt::Assembly& ui)
    {
        constexpr const char* kNamespace = "VezozEngine.UI";
        ui.Register<InputField>(kNamespace, "InputField")
            .Implements<IUpdateSelectedHandler>()
            .Implements<IBeginDragHandler>()
            .Implements<IDragHandler>()
            .Implements<IEndDragHandler>()
            .Implements<IPointerClickHandler>()
            .Implements<ISubmitHandler>()
            .Implements<ICanvasElement>()
            .Implements<ILayoutElement>();
        // The slash marks a type nested in InputField. Names and values are paired one by one, so
        // a new enum member needs its own entry here.
        ui.Register<InputField::ContentType>(kNamespace, "InputField/ContentType")
            .Value("Standard", InputField::ContentType::Standard)
            .Value("Autocorrected", InputField::ContentType::Autocorrected)
            .Value("IntegerNumber", InputField::ContentType::IntegerNumber)
            .Value("DecimalNumber", InputField::ContentType::DecimalNumber)
            .Value("Alphanumeric", InputField::ContentType::Alphanumeric)
            .Value("Name", InputField::ContentType::Name)
            .Value("EmailAddress", InputField::ContentType::EmailAddress)
            .Value("Password", InputField::ContentType::Password)
            .Value("Pin", InputField::ContentType::Pin)
            .Value("Custom", InputField::ContentType::Custom);
        ui.Register<InputField::InputType>(kNamespace, "InputField/InputType")
            .Value("Standard", InputField::InputType::Standard)
            .Value("AutoCorrect", InputField::InputType::AutoCorrect)
            .Value("Password", InputField::InputType::Password);
        ui.Register<InputField::CharacterValidation>(kNamespace, "InputField/CharacterValidation")
            .Value("None", InputField::CharacterValidation::None)
            .Value("Integer", InputField::CharacterValidation::Integer)
            .Value("Decimal", InputField::CharacterValidation::Decimal)
            .Value("Alphanumeric", InputField::CharacterValidation::Alphanumeric)
            .Value("Name", InputField::CharacterValidation::Name)
            .Value("EmailAddress", InputField::CharacterValidation::EmailAddress);
        ui.Register<InputField::LineType>(kNamespace, "InputField/LineType")
            .Value("SingleLine", InputField::LineType::SingleLine)
            .Value("MultiLineSubmit", InputField::LineType::MultiLineSubmit)
            .Value("MultiLineNewline", InputField::LineType::MultiLineNewline);
        ui.Register<InputField::EditState>(kNamespace, "InputField/EditState")
            .Value("Continue", InputField::EditState::Continue)
            .Value("Finish", InputField::EditState::Finish);
        // Both event types are marked serializable because the field stores one of each,
        // m_OnEndEdit and m_OnValueChanged.
        ui.Register<InputField::SubmitEvent>(kNamespace, "InputField/SubmitEvent").Serializable();
        ui.Register<InputField::OnChangeEvent>(kNamespace, "InputField/OnChangeEvent").Serializable();
        // The two enumerators are separate classes in C++ but appear to the runtime as nested
        // types under other names, so a lookup must use the names given here.
        ui.Register<InputFieldBlink>(kNamespace, "InputField/CaretBlink").Implements<mrt::IEnumerator>();
        ui.Register<InputFieldDragOutside>(kNamespace, "InputField/MouseDragOutsideRect").Implements<mrt::IEnumerator>();
    }
}
