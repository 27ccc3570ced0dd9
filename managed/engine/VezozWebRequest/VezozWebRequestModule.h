#pragma once

// The classes of "VezozEngine.VezozWebRequestModule.dll".

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine
{
    void RegisterVezozWebRequestModuleClasses(mrt::Assembly& assembly);
}
