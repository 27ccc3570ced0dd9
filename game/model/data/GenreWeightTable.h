#pragma once

// The six genre weights of a platform or a development item, one per genre
// in the order of the genres, and the reader of the game data's form of it:
// a JSON array of numbers. Tables are never written; saves refer to their
// owners.

#include <initializer_list>

#include "Platform/JsonSerializer/JsonConverter.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/core/GenreWeights.h"
#include "game/foundation/core/TypedJsonConverter.h"

namespace Game
{
    class GenreWeightTable final : public GenreWeights
    {
        MRT_CLASS(GenreWeightTable, GenreWeights)
    public:
        GenreWeightTable();
        GenreWeightTable(double w1, double w2, double w3, double w4, double w5, double w6);
        explicit GenreWeightTable(const mrt::Ref<Values>& weights);

        // 1 to the number of values.
        mrt::Ref<mrt::List<int32_t>> Indices;

        static void Bind(mrt::ClassBuilder<GenreWeightTable>& c);

    private:
        void NumberIndices();
    };

    class GenreWeightTableJsonConverter final : public TypedJsonConverter<GenreWeightTable>
    {
        MRT_CLASS(GenreWeightTableJsonConverter, TypedJsonConverter<GenreWeightTable>)
    public:
        bool CanRead() override { return true; }
        bool CanWrite() override { return false; }
        // Also a field that names only the abstract base: the game data's
        // topics and configuration items declare their tables that way, and
        // nothing else could make one.
        bool CanConvert(mrt::ClassInfo* objectType) override;
        // A JSON array of numbers; for a base-typed field also null, or the
        // object form the save writer gives a table. Anything else is a
        // JsonException naming the place.
        mrt::Ref<mrt::Object> ReadJson(jsonser::JsonReader& reader, mrt::ClassInfo* objectType, const mrt::Ref<mrt::Object>& existingValue,
                                       jsonser::JsonSerializer& serializer) override;
        // NotImplementedException.
        void WriteJson(jsonser::JsonWriter& writer, const mrt::Ref<mrt::Object>& value, jsonser::JsonSerializer& serializer) override;

        // The numbers of an array token, for the readers of weight tables.
        static mrt::Ref<GenreWeights::Values> ReadNumbers(jsonser::JsonReader& reader, const char* what);
    };

    void RegisterGenreWeightTableClasses(mrt::Assembly& a);
}
