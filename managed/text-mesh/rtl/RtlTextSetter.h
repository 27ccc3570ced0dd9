#pragma once

// The road by which the game's screens put text into the text components.
// Each call re-applies the component's remembered alignment (mirrored when
// the call is right-to-left) and assigns the text only when it changed, so
// that an unchanged text never marks the component dirty.
//
// The right-to-left decision of a call is the component's own flag as it
// stands when the call begins: the callers set it from the game's language
// just before. The call switches the flag off, and, with the decision on,
// shapes and reorders the text for a right-to-left layout and switches the
// flag on again.

#include <cstdint>
#include <string>
#include <string_view>

#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/String.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace mrt
{
    class Assembly;
}

namespace VezozEngine::UI
{
    class Text;
}

namespace VezozEngine::TextMesh
{
    class MTX_TextBase;

    struct RtlTextSetter
    {
        // A null component raises NullReferenceException before anything
        // changes. The digit mode goes to the shaping with the decision on.
        static void SetText(mrt::Nullable<int32_t>& slot, const mrt::Ref<MTX_TextBase>& component, const mrt::Ref<mrt::String>& text,
                            int32_t digitMode = 0);

        // Through the component's remembered alignment; a component without
        // one (the base) gets a fresh slot on every call.
        static void SetMeshText(const mrt::Ref<MTX_TextBase>& component, const mrt::Ref<mrt::String>& text);
        // The two further mesh entries: the same, with the caller's digit mode.
        static void SetMeshTextDigits(const mrt::Ref<MTX_TextBase>& component, const mrt::Ref<mrt::String>& text, int32_t digitMode);
        static void SetMeshTextDigitsAlt(const mrt::Ref<MTX_TextBase>& component, const mrt::Ref<mrt::String>& text, int32_t digitMode);
        static mrt::Ref<mrt::String> GetMeshText(const mrt::Ref<MTX_TextBase>& component);
        static void SetCanvasText(const mrt::Ref<MTX_TextBase>& component, const mrt::Ref<mrt::String>& text);
        static void SetCanvasTextAlt(const mrt::Ref<MTX_TextBase>& component, const mrt::Ref<mrt::String>& text);
        static void SetCanvasTextSecondAlt(const mrt::Ref<MTX_TextBase>& component, const mrt::Ref<mrt::String>& text);
        static mrt::Ref<mrt::String> GetCanvasText(const mrt::Ref<MTX_TextBase>& component);

        // Swaps left and right of the six rows when the flag is set.
        static int32_t MirrorAlignment(bool mirror, int32_t value);
        // Forgets which refused texts were reported.
        static void ResetForTests();
        // Direction runs for a component that lays glyphs out from right to
        // left: left-to-right runs reversed, the others kept.
        static std::u16string ConvertLines(std::u16string_view text);
        static mrt::Ref<mrt::String> ConvertLines(const mrt::Ref<mrt::String>& text);

        static bool IsLatinRange(char16_t c) { return c >= 0x20 && c <= 0x24F; }
        static bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
        static bool IsRunSeparator(char16_t c) { return c == 10 || c == 13 || c == u' ' || c == u'[' || c == u']'; }
        static bool IsMinusBeforeDigit(std::u16string_view text, size_t index);
        static bool IsSentencePunctuation(std::u16string_view text, size_t index);
        static std::u16string ReverseRun(std::u16string_view run);
    };

    // Script components that rewrite one display's text once per Apply.
    class RtlCanvasTextComponent final : public MonoBehaviour
    {
        MRT_CLASS(RtlCanvasTextComponent, MonoBehaviour)
    public:
        void Apply();
        static void Bind(mrt::ClassBuilder<RtlCanvasTextComponent>& c);
    };

    class RtlTextMeshComponent final : public MonoBehaviour
    {
        MRT_CLASS(RtlTextMeshComponent, MonoBehaviour)
    public:
        void Apply();
        static void Bind(mrt::ClassBuilder<RtlTextMeshComponent>& c);
    };

    class RtlUiTextComponent final : public MonoBehaviour
    {
        MRT_CLASS(RtlUiTextComponent, MonoBehaviour)
    public:
        void Apply();
        static void Bind(mrt::ClassBuilder<RtlUiTextComponent>& c);

        mrt::Ref<UI::Text> target;
    };

    class RtlInputFieldComponent final : public MonoBehaviour
    {
        MRT_CLASS(RtlInputFieldComponent, MonoBehaviour)
    public:
        void Apply();
        void CaptureText();
        static void Bind(mrt::ClassBuilder<RtlInputFieldComponent>& c);

        mrt::Ref<mrt::String> storedText = mrt::String::Empty();
    };

    void RegisterRtlClasses(mrt::Assembly& textMesh);
}
