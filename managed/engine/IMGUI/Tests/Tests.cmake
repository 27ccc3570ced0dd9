# The managed GUI's tests share one fixture on the started engine.
vz_test_support(${VZ_TEST_TARGET} managed/engine/IMGUI/Tests/IMGUITestSupport.cpp)
# The default skin's box and a drawn texture are checked on Mesa through the
# OpenGL ES device (EGL surfaceless, software rasteriser) with the shaders
# and default resources of the build's own data folder.
add_dependencies(${VZ_TEST_TARGET} player_data)
target_compile_definitions(${VZ_TEST_TARGET} PRIVATE VZ_PLAYER_DATA_DIR="${CMAKE_BINARY_DIR}/Data")
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_MANAGED_IMGUI_TEST_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(${VZ_TEST_TARGET} PRIVATE EGL PkgConfig::VZ_MANAGED_IMGUI_TEST_PNG)
vz_test_support(${VZ_TEST_TARGET} Runtime/GfxDevice/opengles/Tests/GlesTestContext.cpp)
