# The support file of the game's tests sits in this folder already.
include("${CMAKE_SOURCE_DIR}/managed/common-framework/Core/Tests/FrameworkTests.cmake")
# Game.dll holds classes derived from the UI package's (the game's input module).
vz_test_support(${VZ_TEST_TARGET} game/foundation/ui/Tests/WidgetClassesSupport.cpp)
