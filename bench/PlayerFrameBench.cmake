# The frame runs on the OpenGL ES device over the tests' EGL context
# operations, with the engine's shaders and built-in cube of the built data.
target_sources(${VZ_BENCH_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/Runtime/GfxDevice/opengles/Tests/GlesEglShell.cpp")
target_link_libraries(${VZ_BENCH_TARGET} PRIVATE EGL)
target_compile_definitions(${VZ_BENCH_TARGET} PRIVATE VZ_PLAYER_DATA_DIR="${CMAKE_BINARY_DIR}/Data")
if(TARGET player_data)
  add_dependencies(${VZ_BENCH_TARGET} player_data)
endif()
