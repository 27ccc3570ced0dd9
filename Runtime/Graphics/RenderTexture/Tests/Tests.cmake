# Render textures on a real GL context (EGL surfaceless on Mesa's software
# rasteriser): they carry the GL tests' label and share their context.
set(VZ_TEST_PROPERTIES LABELS gles)
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_RT_TEST_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(${VZ_TEST_TARGET} PRIVATE EGL PkgConfig::VZ_RT_TEST_PNG)
vz_test_support(${VZ_TEST_TARGET} Runtime/GfxDevice/opengles/Tests/GlesTestContext.cpp)
