#pragma once

// The model data area's class list for "Game.dll".

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    // The model's data rules: experience levels, knowledge and small records.
    void RegisterModelDataClasses(mrt::Assembly& a);
}
