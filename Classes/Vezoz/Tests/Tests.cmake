# The surfaces run on real GL contexts: EGL surfaceless on Mesa's software
# rasteriser.
set(VZ_TEST_PROPERTIES LABELS gles ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1")
target_link_libraries(${VZ_TEST_TARGET} PRIVATE EGL)
vz_test_support(${VZ_TEST_TARGET} Classes/Tests/RecordingEngineSurfaces.cpp)
