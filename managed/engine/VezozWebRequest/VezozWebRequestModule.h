#pragma once

// The classes of "VezozEngine.VezozWebRequestModule.dll".

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine
{
    inline constexpr const char* kVezozWebRequestModuleAssembly = "VezozEngine.VezozWebRequestModule.dll";

    void RegisterVezozWebRequestModuleClasses(mrt::Assembly& assembly);
}
