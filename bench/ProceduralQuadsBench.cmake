# The benchmark gives the device the tests' EGL context operations.
target_sources(${VZ_BENCH_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/Runtime/GfxDevice/opengles/Tests/GlesEglShell.cpp")
target_link_libraries(${VZ_BENCH_TARGET} PRIVATE EGL)
