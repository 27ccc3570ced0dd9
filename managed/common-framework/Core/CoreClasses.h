#pragma once

// The registration of the framework core area's managed classes.

#include "Platform/ManagedRuntime/Reflection.h"

namespace TallowinCommonCore
{
    // The classes of the framework's core area, parents first.
    void RegisterCoreClasses(mrt::Assembly& assembly);
}
