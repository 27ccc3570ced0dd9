# The game's test programs: the framework's test support and the game's
# classes in "Game.dll" on top.
include("${CMAKE_SOURCE_DIR}/managed/common-framework/Core/Tests/FrameworkTests.cmake")
vz_test_support(${VZ_TEST_TARGET} game/foundation/core/Tests/GameTestSupport.cpp game/foundation/core/Tests/LanguageTableSupport.cpp)
# The game's world built by its installers (testing/GameWorld.h).
vz_test_support(${VZ_TEST_TARGET} testing/GameWorld.cpp)
# Game.dll holds classes derived from the UI package's (the game's input
# module), so every game test program registers the UI and mesh text first.
vz_test_support(${VZ_TEST_TARGET} game/foundation/ui/Tests/WidgetClassesSupport.cpp)
