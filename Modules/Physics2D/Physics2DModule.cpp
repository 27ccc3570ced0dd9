/*
 * Registers the module's lifecycle callbacks, which set up the scripting bindings and then the
 * physics manager, and destroy the manager at clean-up.
 */
#include "Modules/Physics2D/Physics2DModule.h"

#include <atomic>

#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/PhysicsScripting2D.h"
#include "Runtime/BaseClasses/ModuleComponentRequirements.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"

namespace
{
    // The module list reads each descriptor as its component requirements:
    // this module has none yet.
    ModuleComponentRequirements s_Descriptor = {};
    std::atomic<bool> s_Initialized{false};

    void Registered() {}
    void Initialize()
    {
        // A repeated call changes nothing until Cleanup clears the flag, after which the module
        // can start again.
        if (s_Initialized.exchange(true))
            return;
        RegisterPhysics2DScriptingBindings();
        CreatePhysicsManager2D();
    }
    void Cleanup()
    {
        DestroyPhysicsManager2D();
        s_Initialized = false;
    }
}

void RegisterPhysics2DModule()
{
    // The descriptor's address identifies the module, so registering twice adds one entry.
    for (const void* descriptor : GetModuleLifecycleCallbacks().moduleDescriptors)
        if (descriptor == &s_Descriptor)
            return;
    RegisterModuleLifecycle(&s_Descriptor, &Registered, &Initialize, &Cleanup);
}
