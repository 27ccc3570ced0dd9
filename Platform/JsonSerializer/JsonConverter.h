#pragma once

// What a class that declares a JSON converter, or calls the static fronts,
// needs of the save record's JSON, without the JSON library: the converter
// interface, its field attribute, the tree value of System.Object fields,
// the dictionary registration and JsonConvert. The reader, the writer, the
// token trees and the serializer are in JsonSerializer.h, which a converter's
// own source file includes.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Dictionary.h"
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
        std::unique_ptr<JsonTree> m_Tree;
    };

    // How a dictionary type is walked and filled.
    struct DictionaryAccess
    {
        mrt::ClassInfo* keyType = nullptr;
        mrt::ClassInfo* valueType = nullptr;
        // Calls visit with the address of each key and value, in order.
        std::function<void(mrt::Object*, const std::function<void(const void*, const void*)>&)> forEach;
        // Makes a key and a value, lets fill write them, then sets them.
        std::function<void(mrt::Object*, const std::function<void(void*, void*)>&)> add;
    };
    void RegisterDictionaryAccess(mrt::ClassInfo* dictionaryType, DictionaryAccess access);
    const DictionaryAccess* FindDictionaryAccess(mrt::ClassInfo* dictionaryType);

    template <class K, class V> void RegisterDictionary()
    {
        using D = mrt::Dictionary<K, V>;
        DictionaryAccess a;
        a.keyType = mrt::TypeOf<K>::Get();
        a.valueType = mrt::TypeOf<V>::Get();
        a.forEach = [](mrt::Object* d, const std::function<void(const void*, const void*)>& visit) {
            static_cast<D*>(d)->ForEach([&](const K& k, const V& v) { visit(&k, &v); });
        };
        a.add = [](mrt::Object* d, const std::function<void(void*, void*)>& fill) {
            K k{};
            V v{};
            fill(&k, &v);
            static_cast<D*>(d)->Set(k, v);
        };
        RegisterDictionaryAccess(mrt::TypeOf<D>::Get(), std::move(a));
    }

    // The static fronts the game calls.
    struct JsonConvert
    {
        static mrt::Ref<mrt::String> SerializeObject(const mrt::Ref<mrt::Object>& value,
                                                     std::vector<mrt::Ref<JsonConverter>> converters = {});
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
