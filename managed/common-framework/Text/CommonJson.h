#pragma once

// A small JSON reader and writer over plain values: objects become
// dictionaries of text to value (in the text's order), arrays lists, numbers
// 64-bit integers or doubles, and the words booleans and null. Malformed text
// mostly reads as null for the enclosing object or array.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/BuildManifest/LenientJson.h"

namespace TallowinCommonCore
{
    using JsonObject = VezozEngine::LenientJsonObject;
    using JsonArray = VezozEngine::LenientJsonArray;

    enum class JsonToken : int32_t
    {
        None = 0,
        CurlyOpen = 1,
        CurlyClose = 2,
        SquaredOpen = 3,
        SquaredClose = 4,
        Colon = 5,
        Comma = 6,
        String = 7,
        Number = 8,
        True = 9,
        False = 10,
        Null = 11,
    };

    class CommonJson final : public mrt::Object
    {
        MRT_CLASS(CommonJson, mrt::Object)
    public:
        // Nesting deeper than this reads as null: the reader recurses per
        // level, and outside text must not be able to exhaust the stack.
        static constexpr int32_t kMaxDepth = VezozEngine::LenientJson::kMaxDepth;

        // Null for a null text. A code-unit escape whose four characters are
        // not hexadecimal digits raises FormatException; one cut short by the
        // end of the text ends the string with what was read.
        static mrt::Ref<mrt::Object> Deserialize(const mrt::Ref<mrt::String>& json);
        // Dictionaries of text keys (to objects or texts), lists (of objects
        // or texts), texts, boxed booleans, characters and numbers; anything
        // else is written as the string of its text form.
        static mrt::Ref<mrt::String> Serialize(const mrt::Ref<mrt::Object>& value);

        class Parser;
        class Serializer;
    };
}
