/*
 * Turns a boxed engine vector into a JSON object, one number per component, and refuses to read
 * one back. Each WriteJson unboxes its value, opens the object, passes the components to the
 * shared WriteComponent in the order they are to appear, and closes the object. CanConvert decides
 * which type a converter takes. The converters hold no state between calls.
 */
#include "game/plugin-helpers/VectorJsonConverters.h"

#include <charconv>
#include <cstdlib>
#include <string>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "managed/engine/Math/Vector.h"

namespace Game::PluginHelpers
{
    namespace VE = VezozEngine;

    namespace
    {
        // The component written as a float: its shortest single-precision
        // text, so 0.1f is written 0.1 and not as its widened double.
        void WriteComponent(jsonser::JsonWriter& writer, const char* name, float value)
        {
            writer.WritePropertyName(name);
            // The longest shortest-form float, such as -1.17549435e-38, has 15 characters, so the
            // conversion always fits and leaves room for the terminating zero that strtod needs.
            char text[32];
            const std::to_chars_result end = std::to_chars(text, text + sizeof(text) - 1, value);
            *end.ptr = '\0';
            // Infinities and NaN pass through too: to_chars spells them as words that strtod reads
            // back.
            writer.WriteValue(std::strtod(text, nullptr));
        }
    }

    mrt::Ref<mrt::Object> VectorJsonConverterBase::ReadJson(jsonser::JsonReader&, mrt::ClassInfo*, const mrt::Ref<mrt::Object>&,
                                                            jsonser::JsonSerializer&)
    {
        mrt::Throw<mrt::NotImplementedException>("The vector converters only write JSON.");
    }

    // The class must be exactly the converter's own vector type; the three vectors are not
    // interchangeable here.
    bool Vector2JsonConverter::CanConvert(mrt::ClassInfo* objectType) { return objectType == mrt::TypeOf<VE::Vector2>::Get(); }
    bool Vector3JsonConverter::CanConvert(mrt::ClassInfo* objectType) { return objectType == mrt::TypeOf<VE::Vector3>::Get(); }
    bool Vector4JsonConverter::CanConvert(mrt::ClassInfo* objectType) { return objectType == mrt::TypeOf<VE::Vector4>::Get(); }

    void Vector2JsonConverter::WriteJson(jsonser::JsonWriter& writer, const mrt::Ref<mrt::Object>& value, jsonser::JsonSerializer&)
    {
        // Unboxing comes before the object is opened, so if it raises, no half-written object is
        // left in the writer.
        const VE::Vector2 v = mrt::Unbox<VE::Vector2>(value);
        writer.WriteStartObject();
        WriteComponent(writer, "x", v.x);
        WriteComponent(writer, "y", v.y);
        writer.WriteEndObject();
    }

    void Vector3JsonConverter::WriteJson(jsonser::JsonWriter& writer, const mrt::Ref<mrt::Object>& value, jsonser::JsonSerializer&)
    {
        const VE::Vector3 v = mrt::Unbox<VE::Vector3>(value);
        writer.WriteStartObject();
        WriteComponent(writer, "x", v.x);
        WriteComponent(writer, "y", v.y);
        WriteComponent(writer, "z", v.z);
        writer.WriteEndObject();
    }

    void Vector4JsonConverter::WriteJson(jsonser::JsonWriter& writer, const mrt::Ref<mrt::Object>& value, jsonser::JsonSerializer&)
    {
        const VE::Vector4 v = mrt::Unbox<VE::Vector4>(value);
        writer.WriteStartObject();
        WriteComponent(writer, "w", v.w);
        WriteComponent(writer, "x", v.x);
        WriteComponent(writer, "y", v.y);
        WriteComponent(writer, "z", v.z);
        writer.WriteEndObject();
    }
}
