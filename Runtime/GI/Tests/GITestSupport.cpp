// The GI tests run on a started engine: the module's start routes the kit's
// allocator and messages into the engine, and the memory file system serves
// the fixture files.
#include "testing/EngineTestEnvironment.h"

namespace
{
void NoAdditions(EngineStartOptions&) {}
const EngineTestSetup s_Setup(&NoAdditions);
} // namespace
