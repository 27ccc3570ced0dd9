// The loader tests read clips through the engine's file layer, which the
// engine's start mounts.

#include "testing/EngineTestEnvironment.h"

namespace
{
    void VideoNoAdditions(EngineStartOptions&) {}
    const EngineTestSetup s_VideoSetup(&VideoNoAdditions);
}
