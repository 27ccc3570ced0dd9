/*
 * Types characters into a fixed template one call at a time, keeps a logged flag, and registers
 * the small input types with the runtime. The digit validator takes its state from the length of
 * the text alone: kSteps tells, for the lengths 0 to 13, what to append around the character and
 * where the caret goes. Nothing is stored between calls, so text that was cut back simply resumes
 * from its shorter length.
 */
#include "managed/text-mesh/controls/SmallInputComponents.h"

#include <string>

#include "managed/engine/Debug.h"
#include "managed/engine/Scripting/EngineAttributes.h"

namespace VezozEngine::TextMesh
{
    char16_t TextInputValidator::Validate(mrt::Ref<mrt::String>&, int32_t&, char16_t character) { return character; }

    namespace
    {
        struct TemplateStep
        {
            // Literal before and after the typed character.
            std::u16string_view before;
            std::u16string_view after;
            int32_t caret;
        };
        using V = MTX_DigitTemplateValidator;
        // Indexed by the text's length before the character goes in; the caret equals the length
        // afterwards. At length 3, "(12" plus 3 becomes "(123) " with caret 6; at length 4, with
        // the separator cut off, "(123" plus 4 becomes "(123) 4" with caret 7.
        constexpr TemplateStep kSteps[V::kTemplateLength] = {
            {V::kPrefix, u"", 2},         {u"", u"", 2},
            {u"", u"", 3},                {u"", V::kFirstSeparator, 6},
            {V::kFirstSeparator, u"", 7}, {V::kResumeLiteral, u"", 7},
            {u"", u"", 7},                {u"", u"", 8},
            {u"", V::kSecondSeparator, 10}, {V::kSecondSeparator, u"", 11},
            {u"", u"", 11},               {u"", u"", 12},
            {u"", u"", 13},               {u"", u"", 14},
        };
    }

    char16_t MTX_DigitTemplateValidator::Validate(mrt::Ref<mrt::String>& text, int32_t& position, char16_t character)
    {
        Debug::Log(mrt::Str("Digit template: character typed"));
        if (!text)
            text = mrt::String::Empty();
        const int32_t n = text->Length();
        // Every step up to the text's length writes its caret; only the last
        // one edits, so a full template leaves the caret at its end.
        for (int32_t i = 0; i <= n; ++i)
        {
            if (i >= kTemplateLength)
            {
                position = kTemplateLength;
                continue;
            }
            const TemplateStep& step = kSteps[i];
            position = step.caret;
            if (i == n)
            {
                // A new string replaces the caller's reference. The incoming caret is not
                // consulted: the character goes in at the end.
                std::u16string edited(text->View());
                edited.append(step.before);
                edited.push_back(character);
                edited.append(step.after);
                text = mrt::String::New(edited);
            }
        }
        return character;
    }

    void MTX_EventFlagHandler::OnTriggered() { Debug::Log(mrt::Str("Event flag handler: triggered")); }

    void MTX_EventFlagHandler::OnFlagRaised()
    {
        Debug::Log(mrt::Str("Event flag handler: flag raised"));
        flagSet = true;
    }

    void MTX_EventFlagHandler::OnFlagCleared()
    {
        Debug::Log(mrt::Str("Event flag handler: flag cleared"));
        flagSet = false;
    }

    void MTX_EventFlagHandler::Bind(mrt::ClassBuilder<MTX_EventFlagHandler>& c)
    {
        // Bound as private for the runtime, although the C++ member is public.
        c.Field("flagSet", &MTX_EventFlagHandler::flagSet).Private().Attr<SerializeField>();
    }

    void RegisterSmallInputComponentClasses(mrt::Assembly& textMesh)
    {
        textMesh.Register<TextInputValidator>("VezozEngine.TextMesh", "TextInputValidator");
        textMesh.Register<MTX_DigitTemplateValidator>("VezozEngine.TextMesh", "MTX_DigitTemplateValidator");
        textMesh.Register<MTX_EventFlagHandler>("VezozEngine.TextMesh", "MTX_EventFlagHandler");
        textMesh.Register<MTX_CaretGraphic>("VezozEngine.TextMesh", "MTX_CaretGraphic");
    }
}
