#pragma once

// The engine started as the player starts it for the game: the engine's
// assemblies, the framework's and the game's, registered in that order.
// For fuzz targets and benchmarks that run game code outside the player.

#include "game/GameAssembly.h"
#include "managed/common-framework/CommonFramework.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "testing/ProgramEngine.h"

namespace GameProgram
{
    inline void RegisterGame()
    {
        mrt::Assembly* game = mrt::Registry::Get().FindAssembly(Game::kGameAssembly);
        if (game == nullptr)
            game = &mrt::Registry::Get().AddAssembly(Game::kGameAssembly);
        Game::RegisterGameClasses(*game);
    }

    // registerGame runs when the managed classes are registered.
    inline EngineStartOptions EngineOptions(void (*registerGame)() = &RegisterGame)
    {
        EngineStartOptions options;
        // The framework's classes derive from the core module's, which registers first.
        options.managedAssemblies.push_back(EngineManagedAssembly{"VezozEngine.dll", nullptr});
        options.managedAssemblies.push_back(EngineManagedAssembly{"VezozEngine.CoreModule.dll", &VezozEngine::RegisterCoreModuleClasses});
        options.managedAssemblies.push_back(
            EngineManagedAssembly{TallowinCommonCore::kCommonFrameworkAssembly, &TallowinCommonCore::RegisterCommonFrameworkClasses});
        options.registerManagedClasses.push_back(registerGame);
        return options;
    }

    // Once per process.
    inline void StartEngineWithGame()
    {
        static const bool s_Started = [] {
            StartProgramEngine(EngineOptions());
            return true;
        }();
        (void)s_Started;
    }
}
