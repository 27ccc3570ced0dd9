# The tests that run on a real GL context (EGL surfaceless on Mesa's software
# rasteriser) carry their own label. Pictures that do not match are written
# with libpng; the call-level tests share the recording entry-point table.
set(VZ_TEST_PROPERTIES LABELS gles)
find_package(PkgConfig REQUIRED)
pkg_check_modules(VZ_GLES_TEST_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(${VZ_TEST_TARGET} PRIVATE EGL PkgConfig::VZ_GLES_TEST_PNG)
vz_test_support(${VZ_TEST_TARGET} Runtime/GfxDevice/Tests/GlesRecordingApi.cpp)
