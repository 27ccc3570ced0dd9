# The GL state tests run on the shell's contexts: EGL surfaceless on Mesa's
# software rasteriser.
set(VZ_TEST_PROPERTIES ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
# The render-surface bridge runs over the OpenGL ES device on an EGL context.
target_link_libraries(${VZ_TEST_TARGET} PRIVATE EGL)
vz_test_support(${VZ_TEST_TARGET} Runtime/GfxDevice/opengles/Tests/GlesEglShell.cpp)
