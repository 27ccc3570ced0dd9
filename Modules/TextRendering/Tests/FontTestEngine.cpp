// The font tests run on the started engine: its classes, its text module
// (FreeType) and its object registry.
#include "testing/EngineTestEnvironment.h"

namespace
{
    void FillOptions(EngineStartOptions&) {}
    const EngineTestSetup s_Setup(&FillOptions);
}
