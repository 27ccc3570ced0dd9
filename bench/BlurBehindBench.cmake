# The blur runs on the game's test engine (its classes registered as its
# test programs do) with OpenGL ES on Mesa and the built player data's
# shader: the benchmarks run inside one test.
set(VZ_TEST_TARGET ${VZ_BENCH_TARGET})
include("${CMAKE_SOURCE_DIR}/game/foundation/core/Tests/GameTests.cmake")
vz_test_support(${VZ_BENCH_TARGET} Runtime/GfxDevice/opengles/Tests/GlesTestContext.cpp)
add_dependencies(${VZ_BENCH_TARGET} player_data)
target_compile_definitions(${VZ_BENCH_TARGET} PRIVATE VZ_PLAYER_DATA_DIR="${CMAKE_BINARY_DIR}/Data"
  VZ_UI_PICTURES_DIR="${CMAKE_BINARY_DIR}/Testing/ui-pictures" VZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_UI_TEST_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(${VZ_BENCH_TARGET} PRIVATE vz_game vz_test_environment GTest::gtest EGL PkgConfig::VZ_UI_TEST_PNG)
