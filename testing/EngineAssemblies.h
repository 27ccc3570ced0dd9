#pragma once

// The engine's managed assemblies (managed/engine/Scripting/EngineAssemblies.h)
// added to an engine start, for the test programs of the engine's managed
// modules, which start without the framework and the game.

#include <string_view>

#include "Runtime/Application/EngineStartup.h"
#include "managed/engine/Scripting/EngineAssemblies.h"
#include "testing/TestClasses.h"

inline void AddEngineAssemblies(EngineStartOptions& options)
{
    for (const VezozEngine::ManagedAssemblyRow& row : VezozEngine::EngineAssemblies())
        options.managedAssemblies.push_back(EngineManagedAssembly{row.fileName, row.registerClasses});
}

// One of them registered without an engine start, once, for a program whose
// managed classes run with no engine behind them.
inline void RegisterEngineAssembly(std::string_view fileName)
{
    for (const VezozEngine::ManagedAssemblyRow& row : VezozEngine::EngineAssemblies())
        if (fileName == row.fileName)
            TestClasses::Register(row.fileName, row.registerClasses);
}
