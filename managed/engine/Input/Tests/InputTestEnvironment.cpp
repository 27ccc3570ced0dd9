// The engine of these tests: the core module's classes and internal calls.
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "testing/EngineTestEnvironment.h"
#include "testing/EngineAssemblies.h"

namespace
{
    void FillOptions(EngineStartOptions& options)
    {
        AddEngineAssemblies(options);
    }

    const EngineTestSetup s_Setup(&FillOptions);
}
