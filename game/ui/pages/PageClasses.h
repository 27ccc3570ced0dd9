#pragma once

// Registers the pick pages' classes.

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    void RegisterPageClasses(mrt::Assembly& assembly);
}
