include("${CMAKE_SOURCE_DIR}/game/foundation/core/Tests/GameTests.cmake")
# The office's sign is a mesh text: the UI package's and the mesh text's classes register first.
vz_test_support(${VZ_TEST_TARGET} game/foundation/ui/Tests/WidgetClassesSupport.cpp)
