# The career world of the driver's tests.
target_sources(${VZ_BENCH_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/tools/HeadlessDriver/Tests/CareerWorld.cpp"
  "${CMAKE_SOURCE_DIR}/testing/GameWorld.cpp")
# The career world reads the shipped office table from the source tree.
target_compile_definitions(${VZ_BENCH_TARGET} PRIVATE VZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
# The player program it starts, and its data.
if(TARGET vezoz-player)
  target_compile_definitions(${VZ_BENCH_TARGET} PRIVATE VZ_PLAYER_PATH="$<TARGET_FILE:vezoz-player>")
  add_dependencies(${VZ_BENCH_TARGET} vezoz-player)
  if(TARGET player_data)
    add_dependencies(${VZ_BENCH_TARGET} player_data)
  endif()
else()
  target_compile_definitions(${VZ_BENCH_TARGET} PRIVATE VZ_PLAYER_PATH="vezoz-player")
endif()
