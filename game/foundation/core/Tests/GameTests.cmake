# The game's test programs: the framework's test support and the game's
# classes in "Game.dll" on top.
include("${CMAKE_SOURCE_DIR}/managed/common-framework/Core/Tests/FrameworkTests.cmake")
target_sources(${VZ_TEST_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/game/foundation/core/Tests/GameTestSupport.cpp"
  "${CMAKE_SOURCE_DIR}/game/foundation/core/Tests/LanguageTableSupport.cpp")
# The game's world built by its installers (testing/GameWorld.h).
target_sources(${VZ_TEST_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/testing/GameWorld.cpp")
