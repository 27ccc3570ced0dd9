#pragma once

// Number texts of the game: the short form of large values and the trimmed
// two-decimal text, with the current language's separators.

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class TextFormat final : public mrt::Object
    {
        MRT_CLASS(TextFormat, mrt::Object)
    public:
        // The localized unit patterns; placeholder {0} takes the scaled value.
        static constexpr const char* kMillionsKey = "TextFormat.Millions";
        static constexpr const char* kThousandsKey = "TextFormat.Thousands";
        static constexpr const char* kOneDecimalKey = "TextFormat.OneDecimal";
        static constexpr const char* kPercentKey = "TextFormat.Percent";

        // Millions and thousands with at most one decimal in their localized
        // patterns; smaller values (and an empty pattern) as the plain number
        // rounded to one decimal.
        static mrt::Ref<mrt::String> ShortNumber(double x);
        // The one-decimal pattern filled with x rounded to one decimal.
        static mrt::Ref<mrt::String> RoundedValueText(double x);
        // The percent pattern filled with x rounded to one decimal, halves to even.
        static mrt::Ref<mrt::String> Percent(double x);
        // At most two decimals without trailing zeros, no decimal part for a
        // whole number; group separators of large values stay.
        static mrt::Ref<mrt::String> TrimDecimal(double x);

        static void Bind(mrt::ClassBuilder<TextFormat>& c);
    };

    void RegisterTextFormatClasses(mrt::Assembly& assembly);
}
