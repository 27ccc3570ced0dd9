// Arbitrary text read as each of the three game-data texts with the game's
// converters, checked and poured into held objects as the start-up does (the
// registry's snapshot, the development configuration, the platform
// catalogue), and as the date and genre-table values the texts carry. Text
// that does not read is refused with an error, never a crash or a hang.

#include <string>

#include "Platform/JsonSerializer/JsonConverter.h"
#include "fuzz/FrameworkFuzzText.h"
#include "game/GameAssembly.h"
#include "game/flow/GameDataLoader.h"
#include "game/model/data/GenreWeightTable.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/rules/PlatformCatalog.h"
#include "game/foundation/core/GameDate.h"
#include "game/foundation/ui/AudienceWeights.h"
#include "game/rules/GameDataSnapshot.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "testing/GameProgramEngine.h"

namespace
{

    void ReadAs(std::string_view text, mrt::ClassInfo* type)
    {
        try
        {
            mrt::Ref<mrt::Object> read = Game::GameDataLoader::Read(text, type);
            if (auto snapshot = mrt::As<Game::GameDataSnapshot>(read))
            {
                auto registry = mrt::New<Game::GameDataRegistry>();
                snapshot->CopyInto(registry.Get());
                if (!registry->researchItems || !registry->topics || !registry->AlwaysOfferedItems)
                    __builtin_trap();
            }
        }
        catch (const mrt::Exception::Throwable&)
        {
            // Refused as damaged: the loader reports it with the text's name.
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GameProgram::StartQuietEngineWithGame();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Game::GameDataLoader loader;
    loader.registryText = {"DataRegistry", std::string(text)};
    loader.secondText = {"SecondaryData", std::string(text)};
    loader.thirdText = {"InjectedData", std::string(text)};
    loader.registry = mrt::New<Game::GameDataRegistry>();
    auto config = mrt::New<Game::DevelopmentConfig>();
    auto catalogue = mrt::New<Game::PlatformCatalog>();
    loader.secondData = config;
    loader.thirdData = catalogue;
    if (loader.LoadGameData())
    {
        // What the rules walk is there after a load that succeeded.
        if (!loader.registry->researchItems || !config->stage1Items || !config->extraItems || !catalogue->PlatformsA || !catalogue->PlatformsB)
            __builtin_trap();
        config->GetAllItems();
    }
    else if (loader.error.empty())
        __builtin_trap();
    ReadAs(text, mrt::TypeOf<Game::GameDataSnapshot>::Get());
    ReadAs(text, mrt::TypeOf<Game::GameDate>::Get());
    ReadAs(text, mrt::TypeOf<Game::GenreWeightTable>::Get());
    ReadAs(text, mrt::TypeOf<Game::AudienceWeights>::Get());
    return 0;
}
