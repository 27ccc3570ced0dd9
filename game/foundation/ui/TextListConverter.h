#pragma once

// Reads a list of texts from a JSON array of strings, or a single value as a
// list of one. Attached to fields explicitly.

#include "Platform/JsonSerializer/JsonConverter.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class TextListConverter final : public jsonser::JsonConverter
    {
        MRT_CLASS(TextListConverter, jsonser::JsonConverter)
    public:
        using Texts = mrt::List<mrt::Ref<mrt::String>>;

        bool CanConvert(mrt::ClassInfo*) override { return true; }
        // In an array the strings count until a null or the end; other
        // members are skipped. A single value is its text, null the empty list.
        mrt::Ref<mrt::Object> ReadJson(jsonser::JsonReader& reader, mrt::ClassInfo* objectType, const mrt::Ref<mrt::Object>& existingValue,
                                       jsonser::JsonSerializer& serializer) override;
        void WriteJson(jsonser::JsonWriter& writer, const mrt::Ref<mrt::Object>& value, jsonser::JsonSerializer& serializer) override;
    };

    void RegisterTextListConverterClasses(mrt::Assembly& a);
}
