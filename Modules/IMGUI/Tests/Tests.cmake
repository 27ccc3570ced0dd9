# The clip texture, the GUI materials and the drawn style are checked on
# Mesa through the OpenGL ES device (EGL surfaceless, software rasteriser)
# with the shaders of the build's own data folder.
add_dependencies(${VZ_TEST_TARGET} player_data)
target_compile_definitions(${VZ_TEST_TARGET} PRIVATE VZ_PLAYER_DATA_DIR="${CMAKE_BINARY_DIR}/Data")
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_IMGUI_TEST_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(${VZ_TEST_TARGET} PRIVATE EGL PkgConfig::VZ_IMGUI_TEST_PNG)
vz_test_support(${VZ_TEST_TARGET} Runtime/GfxDevice/opengles/Tests/GlesTestContext.cpp)
# Measuring with real glyphs uses the font tests' generated TrueType faces.
vz_test_support(${VZ_TEST_TARGET} Modules/TextRendering/Tests/TtfWriter.cpp)
