/*
 * Turns a JSON value into a list of texts and writes such a list back. ReadJson walks an array
 * token by token, using the reader's depth to tell members from nested content, and hands a single
 * value to TextOf.
 */
#include "game/foundation/ui/TextListConverter.h"

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "Platform/ManagedRuntime/Format.h"

namespace Game
{
    namespace
    {
        mrt::Ref<mrt::String> TextOf(const jsonser::JsonToken& value)
        {
            if (value.is_string())
                return mrt::Str(value.get_ref<const std::string&>());
            if (value.is_boolean())
                return mrt::Str(value.get<bool>() ? u"True" : u"False");
            // Unsigned values are read as such, since those above the signed 64-bit maximum would
            // not fit the other branch.
            if (value.is_number_integer())
                return value.is_number_unsigned() ? mrt::ToString(value.get<uint64_t>()) : mrt::ToString(value.get<int64_t>());
            if (value.is_number_float())
                return mrt::ToString(value.get<double>());
            // What remains, such as an object, becomes its JSON text.
            return mrt::Str(jsonser::WriteToken(value));
        }
    }

    mrt::Ref<mrt::Object> TextListConverter::ReadJson(jsonser::JsonReader& reader, mrt::ClassInfo*, const mrt::Ref<mrt::Object>&,
                                                      jsonser::JsonSerializer&)
    {
        using jsonser::JsonTokenType;
        auto list = mrt::New<Texts>();
        if (reader.TokenType() != JsonTokenType::StartArray)
        {
            const jsonser::JsonToken value = reader.LoadToken();
            if (!value.is_null())
                list->Add(TextOf(value));
            return list;
        }
        // Tells this array's end from that of a nested one.
        const int arrayDepth = reader.Depth();
        bool ended = false;
        // For [\"a\", 5, [\"b\"], null, \"c\"] the list is just \"a\": 5 is no string, \"b\" lies
        // too deep and \"c\" follows the null.
        while (reader.Read())
        {
            const JsonTokenType type = reader.TokenType();
            if (type == JsonTokenType::EndArray && reader.Depth() == arrayDepth)
                break;
            // Only the array's own members count; a nested value is skipped whole.
            if (ended || reader.Depth() != arrayDepth + 1)
                continue;
            if (type == JsonTokenType::String)
                list->Add(mrt::Str(reader.Value().get_ref<const std::string&>()));
            else if (type == JsonTokenType::Null)
                // The list ends here, but the rest of the array is read through
                // so that what follows it reads from the right place.
                ended = true;
        }
        return list;
    }

    void TextListConverter::WriteJson(jsonser::JsonWriter& writer, const mrt::Ref<mrt::Object>& value, jsonser::JsonSerializer&)
    {
        // CanConvert accepts every type, so a serializer holding this converter would come
        // straight back here.
        jsonser::JsonSerializer plain;
        writer.WriteToken(plain.ToToken(value));
    }

    void RegisterTextListConverterClasses(mrt::Assembly& a) { a.Register<TextListConverter>("Game", "TextListConverter"); }
}
