#pragma once
// The object model's module registration.
#include "Runtime/BaseClasses/ModuleComponentRequirements.h"
#include "Runtime/BaseClasses/RuntimeType.h"

// The static registration of the object model's module: its requirement list
// goes to the module list and its lifecycle functions only keep a started flag.
void RegisterCoreModule();
bool IsCoreModuleInitialized();

namespace CoreModule
{
    // The module's static requirement record. The component types that need
    // others (cameras, renderers, lights, mesh filters) are not registered in
    // this player yet, so the list is empty.
    const ModuleComponentRequirements* GetModuleComponentRequirements();
    void ModuleLifecycleNoOp();
}
// The record appended by RegisterCoreModule.
const ModuleComponentRequirements* GetCoreModuleDescriptor();
