# The font texture and a text mesh are checked on Mesa through the OpenGL ES
# device (EGL surfaceless, software rasteriser) with the shaders of the
# build's own data folder.
add_dependencies(${VZ_TEST_TARGET} player_data)
target_compile_definitions(${VZ_TEST_TARGET} PRIVATE VZ_PLAYER_DATA_DIR="${CMAKE_BINARY_DIR}/Data")
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_TEXT_TEST_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(${VZ_TEST_TARGET} PRIVATE EGL PkgConfig::VZ_TEXT_TEST_PNG)
vz_test_support(${VZ_TEST_TARGET} Runtime/GfxDevice/opengles/Tests/GlesTestContext.cpp)
# The mesh text's font assets are baked with the build's own baker, whose
# line height is held to the dynamic fonts'.
vz_test_support(${VZ_TEST_TARGET} tools/DistanceFieldBaker/DistanceFieldBaker.cpp)
