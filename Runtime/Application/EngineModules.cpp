/*
 * Keeps one process-wide registration pointer and runs the module start in a fixed order, guarded
 * by a flag in the caller's record.
 */
#include "Runtime/Application/EngineModules.h"

#include "Runtime/BaseClasses/CoreModuleRegistration.h"
#include "Runtime/Utilities/RuntimeInitialize.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"

namespace
{
    void (*s_RegisterStaticModules)() = nullptr;
}

// Must come before the first initialisation: a pointer set later is stored, but the early return
// keeps it from being called for that record.
void SetStaticModuleRegistration(void (*registerStaticModules)())
{
    s_RegisterStaticModules = registerStaticModules;
}

void InitializeEngineModulesOnce(ModuleLifecycleCallbacks& state)
{
    if (state.modulesInitialized)
        return;
    RegisterCoreModule();
    if (s_RegisterStaticModules != nullptr)
        s_RegisterStaticModules();
    RunInitCallbacks();
    state.initializeOnce.Invoke(&state);
    state.modulesInitialized = true;
}
