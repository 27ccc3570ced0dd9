#pragma once

// The application-flow classes of the framework: scene start-up, states and
// their machine, the generic root, UI elements, effects and delays.

#include "Platform/ManagedRuntime/Reflection.h"

namespace TallowinCommonCore
{
    void RegisterFlowClasses(mrt::Assembly& assembly);
}
