#pragma once

// Write-only JSON converters of the engine's vectors: each writes a small
// object with one float property per component ("x", "y", "z", "w"; the
// four-component one writes w first). Nothing in the program registers them.

#include "Platform/JsonSerializer/JsonConverter.h"

namespace Game::PluginHelpers
{
    class VectorJsonConverterBase : public jsonser::JsonConverter
    {
        MRT_CLASS(VectorJsonConverterBase, jsonser::JsonConverter)
    public:
        bool CanRead() override { return false; }
        // Never asked by the serializer, since CanRead is false.
        mrt::Ref<mrt::Object> ReadJson(jsonser::JsonReader& reader, mrt::ClassInfo* objectType, const mrt::Ref<mrt::Object>& existingValue,
                                       jsonser::JsonSerializer& serializer) override;
    };

    class Vector2JsonConverter final : public VectorJsonConverterBase
    {
        MRT_CLASS(Vector2JsonConverter, VectorJsonConverterBase)
    public:
        bool CanConvert(mrt::ClassInfo* objectType) override;
        void WriteJson(jsonser::JsonWriter& writer, const mrt::Ref<mrt::Object>& value, jsonser::JsonSerializer& serializer) override;
    };

    class Vector3JsonConverter final : public VectorJsonConverterBase
    {
        MRT_CLASS(Vector3JsonConverter, VectorJsonConverterBase)
    public:
        bool CanConvert(mrt::ClassInfo* objectType) override;
        void WriteJson(jsonser::JsonWriter& writer, const mrt::Ref<mrt::Object>& value, jsonser::JsonSerializer& serializer) override;
    };

    class Vector4JsonConverter final : public VectorJsonConverterBase
    {
        MRT_CLASS(Vector4JsonConverter, VectorJsonConverterBase)
    public:
        bool CanConvert(mrt::ClassInfo* objectType) override;
        void WriteJson(jsonser::JsonWriter& writer, const mrt::Ref<mrt::Object>& value, jsonser::JsonSerializer& serializer) override;
    };
}
