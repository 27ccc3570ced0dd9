#pragma once
// The UI module's registration.
#include "Runtime/BaseClasses/ModuleComponentRequirements.h"

// The UI module's static registration: its requirement list goes to the
// module list; it has nothing of its own to initialise or clean up yet.
void RegisterUIModule();

namespace UIModule
{
    // A canvas needs a rectangle transform.
    const ModuleComponentRequirements* GetModuleComponentRequirements();
    void ModuleLifecycleNoOp();
}
