#pragma once

// The classes of the simulation model, the game's service seams and the
// model's foundation records, in registration order.

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    void RegisterModelClasses(mrt::Assembly& assembly);
}
