#pragma once

// A two-way table between two-letter country codes (lower case) and
// display names, filled on first use from the built-in ISO 3166-1 list.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/common-framework/Text/CryptoHelpers.h"

namespace TallowinCommonCore
{
    class CountryCodes final : public mrt::Object
    {
        MRT_CLASS(CountryCodes, mrt::Object)
    public:
        // The number of countries of the built-in list.
        static int32_t BuiltInCount();

        // Each word of two or more characters, first letter upper case and
        // the rest lower case, separated by single spaces; shorter words go.
        // Replaces an earlier entry of the same code or display name.
        static void AddCountry(const mrt::Ref<mrt::String>& name, const mrt::Ref<mrt::String>& code);
        // The two characters after the language part of "en-US" or "en_GB",
        // lower case; null for a text shorter than five characters.
        static mrt::Ref<mrt::String> CountryFromLocale(const mrt::Ref<mrt::String>& locale);
        // Exact lookups: null and a warning on a miss; a null argument
        // raises ArgumentNullException.
        static mrt::Ref<mrt::String> GetCountryName(const mrt::Ref<mrt::String>& code);
        static mrt::Ref<mrt::String> GetCountryCode(const mrt::Ref<mrt::String>& name);
    };
}
