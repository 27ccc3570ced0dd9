#pragma once

// The classes of "VezozEngine.IMGUIModule.dll", registered in order.

#include "Platform/ManagedRuntime/Reflection.h"

namespace VezozEngine
{
    void RegisterIMGUIModuleClasses(mrt::Assembly& imguiModule);
}
