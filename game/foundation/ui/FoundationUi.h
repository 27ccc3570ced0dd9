#pragma once

// The foundation's small data types of the interface side: audience weights,
// the text-list reader and the records the panels fill.

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    void RegisterFoundationUiClasses(mrt::Assembly& assembly);
}
