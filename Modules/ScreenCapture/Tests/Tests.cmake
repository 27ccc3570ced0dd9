# The tests decode the written files with libpng; one reads a real back
# buffer on a GL context (EGL surfaceless on Mesa), so the program carries
# the GL tests' label.
set(VZ_TEST_PROPERTIES LABELS gles)
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_SCREEN_TEST_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(${VZ_TEST_TARGET} PRIVATE EGL PkgConfig::VZ_SCREEN_TEST_PNG)
vz_test_support(${VZ_TEST_TARGET} Runtime/GfxDevice/opengles/Tests/GlesTestContext.cpp)
