#include "managed/common-framework/Text/CountryCodes.h"

#include "managed/common-framework/Core/Logger.h"

namespace TallowinCommonCore
{
    namespace
    {
        struct Country
        {
            const char16_t* name;
            const char16_t* code;
        };

        const Country kCountries[] = {
#include "managed/common-framework/Text/CountryTable.inc"
        };

        struct Tables
        {
            mrt::Ref<Logger> logger;
            mrt::Ref<TextDictionary> nameByCode;
            mrt::Ref<TextDictionary> codeByName;
        };

        void Add(Tables& t, const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& code)
        {
            const mrt::Ref<mrt::String> key = code->ToLowerInvariant();
            std::u16string display;
            for (const mrt::Ref<mrt::String>& part : name->Split(u' '))
            {
                if (part->Length() < 2)
                    continue;
                display += part->Substring(0, 1)->ToUpperInvariant()->View();
                display += part->Substring(1)->ToLowerInvariant()->View();
                display += u" ";
            }
            const mrt::Ref<mrt::String> shown = mrt::String::New(display)->Trim();
            t.nameByCode->Set(key, shown);
            t.codeByName->Set(shown, key);
        }

        Tables& State()
        {
            static Tables* s_Tables = [] {
                Tables* t = new Tables();
                t->logger = Logger::For<CountryCodes>();
                t->nameByCode = mrt::New<TextDictionary>();
                t->codeByName = mrt::New<TextDictionary>();
                for (const Country& c : kCountries)
                    Add(*t, mrt::String::New(c.name), mrt::String::New(c.code));
                return t;
            }();
            return *s_Tables;
        }

        mrt::Ref<mrt::String> Find(const TextDictionary& table, const mrt::Ref<mrt::String>& key, const char* what)
        {
            mrt::Ref<mrt::String> found;
            if (table.TryGetValue(key, found))
                return found;
            State().logger->WarningCategory8(mrt::Str(what) + key);
            return nullptr;
        }
    }

    int32_t CountryCodes::BuiltInCount() { return static_cast<int32_t>(std::size(kCountries)); }

    void CountryCodes::AddCountry(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& code)
    {
        if (!name || !code)
            mrt::Throw<mrt::NullReferenceException>("Object reference not set to an instance of an object.");
        Add(State(), name, code);
    }

    mrt::Ref<mrt::String> CountryCodes::CountryFromLocale(const mrt::Ref<mrt::String>& locale)
    {
        if (!locale || locale->Length() < 5)
            return nullptr;
        return locale->ToLowerInvariant()->Substring(3, 2);
    }

    mrt::Ref<mrt::String> CountryCodes::GetCountryName(const mrt::Ref<mrt::String>& code)
    {
        return Find(*State().nameByCode, code, "No country has the code ");
    }

    mrt::Ref<mrt::String> CountryCodes::GetCountryCode(const mrt::Ref<mrt::String>& name)
    {
        return Find(*State().codeByName, name, "No country has the name ");
    }
}
