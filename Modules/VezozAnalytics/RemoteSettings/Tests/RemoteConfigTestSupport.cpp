#include "testing/EngineTestEnvironment.h"

namespace
{
    // The bridge posts to the main-thread list and calls managed methods:
    // the tests need the engine's queues and the managed runtime up.
    void RemoteConfigTestsNoAdditions(EngineStartOptions&) {}
}

const EngineTestSetup s_RemoteConfigSetup(&RemoteConfigTestsNoAdditions);
