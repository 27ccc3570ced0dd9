#pragma once

// The engine's managed assemblies in the order they register: the engine's
// own (its classes come with the engine) and the core module, whose classes
// every module, the framework and the game derive from. A program adds the
// assemblies of its layers after these (the game: game/GameProgram.h).

#include <vector>

#include "Platform/ManagedRuntime/Reflection.h"

namespace VezozEngine
{
    struct ManagedAssemblyRow
    {
        const char* fileName;
        void (*registerClasses)(mrt::Assembly& assembly);
    };

    inline constexpr const char* kEngineAssembly = "VezozEngine.dll";
    inline constexpr const char* kCoreModuleAssembly = "VezozEngine.CoreModule.dll";
    inline constexpr const char* kTextRenderingModuleAssembly = "VezozEngine.TextRenderingModule.dll";
    inline constexpr const char* kUIModuleAssembly = "VezozEngine.UIModule.dll";

    const std::vector<ManagedAssemblyRow>& EngineAssemblies();
}
