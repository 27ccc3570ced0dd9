# The benchmark makes its own GL context with the tests' EGL helper.
target_sources(${VZ_BENCH_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/Runtime/GfxDevice/opengles/Tests/GlesTestContext.cpp")
target_link_libraries(${VZ_BENCH_TARGET} PRIVATE EGL)
