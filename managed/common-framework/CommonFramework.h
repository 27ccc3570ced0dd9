#pragma once

// The common framework's managed assembly: the classes of every framework
// area register here, in a fixed order, when a program starts the engine
// with the assembly in its list.

#include "Platform/ManagedRuntime/Reflection.h"

namespace TallowinCommonCore
{
    inline constexpr const char* kCommonFrameworkAssembly = "TallowinCommonCore.dll";

    void RegisterCommonFrameworkClasses(mrt::Assembly& assembly);
}
