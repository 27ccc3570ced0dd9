include("${CMAKE_SOURCE_DIR}/game/foundation/core/Tests/GameTests.cmake")
# The panels stand on the UI package's and the mesh text's classes.
vz_test_support(${VZ_TEST_TARGET} game/foundation/ui/Tests/WidgetClassesSupport.cpp)
