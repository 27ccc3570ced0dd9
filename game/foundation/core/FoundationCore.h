#pragma once

// The classes of the game's foundation core, in registration order.

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    void RegisterFoundationCoreClasses(mrt::Assembly& assembly);
}
