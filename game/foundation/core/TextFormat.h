#pragma once

// Number texts of the game: the short form of large values and the trimmed
// two-decimal text. All in the invariant culture.

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class TextFormat final : public mrt::Object
    {
        MRT_CLASS(TextFormat, mrt::Object)
    public:
        // At most two decimals without trailing zeros, no decimal part for a
        // whole number; group separators of large values stay.
        static mrt::Ref<mrt::String> TrimDecimal(double x);

        static void Bind(mrt::ClassBuilder<TextFormat>& c);
    };

    void RegisterTextFormatClasses(mrt::Assembly& assembly);
}
