// The framework's UI components derive from the UI package's classes, so
// the package registers before the framework does.

#include "managed/ui/Tests/UiTestWorld.h"
#include "testing/EngineTestEnvironment.h"

namespace
{
    void RegisterUiFirst() { UiTest::UiTestWorld::UiAssembly(); }
    void FillOptions(EngineStartOptions& options)
    {
        options.registerManagedClasses.insert(options.registerManagedClasses.begin(), &RegisterUiFirst);
    }
    const EngineTestSetup s_Setup(&FillOptions);
}
