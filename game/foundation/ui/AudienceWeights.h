#pragma once

// The weight table indexed by target audience (0, 1, 2) of the research and
// platform data, and the reader of its data form: a JSON array of numbers.

#include "Platform/JsonSerializer/JsonConverter.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/core/GenreWeights.h"
#include "game/foundation/core/TypedJsonConverter.h"

namespace Game
{
    class AudienceWeights final : public GenreWeights
    {
        MRT_CLASS(AudienceWeights, GenreWeights)
    public:
        AudienceWeights();
        AudienceWeights(double a, double b, double c);
        explicit AudienceWeights(const mrt::Ref<Values>& weights);

        static void Bind(mrt::ClassBuilder<AudienceWeights>&) {}
    };

    class AudienceWeightsConverter final : public TypedJsonConverter<AudienceWeights>
    {
        MRT_CLASS(AudienceWeightsConverter, TypedJsonConverter<AudienceWeights>)
    public:
        bool CanRead() override { return true; }
        bool CanWrite() override { return false; }
        // A JSON array of numbers; anything else is a JsonException naming the place.
        mrt::Ref<mrt::Object> ReadJson(jsonser::JsonReader& reader, mrt::ClassInfo* objectType, const mrt::Ref<mrt::Object>& existingValue,
                                       jsonser::JsonSerializer& serializer) override;
        // NotSupportedException: the weights are data, never saved.
        void WriteJson(jsonser::JsonWriter& writer, const mrt::Ref<mrt::Object>& value, jsonser::JsonSerializer& serializer) override;
    };

    void RegisterAudienceWeightsClasses(mrt::Assembly& a);
}
