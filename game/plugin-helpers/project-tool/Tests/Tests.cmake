# The model logs through the managed engine's log: the game's test engine.
include("${CMAKE_SOURCE_DIR}/game/foundation/core/Tests/GameTests.cmake")
