// Arbitrary text read as the rules' data forms: a genre weight table, the
// audience weights and a text list. Each either reads or refuses with a
// JSON error; what reads is whole (one index per weight, only texts).

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "fuzz/FrameworkFuzzText.h"
#include "game/GameAssembly.h"
#include "game/model/data/GenreWeightTable.h"
#include "game/foundation/ui/AudienceWeights.h"
#include "game/foundation/ui/TextListConverter.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "testing/GameProgramEngine.h"

namespace
{
    // The game's classes go in after every assembly exists, as the game's
    // test programs do it.

    // Runs one read; only a JSON error may come out of it.
    template <class Check>
    void ReadAs(const jsonser::JsonToken& token, jsonser::JsonConverter& converter, Check check, mrt::ClassInfo* objectType = nullptr)
    {
        jsonser::JsonReader reader(token);
        jsonser::JsonSerializer serializer;
        mrt::Ref<mrt::Object> value;
        try
        {
            value = converter.ReadJson(reader, objectType, nullptr, serializer);
        }
        catch (const jsonser::JsonException::Throwable&)
        {
            return;
        }
        check(value);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GameProgram::StartQuietEngineWithGame();

    jsonser::JsonToken token;
    try
    {
        token = jsonser::ParseToken(std::string_view(reinterpret_cast<const char*>(data), size));
    }
    catch (const jsonser::JsonException::Throwable&)
    {
        return 0;
    }

    auto genres = mrt::New<Game::GenreWeightTableJsonConverter>();
    auto wholeTable = [](bool nullAllowed) {
        return [nullAllowed](const mrt::Ref<mrt::Object>& value) {
            auto table = mrt::As<Game::GenreWeightTable>(value);
            if (!table && nullAllowed && !value)
                return;
            if (!table || table->Indices->Count() != table->values->Count() || table->isSet->Count() != table->values->Count())
                __builtin_trap();
            for (int32_t i = 0; i < table->Indices->Count(); ++i)
                if ((*table->Indices)[i] != i + 1)
                    __builtin_trap();
            (void)table->GetWeight(table->values->Count());
        };
    };
    ReadAs(token, *genres, wholeTable(false));
    // A field of the base kind also takes null and a saved table's object.
    ReadAs(token, *genres, wholeTable(true), mrt::TypeOf<Game::GenreWeights>::Get());

    auto audiences = mrt::New<Game::AudienceWeightsConverter>();
    ReadAs(token, *audiences, [](const mrt::Ref<mrt::Object>& value) {
        auto weights = mrt::As<Game::AudienceWeights>(value);
        if (!weights || weights->isSet->Count() != weights->values->Count())
            __builtin_trap();
    });

    auto texts = mrt::New<Game::TextListConverter>();
    ReadAs(token, *texts, [](const mrt::Ref<mrt::Object>& value) {
        auto list = mrt::As<Game::TextListConverter::Texts>(value);
        if (!list)
            __builtin_trap();
        for (const mrt::Ref<mrt::String>& text : *list)
            if (!text)
                __builtin_trap();
    });
    return 0;
}
