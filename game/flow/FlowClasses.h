#pragma once

// The flow's class list for "Game.dll": the settings behaviour, the director
// and its records, the flow states and the rules classes the flow wires.

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    void RegisterGameFlowClasses(mrt::Assembly& a);
}
