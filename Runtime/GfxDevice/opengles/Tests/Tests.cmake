# The tests that run on a real GL context (EGL surfaceless on Mesa's software
# rasteriser) carry their own label.
set(VZ_TEST_PROPERTIES LABELS gles)
target_link_libraries(${VZ_TEST_TARGET} PRIVATE EGL)
