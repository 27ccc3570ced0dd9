#pragma once

// The save record's JSON: managed objects to JSON text and back, by their
// registered fields.
//
// Writing: an object is a JSON object of its public, serialized instance
// fields (parents' first) in declared order under their field names, with
// nulls written; lists and arrays are arrays, dictionaries objects in their
// insertion order; enums are integers; 64-bit integers are exact; doubles
// and floats take the fewest digits that read back to the same value; NaN
// and the infinities are the texts "NaN", "Infinity" and "-Infinity". A
// field of type System.Object holds a plain JSON value (a number, text,
// boolean or null, or a JsonValue tree), never a type name.
//
// Reading fills the fields it finds (by name, then ignoring case) and
// leaves the others at the values the constructor gave them; members the
// class lacks are skipped. A collection or nested object read replaces the
// one the constructor made, it is never appended to. A value that does not
// fit its field raises a JsonException naming the place.
//
// Converters take over the types they claim; the first of the list that
// claims a type is used, after a converter attached to the field itself.
//
// Dictionaries have no layout of their own that a reader could fill, so each
// dictionary type that is saved is registered once: RegisterDictionary<K, V>().

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/JsonSerializer/JsonTokens.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/Reflection.h"

namespace jsonser
{
    class JsonSerializer;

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
    // as it was read.
    class JsonValue final : public mrt::Object
    {
        MRT_CLASS(JsonValue, mrt::Object)
        JsonValue() = default;
        explicit JsonValue(JsonToken token) : Token(std::move(token)) {}
        JsonToken Token;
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

    class JsonSerializer
    {
    public:
        JsonSerializer() = default;
        explicit JsonSerializer(std::vector<mrt::Ref<JsonConverter>> converters) : Converters(std::move(converters)) {}

        std::vector<mrt::Ref<JsonConverter>> Converters;

        // Object to tree and text.
        JsonToken ToToken(const mrt::Ref<mrt::Object>& value);
        std::string Serialize(const mrt::Ref<mrt::Object>& value) { return WriteToken(ToToken(value)); }
        // For converters: writes the value into the writer.
        void Serialize(JsonWriter& writer, const mrt::Ref<mrt::Object>& value) { writer.WriteToken(ToToken(value)); }

        // Tree and text to a new object of the type (boxed for value types;
        // null for JSON null).
        mrt::Ref<mrt::Object> FromToken(const JsonToken& token, mrt::ClassInfo* type);
        mrt::Ref<mrt::Object> Deserialize(std::string_view text, mrt::ClassInfo* type) { return FromToken(ParseToken(text), type); }
        // For converters: the value at the reader (which moves past it).
        mrt::Ref<mrt::Object> Deserialize(JsonReader& reader, mrt::ClassInfo* type) { return FromToken(reader.LoadToken(), type); }

        // Fills an existing object from a JSON object.
        void Populate(const JsonToken& token, const mrt::Ref<mrt::Object>& target);
        void PopulateText(std::string_view text, const mrt::Ref<mrt::Object>& target) { Populate(ParseToken(text), target); }
        void Populate(JsonReader& reader, const mrt::Ref<mrt::Object>& target) { Populate(reader.LoadToken(), target); }

        // A copy made by writing the object and reading it back.
        mrt::Ref<mrt::Object> Copy(const mrt::Ref<mrt::Object>& value);

        // The slot-level forms the ones above are made of: a value of the
        // type stored at the address (a field, an array element, a box's data).
        JsonToken WriteSlot(mrt::ClassInfo* type, const void* address, JsonConverter* fieldConverter = nullptr);
        void ReadSlot(mrt::ClassInfo* type, const JsonToken& token, void* address, JsonConverter* fieldConverter = nullptr);

    private:
        JsonToken WriteObjectFields(mrt::ClassInfo* type, const void* data);
        void ReadObjectFields(mrt::ClassInfo* type, const JsonToken& token, void* data);
        JsonConverter* ConverterFor(mrt::ClassInfo* type, bool reading, JsonConverter* fieldConverter);
        JsonConverter* FieldConverter(const mrt::FieldInfo& field);
        std::vector<std::string> m_Path;
        std::vector<mrt::Ref<JsonConverter>> m_FieldConverters;
        int m_Depth = 0;
    };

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
