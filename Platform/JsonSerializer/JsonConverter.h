#pragma once

// What a class that declares a JSON converter, or calls the static fronts,
// needs of the save record's JSON, without the JSON library: the converter
// interface, its field attribute, the tree value of System.Object fields,
// and JsonConvert (the dictionary registration is in JsonDictionaries.h). The reader, the writer, the
// token trees and the serializer are in JsonSerializer.h, which a converter's
// own source file includes.

#include <string>
#include <string_view>
#include <vector>

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Reflection.h"

namespace jsonser
{
    class JsonReader;
    class JsonWriter;
    class JsonSerializer;
    // A JSON tree (JsonToken) behind a pointer; complete in JsonTokens.h.
    struct JsonTree;

    // Malformed JSON, or JSON that does not fit the type it is read as. The
    // message says what and where.
    class JsonException : public mrt::FormatException
    {
        MRT_EXCEPTION_BODY(JsonException, mrt::FormatException)
        using mrt::FormatException::FormatException;
    };
    [[noreturn]] void Fail(const std::string& message);

    // Registers this layer's classes ("JsonSerializer.dll"); a second call
    // does nothing. Call it at start, before classes that name them.
    void RegisterJsonSerializerClasses();

    // The converter interface of the game's JSON converters.
    class JsonConverter : public mrt::Object
    {
        MRT_CLASS(JsonConverter, mrt::Object)
        virtual bool CanConvert(mrt::ClassInfo* objectType) = 0;
        virtual bool CanRead() { return true; }
        virtual bool CanWrite() { return true; }
        // The reader is on the first token of the value. Returns the value
        // (boxed for value types); existingValue is the field's current one.
        virtual mrt::Ref<mrt::Object> ReadJson(JsonReader& reader, mrt::ClassInfo* objectType,
                                               const mrt::Ref<mrt::Object>& existingValue, JsonSerializer& serializer) = 0;
        virtual void WriteJson(JsonWriter& writer, const mrt::Ref<mrt::Object>& value, JsonSerializer& serializer) = 0;
    };

    // On a field: that converter class (made with its default constructor)
    // reads and writes the field.
    class JsonConverterAttribute final : public mrt::Attribute
    {
        MRT_CLASS(JsonConverterAttribute, mrt::Attribute)
        explicit JsonConverterAttribute(mrt::ClassInfo* converterType = nullptr) : ConverterType(converterType) {}
        mrt::ClassInfo* ConverterType;
    };

    // A JSON object or array read into a System.Object field; written back
    // as it was read. The tree is held by pointer so that declaring such a
    // field needs no JSON library; JsonTokens.h reads it.
    class JsonValue final : public mrt::Object
    {
        MRT_CLASS(JsonValue, mrt::Object)
        JsonValue();
        explicit JsonValue(const JsonTree& tree);
        ~JsonValue() override;
        const JsonTree& Tree() const { return *m_Tree; }

    private:
        // Owned.
        JsonTree* m_Tree;
    };

    // Texts a caller kept from an earlier write of objects whose records
    // have not changed since. Writing text (not the tree), an object of the
    // class named here that is among the texts is written as its text
    // without a walk of its fields; every other object of that class has its
    // text's place in the output noted, in the order written, so that the
    // caller can keep it for the next write.
    struct KeptTexts
    {
        mrt::ClassInfo* type = nullptr;
        struct Text
        {
            const mrt::Object* object;
            std::string_view text;
        };
        // Each object once, in the order of their addresses (Sort puts them so).
        std::vector<Text> texts;
        void Sort();
        // The object's kept text, or null.
        const std::string_view* Find(const mrt::Object* object) const;
        struct Written
        {
            const mrt::Object* object;
            size_t offset;
            size_t length;
            // Every object and text the object's text was written from,
            // held so that none of them is freed while the text is kept:
            // a caller that tells a change by the addresses it finds (a
            // replaced text, list or record) could otherwise meet a new one
            // made where a freed one stood and take it for the old.
            std::vector<mrt::Ref<mrt::Object>> held;
        };
        std::vector<Written> written;
    };

    // The static fronts the game calls.
    struct JsonConvert
    {
        static mrt::Ref<mrt::String> SerializeObject(const mrt::Ref<mrt::Object>& value,
                                                     std::vector<mrt::Ref<JsonConverter>> converters = {});
        // The same text as UTF-8 bytes.
        static std::string SerializeObjectText(const mrt::Ref<mrt::Object>& value, std::vector<mrt::Ref<JsonConverter>> converters = {});
        static mrt::Ref<mrt::Object> DeserializeObject(const mrt::Ref<mrt::String>& text, mrt::ClassInfo* type,
                                                       std::vector<mrt::Ref<JsonConverter>> converters = {});
        template <class T>
        static mrt::Ref<T> DeserializeObject(const mrt::Ref<mrt::String>& text, std::vector<mrt::Ref<JsonConverter>> converters = {})
        {
            return mrt::Cast<T>(DeserializeObject(text, mrt::TypeOf<T>::Get(), std::move(converters)));
        }
        static void PopulateObject(const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::Object>& target,
                                   std::vector<mrt::Ref<JsonConverter>> converters = {});
    };
}
