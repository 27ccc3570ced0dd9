# The vertex layout tests define the device's vertex declaration that the
# engine only declares; it must stay a global name, so the file compiles on
# its own.
vz_jumbo_alone("${CMAKE_CURRENT_LIST_DIR}/VertexLayoutTests.cpp")
# The renderer tests' kinds, probes and object helpers.
vz_test_support(${VZ_TEST_TARGET} Runtime/Graphics/Tests/RendererTestSupport.cpp)
# Dynamic batching is checked against single draws on Mesa's software
# rasteriser through the OpenGL ES device (EGL surfaceless).
set(VZ_TEST_PROPERTIES LABELS gles ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_MESH_TEST_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(${VZ_TEST_TARGET} PRIVATE EGL PkgConfig::VZ_MESH_TEST_PNG)
vz_test_support(${VZ_TEST_TARGET} Runtime/GfxDevice/opengles/Tests/GlesEglShell.cpp)
