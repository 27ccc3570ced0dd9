/*
 * Shows text on a text component and converts it first when the component is set to right-to-left.
 * The static setters end in SetText, which shapes letters through RtlTextConverter, reverses
 * left-to-right runs with ConvertLines so that a right-to-left layout shows them forwards, and
 * mirrors the alignment from a remembered original. The Apply methods of the small components
 * bypass SetText: they fetch a display component with GetComponent and hand its text, or a stored
 * one, straight to the converter.
 */
#include "managed/text-mesh/rtl/RtlTextSetter.h"

#include <set>

#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/engine/Debug.h"
#include "managed/engine/TextRendering/TextRendering.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/ArabicTextDemo.h"
#include "managed/text-mesh/rtl/RtlTextConverter.h"
#include "managed/ui/InputField/InputField.h"
#include "managed/ui/Text/Text.h"

namespace VezozEngine::TextMesh
{
    namespace
    {
        MTX_TextBase& Present(const mrt::Ref<MTX_TextBase>& component)
        {
            if (!component)
                mrt::Throw<mrt::NullReferenceException>();
            return *component;
        }

        template <class T> mrt::Ref<T> Found(const mrt::Ref<T>& component)
        {
            if (!component)
                mrt::Throw<mrt::NullReferenceException>();
            return component;
        }

        // The slot comes from the component, so the original alignment can outlast the call. A
        // component without one gets a scratch value for this call only, and its current alignment
        // is then taken as the original each time.
        void SetThroughSlot(const mrt::Ref<MTX_TextBase>& component, const mrt::Ref<mrt::String>& text, int32_t digitMode)
        {
            mrt::Nullable<int32_t> scratch;
            mrt::Nullable<int32_t>* slot = Present(component).RememberedAlignmentSlot();
            RtlTextSetter::SetText(slot ? *slot : scratch, component, text, digitMode);
        }

        // A text the converter refuses is reported once, not on every
        // screen refresh that sets it again.
        std::set<std::u16string>& RefusedTextsReported()
        {
            static std::set<std::u16string>* s_Reported = new std::set<std::u16string>();
            return *s_Reported;
        }

        void ReportRefusedText(const mrt::Ref<MTX_TextBase>& component, const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::Exception>& error)
        {
            // The text alone is the key: the same refused text on a second component is not logged
            // again.
            if (!RefusedTextsReported().insert(std::u16string(text->View())).second)
                return;
            const std::string message = "The text \"" + text->ToUtf8() + "\" cannot be converted for right-to-left display (" +
                                        mrt::ToUtf8(error->GetMessage()) + "); it is shown unconverted.";
            Debug::LogError(mrt::Str(message), mrt::Ref<Object>(component.Get()));
        }
    }

    void RtlTextSetter::ResetForTests() { RefusedTextsReported().clear(); }

    // The right-to-left flag is off while alignment and text are written and goes back on at the
    // end, also after a refused text. A null text becomes empty on a right-to-left component and
    // is passed on as null otherwise.
    void RtlTextSetter::SetText(mrt::Nullable<int32_t>& slot, const mrt::Ref<MTX_TextBase>& component, const mrt::Ref<mrt::String>& text,
                                int32_t digitMode)
    {
        MTX_TextBase& target = Present(component);
        const bool rightToLeft = target.get_RightToLeft();
        if (rightToLeft)
            target.set_RightToLeft(false);
        // An empty slot is filled before any mirroring, so later calls mirror from the original.
        // Left-aligned text gets right alignment on the first right-to-left call and again on the
        // second; mirroring the current value would turn it back to left.
        if (!slot.HasValue())
            slot = target.get_Alignment();
        const int32_t alignment = MirrorAlignment(rightToLeft, slot.Value());
        if (alignment != target.get_Alignment())
            target.set_Alignment(alignment);

        mrt::Ref<mrt::String> shown = text;
        if (rightToLeft)
        {
            const mrt::Ref<mrt::String> source = text ? text : mrt::String::Empty();
            try
            {
                shown = mrt::Str(ConvertLines(RtlTextConverter::ShapeText(source->View(), digitMode)));
            }
            // Either of the converter's errors would otherwise break the
            // whole screen refresh that sets this text.
            catch (const mrt::Thrown<RtlTextConversionException>& e)
            {
                ReportRefusedText(component, source, e.Get());
                shown = source;
            }
            catch (const mrt::Thrown<mrt::KeyNotFoundException>& e)
            {
                ReportRefusedText(component, source, e.Get());
                shown = source;
            }
        }
        if (!mrt::String::Equals(target.get_Text(), shown))
            target.set_Text(shown);
        // The reordered text reads right only on a right-to-left layout.
        if (rightToLeft)
            target.set_RightToLeft(true);
    }

    void RtlTextSetter::SetMeshText(const mrt::Ref<MTX_TextBase>& component, const mrt::Ref<mrt::String>& text) { SetThroughSlot(component, text, 0); }

    void RtlTextSetter::SetMeshTextDigits(const mrt::Ref<MTX_TextBase>& component, const mrt::Ref<mrt::String>& text, int32_t digitMode)
    {
        SetThroughSlot(component, text, digitMode);
    }

    void RtlTextSetter::SetMeshTextDigitsAlt(const mrt::Ref<MTX_TextBase>& component, const mrt::Ref<mrt::String>& text, int32_t digitMode)
    {
        SetThroughSlot(component, text, digitMode);
    }

    mrt::Ref<mrt::String> RtlTextSetter::GetMeshText(const mrt::Ref<MTX_TextBase>& component) { return Present(component).get_Text(); }

    void RtlTextSetter::SetCanvasText(const mrt::Ref<MTX_TextBase>& component, const mrt::Ref<mrt::String>& text) { SetThroughSlot(component, text, 0); }

    void RtlTextSetter::SetCanvasTextAlt(const mrt::Ref<MTX_TextBase>& component, const mrt::Ref<mrt::String>& text) { SetThroughSlot(component, text, 0); }

    void RtlTextSetter::SetCanvasTextSecondAlt(const mrt::Ref<MTX_TextBase>& component, const mrt::Ref<mrt::String>& text)
    {
        SetThroughSlot(component, text, 0);
    }

    mrt::Ref<mrt::String> RtlTextSetter::GetCanvasText(const mrt::Ref<MTX_TextBase>& component) { return Present(component).get_Text(); }

    // Swaps left and right within a vertical row; a value that is neither in any row comes back
    // unchanged. Mirroring twice gives the first value again.
    int32_t RtlTextSetter::MirrorAlignment(bool mirror, int32_t value)
    {
        if (!mirror)
            return value;
        for (int32_t row : kVerticalAlignments)
        {
            if (value == row + AlignLeft)
                return row + AlignRight;
            if (value == row + AlignRight)
                return row + AlignLeft;
        }
        return value;
    }

    // "-5" gives true at index 0, while the '-' of "a-b" and one at the end of the text give
    // false.
    bool RtlTextSetter::IsMinusBeforeDigit(std::u16string_view text, size_t index)
    {
        return index < text.size() && text[index] == u'-' && index + 1 < text.size() && IsDigit(text[index + 1]);
    }

    bool RtlTextSetter::IsSentencePunctuation(std::u16string_view text, size_t index)
    {
        if (text.size() < 3 || index >= text.size())
            return false;
        const char16_t c = text[index];
        if (c == u'!' || c == u':' || c == u'?')
            return true;
        if (c != u'.')
            return false;
        // The last and the first position are settled before the neighbours are read, so index - 1
        // and index + 1 below stay inside the text. The point of "3.14" gives false, that of "a.b"
        // true.
        if (index == text.size() - 1)
            return true;
        if (index == 0)
            return false;
        // A decimal point stays inside its number.
        return !(IsDigit(text[index - 1]) && IsDigit(text[index + 1]));
    }

    // Reverses the run with its spaces, so that a layout from right to left shows it forwards:
    // "abc 12" becomes "21 cba". A run that is a single bracket is replaced by the opposite
    // bracket instead and loses the spaces around it.
    std::u16string RtlTextSetter::ReverseRun(std::u16string_view run)
    {
        std::u16string_view trimmed = run;
        while (!trimmed.empty() && trimmed.front() == u' ')
            trimmed.remove_prefix(1);
        while (!trimmed.empty() && trimmed.back() == u' ')
            trimmed.remove_suffix(1);
        if (trimmed == u")")
            return u"(";
        if (trimmed == u"(")
            return u")";
        return std::u16string(run.rbegin(), run.rend());
    }

    // Cuts the text into runs of one direction, reverses the left-to-right ones and joins all of
    // them in their old order. Characters inside <...> or {...} do not count as left-to-right,
    // which keeps tags and placeholders readable. With X and Y as Arabic letters, "XYabc" splits
    // into "XY" and "abc" and returns "XYcba ".
    std::u16string RtlTextSetter::ConvertLines(std::u16string_view text)
    {
        if (text.empty())
            return std::u16string();
        std::vector<std::u16string> runs;
        bool runLeftToRight = IsLatinRange(text[0]) && !IsMinusBeforeDigit(text, 0);
        size_t runStart = 0;
        bool inTag = text[0] == u'<';
        bool inBraces = text[0] == u'{';
        // Uses runStart and runLeftToRight as they stand at the call, so it must run before either
        // is set for the next run.
        const auto takeRun = [&](size_t end) {
            const std::u16string_view run = text.substr(runStart, end - runStart);
            runs.push_back(runLeftToRight ? ReverseRun(run) : std::u16string(run));
        };
        for (size_t i = 1; i < text.size(); ++i)
        {
            const char16_t c = text[i];
            const bool tagTest = inTag || c == u'<';
            const bool braceTest = inBraces || c == u'{';
            const bool leftToRight = IsLatinRange(c) && !IsSentencePunctuation(text, i) && !tagTest && !IsMinusBeforeDigit(text, i) && !braceTest;
            // A separator never starts a run; it stays in the one it follows.
            if (!IsRunSeparator(c) && leftToRight != runLeftToRight)
            {
                takeRun(i);
                runStart = i;
                runLeftToRight = leftToRight;
            }
            // Updated after the test, so that the closing '>' or '}' still counts as inside.
            inTag = tagTest && c != u'>';
            inBraces = braceTest && c != u'}';
        }
        takeRun(text.size());

        // The first run gets no space after it. Each later run is given one unless it already ends
        // with one, so two or more runs always leave a trailing space.
        std::u16string result = runs[0];
        for (size_t k = 1; k < runs.size(); ++k)
        {
            result += runs[k];
            if (runs[k].empty() || runs[k].back() != u' ')
                result += u' ';
        }
        return result;
    }

    mrt::Ref<mrt::String> RtlTextSetter::ConvertLines(const mrt::Ref<mrt::String>& text)
    {
        if (mrt::String::IsNullOrEmpty(text))
            return text;
        return mrt::Str(ConvertLines(text->View()));
    }

    // Converts the text the component shows and writes it back, so a second call would work on
    // converted text; call it once for each new text.
    void RtlCanvasTextComponent::Apply()
    {
        const mrt::Ref<MTX_CanvasText> display = Found(GetComponent<MTX_CanvasText>());
        display->set_Text(RtlTextConverter::ShapeText(display->get_Text(), 1));
    }

    void RtlTextMeshComponent::Apply()
    {
        const mrt::Ref<TextMeshComponent> display = Found(GetComponent<TextMeshComponent>());
        display->set_text(RtlTextConverter::Convert(display->get_text(), 0));
    }

    void RtlUiTextComponent::Apply()
    {
        target = Found(GetComponent<UI::Text>());
        target->set_text(RtlTextConverter::ConvertUiTextLines(target, 1));
    }

    // Converts from storedText and not from the field, so repeated calls start from the same text.
    // CaptureText has to run after the raw text is entered and before Apply; run afterwards, it
    // would store the converted text.
    void RtlInputFieldComponent::Apply()
    {
        const mrt::Ref<UI::InputField> field = Found(GetComponent<UI::InputField>());
        field->set_text(RtlTextConverter::Convert(storedText, 1));
    }

    void RtlInputFieldComponent::CaptureText() { storedText = Found(GetComponent<UI::InputField>())->get_text(); }

    void RtlCanvasTextComponent::Bind(mrt::ClassBuilder<RtlCanvasTextComponent>& c) { c.Method("Apply", &RtlCanvasTextComponent::Apply); }
    void RtlTextMeshComponent::Bind(mrt::ClassBuilder<RtlTextMeshComponent>& c) { c.Method("Apply", &RtlTextMeshComponent::Apply); }
    void RtlUiTextComponent::Bind(mrt::ClassBuilder<RtlUiTextComponent>& c)
    {
        c.Field("target", &RtlUiTextComponent::target);
        c.Method("Apply", &RtlUiTextComponent::Apply);
    }
    void RtlInputFieldComponent::Bind(mrt::ClassBuilder<RtlInputFieldComponent>& c)
    {
        c.Field("storedText", &RtlInputFieldComponent::storedText);
        c.Method("Apply", &RtlInputFieldComponent::Apply);
        c.Method("CaptureText", &RtlInputFieldComponent::CaptureText);
    }

    // ArabicTextDemo is bound in its own source file but registered here with the others.
    void RegisterRtlClasses(mrt::Assembly& textMesh)
    {
        textMesh.Register<RtlTextConversionException>("VezozEngine.TextMesh", "RtlTextConversionException");
        textMesh.Register<RtlCanvasTextComponent>("VezozEngine.TextMesh", "RtlCanvasTextComponent");
        textMesh.Register<RtlTextMeshComponent>("VezozEngine.TextMesh", "RtlTextMeshComponent");
        textMesh.Register<RtlUiTextComponent>("VezozEngine.TextMesh", "RtlUiTextComponent");
        textMesh.Register<RtlInputFieldComponent>("VezozEngine.TextMesh", "RtlInputFieldComponent");
        textMesh.Register<ArabicTextDemo>("VezozEngine.TextMesh", "ArabicTextDemo");
    }
}
