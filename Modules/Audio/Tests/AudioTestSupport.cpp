#include "testing/EngineTestEnvironment.h"

namespace
{
    // The manager's tests need the engine's types and its module lists.
    void NoAdditions(EngineStartOptions&) {}

    const EngineTestSetup s_Setup(&NoAdditions);
}
