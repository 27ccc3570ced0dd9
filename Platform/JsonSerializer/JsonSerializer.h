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

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/JsonSerializer/JsonConverter.h"
#include "Platform/JsonSerializer/JsonDictionaries.h"
#include "Platform/JsonSerializer/JsonTokens.h"

namespace jsonser
{
    class JsonSerializer
    {
    public:
        JsonSerializer() = default;
        explicit JsonSerializer(std::vector<mrt::Ref<JsonConverter>> converters) : Converters(std::move(converters)) {}

        std::vector<mrt::Ref<JsonConverter>> Converters;

        // Texts kept from an earlier write (see KeptTexts); not owned, none by default.
        KeptTexts* Kept = nullptr;

        // Object to tree and text. The text is the one WriteToken gives for
        // the tree, written straight from the fields without the tree.
        JsonToken ToToken(const mrt::Ref<mrt::Object>& value);
        std::string Serialize(const mrt::Ref<mrt::Object>& value);
        // The same text into out, which is emptied first and keeps its room:
        // a caller writing large texts again and again grows no new buffer.
        void Serialize(const mrt::Ref<mrt::Object>& value, std::string& out);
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
        // The text of WriteSlot's tree appended to out.
        void WriteSlotText(std::string& out, mrt::ClassInfo* type, const void* address, JsonConverter* fieldConverter = nullptr);
        void WriteElementsText(std::string& out, mrt::ClassInfo* element, mrt::ArrayBase* items, int64_t count);

    private:
        // What writing needs of each class met, found once per serializer.
        struct ClassLayout;
        struct Layouts;
        ClassLayout& LayoutOf(mrt::ClassInfo* type);
        // LayoutOf for a class not among the ones met last.
        ClassLayout& FindLayout(mrt::ClassInfo* type);
        JsonConverter* WriterFor(ClassLayout& layout, mrt::ClassInfo* type, JsonConverter* fieldConverter);
        JsonConverter* ReaderFor(ClassLayout& layout, mrt::ClassInfo* type, JsonConverter* fieldConverter);
        // The serialized fields of the class, listed once in its layout.
        void KnowFields(ClassLayout& layout, mrt::ClassInfo* type);
        void WriteObjectFieldsText(std::string& out, mrt::ClassInfo* type, const void* base);
        // WriteSlotText with the layout of the slot's type already found (null for a reference type).
        void WriteSlotText(std::string& out, mrt::ClassInfo* type, ClassLayout* typeLayout, const void* address, JsonConverter* fieldConverter);
        // A field's number, flag or text that no converter takes, written as
        // WriteSlotText writes it; false (nothing written) for any other value.
        bool WritePlainFieldText(std::string& out, mrt::ClassInfo* type, ClassLayout* typeLayout, const void* address);
        // A plain number or flag of the type code (a layout's plainCode) at the address.
        static void WritePlainValueText(std::string& out, int32_t code, const void* address);
        JsonToken WriteObjectFields(mrt::ClassInfo* type, const void* data);
        JsonToken DictionaryToken(const DictionaryAccess& dictionary, mrt::Object* o);
        JsonConverter* FieldConverterOf(mrt::ClassInfo* converterType, const mrt::FieldInfo& field);
        void ReadObjectFields(mrt::ClassInfo* type, const JsonToken& token, void* data);
        JsonConverter* ConverterFor(mrt::ClassInfo* type, bool reading, JsonConverter* fieldConverter);
        JsonConverter* FieldConverter(const mrt::FieldInfo& field);
        // One step of the path to the value being read: a field or key name
        // (key; index 1 when a dot goes before it), or an element (no key).
        // Spelled out only for a failure's message.
        struct PathStep
        {
            const std::string* key;
            int64_t index;
        };
        // A step on the path while its value is read (taken off again when
        // the read fails too, so the next read's messages start clean).
        struct PathEntry
        {
            std::vector<PathStep>& path;
            PathEntry(std::vector<PathStep>& p, PathStep step) : path(p) { path.push_back(step); }
            ~PathEntry() { path.pop_back(); }
            PathEntry(const PathEntry&) = delete;
            PathEntry& operator=(const PathEntry&) = delete;
        };
        static std::string Where(const std::vector<PathStep>& path);
        std::vector<PathStep> m_Path;
        std::vector<mrt::Ref<JsonConverter>> m_FieldConverters;
        int m_Depth = 0;
        // While a kept class's object is written afresh: what its text is written from.
        std::vector<mrt::Ref<mrt::Object>>* m_Holding = nullptr;
        std::shared_ptr<Layouts> m_Layouts;
    };
}
