#pragma once

// The text-data classes of the framework assembly.

#include "Platform/ManagedRuntime/Reflection.h"

namespace TallowinCommonCore
{
    void RegisterTextClasses(mrt::Assembly& assembly);
}
