#pragma once

// The small types beside the rich-text input field: the validator asset the
// field consults in its external-validator mode (and a ready-made one that
// types into a fixed 14-character template), a component that keeps one
// flag, and the graphic on the field's caret object, which draws whatever
// mesh the field hands its renderer.

#include <cstdint>
#include <string_view>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "managed/ui/Core/Culling/RectMask2D.h"
#include "managed/ui/Core/MaskableGraphic.h"

namespace VezozEngine::TextMesh
{
    // May rewrite the text and the caret position; returns the character
    // typed (0 refuses it).
    class TextInputValidator : public ScriptableObject
    {
        MRT_CLASS(TextInputValidator, ScriptableObject)
    public:
        // The base takes the character as it is.
        virtual char16_t Validate(mrt::Ref<mrt::String>& text, int32_t& position, char16_t character);
    };

    // "(123) 456-7890": three typed characters after the prefix, a
    // separator, three more, a second separator, four more.
    class MTX_DigitTemplateValidator final : public TextInputValidator
    {
        MRT_CLASS(MTX_DigitTemplateValidator, TextInputValidator)
    public:
        static constexpr std::u16string_view kPrefix = u"(";
        static constexpr std::u16string_view kFirstSeparator = u") ";
        static constexpr std::u16string_view kSecondSeparator = u"-";
        // Put back when the text was cut right after the first separator's ')'.
        static constexpr std::u16string_view kResumeLiteral = u" ";
        static constexpr int32_t kTemplateLength = 14;

        char16_t Validate(mrt::Ref<mrt::String>& text, int32_t& position, char16_t character) override;
    };

    // Nothing reads the flag; the three handlers only log and keep it.
    class MTX_EventFlagHandler final : public MonoBehaviour
    {
        MRT_CLASS(MTX_EventFlagHandler, MonoBehaviour)
    public:
        void OnTriggered();
        void OnFlagRaised();
        void OnFlagCleared();

        static void Bind(mrt::ClassBuilder<MTX_EventFlagHandler>& c);

        bool flagSet = false;
    };

    // Its own geometry update does nothing: the canvas renderer keeps the
    // caret or selection mesh the field wrote into it.
    class MTX_CaretGraphic final : public UI::MaskableGraphic
    {
        MRT_CLASS(MTX_CaretGraphic, UI::MaskableGraphic)
    public:
        MTX_CaretGraphic() = default;
        void UpdateGeometry() override {}
    };

    void RegisterSmallInputComponentClasses(mrt::Assembly& textMesh);
}
