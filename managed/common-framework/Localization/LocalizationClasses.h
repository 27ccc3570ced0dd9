#pragma once

// The localisation classes of the framework assembly.

#include "Platform/ManagedRuntime/Reflection.h"

namespace TallowinCommonCore
{
    void RegisterLocalizationClasses(mrt::Assembly& assembly);
}
