#include "managed/common-framework/Localization/LanguageCodes.h"

namespace TallowinCommonCore
{
    namespace
    {
        struct Tables
        {
            mrt::Ref<mrt::String> defaultCode;
            mrt::Ref<mrt::String> defaultCultureName;
            SystemLanguage defaultLanguage = SystemLanguage::English;
            mrt::Ref<TextByLanguage> codeByLanguage;
            mrt::Ref<TextByLanguage> cultureNameByLanguage;
            mrt::Ref<LanguageByText> languageByCode;
        };

        // Languages 0 to 39 in order; SerboCroatian (31) has two codes, and
        // the second one is its code.
        const char* const kCodes[] = {"af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl", "en", "et", "fo", "fi",
                                      "fr", "de", "el", "he", "hu", "is", "id", "it", "ja", "ko", "lv", "lt", "no", "pl",
                                      "pt", "ro", "ru", "hr", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi"};
        const char* const kSecondSerboCroatianCode = "sr";
        const char* const kExtraLanguageCode = "pb";

        void Put(Tables& t, SystemLanguage language, const mrt::Ref<mrt::String>& code)
        {
            t.codeByLanguage->Set(language, code);
            t.languageByCode->Set(code, language);
        }

        // Filled on first use, in the order that decides which code wins.
        Tables& State()
        {
            static Tables* s_Tables = [] {
                Tables* t = new Tables();
                t->defaultCode = mrt::Str("en");
                t->defaultCultureName = mrt::Str("en-US");
                t->defaultLanguage = SystemLanguage::English;
                t->codeByLanguage = mrt::New<TextByLanguage>();
                t->cultureNameByLanguage = mrt::New<TextByLanguage>();
                t->languageByCode = mrt::New<LanguageByText>();
                for (int32_t language = 0; language <= 31; ++language)
                    Put(*t, static_cast<SystemLanguage>(language), language == 10 ? t->defaultCode : mrt::Str(kCodes[language]));
                Put(*t, SystemLanguage::SerboCroatian, mrt::Str(kSecondSerboCroatianCode));
                for (int32_t language = 32; language <= 39; ++language)
                    Put(*t, static_cast<SystemLanguage>(language), mrt::Str(kCodes[language]));
                Put(*t, LanguageCodes::kExtraLanguage, mrt::Str(kExtraLanguageCode));
                TextByLanguage& cultures = *t->cultureNameByLanguage;
                cultures.Set(SystemLanguage::English, t->defaultCultureName);
                cultures.Set(SystemLanguage::German, mrt::Str("de-DE"));
                cultures.Set(LanguageCodes::kExtraLanguage, mrt::Str("pt-BR"));
                cultures.Set(SystemLanguage::French, mrt::Str("fr-FR"));
                cultures.Set(SystemLanguage::Arabic, mrt::Str("ar-SA"));
                return t;
            }();
            return *s_Tables;
        }
    }

    mrt::Ref<mrt::String> LanguageCodes::GetCode(SystemLanguage language)
    {
        mrt::Ref<mrt::String> code;
        return State().codeByLanguage->TryGetValue(language, code) ? code : State().defaultCode;
    }

    mrt::Ref<mrt::String> LanguageCodes::GetCultureName(SystemLanguage language)
    {
        mrt::Ref<mrt::String> name;
        return State().cultureNameByLanguage->TryGetValue(language, name) ? name : State().defaultCode;
    }

    SystemLanguage LanguageCodes::GetLanguage(const mrt::Ref<mrt::String>& code)
    {
        SystemLanguage language = SystemLanguage::English;
        return State().languageByCode->TryGetValue(code, language) ? language : State().defaultLanguage;
    }

    bool LanguageCodes::IsRightToLeft(SystemLanguage language)
    {
        return language == SystemLanguage::Arabic || language == SystemLanguage::Hebrew;
    }

    void LanguageCodes::Register(SystemLanguage language, const mrt::Ref<mrt::String>& code)
    {
        Put(State(), language, code);
    }

    mrt::Ref<mrt::String> LanguageCodes::get_DefaultCode() { return State().defaultCode; }
    void LanguageCodes::set_DefaultCode(const mrt::Ref<mrt::String>& value) { State().defaultCode = value; }
    mrt::Ref<mrt::String> LanguageCodes::get_DefaultCultureName() { return State().defaultCultureName; }
    void LanguageCodes::set_DefaultCultureName(const mrt::Ref<mrt::String>& value) { State().defaultCultureName = value; }
    SystemLanguage LanguageCodes::get_DefaultLanguage() { return State().defaultLanguage; }
    void LanguageCodes::set_DefaultLanguage(SystemLanguage value) { State().defaultLanguage = value; }
    mrt::Ref<TextByLanguage> LanguageCodes::get_CodeByLanguage() { return State().codeByLanguage; }
    void LanguageCodes::set_CodeByLanguage(const mrt::Ref<TextByLanguage>& value) { State().codeByLanguage = value; }
    mrt::Ref<TextByLanguage> LanguageCodes::get_CultureNameByLanguage() { return State().cultureNameByLanguage; }
    void LanguageCodes::set_CultureNameByLanguage(const mrt::Ref<TextByLanguage>& value) { State().cultureNameByLanguage = value; }
    mrt::Ref<LanguageByText> LanguageCodes::get_LanguageByCode() { return State().languageByCode; }
    void LanguageCodes::set_LanguageByCode(const mrt::Ref<LanguageByText>& value) { State().languageByCode = value; }
}
