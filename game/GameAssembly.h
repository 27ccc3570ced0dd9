#pragma once

// The game's managed assembly: the classes of every game area register here,
// in a fixed order, when a program starts the engine with the assembly.

#include "Platform/ManagedRuntime/Reflection.h"
#include "game/foundation/core/TextKeys.h"

namespace Game
{
    inline constexpr const char* kGameAssembly = "Game.dll";

    void RegisterGameClasses(mrt::Assembly& assembly);

    // Every area's text keys, gathered here above all the areas.
    TextKeyList AllTextKeys();
}
