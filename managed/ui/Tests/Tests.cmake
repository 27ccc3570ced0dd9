# The UI drawn through the OpenGL ES device on Mesa (EGL surfaceless,
# software rasteriser) with the shaders of the build's own data folder, on
# the small engine of the scripting tests; the frames are written as PNG
# under Testing/ui-pictures.
vz_test_support(${VZ_TEST_TARGET} managed/engine/Scripting/Tests/EngineTestSupport.cpp)
vz_test_support(${VZ_TEST_TARGET} Runtime/GfxDevice/opengles/Tests/GlesTestContext.cpp)
target_link_libraries(${VZ_TEST_TARGET} PRIVATE vz_writers)
add_dependencies(${VZ_TEST_TARGET} player_data)
target_compile_definitions(${VZ_TEST_TARGET} PRIVATE VZ_PLAYER_DATA_DIR="${CMAKE_BINARY_DIR}/Data"
  VZ_UI_PICTURES_DIR="${CMAKE_BINARY_DIR}/Testing/ui-pictures")
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_UI_TEST_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(${VZ_TEST_TARGET} PRIVATE EGL PkgConfig::VZ_UI_TEST_PNG)
