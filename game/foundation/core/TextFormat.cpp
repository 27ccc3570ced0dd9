#include "game/foundation/core/TextFormat.h"

#include <cmath>
#include <string>

#include "game/foundation/core/StaticHelpers.h"

namespace Game
{
    mrt::Ref<mrt::String> TextFormat::TrimDecimal(double x)
    {
        // Not-a-number and the infinities have no decimals to trim.
        if (!std::isfinite(x))
            return StaticHelpers::FormatNumber(x);
        if (x == std::floor(x))
        {
            std::u16string text(StaticHelpers::FormatNumber(std::floor(x))->View());
            text.resize(text.size() - 3);
            return mrt::String::New(text);
        }
        std::u16string text(StaticHelpers::FormatNumber(x)->View());
        while (!text.empty() && text.back() == u'0')
            text.pop_back();
        if (!text.empty() && text.back() == u'.')
            text.pop_back();
        return mrt::String::New(text);
    }

    void TextFormat::Bind(mrt::ClassBuilder<TextFormat>& c) { c.Method("TrimDecimal", &TextFormat::TrimDecimal, {"x"}); }

    void RegisterTextFormatClasses(mrt::Assembly& assembly)
    {
        assembly.Register<TextFormat>("Game", "TextFormat");
    }
}
