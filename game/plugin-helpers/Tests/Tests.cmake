include("${CMAKE_SOURCE_DIR}/game/foundation/core/Tests/GameTests.cmake")
# The blur is drawn for real, as the UI's pictures are
# (managed/ui/Tests/Tests.cmake): OpenGL ES on Mesa with the build's shaders.
vz_test_support(${VZ_TEST_TARGET} Runtime/GfxDevice/opengles/Tests/GlesTestContext.cpp)
add_dependencies(${VZ_TEST_TARGET} player_data)
target_compile_definitions(${VZ_TEST_TARGET} PRIVATE VZ_PLAYER_DATA_DIR="${CMAKE_BINARY_DIR}/Data"
  VZ_UI_PICTURES_DIR="${CMAKE_BINARY_DIR}/Testing/ui-pictures")
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_UI_TEST_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(${VZ_TEST_TARGET} PRIVATE EGL PkgConfig::VZ_UI_TEST_PNG)
