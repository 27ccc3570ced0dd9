// Arbitrary text read as a game-data text with the game's converters: as the
// registry's snapshot (then poured into a registry), and as the date and
// genre-table values the other data texts carry. Text that does not read
// raises a JSON or format error, never a crash or a hang.

#include <string>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "fuzz/FrameworkFuzzText.h"
#include "game/GameAssembly.h"
#include "game/flow/GameDataLoader.h"
#include "game/flow/GenreWeightTable.h"
#include "game/foundation/core/GameDate.h"
#include "game/foundation/ui/AudienceWeights.h"
#include "game/rules/GameDataSnapshot.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace
{
    void RegisterGame()
    {
        mrt::Assembly* game = mrt::Registry::Get().FindAssembly(Game::kGameAssembly);
        if (game == nullptr)
            game = &mrt::Registry::Get().AddAssembly(Game::kGameAssembly);
        Game::RegisterGameClasses(*game);
    }

    void StartEngineWithGame()
    {
        static const bool s_Started = [] {
            EngineStartOptions options;
            options.managedAssemblies.push_back(EngineManagedAssembly{"VezozEngine.dll", nullptr});
            options.managedAssemblies.push_back(
                EngineManagedAssembly{"VezozEngine.CoreModule.dll", &VezozEngine::RegisterCoreModuleClasses});
            options.managedAssemblies.push_back(EngineManagedAssembly{
                TallowinCommonCore::kCommonFrameworkAssembly, &TallowinCommonCore::RegisterCommonFrameworkClasses});
            options.registerManagedClasses.push_back(&RegisterGame);
            StartProgramEngine(options);
            return true;
        }();
        (void)s_Started;
    }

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
    StartEngineWithGame();
    static const bool s_Quiet = [] {
        TallowinCommonCore::Logger::DisableAllCategories();
        return true;
    }();
    (void)s_Quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ReadAs(text, mrt::TypeOf<Game::GameDataSnapshot>::Get());
    ReadAs(text, mrt::TypeOf<Game::GameDate>::Get());
    ReadAs(text, mrt::TypeOf<Game::GenreWeightTable>::Get());
    ReadAs(text, mrt::TypeOf<Game::AudienceWeights>::Get());
    return 0;
}
