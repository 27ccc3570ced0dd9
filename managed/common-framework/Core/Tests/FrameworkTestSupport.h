#pragma once

// The framework's tests run on the small engine of the managed API's tests
// (EngineTest::EngineFixture) with the framework's assembly registered too.
// A framework test program adds this file and the engine test support through
// its Tests.cmake:
//     include("${CMAKE_SOURCE_DIR}/managed/common-framework/Core/Tests/FrameworkTests.cmake")

#include "managed/common-framework/CommonFramework.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"
