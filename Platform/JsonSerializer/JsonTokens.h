#pragma once

// JSON token trees and the token-by-token reader and writer that converters
// work with. A tree keeps its members in the order they were read or written.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/JsonSerializer/JsonConverter.h"

namespace jsonser
{
    using JsonToken = nlohmann::ordered_json;

    struct JsonTree
    {
        JsonToken token;
    };

    // Refuses JSON nested deeper than this: reading recurses per level.
    constexpr int kMaxDepth = 128;

    // Parses JSON text; a JsonException on malformed text,
    // trailing text or nesting deeper than kMaxDepth.
    JsonToken ParseToken(std::string_view text);
    // The text of a tree, without indentation.
    std::string WriteToken(const JsonToken& token);
    // The same texts appended to out: of a tree, of a string (UTF-8, or
    // UTF-16 as its UTF-8 form) and of an integer.
    void AppendTokenText(std::string& out, const JsonToken& token);
    void AppendStringText(std::string& out, std::string_view utf8);
    void AppendStringText(std::string& out, std::u16string_view text);
    void AppendIntegerText(std::string& out, int64_t value);
    void AppendIntegerText(std::string& out, uint64_t value);

    enum class JsonTokenType
    {
        None,
        StartObject,
        PropertyName,
        EndObject,
        StartArray,
        EndArray,
        String,
        Integer,
        Float,
        Boolean,
        Null,
    };

    // Walks one value token by token. A converter's reader starts on the
    // first token of the value it is asked for and ends after that value;
    // whatever it leaves unread, the serializer goes on after the value.
    class JsonReader
    {
    public:
        // The reader keeps a reference: the tree must outlive it.
        explicit JsonReader(const JsonToken& value);

        JsonTokenType TokenType() const;
        // The current scalar (a string for a property name); null JSON at
        // the structural tokens and past the end.
        const JsonToken& Value() const;
        // Moves to the next token; false past the last one.
        bool Read();
        // The whole value starting at the current token (a property name
        // gives the value after it); the reader is left on that value's last
        // token, so the next Read moves past it.
        JsonToken LoadToken();
        // LoadToken without the copy: the value inside the reader's tree.
        const JsonToken& LoadTokenView();
        // Nesting of the current token, 0 for the outermost value.
        int Depth() const;
        // Where the current token sits, such as "staff[2].name".
        std::string Path() const;

    private:
        struct Token
        {
            JsonTokenType type;
            const JsonToken* value;
            JsonToken name;
            size_t end; // index of the value's last token
            int depth;
            std::string path;
        };
        void Flatten(const JsonToken& value, int depth, const std::string& path);
        // The tokens are listed at the first step through them: a converter
        // that loads its whole value at once (a large record, mostly) never
        // pays for the list of its every token and path.
        void List() const;
        const JsonToken* m_Root;
        // The whole value was loaded before the list was made: the list
        // starts on the value's last token.
        bool m_RootLoaded = false;
        mutable bool m_Listed = false;
        mutable std::vector<Token> m_Tokens;
        mutable size_t m_Index = 0;
    };

    // Builds a tree token by token. Misuse (a value where a property name is
    // due, an end without a start) raises a JsonException.
    class JsonWriter
    {
    public:
        void WriteStartObject();
        void WriteEndObject();
        void WriteStartArray();
        void WriteEndArray();
        void WritePropertyName(std::string_view name);
        void WriteNull();
        void WriteValue(bool value);
        void WriteValue(int64_t value);
        void WriteValue(uint64_t value);
        void WriteValue(int32_t value) { WriteValue(static_cast<int64_t>(value)); }
        // NaN and the infinities are written as the texts "NaN", "Infinity"
        // and "-Infinity".
        void WriteValue(double value);
        void WriteValue(std::string_view value);
        void WriteValue(const char* value) { WriteValue(std::string_view(value)); }
        void WriteToken(const JsonToken& token);

        // The value written so far (null while nothing is written).
        const JsonToken& Result() const { return m_Root; }
        bool IsComplete() const { return m_Stack.empty() && m_HasRoot; }

    private:
        JsonToken& Add(JsonToken value);
        JsonToken m_Root;
        bool m_HasRoot = false;
        std::vector<JsonToken*> m_Stack;
        std::string m_Name;
        bool m_HasName = false;
    };

    // A double as JSON: a number, or one of the three texts for NaN and the
    // infinities; and back (a number or one of those texts).
    JsonToken DoubleToken(double value);
    // A float written with the fewest digits that read back as that float.
    JsonToken FloatToken(float value);
    // The texts of DoubleToken's and FloatToken's trees, appended to out
    // without making the trees.
    void AppendDoubleText(std::string& out, double value);
    void AppendFloatText(std::string& out, float value);
    bool TokenToDouble(const JsonToken& token, double& value);
}
