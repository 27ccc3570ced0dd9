include("${CMAKE_SOURCE_DIR}/game/foundation/core/Tests/GameTests.cmake")
# The rules' world (catalogue, weekly processor) for the platform page and the pages' director.
vz_test_support(${VZ_TEST_TARGET} game/flow/Tests/DirectorTestSupport.cpp)
vz_test_support(${VZ_TEST_TARGET} game/ui/widgets/Tests/GameWidgetTestSupport.cpp)
vz_test_support(${VZ_TEST_TARGET} game/ui/panels/Tests/ScreenPanelSupport.cpp)
