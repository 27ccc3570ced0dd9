#pragma once

// The engine's managed assemblies (managed/engine/Scripting/EngineAssemblies.h)
// added to an engine start, for the test programs of the engine's managed
// modules, which start without the framework and the game.

#include "Runtime/Application/EngineStartup.h"
#include "managed/engine/Scripting/EngineAssemblies.h"

inline void AddEngineAssemblies(EngineStartOptions& options)
{
    for (const VezozEngine::ManagedAssemblyRow& row : VezozEngine::EngineAssemblies())
        options.managedAssemblies.push_back(EngineManagedAssembly{row.fileName, row.registerClasses});
}
