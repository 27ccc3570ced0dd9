#include "testing/EngineTestEnvironment.h"

namespace
{
    // The engine's start builds the name table, the keyword map and the tag
    // table, as in the player.
    const EngineTestSetup s_Setup(nullptr);
}
