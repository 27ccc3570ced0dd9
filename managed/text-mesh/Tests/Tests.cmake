# The text package's helpers run on the small engine of the scripting tests.
vz_test_support(${VZ_TEST_TARGET} managed/engine/Scripting/Tests/EngineTestSupport.cpp)
target_link_libraries(${VZ_TEST_TARGET} PRIVATE vz_tools)
# A mesh text is drawn on Mesa through the OpenGL ES device (EGL surfaceless,
# software rasteriser) with the font, atlas and shaders of the build's own
# data folder.
vz_test_support(${VZ_TEST_TARGET} Runtime/GfxDevice/opengles/Tests/GlesTestContext.cpp)
add_dependencies(${VZ_TEST_TARGET} player_data)
target_compile_definitions(${VZ_TEST_TARGET} PRIVATE VZ_PLAYER_DATA_DIR="${CMAKE_BINARY_DIR}/Data")
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_TEXT_MESH_TEST_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(${VZ_TEST_TARGET} PRIVATE EGL PkgConfig::VZ_TEXT_MESH_TEST_PNG)
