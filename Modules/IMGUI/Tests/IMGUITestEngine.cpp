// The GUI tests run on the started engine: its classes, its object registry
// and its internal calls.
#include "testing/EngineTestEnvironment.h"

namespace
{
    void FillOptions(EngineStartOptions&) {}
    const EngineTestSetup s_Setup(&FillOptions);
}
