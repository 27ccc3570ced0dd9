#include "testing/EngineTestEnvironment.h"

namespace
{
    // The handlers make managed arrays and handles: the engine's start brings
    // the managed runtime up.
    void NoAdditions(EngineStartOptions&) {}
}

const EngineTestSetup s_Setup(&NoAdditions);
