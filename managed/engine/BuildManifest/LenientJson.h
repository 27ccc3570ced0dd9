#pragma once

// The one lenient JSON reader and writer over plain values: the build
// manifest's text (ManifestJson) and the framework's plain-value texts
// (CommonJson) both read and write through it. Objects read as dictionaries
// of text to value in the text's order (a repeated name replaces the value in
// its first place), arrays as lists, numbers as 64-bit integers or (with a
// point) doubles, the three words as booleans and null. An object or array
// cut short, a member name without its colon and any other bare word read as
// null, and so does every object or array around them; what follows the
// first complete value is ignored.

#include <cstdint>
#include <string>
#include <string_view>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine
{
    using LenientJsonObject = mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>;
    using LenientJsonArray = mrt::List<mrt::Ref<mrt::Object>>;

    namespace LenientJson
    {
        // Nesting deeper than this reads as null: outside text must not be
        // able to exhaust the stack of the recursive reader.
        inline constexpr int32_t kMaxDepth = 512;

        // What a \u escape cut short by the end of the text does; four
        // characters that are not hexadecimal digits raise FormatException
        // either way.
        enum class ShortEscape
        {
            // The string ends with what was read, as at the end of any string.
            EndsString,
            // FormatException.
            Fails,
        };

        mrt::Ref<mrt::Object> Read(std::u16string_view text, ShortEscape shortEscape);

        // Dictionaries of text keys (to objects or texts), lists and arrays
        // (of objects or texts), texts, booleans, characters and numbers;
        // anything else as the string of its text form. No white space.
        std::u16string Write(const mrt::Ref<mrt::Object>& value);

        // White space by the runtime's classification.
        bool IsWhiteSpace(char16_t c);
    }
}
