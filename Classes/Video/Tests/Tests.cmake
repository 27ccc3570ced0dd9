# The frame textures are made on real GL contexts: EGL surfaceless on Mesa's
# software rasteriser. A played frame can be saved as a PNG for a look
# (VZ_VIDEO_FRAME_PNG=<file>).
set(VZ_TEST_PROPERTIES LABELS gles ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_SHELL_VIDEO_TEST_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(${VZ_TEST_TARGET} PRIVATE EGL PkgConfig::VZ_SHELL_VIDEO_TEST_PNG)
vz_test_support(${VZ_TEST_TARGET} Classes/Tests/RecordingEngineSurfaces.cpp)
