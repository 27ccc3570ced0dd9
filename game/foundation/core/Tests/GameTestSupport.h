#pragma once

// The game's tests run on the framework's test engine (the managed API's
// EngineTest::EngineFixture with the framework's assembly) with the game's
// classes registered in "Game.dll" as well. A game test program adds this
// support through its Tests.cmake:
//     include("${CMAKE_SOURCE_DIR}/game/foundation/core/Tests/GameTests.cmake")

#include "game/GameAssembly.h"
#include "managed/common-framework/Core/Tests/FrameworkTestSupport.h"
