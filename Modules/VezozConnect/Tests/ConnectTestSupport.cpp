#include "testing/EngineTestEnvironment.h"

namespace
{
    // The settings are engine objects: the tests need the type registry up.
    void ConnectTestsNoAdditions(EngineStartOptions&) {}
}

const EngineTestSetup s_ConnectSetup(&ConnectTestsNoAdditions);
