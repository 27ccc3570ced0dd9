include("${CMAKE_SOURCE_DIR}/game/foundation/core/Tests/GameTests.cmake")
vz_test_support(${VZ_TEST_TARGET} game/flow/Tests/DirectorTestSupport.cpp)
vz_test_support(${VZ_TEST_TARGET} game/ui/panels/Tests/ScreenPanelSupport.cpp)
