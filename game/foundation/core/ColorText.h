#pragma once

// Colours from text: four named colours and six hexadecimal digits.

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "managed/engine/Math/Color.h"

namespace Game
{
    class ColorText final : public mrt::Object
    {
        MRT_CLASS(ColorText, mrt::Object)
    public:
        static constexpr const char16_t* kPrefix = u"#";
        // The names Parse knows, matched exactly, in the order of Named().
        static constexpr const char16_t* kNames[4] = {u"orange", u"skyblue", u"blue", u"red"};

        // The four named colours (alpha 1), in the order of kNames.
        static const VezozEngine::Color& Named(int index);
        // Every prefix removed, then RRGGBB.
        static VezozEngine::Color FromHex(const mrt::Ref<mrt::String>& text);
        // A colour name, or the prefix character and RRGGBB.
        static VezozEngine::Color Parse(const mrt::Ref<mrt::String>& text);

        static void Bind(mrt::ClassBuilder<ColorText>& c);
    };

    void RegisterColorTextClasses(mrt::Assembly& assembly);
}
