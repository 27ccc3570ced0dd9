# The game's composition (testing/GameWorld.h); the tick reads the shipped
# office table from the source tree.
target_sources(${VZ_BENCH_TARGET} PRIVATE "${CMAKE_SOURCE_DIR}/testing/GameWorld.cpp")
target_compile_definitions(${VZ_BENCH_TARGET} PRIVATE VZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
