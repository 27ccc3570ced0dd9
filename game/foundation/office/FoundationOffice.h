#pragma once

// The office area's class list for "Game.dll".

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    // The office's animation assets and the figure base (after the model and
    // the injection classes they derive from).
    void RegisterFoundationOfficeClasses(mrt::Assembly& assembly);
}
