// The engine of these tests: the core module's classes and internal calls,
// on the stepped clock so that time moves only when a test steps it.
#include "Platform/AppShell/Clock.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "testing/EngineTestEnvironment.h"
#include "testing/EngineAssemblies.h"

namespace
{
    void FillOptions(EngineStartOptions& options)
    {
        AddEngineAssemblies(options);
    }
    void UseSteppedClock() { appshell::UseSteppedClock(); }

    const EngineTestSetup s_Setup(&FillOptions, &UseSteppedClock);
}
