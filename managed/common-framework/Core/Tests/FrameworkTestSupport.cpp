#include "managed/common-framework/Core/Tests/FrameworkTestSupport.h"

#include "testing/EngineTestEnvironment.h"

namespace
{
    void FillOptions(EngineStartOptions& options)
    {
        // The framework's classes derive from the core module's, which must
        // register first whichever support file fills the options first (a
        // repeated assembly is registered once).
        options.managedAssemblies.push_back(EngineManagedAssembly{"VezozEngine.dll", nullptr});
        options.managedAssemblies.push_back(
            EngineManagedAssembly{"VezozEngine.CoreModule.dll", &VezozEngine::RegisterCoreModuleClasses});
        options.managedAssemblies.push_back(EngineManagedAssembly{
            TallowinCommonCore::kCommonFrameworkAssembly, &TallowinCommonCore::RegisterCommonFrameworkClasses});
    }
    const EngineTestSetup s_Setup(&FillOptions);
}
