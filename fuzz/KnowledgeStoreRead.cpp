// Arbitrary text read as the knowledge slot: a store that reads replaces the
// service's, anything else leaves it as it was; the callback always runs.

#include "Platform/Injection/Container.h"
#include "Platform/JsonSerializer/JsonConverter.h"
#include "fuzz/FrameworkFuzzText.h"
#include "game/GameAssembly.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "game/model/data/KnowledgeService.h"
#include "game/services/ServiceDefaults.h"

namespace
{
    // The game's classes go in after every assembly exists, as the game's
    // test programs do it.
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
            // The framework's and the game's classes derive from the core module's.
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

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartEngineWithGame();
    static const bool s_Quiet = [] {
        TallowinCommonCore::Logger::DisableAllCategories();
        return true;
    }();
    (void)s_Quiet;
    // Through the service's own load: a slot that does not read is logged
    // and the previous store stays.
    auto service = mrt::New<Game::KnowledgeService>();
    auto saves = mrt::New<Game::MemorySaveStore>();
    service->saveStore = saves;
    saves->slots[std::string("knowledge")] = std::string(reinterpret_cast<const char*>(data), size);
    bool called = false;
    service->LoadKnowledge([&called] { called = true; });
    if (!called || !service->store)
        __builtin_trap();
    (void)service->HasAnyKnowledge();
    service->SaveKnowledge(nullptr);
    return 0;
}
