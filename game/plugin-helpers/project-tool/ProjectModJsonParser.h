#pragma once

// The project tool's JSON for mod files: a lenient recursive-descent reader
// (commas inside objects and arrays are optional and may repeat) and a
// writer. Objects read as text-keyed tables, arrays as lists, strings as
// texts, numbers as doubles, true and false as booleans, null as nothing.
// The error report describes the most recent Decode of any caller: decode
// from one thread at a time when it is used.

#include <cstdint>

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game::ProjectTool
{
    using JsonTable = mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>;
    using JsonList = mrt::List<mrt::Ref<mrt::Object>>;
    using TextTable = mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>>;

    struct ProjectModJsonParser
    {
        // Nothing for a malformed document (the error index says where
        // reading stopped); a malformed number raises FormatException. A
        // missing text gives nothing and leaves the error index.
        static mrt::Ref<mrt::Object> Decode(const mrt::Ref<mrt::String>& text);
        // Nothing when the value holds something JSON cannot write.
        static mrt::Ref<mrt::String> Encode(const mrt::Ref<mrt::Object>& value);

        static bool LastDecodeSucceeded();
        static int32_t LastErrorIndex();
        // The last text from five characters before the error index to
        // fifteen after it (within the text); empty after a success.
        static mrt::Ref<mrt::String> LastErrorSnippet();

        // The decoded value when it is a list (a table), else nothing.
        static mrt::Ref<JsonList> DecodeList(const mrt::Ref<mrt::String>& text);
        static mrt::Ref<JsonTable> DecodeTable(const mrt::Ref<mrt::String>& text);
        static mrt::Ref<mrt::String> EncodeList(const mrt::Ref<JsonList>& list) { return Encode(list); }
        static mrt::Ref<mrt::String> EncodeTable(const mrt::Ref<JsonTable>& table) { return Encode(table); }

        // The texts put around the four digits of a \u escape, which stay
        // unconverted.
        static constexpr std::u16string_view kEscapeOpening = u"\\u";
        static constexpr std::u16string_view kEscapeClosing = u"";
        // Nesting deeper than this is a malformed document.
        static constexpr int32_t kMaxDepth = 512;
    };
}
