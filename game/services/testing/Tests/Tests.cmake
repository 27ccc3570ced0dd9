include("${CMAKE_SOURCE_DIR}/game/foundation/core/Tests/GameTests.cmake")
