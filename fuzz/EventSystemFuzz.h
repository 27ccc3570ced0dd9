#pragma once

// The engine start of the fuzz targets that read the UI package's event
// system and input modules: the engine's assemblies, the package's event
// system classes and the managed field handlers, once per process.

#include "Runtime/Mono/Serialization/ManagedFieldTransfer.h"
#include "managed/ui/EventSystems/EventSystem.h"
#include "testing/EngineAssemblies.h"
#include "testing/ProgramEngine.h"

namespace EventSystemFuzz
{
    inline void RegisterUiClasses() { VezozEngine::UI::RegisterEventSystemClasses(mrt::Registry::Get().AddAssembly("VezozEngine.UI.dll")); }

    inline void Start()
    {
        RunOncePerProcess([] {
            EngineStartOptions options;
            AddEngineAssemblies(options);
            options.registerManagedClasses.push_back(&RegisterUiClasses);
            StartProgramEngine(options);
            CreateManagedHandlerTables();
        });
    }
}
