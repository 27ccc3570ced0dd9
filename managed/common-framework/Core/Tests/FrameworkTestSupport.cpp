#include "managed/common-framework/Core/Tests/FrameworkTestSupport.h"

#include "testing/EngineTestEnvironment.h"

namespace
{
    // The order of the programs' set-ups is the order of their static
    // initialisers, so the framework's classes register with the fixtures,
    // after every assembly (the engine's core module among them) exists.
    void RegisterFramework()
    {
        TallowinCommonCore::RegisterCommonFrameworkClasses(*mrt::Registry::Get().FindAssembly(TallowinCommonCore::kCommonFrameworkAssembly));
    }
    void FillOptions(EngineStartOptions& options)
    {
        options.managedAssemblies.push_back(EngineManagedAssembly{TallowinCommonCore::kCommonFrameworkAssembly, nullptr});
        options.registerManagedClasses.push_back(&RegisterFramework);
    }
    const EngineTestSetup s_Setup(&FillOptions);
}
