#include "managed/common-framework/Core/Tests/FrameworkTestSupport.h"

#include "testing/EngineTestEnvironment.h"

namespace
{
    void FillOptions(EngineStartOptions& options)
    {
        options.managedAssemblies.push_back(EngineManagedAssembly{
            TallowinCommonCore::kCommonFrameworkAssembly, &TallowinCommonCore::RegisterCommonFrameworkClasses});
    }
    const EngineTestSetup s_Setup(&FillOptions);
}
