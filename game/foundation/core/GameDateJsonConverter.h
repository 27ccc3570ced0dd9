#pragma once

// The JSON reader of game dates, apart from GameDate.h so that a file that
// names a date does not read the JSON converter's headers.

#include "Platform/JsonSerializer/JsonConverter.h"
#include "game/foundation/core/GameDate.h"

namespace Game
{
    // Reads dates the data files write as "Y/M/W" text; never writes.
    class GameDateJsonConverter final : public jsonser::JsonConverter
    {
        MRT_CLASS(GameDateJsonConverter, jsonser::JsonConverter)
    public:
        bool CanConvert(mrt::ClassInfo* objectType) override;
        bool CanWrite() override { return false; }
        mrt::Ref<mrt::Object> ReadJson(jsonser::JsonReader& reader, mrt::ClassInfo* objectType, const mrt::Ref<mrt::Object>& existingValue,
                                       jsonser::JsonSerializer& serializer) override;
        void WriteJson(jsonser::JsonWriter& writer, const mrt::Ref<mrt::Object>& value, jsonser::JsonSerializer& serializer) override;
    };
}
