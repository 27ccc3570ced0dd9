# A script's texture is inverted, read back and encoded on Mesa through the
# OpenGL ES device (EGL surfaceless, software rasteriser) with the shaders of
# the build's own data folder and the test's inverting shader, which the
# data builder's shader maker builds from data/shaders.
add_dependencies(${VZ_TEST_TARGET} player_data)
target_compile_definitions(${VZ_TEST_TARGET} PRIVATE VZ_PLAYER_DATA_DIR="${CMAKE_BINARY_DIR}/Data")
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_IMAGE_TEST_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(${VZ_TEST_TARGET} PRIVATE EGL vz_tools PkgConfig::VZ_IMAGE_TEST_PNG)
vz_test_support(${VZ_TEST_TARGET} Runtime/GfxDevice/opengles/Tests/GlesTestContext.cpp)
