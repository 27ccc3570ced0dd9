# Fixtures with compiled program entries come from the tools' blob writer.
target_link_libraries(${VZ_TEST_TARGET} PRIVATE vz_writers)
# The constant-buffer check runs a kernel on the OpenGL ES device over the
# shell's EGL context on Mesa's software rasteriser.
set(VZ_TEST_PROPERTIES ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
target_link_libraries(${VZ_TEST_TARGET} PRIVATE EGL)
vz_test_support(${VZ_TEST_TARGET} Runtime/GfxDevice/opengles/Tests/GlesEglShell.cpp)
# Its fixture brings the device tests' console capture, which the shader-kit
# tests' own would meet in a shared batch.
vz_jumbo_alone("${CMAKE_CURRENT_LIST_DIR}/ComputeShaderOnMesaTests.cpp")
