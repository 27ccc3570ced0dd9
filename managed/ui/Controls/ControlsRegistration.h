#pragma once

// The graphic raycaster, the interactive controls and their style records,
// into the UI package's assembly (after the event system's classes and the
// graphics).

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine::UI
{
    void RegisterControlsClasses(mrt::Assembly& ui);
}
