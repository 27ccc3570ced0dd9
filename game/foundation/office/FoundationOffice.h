#pragma once

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    // The office's animation assets and figures, the figure base and the
    // staff views built on them (after the model and the injection classes
    // they derive from).
    void RegisterFoundationOfficeClasses(mrt::Assembly& assembly);
}
