#pragma once

// Small text operations on the class library's strings, encodings, regular
// expressions and date-time formatting.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace TallowinCommonCore
{
    class StringHelpers final : public mrt::Object
    {
        MRT_CLASS(StringHelpers, mrt::Object)
    public:
        // The marker that opens a hexadecimal character reference ("&#x41;" is "A").
        static constexpr const char16_t* kHexReferenceMarker = u"&#x";

        static bool IsNullOrWhiteSpace(const mrt::Ref<mrt::String>& text);
        // White space counts as content.
        static bool IsNotEmpty(const mrt::Ref<mrt::String>& text) { return !mrt::String::IsNullOrEmpty(text); }
        // A reference that does not parse loses its marker and keeps its text;
        // a marker without a following ';' raises ArgumentOutOfRangeException.
        static mrt::Ref<mrt::String> DecodeHexCharacterReferences(const mrt::Ref<mrt::String>& text);
        // Through UTF-8 and back: unpaired surrogates become the replacement character.
        static mrt::Ref<mrt::String> ReencodeAsUtf8(const mrt::Ref<mrt::String>& text);
        // The words between runs of white space.
        static mrt::Ref<mrt::List<mrt::Ref<mrt::String>>> SplitWords(const mrt::Ref<mrt::String>& text);
        // The time of day that many seconds after midnight of the first day, in the format.
        static mrt::Ref<mrt::String> FormatSeconds(const mrt::Ref<mrt::String>& format, float seconds);
    };

    void RegisterStringHelpersClasses(mrt::Assembly& assembly);
}
