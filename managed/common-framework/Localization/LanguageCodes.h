#pragma once

// The tables between engine languages, their two-letter codes and culture
// names. A code is made by callers from the first two characters of a
// lower-cased locale name.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Application/SystemLanguage.h"

namespace TallowinCommonCore
{
    using VezozEngine::SystemLanguage;

    typedef mrt::Dictionary<SystemLanguage, mrt::Ref<mrt::String>> TextByLanguage;
    typedef mrt::Dictionary<mrt::Ref<mrt::String>, SystemLanguage> LanguageByText;

    class LanguageCodes final : public mrt::Object
    {
        MRT_CLASS(LanguageCodes, mrt::Object)
    public:
        // The language outside the engine's list.
        static constexpr SystemLanguage kExtraLanguage = static_cast<SystemLanguage>(100);

        // DefaultCode when the language has no code.
        static mrt::Ref<mrt::String> GetCode(SystemLanguage language);
        // DefaultCode (not the default culture name) when it has none.
        static mrt::Ref<mrt::String> GetCultureName(SystemLanguage language);
        // DefaultLanguage for an unknown code; a null code raises ArgumentNullException.
        static SystemLanguage GetLanguage(const mrt::Ref<mrt::String>& code);
        static bool IsRightToLeft(SystemLanguage language);

        // Writes both directions, each replacing an earlier entry.
        static void Register(SystemLanguage language, const mrt::Ref<mrt::String>& code);

        static mrt::Ref<mrt::String> get_DefaultCode();
        static void set_DefaultCode(const mrt::Ref<mrt::String>& value);
        static mrt::Ref<mrt::String> get_DefaultCultureName();
        static void set_DefaultCultureName(const mrt::Ref<mrt::String>& value);
        static SystemLanguage get_DefaultLanguage();
        static void set_DefaultLanguage(SystemLanguage value);
        static mrt::Ref<TextByLanguage> get_CodeByLanguage();
        static void set_CodeByLanguage(const mrt::Ref<TextByLanguage>& value);
        static mrt::Ref<TextByLanguage> get_CultureNameByLanguage();
        static void set_CultureNameByLanguage(const mrt::Ref<TextByLanguage>& value);
        static mrt::Ref<LanguageByText> get_LanguageByCode();
        static void set_LanguageByCode(const mrt::Ref<LanguageByText>& value);
    };
}
