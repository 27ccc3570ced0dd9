/*
 * Writes one named property of a JSON object. Both pointers are checked before any output, so a
 * null serializer never leaves a name without its value.
 */
#include "game/foundation/core/TypedJsonConverter.h"

#include "Platform/JsonSerializer/JsonSerializer.h"

namespace Game
{
    void JsonWriting::WriteNamedValue(jsonser::JsonWriter* writer, jsonser::JsonSerializer* serializer, std::string_view name,
                                      const mrt::Ref<mrt::Object>& value)
    {
        if (writer == nullptr || serializer == nullptr)
            mrt::ThrowNullReference();
        writer->WritePropertyName(name);
        serializer->Serialize(*writer, value);
    }
}
