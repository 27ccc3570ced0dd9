// The field's settings and their effects, its events, the character
// filter, how it gains and loses focus, and its enable and disable steps.

#include "managed/text-mesh/controls/TextInputField.h"

#include <algorithm>

#include "Platform/ManagedRuntime/Regex.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/Debug.h"
#include "managed/engine/Graphics/Texture2D.h"
#include "managed/engine/Input/Input.h"
#include "managed/engine/Scripting/AttributeHelperEngine.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/text-mesh/components/ChangeNotifications.h"
#include "managed/ui/Core/Graphic.h"
#include "managed/ui/EventSystems/EventSystem.h"
#include "managed/ui/Layout/LayoutElement.h"
#include "managed/ui/Utility/SetPropertyUtility.h"
#include "managed/ui/Utility/UnicodeChars.h"

namespace VezozEngine::TextMesh
{
    using UI::SetPropertyUtility;
    using namespace UI::UnicodeChars;

    // Holds the field's settings, judges typed characters and carries the field into and out of
    // editing. Setters store a value and run its side effects; a content kind fills in several
    // settings at once, and changing one of those by hand turns the kind into UserDefined.
    // Selecting or clicking the field only requests activation; LateUpdate later calls Activate,
    // and OnDeselect or OnDisable leads to Deactivate, which restores a cancelled text and raises
    // the closing events. OnEnable builds the caret object and registers the callbacks that
    // OnDisable takes away again.
    const char16_t MTX_TextInputField::wordSeparators[6] = {u' ', u'.', u',', u'\t', u'\r', u'\n'};

    namespace
    {
        constexpr std::u16string_view kDecimalPoint = u".";
        constexpr std::u16string_view kApostrophe = u"'";
        // The punctuation the mail filter accepts freely; the at sign and the dot have rules of
        // their own in FilterChar.
        constexpr std::u16string_view kMailSpecials = u"!#$%&'*+/=?^_`{|}~-";
        // The engine's flags of objects that are neither saved nor shown.
        constexpr int32_t kCaretHideFlags = 52;

        bool Contains(std::u16string_view text, std::u16string_view part) { return text.find(part) != std::u16string_view::npos; }

        // The event setters accept null, so an absent event is passed over here and the callers
        // need no test.
        template <class E> void Raise(const mrt::Ref<E>& event, const mrt::Ref<mrt::String>& value)
        {
            if (event)
                event->Invoke(value);
        }
    }

    // Events and strings start as objects, not null, so listeners can be added and the text's
    // length read straight away.
    MTX_TextInputField::MTX_TextInputField()
        : filterPattern(mrt::String::Empty()),
          editEnded(mrt::New<EditEvent>()),
          submitted(mrt::New<EditEvent>()),
          focusGained(mrt::New<FocusEvent>()),
          focusLost(mrt::New<FocusEvent>()),
          rangeSelected(mrt::New<SelectionRangeEvent>()),
          rangeReleased(mrt::New<SelectionRangeEvent>()),
          valueChanged(mrt::New<ChangeEvent>()),
          text(mrt::String::Empty()),
          textAtActivation(mrt::String::Empty()),
          pendingEvent(mrt::New<Event>())
    {
    }

    // ---- properties

    bool MTX_TextInputField::get_HideNativeInput() const
    {
        const int32_t platform = Application::get_platform();
        // The stored choice counts on these four platform values; on others the getter answers
        // true whatever was stored.
        const bool honoured = platform == 8 || platform == 11 || platform == 23 || platform == 31;
        return honoured ? hideNativeInput : true;
    }

    // SetStruct, SetClass and SetColor store the value and answer whether it differed from the one
    // held. Setters that test the answer run their side effects on a real change alone.
    void MTX_TextInputField::set_HideNativeInput(bool value) { SetPropertyUtility::SetStruct(hideNativeInput, value); }

    void MTX_TextInputField::set_BlinkRate(float value)
    {
        // Without focus the new rate is just stored, since Activate restarts the blink anyway.
        if (SetPropertyUtility::SetStruct(blinkRate, value) && focused)
            EnsureCaretBlink();
    }

    void MTX_TextInputField::set_CaretThickness(int32_t value)
    {
        if (SetPropertyUtility::SetStruct(caretThickness, value))
            MarkCaretDirty();
    }

    void MTX_TextInputField::set_Viewport(const mrt::Ref<RectTransform>& value) { SetPropertyUtility::SetClass(viewport, value); }
    void MTX_TextInputField::set_Label(const mrt::Ref<MTX_TextBase>& value) { SetPropertyUtility::SetClass(label, value); }
    void MTX_TextInputField::set_Placeholder(const mrt::Ref<UI::Graphic>& value) { SetPropertyUtility::SetClass(placeholder, value); }

    void MTX_TextInputField::set_Scrollbar(const mrt::Ref<UI::Scrollbar>& value)
    {
        // Builds a new callback on each use. Removal therefore depends on two callbacks with the
        // same target and method comparing equal.
        const auto listener = [this] { return UI::Scrollbar::ScrollEvent::Callback::Create(mrt::RefTo(this), &MTX_TextInputField::OnScrollbarMoved); };
        // The old scrollbar must lose its listener before the field is overwritten; afterwards
        // there is no reference left to remove it through.
        if (Alive(scrollbar))
            scrollbar->get_onValueChanged()->RemoveListener(listener());
        SetPropertyUtility::SetClass(scrollbar, value);
        if (Alive(scrollbar))
            scrollbar->get_onValueChanged()->AddListener(listener());
    }

    void MTX_TextInputField::set_WheelFactor(float value)
    {
        if (SetPropertyUtility::SetStruct(wheelFactor, value))
            MarkCaretDirty();
    }

    // The caret's own tint applies when useCaretTint is set. Otherwise it follows the label's
    // colour, or white when there is no live label.
    Color MTX_TextInputField::get_CaretTint() const
    {
        if (useCaretTint)
            return caretTint;
        return Alive(label) ? label->get_Color() : Color(1.0f, 1.0f, 1.0f, 1.0f);
    }

    void MTX_TextInputField::set_CaretTint(Color value)
    {
        if (SetPropertyUtility::SetColor(caretTint, value))
            MarkCaretDirty();
    }

    void MTX_TextInputField::set_UseCaretTint(bool value)
    {
        if (SetPropertyUtility::SetStruct(useCaretTint, value))
            MarkCaretDirty();
    }

    void MTX_TextInputField::set_SelectionTint(Color value)
    {
        if (SetPropertyUtility::SetColor(selectionTint, value))
            MarkCaretDirty();
    }

    void MTX_TextInputField::set_EditEnded(const mrt::Ref<EditEvent>& value) { SetPropertyUtility::SetClass(editEnded, value); }
    void MTX_TextInputField::set_Submitted(const mrt::Ref<EditEvent>& value) { SetPropertyUtility::SetClass(submitted, value); }
    void MTX_TextInputField::set_FocusGained(const mrt::Ref<FocusEvent>& value) { SetPropertyUtility::SetClass(focusGained, value); }
    void MTX_TextInputField::set_FocusLost(const mrt::Ref<FocusEvent>& value) { SetPropertyUtility::SetClass(focusLost, value); }
    void MTX_TextInputField::set_RangeSelected(const mrt::Ref<SelectionRangeEvent>& value) { SetPropertyUtility::SetClass(rangeSelected, value); }
    void MTX_TextInputField::set_RangeReleased(const mrt::Ref<SelectionRangeEvent>& value) { SetPropertyUtility::SetClass(rangeReleased, value); }
    void MTX_TextInputField::set_ValueChanged(const mrt::Ref<ChangeEvent>& value) { SetPropertyUtility::SetClass(valueChanged, value); }
    void MTX_TextInputField::set_CharFilterCallback(const mrt::Ref<CharFilterCallback>& value)
    {
        SetPropertyUtility::SetClass(charFilterCallback, value);
    }

    // A negative limit is stored as 0, which the keyboard copy reads as unlimited: -3 and 0 mean
    // the same.
    void MTX_TextInputField::set_MaxLength(int32_t value)
    {
        // The text already held is not cut.
        if (SetPropertyUtility::SetStruct(maxLength, value < 0 ? 0 : value))
            RefreshLabel();
    }

    void MTX_TextInputField::set_GlobalFontSize(float value)
    {
        // NaN fails the comparison and stays NaN.
        if (SetPropertyUtility::SetStruct(globalFontSize, value < 0.0f ? 0.0f : value))
        {
            ApplyGlobalFontSize();
            RefreshLabel();
        }
    }

    void MTX_TextInputField::ApplyGlobalFontSize()
    {
        // The placeholder is any Graphic, so the size reaches it only when it is a live text
        // component.
        if (const mrt::Ref<MTX_TextBase> shown = mrt::Cast<MTX_TextBase>(placeholder); Alive(shown))
            shown->set_FontSize(globalFontSize);
        if (Alive(label))
            label->set_FontSize(globalFontSize);
    }

    void MTX_TextInputField::set_GlobalFont(const mrt::Ref<MTX_FontAssetData>& value)
    {
        if (SetPropertyUtility::SetClass(globalFont, value))
        {
            // The font is handed over before the refresh, so the label is refreshed with the new
            // one.
            ApplyGlobalFont();
            RefreshLabel();
        }
    }

    void MTX_TextInputField::ApplyGlobalFont()
    {
        if (const mrt::Ref<MTX_TextBase> shown = mrt::Cast<MTX_TextBase>(placeholder); Alive(shown))
            shown->set_FontAsset(globalFont);
        if (Alive(label))
            label->set_FontAsset(globalFont);
    }

    // Passed to the label even when the value is unchanged, which also brings a label back in step
    // if its own setting was altered elsewhere.
    void MTX_TextInputField::set_ParseTags(bool value)
    {
        parseTags = value;
        if (Alive(label))
            label->set_TagsEnabled(value);
    }

    void MTX_TextInputField::set_ContentKind(ContentKind value)
    {
        // Setting the same kind again does not reapply its preset.
        if (SetPropertyUtility::SetStruct(contentKind, value))
            ApplyContentKind();
    }

    void MTX_TextInputField::set_LineMode(LineMode value)
    {
        // Both multi-line modes wrap; OneLine does not.
        if (SetPropertyUtility::SetStruct(lineMode, value) && Alive(label))
            label->set_Wrap(lineMode != LineMode::OneLine);
        // Changed or not.
        if (contentKind != ContentKind::FreeText && contentKind != ContentKind::FreeTextCorrected && contentKind != ContentKind::UserDefined)
            set_ContentKind(ContentKind::UserDefined);
    }

    namespace
    {
        // Stores one setting of a preset and, if it changed, marks the field as UserDefined. That
        // kind has no preset row, so ApplyContentKind leaves the value just stored alone. An
        // unchanged value keeps the current kind.
        template <class T> bool StoreAndCustomise(T& field, T value, MTX_TextInputField& owner)
        {
            if (!SetPropertyUtility::SetStruct(field, value))
                return false;
            if (owner.contentKind != MTX_TextInputField::ContentKind::UserDefined)
                owner.set_ContentKind(MTX_TextInputField::ContentKind::UserDefined);
            return true;
        }
    }

    void MTX_TextInputField::set_EntryMode(EntryMode value) { StoreAndCustomise(entryMode, value, *this); }
    void MTX_TextInputField::set_KeyboardKind(int32_t value) { StoreAndCustomise(keyboardKind, value, *this); }
    void MTX_TextInputField::set_CharFilter(CharFilterMode value) { StoreAndCustomise(charFilter, value, *this); }

    void MTX_TextInputField::set_Validator(const mrt::Ref<TextInputValidator>& value)
    {
        // A new validator also ends a preset, but charFilter is left as it is: the validator is
        // consulted only while charFilter is ExternalValidator.
        if (SetPropertyUtility::SetClass(validator, value) && contentKind != ContentKind::UserDefined)
            set_ContentKind(ContentKind::UserDefined);
    }

    void MTX_TextInputField::set_MaskChar(char16_t value)
    {
        if (SetPropertyUtility::SetStruct(maskChar, value))
            RefreshLabel();
    }

    // Copies one preset row into the settings, with contentKind's numeric value as the row index.
    // Kind 2, for instance, gives one line, plain entry, keyboard 4 and the SignedInteger filter.
    // A new kind with a preset needs its row at the matching index and a wider range test below.
    void MTX_TextInputField::ApplyContentKind()
    {
        struct Row
        {
            // False leaves lineMode as the user set it; it does not force several lines.
            bool oneLine;
            EntryMode entry;
            int32_t keyboard;
            CharFilterMode filter;
        };
        using F = CharFilterMode;
        static constexpr Row kRows[9] = {
            {false, EntryMode::Plain, 0, F::NoFilter},          {false, EntryMode::Correcting, 0, F::NoFilter},
            {true, EntryMode::Plain, 4, F::SignedInteger},      {true, EntryMode::Plain, 2, F::SignedDecimal},
            {true, EntryMode::Plain, 1, F::AsciiLettersDigits}, {true, EntryMode::Plain, 0, F::NameLetters},
            {true, EntryMode::Plain, 7, F::MailChars},          {true, EntryMode::Masked, 0, F::NoFilter},
            {true, EntryMode::Masked, 4, F::Digits},
        };
        const int32_t kind = static_cast<int32_t>(contentKind);
        // Kinds without a row, UserDefined among them, keep all current settings.
        if (kind < 0 || kind > 8)
            return;
        const Row& row = kRows[kind];
        if (row.oneLine)
        {
            // This and the three settings below are written directly. Their setters would change
            // contentKind to UserDefined and undo the choice being applied.
            lineMode = LineMode::OneLine;
            if (Alive(label))
                label->set_Wrap(false);
        }
        entryMode = row.entry;
        keyboardKind = row.keyboard;
        charFilter = row.filter;
    }

    // ---- the text and its events

    void MTX_TextInputField::set_Text(const mrt::Ref<mrt::String>& value)
    {
        // A null value is compared before it becomes "": it always changes.
        if (value && text && mrt::String::Equals(value, text))
            return;
        // The value is taken as given: neither the character filter nor maxLength is applied on
        // this path.
        text = value ? value : mrt::String::Empty();
        // The keyboard must get the same text, or the next LateUpdate would see a difference and
        // copy the old text back.
        if (keyboard)
            keyboard->set_text(text);
        const int32_t length = text->Length();
        // Keeps the caret inside a shorter text: with the anchor at 5, replacing "hello" with "hi"
        // puts both ends at 2.
        if (AnchorTextIndex() > length)
        {
            anchorTextIndex = length;
            focusTextIndex = length;
        }
        // A new text is shown from its top; caretMoved then records that the caret's place needs
        // attention.
        ScrollToFraction(0.0f);
        caretMoved = true;
        RaiseValueChanged();
        RefreshLabel();
    }

    void MTX_TextInputField::RaiseValueChanged() { Raise(valueChanged, text); }

    void MTX_TextInputField::NotifyChangeAndRefresh()
    {
        RaiseValueChanged();
        RefreshLabel();
    }

    // ---- the character filter

    char16_t MTX_TextInputField::FilterChar(const mrt::Ref<mrt::String>& current, int32_t position, char16_t c)
    {
        // The character comes back unchanged when there is nothing to check or the field is
        // disabled. In the cases below a return of 0 means refused, and a returned character may
        // differ from the one typed.
        if (charFilter == CharFilterMode::NoFilter || !get_enabled())
            return c;
        const std::u16string_view t = current ? current->View() : std::u16string_view();
        const int32_t length = static_cast<int32_t>(t.size());
        // The neighbours the name and mail rules look at.
        const auto at = [&](int32_t i, char16_t whenEmpty) { return length == 0 ? whenEmpty : t[static_cast<size_t>(std::clamp(i, 0, length - 1))]; };
        switch (charFilter)
        {
        case CharFilterMode::Digits:
            return c >= u'0' && c <= u'9' ? c : 0;
        case CharFilterMode::SignedInteger:
        case CharFilterMode::SignedDecimal:
            // Nothing may go in front of an existing sign: with "-5" and position 0, a typed 3 is
            // refused.
            if (position == 0 && length > 0 && t[0] == u'-')
                return 0;
            if (c >= u'0' && c <= u'9')
                return c;
            // One decimal point per text, and none for integers: "1.2" refuses a second one.
            if (c == u'.')
                return charFilter == CharFilterMode::SignedDecimal && !Contains(t, kDecimalPoint) ? c : 0;
            // Besides position 0, a minus is accepted when either end of the selection is at the
            // start, as when a selected number is typed over.
            if (c == u'-')
                return position == 0 || AnchorTextIndex() == 0 || FocusTextIndex() == 0 ? c : 0;
            return 0;
        case CharFilterMode::AsciiLettersDigits:
            return IsAsciiLetterOrDigit(c) ? c : 0;
        case CharFilterMode::NameLetters: {
            // At the end of the text the index is clamped to the last character, so c0 is then the
            // one just before the caret. An empty text counts as following a space.
            const char16_t c0 = at(position, u' ');
            const char16_t c1 = at(position + 1, u'\n');
            if (IsLetter(c))
            {
                // A word's first letter is raised and later capitals are lowered: "mARY" becomes
                // "Mary", and an s typed after "Mary " becomes S.
                if (IsLower(c) && c0 == u' ')
                    return ToUpper(c);
                // A capital straight after an apostrophe is kept, so "O'B" can be typed.
                if (IsUpper(c) && c0 != u' ' && c0 != u'\'')
                    return ToLower(c);
                return c;
            }
            // No space next to another space or an apostrophe. None at the start of an empty text
            // either, because c0 is then a space.
            if (c == u' ')
                return c0 == u' ' || c0 == u'\'' || c1 == u' ' || c1 == u'\'' ? 0 : c;
            // One apostrophe per text, and not as its first character or after a space.
            if (c == u'\'')
                return c0 == u' ' || c0 == u'\'' || c1 == u'\'' || Contains(t, kApostrophe) ? 0 : c;
            return 0;
        }
        case CharFilterMode::PatternMatch:
            try
            {
                // The pattern is matched against the single character, not the whole text. A
                // pattern such as [a-f] works as a set of allowed characters, while one that needs
                // three characters refuses everything.
                return mrt::Text::RegularExpressions::Regex::IsMatch(mrt::String::New(std::u16string_view(&c, 1)),
                                                                     filterPattern ? filterPattern : mrt::String::Empty())
                           ? c
                           : 0;
            }
            catch (const mrt::ArgumentException::Throwable&)
            {
                // A pattern that does not compile refuses everything; said once.
                if (!patternWarned)
                {
                    patternWarned = true;
                    Debug::LogWarning(mrt::Str("The input field's filter pattern does not compile; every character is refused."),
                                      mrt::RefTo(this));
                }
                return 0;
            }
        case CharFilterMode::MailChars:
            if (IsAsciiLetterOrDigit(c))
                return c;
            // A second at sign is refused wherever it is typed.
            if (c == u'@' && !Contains(t, u"@"))
                return c;
            if (Contains(kMailSpecials, std::u16string_view(&c, 1)))
                return c;
            if (c == u'.')
                return at(position, u' ') == u'.' || at(position + 1, u'\n') == u'.' ? 0 : c;
            return 0;
        case CharFilterMode::ExternalValidator: {
            if (!validator)
                return 0;
            // The validator gets the text and caret as variables it may change, and the field
            // takes both over afterwards. The character it returns is passed on to the caller.
            mrt::Ref<mrt::String> edited = current ? current : mrt::String::Empty();
            int32_t caret = position;
            const char16_t result = validator->Validate(edited, caret, c);
            // The new text is stored before the caret is clamped, so the index is checked with
            // that text in place.
            text = edited ? edited : mrt::String::Empty();
            anchorTextIndex = ClampTextIndex(caret);
            focusTextIndex = ClampTextIndex(caret);
            return result;
        }
        default:
            return 0;
        }
    }

    // ---- focus

    void MTX_TextInputField::RequestActivation()
    {
        // Without a live label and font there is nothing to edit in, and an inactive or
        // non-interactable field must not take focus.
        if (!Alive(label) || !Alive(label->get_FontAsset()) || !IsActive() || !IsInteractable())
            return;
        // The field still has focus but its keyboard was closed: it is shown again and refilled
        // with the current text.
        if (focused && keyboard && !keyboard->get_active())
        {
            keyboard->set_active(true);
            keyboard->set_text(text);
        }
        // Activation itself is left to LateUpdate. For a field already in focus, LateUpdate just
        // clears the flag.
        pendingActivation = true;
    }

    void MTX_TextInputField::Activate()
    {
        const mrt::Ref<UI::EventSystem> system = UI::EventSystem::get_current();
        if (!system)
            return;
        // Selecting the object calls OnSelect, which requests activation once more. That is
        // harmless: focused is true by the next LateUpdate, which then only drops the request.
        if (system->get_currentSelectedGameObject() != get_gameObject())
            system->SetSelectedGameObject(get_gameObject());
        if (TouchScreenKeyboard::get_isSupported())
        {
            if (Input::get_touchSupported())
                TouchScreenKeyboard::set_hideInput(get_HideNativeInput());
            // Masked entry opens the keyboard in its secure form and without correction;
            // correction is asked for in the Correcting mode alone.
            const bool masked = entryMode == EntryMode::Masked;
            keyboard = TouchScreenKeyboard::Open(text, static_cast<TouchScreenKeyboardType>(keyboardKind), !masked && entryMode == EntryMode::Correcting,
                                                 get_IsMultiLine(), masked, false, mrt::String::Empty(), 0);
            MoveToTextEnd(false);
        }
        else
        {
            // With physical keys, input-method composition is switched on for the time of editing;
            // Deactivate returns it to Auto.
            Input::set_imeCompositionMode(IMECompositionMode::On);
            ApplyFocusSelection();
        }
        focused = true;
        // The text that Deactivate puts back if this edit is cancelled.
        textAtActivation = text;
        // Cleared on each activation, so an earlier cancel cannot undo the edit that starts now.
        cancelled = false;
        RestartCaretBlink();
        RefreshLabel();
    }

    void MTX_TextInputField::Deactivate()
    {
        // Several paths can lead here for one edit, such as a deselect followed by OnDisable. The
        // test lets the closing events fire once.
        if (!focused)
            return;
        // Lets DoStateTransition show the real selection state again.
        holdHighlight = false;
        focused = false;
        // The blink ends with focus, so no routine outlives it and the caret
        // is not drawn once editing ended.
        StopCaretBlink();
        if (Alive(placeholder))
            placeholder->set_enabled(mrt::String::IsNullOrEmpty(text));
        if (Alive(label) && IsInteractable())
        {
            // This must run before editEnded is raised, so listeners receive the restored text:
            // "abc" edited to "abcd" and cancelled reports "abc". The keyboard is still held, so
            // set_Text updates it as well.
            if (cancelled && restoreOnCancel)
                set_Text(textAtActivation);
            if (keyboard)
            {
                keyboard->set_active(false);
                // An empty reference is how LateUpdate notices, after a copy or a submit, that the
                // keyboard is no longer its to read.
                keyboard = nullptr;
            }
            if (resetViewOnDeactivate)
            {
                // Caret and selection return to the start and the label to the place recorded in
                // OnEnable, which undoes any scrolling done during editing.
                anchorTextIndex = focusTextIndex = anchorCharIndex = focusCharIndex = 0;
                label->get_RectTransform()->set_localPosition(Vector3(textHomePosition.x, textHomePosition.y, 0.0f));
                if (Alive(caretRect))
                    caretRect->set_localPosition(Vector3(0.0f, 0.0f, 0.0f));
            }
            Raise(editEnded, text);
            RaiseRangeReleased();
            Input::set_imeCompositionMode(IMECompositionMode::Auto);
        }
        MarkCaretDirty();
        // LateUpdate handles this flag before it looks at focus, so the scrollbar is still brought
        // up to date.
        scrollbarDirty = true;
    }

    void MTX_TextInputField::RaiseRangeReleased()
    {
        // A release is reported only while rangeEventSent is set. Clearing the flag afterwards
        // keeps a second call silent until it is set again.
        if (!rangeEventSent)
            return;
        if (rangeReleased)
            rangeReleased->Invoke(text, AnchorTextIndex(), FocusTextIndex());
        rangeEventSent = false;
    }

    // ---- lifecycle

    void MTX_TextInputField::RegisterLabelCallbacks(bool add)
    {
        // The callbacks are new objects on each call, so unregistering works by equality of target
        // and method. Both branches must name the same methods, and the caller must have checked
        // that label is alive.
        const mrt::Ref<MTX_TextInputField> self = mrt::RefTo(this);
        const mrt::Ref<UI::Graphic::DirtyCallback> dirty = UI::Graphic::DirtyCallback::Create(self, &MTX_TextInputField::MarkCaretDirty);
        const mrt::Ref<UI::Graphic::DirtyCallback> align = UI::Graphic::DirtyCallback::Create(self, &MTX_TextInputField::AlignCaretRect);
        const mrt::Ref<UI::Scrollbar::ScrollEvent::Callback> moved =
            UI::Scrollbar::ScrollEvent::Callback::Create(self, &MTX_TextInputField::OnScrollbarMoved);
        if (add)
        {
            // When the label's vertices become dirty, the caret is marked for redrawing and its
            // rectangle is aligned with the label again.
            label->RegisterDirtyVerticesCallback(dirty);
            label->RegisterDirtyVerticesCallback(align);
            if (Alive(scrollbar))
                scrollbar->get_onValueChanged()->AddListener(moved);
        }
        else
        {
            label->UnregisterDirtyVerticesCallback(dirty);
            label->UnregisterDirtyVerticesCallback(align);
            if (Alive(scrollbar))
                scrollbar->get_onValueChanged()->RemoveListener(moved);
        }
    }

    void MTX_TextInputField::OnEnable()
    {
        Selectable::OnEnable();
        // The stored form can fill in text directly, past the constructor and set_Text, so null is
        // ruled out here.
        if (!text)
            text = mrt::String::Empty();
        const auto setCaretMaterial = [this] { caretRenderer->SetMaterial(UI::Graphic::get_defaultGraphicMaterial(), Texture2D::get_whiteTexture()); };
        // The caret object is made once, in play mode. OnDisable clears its renderer but keeps the
        // object, so a later enable finds it alive and skips this block.
        if (Application::get_isPlaying() && !Alive(caretRenderer) && Alive(label))
        {
            const mrt::Ref<GameObject> caret = GameObject::New(get_gameObject()->get_name() + mrt::Str(kCaretObjectSuffix));
            const mrt::Ref<RectTransform> rect = caret->AddComponent<RectTransform>();
            const mrt::Ref<MTX_CaretGraphic> graphic = caret->AddComponent<MTX_CaretGraphic>();
            // The caret must not catch pointer events meant for the field.
            graphic->set_raycastTarget(false);
            graphic->set_color(Color(0.0f, 0.0f, 0.0f, 0.0f));
            caret->set_hideFlags(static_cast<HideFlags>(kCaretHideFlags));
            // It becomes the label's sibling and the first child of their parent, so it is drawn
            // before the label and a selection lies behind the letters.
            rect->SetParent(label->get_transform()->get_parent(), true);
            rect->SetAsFirstSibling();
            caret->set_layer(get_gameObject()->get_layer());
            caretRect = rect;
            caretRenderer = caret->GetComponent<CanvasRenderer>();
            setCaretMaterial();
            // A layout group on the parent would otherwise give the caret a slot and shift the
            // label.
            caret->AddComponent<UI::LayoutElement>()->set_ignoreLayout(true);
            AlignCaretRect();
        }
        // Serves a repeated enable, when the block above is skipped and the renderer was cleared
        // by OnDisable.
        if (Alive(caretRenderer))
            setCaretMaterial();
        if (Alive(label))
        {
            RegisterLabelCallbacks(true);
            label->set_SkipRectClipCull(true);
            // Recorded on each enable as the place Deactivate returns the label to when
            // resetViewOnDeactivate is set.
            const Vector3 home = label->get_transform()->get_localPosition();
            textHomePosition = Vector2(home.x, home.y);
            RefreshLabel();
        }
        // The list announces any rebuilt text, not just this field's label; OnTextChanged sorts
        // out the others.
        MTX_ChangeNotifications::TextRebuiltList().Add(
            MTX_ChangeNotifications::ObjectList::Callback::Create(mrt::RefTo(this), &MTX_TextInputField::OnTextChanged));
    }

    void MTX_TextInputField::OnDisable()
    {
        blinkRoutine = nullptr;
        // Editing is closed while the label's callbacks are still registered and the base class is
        // still enabled, so the closing events go out before the field is taken apart.
        Deactivate();
        if (Alive(label))
            RegisterLabelCallbacks(false);
        UI::CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(mrt::Ref<UI::ICanvasElement>(this));
        if (Alive(caretRenderer))
            caretRenderer->Clear();
        // The mesh is an engine object that dropping the reference would not free, so it is
        // destroyed explicitly and then forgotten.
        if (Alive(caretMesh))
            Object::DestroyImmediate(caretMesh);
        caretMesh = nullptr;
        MTX_ChangeNotifications::TextRebuiltList().Remove(
            MTX_ChangeNotifications::ObjectList::Callback::Create(mrt::RefTo(this), &MTX_TextInputField::OnTextChanged));
        // The base class comes last, the reverse of OnEnable.
        Selectable::OnDisable();
    }

    void MTX_TextInputField::OnTextChanged(mrt::Ref<Object> rebuilt)
    {
        if (!Alive(label) || rebuilt.Get() != static_cast<mrt::Object*>(label.Get()) || !Application::get_isPlaying())
            return;
        // The text indexes are the lasting position. The character indexes depend on the layout,
        // so they are worked out again from them after a rebuild and clamped to the new character
        // count.
        anchorCharIndex = ClampCharIndex(CharIndexFromTextIndex(anchorTextIndex));
        focusCharIndex = ClampCharIndex(CharIndexFromTextIndex(focusTextIndex));
    }

    // ---- event-system handlers

    void MTX_TextInputField::OnSelect(const mrt::Ref<UI::BaseEventData>& eventData)
    {
        Selectable::OnSelect(eventData);
        // Raised on selection, before activation is requested, so listeners hear of it even when
        // RequestActivation then declines.
        Raise(focusGained, text);
        RequestActivation();
    }

    void MTX_TextInputField::OnPointerClick(const mrt::Ref<UI::PointerEventData>& eventData)
    {
        if (eventData->button == UI::PointerEventData::InputButton::Left)
            RequestActivation();
    }

    void MTX_TextInputField::OnDeselect(const mrt::Ref<UI::BaseEventData>& eventData)
    {
        // Ending the edit first means editEnded is raised before focusLost and both carry the
        // final text. LateUpdate calls this with null event data when the keyboard closes.
        Deactivate();
        Selectable::OnDeselect(eventData);
        Raise(focusLost, text);
    }

    void MTX_TextInputField::OnSubmit(const mrt::Ref<UI::BaseEventData>&)
    {
        if (!IsActive() || !IsInteractable())
            return;
        // Submitting a selected field that is not being edited starts editing on the next
        // LateUpdate; the submitted event is raised in either case.
        if (!focused)
            pendingActivation = true;
        Raise(submitted, text);
    }

    void MTX_TextInputField::DoStateTransition(SelectionState state, bool instant)
    {
        // The first press is shown as Pressed and sets holdHighlight. From then on every state is
        // shown as Highlighted, so the field keeps its look while editing, until Deactivate clears
        // the flag.
        if (holdHighlight)
            state = SelectionState::Highlighted;
        else if (state == SelectionState::Pressed)
            holdHighlight = true;
        Selectable::DoStateTransition(state, instant);
    }

    // ---- stored form and registration

    void MTX_TextInputField::Bind(mrt::ClassBuilder<MTX_TextInputField>& c)
    {
        c.Attr<AddComponentMenu>("UI/MeshText - Input Field", 11);
        // Each name is the key its value is stored under, so renaming one detaches data already
        // saved. Run-time state such as focused, cancelled and textAtActivation is left out on
        // purpose of storage: it starts afresh with the object.
        const auto stored = [&](const char* name, auto member) { c.Field(name, member).Protected().template Attr<SerializeField>(); };
        stored("keyboard", &MTX_TextInputField::keyboard);
        stored("viewport", &MTX_TextInputField::viewport);
        stored("label", &MTX_TextInputField::label);
        stored("placeholder", &MTX_TextInputField::placeholder);
        stored("scrollbar", &MTX_TextInputField::scrollbar);
        stored("scrollValue", &MTX_TextInputField::scrollValue);
        stored("wheelFactor", &MTX_TextInputField::wheelFactor);
        stored("contentKind", &MTX_TextInputField::contentKind);
        stored("entryMode", &MTX_TextInputField::entryMode);
        stored("maskChar", &MTX_TextInputField::maskChar);
        stored("keyboardKind", &MTX_TextInputField::keyboardKind);
        stored("lineMode", &MTX_TextInputField::lineMode);
        stored("hideNativeInput", &MTX_TextInputField::hideNativeInput);
        stored("charFilter", &MTX_TextInputField::charFilter);
        stored("filterPattern", &MTX_TextInputField::filterPattern);
        stored("globalFontSize", &MTX_TextInputField::globalFontSize);
        stored("maxLength", &MTX_TextInputField::maxLength);
        stored("editEnded", &MTX_TextInputField::editEnded);
        stored("submitted", &MTX_TextInputField::submitted);
        stored("focusGained", &MTX_TextInputField::focusGained);
        stored("focusLost", &MTX_TextInputField::focusLost);
        stored("rangeSelected", &MTX_TextInputField::rangeSelected);
        stored("rangeReleased", &MTX_TextInputField::rangeReleased);
        stored("valueChanged", &MTX_TextInputField::valueChanged);
        stored("caretTint", &MTX_TextInputField::caretTint);
        stored("useCaretTint", &MTX_TextInputField::useCaretTint);
        stored("selectionTint", &MTX_TextInputField::selectionTint);
        // Loading writes this member without set_Text, so no change event is raised and no length
        // check is made.
        stored("text", &MTX_TextInputField::text);
        stored("blinkRate", &MTX_TextInputField::blinkRate);
        stored("caretThickness", &MTX_TextInputField::caretThickness);
        stored("locked", &MTX_TextInputField::locked);
        stored("parseTags", &MTX_TextInputField::parseTags);
        stored("globalFont", &MTX_TextInputField::globalFont);
        stored("selectOnActivate", &MTX_TextInputField::selectOnActivate);
        stored("resetViewOnDeactivate", &MTX_TextInputField::resetViewOnDeactivate);
        stored("restoreOnCancel", &MTX_TextInputField::restoreOnCancel);
        stored("editRawText", &MTX_TextInputField::editRawText);
        stored("validator", &MTX_TextInputField::validator);
        // The engine finds the per-frame step by this name, so it has to be registered although no
        // code here calls it.
        c.Method("LateUpdate", &MTX_TextInputField::LateUpdate);
    }

    void RegisterTextInputFieldClasses(mrt::Assembly& textMesh)
    {
        constexpr const char* kNamespace = "VezozEngine.TextMesh";
        using F = MTX_TextInputField;
        RegisterSmallInputComponentClasses(textMesh);
        // The event system finds handlers through these interfaces; a handler method whose
        // interface is not listed would not be reached that way. Selecting and deselecting come
        // through the Selectable base.
        textMesh.Register<F>(kNamespace, "MTX_TextInputField")
            .Implements<UI::IUpdateSelectedHandler>()
            .Implements<UI::IBeginDragHandler>()
            .Implements<UI::IDragHandler>()
            .Implements<UI::IEndDragHandler>()
            .Implements<UI::IPointerClickHandler>()
            .Implements<UI::ISubmitHandler>()
            .Implements<UI::IScrollHandler>()
            .Implements<UI::ICanvasElement>();
        // The names are registered next to the enumerators, so a new kind needs an entry here as
        // well as its row in ApplyContentKind.
        textMesh.Register<F::ContentKind>(kNamespace, "MTX_TextInputField/ContentKind")
            .Value("FreeText", F::ContentKind::FreeText)
            .Value("FreeTextCorrected", F::ContentKind::FreeTextCorrected)
            .Value("WholeNumber", F::ContentKind::WholeNumber)
            .Value("DecimalValue", F::ContentKind::DecimalValue)
            .Value("LettersDigits", F::ContentKind::LettersDigits)
            .Value("PersonName", F::ContentKind::PersonName)
            .Value("MailAddress", F::ContentKind::MailAddress)
            .Value("Secret", F::ContentKind::Secret)
            .Value("DigitCode", F::ContentKind::DigitCode)
            .Value("UserDefined", F::ContentKind::UserDefined);
        textMesh.Register<F::LineMode>(kNamespace, "MTX_TextInputField/LineMode")
            .Value("OneLine", F::LineMode::OneLine)
            .Value("MultiLineSubmit", F::LineMode::MultiLineSubmit)
            .Value("MultiLineNewline", F::LineMode::MultiLineNewline);
        textMesh.Register<F::EntryMode>(kNamespace, "MTX_TextInputField/EntryMode")
            .Value("Plain", F::EntryMode::Plain)
            .Value("Correcting", F::EntryMode::Correcting)
            .Value("Masked", F::EntryMode::Masked);
        textMesh.Register<F::CharFilterMode>(kNamespace, "MTX_TextInputField/CharFilterMode")
            .Value("NoFilter", F::CharFilterMode::NoFilter)
            .Value("Digits", F::CharFilterMode::Digits)
            .Value("SignedInteger", F::CharFilterMode::SignedInteger)
            .Value("SignedDecimal", F::CharFilterMode::SignedDecimal)
            .Value("AsciiLettersDigits", F::CharFilterMode::AsciiLettersDigits)
            .Value("NameLetters", F::CharFilterMode::NameLetters)
            .Value("PatternMatch", F::CharFilterMode::PatternMatch)
            .Value("MailChars", F::CharFilterMode::MailChars)
            .Value("ExternalValidator", F::CharFilterMode::ExternalValidator);
        textMesh.Register<F::EditResult>(kNamespace, "MTX_TextInputField/EditResult")
            .Value("KeepEditing", F::EditResult::KeepEditing)
            .Value("EndEditing", F::EditResult::EndEditing);
        // The event classes are marked serializable because Bind stores members of these types
        // with the field.
        textMesh.Register<F::EditEvent>(kNamespace, "MTX_TextInputField/EditEvent").Serializable();
        textMesh.Register<F::FocusEvent>(kNamespace, "MTX_TextInputField/FocusEvent").Serializable();
        textMesh.Register<F::ChangeEvent>(kNamespace, "MTX_TextInputField/ChangeEvent").Serializable();
        textMesh.Register<F::SelectionRangeEvent>(kNamespace, "MTX_TextInputField/SelectionRangeEvent").Serializable();
        // Both routines are registered as enumerators, the form in which the engine steps a
        // coroutine.
        textMesh.Register<MTX_CaretBlinkRoutine>(kNamespace, "MTX_TextInputField/CaretBlinkRoutine").Implements<mrt::IEnumerator>();
        textMesh.Register<MTX_DragScrollRoutine>(kNamespace, "MTX_TextInputField/DragScrollRoutine").Implements<mrt::IEnumerator>();
    }
}
