#pragma once

// The program the game runs in, declared once: the managed assemblies in the
// order they register and the choices a program makes about the game's
// services. The player, the player-data builder, the headless driver, the
// tests, benchmarks and fuzz targets all compose themselves from this; the
// services themselves are bound by the installers of game/services.

#include <vector>

#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/engine/Scripting/EngineAssemblies.h"

namespace GameProgram
{
    // One managed assembly of the program: its file name and what registers
    // its classes (none for the engine's own assembly, whose classes come
    // with the engine).
    struct Assembly
    {
        const char* fileName;
        void (*registerClasses)(mrt::Assembly& assembly);
    };

    inline constexpr const char* kEngineAssembly = VezozEngine::kEngineAssembly;
    inline constexpr const char* kCoreModuleAssembly = VezozEngine::kCoreModuleAssembly;

    // The engine's assembly, its core module, the common framework and the
    // game, in that order: each one's classes derive from those before it.
    const std::vector<Assembly>& Assemblies();

    // The first rows, up to and including the named assembly: a program of a
    // lower layer (the engine's API, the framework) stops there. An unknown
    // name gives every row.
    std::vector<Assembly> AssembliesThrough(const char* fileName);

    // The rows through the named assembly (all of them without one) added to
    // an engine start's managed assemblies, in order. A template so that the
    // game names no engine type: the program that starts the engine does.
    template <class StartOptions> void AddAssemblies(StartOptions& options, const char* through = nullptr)
    {
        for (const Assembly& row : AssembliesThrough(through))
            options.managedAssemblies.push_back({row.fileName, row.registerClasses});
    }

    // The game's classes into "Game.dll", made when absent. For programs
    // whose start lists the game's assembly by name only and registers its
    // classes once everything below them is up.
    void RegisterGame();

    // The player's choices: the saves and settings live in files of the
    // player's data folder. Without this (tests) they stay in memory. A
    // "-nographics" or "-batchmode" run has no screen (AppRoot::ScreensUnseen).
    void ComposePlayer(int argc, const char* const* argv);

    // The windowed player's choices besides: the platform's services (cloud
    // saves, achievements, analytics, the review request) over the local
    // stand-ins. A "-nographics" or "-batchmode" run keeps the do-nothing ones.
    void ComposeWindowedPlayer(int argc, const char* const* argv);
}
