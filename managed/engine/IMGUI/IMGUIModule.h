#pragma once

// The classes of "VezozEngine.IMGUIModule.dll", registered in order.

#include "Platform/ManagedRuntime/Reflection.h"

namespace VezozEngine
{
    inline constexpr const char* kIMGUIModuleAssembly = "VezozEngine.IMGUIModule.dll";

    void RegisterIMGUIModuleClasses(mrt::Assembly& imguiModule);
}
