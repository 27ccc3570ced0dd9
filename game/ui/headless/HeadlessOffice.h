#pragma once

// The headless office's class list for "Game.dll".

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    // The office services the staff model and its views call, for runs
    // without an office scene.
    void RegisterHeadlessOfficeClasses(mrt::Assembly& assembly);
}
