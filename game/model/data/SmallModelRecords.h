#pragma once

// Small records and text helpers shared by the model, the rules and the
// screens: no game rules of their own.

#include <cstdint>

#include "Platform/JsonSerializer/JsonConverter.h"
#include "Platform/ManagedRuntime/Function.h"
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

    // What an offer's row shows in its detailed form (value 0) or its simple one.
    enum class OfferKind : int32_t
    {
        Project = 0,
        Work = 1,
    };

    class Company;

    // Something the company may take on, as its list row shows it: texts by
    // language key, figures, the topic it must know and the platform it must
    // own. The row writes back whether a requirement is missing and how to
    // buy the missing platform.
    class Offer final : public mrt::Object
    {
        MRT_CLASS(Offer, mrt::Object)
    public:
        // Asks the player to buy the named platform; the answer comes later.
        using PlatformAsk = mrt::Function<void(const mrt::Ref<mrt::String>&, mrt::Function<void(bool)>)>;

        mrt::Ref<mrt::String> nameKey;
        mrt::Ref<mrt::String> descriptionKey;
        double figure1 = 0;
        double figure2 = 0;
        int32_t count = 0;
        double amountA = 0;
        double amountB = 0;
        // A game size text the offer fixes.
        mrt::Ref<mrt::String> projectEnumText;
        // The name of an OfferKind value.
        mrt::Ref<mrt::String> kind;
        double threshold = 0;
        mrt::Ref<mrt::String> topicId;
        mrt::Ref<mrt::String> platformId;
        // Shown in lower case, and as they stand.
        mrt::Ref<mrt::String> furtherTextA;
        mrt::Ref<mrt::String> furtherTextB;
        double fraction = 0;
        bool requirementsMissing = false;
        // Set by the row while the platform is missing; the taker calls it with its answer.
        mrt::Function<void(mrt::Function<void(bool)>)> purchaseCallback;

        // Without the topic the company must know, nothing happens and the
        // answer never comes; otherwise the purchase of the platform is asked.
        void BuyPlatformThen(const Company& company, const PlatformAsk& ask, const mrt::Ref<mrt::String>& platformName,
                             mrt::Function<void(bool)> answer) const;
        static mrt::Ref<mrt::String> KindName(OfferKind kind);
        static void Bind(mrt::ClassBuilder<Offer>& c);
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
