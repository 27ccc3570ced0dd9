#pragma once

// Small records and text helpers shared by the model, the rules and the
// screens: no game rules of their own.

#include <cstdint>

#include "Platform/JsonSerializer/JsonConverter.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    enum class TaggedTextKind : int32_t
    {
        Plain = 0,
        Highlight = 1,
    };

    class TaggedText final : public mrt::Object
    {
        MRT_CLASS(TaggedText, mrt::Object)
    public:
        TaggedTextKind kind = TaggedTextKind::Plain;
        mrt::Ref<mrt::String> text;
        // The text, or the kind's name while the text is empty.
        mrt::Ref<mrt::String> GetText() const;
        static void Bind(mrt::ClassBuilder<TaggedText>& c);
    };

    class ResultLine final : public mrt::Object
    {
        MRT_CLASS(ResultLine, mrt::Object)
    public:
        mrt::Ref<mrt::String> marker;
        mrt::Ref<mrt::String> text;
        static void Bind(mrt::ClassBuilder<ResultLine>& c);
    };

    class TextPair final : public mrt::Object
    {
        MRT_CLASS(TextPair, mrt::Object)
    public:
        mrt::Ref<mrt::String> first;
        mrt::Ref<mrt::String> second;
        static void Bind(mrt::ClassBuilder<TextPair>& c);
    };

    // Reads from any reader whose Read() gives the next character or a
    // negative value at the end.
    struct TextReaderHelpers
    {
        // Up to count characters; one is read even for count <= 0.
        template <class Reader> static mrt::Ref<mrt::String> ReadChars(Reader& reader, int32_t count)
        {
            std::u16string text;
            int32_t read = 0;
            do
            {
                const int32_t c = reader.Read();
                if (c < 0)
                    break;
                text.push_back(static_cast<char16_t>(c));
                ++read;
            } while (read < count);
            return mrt::String::New(text);
        }

        // Up to and with the stop character, or the rest of the text.
        template <class Reader> static mrt::Ref<mrt::String> ReadUntil(Reader& reader, char16_t stop)
        {
            std::u16string text;
            for (;;)
            {
                const int32_t c = reader.Read();
                if (c < 0)
                    break;
                text.push_back(static_cast<char16_t>(c));
                if (static_cast<char16_t>(c) == stop)
                    break;
            }
            return mrt::String::New(text);
        }
    };

    // Reads a JSON array of strings; a null entry ends the list.
    class StringListJsonConverter final : public jsonser::JsonConverter
    {
        MRT_CLASS(StringListJsonConverter, jsonser::JsonConverter)
    public:
        bool CanConvert(mrt::ClassInfo*) override { return true; }
        mrt::Ref<mrt::Object> ReadJson(jsonser::JsonReader& reader, mrt::ClassInfo* objectType,
                                       const mrt::Ref<mrt::Object>& existingValue, jsonser::JsonSerializer& serializer) override;
        void WriteJson(jsonser::JsonWriter& writer, const mrt::Ref<mrt::Object>& value, jsonser::JsonSerializer& serializer) override;
    };

    void RegisterSmallModelRecordClasses(mrt::Assembly& a);
}
