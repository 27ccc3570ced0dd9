#pragma once

// The base of the game's JSON converters of one target type, and the JSON
// writing step they share.

#include <string_view>

#include "Platform/JsonSerializer/JsonConverter.h"

namespace Game
{
    template<class T>
    class TypedJsonConverter : public jsonser::JsonConverter
    {
        MRT_CLASS(TypedJsonConverter, jsonser::JsonConverter)
    public:
        // The converted type is assignable from the given one.
        bool CanConvert(mrt::ClassInfo* objectType) override
        {
            return objectType != nullptr && objectType->IsSubclassOf(mrt::TypeOf<T>::Get());
        }
    };

    class JsonWriting final
    {
    public:
        // The property name, then the value as the serializer writes it; the
        // converters call it between their own object start and end. A null
        // writer or serializer is a null-reference error.
        static void WriteNamedValue(jsonser::JsonWriter* writer, jsonser::JsonSerializer* serializer, std::string_view name,
                                    const mrt::Ref<mrt::Object>& value);
    };
}
