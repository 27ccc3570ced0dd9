#pragma once

// The main menu's pages and their rows, registered in the game's assembly.

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    void RegisterPageClasses(mrt::Assembly& assembly);
}
