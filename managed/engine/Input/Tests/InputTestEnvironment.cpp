// The engine of these tests: the core module's classes and internal calls.
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "testing/EngineTestEnvironment.h"

namespace
{
    void FillOptions(EngineStartOptions& options)
    {
        options.managedAssemblies.push_back(EngineManagedAssembly{"VezozEngine.CoreModule.dll", &VezozEngine::RegisterCoreModuleClasses});
    }

    const EngineTestSetup s_Setup(&FillOptions);
}
