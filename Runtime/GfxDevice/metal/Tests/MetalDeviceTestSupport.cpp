#include "testing/EngineTestEnvironment.h"

namespace
{
    // The device reads what the engine's start makes: the plug-in registry,
    // the property names and the player settings.
    void FillOptions(EngineStartOptions&) {}
    const EngineTestSetup s_Setup(&FillOptions);
}
