# The particle pictures are drawn on Mesa's software rasteriser through the
# OpenGL ES device (EGL surfaceless) with the engine's shaders from the
# build's own data folder.
set(VZ_TEST_PROPERTIES LABELS gles ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
add_dependencies(${VZ_TEST_TARGET} player_data)
target_compile_definitions(${VZ_TEST_TARGET} PRIVATE VZ_PLAYER_DATA_DIR="${CMAKE_BINARY_DIR}/Data")
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_PARTICLE_TEST_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(${VZ_TEST_TARGET} PRIVATE EGL PkgConfig::VZ_PARTICLE_TEST_PNG)
vz_test_support(${VZ_TEST_TARGET} Runtime/GfxDevice/opengles/Tests/GlesTestContext.cpp)
