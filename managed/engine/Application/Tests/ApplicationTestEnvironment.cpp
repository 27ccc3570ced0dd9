// The engine of these tests: the core module's classes and internal calls,
// on the stepped clock so that time moves only when a test steps it.
#include "Platform/AppShell/Clock.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "testing/EngineTestEnvironment.h"

namespace
{
    void FillOptions(EngineStartOptions& options)
    {
        options.managedAssemblies.push_back(EngineManagedAssembly{"VezozEngine.CoreModule.dll", &VezozEngine::RegisterCoreModuleClasses});
    }
    void UseSteppedClock() { appshell::UseSteppedClock(); }

    const EngineTestSetup s_Setup(&FillOptions, &UseSteppedClock);
}
