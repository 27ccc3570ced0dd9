/*
 * Constructs one static engine test setup whose options callback leaves the start options
 * untouched.
 */
#include "Runtime/Animation/constraints/Tests/ConstraintTestSupport.h"

#include "testing/EngineTestEnvironment.h"

namespace constraint_test_support
{
namespace
{
    void NoAdditions(EngineStartOptions&) {}
    const EngineTestSetup s_Setup(&NoAdditions);
} // namespace
} // namespace constraint_test_support
