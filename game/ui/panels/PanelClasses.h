#pragma once

// The panels' classes, registered in "Game.dll" in one list.

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    void RegisterPanelClasses(mrt::Assembly& assembly);
    void RegisterSelectionPanelClasses(mrt::Assembly& assembly);
}
