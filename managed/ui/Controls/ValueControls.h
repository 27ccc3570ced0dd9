#pragma once

// The controls that hold a number: the slider and the scrollbar, registered
// after the selectable they derive from.

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine::UI
{
    void RegisterValueControlClasses(mrt::Assembly& ui);
}
