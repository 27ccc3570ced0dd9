#pragma once

// The classes of the UI package's assembly, registered in one ordered call.

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine::UI
{
    inline constexpr const char* kUiAssembly = "VezozEngine.UI.dll";

    void RegisterUiClasses(mrt::Assembly& ui);
}
