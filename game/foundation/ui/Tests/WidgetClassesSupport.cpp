// The widgets derive from the UI package's and the mesh text's classes, so
// both register before the game's.

#include "managed/text-mesh/TextMeshClasses.h"
#include "managed/ui/Tests/UiTestWorld.h"
#include "testing/EngineTestEnvironment.h"

namespace
{
    void RegisterUiAndTextFirst()
    {
        // Into the test engine's script assembly, where its scripts are found.
        VezozEngine::TextMesh::RegisterTextMeshClasses(UiTest::UiTestWorld::UiAssembly());
    }
    void FillOptions(EngineStartOptions& options)
    {
        options.registerManagedClasses.insert(options.registerManagedClasses.begin(), &RegisterUiAndTextFirst);
    }
    const EngineTestSetup s_Setup(&FillOptions);
}
