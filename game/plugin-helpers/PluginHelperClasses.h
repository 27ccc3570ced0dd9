#pragma once

// The plug-in helpers' classes, and the stand-in of the native screen
// rectangle that the screen-width scaler asks for by name.

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game::PluginHelpers
{
    void RegisterPluginHelperClasses(mrt::Assembly& assembly);
}
