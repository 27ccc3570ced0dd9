#pragma once
// The UI module's registration.
#include "Runtime/BaseClasses/ModuleComponentRequirements.h"

// The UI module's static registration: its requirement list goes to the
// module list; its initialise and clean-up only set and clear the
// module-active flag.
void RegisterUIModule();

namespace UIModule
{
    // A canvas needs a rectangle transform.
    const ModuleComponentRequirements* GetModuleComponentRequirements();
    void ModuleLifecycleNoOp();
}
