#include "Modules/Physics2D/solver/Tests/SolverTestSupport.h"

#include "testing/EngineTestEnvironment.h"

namespace
{
// The job-form tests need the engine's job queue.
void NoAdditions(EngineStartOptions&) {}
const EngineTestSetup s_Setup(&NoAdditions);
}
