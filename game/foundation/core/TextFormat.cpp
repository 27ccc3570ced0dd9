/*
 * Turns numbers into display texts with patterns from the language table. ShortNumber,
 * RoundedValueText and Percent round first and then fill a pattern; ShortNumber also passes its
 * scaled value through TrimDecimal, so whole results lose their decimals.
 */
#include "game/foundation/core/TextFormat.h"

#include <cmath>
#include <string>

#include "game/foundation/core/StaticHelpers.h"

namespace Game
{
    mrt::Ref<mrt::String> TextFormat::ShortNumber(double x)
    {
        // The magnitude picks the unit while x keeps its sign: -1500 takes the thousands pattern
        // with -1.5.
        double a = std::fabs(x);
        mrt::Ref<mrt::String> result = mrt::String::Empty();
        if (a >= 1000000.0)
            result = StaticHelpers::FormatArgs(StaticHelpers::LocaGet(mrt::Str(kMillionsKey)),
                                               {TrimDecimal(StaticHelpers::RoundToDecimals(x / 1000000.0, 1))});
        else if (a >= 1000.0)
            result = StaticHelpers::FormatArgs(StaticHelpers::LocaGet(mrt::Str(kThousandsKey)),
                                               {TrimDecimal(StaticHelpers::RoundToDecimals(x / 1000.0, 1))});
        // Still empty for magnitudes below 1000, for not-a-number, which fails both comparisons,
        // and when the filled pattern is empty.
        if (mrt::String::IsNullOrEmpty(result))
            return StaticHelpers::NumberText(StaticHelpers::RoundToDecimals(x, 1));
        return result;
    }

    mrt::Ref<mrt::String> TextFormat::RoundedValueText(double x)
    {
        return StaticHelpers::FormatArgs(StaticHelpers::LocaGet(mrt::Str(kOneDecimalKey)), {StaticHelpers::NumberText(StaticHelpers::RoundToDecimals(x, 1))});
    }

    mrt::Ref<mrt::String> TextFormat::Percent(double x)
    {
        // The value is taken as a percentage already and is not multiplied by 100: 12.34 fills the
        // pattern with 12.3.
        return StaticHelpers::FormatArgs(StaticHelpers::LocaGet(mrt::Str(kPercentKey)), {StaticHelpers::NumberText(StaticHelpers::RoundToDecimals(x, 1))});
    }

    mrt::Ref<mrt::String> TextFormat::TrimDecimal(double x)
    {
        // Not-a-number and the infinities have no decimals to trim.
        if (!std::isfinite(x))
            return StaticHelpers::FormatNumber(x);
        if (x == std::floor(x))
        {
            std::u16string text(StaticHelpers::FormatNumber(std::floor(x))->View());
            // Cuts the separator and two decimals, so 5.00 becomes 5. This relies on FormatNumber
            // giving exactly two decimals for a whole number.
            text.resize(text.size() - 3);
            return mrt::String::New(text);
        }
        // The decimal separator is the one the whole-number branch cuts: the
        // third character from the end of the two-decimal text.
        std::u16string text(StaticHelpers::FormatNumber(x)->View());
        const char16_t decimal = text.size() >= 3 ? text[text.size() - 3] : u'.';
        // The zeros of the whole part are protected by the separator: 10.001 is formatted as
        // 10.00, stops at "10." and ends as 10, while 1.50 ends as 1.5.
        while (!text.empty() && text.back() == u'0')
            text.pop_back();
        if (!text.empty() && text.back() == decimal)
            text.pop_back();
        return mrt::String::New(text);
    }

    void TextFormat::Bind(mrt::ClassBuilder<TextFormat>& c)
    {
        c.Method("ShortNumber", &TextFormat::ShortNumber, {"x"});
        c.Method("RoundedValueText", &TextFormat::RoundedValueText, {"x"});
        c.Method("TrimDecimal", &TextFormat::TrimDecimal, {"x"});
        c.Method("Percent", &TextFormat::Percent, {"x"});
    }

    void RegisterTextFormatClasses(mrt::Assembly& assembly)
    {
        assembly.Register<TextFormat>("Game", "TextFormat");
    }
}
