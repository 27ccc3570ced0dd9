#pragma once

// The engine started as the player starts it for the game: the program's
// assemblies (game/GameProgram.h) registered in their order. For fuzz targets
// and benchmarks that run game code outside the player.

#include <cstring>

#include "game/GameAssembly.h"
#include "game/GameProgram.h"
#include "managed/common-framework/Core/Logger.h"
#include "testing/ProgramEngine.h"

namespace GameProgram
{
    // The rows through the named assembly; the game's own classes register
    // through registerGame once the managed classes are registered, so that a
    // program may register its own classes beside them. A null registerGame
    // leaves the game out.
    inline EngineStartOptions EngineOptions(void (*registerGame)() = &RegisterGame, const char* through = nullptr)
    {
        EngineStartOptions options;
        for (const Assembly& row : AssembliesThrough(through))
            if (std::strcmp(row.fileName, Game::kGameAssembly) != 0)
                options.managedAssemblies.push_back(EngineManagedAssembly{row.fileName, row.registerClasses});
        if (registerGame != nullptr)
            options.registerManagedClasses.push_back(registerGame);
        return options;
    }

    // Up to the given assembly, without the game: programs of the engine's
    // API and of the framework.
    inline EngineStartOptions EngineOptionsThrough(const char* through) { return EngineOptions(nullptr, through); }

    // Once per process (the start itself is idempotent).
    inline void StartEngineWithGame() { StartProgramEngine(EngineOptions()); }

    // The same with the game's log categories off: a fuzz target's inputs
    // are damaged by design, and their warnings would drown the run.
    inline void StartQuietEngineWithGame()
    {
        StartEngineWithGame();
        TallowinCommonCore::Logger::DisableAllCategories();
    }
}
